#include "common/share/vcd/metadata/trajectory.h"

#include <cassert>
#include <cmath>
#include <type_traits>

#include "common/foundation/trace_log.h"
#include "common/share/vcd/metadata/trajectory_points.h"

namespace {

using trajectoryPoints::accumulateMotion;
using trajectoryPoints::differenceMotion;

// Reduces a non-negative time modulo 2^32, the wrap of the stream clock.
std::uint32_t wrapTime(double t) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::fmod(t, 4294967296.0)));
}

// The product in single precision, the rounding in double precision, as the
// camera does it.
template <typename Point>
void rescalePointTimes(C_VCDTrajectoryRecord<Point>& record) {
    const float scale = static_cast<float>(record.timeScale);
    trajectoryPoints::forEach(record.points, [&](Point& p) {
        const float product = static_cast<float>(p.time) * scale;
        p.time = wrapTime(std::floor(static_cast<double>(product) + 0.5));
    });
    record.timeScale = 1;
    const std::uint32_t start = record.startTime;
    trajectoryPoints::forEach(record.points, [&](Point& p) { p.time += start; });
    record.startTime = 0;
}

// a / q rounded toward zero for q > 0, divided as magnitudes: the
// instrumented builds then check one divisor instead of the signed cases.
template <typename Signed>
Signed divideTowardZero(Signed a, std::make_unsigned_t<Signed> q) {
    using Unsigned = std::make_unsigned_t<Signed>;
    const auto sign = static_cast<Unsigned>(a >> (8 * sizeof(Signed) - 1));  // 0 or all ones
    const Unsigned magnitude = (static_cast<Unsigned>(a) ^ sign) - sign;
    return static_cast<Signed>(((magnitude / q) ^ sign) - sign);
}

// trunc(D*d + (prev + 0.5)*q) / q with D*d formed in single precision; the
// conversion to an integer truncates.
template <typename T>
T interpolateValue(T prev, T cur, std::uint32_t d, std::uint32_t q) {
    const float delta = static_cast<float>(static_cast<std::int64_t>(cur) - static_cast<std::int64_t>(prev));
    const float step = delta * static_cast<float>(d);
    const double sum = static_cast<double>(step) + (static_cast<double>(prev) + 0.5) * static_cast<double>(q);
    if constexpr (sizeof(T) <= 2) {
        // For 16-bit fields (q at most 256) the sum fits 32 bits: the narrower
        // divide gives the same quotient.
        return static_cast<T>(divideTowardZero(static_cast<std::int32_t>(sum), q));
    } else {
        return static_cast<T>(divideTowardZero(static_cast<std::int64_t>(sum), std::uint64_t{q}));
    }
}

// Wide enough that d * (cur - prev) cannot wrap.
std::uint32_t interpolateTime(std::uint32_t prev, std::uint32_t cur, std::uint32_t d, std::uint32_t q) {
    const std::uint64_t span = static_cast<std::uint32_t>(cur - prev);
    return prev + static_cast<std::uint32_t>((q / 2 + d * span) / q);
}

template <typename Point>
bool resultFits(const List<Point>& points) {
    std::uint64_t total = 0;
    bool first = true;
    for (const auto* item = points.head; item != nullptr; item = item->next) {
        total += 1 + (first ? 0 : item->value.skipped);
        first = false;
    }
    if (total <= kMaxTrajectoryPoints) return true;
    if (traceLogEnabled()) traceLogPuts("ERROR VCDTrajectory interpolation exceeds 65535 points\n");
    return false;
}

// Points the interpolation adds: the skipped counts of every point but the
// first.
template <typename Point>
std::uint64_t droppedPoints(const List<Point>& points) {
    std::uint64_t total = 0;
    std::uint32_t i = 0;
    for (const auto* item = points.head; item != nullptr && i < points.count; item = item->next, ++i)
        if (i > 0) total += item->value.skipped;
    return total;
}

// Restores the dropped points in place. The new items are taken first, so
// that running out of them changes nothing; then prepare(point) runs on
// every old point and fill(newPoint, prev, cur, d, q) sets the interpolated
// fields of each new one, which goes in front of cur.
template <typename Point, typename Before, typename Prepare, typename Fill>
[[nodiscard]] bool restoreDroppedPoints(List<Point>& points, Before before, Prepare prepare, Fill fill) {
    using Item = C_VCDSingleLinkedItem<Point>;
    const std::uint64_t added = droppedPoints(points);
    auto* allocator = points.allocator;
    List<Point> spare(allocator);
    for (std::uint64_t k = 0; k < added; ++k) {
        Item* item = allocator != nullptr ? allocator->allocateItem() : nullptr;
        if (item == nullptr) {
            if (traceLogEnabled()) traceLogPuts("ERROR VCDTrajectory push failed (3)\n");
            return false;  // spare gives its items back
        }
        // In front: the spares are all alike.
        item->next = spare.head;
        spare.head = item;
        if (spare.tail == nullptr) spare.tail = item;
        ++spare.count;
    }
    before(points);
    Item* previous = nullptr;
    Point prev{};
    std::uint32_t i = 0;
    for (Item* item = points.head; item != nullptr && i < points.count; item = item->next, ++i) {
        Point& cur = item->value;
        prepare(cur);
        if (i > 0 && cur.skipped > 0) {
            const std::uint32_t k = cur.skipped;
            const std::uint32_t q = k + 1;
            for (std::uint32_t d = 1; d <= k; ++d) {
                Item* inserted = spare.head;
                spare.head = inserted->next;
                --spare.count;
                Point& p = inserted->value;
                p = Point{};
                fill(p, prev, cur, d, q);
                p.time = interpolateTime(prev.time, cur.time, d, q);
                p.skipped = 0;
                previous->next = inserted;
                inserted->next = item;
                previous = inserted;
            }
            points.count += k;
            i += k;
        }
        cur.skipped = 0;
        prev = cur;
        previous = item;
    }
    assert(spare.count == 0);
    spare.head = spare.tail = nullptr;
    return true;
}

void baseFromBox(C_VCDTrajectoryControlPoint& p) {
    p.baseX = static_cast<std::int16_t>((p.left + p.right) / 2);
    p.baseY = p.top;
}

template <typename Point>
void interpolateBox(Point& p, const Point& prev, const Point& cur, std::uint32_t d, std::uint32_t q) {
    p.centerX = interpolateValue(prev.centerX, cur.centerX, d, q);
    p.centerY = interpolateValue(prev.centerY, cur.centerY, d, q);
    p.left = interpolateValue(prev.left, cur.left, d, q);
    p.top = interpolateValue(prev.top, cur.top, d, q);
    p.right = interpolateValue(prev.right, cur.right, d, q);
    p.bottom = interpolateValue(prev.bottom, cur.bottom, d, q);
    p.flags = cur.flags;
}

void interpolateMotion(C_VCDTrajectoryControlPoint& p, const C_VCDTrajectoryControlPoint& prev,
                       const C_VCDTrajectoryControlPoint& cur, std::uint32_t d, std::uint32_t q) {
    p.motionX = interpolateValue(prev.motionX, cur.motionX, d, q);
    p.motionY = interpolateValue(prev.motionY, cur.motionY, d, q);
    p.hasMotion = cur.hasMotion;
}

}  // namespace

void C_VCDTrajectory::reset() {
    resetFields();
    motionPrecision = 4;
}

void C_VCDFaceTrajectory::reset() { resetFields(); }

void C_VCDTrajectory::rescaleTime() { rescalePointTimes(*this); }

void C_VCDFaceTrajectory::rescaleFaceTime() { rescalePointTimes(*this); }

void C_VCDTrajectory::setPrecision(std::uint8_t p) {
    const std::uint8_t old = motionPrecision;
    if (p > old) {
        const unsigned shift = p - old;
        trajectoryPoints::forEach(points, [&](C_VCDTrajectoryControlPoint& c) {
            c.motionX = shift >= 16 ? 0 : static_cast<std::int16_t>(static_cast<std::uint16_t>(c.motionX) << shift);
            c.motionY = shift >= 16 ? 0 : static_cast<std::int16_t>(static_cast<std::uint16_t>(c.motionY) << shift);
        });
    } else if (p < old) {
        // Beyond 16 bits every vector is gone anyway; the cap keeps the mask defined.
        const unsigned k = old - p > 16 ? 16u : static_cast<unsigned>(old - p);
        const std::int32_t mask = (1 << k) - 1;
        std::int32_t carryX = mask >> 1;
        std::int32_t carryY = mask >> 1;
        // The remainder carried on keeps the running sum of the rounded
        // vectors within one unit of the exact sum.
        auto reduce = [&](std::int16_t& v, std::int32_t& carry) {
            const auto sum = static_cast<std::int16_t>(v + carry);
            carry = sum & mask;
            v = static_cast<std::int16_t>(sum >> k);
        };
        trajectoryPoints::forEach(points, [&](C_VCDTrajectoryControlPoint& c) {
            reduce(c.motionX, carryX);
            reduce(c.motionY, carryY);
        });
    }
    motionPrecision = p;
}

bool C_VCDTrajectory::interpolate() {
    if (!resultFits(points)) return false;
    const bool ok = restoreDroppedPoints(
        points, accumulateMotion, [](C_VCDTrajectoryControlPoint&) {},
        [](C_VCDTrajectoryControlPoint& p, const C_VCDTrajectoryControlPoint& prev,
           const C_VCDTrajectoryControlPoint& cur, std::uint32_t d, std::uint32_t q) {
            interpolateBox(p, prev, cur, d, q);
            p.baseX = interpolateValue(prev.baseX, cur.baseX, d, q);
            p.baseY = interpolateValue(prev.baseY, cur.baseY, d, q);
            interpolateMotion(p, prev, cur, d, q);
            p.size = interpolateValue(prev.size, cur.size, d, q);
        });
    if (ok) differenceMotion(points);
    return ok;
}

bool C_VCDTrajectory::interpolateDeltas() {
    if (!resultFits(points)) return false;
    const bool ok = restoreDroppedPoints(
        points, accumulateMotion, baseFromBox,
        [](C_VCDTrajectoryControlPoint& p, const C_VCDTrajectoryControlPoint& prev,
           const C_VCDTrajectoryControlPoint& cur, std::uint32_t d, std::uint32_t q) {
            interpolateBox(p, prev, cur, d, q);
            interpolateMotion(p, prev, cur, d, q);
            baseFromBox(p);
            // As the tag 6 reader computes it.
            p.size = boxArea(p.left, p.top, p.right, p.bottom);
        });
    if (ok) differenceMotion(points);
    return ok;
}

bool C_VCDFaceTrajectory::interpolateFace() {
    if (!resultFits(points)) return false;
    return restoreDroppedPoints(
        points, [](List<C_VCDFaceTrajectoryControlPoint>&) {}, [](C_VCDFaceTrajectoryControlPoint&) {},
        [](C_VCDFaceTrajectoryControlPoint& p, const C_VCDFaceTrajectoryControlPoint& prev,
           const C_VCDFaceTrajectoryControlPoint& cur, std::uint32_t d, std::uint32_t q) {
            interpolateBox(p, prev, cur, d, q);
            p.score = interpolateValue(prev.score, cur.score, d, q);
            p.confidence = interpolateValue(prev.confidence, cur.confidence, d, q);
            p.label = cur.label;
        });
}
