#include "common/share/vcd/detectors/route_detector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "detector_testing.h"

using namespace detector_testing;

namespace {

struct RoutePoint {
    std::int32_t x, y;
    std::uint16_t w;
};

Payload routePayload(std::uint8_t direction, std::uint8_t step, std::uint8_t coverage,
                     const std::vector<RoutePoint>& points, std::uint8_t flags = 0, bool withPosition = false,
                     ptzPosition at = {}) {
    Payload p;
    p.u16(1).u16(0).u8(direction).u8(step).u8(coverage).u8(static_cast<std::uint32_t>(points.size()));
    for (const RoutePoint& r : points) p.i32(r.x).i32(r.y).u16(r.w);
    p.u8(flags);
    if (withPosition) p.u16(at.pan).u16(at.tilt).u16(at.zoom);
    return p;
}

// In a 128 x 128 frame: (16, 64), (64, 64), (112, 64), half-width 8.
const std::vector<RoutePoint> straight = {{4096, 16384, 2048}, {16384, 16384, 2048}, {28672, 16384, 2048}};

C_VCDTrackDetector makeRoute(std::uint8_t direction, std::uint8_t step, std::uint8_t coverage,
                             std::uint8_t flags = 0) {
    C_VCDTrackDetector d;
    Payload p = routePayload(direction, step, coverage, straight, flags);
    EXPECT_TRUE(d.decodeSettings(p.data(), p.size()));
    d.rescale(128, 128, ptzPosition{}, nullptr, false);
    return d;
}

// x from `from` to `to` in steps of 8 pixels at y = 64, 40 ticks apart.
std::vector<Step> walk(std::int16_t from, std::int16_t to, std::uint32_t t0 = 1000) {
    std::vector<Step> steps;
    const std::int16_t dx = to > from ? 8 : -8;
    std::uint32_t t = t0;
    for (std::int16_t x = from;; x = static_cast<std::int16_t>(x + dx)) {
        steps.push_back(at(t, x, 64));
        t += 40;
        if (x == to) break;
    }
    return steps;
}

std::vector<Step> join(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(RouteDetector, ConvexQuads) {
    struct Case {
        const char* name;
        C_VCDRoutePoint a, b, c, d;
        bool convex;
    };
    const Case cases[] = {
        {"corridor order", {0, 10}, {100, 10}, {100, -10}, {0, -10}, true},
        {"reversed", {0, -10}, {100, -10}, {100, 10}, {0, 10}, false},
        {"bow tie", {0, 10}, {100, -10}, {100, 10}, {0, -10}, false},
        {"degenerate", {0, 0}, {50, 0}, {100, 0}, {0, -10}, false},
        {"large coordinates", {0, 30000}, {60000, 30000}, {60000, -30000}, {0, -30000}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(isConvexQuad(c.a, c.b, c.c, c.d), c.convex) << c.name;
}

TEST(RouteDetector, PointProgressAndCorners) {
    C_VCDTrackDetector d = makeRoute(1, 10, 90);
    ASSERT_TRUE(d.geometryValid());
    ASSERT_EQ(d.pointCount(), 3u);
    EXPECT_EQ(d.pointProgress(0), 0);
    EXPECT_EQ(d.pointProgress(1), 50);
    EXPECT_EQ(d.pointProgress(2), 100);
    EXPECT_EQ(d.point(2).x, 112);
    EXPECT_EQ(d.halfWidth(0), 8);
    C_VCDRoutePoint l, r;
    ASSERT_TRUE(d.cornerPoints(0, l, r));
    EXPECT_EQ(l.x, 16);
    EXPECT_EQ(l.y, 72);
    EXPECT_EQ(r.y, 56);
    EXPECT_NEAR(d.segmentProgress(0, 40, 64), 25.0, 1e-9);
    EXPECT_NEAR(d.segmentProgress(1, 88, 60), 75.0, 1e-9);
    // An uneven route: 30 and 10 pixels long.
    C_VCDTrackDetector uneven;
    const C_VCDRoutePoint points[] = {{0, 0}, {30, 0}, {30, 10}};
    const std::uint16_t widths[] = {2, 2, 2};
    ASSERT_TRUE(uneven.setRoute(points, widths, 3));
    EXPECT_EQ(uneven.pointProgress(1), 75);
    ASSERT_TRUE(uneven.cornerPoints(1, l, r));  // the mitre of the right-angle turn
    EXPECT_EQ(l.x, 28);
    EXPECT_EQ(l.y, 2);
    EXPECT_EQ(r.x, 32);
    EXPECT_EQ(r.y, -2);
    const std::uint16_t none[] = {0, 2, 2};
    EXPECT_FALSE(uneven.setRoute(points, none, 3));
    EXPECT_FALSE(uneven.cornerPoints(0, l, r));
}

TEST(RouteDetector, RefusedGeometries) {
    struct Case {
        const char* name;
        std::vector<C_VCDRoutePoint> points;
        std::uint16_t width;
    };
    const std::vector<Case> cases = {
        {"one point", {{0, 0}}, 5},
        {"repeated point", {{0, 0}, {50, 0}, {50, 0}, {100, 0}}, 5},
        {"turning back", {{0, 0}, {100, 0}, {0, 0}}, 5},
        {"too sharp for the width", {{0, 0}, {100, 0}, {60, 10}}, 30},
        {"nine points", std::vector<C_VCDRoutePoint>(9, C_VCDRoutePoint{0, 0}), 5},
    };
    for (const Case& c : cases) {
        C_VCDTrackDetector d;
        const std::vector<std::uint16_t> widths(c.points.size(), c.width);
        EXPECT_FALSE(d.setRoute(c.points.data(), widths.data(), static_cast<std::uint32_t>(c.points.size())))
            << c.name;
        EXPECT_FALSE(d.geometryValid()) << c.name;
    }
    C_VCDTrackDetector d = makeRoute(1, 10, 90);
    struct PayloadCase {
        const char* name;
        std::vector<RoutePoint> points;
    };
    const std::vector<PayloadCase> payloads = {
        {"one point", {{100, 100, 10}}},
        {"nine points", std::vector<RoutePoint>(9, RoutePoint{100, 100, 10})},
        {"coincident points", {{100, 100, 10}, {100, 100, 10}}},
        {"turning back", {{0, 0, 500}, {10000, 0, 500}, {0, 0, 500}}},
    };
    for (const PayloadCase& c : payloads) {
        Payload p = routePayload(2, 5, 5, c.points);
        EXPECT_FALSE(d.decodeSettings(p.data(), p.size())) << c.name;
        EXPECT_EQ(d.directionMode(), 1) << c.name;
        EXPECT_EQ(d.pointCount(), 3u) << c.name;
    }
}

TEST(RouteDetector, DirectionModesAndTheJumpRule) {
    constexpr std::uint32_t completed = C_VCDTrackDetector::EVENT_ROUTE_COMPLETED + 1;
    struct Case {
        const char* name;
        std::uint8_t direction, step, coverage;
        std::vector<Step> steps;
        std::vector<std::uint32_t> times;  // of the completion events
    };
    const std::vector<Case> cases = {
        // The step looks ahead: 92 % passed and a step of 10 reach the end.
        {"forward along", 1, 10, 90, walk(16, 112), {1440}},
        {"forward, walked backwards", 1, 10, 90, walk(112, 16), {}},
        {"backward, walked backwards", 2, 10, 90, walk(112, 16), {1440}},
        {"backward, walked forwards", 2, 10, 90, walk(16, 112), {}},
        {"either, forwards", 0, 10, 90, walk(16, 112), {1480}},
        {"either, backwards", 0, 10, 90, walk(112, 16), {1480}},
        {"starts beyond the reached progress", 1, 10, 0, walk(40, 112), {}},
        {"leaves the corridor and comes back further on", 1, 10, 0,
         join({at(1000, 16, 64), at(1040, 24, 64), at(1080, 32, 120), at(1120, 48, 64)}, walk(56, 112, 1160)), {}},
        // Out of the corridor from 26 % to 40 %: 87 percent steps covered.
        {"too little covered", 1, 20, 95, join(walk(16, 40), join({at(1160, 48, 120)}, walk(56, 112, 1200))), {}},
        {"enough covered", 1, 20, 80, join(walk(16, 40), join({at(1160, 48, 120)}, walk(56, 112, 1200))), {1480}},
        // Reached 100 at once; the event waits for 90 covered percent.
        {"coverage completes it later", 1, 100, 90, walk(16, 112), {1440}},
        // Exit 100 plus step 200 does not wrap.
        {"one stride with a large step", 1, 200, 90, {at(1000, 16, 64), at(1040, 112, 64)}, {1040}},
        {"either, from the middle", 0, 10, 90, join(walk(64, 112), walk(112, 16, 2000)), {2480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDTrackDetector d = makeRoute(c.direction, c.step, c.coverage);
        ScriptedObject o(7);
        o.reset(d);
        RecordingSink sink;
        o.drive(d, &sink, c.steps);
        std::vector<std::uint32_t> times;
        for (const C_EventKIV& e : sink.events) {
            EXPECT_EQ(e.type, completed);
            EXPECT_EQ(e.objectId, 7u);
            times.push_back(e.time);
        }
        EXPECT_EQ(times, c.times);
    }
}

TEST(RouteDetector, CompletionEventAndState) {
    C_VCDTrackDetector d = makeRoute(1, 10, 90);
    ScriptedObject o(9);
    o.reset(d);
    RecordingSink sink;
    traceLogTest::capture();
    o.drive(d, &sink, walk(16, 64, 5000));
    const C_VCDTrackDetector::State half = C_VCDTrackDetector::loadState(o.state);
    EXPECT_EQ(half.startTime, 5040u);  // the first counted stretch
    EXPECT_EQ(half.reached, 60);
    EXPECT_EQ(half.covered, 50);
    EXPECT_EQ(half.firstHit, 0);
    EXPECT_NE(traceLogTest::captured().find("Track #1 objId #9 progress 60 perc 50 1111"), std::string::npos);
    traceLogTest::reset();
    o.drive(d, &sink, walk(72, 112, 5280));
    ASSERT_EQ(sink.events.size(), 1u);
    const C_EventKIV& e = sink.events[0];
    EXPECT_EQ(e.startTime, 5040u);
    EXPECT_EQ(e.time, 5440u);
    EXPECT_EQ(e.box[0], 102);
    EXPECT_EQ(e.box[3], 66);
    // Reset after the event.
    const C_VCDTrackDetector::State after = C_VCDTrackDetector::loadState(o.state);
    EXPECT_EQ(after.reached, 0);
    EXPECT_EQ(after.firstHit, 1);
    EXPECT_EQ(C_VCDTrackDetector::coveredBits(after), 0u);
}

TEST(RouteDetector, BasePointFlag) {
    for (std::uint8_t flags : {std::uint8_t{0}, C_VCDTrackDetector::FLAG_BASE_POINT}) {
        C_VCDTrackDetector d = makeRoute(1, 10, 90, flags);
        ScriptedObject o;
        o.reset(d);
        RecordingSink sink;
        // Positions along the route, base points far below it.
        std::vector<Step> steps = walk(16, 112);
        for (Step& s : steps) s.baseY = 120;
        o.drive(d, &sink, steps);
        EXPECT_EQ(sink.events.size(), flags == 0 ? 1u : 0u) << int{flags};
    }
}

TEST(RouteDetector, WidthHandles) {
    C_VCDTrackDetector d;
    const C_VCDRoutePoint points[] = {{0, 0}, {100, 0}, {200, 0}};
    const std::uint16_t widths[] = {10, 10, 10};
    ASSERT_TRUE(d.setRoute(points, widths, 3));
    EXPECT_EQ(d.setPointWidth(1, 100, 0, 0, 0, 0, 0), 1);  // the handle on the point
    EXPECT_EQ(d.setPointWidth(1, 103, 4, 0, 0, 0, 0), 5);
    EXPECT_EQ(d.halfWidth(1), 5);
    EXPECT_EQ(d.setPointWidth(1, 100, 20, -50, -15, 300, 15), 5);  // corners beyond y 15
    EXPECT_EQ(d.setPointWidth(1, 100, 20, 0, 0, 0, 30), 20);         // 0: not checked
    EXPECT_EQ(d.setPointWidth(7, 100, 20, 0, 0, 0, 0), 0);

    C_VCDTrackDetector turn;
    const C_VCDRoutePoint bend[] = {{0, 0}, {100, 0}, {100, 100}};
    ASSERT_TRUE(turn.setRoute(bend, widths, 3));
    traceLogTest::capture();
    EXPECT_EQ(turn.setPointWidth(1, 100, 300, 0, 0, 0, 0), 10);
    EXPECT_NE(traceLogTest::captured().find("Quad is not convex!\n"), std::string::npos);
    traceLogTest::reset();
    EXPECT_TRUE(turn.geometryValid());
}

TEST(RouteDetector, RescaleAndTransform) {
    const ptzPosition drawn{100, 200, 300, 0};
    C_VCDTrackDetector d;
    Payload p = routePayload(1, 10, 90, straight, 0, true, drawn);
    ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
    d.rescale(256, 128, drawn, nullptr, false);
    EXPECT_EQ(d.point(1).x, 128);
    EXPECT_EQ(d.halfWidth(1), 16);  // widths follow the frame width
    ShiftTransform shift;
    shift.dy = 10;
    d.rescale(256, 128, ptzPosition{150, 200, 300, 0}, &shift, false);
    EXPECT_EQ(shift.applies, 1u);
    EXPECT_EQ(d.point(1).y, 74);
    EXPECT_TRUE(d.geometryValid());
    ShiftTransform none;
    none.validMapping = false;
    d.rescale(256, 128, ptzPosition{160, 200, 300, 0}, &none, false);
    EXPECT_FALSE(d.geometryValid());
    ScriptedObject o;
    o.reset(d);
    RecordingSink sink;
    o.drive(d, &sink, walk(16, 112));
    EXPECT_TRUE(sink.events.empty());
}
