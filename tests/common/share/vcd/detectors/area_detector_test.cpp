/*
 * Feeds binary settings and scripted object movements to the region detector and checks the side
 * it assigns, the events it sends and the geometry it keeps. Settings are encoded by a payload
 * helper and decoded by the detector, then scaled to a frame size with rescale, which has to come
 * before any side is tested. Objects are reset against the detector and then driven step by step
 * into a recording sink. Polygon helpers are also checked on their own and serve as the reference
 * for the detector's answers. The last test puts several detector kinds into one world state.
 */
#include "common/share/vcd/detectors/area_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/share/vcd/geometry/vector_math.h"
#include "detector_testing.h"

using namespace detector_testing;

namespace {

// Times are in ticks of 1/90000 s. A debounce setting counts 1/256 s, so 256 in a payload reads
// back from the detector as exactly this value.
constexpr std::uint32_t second = 90000;

// An area of the given points (1/32768 units) with the optional camera
// position.
Payload areaPayload(std::uint16_t id, std::uint16_t debounce, std::uint8_t mode,
                    const std::vector<std::pair<std::int32_t, std::int32_t>>& points, bool withPosition = false,
                    ptzPosition at = {}) {
    // The point count is taken from the list without a check, so a test can encode counts the
    // decoder must refuse. The camera position follows the points and is left out entirely unless
    // asked for; the fourth field of ptzPosition is never written.
    Payload p;
    p.u16(id).u16(debounce).u8(mode).u8(0).u8(static_cast<std::uint32_t>(points.size())).u8(0);
    for (auto [x, y] : points) p.i32(x).i32(y);
    if (withPosition) p.u16(at.pan).u16(at.tilt).u16(at.zoom);
    return p;
}

// The middle half of the frame: pixels 25..75 of a 100 x 100 frame.
const std::vector<std::pair<std::int32_t, std::int32_t>> square = {
    {8192, 8192}, {24576, 8192}, {24576, 24576}, {8192, 24576}};

// The id is fixed at 3, which is why expected event types are a base value plus 3. With no
// transform the points are only scaled: 8192 * 100 / 32768 = 25 and 24576 gives 75. The decode
// check is an EXPECT because ASSERT macros cannot be used in a function that returns a value.
C_VCDRegionDetector makeArea(std::uint16_t debounce, std::uint8_t mode,
                             const std::vector<std::pair<std::int32_t, std::int32_t>>& points = square) {
    C_VCDRegionDetector d;
    Payload p = areaPayload(3, debounce, mode, points);
    EXPECT_TRUE(d.decodeSettings(p.data(), p.size()));
    d.rescale(100, 100, ptzPosition{}, nullptr, false);
    return d;
}

// Coordinates for either axis of the 25..75 square. A point is inside only if both are 50, so
// (out, in) already counts as having left.
constexpr std::int16_t in = 50;
constexpr std::int16_t out = 10;

}  // namespace

// An event needs a later step to confirm it, but carries the time of the crossing. With a debounce
// of 90000 ticks, a crossing at 1000 is still pending at 50000 (49000 elapsed) and is reported
// with time 1000 once enough time has passed. An object first seen inside sends no enter; its
// leave is reported only after the inside state was taken, either silently by a later step or at
// once through the flag.
TEST(AreaDetector, ScriptedTrajectoriesGiveDebouncedEnterAndLeave) {
    constexpr std::uint32_t enter = C_VCDRegionDetector::EVENT_ENTER + 3;
    constexpr std::uint32_t leave = C_VCDRegionDetector::EVENT_LEAVE + 3;
    struct Case {
        const char* name;
        std::uint16_t debounce;  // 1/256 s
        std::uint8_t mode;
        std::uint8_t flags;
        std::uint32_t classMask;
        std::vector<Step> steps;
        std::vector<std::uint32_t> types;
        std::vector<std::uint32_t> times;
    };
    // The last argument of at() is the half size of the box. In the box cases (20, 20) with 6
    // spans 14..26 and so reaches the area's edge at 25, while the position at 20 stays outside.
    const std::vector<Case> cases = {
        {"first seen inside", 256, 0, 0, 0, {at(0, in, in), at(2 * second, in, in), at(4 * second, out, in)}, {}, {}},
        {"enters, event after the debounce",
         256,
         0,
         0,
         0,
         {at(0, out, out), at(1000, in, in), at(50000, in, in), at(91000, in, in), at(95000, in, in)},
         {enter},
         {1000}},
        {"back out within the debounce", 256, 0, 0, 0,
         {at(0, out, out), at(1000, in, in), at(50000, out, out), at(300000, out, out)}, {}, {}},
        {"enters and leaves",
         256,
         0,
         0,
         0,
         {at(0, out, out), at(1000, in, in), at(100000, in, in), at(200000, out, in), at(300000, out, in)},
         {enter, leave},
         {1000, 200000}},
        {"no debounce", 0, 0, 0, 0, {at(0, out, out), at(40, in, in), at(80, out, out)}, {enter, leave}, {40, 80}},
        {"first seen inside with a flag counts as reported", 0, 0, 0x04, 0, {at(0, in, in), at(40, out, out)},
         {leave}, {40}},
        {"first seen inside after the debounce is taken silently", 0, 0, 0, 0,
         {at(0, in, in), at(40, in, in), at(80, out, out)}, {leave}, {80}},
        {"faces send nothing", 0, 0, 0, C_VCDObjectState::faceClass, {at(0, out, out), at(40, in, in)}, {}, {}},
        // Position outside, base point inside.
        {"base point", 0, C_VCDRegionDetector::MODE_BASE_POINT, 0, 0,
         {Step{0, out, out, out, out}, Step{40, out, out, in, in}}, {enter}, {40}},
        {"position, not the base point", 0, 0, 0, 0, {Step{0, out, out, out, out}, Step{40, out, out, in, in}}, {},
         {}},
        // The box reaches into the area while the position stays outside.
        {"box", 0, C_VCDRegionDetector::MODE_BOX, 0, 0, {at(0, 10, 10, 2), at(40, 20, 20, 6)}, {enter}, {40}},
        {"box, top-left variant", 0, C_VCDRegionDetector::MODE_BOX | C_VCDRegionDetector::MODE_BOX_TOP_LEFT, 0, 0,
         {at(0, 10, 10, 2), at(40, 20, 20, 6), at(80, 10, 10, 2)}, {enter, leave}, {40, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDRegionDetector d = makeArea(c.debounce, c.mode);
        ScriptedObject o(11, c.classMask);
        // Flags go in before reset and the first step, so that the object's first evaluation
        // already sees them.
        o.object.flags = c.flags;
        o.reset(d);
        RecordingSink sink;
        o.drive(d, &sink, c.steps);
        EXPECT_EQ(sink.types(), c.types);
        std::vector<std::uint32_t> times;
        for (const C_EventKIV& e : sink.events) times.push_back(e.time);
        EXPECT_EQ(times, c.times);
    }
}

// The entry at 1000 is confirmed only at 200000, after the object has moved, grown and gained a
// flag. The event therefore shows which values are kept from the crossing and which are read when
// it is sent.
TEST(AreaDetector, EventCarriesTheBoxAndFlagsOfTheChange) {
    C_VCDRegionDetector d = makeArea(256, 0);
    ScriptedObject o(42);
    o.reset(d);
    RecordingSink sink;
    o.drive(d, &sink, {at(0, out, out), at(1000, 40, 45, 3)});
    // Changed between crossing and confirmation: objectFlags must show this later value, although
    // the box comes from the crossing.
    o.object.flags = 0x10;
    o.drive(d, &sink, {at(200000, 60, 60, 9)});
    ASSERT_EQ(sink.events.size(), 1u);
    const C_EventKIV& e = sink.events[0];
    EXPECT_EQ(e.time, 1000u);
    EXPECT_EQ(e.startTime, 1000u);
    EXPECT_EQ(e.objectId, 42u);
    EXPECT_EQ(e.flags, 0u);
    EXPECT_EQ(e.objectFlags, 0x10);
    // Left, top, right and bottom at the crossing: 40 - 3, 45 - 3, 40 + 3, 45 + 3. The box of the
    // confirming step would start at 51.
    const std::int32_t box[4] = {37, 42, 43, 48};
    EXPECT_TRUE(std::equal(std::begin(box), std::end(box), e.box));
    EXPECT_EQ(C_VCDRegionDetector::loadState(o.state).reported, 1);
}

// The sum is over x[i] * y[i+1] - x[i+1] * y[i]. For the square it is 2 * 16384 * 16384, which is
// positive, and the same points listed the other way round give the negated value.
TEST(AreaDetector, PointsAreStoredWithANonNegativeShoelaceSum) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::int32_t, std::int32_t>> points;
        bool reversed;
    };
    const std::vector<Case> cases = {
        {"positive order kept", square, false},
        {"negative order reversed", {{8192, 8192}, {8192, 24576}, {24576, 24576}, {24576, 8192}}, true},
        // Its sum is 2^31: in 32 bits it would wrap negative and be reversed.
        {"full frame kept", {{0, 0}, {32768, 0}, {32768, 32768}, {0, 32768}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDRegionDetector d;
        Payload p = areaPayload(1, 0, 0, c.points);
        ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
        const C_VCDPolygonGeometry& g = d.geometry();
        ASSERT_EQ(g.configuredCount, c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            // Reversal turns the whole list round and does not keep the first point in place: of
            // four points, stored index 0 is configured index 3.
            const std::size_t k = c.reversed ? c.points.size() - 1 - i : i;
            EXPECT_EQ(g.configuredX[i], c.points[k].first);
            EXPECT_EQ(g.configuredY[i], c.points[k].second);
        }
    }
}

TEST(AreaDetector, FullFrameAreaInBoxMode) {
    C_VCDRegionDetector d;
    Payload p = areaPayload(1, 0, C_VCDRegionDetector::MODE_BOX, {{0, 0}, {32768, 0}, {32768, 32768}, {0, 32768}});
    ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
    d.rescale(704, 576, ptzPosition{}, nullptr, false);
    RecordingSink sink;
    // The first box, 330..370 by 260..300, lies wholly inside and touches no edge of the polygon.
    // The other two stick out of the frame, at -8 and at 710, and must still count as inside.
    for (const Step& s : {at(0, 350, 280, 20), at(0, 2, 2, 10), at(0, 700, 570, 10)}) {
        ScriptedObject o;
        o.reset(d);
        o.move(s);
        EXPECT_EQ(d.side(o.object), 1) << s.x << "," << s.y;
    }
    EXPECT_EQ(d.insideCount(), 0u);  // side alone counts nothing
    ScriptedObject o;
    o.reset(d);
    // One step is enough to count the object as inside, even though an object first seen inside
    // sends no enter event.
    o.drive(d, &sink, {at(0, 350, 280, 20)});
    EXPECT_EQ(d.insideCount(), 1u);
    // Rescaling clears the inside count even when the frame size stays the same.
    d.rescale(704, 576, ptzPosition{}, nullptr, false);
    EXPECT_EQ(d.insideCount(), 0u);
}

TEST(AreaDetector, BoxOverlapsPolygon) {
    // A concave "U": the notch between x 40..60 above y 60 is outside.
    const std::int32_t ux[] = {20, 80, 80, 60, 60, 40, 40, 20};
    const std::int32_t uy[] = {100, 100, 20, 20, 60, 60, 20, 20};
    struct Case {
        const char* name;
        std::int32_t box[4];
        bool overlaps;
    };
    // Bounds are inclusive: a box ending at 20,20 touches the polygon's corner there, one ending
    // at 19,19 does not. The cases cover the separate ways to overlap: box within polygon, polygon
    // within box, and edges that cross with no vertex in the box, as where x = 80 runs through
    // 70..90.
    const Case cases[] = {
        {"inside an arm", {22, 30, 30, 40}, true},
        {"in the notch", {45, 25, 55, 55}, false},
        {"bridging the notch", {35, 25, 65, 30}, true},
        {"around the whole polygon", {0, 0, 200, 200}, true},
        {"touching a corner", {10, 10, 20, 20}, true},
        {"just off a corner", {10, 10, 19, 19}, false},
        {"edge through the box, no vertex in it", {70, 50, 90, 60}, true},
        {"far away", {200, 200, 210, 210}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(boxOverlapsPolygon(c.box, ux, uy, 8), c.overlaps) << c.name;
    }
    const std::int32_t box[4] = {0, 0, 10, 10};
    EXPECT_FALSE(boxOverlapsPolygon(box, ux, uy, 1));
    // Both ends, x = -5 and x = 15, lie outside the 0..10 box, so only the crossing itself can
    // reveal the overlap.
    const std::int32_t sx[] = {-5, 15}, sy[] = {5, 5};
    EXPECT_TRUE(boxOverlapsPolygon(box, sx, sy, 2));  // a segment through the box
}

// The side of a point or box on and around the bounds of the current
// polygon (its edges, corners and one pixel beyond) is the polygon test's,
// in every mode and after a rescale moves the polygon.
TEST(AreaDetector, SideAtTheBoundsOfThePolygonIsThePolygonTests) {
    // A concave "U" in 1/32768 units: x 20..80, y 20..100 of a 100 x 100 frame.
    const std::vector<std::pair<std::int32_t, std::int32_t>> u = {
        {6554, 32768}, {26214, 32768}, {26214, 6554}, {19661, 6554},
        {19661, 19661}, {13107, 19661}, {13107, 6554}, {6554, 6554}};
    struct Mode {
        const char* name;
        std::uint8_t mode;
    };
    const Mode modes[] = {{"position", 0},
                          {"base point", C_VCDRegionDetector::MODE_BASE_POINT},
                          {"box", C_VCDRegionDetector::MODE_BOX}};
    for (const Mode& m : modes) {
        C_VCDRegionDetector d = makeArea(0, m.mode, u);
        // One detector is scaled up and then down, so bounds or points left over from an earlier
        // size would give a wrong side.
        for (const std::uint16_t size : {100, 200, 50}) {
            d.rescale(size, size, ptzPosition{}, nullptr, false);
            const C_VCDPolygonGeometry& g = d.geometry();
            ASSERT_EQ(g.currentCount, u.size());
            // One range serves both axes, from the smallest to the largest coordinate of either.
            // At size 100 the polygon spans 20..100, so the scan runs 18..102 both ways and also
            // covers pixels well beside the polygon.
            std::int32_t lo = g.currentX[0], hi = g.currentX[0];
            for (std::uint32_t i = 0; i < g.currentCount; ++i) {
                lo = std::min({lo, g.currentX[i], g.currentY[i]});
                hi = std::max({hi, g.currentX[i], g.currentY[i]});
            }
            for (std::int32_t y = lo - 2; y <= hi + 2; ++y) {
                for (std::int32_t x = lo - 2; x <= hi + 2; ++x) {
                    // A new object for each pixel keeps the state of the previous one out of the
                    // result.
                    ScriptedObject o;
                    o.reset(d);
                    // The base point one pixel left of the position: the
                    // base-point mode must test the base point.
                    Step s = at(0, static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y), 0);
                    if (m.mode == C_VCDRegionDetector::MODE_BASE_POINT) s.baseX = static_cast<std::int16_t>(x);
                    // Position mode tests x itself. Box mode keeps the shifted position, which
                    // does no harm because its expectation is computed from the box the object
                    // really has.
                    if (m.mode == 0) s.x = static_cast<std::int16_t>(x);
                    o.move(s);
                    bool expected = false;
                    if (m.mode == C_VCDRegionDetector::MODE_BOX) {
                        const std::int32_t box[4] = {o.object.left, o.object.top, o.object.right, o.object.bottom};
                        expected = boxOverlapsPolygon(box, g.currentX, g.currentY, g.currentCount);
                    } else {
                        expected = pointInPolygon(g.currentX, g.currentY, g.currentCount, x, y);
                    }
                    // ASSERT ends the test at the first mismatch; otherwise one wrong edge could
                    // print thousands of failures.
                    ASSERT_EQ(d.side(o.object), expected ? 1 : -1) << m.name << " " << size << ": " << x << "," << y;
                }
            }
        }
    }
}

// The refused payloads carry id 9, debounce 0 and mode 0, all different from the detector's 3, 256
// and 2, so a decoder that stored header fields before validating the rest would be noticed. The
// same detector goes through all cases in turn.
TEST(AreaDetector, RefusedSettingsLeaveTheDetectorAsItWas) {
    C_VCDRegionDetector d = makeArea(256, 2);
    std::vector<std::pair<std::int32_t, std::int32_t>> seventeen(17, {100, 100});
    Payload tooMany = areaPayload(9, 0, 0, seventeen);
    Payload two = areaPayload(9, 0, 0, {{0, 0}, {100, 100}});
    Payload good = areaPayload(9, 0, 0, square);
    // Twenty bytes hold the 8-byte header, one whole point and half of the second, while the
    // header still announces four points.
    const std::vector<std::uint8_t> shortPayload(good.bytes.begin(), good.bytes.begin() + 20);
    struct Case {
        const char* name;
        const std::uint8_t* data;
        std::uint32_t size;
    };
    const Case cases[] = {
        {"17 points", tooMany.data(), tooMany.size()},
        {"2 points", two.data(), two.size()},
        {"cut short", shortPayload.data(), static_cast<std::uint32_t>(shortPayload.size())},
        {"no payload", nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(d.decodeSettings(c.data, c.size)) << c.name;
        EXPECT_EQ(d.detectorId(), 3) << c.name;
        EXPECT_EQ(d.mode(), 2) << c.name;
        EXPECT_EQ(d.debounce(), second) << c.name;
    }
}

// The transform is applied only when the current camera position differs from the one stored with
// the area. The fake's counter shows whether it was used.
TEST(AreaDetector, CameraPositionGoesThroughTheTransform) {
    const ptzPosition drawn{100, 200, 300, 0};
    const ptzPosition moved{150, 200, 300, 0};
    Payload p = areaPayload(1, 0, 0, square, true, drawn);
    C_VCDRegionDetector d;
    ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));

    ShiftTransform shift;
    shift.dx = 40;  // the square now spans 65..115
    d.rescale(100, 100, moved, &shift, false);
    EXPECT_EQ(shift.applies, 1u);
    ScriptedObject o;
    o.reset(d);
    o.move(at(0, 90, 50));
    EXPECT_EQ(d.side(o.object), 1);
    // At x = 30 the object would be inside the unmapped square 25..75, so -1 here proves that the
    // shifted points are in use.
    o.move(at(40, 30, 50));
    EXPECT_EQ(d.side(o.object), -1);

    // The camera where the area was drawn: no mapping.
    d.rescale(100, 100, drawn, &shift, false);
    // The counter stays at 1, and the object, still at x = 30, is inside again without having
    // moved.
    EXPECT_EQ(shift.applies, 1u);
    EXPECT_EQ(d.side(o.object), 1);

    // No valid homography: no points, never inside, even in box mode.
    Payload full = areaPayload(1, 0, C_VCDRegionDetector::MODE_BOX,
                               {{0, 0}, {32768, 0}, {32768, 32768}, {0, 32768}}, true, drawn);
    ASSERT_TRUE(d.decodeSettings(full.data(), full.size()));
    ShiftTransform none;
    none.validMapping = false;
    d.rescale(100, 100, moved, &none, false);
    EXPECT_EQ(d.geometry().currentCount, 0u);
    RecordingSink sink;
    ScriptedObject inside;
    inside.reset(d);
    // With no debounce, two steps inside a valid area would silently set the reported side to 1.
    // An empty sink alone would therefore prove little, and the stored state is checked as well.
    inside.drive(d, &sink, {at(0, 50, 50, 10), at(40, 50, 50, 10)});
    EXPECT_EQ(d.side(inside.object), -1);
    EXPECT_EQ(C_VCDRegionDetector::loadState(inside.state).reported, -1);
    EXPECT_TRUE(sink.events.empty());
}

TEST(AreaDetector, ClassNameAndCopy) {
    C_VCDRegionDetector d = makeArea(256, 0);
    // Same characters at a different address: isA must compare the pointer to the name, not its
    // text.
    const char copyOfName[] = "C_VCDRegionDetector";
    EXPECT_TRUE(d.isA(C_VCDRegionDetector_className));
    EXPECT_TRUE(d.isA(C_VCDGeometricPrimitive_className));
    EXPECT_FALSE(d.isA(copyOfName));
    // The copy is built in memory supplied by the caller, which must be aligned and large enough
    // for the concrete type. It is not heap memory, so it is ended by an explicit destructor call
    // and never by delete.
    alignas(C_VCDRegionDetector) unsigned char memory[sizeof(C_VCDRegionDetector)];
    C_VCDGeometricPrimitive* copy = d.copyTo(memory);
    EXPECT_EQ(copy->objectSize(), sizeof(C_VCDRegionDetector));
    // The copy includes the scaled points, not just the settings: 24576 of 32768 on a width of 100
    // is 75.
    EXPECT_EQ(static_cast<C_VCDRegionDetector*>(copy)->geometry().currentX[1], 75);
    copy->~C_VCDGeometricPrimitive();
}

#include "common/share/vcd/detectors/best_face_detector.h"
#include "common/share/vcd/detectors/group_detector.h"
#include "common/share/vcd/detectors/line_detector.h"
#include "common/share/vcd/detectors/loitering_detector.h"
#include "common/share/vcd/detectors/route_detector.h"
#include "support/out_of_memory.h"
#include "common/share/vcd/scene/world_state_fakes.h"

// Every detector kind configured into a world state that is built, run and
// torn down with each tracked allocation failing in turn.
TEST(AreaDetector, DetectorsInAWorldStateUnderFailingAllocations) {
    // Everything is built anew on each call, so a failed run leaves nothing for the next. A step
    // that cannot get its memory ends the run with false; true means that the whole scenario ran
    // and produced events.
    auto operation = []() {
        std::unique_ptr<TestWorldState> ws(new TestWorldState());
        if (ws == nullptr || !ws->valid() || !ws->initMaps(6, 4)) return false;
        RecordingSink sink;
        EXPECT_TRUE(ws->subscribe(&sink));
        C_VCDRegionDetector area;
        Payload a = areaPayload(1, 0, 0, square);
        C_VCDLineCrossing line;
        Payload l;
        // A vertical line at half the frame width, which becomes x = 50 after the rescale. The
        // route below runs along half the height, the y = 50 on which the objects travel.
        l.u16(2).u16(0).u8(0).u8(2).u8(0).u8(0).i32(16384).i32(0).i32(16384).i32(32768);
        C_VCDTrackDetector route;
        Payload r;
        r.u16(3).u16(0).u8(0).u8(10).u8(10).u8(2).i32(0).i32(16384).u16(2000).i32(32768).i32(16384).u16(2000).u8(0);
        C_VCDGroupDetector group(ws.get());
        Payload g;
        g.u16(1).u32(0).u16(500).u16(2).u16(1);
        C_VCDLoiteringDetector loitering(&ws->calibration());
        Payload lo;
        lo.u16(1).u32(90000).u16(100);
        C_VCDBestFaceDetector face(ws.get(), ws.get());
        Payload f;
        f.u16(1).u16(0).u16(0).u16(0).u16(0).u16(0);
        if (!area.decodeSettings(a.data(), a.size()) || !line.decodeSettings(l.data(), l.size()) ||
            !route.decodeSettings(r.data(), r.size()) || !group.decodeSettings(g.data(), g.size()) ||
            !loitering.decodeSettings(lo.data(), lo.size()) || !face.decodeSettings(f.data(), f.size())) {
            return false;
        }
        if (ws->addArea(area) == nullptr || ws->addLine(line) == nullptr || ws->addTrack(route) == nullptr ||
            ws->addGroup(group) == nullptr || ws->addLoitering(loitering) == nullptr ||
            ws->addBestFace(face) == nullptr) {
            return false;
        }
        // Detectors start without scaled geometry, so the ones held by the world are rescaled
        // before any object is evaluated.
        for (auto* p = ws->primitives().first(); p != nullptr; p = ws->primitives().next(p)) {
            p->rescale(100, 100, ptzPosition{}, nullptr, false);
        }
        for (std::uint32_t t = 0; t < 10; ++t) {
            for (std::uint32_t id = 1; id <= 3; ++id) {
                C_VCDObjectState* o = ws->getOrCreateObject(id, true);
                if (o == nullptr) return false;
                C_VCDTrajectoryPoint p{};
                p.time = t * 3600;
                // Objects move right by 10 pixels every 3600 ticks, or 1/25 s. Object 1 goes from
                // x = 1 to 91: it enters the square between 21 and 31, crosses the line between 41
                // and 51 and leaves the square between 71 and 81.
                p.x = p.x2 = static_cast<std::int16_t>(10 * t + id);
                p.y = p.y2 = 50;
                o->pushTrajectoryPoint(p);
                ws->evaluateObject(id);
            }
        }
        // One object is released explicitly while the others remain until the world is destroyed,
        // so both ways of cleaning up are run.
        ws->releaseObject(1);
        return !sink.events.empty();
    };
    EXPECT_TRUE(oom::sweep(operation));
}
