/*
 * Supplies the pixel arithmetic behind hit tests and shape checks. The integer helpers subtract
 * two points first, cut the differences to whole pixels through truncSaturated and only then
 * multiply in a wider type, so a huge or NaN coordinate still gives a bounded result.
 * segmentsCross, intersectLines and squaredDistance keep the fractions instead, so they can judge
 * points less than a pixel apart differently from the integer helpers.
 */
#include "common/editor/graphic/geometry/geometry.h"

#include <cmath>
#include <cstdlib>
#include <limits>

using Gdiplus::PointF;

namespace {

std::int32_t trunc32(float v) { return truncSaturated(v); }

// Whether the offset p of the point lies within 5 pixels of the span 0..d.
bool near(std::int64_t d, std::int64_t p) { return d < 0 ? (d - 5 <= p && p <= 5) : (-5 <= p && p <= d + 5); }

}  // namespace

std::int32_t distanceToSegment(const PointF& p, const PointF& a, const PointF& b) {
    // Held in 64 bits because near() adds or subtracts 5, which would overflow a saturated int32.
    const std::int64_t dx = trunc32(b.X - a.X);
    const std::int64_t px = trunc32(p.X - a.X);
    if (!near(dx, px)) return 999;
    const std::int64_t dy = trunc32(b.Y - a.Y);
    const std::int64_t py = trunc32(p.Y - a.Y);
    if (!near(dy, py)) return 999;
    const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    if (length == 0) return truncSaturated(std::sqrt(static_cast<double>(px) * px + static_cast<double>(py) * py));
    // With a = (0, 0) and b = (10, 0), p = (4, 3) gives 30 / 10 = 3. p = (14, 0) gives 0, as the
    // distance is to the line and not to the end, while p = (16, 0) has already left with 999.
    return truncSaturated(std::abs(static_cast<double>(py) * dx - static_cast<double>(px) * dy) / length);
}

std::int32_t distanceToLine(const PointF& p, const PointF& a, const PointF& b) {
    const std::int64_t dx = trunc32(b.X - a.X);
    const std::int64_t dy = trunc32(b.Y - a.Y);
    const std::int64_t px = trunc32(p.X - a.X);
    const std::int64_t py = trunc32(p.Y - a.Y);
    const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    if (length == 0) return truncSaturated(std::sqrt(static_cast<double>(px) * px + static_cast<double>(py) * py));
    // The cross product carries the sign: for a = (0, 0), b = (10, 0), p = (4, 3) gives 3 and p =
    // (4, -3) gives -3.
    return truncSaturated((static_cast<double>(dx) * py - static_cast<double>(dy) * px) / length);
}

namespace {

// The side of p relative to the directed line a-b: -1, 0 or 1.
int side(const PointF& p, const PointF& a, const PointF& b) {
    const double c = (static_cast<double>(b.X) - a.X) * (static_cast<double>(p.Y) - a.Y) -
                     (static_cast<double>(p.X) - a.X) * (static_cast<double>(b.Y) - a.Y);
    return c > 0 ? 1 : c < 0 ? -1 : 0;
}

}  // namespace

bool segmentsCross(const PointF& a1, const PointF& a2, const PointF& b1, const PointF& b2) {
    // A product is negative only for sides 1 and -1; a point lying on the other line has side 0
    // and so rules a crossing out.
    return side(a1, b1, b2) * side(a2, b1, b2) < 0 && side(b1, a1, a2) * side(b2, a1, a2) < 0;
}

bool isPointInsideSegment(const PointF& p, const PointF& a, const PointF& b) {
    // Products of int32 differences, exact in long double.
    const long double dx = trunc32(b.X - a.X);
    const long double dy = trunc32(b.Y - a.Y);
    const long double px = trunc32(p.X - a.X);
    const long double py = trunc32(p.Y - a.Y);
    // Collinear after truncation: p = (4, 0.8) counts as lying on (0, 0)-(10, 0).
    if (dx * py - px * dy != 0) return false;
    if (dx * px + dy * py <= 0) return false;
    return px * px + py * py < dx * dx + dy * dy;
}

int orientation(const PointF& p, const PointF& a, const PointF& b) {
    const long double c = static_cast<long double>(trunc32(b.X - a.X)) * trunc32(p.Y - a.Y) -
                          static_cast<long double>(trunc32(p.X - a.X)) * trunc32(b.Y - a.Y);
    return c > 0 ? 1 : c < 0 ? -1 : 0;
}

bool intersectLines(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4, PointF& out) {
    const double x1 = p1.X, y1 = p1.Y, x2 = p2.X, y2 = p2.Y, x3 = p3.X, y3 = p3.Y, x4 = p4.X, y4 = p4.Y;
    const double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    // Also zero when p1 = p2 or p3 = p4, since such a pair gives no direction.
    if (d == 0) return false;
    const double m = x1 * y2 - y1 * x2;
    const double o = x3 * y4 - y3 * x4;
    out.X = static_cast<float>((m * (x3 - x4) - o * (x1 - x2)) / d);
    out.Y = static_cast<float>((m * (y3 - y4) - o * (y1 - y2)) / d);
    return true;
}

std::int32_t pointDistance(const PointF& a, const PointF& b) {
    // Each axis is truncated first: points 0.9 apart on both axes give 0 here but 1 in
    // pointDistanceF.
    const double dx = trunc32(a.X - b.X);
    const double dy = trunc32(a.Y - b.Y);
    return truncSaturated(std::sqrt(dy * dy + dx * dx));
}

std::int32_t pointDistanceF(const PointF& a, const PointF& b) {
    return truncSaturated(std::sqrt(squaredDistance(a, b)));
}

double squaredDistance(const PointF& a, const PointF& b) {
    const double dx = static_cast<double>(a.X) - b.X;
    const double dy = static_cast<double>(a.Y) - b.Y;
    return dy * dy + dx * dx;
}

PointF scalePoint(const PointF& p, float f) { return PointF(f * p.X, f * p.Y); }

std::int32_t truncSaturated(double v) {
    // NaN fails both range checks below, and casting it to an integer is undefined, so it must be
    // caught first.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
