/*
 * Checks how decoded object records end up in the table and what is worked out from them
 * afterwards. Packets go through the fixture into processObjects, which fills the table and the
 * path map, or into processObjectExtension, which only updates records already in the table, so an
 * object has to be fed before its extension. The later tests skip the packets and set shapes,
 * label positions or boxes directly to exercise the label anchor, the label smoothing and the hit
 * test. Smoothing runs on a replaced clock that the test moves by hand.
 */
#include "common/overlay/objects/object_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/overlay/objects/object_packets.h"
#include "support/vcd_packet_builder.h"

namespace {

using namespace overlaytest;

constexpr ObjectColours kColours{0xFF00FF00, 0xFFFF0000, 0xFF0000FF};
constexpr Time64 kFrameTime = 900000;

// One table and one path map shared by both calls, so an extend() acts on what an earlier feed()
// stored. colour and keep default to 0, which leaves the colour choice to the flags.
struct Fixture {
    ObjectTable table;
    ObjectPaths paths;
    void feed(const Bytes& packet, std::uint32_t colour = 0, std::uint32_t keep = 0) {
        processObjects(table, paths, packet.data(), static_cast<std::uint32_t>(packet.size()), colour, keep, kColours,
                       kFrameTime);
    }
    void extend(const Bytes& packet) {
        processObjectExtension(table, packet.data(), static_cast<std::uint32_t>(packet.size()));
    }
};

TEST(ObjectTable, FlagsChooseSegmentAndColour) {
    struct Case {
        std::uint8_t flags;
        std::uint32_t colour;
        std::uint32_t keep;
        std::uint8_t segment;
        std::uint32_t wantColour;
    };
    // Bit 0x80 picks segment 1 and bit 0x40 picks segment 2; with both set, 0xC0, the 0x40 bit
    // wins. The segment depends on the flags alone: the last two rows stay in segment 2 whatever
    // colour comes out.
    const Case cases[] = {
        {0x00, 0, 0, 0, kColours.object},
        {0x80, 0, 0, 1, kColours.secondColour},
        {0x40, 0, 0, 2, kColours.alarm},
        {0xC0, 0, 0, 2, kColours.alarm},
        // An effect's colour replaces the flag colour; kept, it wins over the alarm too.
        {0x00, 0xFF123456, 0, 0, 0xFF123456},
        {0x40, 0xFF123456, 1, 2, 0xFF123456},
        {0x40, 0xFF123456, 0, 2, kColours.alarm},
    };
    for (const Case& c : cases) {
        // A new fixture for each row keeps total() at 1 and makes at(0) the record of this row.
        Fixture f;
        const VCDObjectProperties shape = box(10, 10, 30, 40);
        f.feed(objectPacket(7, c.flags, &shape), c.colour, c.keep);
        ASSERT_EQ(f.table.total(), 1u) << int(c.flags);
        EXPECT_EQ(f.table.count(c.segment), 1u) << int(c.flags);
        const ObjectRecord* r = f.table.at(0);
        EXPECT_EQ(r->segment, c.segment);
        EXPECT_EQ(r->colour, c.wantColour) << int(c.flags);
        EXPECT_EQ(r->flags, c.flags);
        EXPECT_EQ(r->hasShape, 1);
        EXPECT_EQ(r->currentShape.box.x1, 30);
    }
}

TEST(ObjectTable, RecordsAreFoundInSegmentOrderAndReused) {
    ObjectTable t;
    ASSERT_NE(t.appendObject(1, 0x40, 0, kColours), nullptr);
    ASSERT_NE(t.appendObject(2, 0x00, 0, kColours), nullptr);
    ASSERT_NE(t.appendObject(3, 0x80, 0, kColours), nullptr);
    ASSERT_EQ(t.total(), 3u);
    // Appended as 1, 2, 3, but the index runs through segment 0, then 1, then 2. The flags 0x40,
    // 0x00 and 0x80 therefore give the order 2, 3, 1.
    EXPECT_EQ(t.at(0)->id, 2u);
    EXPECT_EQ(t.at(1)->id, 3u);
    EXPECT_EQ(t.at(2)->id, 1u);
    EXPECT_EQ(t.at(3), nullptr);
    // These values are left in the record of segment 0 on purpose. clear() keeps the capacity, so
    // the next append to that segment gets used storage and has to reset it.
    t.at(0)->labelX = 55;
    t.at(0)->alarmLatch = 1;
    t.clear();
    EXPECT_EQ(t.total(), 0u);
    EXPECT_EQ(t.capacity(0), 1u);
    ObjectRecord* again = t.appendObject(9, 0, 0, kColours);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->labelX, 0);
    EXPECT_EQ(again->alarmLatch, 0);
    EXPECT_EQ(again->id, 9u);
}

TEST(ObjectTable, AFullSegmentDropsFurtherObjectsOfThatSegmentOnly) {
    ObjectTable t;
    for (std::uint32_t i = 0; i < ObjectTable::maxSegmentRecords; ++i) {
        ASSERT_NE(t.appendObject(i, 0, 0, kColours), nullptr);
    }
    // Segment 0 is full here. Flag 0x40 leads to segment 2, which still has room, so the total
    // ends one above the limit of a single segment.
    EXPECT_EQ(t.appendObject(5000, 0, 0, kColours), nullptr);
    EXPECT_NE(t.appendObject(5001, 0x40, 0, kColours), nullptr);
    EXPECT_EQ(t.total(), ObjectTable::maxSegmentRecords + 1);
}

TEST(ObjectTable, ObjectPacketSubTags) {
    Fixture f;
    const VCDObjectProperties shape = box(10, 10, 30, 40);
    // Path of three points (-3, 5), (-1, 4), (6, 4).
    const Bytes path = vcdtest::BitPacker()
                           .bits(0x00000064, 32).bits(0, 2).bits(3, 4).bits(0, 2).bits(static_cast<std::uint32_t>(-3), 4)
                           .bits(5, 4).bits(2, 16).bits(2, 4).bits(static_cast<std::uint32_t>(-1), 4).bits(7, 4).bits(0, 4)
                           .take();
    f.feed(objectPacket(21, VCD_OBJECT_IDLE, &shape,
                        {classTag(3, 77),
                         {VCD_ObjectVideoSourceTag, {7, 0x80}},
                         {VCD_ObjectPathTag, path},
                         {VCD_ObjectDetectorInfoTag, {0, 0, 0, 5, 9, 0, 0, 0x12, 0x34}}},
                        0xABCD));
    ASSERT_EQ(f.table.total(), 1u);
    const ObjectRecord& r = *f.table.at(0);
    EXPECT_EQ(r.extraId, 0xABCDu);
    EXPECT_EQ(r.objectClass, 3);
    EXPECT_EQ(r.videoSource, 7);
    // The first four payload bytes read big-endian, 0, 0, 0, 5; the 9 after them replaces the 77
    // that the class tag had set.
    EXPECT_EQ(r.detectorInfo, 5u);
    EXPECT_EQ(r.classValue, 9);  // the detector info's type, read after the class
    EXPECT_EQ(r.alarmLatch, 0);
    ASSERT_EQ(f.paths.count(21), 1u);
    const ObjectPath& p = f.paths.at(21);
    EXPECT_EQ(p.remainingTicks, 14);
    EXPECT_EQ(p.frameTime, kFrameTime);
    ASSERT_EQ(p.points.size(), 3u);
    // Points after the first are stored as differences: (-3, 5) plus (2, -1) is (-1, 4), and plus
    // (7, 0) is (6, 4).
    EXPECT_FLOAT_EQ(p.points[2].x, 6.0f);
    // The box around the path points: x runs from -3 to 6, so w is 9, and y from 4 to 5, so h is
    // 1. Both are plain differences, not pixel counts.
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 4);
    EXPECT_EQ(p.w, 9);
    EXPECT_EQ(p.h, 1);
}

TEST(ObjectTable, APacketThatDoesNotDecodeChangesNothing) {
    Fixture f;
    // Three bytes do not even hold the four-byte id that an extension starts with.
    const Bytes cut{0, 0, 0};
    f.feed(cut);
    EXPECT_EQ(f.table.total(), 0u);
    f.extend(cut);
    EXPECT_EQ(f.table.total(), 0u);
}

TEST(ObjectTable, ClassEightLatchesUntilTheThirtyFourthExtension) {
    Fixture f;
    const VCDObjectProperties shape = box(10, 10, 30, 40);
    f.feed(objectPacket(5, 0, &shape, {classTag(8)}));
    ObjectRecord& r = *f.table.at(0);
    ASSERT_EQ(r.alarmLatch, 1);
    ASSERT_EQ(r.latchCountdown, 100);
    // The motion tag carries no class, so these extensions count the latch down without setting it
    // again. Each one takes 3 off: 100 - 33 * 3 leaves 1, and the next one ends the latch.
    const Bytes ext = extensionPacket(5, {{VCD_ObjectMotionTag, {0, 1, 0, 2}}});
    for (int i = 0; i < 33; ++i) {
        f.extend(ext);
    }
    EXPECT_EQ(r.latchCountdown, 1);
    EXPECT_EQ(r.alarmLatch, 1);
    f.extend(ext);
    EXPECT_EQ(r.alarmLatch, 0);
}

TEST(ObjectTable, ExtensionShapesDependOnTheClassReadBeforeThem) {
    const VCDObjectProperties shape = box(10, 10, 30, 40);
    const VCDObjectProperties other = box(50, 60, 70, 80);
    const SubTag shapeTag{VCD_ObjectCurrentPolygonShapeTag, shapePayload(other)};
    struct Case {
        const char* name;
        std::vector<SubTag> subTags;
        std::uint8_t latch;
        std::uint8_t shapeLatch;
        std::int32_t extensionX0;
    };
    // Sub-tags take effect in the order they are read. A shape counts only after class 8 or class
    // 2 in the same extension, and each class sets its own latch. The first row also shows that
    // class 8 in an extension does not latch by itself, unlike in an object record. 0xFFFF is the
    // x0 of an extension shape that was not filled.
    const Case cases[] = {
        {"shape before any class", {shapeTag, classTag(8)}, 0, 0, 0xFFFF},
        {"class 8 then shape", {classTag(8), shapeTag}, 1, 0, 50},
        {"class 2 then shape", {classTag(2), shapeTag}, 0, 1, 50},
        {"class 5 then shape", {classTag(5), shapeTag}, 0, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.feed(objectPacket(5, 0, &shape));
        f.extend(extensionPacket(5, c.subTags));
        const ObjectRecord& r = *f.table.at(0);
        EXPECT_EQ(r.alarmLatch, c.latch) << c.name;
        EXPECT_EQ(r.extensionShapeLatch, c.shapeLatch) << c.name;
        EXPECT_EQ(r.extensionShape.box.x0, c.extensionX0) << c.name;
    }
}

TEST(ObjectTable, AnExtensionForAnUnknownObjectIsIgnored) {
    Fixture f;
    const VCDObjectProperties shape = box(10, 10, 30, 40);
    f.feed(objectPacket(5, 0, &shape));
    // Class and shape would set the latch if the id matched; the table holds only 5, so record 5
    // has to stay as it was.
    f.extend(extensionPacket(6, {classTag(8), {VCD_ObjectCurrentPolygonShapeTag, shapePayload(shape)}}));
    EXPECT_EQ(f.table.at(0)->alarmLatch, 0);
    EXPECT_EQ(f.table.at(0)->objectClass, 0);
}

TEST(LabelAnchor, Cases) {
    struct Case {
        const char* name;
        VCDObjectProperties shape;
        std::int32_t width;
        std::int32_t x;
        std::int32_t y;
    };
    // Sets the box and the start but adds neither points nor chain codes, so the anchor has to
    // come from the box.
    const auto boxOnly = [](std::int32_t x0, std::int32_t x1, std::int32_t startY) {
        VCDObjectProperties s;
        initVCDObjectProperties(s);
        s.box = {x0, 0, x1, 50};
        s.start = {x0, startY};
        return s;
    };
    VCDObjectProperties chain;
    initVCDObjectProperties(chain);
    chain.box = {20, 10, 40, 30};
    chain.start = {20, 20};
    chain.codes[0] = 0x11;  // (21, 19), (22, 18)
    chain.codes[1] = 0x19;  // (23, 17), then 9 does not move
    // Each byte holds two steps, so a count of 4 covers codes[0] and codes[1].
    chain.codeCount = 4;
    VCDObjectProperties leftward = chain;
    leftward.codes[0] = 0x44;  // moves left: never better
    // The second byte copied from chain is still 0x19; the count of 2 keeps the walk from reaching
    // it.
    leftward.codeCount = 2;
    // The anchor ends one pixel left of the chosen point and two below it. For the box 10 to 60,
    // 80 % of the width gives 10 + 40 = 50, hence x 49, and start y 30 gives 32. The polygon
    // corner (80, 40) gives (79, 42). The chain walk ends at its best point (23, 17), giving (22,
    // 19), while the leftward chain stays at its start (20, 20) and gives (19, 22).
    const Case cases[] = {
        {"box only: 80 % of the width", boxOnly(10, 60, 30), 176, 49, 32},
        {"box only, near the left edge", boxOnly(0, 4, 30), 176, 4, 32},
        {"box only, held off the right edge", boxOnly(10, 100, 30), 100, 50, 32},
        {"labelY at least 10", boxOnly(10, 60, 3), 176, 49, 10},
        {"polygon: upper right corner", polygon({{40, 40}, {80, 40}, {80, 60}, {40, 60}}), 176, 79, 42},
        {"chain code walk", chain, 176, 22, 19},
        {"chain code that never improves", leftward, 176, 19, 22},
    };
    for (const Case& c : cases) {
        ObjectRecord r;
        r.currentShape = c.shape;
        labelAnchor(r, c.width);
        EXPECT_EQ(r.labelX, c.x) << c.name;
        EXPECT_EQ(r.labelY, c.y) << c.name;
    }
}

// At namespace scope because the clock functions take no arguments and need somewhere to read the
// time from. With a frequency of 1000, one unit is a millisecond.
std::int64_t gClock = 0;
std::int64_t clockNow() { return gClock; }
std::int64_t clockFrequency() { return 1000; }

TEST(SmoothLabel, MovesOverTwoTenthsOfASecond) {
    gClock = 0;
    stopwatchTest::setClock(clockNow, clockFrequency);
    ObjectRecord r;
    r.labelX = 100;
    r.labelY = 50;
    smoothLabel(r, false, 176);  // nothing smoothed yet: on the anchor
    EXPECT_EQ(r.smoothX, 100);
    EXPECT_EQ(r.smoothY, 50);
    r.labelX = 200;
    r.labelY = 150;
    // Half of the 0.2 s has passed, so the label is halfway: x from 100 to 200 is at 150, y from
    // 50 to 150 at 100.
    gClock += 100;
    smoothLabel(r, false, 176);
    EXPECT_EQ(r.smoothX, 150);
    EXPECT_EQ(r.smoothY, 100);
    gClock += 100;
    smoothLabel(r, false, 176);
    EXPECT_EQ(r.smoothX, 200);
    EXPECT_EQ(r.smoothY, 150);
    // Past 0.2 s: on the anchor, and the clock starts again.
    r.labelX = 300;
    // Now 250 ms after the start, so the label jumps to 300. The next 100 ms count from here,
    // which puts it halfway between 300 and 400, at 350.
    gClock += 50;
    smoothLabel(r, false, 176);
    EXPECT_EQ(r.smoothX, 300);
    r.labelX = 400;
    gClock += 100;
    smoothLabel(r, false, 176);
    EXPECT_EQ(r.smoothX, 350);
    // force puts it on the anchor at once.
    r.labelX = 10;
    smoothLabel(r, true, 176);
    EXPECT_EQ(r.smoothX, 10);
    // Gives the stopwatch its own clock back, so that later tests do not run on gClock.
    stopwatchTest::reset();
}

TEST(HitTest, Cases) {
    ObjectTable t;
    const auto add = [&](std::uint32_t id, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        ObjectRecord* r = t.appendObject(id, 0, 0, kColours);
        // Leaves only the lambda on failure; the test itself goes on.
        ASSERT_NE(r, nullptr);
        r->currentShape.box = {x0, y0, x1, y1};
    };
    add(1, 10, 10, 20, 20);
    add(2, 15, 15, 40, 40);
    add(3, 100, 100, 110, 110);
    add(4, 100, 100, 110, 110);
    struct Case {
        std::int32_t x;
        std::int32_t y;
        std::uint32_t id;  // 0: none
    };
    // Inside several boxes, the one whose nearest border is farthest wins. At (17, 17) that
    // distance is 3 in box 1 and 2 in box 2, so 1 is hit; at (20, 20) it is 0 against 5, so 2 is
    // hit. Outside, a distance of 1 still hits and 2 does not.
    const Case cases[] = {
        {21, 12, 1},    // 1 pixel outside, nothing contains it
        {22, 12, 0},    // 2 pixels outside
        {17, 17, 1},    // inside both: the border farthest away
        {19, 38, 2},    // inside one
        {20, 20, 2},    // on 1's corner, inside 2: deeper in 2
        {111, 105, 3},  // equal boxes, 1 outside: the first
        {105, 105, 3},  // equal boxes, inside both: the first
    };
    for (const Case& c : cases) {
        const ObjectRecord* r = hitTest(t, c.x, c.y);
        EXPECT_EQ(r == nullptr ? 0u : r->id, c.id) << c.x << "," << c.y;
    }
}

}  // namespace
