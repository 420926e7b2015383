/*
 * Draws a grid lying on the ground plane over a camera image and turns mouse drags on it into
 * camera changes. hover() picks the nearest line or crossing and arms the grid, grab() saves the
 * camera and the grabbed point, and drag() chooses what to change from the hot pair. Each drag
 * step is computed from the saved state and not from the previous step, so rounding does not build
 * up and moving back undoes the change. writeCamera() limits and stores the camera result, while
 * placeInView() and the span drag alter the grid itself.
 */
#include "common/calib3d/grid/ground_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/calib3d/scene/scene_painter.h"
#include "common/calib3d/scene/view.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "platform/win32/ui.h"

using calib3d::Matrix4;
using calib3d::Vec2;
using calib3d::Vec3;

namespace {

// The numbers by which drag() and paint() ask fixedParameter() whether a quantity may change.
constexpr int kTilt = 0;
constexpr int kRoll = 1;
constexpr int kHeight = 2;
constexpr int kFocal = 3;

// Denominators below this skip a drag step.
constexpr double kTiny = 1e-3;

// Keeps arguments of acos() in its domain. Dragging a line outwards can push the cosine past 1,
// which would otherwise give NaN; it gives an angle of 0 instead.
double clampUnit(double v) { return std::clamp(v, -1.0, 1.0); }

float length3(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Rotation angles (a, b, c) of m rebuilt into m's upper 3 x 3 block.
void setAngles(Matrix4& m, double a, double b, double c) {
    calib3d::eulerRotationMatrix(m, static_cast<float>(a), static_cast<float>(b), static_cast<float>(c));
}

}  // namespace

// At least one cell, because gridPoint() divides by the count.
O3D_Grid::O3D_Grid(std::int32_t cells) : grabMatrix_(identityMatrix()), cells_(cells > 0 ? cells : 1) {
    kind_ = kKindPlain;
    lineWidth_ = 0.7f;
}

// Takes grid coordinates in cells, so i = cells_ is the tip of u_. With 10 cells, (5, 0) is the
// origin plus half of u_.
Vec3 O3D_Grid::gridPoint(double i, double j) const {
    const double a = i / cells_, b = j / cells_;
    return {static_cast<float>(position_.x + a * u_.x + b * v_.x), static_cast<float>(position_.y + a * u_.y + b * v_.y),
            static_cast<float>(position_.z + a * u_.z + b * v_.z)};
}

Vec2 O3D_Grid::imageOf(const Matrix4& camera, const Vec3& p, double& depth) const {
    const Vec3 q = calib3d::mapPoint(camera, p);
    // Without a view the depth is 0, which callers testing for a positive depth treat as not
    // visible.
    depth = view_ != nullptr ? view_->depthOf(q) : 0.0;
    return view_ != nullptr ? view_->projectToImage(q) : Vec2();
}

bool O3D_Grid::gridCoordinates(const Vec2& image, const Matrix4& camera, double& s, double& t, Vec3* point) const {
    if (view_ == nullptr) return false;
    Vec3 hit{};
    if (!view_->imageToPlane(image, position_, u_, v_, calib3d::adjugate4(camera), hit, &s, &t)) return false;
    double depth = 0;
    // A ray can also meet the plane behind the eye, so the hit is projected back and its depth
    // checked. The negated comparison rejects NaN as well.
    imageOf(camera, hit, depth);
    if (!(depth > 0.0)) return false;
    if (point != nullptr) *point = hit;
    return true;
}

void O3D_Grid::repaint() {
    if (view_ != nullptr && view_->canvas() != nullptr) view_->canvas()->invalidateAll();
}

bool O3D_Grid::handleMessage(unsigned message, unsigned wParam, const Vec2& point) {
    // The elements on the grid decide for themselves; an inactive grid only
    // gives up its own hover, grab and drag.
    Vec2 p = point;
    // Limits the pointer to the image, so a drag that leaves it goes on along the edge.
    if (view_ != nullptr && view_->canvas() != nullptr) {
        p.X = std::clamp(p.X, 0.0f, view_->imageWidth());
        p.Y = std::clamp(p.Y, 0.0f, view_->imageHeight());
    }
    // Elements on the grid come first. When one takes the message the grid drops its highlight and
    // its armed state, so both do not react to the same drag.
    if (O3D::handleMessage(message, wParam, p)) {
        *armed_ = 0;
        hotU_ = hotV_ = kNone;
        return true;
    }
    if (hasFlag(kInactive)) return false;
    // No button-up message is handled here; the first move without the button ends the grab.
    // hover() is not called while the button is down, so the hot pair stays fixed during a drag.
    if (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON) == 0) {
        grabbed_ = false;
        hover(p);
        return false;
    }
    if (message == WM_LBUTTONDOWN) {
        grab(p);
        return false;
    }
    if (message == WM_MOUSEMOVE && grabbed_ && armed()) {
        drag(p);
        return true;
    }
    return false;
}

void O3D_Grid::hover(const Vec2& p) {
    double s = 0, t = 0;
    if (view_ == nullptr || !gridCoordinates(p, view_->localMatrix(), s, t)) {
        hotU_ = hotV_ = kNone;
        *armed_ = 0;
    } else {
        const double sn = s * cells_, tn = t * cells_;
        const double i = std::round(sn), j = std::round(tn);
        hotU_ = std::fabs(sn - i) <= 0.2 ? static_cast<std::int32_t>(i) : kNone;
        hotV_ = std::fabs(tn - j) <= 0.2 ? static_cast<std::int32_t>(j) : kNone;
        if (hotU_ != kNone && hotV_ != kNone && hotU_ != 0 && hotV_ != 0) {
            if (std::abs(hotU_) > std::abs(hotV_)) hotV_ = kNone;
            else if (std::abs(hotV_) > std::abs(hotU_)) hotU_ = kNone;
        }
        *armed_ = 1;
        // The outermost lines are at cells_ - 1, so this reaches the same 0.2 cells beyond them:
        // 9.2 for 10 cells. Inside, the grid is armed even with no line hot, which allows the
        // sliding drag.
        const double lo = 0.8 - cells_, hi = cells_ - 0.8;
        if (sn < lo || sn > hi || tn < lo || tn > hi) {
            hotU_ = hotV_ = kNone;
            *armed_ = 0;
        }
    }
    repaint();
}

void O3D_Grid::grab(const Vec2& p) {
    // Cleared first and set last, so an early return leaves no drag with half-saved values.
    grabbed_ = false;
    if (view_ == nullptr) return;
    grabMatrix_ = view_->localMatrix();
    grabImage_ = p;
    grabImage2_ = p;
    double s = 0, t = 0;
    Vec3 hit{};
    if (!gridCoordinates(p, grabMatrix_, s, t, &hit)) return;
    grabGrid_[0] = s;
    grabGrid_[1] = t;
    grabPoint_ = hit;
    double depth = 0;
    // The image of the grid origin is the reference from which most drags measure pointer
    // distances.
    grabOrigin_ = imageOf(grabMatrix_, position_, depth);
    grabSpan_ = u_.x;
    grabDistance_ = view_->distance();
    grabFocal_ = static_cast<float>(view_->focalLength());
    grabbed_ = true;
}

void O3D_Grid::drag(const Vec2& p) {
    const std::int32_t g = hotU_, c = hotV_;
    const bool gValid = g != kNone, cValid = c != kNone;
    const std::int32_t outer = cells_ - 1;
    const double x = p.X, y = p.Y;
    const double x0 = grabOrigin_.X, y0 = grabOrigin_.Y;
    const double xg = grabImage_.X, yg = grabImage_.Y;
    Matrix4 m = grabMatrix_;
    double focal = grabFocal_;
    double distance = grabDistance_;

    // Outer corner with positive c: focal length. The fourth power makes the drag sensitive and
    // drops the sign of the ratio. From 100 to 110 pixels, q = 1.1^4 = 1.4641, and a focal length
    // of 1000 becomes about 683.
    if (gValid && cValid && g != 0 && c != 0 && std::abs(g) == outer && c == outer) {
        if (fixedParameter(kFocal)) return;
        double dx = x - x0;
        // Holds the pointer's offset away from zero, where the quotient by q would blow up.
        if (std::fabs(dx) < 2.0) dx = 2.0;
        const double den = xg - x0;
        if (std::fabs(den) < kTiny) return;
        double q = std::pow(dx / den, 4.0);
        if (!std::isfinite(q) || q <= 0.0) return;
        focal = grabFocal_ / q;
        if (focal < kMinFocalLength) {
            focal = kMinFocalLength;
            // Recomputed from the limited focal length, so that the distance below shrinks or
            // grows by the same factor and the picture near the origin keeps its scale.
            q = grabFocal_ / kMinFocalLength;
        }
        if (focal >= kMaxFocalLength)
            focal = kMaxFocalLength;
        else if (!fixedParameter(kHeight))
            distance = grabDistance_ / q;
    } else if (gValid && cValid && g != 0 && c != 0 && std::abs(g) == outer && c == -outer) {
        double s = 0, t = 0;
        if (!gridCoordinates(p, grabMatrix_, s, t)) return;
        // The angle is measured on the ground, not in the picture, and with the saved camera, so
        // the already turned view does not feed back into it. From (0.9, -0.9) to (0.9, 0) it is
        // 90 - 135 = -45 degrees.
        const double turn = calib3d::toDegrees(std::atan2(s, t) - std::atan2(grabGrid_[0], grabGrid_[1]));
        Matrix4 r = identityMatrix();
        setAngles(r, 0.0, 0.0, turn);
        m = calib3d::product(grabMatrix_, r);
    } else if (gValid && cValid && ((c == 0 && std::abs(g) == outer && g != 0) || (g == 0 && std::abs(c) == outer && c != 0))) {
        // At the end of an axis the drag changes the span of the grid. The origin's distance to
        // the pointer is compared along one image axis: grabbed at 50 pixels and now at 75, the
        // span becomes 1.5 times the saved one.
        const bool byX = c == 0;
        const double pm = byX ? x : y, p0 = byX ? xg : yg, o = byX ? x0 : y0;
        if (std::fabs(p0 - o) < kTiny) return;
        const float span = static_cast<float>(std::clamp(std::fabs((pm - o) / (p0 - o)) * grabSpan_,
                                                         static_cast<double>(kMinSpan), static_cast<double>(kMaxSpan)));
        // Both axes get the same span, so the cells stay square when u_ and v_ lie along x and y.
        u_.x = span;
        v_.y = span;
        invalidateModel();
    } else if (gValid && g != 0 && !cValid) {
        if (fixedParameter(kRoll) || grabGrid_[0] == 0.0) return;
        const double heading = std::atan2(grabMatrix_.m[1], grabMatrix_.m[0]);
        const double ch = std::cos(heading), sh = std::sin(heading);
        // A quarter of the pointer's movement counts, which makes this drag finer than the others.
        const double xd = xg + (x - xg) / 4.0, yd = yg + (y - yg) / 4.0;
        // C and D are the offsets of the damped pointer and of the grabbed point from the origin's
        // image, measured along the grid's heading in the picture.
        const double C = (xd - x0) * ch + (yd - y0) * sh;
        const double D = (xg - x0) * ch + (yg - y0) * sh;
        if (std::fabs(D) < kTiny) return;
        const double roll0 = calib3d::elevationOf(grabMatrix_);
        const double tilt0 = calib3d::tiltOf(grabMatrix_);
        const double pan0 = calib3d::headingOf(grabMatrix_);
        // Signs in this rotation's convention: a negative roll takes the
        // lines right of the origin away from the eye, and turns the picture
        // so that they rise; the dragged line follows the mouse.
        double roll;
        // A line's seen offset is taken to shrink with the cosine of the roll, so the new cosine
        // is C / D times the old. From roll 0, D = 100 and C = 90 give acos(0.9), about 25.8
        // degrees. The acos has no sign, so it is taken from the side of the origin, or from the
        // old roll once that is beyond 45 degrees.
        if (std::fabs(tilt0) <= 45.0) {
            const double magnitude =
                calib3d::toDegrees(std::acos(clampUnit(C / D * std::cos(calib3d::toRadians(roll0)))));
            const double sign = std::fabs(roll0) > 45.0 ? (roll0 < 0 ? -1.0 : 1.0) : (D < 0 ? 1.0 : -1.0);
            roll = sign * magnitude;
        } else {
            // At a steeper tilt the roll follows the vertical movement of the line instead of its
            // offset.
            roll = roll0 - calib3d::toDegrees(std::atan((yd - yg) / D));
        }
        setAngles(m, roll, std::clamp(tilt0, -90.0, 0.0), pan0);
        const double tiltNew = calib3d::tiltOf(m);
        distance = grabDistance_;
        // With the height held and the focal length free, the focal length is scaled to keep its
        // product with the cosine of the tilt constant.
        if (fixedParameter(kHeight) && !fixedParameter(kFocal)) {
            const double cn = std::cos(calib3d::toRadians(tiltNew));
            if (std::fabs(cn) < kTiny) return;
            focal = grabFocal_ * std::cos(calib3d::toRadians(tilt0)) / cn;
        }
    } else if (cValid && c != 0 && !gValid) {
        if (fixedParameter(kTilt)) return;
        const double heading = std::atan2(grabMatrix_.m[1], grabMatrix_.m[0]);
        const double ch = std::cos(heading), sh = std::sin(heading);
        // The counterpart of C and D for the other family of lines: offsets across the heading, X
        // for the pointer and v for the grabbed point.
        const double X = (y - y0) * ch + (x - x0) * sh;
        const double v = (yg - y0) * ch + (xg - x0) * sh;
        if (std::fabs(v) < kTiny) return;
        const double roll0 = calib3d::elevationOf(grabMatrix_);
        const double tilt0 = calib3d::tiltOf(grabMatrix_);
        const double pan0 = calib3d::headingOf(grabMatrix_);
        // The result is negated because tilts run from -90 to 0. From -60 degrees, with v = 50 and
        // X = 60, the cosine becomes 1.2 * 0.5 = 0.6 and the tilt about -53.1.
        const double tilt =
            std::clamp(-calib3d::toDegrees(std::acos(clampUnit(X / v * std::cos(calib3d::toRadians(tilt0))))), -90.0, 0.0);
        setAngles(m, roll0, tilt, pan0);
        if (fixedParameter(kHeight)) {
            const double cn = std::cos(calib3d::toRadians(tilt));
            if (std::fabs(cn) < kTiny) return;
            // Holds distance times the cosine of the tilt constant, which is how a fixed height is
            // kept. The focal length follows by the same factor unless it is fixed too, so that
            // the scale near the origin stays.
            const double ratio = std::cos(calib3d::toRadians(tilt0)) / cn;
            distance = grabDistance_ * ratio;
            if (!fixedParameter(kFocal)) focal = grabFocal_ * ratio;
        }
    } else {
        // No line is hot, or one without a task of its own such as an axis or an inner crossing:
        // the grid is slid so that the grabbed ground point follows the pointer.
        Vec2 target = p;
        if (view_->verticalPixelTest(target, 2.0f) != 0) {
            // When the pointer's height fails the test, the grab height is tried, so sideways
            // movement still works.
            target.Y = grabImage_.Y;
            if (view_->verticalPixelTest(target, 2.0f) != 0) return;
        }
        const Vec3 q = calib3d::mapPoint(grabMatrix_, grabPoint_);
        // Scene units per pixel at the depth of the grabbed point. With depth 2000 and focal
        // length 1000 it is 2, so a target 30 pixels right of the principal point needs x = 60.
        const double d = (static_cast<double>(view_->distance()) - q.z) / view_->focalLength();
        if (!(d > 0.0) || view_->aspect() == 0.0) return;
        // Only the x and y translation change. The depth of the point stays the same, so d remains
        // valid for the shifted camera.
        m.m[3] += static_cast<float>((target.X - view_->principalX()) * d - q.x);
        m.m[7] += static_cast<float>((target.Y - view_->principalY()) * d / view_->aspect() - q.y);
    }
    writeCamera(m, focal, distance);
}

bool O3D_Grid::writeCamera(Matrix4 m, double focal, double distance) {
    if (view_ == nullptr) return false;
    // The matrix is taken apart and rebuilt from limited angles, so whatever a drag produced ends
    // within these ranges. The translation is kept.
    const double a = std::clamp(static_cast<double>(calib3d::elevationOf(m)), -45.0, 45.0);
    const double b = std::clamp(static_cast<double>(calib3d::tiltOf(m)), -89.0, 0.0);
    const double c = std::clamp(static_cast<double>(calib3d::headingOf(m)), -45.0, 45.0);
    setAngles(m, a, b, c);
    focal = std::clamp(focal, kMinFocalLength, kMaxFocalLength);
    // clamp() lets NaN through, so this check is still needed. It comes before the first setter,
    // so the view gets all three values or none.
    if (!calib3d::isFinite(m) || !std::isfinite(focal) || !std::isfinite(distance)) return false;
    view_->setFocalLength(focal);
    view_->setDistance(static_cast<float>(distance));
    view_->setLocalMatrix(m);
    invalidateModel();
    repaint();
    return true;
}

void O3D_Grid::placeInView() {
    if (view_ == nullptr) return;
    const float w = view_->imageWidth(), h = view_->imageHeight();
    if (!(w > 0) || !(h > 0)) return;
    const Matrix4 camera = view_->localMatrix();
    double depth = 0;
    Vec2 o = imageOf(camera, position_, depth);
    const bool behind = !(depth > 0.0);
    // Moves the origin when it is behind the eye, beyond a side edge or in the top or bottom
    // tenth. In an image 480 high, Y = 470 is past 432 and is brought to 384.
    if (behind || o.X < 0 || o.X > w || o.Y < h / 10 || o.Y > 9 * h / 10) {
        Vec2 target = o;
        if (behind) target = Vec2(w / 2, 4 * h / 5);
        if (target.X < 0) target.X = w / 10;
        if (target.X > w) target.X = 9 * w / 10;
        if (target.Y < h / 10) target.Y = h / 5;
        if (target.Y > 9 * h / 10) target.Y = 4 * h / 5;
        double s = 0, t = 0;
        Vec3 hit{};
        // If the ray misses the ground in front of the eye the origin stays where it was; the
        // depth check below then decides whether sizing makes sense.
        if (gridCoordinates(target, camera, s, t, &hit)) position_ = hit;
        o = imageOf(camera, position_, depth);
        if (!(depth > 0.0)) return;
    }
    const Vec3 oc = calib3d::mapPoint(camera, position_);
    // The multiple k of an axis whose tip is seen `offset` pixels from the
    // origin's image along x (byX) or y; 0 when there is none.
    auto multipleFor = [&](const Vec3& axis, double offset, bool byX) {
        // Subtracting the mapped origin removes the camera's translation and leaves the axis as a
        // direction in camera coordinates.
        const Vec3 ac = calib3d::subtract(calib3d::mapPoint(camera, calib3d::add(position_, axis)), oc);
        const double f = view_->focalLength();
        const double depth0 = static_cast<double>(view_->distance()) - oc.z;
        double target, along, origin;
        if (byX) {
            target = o.X + offset - view_->principalX();
            along = ac.x;
            origin = oc.x;
        } else {
            if (view_->aspect() == 0.0) return 0.0;
            target = (o.Y + offset - view_->principalY()) / view_->aspect();
            along = ac.y;
            origin = oc.y;
        }
        // target (depth0 - k ac.z) / f = origin + k along
        const double den = along + target * ac.z / f;
        if (std::fabs(den) < 1e-12) return 0.0;
        // With target 100, depth0 2000, f 1000, origin 0, along 100 and ac.z 0, k = 200 / 100 = 2.
        // A negative k would turn the axis around and counts as no solution.
        const double k = (target * depth0 / f - origin) / den;
        return std::isfinite(k) && k > 0.0 ? k : 0.0;
    };
    // Fitting one axis rescales the other to equal length and can push it out of its range, so
    // both are looked at twice. v_ is fitted last, so its limit wins when the two conflict.
    for (int pass = 0; pass < 2; ++pass) {
        Vec2 tip = imageOf(camera, calib3d::add(position_, u_), depth);
        double dx = tip.X - o.X;
        if (depth > 0.0 && (dx > 100.0 || dx < 40.0)) {
            const double k = multipleFor(u_, dx > 100.0 ? 100.0 : 40.0, true);
            if (k > 0.0) {
                u_ = calib3d::scale(u_, static_cast<float>(k));
                const float lv = length3(v_);
                if (lv > 0) v_ = calib3d::scale(v_, length3(u_) / lv);
            }
        }
        tip = imageOf(camera, calib3d::add(position_, v_), depth);
        const double dy = tip.Y - o.Y;
        if (depth > 0.0 && (dy > 80.0 || dy < 40.0)) {
            const double k = multipleFor(v_, dy > 80.0 ? 80.0 : 40.0, false);
            if (k > 0.0) {
                v_ = calib3d::scale(v_, static_cast<float>(k));
                const float lu = length3(u_);
                if (lu > 0) u_ = calib3d::scale(u_, length3(v_) / lu);
            }
        }
    }
    invalidateModel();
}

void O3D_Grid::paint(const Matrix4& camera) {
    ScenePainter painter(view_);
    // A hidden grid skips its own drawing, but the base class still paints at the end.
    if (!hasFlag(kHidden) && painter.usable() && view_ != nullptr) {
        const bool builder = painter.onBuilder();
        const std::uint32_t highlight = builder ? 0xFF1414FFu : Style::color(calib3dColor::kGridHighlight);
        const float hlWidth = lineWidth_ + 1.0f;
        const std::int32_t outer = cells_ - 1;
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        // Projects a grid point and, if it is in front of the eye, also widens the box that
        // becomes screenBox_. Every drawn point has to go through here to be counted.
        auto seen = [&](double i, double j, Vec2& out) {
            double depth = 0;
            out = imageOf(camera, gridPoint(i, j), depth);
            if (!(depth > 0.0) || !std::isfinite(out.X) || !std::isfinite(out.Y)) return false;
            minX = std::min(minX, out.X);
            maxX = std::max(maxX, out.X);
            minY = std::min(minY, out.Y);
            maxY = std::max(maxY, out.Y);
            return true;
        };
        for (int family = 0; family < 2; ++family) {
            for (std::int32_t i = -outer; i <= outer; ++i) {
                // Highlights a line only when drag() would change roll or tilt with it: it is hot
                // alone, not an axis, and its parameter is not fixed.
                bool hot;
                if (family == 0)
                    hot = i == hotU_ && hotV_ == kNone && i != 0 && !fixedParameter(kRoll);
                else
                    hot = i == hotV_ && hotU_ == kNone && i != 0 && !fixedParameter(kTilt);
                // Drawn cell by cell, so where part of a line is behind the eye just those pieces
                // are dropped.
                for (std::int32_t j = -outer; j < outer; ++j) {
                    Vec2 a, b;
                    const bool sa = family == 0 ? seen(i, j, a) : seen(j, i, a);
                    const bool sb = family == 0 ? seen(i, j + 1, b) : seen(j + 1, i, b);
                    if (!sa || !sb) continue;
                    if (hot)
                        painter.line(a, b, highlight, hlWidth);
                    else
                        painter.line(a, b, colour_, lineWidth_);
                }
            }
        }
        if (hotU_ != kNone && hotV_ != kNone) {
            Vec2 c;
            if (seen(hotU_, hotV_, c)) {
                const std::uint32_t active = builder ? 0xFF00FF00u : Style::color(calib3dColor::kGraphicActive);
                const float symbolWidth = builder ? lineWidth_ : 1.0f;
                // The symbol follows the cases in drag(): an open arc for turning, a pentagon for
                // the focal length, and a filled circle for other crossings or when the focal
                // length is fixed.
                const bool corner = std::abs(hotU_) == outer && hotU_ != 0;
                if (corner && hotV_ == -outer) {
                    painter.arc(c.X - 4, c.Y - 4, 8, 8, 0.0f, 270.0f, active, symbolWidth);
                } else if (corner && hotV_ == outer && !fixedParameter(kFocal)) {
                    const Vec2 outline[5] = {Vec2(c.X, c.Y - 4), Vec2(c.X + 5, c.Y - 1), Vec2(c.X + 3, c.Y + 4),
                                             Vec2(c.X - 3, c.Y + 4), Vec2(c.X - 5, c.Y - 1)};
                    painter.polygonOutline(outline, 5, active, symbolWidth);
                } else {
                    painter.circleFill(c, 8.0f, builder ? 0xFFFF0000u : Style::color(calib3dColor::kGridHover));
                }
            }
        }
        Vec2 o;
        if (seen(0, 0, o))
            painter.circleFill(o, 4.0f, builder ? 0xFFFFFF00u : Style::color(calib3dColor::kGraphicActive));
        const std::uint32_t endColour = builder ? 0xFF00FFFFu : Style::color(calib3dColor::kGraphicNode);
        // The ends of the two axes, which drag() uses as handles for the span.
        const std::int32_t ends[4][2] = {{outer, 0}, {-outer, 0}, {0, outer}, {0, -outer}};
        for (const auto& e : ends) {
            Vec2 p;
            if (seen(e[0], e[1], p)) painter.circleFill(p, 4.0f, endColour);
        }
        // False while no point was seen, since the limits still have their starting values; the
        // previous box is then kept.
        if (maxX >= minX)
            screenBox_ = Gdiplus::Rect(static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX - minX) + 1,
                                       static_cast<int>(maxY - minY) + 1);
    }
    O3D::paint(camera);
}
