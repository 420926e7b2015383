/*
 * Checks the editing and thinning operations of the point and face trajectory records: changing
 * time and space units, moving the start, filling and summing motion, appending, extending,
 * compacting and interpolating. The tests share one pattern: an allocator is made, a record is
 * built on it, points are loaded, an edit runs, and the points and header fields are read back.
 * Refused edits matter as much as successful ones, so many checks look for an unchanged record
 * after a false result. The allocator budget and the sweep test add failures in the middle of an
 * edit. The last test thins seeded random paths, restores them and measures the error against the
 * tolerance the record stores.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/metadata/trajectory.h"
#include "support/out_of_memory.h"
#include "trajectory_test_util.h"

namespace {

using Point = C_VCDTrajectoryControlPoint;
using FacePoint = C_VCDFaceTrajectoryControlPoint;

// Makes points that differ from a default point in their time alone, so a test that uses them
// depends on no other field.
std::vector<Point> timed(std::initializer_list<std::uint32_t> times) {
    std::vector<Point> out;
    for (auto t : times) {
        Point p;
        p.time = t;
        out.push_back(p);
    }
    return out;
}

TEST(TrajectoryEdit, FindTimeScale) {
    struct Case {
        std::vector<std::uint32_t> times;
        std::uint32_t a, expected;
    };
    // A unit fits when every time lies within the tolerance of a multiple of it. With tolerance 0
    // the times 40 and 81 share only 1. With tolerance 1 the unit 41 fits, since 40 is one off 41
    // and 81 is one off 82. In the last row, 5 * 840000001 is 4200000005, exactly 5 away from the
    // time.
    const Case cases[] = {
        {{0, 40, 80}, 0, 40},
        {{0, 40, 81}, 0, 1},
        {{0, 40, 81}, 1, 41},
        {{0}, 0, 1},
        {{}, 0, 1},
        // No time beyond the tolerance: 1, for faces too (their unit would
        // otherwise mark a deleted trajectory).
        {{0, 3, 5}, 5, 1},
        // Sums beyond 32 bits.
        {{0, 3000000000u, 3300000000u}, 0, 300000000},
        {{0, 4200000000u}, 5, 840000001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The allocators are declared before the records that point to them. Locals are destroyed
        // in reverse order, so the allocators outlive the records; keep this order in new tests.
        PointAllocator allocator;
        FacePointAllocator faceAllocator;
        C_VCDTrajectory t(&allocator);
        C_VCDFaceTrajectory face(&faceAllocator);
        // Both records get the same times, because the point and face versions must agree on every
        // row.
        pushTimes(t, face, c.times);
        EXPECT_EQ(t.findTimeScale(c.a), c.expected);
        EXPECT_EQ(face.findFaceTimeScale(c.a), c.expected);
    }
}

TEST(TrajectoryEdit, ChangeTimeScale) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    // From unit 1 to unit 90 the times become 0, 1, 2 and 224 / 90 = 2.49, which rounds to 2. Two
    // points may therefore end up with the same time, and neither is removed.
    setPoints(t, timed({0, 90, 180, 224}));
    ASSERT_TRUE(t.changeTimeScale(90));
    EXPECT_EQ(t.timeScale, 90u);
    std::vector<std::uint32_t> times;
    for (const auto& p : pointsOf(t)) times.push_back(p.time);
    EXPECT_EQ(times, (std::vector<std::uint32_t>{0, 1, 2, 2}));
    // A unit of zero would mean a division by zero and is refused.
    EXPECT_FALSE(t.changeTimeScale(0));

    // 5000000 * 1000 does not fit 32 bits: refused, nothing changed.
    setPoints(t, timed({0, 5000000}));
    // Set by hand after loading, so that the stored 5000000 counts in units of 1000 and the
    // conversion to unit 1 has to multiply.
    t.timeScale = 1000;
    EXPECT_FALSE(t.changeTimeScale(1));
    EXPECT_EQ(t.timeScale, 1000u);
    EXPECT_EQ(t.points.tail->value.time, 5000000u);

    FacePointAllocator faceAllocator;
    C_VCDFaceTrajectory face(&faceAllocator);
    FacePoint f;
    f.time = 30;
    EXPECT_TRUE(face.points.push_back(f));
    ASSERT_TRUE(face.changeFaceTimeScale(4));
    EXPECT_EQ(face.points.head->value.time, 8u);  // 7.5 rounds up
}

TEST(TrajectoryEdit, RescaleSpace) {
    struct Case {
        std::uint16_t scale, unit;
        std::int16_t value;
        std::uint16_t tolerance;
        bool ok;
        std::int16_t expected;
        std::uint16_t expectedTolerance;
    };
    // A value is multiplied by the old scale and divided by the new unit, and halves round towards
    // plus infinity: 7 / 2 = 3.5 gives 4, but -7 / 2 = -3.5 gives -3. The tolerance is converted
    // the same way, 3 / 2 = 1.5 giving 2. In the fourth row 20000 * 2 = 40000 is too large for a
    // signed 16-bit coordinate, so the whole edit is refused.
    const Case cases[] = {
        {1, 2, 7, 3, true, 4, 2},
        {1, 2, -7, 3, true, -3, 2},
        {4, 1, 100, 1, true, 400, 4},
        {2, 1, 20000, 1, false, 20000, 1},
        {1, 0, 5, 1, false, 5, 1},
        {65535, 1, 1, 2, false, 1, 2},  // tolerance 131070
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.scale << "->" << c.unit << " " << c.value);
        PointAllocator allocator;
        C_VCDTrajectory t(&allocator);
        Point p;
        p.centerX = p.left = p.bottom = c.value;
        p.baseX = p.motionX = 9;
        EXPECT_TRUE(t.points.push_back(p));
        t.coordScale = c.scale;
        t.tolerance = c.tolerance;
        // Receives the converted tolerance. It is compared after a success only, so no value is
        // promised here for a refusal.
        std::uint16_t tolerance = 0;
        EXPECT_EQ(t.rescaleSpace(c.unit, tolerance), c.ok);
        const Point& q = t.points.head->value;
        EXPECT_EQ(q.centerX, c.expected);
        EXPECT_EQ(q.bottom, c.expected);
        EXPECT_EQ(q.baseX, 9);  // base and motion stay
        EXPECT_EQ(q.motionX, 9);
        EXPECT_EQ(t.tolerance, c.expectedTolerance);
        // The scale must change together with the coordinates. A refusal that had already stored
        // the new unit would give the old numbers a different meaning.
        EXPECT_EQ(t.coordScale, c.ok ? c.unit : c.scale);
        if (c.ok) {
            EXPECT_EQ(tolerance, c.expectedTolerance);
        }
    }
}

TEST(TrajectoryEdit, NormaliseStart) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    // An empty list has no first point to take the start from, so the call fails.
    EXPECT_FALSE(t.normaliseStart());
    setPoints(t, timed({10, 15}));
    t.timeScale = 3;
    t.startTime = 100;
    ASSERT_TRUE(t.normaliseStart());
    // The first point's offset moves into the start time: 100 + 10 * 3 = 130, as point times count
    // in units of timeScale. The offset 10 is then taken off both points, leaving 0 and 5, so the
    // absolute times stay the same.
    EXPECT_EQ(t.startTime, 130u);
    EXPECT_EQ(t.points.head->value.time, 0u);
    EXPECT_EQ(t.points.tail->value.time, 5u);

    // Counted from the first time, 10, the second would become -5, which an unsigned time cannot
    // hold.
    setPoints(t, timed({10, 5}));  // a point before the first
    EXPECT_FALSE(t.normaliseStart());
    // The new start would be 0x80000000 + 0x80000000 = 0x100000000, one more than 32 bits can
    // hold. The start time must keep its old value.
    setPoints(t, timed({0x80000000u}));
    t.startTime = 0x80000000u;
    t.timeScale = 1;
    EXPECT_FALSE(t.normaliseStart());
    EXPECT_EQ(t.startTime, 0x80000000u);
}

TEST(TrajectoryEdit, MotionHelpers) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    std::vector<Point> points(4);
    // The points without motion carry the stray values 50 and 99, so the test shows that
    // fillMotion overwrites them and doesn't just leave what was there.
    points[0].hasMotion = 0;
    points[0].motionX = 50;
    points[1].hasMotion = 1;
    points[1].motionX = 3;
    points[2].hasMotion = 0;
    points[2].motionX = 99;
    points[3].hasMotion = 1;
    points[3].motionX = -2;
    setPoints(t, points);
    t.fillMotion();
    auto xs = [&] {
        std::vector<std::int16_t> out;
        for (const auto& p : pointsOf(t)) out.push_back(p.motionX);
        return out;
    };
    // A point without motion takes over the motion of the point before it, so 99 becomes 3. The
    // first point has none before it, so 50 becomes 0.
    EXPECT_EQ(xs(), (std::vector<std::int16_t>{0, 3, 3, -2}));
    t.motionFromDeltas();
    // The deltas become running sums: 0, 0 + 3, 3 + 3, 6 - 2. motionToDeltas is the inverse and
    // must give back the filled values, not the stray ones.
    EXPECT_EQ(xs(), (std::vector<std::int16_t>{0, 3, 6, 4}));
    t.motionToDeltas();
    EXPECT_EQ(xs(), (std::vector<std::int16_t>{0, 3, 3, -2}));
}

TEST(TrajectoryEdit, AppendAndExtend) {
    PointAllocator allocator;
    C_VCDTrajectory a(&allocator), b(&allocator);
    setPoints(a, timed({0, 1}));
    setPoints(b, timed({2, 3, 4}));
    a.tolerance = 1;
    b.tolerance = 4;
    // Records with different object ids must not be joined, and a few lines down the same holds
    // for different motion precisions. The ids are made equal again before the second check, so
    // that the precision alone causes that refusal.
    b.objectId = 3;
    EXPECT_FALSE(a.append(b));
    EXPECT_EQ(a.points.count, 2u);
    EXPECT_EQ(a.tolerance, 1);
    b.objectId = a.objectId;
    b.motionPrecision = 2;
    EXPECT_FALSE(a.append(b));
    b.motionPrecision = a.motionPrecision;
    ASSERT_TRUE(a.append(b));
    EXPECT_EQ(a.points.count, 5u);
    // The joined record takes the larger of the two tolerances, 4 rather than 1, since it now
    // holds points that may be off by that much.
    EXPECT_EQ(a.tolerance, 4);
    EXPECT_EQ(a.points.tail->value.time, 4u);
    // Appending a record to itself must copy just the points it had at the start. A loop that
    // followed the growing list would not reach its end.
    ASSERT_TRUE(a.append(a));
    EXPECT_EQ(a.points.count, 10u);

    // Too few items for the copies: nothing is appended, nothing changes.
    const auto before = pointsOf(a);
    // Larger than a's 4, so a failed append that had already merged the tolerance would show up
    // below.
    b.tolerance = 7;
    // Two items are allowed but b has three points, so the append cannot complete. The count of 13
    // further down shows that no partial copy stays allocated; it works because a and b share this
    // allocator.
    allocator.setBudget(2);
    EXPECT_FALSE(a.append(b));
    EXPECT_EQ(pointsOf(a), before);
    EXPECT_EQ(a.tolerance, 4);
    EXPECT_EQ(allocator.inUse(), 13);  // a's ten and b's three
    allocator.setBudget(-1);

    C_VCDTrajectory c(&allocator);
    // extend refuses while flag6 is 0 and must not add a point. Once the flag is set, an empty
    // list gets a default point with the given time.
    EXPECT_FALSE(c.extend(9));
    EXPECT_EQ(c.points.count, 0u);
    c.flag6 = 1;
    ASSERT_TRUE(c.extend(9));
    EXPECT_EQ(c.points.head->value, timed({9})[0]);
    // Marks the last point, so the next extend shows that it repeats the last point and replaces
    // just the time.
    c.points.head->value.centerX = 5;
    ASSERT_TRUE(c.extend(20));
    EXPECT_EQ(c.points.tail->value.centerX, 5);
    EXPECT_EQ(c.points.tail->value.time, 20u);
    allocator.setBudget(0);
    EXPECT_FALSE(c.extend(30));
    allocator.setBudget(-1);

    FacePointAllocator faceAllocator;
    C_VCDFaceTrajectory f(&faceAllocator), g(&faceAllocator);
    f.flag6 = 1;
    ASSERT_TRUE(f.extendFace(1));
    ASSERT_TRUE(g.appendFace(f));
    EXPECT_EQ(g.points.count, 1u);
}

// Builds a record of the points with its own tracked item allocator, runs
// the edit, and checks that an edit that failed left the points as they were.
template <typename Record, typename Run>
std::function<bool()> sweptEdit(const std::vector<typename Record::PointType>& points, Run run) {
    // The points are captured by value because the returned function outlives this call. Each run
    // builds a new allocator and record, so the job can be repeated from the same state.
    return [points, run] {
        C_VCDDynamicListAllocator<typename Record::PointType> allocator;
        Record record(&allocator);
        // extend and extendFace refuse without this flag, which would look like an allocation
        // failure.
        record.flag6 = 1;
        for (const auto& p : points)
            if (!record.points.push_back(p)) return false;
        // Taken before the edit and compared only when the edit reports failure, because a
        // successful edit is expected to change the points.
        const auto before = pointsOf(record);
        const bool ok = run(record);
        if (!ok) {
            EXPECT_EQ(pointsOf(record), before);
        }
        return ok;
    };
}

TEST(TrajectoryEdit, OutOfMemorySweep) {
    std::vector<Point> points = timed({0, 10, 20, 40, 50});
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].centerX = points[i].right = static_cast<std::int16_t>(3 * i);
        // The fourth point says that one point was dropped before it, which matches the time gap
        // from 20 to 40. This gives interpolateFace a point to put back.
        points[i].skipped = i == 3 ? 1 : 0;
    }
    std::vector<FacePoint> facePoints(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        facePoints[i].time = points[i].time;
        facePoints[i].score = static_cast<std::uint16_t>(i);
        facePoints[i].skipped = points[i].skipped;
    }
    struct Edit {
        const char* name;
        std::function<bool()> job;
    };
    const Edit edits[] = {
        {"append", sweptEdit<C_VCDTrajectory>(points, [](C_VCDTrajectory& t) { return t.append(t); })},
        {"appendFace",
         sweptEdit<C_VCDFaceTrajectory>(facePoints, [](C_VCDFaceTrajectory& t) { return t.appendFace(t); })},
        {"extend", sweptEdit<C_VCDTrajectory>(points, [](C_VCDTrajectory& t) { return t.extend(60); })},
        {"extendFace",
         sweptEdit<C_VCDFaceTrajectory>(facePoints, [](C_VCDFaceTrajectory& t) { return t.extendFace(60); })},
        {"interpolateFace",
         sweptEdit<C_VCDFaceTrajectory>(facePoints, [](C_VCDFaceTrajectory& t) { return t.interpolateFace(); })},
        {"units and start",
         sweptEdit<C_VCDTrajectory>(points,
                                    [](C_VCDTrajectory& t) {
                                        std::uint16_t tolerance = 0;
                                        t.timeScale = 2;
                                        // The result of the job comes from the chain below. If a
                                        // later edit failed after an earlier one had changed the
                                        // points, the comparison in sweptEdit would report it.
                                        t.rescaleTime();
                                        return t.changeTimeScale(10) && t.rescaleSpace(3, tolerance) &&
                                               t.normaliseStart() && t.findTimeScale(1) >= 1;
                                    })},
        {"compact", sweptEdit<C_VCDTrajectory>(points, [](C_VCDTrajectory& t) { return t.compact(0.5f); })},
        {"compact2", sweptEdit<C_VCDTrajectory>(points, [](C_VCDTrajectory& t) { return t.compact2(0.5f); })},
        {"compactFace",
         sweptEdit<C_VCDFaceTrajectory>(facePoints, [](C_VCDFaceTrajectory& t) { return t.compactFace(0.5f); })},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        EXPECT_TRUE(oom::sweep(edit.job));
    }
}

TEST(TrajectoryCompact, StraightLineKeepsFirstAndLast) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    std::vector<Point> line;
    for (int i = 0; i < 10; ++i) {
        // Every field grows linearly or stays constant, so a tolerance of 0 still lets all the
        // inner points go.
        Point p;
        p.time = static_cast<std::uint32_t>(100 + 4 * i);
        p.left = static_cast<std::int16_t>(2 * i);
        p.top = static_cast<std::int16_t>(3 * i);
        p.right = static_cast<std::int16_t>(p.left + 10);
        p.bottom = static_cast<std::int16_t>(p.top + 7);
        p.centerX = static_cast<std::int16_t>(p.left + 5);
        p.centerY = static_cast<std::int16_t>(p.top + 3);
        // The final comparison covers whole points, so the base and size must be what the round
        // trip gives back. Here they follow from the box: for i = 1, left 2 and right 12 give
        // baseX 7, and top 3 gives baseY 3.
        p.baseX = static_cast<std::int16_t>((p.left + p.right) / 2);
        p.baseY = p.top;
        p.size = boxArea(p.left, p.top, p.right, p.bottom);
        line.push_back(p);
    }
    setPoints(t, line);
    ASSERT_TRUE(t.compact(0.0f));
    EXPECT_EQ(t.tolerance, 0);
    const auto kept = pointsOf(t);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], line[0]);
    // skipped counts the points dropped before this one: ten points less the two kept are 8.
    // Interpolation relies on it to know how many to put back, spaced 36 / 9 = 4 apart in time.
    EXPECT_EQ(kept[1].skipped, 8);
    EXPECT_EQ(kept[1].time, line[9].time);
    ASSERT_TRUE(t.interpolateDeltas());
    EXPECT_EQ(pointsOf(t), line);
}

TEST(TrajectoryCompact, RefusalsAndShortLists) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    // Three is the shortest list that compact works on, so the refusals below come from the
    // argument. Negative and NaN tolerances are refused, and so is 1e6, which the 16-bit tolerance
    // field could not store.
    setPoints(t, timed({0, 1, 2}));
    EXPECT_FALSE(t.compact(-1.0f));
    EXPECT_FALSE(t.compact(std::nanf("")));
    EXPECT_FALSE(t.compact2(1e6f));
    EXPECT_EQ(t.points.count, 3u);
    setPoints(t, timed({0, 1}));
    t.tolerance = 9;
    EXPECT_TRUE(t.compact(1.0f));
    EXPECT_EQ(t.points.count, 2u);
    EXPECT_EQ(t.tolerance, 9);  // nothing happens below 3 points
}

// Unlike append, compact does not keep the old points when the list cannot take new items: it
// returns false with an empty record. A caller that still needs the points must have its own copy.
TEST(TrajectoryCompact, AllocationFailureLeavesPointsOut) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    auto points = timed({0, 1, 2, 3});
    // The change of flags splits the list, since flags have to be restored exactly and cannot be
    // interpolated.
    points[2].flags = 1;  // three segments after the first point
    setPoints(t, points);
    // Must follow setPoints, which needs items of its own.
    allocator.setBudget(0);
    traceLogTest::reset();
    traceLogTest::capture();
    EXPECT_FALSE(t.compact(0.0f));
    // Four messages, one for the first point and one for each of the three segments, show that
    // compact goes on after a failed push rather than stopping at the first.
    EXPECT_EQ(traceLogTest::captured(),
              "ERROR VCDTrajectory: push failed (0)\n"
              "ERROR VCDTrajectory push failed (1)\n"
              "ERROR VCDTrajectory push failed (1)\n"
              "ERROR VCDTrajectory push failed (2)\n");
    traceLogTest::reset();
    EXPECT_EQ(t.points.count, 0u);
    // The items of the old list have all gone back to the allocator too, so the failure leaks
    // nothing.
    EXPECT_EQ(allocator.inUse(), 0);
}

// Piecewise straight paths with equal time steps, noise and sign changes.
class RandomPath {
public:
    // The same seed gives the same path, but only with the same standard library, as the
    // distributions are not specified bit for bit. Every draw advances the shared generator, so
    // adding or reordering calls changes all the values after them.
    explicit RandomPath(std::uint32_t seed) : rng_(seed) {}
    // Gives 0 to n - 1, so n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // n values along segments of random slope, clamped to [lo, hi].
    std::vector<int> values(int n, int lo, int hi, int noise) {
        std::vector<int> out;
        double v = between(lo, hi);
        double slope = 0;
        for (int i = 0; i < n; ++i) {
            // Slopes run from -10 to 10 in quarter steps. A new one is drawn at least every
            // seventh point, and always at the first, so there are straight stretches to thin and
            // bends to keep.
            if (i % 7 == 0 || below(10) == 0) slope = between(-40, 40) / 4.0;
            v = std::clamp(v + slope, static_cast<double>(lo), static_cast<double>(hi));
            // The jitter goes into the output but not back into v, so noise does not add up along
            // the path. The second clamp keeps a jittered value inside the range the caller will
            // cast to a narrower type.
            const int jitter = noise > 0 && below(4) == 0 ? between(-noise, noise) : 0;
            out.push_back(std::clamp(static_cast<int>(std::lround(v)) + jitter, lo, hi));
        }
        return out;
    }
    std::vector<std::uint32_t> times(int n) {
        std::vector<std::uint32_t> out;
        std::uint32_t t = static_cast<std::uint32_t>(below(1000));
        std::uint32_t step = 3;
        for (int i = 0; i < n; ++i) {
            out.push_back(t);
            // The step is kept for a while and can become 0 to 5. Times therefore never decrease,
            // but with step 0 several points in a row share one time, which the round trip has to
            // survive.
            if (below(12) == 0) step = static_cast<std::uint32_t>(below(6));
            t += step;
        }
        return out;
    }

private:
    std::mt19937 rng_;
};

// Turns motion deltas into positions, x and y alternating, so point i has its x at 2 * i and its y
// at 2 * i + 1. The tolerance is checked on these sums, because small errors in single deltas
// could otherwise add up to a large drift unnoticed.
template <typename P>
std::vector<std::int64_t> accumulatedMotion(const std::vector<P>& points) {
    std::vector<std::int64_t> out;
    std::int16_t x = 0, y = 0;
    for (const auto& p : points) {
        x = static_cast<std::int16_t>(x + p.motionX);
        y = static_cast<std::int16_t>(y + p.motionY);
        out.push_back(x);
        out.push_back(y);
    }
    return out;
}

// Every restored point lies within the record's tolerance of the input.
TEST(TrajectoryCompact, RestoredPointsStayWithinTolerance) {
    const float tolerances[] = {0.0f, 0.5f, 1.0f, 2.5f, 4.0f};
    std::uint64_t dropped = 0;
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        RandomPath random(seed);
        // The remainders by 5 here and by 3 for the kind are independent, so 120 seeds run each of
        // the 15 combinations of tolerance and kind eight times.
        const float x = tolerances[seed % 5];
        // At least 3 points, because a shorter list is left alone and its tolerance would not be
        // set.
        const int n = 3 + random.below(250);
        // The largest jitter is above the requested tolerance, for example 3 for 2.5, so some
        // noisy points cannot simply be dropped.
        const int noise = static_cast<int>(x) + 1;
        const auto times = random.times(n);
        std::vector<std::vector<int>> v;
        for (int d = 0; d < 6; ++d) v.push_back(random.values(n, -2000, 2000, noise));
        const auto sizes = random.values(n, 0, 60000, noise);
        const auto motion = random.values(n, -30, 30, noise);
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " tolerance " << x);
        const int kind = static_cast<int>(seed % 3);
        if (kind == 2) {
            FacePointAllocator allocator;
            C_VCDFaceTrajectory t(&allocator);
            std::vector<FacePoint> input;
            for (int i = 0; i < n; ++i) {
                FacePoint p;
                p.time = times[static_cast<std::size_t>(i)];
                p.centerX = static_cast<std::int16_t>(v[0][i]);
                p.centerY = static_cast<std::int16_t>(v[1][i]);
                p.left = static_cast<std::int16_t>(v[2][i]);
                p.top = static_cast<std::int16_t>(v[3][i]);
                p.right = static_cast<std::int16_t>(v[4][i]);
                p.bottom = static_cast<std::int16_t>(v[5][i]);
                p.score = static_cast<std::uint16_t>(sizes[static_cast<std::size_t>(i)]);
                p.confidence = static_cast<std::uint16_t>(60000 - sizes[static_cast<std::size_t>(i)]);
                // The label changes once, past the middle, and has to come back exactly, so
                // thinning must not merge points across the change.
                p.label = i > n / 2 ? 7 : 3;
                input.push_back(p);
            }
            setPoints(t, input);
            ASSERT_TRUE(t.compactFace(x));
            // Counted before interpolateFace, which brings the list back to its full length.
            dropped += input.size() - t.points.count;
            ASSERT_TRUE(t.interpolateFace());
            const auto out = pointsOf(t);
            ASSERT_EQ(out.size(), input.size());
            for (std::size_t i = 0; i < out.size(); ++i) {
                SCOPED_TRACE(i);
                const auto& a = input[i];
                const auto& b = out[i];
                EXPECT_EQ(a.time, b.time);
                EXPECT_EQ(a.label, b.label);
                const int diffs[] = {a.centerX - b.centerX, a.centerY - b.centerY, a.left - b.left,
                                     a.top - b.top,         a.right - b.right,     a.bottom - b.bottom,
                                     a.score - b.score,     a.confidence - b.confidence};
                // The limit is the tolerance stored in the record, which is the requested one
                // rounded up, so 2.5 allows a difference of 3.
                for (int d : diffs) EXPECT_LE(std::abs(d), t.tolerance);
            }
            continue;
        }
        PointAllocator allocator;
        C_VCDTrajectory t(&allocator);
        std::vector<Point> input;
        for (int i = 0; i < n; ++i) {
            Point p;
            const auto k = static_cast<std::size_t>(i);
            p.time = times[k];
            p.centerX = static_cast<std::int16_t>(v[0][k]);
            p.centerY = static_cast<std::int16_t>(v[1][k]);
            p.left = static_cast<std::int16_t>(v[2][k]);
            p.top = static_cast<std::int16_t>(v[3][k]);
            p.right = static_cast<std::int16_t>(v[4][k]);
            p.bottom = static_cast<std::int16_t>(v[5][k]);
            // The base does not follow from the box here, unlike in the straight line test, so
            // compact2 and interpolate must carry it themselves.
            p.baseX = static_cast<std::int16_t>(v[0][k] / 2);
            p.baseY = static_cast<std::int16_t>(-v[1][k]);
            p.size = static_cast<std::uint32_t>(sizes[k]);
            // In every 50 points the last 10 have no motion of their own but still carry drawn
            // values, which fillMotion replaces.
            p.hasMotion = i % 50 < 40;
            p.motionX = static_cast<std::int16_t>(motion[k]);
            p.motionY = static_cast<std::int16_t>(-motion[k] / 2);
            p.flags = i > n / 3 ? 1 : 0;
            input.push_back(p);
        }
        setPoints(t, input);
        t.fillMotion();
        // The motion is compared with this copy, not with the input, because fillMotion has
        // already changed it before the thinning. The other fields are still compared with the
        // input.
        const auto filled = pointsOf(t);
        const bool two = kind == 1;
        ASSERT_TRUE(two ? t.compact2(x) : t.compact(x));
        EXPECT_EQ(t.tolerance, static_cast<std::uint16_t>(std::ceil(x)));
        dropped += input.size() - t.points.count;
        // Each way of thinning has its own way back: compact2 pairs with interpolate, compact with
        // interpolateDeltas.
        ASSERT_TRUE(two ? t.interpolate() : t.interpolateDeltas());
        const auto out = pointsOf(t);
        ASSERT_EQ(out.size(), input.size());
        const auto motionIn = accumulatedMotion(filled);
        const auto motionOut = accumulatedMotion(out);
        for (std::size_t i = 0; i < out.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& a = input[i];
            const auto& b = out[i];
            EXPECT_EQ(a.time, b.time);
            EXPECT_EQ(a.flags, b.flags);
            EXPECT_EQ(a.hasMotion, b.hasMotion);
            std::vector<std::int64_t> diffs = {a.centerX - b.centerX, a.centerY - b.centerY, a.left - b.left,
                                               a.top - b.top,         a.right - b.right,     a.bottom - b.bottom,
                                               motionIn[2 * i] - motionOut[2 * i],
                                               motionIn[2 * i + 1] - motionOut[2 * i + 1]};
            // Base and size are checked for the compact2 pair only; a round trip through compact
            // is not held to the input's values for them.
            if (two) {
                diffs.push_back(a.baseX - b.baseX);
                diffs.push_back(a.baseY - b.baseY);
                // Widened before subtracting, because the sizes are unsigned: 3 - 5 would wrap to
                // 4294967294 instead of giving -2.
                diffs.push_back(static_cast<std::int64_t>(a.size) - static_cast<std::int64_t>(b.size));
            }
            for (auto d : diffs) EXPECT_LE(std::abs(d), t.tolerance);
        }
    }
    // Without this, a compact that dropped nothing would pass all the checks above, since an
    // unthinned path has no error.
    EXPECT_GT(dropped, 1000u);  // the paths do get thinned
}

}  // namespace
