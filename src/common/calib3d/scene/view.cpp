/*
 * Maps between scene space, camera space and picture pixels for a tree of nodes whose root is the
 * view itself. Forward mapping rotates a point with the local matrix and then divides by its depth
 * from the eye. Backward mapping builds a ray from the eye through a pixel and cuts it with a
 * plane, which is how pixel-size tests and ground picking find their scene points. Height and
 * distance are tied together through the unit size and the cosine of the tilt, so the rotation has
 * to be in place before a height is applied. The last function is independent of the class and
 * packs a similar projection into integer and fixed-point values.
 */
#include "common/calib3d/scene/view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/overlay/canvas/canvas.h"

using calib3d::Matrix4;
using calib3d::Vec2;
using calib3d::Vec3;
using calib3d::truncated;

V3D::V3D() {
    // The view is the root of its own tree, so as a node it names itself as its view.
    view_ = this;
    mode_ = 1;
    size_ = 2.0f;
}

V3D::~V3D() = default;

int V3D::draw(const Gdiplus::Rect&) {
    const Matrix4 camera = localMatrix_;
    // The loop runs over a copy of the child list, so a paint that adds or removes children cannot
    // invalidate the iterator.
    const std::vector<O3D*> order(children_.begin(), children_.end());
    for (O3D* c : order) c->paint(camera);
    return 0;
}

float V3D::imageWidth() const { return canvas_ != nullptr ? canvas_->widthF() : 0.0f; }
float V3D::imageHeight() const { return canvas_ != nullptr ? canvas_->heightF() : 0.0f; }

// With distance 10, focal length 1000 and q = (1, 0, 0), d is 0.01 and the point lands 100 pixels
// right of the principal point. A point behind the eye makes d negative and comes out mirrored,
// with no error, so callers that care must check depthOf as well.
Vec2 V3D::projectToImage(const Vec3& q) const {
    double d = (static_cast<double>(distance_) - q.z) / focalLength_;
    if (d == 0.0) d = 1e-7;
    return Vec2(static_cast<float>(principalX_ + q.x / d), static_cast<float>(principalY_ + aspect_ * q.y / d));
}

Vec3 V3D::toCamera(O3D* object, const Vec3& p) {
    if (object == nullptr) object = this;
    Matrix4& cache = object->cameraMatrix();
    // A 0 in element 15 marks the cached matrix as not computed; an affine matrix has 1 there. The
    // view uses its rotation alone, since multiplying by its own local matrix would apply the
    // rotation twice.
    if (cache.m[15] == 0.0f) cache = object == this ? localMatrix_ : calib3d::product(localMatrix_, object->localMatrix());
    return calib3d::mapPoint(cache, p);
}

// With w = 1 this is the formula of projectToImage. With w = 0 the distance drops out and the
// result is the vanishing point of the direction (x, y, z).
Vec2 V3D::projectHomogeneous(float x, float y, float z, float w) const {
    const double a = (static_cast<double>(distance_) * w - z) / focalLength_;
    if (a == 0.0 || aspect_ == 0.0) return Vec2(x, 0.0f);
    return Vec2(static_cast<float>(x / a + principalX_), static_cast<float>(aspect_ * y / a + principalY_));
}

bool V3D::rayThrough(const Vec2& image, const Matrix4& inverse, Vec3& eye, Vec3& through) const {
    if (aspect_ == 0.0) return false;
    // At z = distance - focalLength the divisor of projectToImage is exactly 1, so on that plane
    // one unit is one pixel and only the principal point and the aspect have to be undone. Both
    // points then go through the inverse, so the ray handed back is in scene space.
    const Vec3 e{0.0f, 0.0f, distance_};
    const Vec3 c{image.X - principalX_, static_cast<float>((image.Y - principalY_) / aspect_),
                 static_cast<float>(distance_ - focalLength_)};
    eye = calib3d::mapPoint(inverse, e);
    through = calib3d::mapPoint(inverse, c);
    // An inverse with unusable values shows up here as an infinite or NaN z, and the ray is
    // refused.
    return std::isfinite(eye.z) && std::isfinite(through.z);
}

// s and t count multiples of u and v, so they are lengths only when those are unit vectors. On
// failure point, s and t keep their old values.
bool V3D::imageToPlane(const Vec2& image, const Vec3& origin, const Vec3& u, const Vec3& v, const Matrix4& inverse,
                       Vec3& point, double* s, double* t) const {
    Vec3 eye{}, through{};
    if (!rayThrough(image, inverse, eye, through)) return false;
    const calib3d::LinePlaneHit hit = calib3d::intersectLinePlane(eye, through, origin, u, v);
    if (hit.status != 0) return false;
    point = {static_cast<float>(origin.x + hit.s * u.x + hit.t * v.x),
             static_cast<float>(origin.y + hit.s * u.y + hit.t * v.y),
             static_cast<float>(origin.z + hit.s * u.z + hit.t * v.z)};
    if (s != nullptr) *s = hit.s;
    if (t != nullptr) *t = hit.t;
    return true;
}

bool V3D::imageToGround(const Vec2& image, const Matrix4& inverse, Vec3& ground) const {
    double s = 0, t = 0;
    Vec3 hit{};
    // The plane is spanned by the unit x and y axes through the origin, so s and t are already the
    // ground x and y. With a view position of (1, 2, 0), a hit at s = 3, t = 4 gives (4, 6, 0).
    if (!imageToPlane(image, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, inverse, hit, &s, &t)) return false;
    ground = {static_cast<float>(s) + position_.x, static_cast<float>(t) + position_.y, position_.z};
    return true;
}

bool V3D::verticalPointAt(const Vec2& foot, const Vec2& top, const Matrix4& inverse, Vec3& point) const {
    Vec3 g{};
    if (!imageToGround(foot, inverse, g)) return false;
    // The upright plane holds the x and z axes and passes through the foot. The result therefore
    // shares the foot's y, while its x follows the ray through the top pixel.
    return imageToPlane(top, g, {1, 0, 0}, {0, 0, 1}, inverse, point);
}

int V3D::verticalPixelLength(const Vec3& c, float length) const {
    const Vec2 a = projectToImage(c);
    const Vec2 b = projectToImage({c.x, c.y + length, c.z});
    const double l = calib3d::distance(a, b);
    return truncated(b.Y < a.Y ? -l : l);
}

// With limit 2 a step of 1 to 9 rows gives 1 and 10 rows or more give 0. A pixel whose ray misses
// the ground also returns 2, so callers can treat 2 and above as unusable. It is not const because
// toCamera may fill the matrix cache.
int V3D::verticalPixelTest(const Vec2& image, float limit) {
    Vec3 ground{};
    if (!imageToGround(image, inverseCamera(), ground)) return 2;
    const Vec3 c = toCamera(this, ground);
    const Vec2 a = projectToImage(c);
    const Vec2 b = projectToImage({c.x, c.y + limit, c.z});
    const int t = truncated(static_cast<double>(b.Y) - a.Y);
    if (t < 0) return 3;
    if (t == 0) return 2;
    return 5.0f * limit > static_cast<float>(t) ? 1 : 0;
}

int V3D::axesPixelLength(const Vec2& image, float length, const Matrix4& camera) const {
    Vec3 ground{};
    if (!imageToGround(image, calib3d::adjugate4(camera), ground)) return -1;
    const Vec3 c = calib3d::mapPoint(camera, ground);
    const Vec3 moved[3] = {{c.x + length, c.y, c.z}, {c.x, c.y + length, c.z}, {c.x, c.y, c.z + length}};
    int sum = 0;
    // Distances start at the given pixel, not at a reprojected ground point, and each is rounded
    // before it is added.
    for (const Vec3& m : moved) sum += truncated(calib3d::distance(image, projectToImage(m)) + 0.5);
    return sum;
}

float V3D::distanceToProjectedPoint(const Gdiplus::Point& image, const Vec3& cameraPoint) const {
    return calib3d::distance(Vec2(static_cast<float>(image.X), static_cast<float>(image.Y)), projectToImage(cameraPoint));
}

// The 2D cross product over the line's length. For a = (0, 0), b = (10, 0) and p = (3, 4) it is 40
// / 10 = 4; with rows counted downwards, positive means below a line drawn left to right. The line
// is unbounded, so a point beyond either end is still measured to its extension.
float V3D::signedDistanceToProjectedLine(const Vec2& p, const Vec3& a3, const Vec3& b3) const {
    const Vec2 a = projectToImage(a3);
    const Vec2 b = projectToImage(b3);
    const Vec2 d = calib3d::difference(b, a);
    const float l = calib3d::length(d);
    if (l == 0.0f) return 0.0f;
    return ((p.Y - a.Y) * d.X - (p.X - a.X) * d.Y) / l;
}

float V3D::distanceToProjectedLine(const Vec2& p, const Vec3& a, const Vec3& b) const {
    return std::fabs(signedDistanceToProjectedLine(p, a, b));
}

bool V3D::horizonSegment(Vec2& p0, Vec2& p1, bool& turnedOver) const {
    const float* r = localMatrix_.m;
    // Vanishing point of the ground direction (vx, vy, 0). A direction has no position, so the
    // distance plays no part; two such points fix the horizon line.
    auto vanishing = [&](float vx, float vy) {
        const double r0 = r[0] * vx + r[1] * vy;
        const double r1 = r[4] * vx + r[5] * vy;
        const double r2 = r[8] * vx + r[9] * vy;
        const double k = -r2 / focalLength_;
        // Looking straight down, both directions end up here on row 0, and unless the view is
        // turned over the edge test below then reports no horizon.
        if (k == 0.0 || aspect_ == 0.0) return Vec2(static_cast<float>(principalX_ + r0), 0.0f);
        return Vec2(static_cast<float>(principalX_ + r0 / k), static_cast<float>(principalY_ + aspect_ * r1 / k));
    };
    Vec2 a = vanishing(-5.0f, 1.0f);
    Vec2 b = vanishing(5.0f, 1.0f);
    if (a.X == b.X && a.Y == b.Y) return false;
    const float elevation = calib3d::elevationOf(localMatrix_);
    const float angle = -elevation - calib3d::headingOf(localMatrix_);
    // Negative elevation widens the band by 2 degrees at each end: an angle of 90 counts as turned
    // over only in that case.
    turnedOver = (angle > 91.0f && angle < 269.0f) || (elevation < 0.0f && angle > 89.0f && angle < 271.0f);

    const float w = imageWidth();
    const float h = imageHeight();
    const double dx = static_cast<double>(b.X) - a.X;
    const double dy = static_cast<double>(b.Y) - a.Y;
    // The line is evaluated along its longer extent, so the division is by the larger of dx and dy
    // and a level or upright horizon cannot divide by zero.
    if (std::fabs(dy) < std::fabs(dx)) {
        auto rowAt = [&](double x) { return static_cast<float>(a.Y + (x - a.X) * dy / dx); };
        p0 = Vec2(0.0f, rowAt(0.0));
        p1 = Vec2(w, rowAt(w));
        if (turnedOver) {
            // When the line misses the picture on the sky side, the picture is all ground and
            // there is no segment. When it misses on the other side, the picture is all sky and
            // the segment is laid on that edge instead, so callers still get a line to split by.
            if (p0.Y >= h && p1.Y >= h) return false;
            if (p0.Y <= 0 && p1.Y <= 0) p0.Y = p1.Y = 0.0f;
        } else {
            if (p0.Y <= 0 && p1.Y <= 0) return false;
            if (p0.Y >= h && p1.Y >= h) p0.Y = p1.Y = h;
        }
    } else {
        auto columnAt = [&](double y) { return static_cast<float>(a.X + (y - a.Y) * dx / dy); };
        p0 = Vec2(columnAt(h), h);
        p1 = Vec2(columnAt(0.0), 0.0f);
        // Keeps p0 as the left end, as in the flatter case; paint code places a handle from it.
        if (p1.X < p0.X) std::swap(p0, p1);
        if (turnedOver) {
            if (p0.X >= w && p1.X >= w) return false;
            if (p0.X <= 0 && p1.X <= 0) p0.X = p1.X = 0.0f;
        } else {
            if (p0.X <= 0 && p1.X <= 0) return false;
            if (p0.X >= w && p1.X >= w) p0.X = p1.X = w;
        }
    }
    // Ends outside the rows are moved along the line onto them.
    auto clampRow = [&](Vec2& p, const Vec2& other) {
        const float target = p.Y < 0 ? 0.0f : (p.Y > h ? h : p.Y);
        if (target == p.Y) return;
        const double ddy = static_cast<double>(other.Y) - p.Y;
        if (ddy != 0.0) p.X = static_cast<float>(p.X + (target - p.Y) * (static_cast<double>(other.X) - p.X) / ddy);
        p.Y = target;
    };
    // Both ends are clamped against the unclamped other end, so the first move cannot bend the
    // second. With h = 100, (0, -50) towards (100, 50) becomes (50, 0).
    const Vec2 q0 = p0, q1 = p1;
    clampRow(p0, q1);
    clampRow(p1, q0);
    return true;
}

double V3D::clampedTiltCosine() {
    // sin(tilt + 90) is cos(tilt). Values within 0.001 of zero are pushed out to 0.001 with their
    // sign kept, because setHeight divides by the result.
    double c = std::sin(calib3d::toRadians(calib3d::tiltOf(localMatrix_) + 90.0));
    mode_ = c != 0.0 ? 1 : 0;
    if (std::fabs(c) < 0.001) {
        c = c < 0.0 ? -0.001 : 0.001;
        mode_ = 0;
    }
    return c;
}

float V3D::height() {
    const double c = clampedTiltCosine();
    return static_cast<float>(distance_ * static_cast<double>(size_) * c);
}

bool V3D::setHeight(double h) {
    // The negated comparison also rejects NaN, which a plain h <= 0 would let through.
    if (!(h > 0.0) || !std::isfinite(h) || !(size_ > 0.0f) || !std::isfinite(size_)) return false;
    height_ = h;
    const double c = clampedTiltCosine();
    // Inverse of height(): with size 2 and a tilt of 60 degrees, height 10 gives 10 / 2 / 0.5 =
    // 10. The cosine limit keeps the distance within 1000 times height / size.
    distance_ = static_cast<float>(h / size_ / c);
    invalidateModel();
    return true;
}

// The rotation must be copied before the height is applied, because setHeight reads the tilt from
// it. The unit size is not copied, so with a size twice the source's the same height gives half
// the distance. If the height is refused, the copied distance stays.
void V3D::copyCamera(const V3D& source) {
    principalX_ = source.principalX_;
    principalY_ = source.principalY_;
    distance_ = source.distance_;
    height_ = source.height_;
    focalLength_ = source.focalLength_;
    aspect_ = source.aspect_;
    localMatrix_ = source.localMatrix_;
    std::copy(std::begin(source.fixedParameter_), std::end(source.fixedParameter_), std::begin(fixedParameter_));
    invalidateModel();
    (void)setHeight(source.height_);
}

// The passed distance lasts only while the stored height is unusable, such as the initial 0;
// otherwise setHeight replaces it. The identity rotation has to be set first, since the tilt
// enters that result.
void V3D::setBasicCamera(float px, float py, float distance, double focalLength) {
    principalX_ = px;
    principalY_ = py;
    distance_ = distance;
    focalLength_ = focalLength;
    localMatrix_ = identityMatrix();
    invalidateModel();
    (void)setHeight(height_);
}

GroundPerspectiveRecord perspectiveRecordFromCamera(float h, float t, float r, float cx, float cy, float fx, float fy) {
    GroundPerspectiveRecord record;
    Matrix4 rotation = identityMatrix();
    calib3d::eulerRotationMatrix(rotation, r, t - 90.0f, 0.0f);
    const double sinT = std::sin(calib3d::toRadians(t));
    // The eye's distance along the optical axis: height 5 at 30 degrees gives 10. Near-level tilts
    // and heights up to 1 fall back to 50, which also keeps the division away from zero.
    const float distance = sinT > 0.01 && h > 1.0f ? static_cast<float>(h / sinT) : 50.0f;
    record.distance = distance;
    auto project = [&](const Vec3& p, int& u, int& v) {
        const Vec3 q = calib3d::mapPoint(rotation, p);
        const double depth = static_cast<double>(distance) - q.z;
        u = truncated(q.x / depth * fx + cx + 0.5);
        v = truncated(q.y / depth * fy + cy + 0.5);
    };
    auto stepLength = [&](const Vec3& a, const Vec3& b) {
        int ua, va, ub, vb;
        project(a, ua, va);
        project(b, ub, vb);
        return truncated(std::hypot(double(ub) - ua, double(vb) - va));
    };
    // A point 100000 units out on the ground stands in for infinity, so it passes through the same
    // projection as the others.
    project({0.0f, 100000.0f, 0.0f}, record.horizonX, record.horizonY);
    int ox, oy;
    project({0.0f, 0.0f, 0.0f}, ox, oy);
    record.offsetX = ox - record.horizonX;
    record.offsetY = oy - record.horizonY;
    record.chosenOffset = std::fabs(r) < std::fabs(90.0f - t) ? record.offsetY : record.offsetX;
    // Each span is one unit long, centred on the origin and measured between already rounded
    // pixels, so a distant camera can give 0.
    record.lx = stepLength({-0.5f, 0, 0}, {0.5f, 0, 0});
    record.ly = stepLength({0, -0.5f, 0}, {0, 0.5f, 0});
    record.lz = stepLength({0, 0, -0.5f}, {0, 0, 0.5f});
    if (t > 45.0f) record.ly = record.lz;
    // 16.16 conversion rounding towards minus infinity: 0.5 becomes 32768 and a tiny negative
    // value becomes -1, not 0. NaN becomes 0.
    auto fixed = [](double v) {
        const double f = std::floor(v * 65536.0);
        if (!(f == f)) return 0;
        return truncated(f);
    };
    record.inverseLz = record.lz != 0 ? fixed(1.0 / record.lz) : 0;
    record.horizonPresent = std::abs(record.chosenOffset) <= 9999;
    // Without a usable horizon the terms stay 0, though the offsets, lengths and inverseLz are
    // already filled in.
    if (!record.horizonPresent) return record;
    const double rr = calib3d::toRadians(r);
    const double terms[9] = {-record.lx * std::cos(rr),
                             -record.lx * std::sin(rr),
                             -record.ly * std::cos(rr),
                             -record.ly * std::sin(rr),
                             static_cast<double>(record.lz),
                             static_cast<double>(record.chosenOffset),
                             -static_cast<double>(distance) * record.offsetY,
                             static_cast<double>(record.lx) * record.chosenOffset,
                             static_cast<double>(record.ly) * record.chosenOffset};
    // The integer part has 16 bits with the sign, so a product such as 100 * 400 = 40000 does not
    // fit and ends at the limit.
    for (int i = 0; i < 9; ++i) record.terms[i] = fixed(terms[i]);
    return record;
}
