/*
 * These tests check a line detector that reports when an object's path crosses a polyline. Points
 * arrive as fractions of the frame, with 32768 as the full width or height, and rescale() turns
 * them into pixels, so it has to follow decodeSettings() before any crossing can be found.
 * crossing() gives the side of a single movement as a sign; the scripted tests drive an object
 * through timed steps, where direction filter and debounce decide which crossings become events. A
 * crossing that waits for its debounce is kept in the object's state buffer, not in the detector.
 */
#include "common/share/vcd/detectors/line_detector.h"

#include <gtest/gtest.h>

#include <vector>

#include "detector_testing.h"

using namespace detector_testing;

namespace {

Payload linePayload(std::uint16_t id, std::uint16_t debounce, std::uint8_t direction, std::uint8_t mode,
                    const std::vector<std::pair<std::int32_t, std::int32_t>>& points, bool withPosition = false,
                    ptzPosition at = {}) {
    Payload p;
    // The point count is a single byte placed before the mode, and the points follow the header.
    // The camera position is optional and comes last, as pan, tilt and zoom only.
    p.u16(id).u16(debounce).u8(direction).u8(static_cast<std::uint32_t>(points.size())).u8(mode).u8(0);
    for (auto [x, y] : points) p.i32(x).i32(y);
    if (withPosition) p.u16(at.pan).u16(at.tilt).u16(at.zoom);
    return p;
}

// x = 50 from the top to y = 50 of a 100 x 100 frame, then on to (100, 50).
const std::vector<std::pair<std::int32_t, std::int32_t>> bentLine = {{16384, 0}, {16384, 16384}, {32768, 16384}};

C_VCDLineCrossing makeLine(std::uint16_t debounce, std::uint8_t direction, std::uint8_t mode = 0) {
    C_VCDLineCrossing d;
    Payload p = linePayload(5, debounce, direction, mode, bentLine);
    EXPECT_TRUE(d.decodeSettings(p.data(), p.size()));
    // Without a transform the line stays where it was drawn: 16384 of 32768 on 100 pixels becomes
    // 50.
    d.rescale(100, 100, ptzPosition{}, nullptr, false);
    return d;
}

}  // namespace

TEST(LineDetector, CrossingSides) {
    C_VCDLineCrossing d = makeLine(0, 0);
    struct Case {
        const char* name;
        std::int32_t x0, y0, x1, y1;
        std::int32_t result;
    };
    // The sign depends on the direction in which the line was drawn: on the part drawn downwards,
    // left to right is positive, and on the part drawn to the right, upwards is. A movement ending
    // on the line gives 0 and one starting there counts, so an object that pauses on the line is
    // counted once, when it leaves. The vertical part ends at y = 50, so a movement at y = 80
    // passes it.
    const Case cases[] = {
        {"left to right", 40, 20, 60, 20, 1},
        {"right to left", 60, 20, 40, 20, -1},
        {"second segment, downwards", 70, 40, 70, 60, -1},
        {"second segment, upwards", 70, 60, 70, 40, 1},
        {"along the line", 45, 10, 45, 40, 0},
        {"past the line's end", 40, 80, 60, 80, 0},
        {"stops on the line", 40, 20, 50, 20, 0},
        {"starts on the line", 50, 20, 60, 20, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(d.crossing(c.x0, c.y0, c.x1, c.y1), c.result) << c.name;
}

TEST(LineDetector, ScriptedTrajectoriesGiveDebouncedCrossings) {
    constexpr std::uint32_t crossed = C_VCDLineCrossing::EVENT_CROSSING + 5;
    struct Case {
        const char* name;
        std::uint16_t debounce;
        std::uint8_t direction;
        std::uint8_t mode;
        std::vector<Step> steps;
        std::vector<std::uint32_t> times;  // of the crossing events
    };
    // A debounce of 256 is one second, 90000 ticks. A crossing at 1000 is still waiting at 80000
    // and due at 91000, but the event carries time 1000. A crossing back at 20000 replaces the
    // waiting one and restarts the wait. If the direction filter then rejects it, nothing is
    // reported, not even the first crossing. The last two cases use the same steps, and only the
    // mode decides whether the base point or the position is followed.
    const std::vector<Case> cases = {
        {"both ways, no debounce", 0, 0, 0, {at(0, 40, 20), at(40, 60, 20), at(80, 40, 20)}, {40, 80}},
        {"only to the negative side", 0, 1, 0, {at(0, 40, 20), at(40, 60, 20), at(80, 40, 20)}, {80}},
        {"only to the positive side", 0, 2, 0, {at(0, 40, 20), at(40, 60, 20), at(80, 40, 20)}, {40}},
        {"direction above 2 is positive", 0, 7, 0, {at(0, 40, 20), at(40, 60, 20), at(80, 40, 20)}, {40}},
        {"held for the debounce", 256, 0, 0, {at(0, 40, 20), at(1000, 60, 20), at(80000, 62, 20), at(91000, 64, 20)},
         {1000}},
        // Back and forth within the debounce: one event, for the last
        // direction and at its time.
        {"back and forth", 256, 0, 0,
         {at(0, 40, 20), at(1000, 60, 20), at(20000, 40, 20), at(100000, 38, 20), at(200000, 36, 20)}, {20000}},
        {"back and forth, last direction filtered", 256, 2, 0,
         {at(0, 40, 20), at(1000, 60, 20), at(20000, 40, 20), at(200000, 36, 20)}, {}},
        {"base point crosses", 0, 0, C_VCDLineCrossing::MODE_BASE_POINT,
         {Step{0, 40, 20, 40, 20}, Step{40, 40, 20, 60, 20}}, {40}},
        {"position does not cross", 0, 0, 0, {Step{0, 40, 20, 40, 20}, Step{40, 40, 20, 60, 20}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDLineCrossing d = makeLine(c.debounce, c.direction, c.mode);
        ScriptedObject o(8);
        // The state buffer has to be reset by the detector before the first step reads it.
        o.reset(d);
        RecordingSink sink;
        o.drive(d, &sink, c.steps);
        std::vector<std::uint32_t> times;
        for (const C_EventKIV& e : sink.events) {
            EXPECT_EQ(e.type, crossed);
            // The start time equals the event time even when the debounce delays the report.
            EXPECT_EQ(e.startTime, e.time);
            EXPECT_EQ(e.objectId, 8u);
            times.push_back(e.time);
        }
        EXPECT_EQ(times, c.times);
    }
}

TEST(LineDetector, EventBoxIsTheBoxAtTheCrossing) {
    C_VCDLineCrossing d = makeLine(256, 0);
    ScriptedObject o;
    o.reset(d);
    RecordingSink sink;
    // The event comes only with the third step, when the object's box is already 82..98 by 2..18.
    // The expected box is the one at tick 1000, 60 and 20 plus and minus 4.
    o.drive(d, &sink, {at(0, 40, 20), at(1000, 60, 20, 4), at(100000, 90, 10, 8)});
    ASSERT_EQ(sink.events.size(), 1u);
    const std::int32_t box[4] = {56, 16, 64, 24};
    EXPECT_TRUE(std::equal(std::begin(box), std::end(box), sink.events[0].box));
    // Once reported, the crossing must not stay pending, or it could be reported again.
    EXPECT_EQ(C_VCDLineCrossing::loadState(o.state).pending, 0);
}

TEST(LineDetector, ObjectWithOnePointClearsItsState) {
    C_VCDLineCrossing d = makeLine(256, 0);
    ScriptedObject o;
    o.reset(d);
    RecordingSink sink;
    o.drive(d, &sink, {at(0, 40, 20), at(1000, 60, 20)});
    // The test proves nothing unless a crossing is really waiting here.
    ASSERT_EQ(C_VCDLineCrossing::loadState(o.state).pending, 1);
    ScriptedObject fresh;
    // The copied state replaces a reset: the new object has a waiting crossing but no earlier
    // point of its own. Its first step must drop that crossing.
    std::memcpy(fresh.state, o.state, C_VCDLineCrossing::stateSize);
    fresh.drive(d, &sink, {at(2000, 60, 20)});
    EXPECT_EQ(C_VCDLineCrossing::loadState(fresh.state).pending, 0);
    EXPECT_EQ(C_VCDLineCrossing::loadState(fresh.state).time, 0u);
}

TEST(LineDetector, RefusedPointCounts) {
    // Direction 1 differs from the 0 in the refused payloads, so a partly applied payload would
    // show.
    C_VCDLineCrossing d = makeLine(0, 1);
    for (std::size_t n : {0u, 1u, 17u}) {
        // The payloads are complete for their point count, so it is the count that gets them
        // refused and not a missing byte.
        std::vector<std::pair<std::int32_t, std::int32_t>> points(n, {100, 100});
        Payload p = linePayload(9, 0, 0, 0, points);
        EXPECT_FALSE(d.decodeSettings(p.data(), p.size())) << n;
        EXPECT_EQ(d.detectorId(), 5);
        EXPECT_EQ(d.direction(), 1);
    }
    Payload two = linePayload(9, 0, 0, 0, {{0, 0}, {100, 100}});
    EXPECT_TRUE(d.decodeSettings(two.data(), two.size()));
    EXPECT_EQ(d.detectorId(), 9);
}

TEST(LineDetector, TransformWithoutMappingLeavesNoLine) {
    const ptzPosition drawn{100, 200, 300, 0};
    Payload p = linePayload(5, 0, 0, 0, bentLine, true, drawn);
    C_VCDLineCrossing d;
    ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
    ShiftTransform shift;
    // The vertical part moves from x = 50 to 70, so the path from 60 to 80 crosses it and the one
    // from 40 to 60, over the old place, no longer does.
    shift.dx = 20;  // the vertical part at x = 70
    d.rescale(100, 100, ptzPosition{1, 200, 300, 0}, &shift, false);
    EXPECT_EQ(d.crossing(60, 20, 80, 20), 1);
    EXPECT_EQ(d.crossing(40, 20, 60, 20), 0);
    ShiftTransform none;
    // A failed mapping must empty the line and not keep the previous one. The path below passes
    // both x = 50 and x = 70, so a line left at either place would raise an event.
    none.validMapping = false;
    d.rescale(100, 100, ptzPosition{2, 200, 300, 0}, &none, false);
    EXPECT_EQ(d.geometry().currentCount, 0u);
    ScriptedObject o;
    o.reset(d);
    RecordingSink sink;
    o.drive(d, &sink, {at(0, 40, 20), at(40, 60, 20), at(80, 80, 20)});
    EXPECT_TRUE(sink.events.empty());
}
