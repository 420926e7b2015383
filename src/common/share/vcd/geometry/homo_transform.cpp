/*
 * Maps points drawn at one pan, tilt and zoom to where they appear at another, then clips them to
 * the frame plus a margin. prepare builds the row-major 4x4 matrix H from the two camera positions
 * and sets valid, which the mapping methods test, so it has to succeed first. apply and mapAndClip
 * both run through mapClipped, which scales 1/32768 units to pixels, projects about the frame
 * centre and clips against four edges, swapping two fixed lists on the stack. mapPoint uses the
 * same H for a single pixel position, without clipping. PtzPointMapper chooses between this path
 * and plain scaling.
 */
#include "common/share/vcd/geometry/homo_transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

namespace {

// Points mapped beyond this many pixels from the centre (on or behind the
// horizon) are pulled in along their direction, far enough outside every
// image to be clipped, and small enough for exact float intersections.
constexpr float farDistance = 1048576.0f;

// Two lists of the clip walk; larger than any accepted result so that an
// edge may pass through more points than the last one keeps.
constexpr std::uint32_t workPoints = 2 * HomoTransform::maxShapePoints + 8;

struct Point {
    std::int32_t x;
    std::int32_t y;
    bool operator==(const Point&) const = default;
};

struct PointList {
    Point points[workPoints];
    std::uint32_t count = 0;
    // Set when a point was refused for lack of room. clipEdge carries it into the next list, so
    // mapClipped can reject the shape instead of returning a truncated one.
    bool overflow = false;

    // Appends p unless it repeats the last point.
    void add(const Point& p) {
        if (count > 0 && points[count - 1] == p) return;
        if (count == workPoints) {
            overflow = true;
            return;
        }
        points[count++] = p;
    }
};

// Halves away from zero; v must lie well inside the int32 range.
std::int32_t roundToInt(float v) {
    return static_cast<std::int32_t>(v < 0.0f ? v - 0.5f : v + 0.5f);
}

void identity(float* m) {
    std::fill(m, m + 16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// out must not be m, since entries would be overwritten before they are read.
void transpose(const float* m, float* out) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out[4 * r + c] = m[4 * c + r];
    }
}

void diagonal(float* m, float a, float b) {
    identity(m);
    m[0] = a;
    m[5] = b;
}

// The clip edges in walk order: left, bottom, right, top.
enum class Edge { left, bottom, right, top };

// Bounds in pixels, all inclusive. y grows downward, so bottom is the larger y value and top the
// smaller.
struct Clipper {
    std::int32_t left;
    std::int32_t bottom;
    std::int32_t right;
    std::int32_t top;

    bool inside(Edge e, const Point& p) const {
        switch (e) {
        case Edge::left: return p.x >= left;
        case Edge::bottom: return p.y <= bottom;
        case Edge::right: return p.x <= right;
        case Edge::top: return p.y >= top;
        }
        return false;
    }

    // The crossing of segment a-b with the edge's line; false when parallel.
    bool intersect(Edge e, const Point& a, const Point& b, Point& out) const {
        const bool vertical = e == Edge::left || e == Edge::right;
        const float a0 = static_cast<float>(vertical ? a.x : a.y);
        const float a1 = static_cast<float>(vertical ? a.y : a.x);
        const float b0 = static_cast<float>(vertical ? b.x : b.y);
        const float b1 = static_cast<float>(vertical ? b.y : b.x);
        if (a0 == b0) return false;
        const std::int32_t line = e == Edge::left ? left : e == Edge::bottom ? bottom : e == Edge::right ? right : top;
        // For the left edge at 100 and a segment from (50, 10) to (150, 20), t is 0.5 and the
        // crossing (100, 15). The clipped coordinate is taken from the line itself, so rounding
        // cannot put the crossing outside this edge.
        const float t = (static_cast<float>(line) - a0) / (b0 - a0);
        const std::int32_t other = roundToInt(a1 + t * (b1 - a1));
        out = vertical ? Point{line, other} : Point{other, line};
        return true;
    }

    // One pass of polygon clipping against a single edge: keeps the inside points and adds a
    // crossing wherever the walk changes sides. in and out must be different lists. An open line
    // that leaves and comes back stays one line, its exit and entry joined along the edge.
    void clipEdge(Edge e, const PointList& in, PointList& out, bool closed) const {
        out.count = 0;
        out.overflow = in.overflow;
        if (in.count == 0) return;
        // A closed shape starts from its last point so that the closing side is clipped too. An
        // open one compares its first point with itself, which yields no crossing.
        Point previous = closed ? in.points[in.count - 1] : in.points[0];
        for (std::uint32_t i = 0; i < in.count; ++i) {
            const Point& current = in.points[i];
            const bool currentIn = inside(e, current);
            if (currentIn != inside(e, previous)) {
                Point crossing;
                if (intersect(e, previous, current, crossing)) out.add(crossing);
            }
            if (currentIn) out.add(current);
            previous = current;
        }
        // add compares only neighbours in the list, so a repeat across the closing side has to be
        // dropped here.
        if (closed) {
            while (out.count > 1 && out.points[out.count - 1] == out.points[0]) --out.count;
        }
    }
};

}  // namespace

HomoTransform::HomoTransform() {
    identity(H);
    from.extra = 1;
    to.extra = 1;
}

float HomoTransform::radians(float degrees) {
    static const double pi = 4.0 * std::atan(1.0);
    return static_cast<float>(pi) / 180.0f * degrees;
}

// Writes only the 3x3 rotation part, with a turning about the y axis, b about x and c about z, in
// degrees. The other seven entries are left for rotationTranslationMatrix to fill.
void HomoTransform::eulerRotationMatrix(float* m, float a, float b, float c) {
    const float ra = radians(a), rb = radians(b), rc = radians(c);
    const float ca = std::cos(ra), sa = std::sin(ra);
    const float cb = std::cos(rb), sb = std::sin(rb);
    const float cc = std::cos(rc), sc = std::sin(rc);
    m[0] = cc * ca;
    m[1] = sc * ca;
    m[2] = -sa;
    m[4] = sb * sa * cc - sc * cb;
    m[5] = sb * sa * sc + cc * cb;
    m[6] = sb * ca;
    m[8] = sc * sb + sa * cb * cc;
    m[9] = sa * cb * sc - sb * cc;
    m[10] = cb * ca;
}

void HomoTransform::rotationTranslationMatrix(float* m, float tx, float ty, float tz, float a, float b, float c) {
    eulerRotationMatrix(m, a, b, c);
    m[3] = tx;
    m[7] = ty;
    m[11] = tz;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

// out = p q for row-major matrices, so q acts on a point first. out is written while p and q are
// still being read and therefore may not be either of them.
void HomoTransform::composeHomography(const float* p, float* out, const float* q) {
    assert(out != p && out != q);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += p[4 * r + k] * q[4 * k + c];
            out[4 * r + c] = sum;
        }
    }
}

// Same frame size and positions as last time: the earlier verdict is returned and H is not built
// again.
bool HomoTransform::prepare(std::int32_t frameWidth, std::int32_t frameHeight, const ptzPosition& start,
                            const ptzPosition& end) {
    if (frameWidth == width && frameHeight == height && start.samePlace(from) && end.samePlace(to)) {
        return valid != 0;
    }
    // Stored before the checks, so a refused combination is remembered as well. valid stays 0
    // until H is complete.
    width = frameWidth;
    height = frameHeight;
    from = start;
    to = end;
    valid = 0;
    if (frameWidth < 1 || frameWidth > maxImageSize || frameHeight < 1 || frameHeight > maxImageSize ||
        start.zoom == 0 || end.zoom == 0) {
        return false;
    }
    centreX = 0.5f * static_cast<float>(frameWidth);
    centreY = 0.5f * static_cast<float>(frameHeight);
    depthOffset = 0.0f;

    // Focal lengths in pixels, with zoom in hundredths. The frame width serves both axes, so x and
    // y scale alike. In a 704-pixel frame zoom 100 gives 704 and zoom 200 gives 1408: with the
    // direction unchanged, a point 100 pixels right of the centre moves to 200.
    const float f1 = static_cast<float>(start.zoom) / 100.0f * static_cast<float>(frameWidth);
    const float f2 = static_cast<float>(end.zoom) / 100.0f * static_cast<float>(frameWidth);
    float k2[16], k1Inverse[16];
    diagonal(k2, f2, f2);
    diagonal(k1Inverse, 1.0f / f1, 1.0f / f1);

    float panFrom[16], tiltFrom[16], panTo[16], tiltTo[16];
    rotationTranslationMatrix(panFrom, 0, 0, 0, static_cast<float>(start.pan) / 100.0f, 0, 0);
    rotationTranslationMatrix(tiltFrom, 0, 0, 0, 0, static_cast<float>(start.tilt) / 100.0f, 0);
    rotationTranslationMatrix(panTo, 0, 0, 0, static_cast<float>(end.pan) / 100.0f, 0, 0);
    rotationTranslationMatrix(tiltTo, 0, 0, 0, 0, static_cast<float>(end.tilt) / 100.0f, 0);
    float t1[16], t2[16];
    composeHomography(panFrom, t1, tiltFrom);
    composeHomography(panTo, t2, tiltTo);

    // The cosine of the angle between the two viewing directions.
    const float facing =
        (panTo[0] * panFrom[0] + panTo[8] * panFrom[8]) * tiltTo[5] * tiltFrom[5] + tiltTo[6] * tiltFrom[6];

    float t2Transposed[16], rotation[16], scaled[16];
    // The transpose of a rotation is its inverse, so t2Transposed t1 turns a direction seen by the
    // start camera into the end camera's axes.
    transpose(t2, t2Transposed);
    composeHomography(t2Transposed, rotation, t1);
    composeHomography(k2, scaled, rotation);
    composeHomography(scaled, H, k1Inverse);

    // Views 90 degrees or more apart are refused. At tilt 0 a pan change of 6000 (60 degrees)
    // gives 0.5 and passes, 12000 gives -0.5 and fails.
    valid = facing > 0.0f ? 1 : 0;
    return valid != 0;
}

// xs and ys advance by stride, which serves separate arrays as well as interleaved pairs; out
// receives x, y pairs and needs room for limit of them. False, with outCount 0, without a valid H,
// for too many input points or for a result that does not fit.
bool HomoTransform::mapClipped(const std::int32_t* xs, const std::int32_t* ys, std::size_t stride,
                               std::uint32_t count, std::int32_t* out, std::uint32_t limit,
                               std::uint32_t& outCount, bool closed) const {
    outCount = 0;
    if (!valid || count > limit) return false;
    PointList lists[2];
    PointList& mapped = lists[0];
    const float z = 1.0f - depthOffset;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The rounding of rescaleCoordinate: 75 in a 704-pixel frame gives 2.
        const std::int64_t px = (static_cast<std::int64_t>(xs[i * stride]) * width + 0x4000) / 0x8000;
        const std::int64_t py = (static_cast<std::int64_t>(ys[i * stride]) * height + 0x4000) / 0x8000;
        const float u = static_cast<float>(px) - centreX;
        const float v = static_cast<float>(py) - centreY;
        const float w = H[12] * u + H[13] * v + H[14] * z + H[15];
        const float X = (H[0] * u + H[1] * v + H[2] * z + H[3]) / w;
        const float Y = (H[4] * u + H[5] * v + H[6] * z + H[7]) / w;
        // The absolute depth keeps a point behind the camera on the side its X and Y point to; a
        // negative divisor would mirror it through the centre.
        const float Z = std::fabs((H[8] * u + H[9] * v + H[10] * z + H[11]) / w);
        float dx = X / Z;
        float dy = Y / Z;
        // Written so that infinities and NaNs (Z = 0) take this branch too.
        if (!(std::fabs(dx) <= farDistance && std::fabs(dy) <= farDistance)) {
            // The larger component becomes farDistance and the other keeps its ratio: X = 30, Y =
            // -15 gives 1048576 and -524288. Without a usable direction the point goes to a fixed
            // far corner.
            const float longest = std::max(std::fabs(X), std::fabs(Y));
            if (longest > 0.0f && std::isfinite(longest)) {
                dx = X / longest * farDistance;
                dy = Y / longest * farDistance;
            } else {
                dx = farDistance;
                dy = farDistance;
            }
        }
        mapped.add({roundToInt(dx + centreX), roundToInt(dy + centreY)});
    }

    const Clipper clipper{-clipMargin, height + clipMargin, width + clipMargin, -clipMargin};
    const Edge edges[] = {Edge::left, Edge::bottom, Edge::right, Edge::top};
    int current = 0;
    for (Edge e : edges) {
        clipper.clipEdge(e, lists[current], lists[1 - current], closed);
        current = 1 - current;
    }
    const PointList& result = lists[current];
    if (result.overflow || result.count > limit) return false;
    // Too little left to form a shape, for instance when it lies wholly out of view, is a success
    // with outCount 0.
    if (result.count < (closed ? 3u : 2u)) return true;
    for (std::uint32_t i = 0; i < result.count; ++i) {
        out[2 * i] = result.points[i].x;
        out[2 * i + 1] = result.points[i].y;
    }
    outCount = result.count;
    return true;
}

// Results pass through a local buffer, so the output arrays are written only after the input has
// been read. On failure they stay untouched and outCount is 0.
bool HomoTransform::apply(const std::int32_t* xs, const std::int32_t* ys, std::uint32_t count,
                          std::int32_t* outXs, std::int32_t* outYs, std::uint8_t& outCount, bool closed) {
    std::int32_t pairs[2 * maxPoints];
    std::uint32_t n = 0;
    const bool ok = mapClipped(xs, ys, 1, count, pairs, maxPoints, n, closed);
    for (std::uint32_t i = 0; i < n; ++i) {
        outXs[i] = pairs[2 * i];
        outYs[i] = pairs[2 * i + 1];
    }
    outCount = static_cast<std::uint8_t>(n);
    return ok;
}

// points holds x, y pairs in 1/32768 units. The floats written are whole pixels, because
// mapClipped rounds.
bool HomoTransform::mapAndClip(const std::int32_t* points, std::uint32_t count, float* outPoints,
                               std::uint32_t& outCount, bool closed) {
    std::int32_t pairs[2 * maxShapePoints];
    const bool ok = mapClipped(points, points + 1, 2, count, pairs, maxShapePoints, outCount, closed);
    for (std::uint32_t i = 0; i < 2 * outCount; ++i) outPoints[i] = static_cast<float>(pairs[i]);
    return ok;
}

// Takes and returns frame pixels, not 1/32768 units, in place and unrounded. x and y are unchanged
// when it returns false.
bool HomoTransform::mapPoint(float& x, float& y) const {
    if (!valid) return false;
    const float u = x - centreX;
    const float v = y - centreY;
    const float X = H[0] * u + H[1] * v + H[2] + H[3];
    const float Y = H[4] * u + H[5] * v + H[6] + H[7];
    const float Z = H[8] * u + H[9] * v + H[10] + H[11];
    x = X / Z + centreX;
    y = Y / Z + centreY;
    return true;
}

// True only when the points went through the transform. False with outCount above 0 means plainly
// scaled points; a failed transform gives false with outCount 0.
bool PtzPointMapper::mapPoints(std::int32_t width, std::int32_t height, const ptzPosition& current) {
    const std::uint8_t n = std::min<std::uint8_t>(count, PTZ_TransformIfc::maxPoints);
    if (ptzEnabled && current.zoom != 0) {
        (void)transform.prepare(width, height, position, current);  // apply refuses an invalid one
        return transform.apply(xs, ys, n, outXs, outYs, outCount, mode == closedMode);
    }
    // Scaling without PTZ truncates where mapClipped rounds: 75 in a 704-pixel frame gives 1 here.
    for (std::uint8_t i = 0; i < n; ++i) {
        outXs[i] = static_cast<std::int32_t>(static_cast<std::int64_t>(xs[i]) * width / 0x8000);
        outYs[i] = static_cast<std::int32_t>(static_cast<std::int64_t>(ys[i]) * height / 0x8000);
    }
    outCount = n;
    return false;
}
