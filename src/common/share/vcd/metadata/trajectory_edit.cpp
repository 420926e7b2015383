// Editing operations of the trajectory records: units, start time, merging,
// extending and thinning.

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/foundation/trace_log.h"
#include "common/share/vcd/metadata/trajectory.h"
#include "common/share/vcd/metadata/trajectory_points.h"

namespace {


// Stops at the first point that f refuses, and is true for an empty list. The unit and start-time
// operations below run it as a test pass before they write, so a refused call leaves the record as
// it was.
template <typename Point, typename F>
bool allPoints(const List<Point>& points, F f) {
    for (const auto* item = points.head; item != nullptr; item = item->next)
        if (!f(item->value)) return false;
    return true;
}

// Re-expresses each point time, held in units of the old scale, in units of u, with halves rounded
// up: time 3 at scale 100 and u 200 gives 1.5, stored as 2. A coarser unit can give neighbouring
// points the same time. startTime is not touched.
template <typename Point>
[[nodiscard]] bool changePointTimeScale(C_VCDTrajectoryRecord<Point>& record, std::uint32_t u) {
    if (u == 0) return false;
    const float scale = static_cast<float>(record.timeScale);
    const float unit = static_cast<float>(u);
    auto converted = [&](std::uint32_t t) {
        const float q = static_cast<float>(t) * scale / unit;
        return std::floor(static_cast<double>(q) + 0.5);
    };
    // Tested before the write pass, because casting a value beyond 32 bits would be undefined and
    // a late refusal would leave the times in mixed units.
    if (!allPoints(record.points, [&](const Point& p) { return converted(p.time) <= 4294967295.0; })) return false;
    trajectoryPoints::forEach(record.points, [&](Point& p) { p.time = static_cast<std::uint32_t>(converted(p.time)); });
    record.timeScale = u;
    return true;
}

// Converts the centre, the box and the tolerance to the coordinate unit u. It refuses u = 0 and
// any result that leaves its 16-bit field; newTolerance is written only on success.
template <typename Point>
[[nodiscard]] bool rescalePointSpace(C_VCDTrajectoryRecord<Point>& record, std::uint16_t u,
                                     std::uint16_t& newTolerance) {
    if (u == 0) return false;
    const std::int64_t s = record.coordScale;
    const std::int64_t unit = u;
    // Adds half a unit, then divides toward zero: from scale 10 to unit 20, 3 gives 40 / 20 = 2
    // and -3 gives -20 / 20 = -1.
    auto scaled = [&](std::int16_t c) { return (unit / 2 + c * s) / unit; };
    auto fits = [&](std::int16_t c) {
        const std::int64_t v = scaled(c);
        return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
    };
    // Rounded up, so the tolerance never shrinks in real terms: 3 at scale 10 becomes 49 / 20 = 2
    // at unit 20, which is 40 against the former 30.
    const std::int64_t tolerance = (record.tolerance * s + unit - 1) / unit;
    if (tolerance > 0xFFFF) return false;
    if (!allPoints(record.points, [&](const Point& p) {
            return fits(p.centerX) && fits(p.centerY) && fits(p.left) && fits(p.top) && fits(p.right) &&
                   fits(p.bottom);
        }))
        return false;
    trajectoryPoints::forEach(record.points, [&](Point& p) {
        for (std::int16_t* c : {&p.centerX, &p.centerY, &p.left, &p.top, &p.right, &p.bottom})
            *c = static_cast<std::int16_t>(scaled(*c));
    });
    record.tolerance = static_cast<std::uint16_t>(tolerance);
    record.coordScale = u;
    newTolerance = record.tolerance;
    return true;
}

// Moves the first point's time into startTime so that the list begins at 0, which the payload
// writer demands. With startTime 1000, timeScale 10 and times 5 and 8, the start becomes 1050 and
// the times 0 and 3. An empty record is refused.
template <typename Point>
[[nodiscard]] bool normalisePointStart(C_VCDTrajectoryRecord<Point>& record) {
    if (record.points.head == nullptr) return false;
    const std::uint32_t f = record.points.head->value.time;
    const std::uint64_t start = record.startTime + std::uint64_t{record.timeScale} * f;
    if (start > 0xFFFFFFFFu) return false;
    // A point earlier than the first would wrap around in the unsigned subtraction below.
    if (!allPoints(record.points, [&](const Point& p) { return p.time >= f; })) return false;
    record.startTime = static_cast<std::uint32_t>(start);
    trajectoryPoints::forEach(record.points, [&](Point& p) { p.time -= f; });
    return true;
}

// Narrows the unit s pass by pass until every time t > a lies within a of a
// multiple of s; 1 when no such unit above 1 is found.
template <typename Point>
std::uint32_t findPointTimeScale(const List<Point>& points, std::uint32_t a) {
    if (points.count < 2 || points.head == nullptr) return 1;
    std::uint64_t s = kDeletedTrajectoryTimeScale;
    for (;;) {
        const std::uint64_t s0 = s;
        // Begins at the second point; the first one's time takes no part in the search.
        for (const auto* item = points.head->next; item != nullptr; item = item->next) {
            const std::uint64_t t = item->value.time;
            if (t <= a) continue;
            // k is the lowest multiple of s that reaches t - a, at least 1 because t > a; s then
            // shrinks until k * s is no more than t + a. With a = 2, s = 100 and t = 48, k is 1
            // and s becomes 50; t = 98 then gives k = 2 and keeps 50.
            const std::uint64_t k = (t - a - 1 + s) / s;
            s = std::min(s, (t + a) / k);
        }
        if (s == kDeletedTrajectoryTimeScale) return 1;
        // Shrinking s for one time can break the fit of an earlier one, so passes repeat until one
        // changes nothing. s never grows, so the loop ends.
        if (s == s0) return static_cast<std::uint32_t>(s);
        if (s > s0 || s <= 1) return 1;
    }
}

// Joins only records of the same object, units and start time, since the points are copied without
// conversion. The order of times across the join is not checked.
template <typename Point>
[[nodiscard]] bool appendPoints(C_VCDTrajectoryRecord<Point>& record, const C_VCDTrajectoryRecord<Point>& other) {
    if (record.coordScale != other.coordScale || record.timeScale != other.timeScale ||
        record.startTime != other.startTime || record.objectId != other.objectId)
        return false;
    const std::uint32_t n = other.points.count;
    // Added in 64 bits so that the sum of two counts cannot wrap below the limit.
    if (std::uint64_t{record.points.count} + n > kMaxTrajectoryPoints) return false;
    // The copies are made first, so that running out of items changes
    // nothing; counted, so that appending a record to itself ends.
    List<Point> copies(record.points.allocator);
    const auto* item = other.points.head;
    for (std::uint32_t i = 0; i < n && item != nullptr; ++i, item = item->next)
        if (!copies.push_back(item->value)) return false;
    // The joined list is only as exact as its looser part, so the larger tolerance holds for all
    // of it.
    record.tolerance = std::max(record.tolerance, other.tolerance);
    record.points.splice(copies);
    return true;
}

// Repeats the last point, or a default one for an empty record, at time t. Only records with flag6
// set accept this, and t is not compared with the last time.
template <typename Point>
[[nodiscard]] bool extendPoints(C_VCDTrajectoryRecord<Point>& record, std::uint32_t t) {
    if (record.flag6 == 0 || record.points.count >= kMaxTrajectoryPoints) return false;
    Point p = record.points.tail != nullptr ? record.points.tail->value : Point{};
    p.time = t;
    return record.points.push_back(p);
}

// Thinning. A segment runs from the anchor A (the last kept point) to its
// current end point. Every dimension keeps the corridor of end values,
// relative to A, whose straight line from A restores each dropped point of
// the segment within the tolerance; the end value itself must be an integer
// within the tolerance of the end point.
//
// The restoring interpolation rounds (v + 0.5) toward zero, so below zero it
// lands one unit higher than above: a dropped point whose tolerance band lies
// wholly below zero takes its band one unit lower.
//
// The corridor is kept in double precision: sizes exceed single precision's
// exact integers.
template <typename Traits>
[[nodiscard]] bool thin(C_VCDTrajectoryRecord<typename Traits::Point>& record, float x) {
    using Point = typename Traits::Point;
    constexpr int N = Traits::dims;
    // The rounded-up tolerance is stored in 16 bits below, so anything above 65535 is refused, as
    // are negative, infinite and NaN values.
    if (!std::isfinite(x) || x < 0.0f || std::ceil(x) > 65535.0f) return false;
    List<Point>& points = record.points;
    // The first and last points are always kept, so there is nothing to drop; the record's
    // tolerance stays as it was too.
    if (points.count <= 2) return true;

    // From here on the points are in the traits' working form, which finish must undo. That is why
    // a failed push only clears complete and the walk goes on instead of returning.
    Traits::prepare(points);
    record.tolerance = static_cast<std::uint16_t>(std::ceil(x));
    // The end point is held to x itself, while the sign test for dropped points uses the
    // rounded-up value kept in the record: for x = 2.5 these are 2.5 and 3.
    const double tol = x;
    const double bandTolerance = record.tolerance;
    constexpr double inf = std::numeric_limits<double>::infinity();

    List<Point> kept(points.allocator);
    bool complete = true;
    auto take = [&](Point& out) {
        out = points.head->value;
        points.pop_front();
    };

    Point first;
    take(first);
    if (!kept.push_back(first)) {
        if (traceLogEnabled()) traceLogPuts("ERROR VCDTrajectory: push failed (0)\n");
        complete = false;
    }
    // Holds the values as stored in the last kept point, not the ones read, so rounding errors do
    // not build up from segment to segment.
    double anchor[N];
    Traits::get(first, anchor);
    std::int64_t anchorTime = first.time;

    bool open = false;
    Point attributes{};
    // The time between neighbouring points of the segment. It must be constant, because a kept
    // point records only how many points were skipped and not their times.
    std::int64_t step = 0;
    std::uint32_t segmentCount = 0;
    std::int64_t endTime = 0;
    double endValue[N];
    double lo[N], hi[N];    // end values allowed by every constraint
    double ilo[N], ihi[N];  // end values allowed by the dropped points alone

    // The tolerance band around v relative to the anchor, clipped to the field's range so that the
    // casts in Traits::set stay in range. With v = 10, anchor 4 and tol 1.5 it is 4.5 to 7.5.
    auto endBand = [&](int i, double v, double& bandLo, double& bandHi) {
        const double h = v - anchor[i];
        bandLo = std::max(h - tol, Traits::minimum(i) - anchor[i]);
        bandHi = std::min(h + tol, Traits::maximum(i) - anchor[i]);
    };
    // Starts a segment that holds only its end point. Nothing is dropped yet, so the dropped-point
    // limits are infinite and the corridor is the end band alone.
    auto openSegment = [&](const Point& p, const double* v, std::int64_t segmentStep) {
        for (int i = 0; i < N; ++i) {
            endBand(i, v[i], lo[i], hi[i]);
            ilo[i] = -inf;
            ihi[i] = inf;
            endValue[i] = v[i];
        }
        attributes = p;
        step = segmentStep;
        segmentCount = 1;
        endTime = p.time;
        open = true;
    };
    // Keeps the segment's end point with the values chosen from the corridor, and makes it the
    // anchor of the next segment.
    auto closeSegment = [&](const char* failure) {
        Point out = attributes;
        for (int i = 0; i < N; ++i) {
            // Takes the integer nearest the middle: 4.5 to 7.5 gives floor(6.5) = 6. The clamp
            // needs an integer inside the corridor; a new segment has one in the point's own
            // value, and a longer one passed the test in the loop.
            double e = std::floor((lo[i] + hi[i] + 1.0) / 2.0);
            e = std::clamp(e, std::ceil(lo[i]), std::floor(hi[i]));
            anchor[i] += e;
        }
        Traits::set(out, anchor);
        out.time = static_cast<std::uint32_t>(endTime);
        // The count includes the end point, so a segment of three points records two skipped.
        out.skipped = static_cast<std::uint8_t>(segmentCount - 1);
        if (!kept.push_back(out)) {
            if (traceLogEnabled()) traceLogPuts(failure);
            complete = false;
        }
        anchorTime = endTime;
        open = false;
    };

    while (points.count > 0 && points.head != nullptr) {
        Point cur;
        take(cur);
        double v[N];
        Traits::get(cur, v);
        if (!open) {
            openSegment(cur, v, std::int64_t{cur.time} - anchorTime);
            continue;
        }
        const std::int64_t t = cur.time;
        // The end is compared with the anchor time because their distance is the divisor below. A
        // count of 255 may still grow to 256, which stores 255 skipped points.
        bool extends = Traits::sameAttributes(cur, attributes) && t - endTime == step && endTime != anchorTime &&
                       segmentCount <= 0xFF;  // skipped is a byte
        double nlo[N], nhi[N], nilo[N], nihi[N];
        if (extends) {
            // Carries limits at the old end to the new end along lines through the anchor. With
            // anchor time 0, old end 10 and new end 20 the ratio is 2, so an old value of 5 with
            // tolerance 1 allows 8 to 12 at the new end.
            const double ratio = static_cast<double>(t - anchorTime) / static_cast<double>(endTime - anchorTime);
            for (int i = 0; i < N && extends; ++i) {
                const double h = endValue[i] - anchor[i];
                const double shift = endValue[i] + bandTolerance < 0.0 ? 1.0 : 0.0;
                // The old end now counts as a dropped point, so its band joins ilo and ihi. lo and
                // hi are not carried over, since they also hold the old end's field limits.
                nilo[i] = std::max(ilo[i], h - tol - shift) * ratio;
                nihi[i] = std::min(ihi[i], h + tol - shift) * ratio;
                double bandLo, bandHi;
                endBand(i, v[i], bandLo, bandHi);
                nlo[i] = std::max(nilo[i], bandLo);
                nhi[i] = std::min(nihi[i], bandHi);
                // One dimension without an integer left ends the segment. The results sit in
                // separate arrays until every dimension passes, so closeSegment still finds the
                // old corridor intact.
                extends = std::ceil(nlo[i]) <= std::floor(nhi[i]);
            }
        }
        if (extends) {
            for (int i = 0; i < N; ++i) {
                lo[i] = nlo[i];
                hi[i] = nhi[i];
                ilo[i] = nilo[i];
                ihi[i] = nihi[i];
                endValue[i] = v[i];
            }
            ++segmentCount;
            endTime = t;
            continue;
        }
        // The point that did not fit opens the next segment, whose step is measured from the end
        // just kept.
        const std::int64_t previousEnd = endTime;
        closeSegment("ERROR VCDTrajectory push failed (1)\n");
        openSegment(cur, v, t - previousEnd);
    }
    // The last segment ends at the last point read, so the final time survives thinning.
    if (open) closeSegment("ERROR VCDTrajectory push failed (2)\n");

    points.swapItems(kept);
    // Runs on the thinned list, so that differences are taken between kept neighbours.
    Traits::finish(points);
    return complete;
}

constexpr double kI16Min = std::numeric_limits<std::int16_t>::min();
constexpr double kI16Max = std::numeric_limits<std::int16_t>::max();

// Gives points without motion the vector of the nearest earlier point that has one, or 0 before
// the first such point. hasMotion is left as it is.
void fillPointMotion(List<C_VCDTrajectoryControlPoint>& points) {
    std::int16_t x = 0;
    std::int16_t y = 0;
    trajectoryPoints::forEach(points, [&](C_VCDTrajectoryControlPoint& p) {
        if (p.hasMotion != 0) {
            x = p.motionX;
            y = p.motionY;
        } else {
            p.motionX = x;
            p.motionY = y;
        }
    });
}



// Thins motion as displacement summed from the start, so a dropped point's share passes to the
// next kept one. Motions 3, none and 2 are filled to 3, 3, 2 and summed to 3, 6, 8; without the
// middle point the differences are 3 and 5.
struct MotionPointTraits {
    using Point = C_VCDTrajectoryControlPoint;
    static void prepare(List<Point>& points) {
        // Filling comes first, as the sums would otherwise take in whatever a point without motion
        // happens to hold.
        fillPointMotion(points);
        trajectoryPoints::accumulateMotion(points);
    }
    static void finish(List<Point>& points) { trajectoryPoints::differenceMotion(points); }
    // A kept point takes its attributes from the first point of its segment, so points that differ
    // in them must not share one.
    static bool sameAttributes(const Point& a, const Point& b) {
        return a.flags == b.flags && a.hasMotion == b.hasMotion;
    }
};

// compact: centre, box and motion.
struct CompactTraits : MotionPointTraits {
    // get, set and the two limits must agree on the order of the dimensions and on their number.
    static constexpr int dims = 8;
    static double minimum(int) { return kI16Min; }
    static double maximum(int) { return kI16Max; }
    static void get(const Point& p, double* v) {
        const std::int16_t c[dims] = {p.centerX, p.centerY, p.left, p.top, p.right, p.bottom, p.motionX, p.motionY};
        for (int i = 0; i < dims; ++i) v[i] = c[i];
    }
    // The values arrive as integers within the limits above, so the casts lose nothing.
    static void set(Point& p, const double* v) {
        std::int16_t* c[dims] = {&p.centerX, &p.centerY, &p.left, &p.top, &p.right, &p.bottom, &p.motionX, &p.motionY};
        for (int i = 0; i < dims; ++i) *c[i] = static_cast<std::int16_t>(v[i]);
        // Tag 6 codes neither: consistent with what its reader and
        // interpolateDeltas derive.
        p.baseX = static_cast<std::int16_t>((p.left + p.right) / 2);
        p.baseY = p.top;
        p.size = boxArea(p.left, p.top, p.right, p.bottom);
    }
};

// compact2: centre, base, box, motion and size.
struct Compact2Traits : MotionPointTraits {
    static constexpr int dims = 11;
    // Dimension 10 is the size, an unsigned 32-bit field, which a double holds exactly; the others
    // are signed 16-bit.
    static double minimum(int i) { return i == 10 ? 0.0 : kI16Min; }
    static double maximum(int i) { return i == 10 ? 4294967295.0 : kI16Max; }
    static void get(const Point& p, double* v) {
        const std::int16_t c[10] = {p.centerX, p.centerY, p.baseX,  p.baseY,   p.left,
                                    p.top,     p.right,   p.bottom, p.motionX, p.motionY};
        for (int i = 0; i < 10; ++i) v[i] = c[i];
        v[10] = p.size;
    }
    static void set(Point& p, const double* v) {
        std::int16_t* c[10] = {&p.centerX, &p.centerY, &p.baseX,  &p.baseY,   &p.left,
                               &p.top,     &p.right,   &p.bottom, &p.motionX, &p.motionY};
        for (int i = 0; i < 10; ++i) *c[i] = static_cast<std::int16_t>(v[i]);
        p.size = static_cast<std::uint32_t>(v[10]);
    }
};

// compactFace: centre, box, score and confidence.
struct CompactFaceTraits {
    using Point = C_VCDFaceTrajectoryControlPoint;
    static constexpr int dims = 8;
    static void prepare(List<Point>&) {}
    static void finish(List<Point>&) {}
    // The label is an identifier and cannot be interpolated, so a change of label ends the
    // segment.
    static bool sameAttributes(const Point& a, const Point& b) { return a.flags == b.flags && a.label == b.label; }
    // Dimensions 6 and 7, score and confidence, are unsigned 16-bit fields.
    static double minimum(int i) { return i >= 6 ? 0.0 : kI16Min; }
    static double maximum(int i) { return i >= 6 ? 65535.0 : kI16Max; }
    static void get(const Point& p, double* v) {
        const std::int16_t c[6] = {p.centerX, p.centerY, p.left, p.top, p.right, p.bottom};
        for (int i = 0; i < 6; ++i) v[i] = c[i];
        v[6] = p.score;
        v[7] = p.confidence;
    }
    static void set(Point& p, const double* v) {
        std::int16_t* c[6] = {&p.centerX, &p.centerY, &p.left, &p.top, &p.right, &p.bottom};
        for (int i = 0; i < 6; ++i) *c[i] = static_cast<std::int16_t>(v[i]);
        p.score = static_cast<std::uint16_t>(v[6]);
        p.confidence = static_cast<std::uint16_t>(v[7]);
    }
};

}  // namespace

bool C_VCDTrajectory::changeTimeScale(std::uint32_t u) { return changePointTimeScale(*this, u); }
bool C_VCDFaceTrajectory::changeFaceTimeScale(std::uint32_t u) { return changePointTimeScale(*this, u); }

bool C_VCDTrajectory::rescaleSpace(std::uint16_t u, std::uint16_t& newTolerance) {
    return rescalePointSpace(*this, u, newTolerance);
}
bool C_VCDFaceTrajectory::rescaleFaceSpace(std::uint16_t u, std::uint16_t& newTolerance) {
    return rescalePointSpace(*this, u, newTolerance);
}

bool C_VCDTrajectory::normaliseStart() { return normalisePointStart(*this); }
bool C_VCDFaceTrajectory::normaliseFaceStart() { return normalisePointStart(*this); }

std::uint32_t C_VCDTrajectory::findTimeScale(std::uint32_t a) const { return findPointTimeScale(points, a); }
// The face twin gives 1 as well when no time exceeds a: its unit would
// otherwise be the one that marks a deleted trajectory.
std::uint32_t C_VCDFaceTrajectory::findFaceTimeScale(std::uint32_t a) const { return findPointTimeScale(points, a); }

void C_VCDTrajectory::fillMotion() { fillPointMotion(points); }
// motionToDeltas and motionFromDeltas undo each other, 16-bit wrap included. Neither looks at
// hasMotion, so fillMotion should come before summing when some points have no motion.
void C_VCDTrajectory::motionToDeltas() { trajectoryPoints::differenceMotion(points); }
void C_VCDTrajectory::motionFromDeltas() { trajectoryPoints::accumulateMotion(points); }

// Motion vectors of another precision would be mixed in unconverted.
bool C_VCDTrajectory::append(const C_VCDTrajectory& other) {
    return motionPrecision == other.motionPrecision && appendPoints(*this, other);
}
bool C_VCDFaceTrajectory::appendFace(const C_VCDFaceTrajectory& other) { return appendPoints(*this, other); }

bool C_VCDTrajectory::extend(std::uint32_t t) { return extendPoints(*this, t); }
bool C_VCDFaceTrajectory::extendFace(std::uint32_t t) { return extendPoints(*this, t); }

// compact derives base and size anew from the thinned box, while compact2 thins them as dimensions
// of their own, which leaves fewer points that can be dropped. When false comes from a failed
// push, the list has already been replaced and lacks points.
bool C_VCDTrajectory::compact(float x) { return thin<CompactTraits>(*this, x); }
bool C_VCDTrajectory::compact2(float x) { return thin<Compact2Traits>(*this, x); }
bool C_VCDFaceTrajectory::compactFace(float x) { return thin<CompactFaceTraits>(*this, x); }
