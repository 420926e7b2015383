#include "common/share/vcd/metadata/polygon_shape.h"

#include <algorithm>
#include <cmath>

namespace {

// Two's complement wrap instead of overflow for absurd coordinates; exact for
// every shape within the 16-bit range that isValid accepts.
std::int64_t wrapAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t wrapMul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

}  // namespace

bool C_VCDPolygonShape::begin(std::int32_t x, std::int32_t y) {
    start = Point{x, y};
    last = start;
    base = start;
    box = Box{x, y, x, y};
    areaSum = 0;
    sumX = 0;
    sumY = 0;
    area = 0;
    center = start;
    pointCount = 0;
    valid = 0;
    return true;
}

bool C_VCDPolygonShape::addPoint(std::int32_t x, std::int32_t y) {
    if (pointCount >= maxPoints) return false;
    const std::int64_t cross = wrapMul(last.x, y) - wrapMul(last.y, x);
    areaSum = wrapAdd(areaSum, cross);
    sumX = wrapAdd(sumX, wrapMul(std::int64_t{last.x} + x, cross));
    sumY = wrapAdd(sumY, wrapMul(std::int64_t{last.y} + y, cross));
    box.x0 = std::min(box.x0, x);
    box.y0 = std::min(box.y0, y);
    box.x1 = std::max(box.x1, x);
    box.y1 = std::max(box.y1, y);
    points[pointCount++] = Point{x, y};
    last = Point{x, y};
    return true;
}

bool C_VCDPolygonShape::addRelativePoint(std::int32_t dx, std::int32_t dy) {
    return addPoint(static_cast<std::int32_t>(static_cast<std::uint32_t>(last.x) + static_cast<std::uint32_t>(dx)),
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(last.y) + static_cast<std::uint32_t>(dy)));
}

bool C_VCDPolygonShape::close() {
    const bool added = addPoint(start.x, start.y);
    const bool finished = finish();
    return added && finished;
}

bool C_VCDPolygonShape::finish() {
    valid = pointCount > 2 ? 1 : 0;
    if (!valid) return false;
    // The centroid is divided by the doubled area itself: halving it first
    // (and truncating) moves the centroid of a small shape far from the
    // origin by many units when the doubled area is odd.
    std::int64_t half = areaSum / 2;
    if (half != 0 && areaSum > INT64_MIN / 3 && areaSum < INT64_MAX / 3) {
        center.x = static_cast<std::int32_t>(sumX / (3 * areaSum));
        center.y = static_cast<std::int32_t>(sumY / (3 * areaSum));
        base = Point{static_cast<std::int32_t>((std::int64_t{box.x1} + box.x0) / 2), box.y1};
    } else {
        center = Point{box.x0, box.y0};
    }
    if (half < 0) half = -half;
    area = static_cast<std::int32_t>(std::min<std::int64_t>(half, INT32_MAX));
    return true;
}

bool C_VCDPolygonShape::isValid() const {
    if (!valid) return false;
    if (center.x < box.x0 || center.x > box.x1 || center.y < box.y0 || center.y > box.y1) return false;
    if (start.x < box.x0 || start.x > box.x1 || start.y < box.y0 || start.y > box.y1) return false;
    if (box.x0 < -32767 || box.y0 < -32767 || box.x1 > 32767 || box.y1 > 32767) return false;
    const std::int64_t boxArea = (std::int64_t{box.x1} - box.x0) * (std::int64_t{box.y1} - box.y0);
    return area > 0 && boxArea >= area;
}

bool C_VCDPolygonShape::boxOverlaps(std::int32_t left, std::int32_t right, std::int32_t top,
                                    std::int32_t bottom) const {
    return !(right < box.x0 || box.x1 < left || bottom < box.y0 || box.y1 < top);
}

bool C_VCDPolygonShape::sumsFit() const {
    const float w = static_cast<float>(box.x1) - static_cast<float>(box.x0);
    const float h = static_cast<float>(box.y1) - static_cast<float>(box.y0);
    const float limit = 2147483648.0f;
    return w * h * 3.0f * (static_cast<float>(box.x1) + static_cast<float>(box.x0)) < limit &&
           w * h * 3.0f * (static_cast<float>(box.y1) + static_cast<float>(box.y0)) < limit;
}

bool C_VCDPolygonShape::connectorToBox(float left, float right, float top, float bottom,
                                       FloatPoint (&arrow)[8]) const {
    const bool apart = right < static_cast<float>(box.x0) || static_cast<float>(box.x1) < left ||
                       bottom < static_cast<float>(box.y0) || static_cast<float>(box.y1) < top;
    if (!apart) return false;
    const float cx = (left + right) / 2.0f;
    const float cy = (top + bottom) / 2.0f;
    const float vx = static_cast<float>(center.x) - cx;
    const float vy = static_cast<float>(center.y) - cy;
    const float length = std::sqrt(vx * vx + vy * vy);
    if (!(length > 0.0f)) return false;

    // Where the segment from the label centre to the centroid crosses an
    // edge of the label box: the smallest parameter in 0..1 of the four.
    float best = 2.0f;
    auto tryEdge = [&](float t, float other, float lo, float hi) {
        if (t >= 0.0f && t <= 1.0f && other >= lo && other <= hi && t < best) best = t;
    };
    if (vx != 0.0f) {
        float t = (left - cx) / vx;
        tryEdge(t, cy + t * vy, top, bottom);
        t = (right - cx) / vx;
        tryEdge(t, cy + t * vy, top, bottom);
    }
    if (vy != 0.0f) {
        float t = (top - cy) / vy;
        tryEdge(t, cx + t * vx, left, right);
        t = (bottom - cy) / vy;
        tryEdge(t, cx + t * vx, left, right);
    }
    if (best > 1.0f) return false;

    const float px = cx + best * vx;
    const float py = cy + best * vy;
    const float ux = vx / length;
    const float uy = vy / length;
    const float nx = -uy;
    const float ny = ux;
    const float e = std::min(right - left, bottom - top) / 12.0f;
    auto at = [&](float along, float across) {
        return FloatPoint{px - along * e * ux + across * e * nx, py - along * e * uy + across * e * ny};
    };
    arrow[0] = at(0.05f, 0.0f);
    arrow[1] = at(0.65f, 0.25f);
    arrow[2] = at(0.65f, 0.1f);
    arrow[3] = at(1.0f, 0.1f);
    arrow[4] = at(1.0f, -0.1f);
    arrow[5] = at(0.65f, -0.1f);
    arrow[6] = at(0.65f, -0.25f);
    arrow[7] = arrow[0];
    return true;
}
