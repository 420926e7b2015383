#include "common/share/vcd/metadata/trajectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "support/out_of_memory.h"
#include "trajectory_test_util.h"

namespace {

using Point = C_VCDTrajectoryControlPoint;
using FacePoint = C_VCDFaceTrajectoryControlPoint;

Point at(std::uint32_t time, std::int16_t v, std::uint8_t skipped = 0) {
    Point p;
    p.time = time;
    p.centerX = p.centerY = p.baseX = p.baseY = v;
    p.left = p.top = v;
    p.right = p.bottom = static_cast<std::int16_t>(v + 10);
    p.skipped = skipped;
    p.size = static_cast<std::uint32_t>(v >= 0 ? v : 0);
    return p;
}

TEST(TrajectoryRecord, ResetRestoresDefaultsAndReturnsPoints) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    t.objectId = 5;
    t.coordScale = 3;
    t.timeScale = 90;
    t.tolerance = 7;
    t.startTime = 11;
    t.flag6 = t.flag7 = 1;
    t.motionPrecision = 2;
    setPoints(t, {at(0, 1), at(1, 2)});
    t.reset();
    EXPECT_EQ(t.objectId, 0xFFFFFFFFu);
    EXPECT_EQ(t.coordScale, 1);
    EXPECT_EQ(t.timeScale, 1u);
    EXPECT_EQ(t.tolerance, 1);
    EXPECT_EQ(t.startTime, 0u);
    EXPECT_EQ(t.flag6, 0);
    EXPECT_EQ(t.flag7, 0);
    EXPECT_EQ(t.motionPrecision, 4);
    EXPECT_EQ(t.points.count, 0u);
    EXPECT_EQ(t.points.allocator, &allocator);
    EXPECT_EQ(allocator.inUse(), 0);
}

TEST(TrajectoryRecord, PopFrontOfEmptyListLogs) {
    traceLogTest::reset();
    traceLogTest::capture();
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    t.points.pop_front();
    EXPECT_EQ(traceLogTest::captured(), "ERROR List::pop_front call of empty list!\n");
    EXPECT_EQ(t.points.count, 0u);
    traceLogTest::reset();
}

TEST(TrajectoryRescaleTime, TimesBecomeAbsolute) {
    struct Case {
        std::uint32_t timeScale, startTime;
        std::vector<std::uint32_t> times, expected;
    };
    const Case cases[] = {
        {3600, 1000, {0, 1, 2}, {1000, 4600, 8200}},
        {1, 7, {0, 5}, {7, 12}},
        // The product is formed in single precision, as the camera does.
        {1, 0, {16777217}, {16777216}},
        {3, 0, {16777217}, {50331648}},
        // Past 2^32 the times wrap with the stream clock.
        {3, 0, {0x80000001u}, {0x80000000u}},
        {1, 0xFFFFFFF0u, {0x20}, {0x10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeScale);
        PointAllocator allocator;
        FacePointAllocator faceAllocator;
        C_VCDFaceTrajectory face(&faceAllocator);
        C_VCDTrajectory t(&allocator);
        t.timeScale = face.timeScale = c.timeScale;
        t.startTime = face.startTime = c.startTime;
        pushTimes(t, face, c.times);
        t.rescaleTime();
        face.rescaleFaceTime();
        EXPECT_EQ(t.timeScale, 1u);
        EXPECT_EQ(t.startTime, 0u);
        EXPECT_EQ(face.timeScale, 1u);
        EXPECT_EQ(face.startTime, 0u);
        std::vector<std::uint32_t> times, faceTimes;
        for (const auto& p : pointsOf(t)) times.push_back(p.time);
        for (const auto& p : pointsOf(face)) faceTimes.push_back(p.time);
        EXPECT_EQ(times, c.expected);
        EXPECT_EQ(faceTimes, c.expected);
    }
}

TEST(TrajectorySetPrecision, CarriesTheRemainder) {
    struct Case {
        std::uint8_t from, to;
        std::vector<std::int16_t> motion, expected;
    };
    const Case cases[] = {
        {4, 2, {1, 1, 1, 1}, {0, 0, 1, 0}},
        {2, 4, {1, -3, 0}, {4, -12, 0}},
        {4, 4, {5, -5}, {5, -5}},
        {4, 0, {8, 8, -24}, {0, 1, -2}},
        // -1/2 four times sums to -2 with the carry.
        {1, 0, {-1, -1, -1, -1}, {-1, 0, -1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.from} << "->" << int{c.to});
        PointAllocator allocator;
        C_VCDTrajectory t(&allocator);
        t.motionPrecision = c.from;
        for (auto m : c.motion) {
            Point p;
            p.motionX = m;
            p.motionY = static_cast<std::int16_t>(-m);
            EXPECT_TRUE(t.points.push_back(p));
        }
        t.setPrecision(c.to);
        EXPECT_EQ(t.motionPrecision, c.to);
        std::vector<std::int16_t> xs;
        for (const auto& p : pointsOf(t)) xs.push_back(p.motionX);
        EXPECT_EQ(xs, c.expected);
    }
}

TEST(TrajectoryInterpolate, RestoresDroppedPointsOfEveryForm) {
    // Values 0 and 10 over times 0 and 4 with three points dropped:
    // trunc(10 d + 0.5 * 4) / 4 gives 3, 5, 8.
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    setPoints(t, {at(0, 0), at(4, 10, 3)});
    ASSERT_TRUE(t.interpolate());
    const auto points = pointsOf(t);
    ASSERT_EQ(points.size(), 5u);
    const std::int16_t expected[] = {0, 3, 5, 8, 10};
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i].time, i);
        EXPECT_EQ(points[i].centerX, expected[i]);
        EXPECT_EQ(points[i].baseY, expected[i]);
        EXPECT_EQ(points[i].right, expected[i] + 10);
        EXPECT_EQ(points[i].size, static_cast<std::uint32_t>(expected[i]));
        EXPECT_EQ(points[i].skipped, 0);
    }

    FacePointAllocator faceAllocator;
    C_VCDFaceTrajectory face(&faceAllocator);
    FacePoint a, b;
    b.time = 4;
    b.centerX = b.score = b.confidence = 10;
    b.skipped = 3;
    b.label = 77;
    b.flags = 0x21;
    EXPECT_TRUE(face.points.push_back(a));
    EXPECT_TRUE(face.points.push_back(b));
    ASSERT_TRUE(face.interpolateFace());
    const auto facePoints = pointsOf(face);
    ASSERT_EQ(facePoints.size(), 5u);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(facePoints[i].centerX, expected[i]);
        EXPECT_EQ(facePoints[i].score, static_cast<std::uint16_t>(expected[i]));
        EXPECT_EQ(facePoints[i].confidence, static_cast<std::uint16_t>(expected[i]));
        EXPECT_EQ(facePoints[i].label, 77u);
        EXPECT_EQ(facePoints[i].flags, 0x21);
    }
}

TEST(TrajectoryInterpolate, ValuesAndTimesTable) {
    struct Case {
        std::int16_t from, to;
        std::uint32_t t0, t1;
        std::uint8_t skipped;
        std::vector<std::int16_t> values;
        std::vector<std::uint32_t> times;
    };
    const Case cases[] = {
        {0, 10, 0, 4, 3, {3, 5, 8}, {1, 2, 3}},
        {10, 0, 0, 2, 1, {5}, {1}},
        // Below zero the camera's rounding lands one unit higher.
        {-10, 0, 0, 2, 1, {-4}, {1}},
        {-10, -20, 100, 103, 2, {-12, -16}, {101, 102}},
        // d * (t1 - t0) does not wrap in 32 bits.
        {0, 2, 0, 0xF0000000u, 1, {1}, {0x78000000u}},
        {0, 0, 10, 20, 4, {0, 0, 0, 0}, {12, 14, 16, 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
        PointAllocator allocator;
        C_VCDTrajectory t(&allocator);
        Point a = at(c.t0, c.from), b = at(c.t1, c.to, c.skipped);
        setPoints(t, {a, b});
        ASSERT_TRUE(t.interpolate());
        const auto points = pointsOf(t);
        ASSERT_EQ(points.size(), c.values.size() + 2);
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(points[i + 1].centerX, c.values[i]);
            EXPECT_EQ(points[i + 1].time, c.times[i]);
        }
    }
}

TEST(TrajectoryInterpolate, DeltasTakeBaseFromBoxAndInterpolateAccumulatedMotion) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    Point a, b;
    a.left = 0;
    a.top = 4;
    a.right = 9;
    a.bottom = 10;
    a.motionX = 8;
    a.hasMotion = 1;
    b = a;
    b.time = 2;
    b.left = 10;
    b.right = 21;
    b.motionX = 4;  // accumulated: 8 then 12
    b.skipped = 1;
    b.flags = 3;
    setPoints(t, {a, b});
    ASSERT_TRUE(t.interpolateDeltas());
    const auto p = pointsOf(t);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].baseX, 4);  // (0 + 9) / 2
    EXPECT_EQ(p[0].baseY, 4);
    EXPECT_EQ(p[1].left, 5);
    EXPECT_EQ(p[1].right, 15);
    EXPECT_EQ(p[1].baseX, 10);
    EXPECT_EQ(p[1].size, 60u);  // (10 - 4) * (15 - 5)
    EXPECT_EQ(p[1].flags, 3);
    EXPECT_EQ(p[2].baseX, 15);
    // Accumulated 8, 10, 12 back to per-point motion.
    EXPECT_EQ(p[0].motionX, 8);
    EXPECT_EQ(p[1].motionX, 2);
    EXPECT_EQ(p[2].motionX, 2);
}

TEST(TrajectoryInterpolate, RefusesMoreThan65535Points) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    std::vector<Point> points{at(0, 0)};
    // 257 + 256 * 255 = 65537 points after interpolation.
    for (int i = 1; i <= 256; ++i) points.push_back(at(static_cast<std::uint32_t>(i * 256), 0, 255));
    setPoints(t, points);
    traceLogTest::reset();
    traceLogTest::capture();
    EXPECT_FALSE(t.interpolateDeltas());
    EXPECT_FALSE(t.interpolate());
    EXPECT_NE(traceLogTest::captured().find("65535"), std::string::npos);
    traceLogTest::reset();
    EXPECT_EQ(pointsOf(t), points);  // untouched

    points.back().skipped = 253;
    setPoints(t, points);
    ASSERT_TRUE(t.interpolate());
    EXPECT_EQ(t.points.count, 65535u);
}

// Three points, the last two with one dropped point each, and motion
// deltas (which interpolation accumulates while it works).
std::vector<Point> withTwoDroppedPoints() {
    std::vector<Point> points{at(0, 0), at(2, 2, 1), at(4, 4, 1)};
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].hasMotion = 1;
        points[i].motionX = static_cast<std::int16_t>(3 + i);
        points[i].motionY = static_cast<std::int16_t>(-2);
    }
    return points;
}

struct Interpolation {
    const char* name;
    bool (C_VCDTrajectory::*run)();
};
const Interpolation kInterpolations[] = {
    {"interpolate", &C_VCDTrajectory::interpolate},
    {"interpolateDeltas", &C_VCDTrajectory::interpolateDeltas},
};

// The two new points are taken before anything changes: too few leave the
// record as it was, and the result says so.
TEST(TrajectoryInterpolate, AllocationFailureChangesNothing) {
    const std::vector<Point> points = withTwoDroppedPoints();
    for (const Interpolation& interpolation : kInterpolations) {
        for (long budget : {0L, 1L, 2L}) {
            SCOPED_TRACE(testing::Message() << interpolation.name << ", budget " << budget);
            PointAllocator allocator;
            C_VCDTrajectory t(&allocator);
            setPoints(t, points);
            allocator.setBudget(budget);
            traceLogTest::reset();
            traceLogTest::capture();
            const bool ok = (t.*interpolation.run)();
            EXPECT_EQ(ok, budget == 2);
            if (ok) {
                EXPECT_EQ(t.points.count, 5u);
                EXPECT_EQ(allocator.inUse(), 5);
                EXPECT_EQ(traceLogTest::captured(), "");
            } else {
                EXPECT_EQ(pointsOf(t), points);
                EXPECT_EQ(t.points.count, 3u);
                EXPECT_EQ(allocator.inUse(), 3);
                EXPECT_EQ(traceLogTest::captured(), "ERROR VCDTrajectory push failed (3)\n");
            }
            traceLogTest::reset();
        }
    }

    FacePointAllocator faceAllocator;
    C_VCDFaceTrajectory face(&faceAllocator);
    FacePoint a, b;
    b.time = 4;
    b.skipped = 3;
    EXPECT_TRUE(face.points.push_back(a));
    EXPECT_TRUE(face.points.push_back(b));
    faceAllocator.setBudget(2);
    EXPECT_FALSE(face.interpolateFace());
    ASSERT_EQ(pointsOf(face).size(), 2u);
    EXPECT_EQ(pointsOf(face)[1], b);
}

TEST(TrajectoryInterpolate, OutOfMemorySweep) {
    const std::vector<Point> points = withTwoDroppedPoints();
    for (const Interpolation& interpolation : kInterpolations) {
        SCOPED_TRACE(interpolation.name);
        EXPECT_TRUE(oom::sweep([&] {
            C_VCDDynamicListAllocator<Point> allocator;
            C_VCDTrajectory t(&allocator);
            for (const Point& p : points)
                if (!t.points.push_back(p)) return false;
            const bool ok = (t.*interpolation.run)();
            if (ok) {
                EXPECT_EQ(t.points.count, 5u);
            } else {
                EXPECT_EQ(pointsOf(t), points);
            }
            return ok;
        }));
    }
}

}  // namespace
