/*
 * Queries a C_VCDWorldState through its geometry, read and fill interfaces and checks the answers
 * against values worked out by hand. A test first puts detectors, objects or frame records into
 * the state, then asks through one of the interface references, which all refer to the same
 * object. Per-object detector results are written straight into the object's state block, so a
 * query can be checked without running the detector. Tests that compare trace text must start the
 * capture before the query that writes it. Refused ids and zero divisors are covered beside the
 * ordinary answers, since callers get false, 0 or a null pointer there and no other signal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/scene/world_state_fakes.h"

namespace {

// The references are bound in declaration order, so world has to stay the first member. Each test
// gets a fresh fixture, hence an empty state.
class WorldStateQueries : public ::testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        // ASSERT ends SetUp here if the world is not ready, and the test body is then not run.
        ASSERT_TRUE(world.ready());
        // The expected pixel positions and relative sizes in the tests are computed from this 704
        // x 576 resolution. Tests that need a missing resolution set it to 0 x 0 themselves.
        ws.setResolution(704, 576);
    }
    void TearDown() override { traceLogTest::reset(); }

    World world;
    C_VCDWorldState& ws = *world.ws;
    C_VCDGeometryComponentIfc& geometry = ws;
    I_VCDReadWorldState& reader = ws;
};

// Ids are chosen with gaps and at the upper end of the tables, so iteration has to skip empty
// places and still reach the last one.
TEST_F(WorldStateQueries, EveryKindIteratesItsIdsAndRefusesIdsOutsideItsTable) {
    ASSERT_NE(ws.addArea(FakeArea({3})), nullptr);
    ASSERT_NE(ws.addArea(FakeArea({32})), nullptr);
    ASSERT_NE(ws.addMotion(FakeMotion({1})), nullptr);
    ASSERT_NE(ws.addMotion(FakeMotion({7})), nullptr);
    ASSERT_NE(ws.addFlow(FakeFlow({32})), nullptr);
    ASSERT_NE(ws.addCrowd(FakeCrowd({16})), nullptr);
    C_VCDHSVDetector colour;
    std::uint8_t reference[hsvBinCount] = {};
    reference[5] = 100;
    ASSERT_TRUE(colour.configure(2, 8000, 0, reference));
    ASSERT_NE(ws.addColour(colour), nullptr);

    // Member function pointers let one loop put the same checks to five kinds. The limit is the
    // highest id of the kind's table: 16 for crowds, 32 for the others.
    struct Kind {
        const char* name;
        std::uint32_t (C_VCDGeometryComponentIfc::*first)() const;
        std::uint32_t (C_VCDGeometryComponentIfc::*next)(std::uint32_t) const;
        bool (C_VCDGeometryComponentIfc::*valid)(std::uint32_t) const;
        std::vector<std::uint32_t> ids;
        std::uint32_t limit;
    };
    const Kind kinds[] = {
        {"area",
         &C_VCDGeometryComponentIfc::firstArea,
         &C_VCDGeometryComponentIfc::nextArea,
         &C_VCDGeometryComponentIfc::isValidArea,
         {3, 32},
         32},
        {"colour",
         &C_VCDGeometryComponentIfc::firstColour,
         &C_VCDGeometryComponentIfc::nextColour,
         &C_VCDGeometryComponentIfc::isValidColour,
         {2},
         32},
        {"motion",
         &C_VCDGeometryComponentIfc::firstMotion,
         &C_VCDGeometryComponentIfc::nextMotion,
         &C_VCDGeometryComponentIfc::isValidMotion,
         {1, 7},
         32},
        {"flow",
         &C_VCDGeometryComponentIfc::firstFlow,
         &C_VCDGeometryComponentIfc::nextFlow,
         &C_VCDGeometryComponentIfc::isValidFlow,
         {32},
         32},
        {"crowd",
         &C_VCDGeometryComponentIfc::firstCrowd,
         &C_VCDGeometryComponentIfc::nextCrowd,
         &C_VCDGeometryComponentIfc::isValidCrowd,
         {16},
         16},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        std::vector<std::uint32_t> seen;
        // Id 0 means "none" and ends the iteration, which works because valid ids start at 1. For
        // areas the walk gives 3, then 32, then 0.
        for (std::uint32_t i = (geometry.*k.first)(); i != 0; i = (geometry.*k.next)(i)) seen.push_back(i);
        EXPECT_EQ(seen, k.ids);
        EXPECT_EQ((geometry.*k.next)(k.ids.back()), 0u);
        EXPECT_FALSE((geometry.*k.valid)(0));
        // The first id past the table is 17 for crowds and 33 for the other kinds.
        EXPECT_FALSE((geometry.*k.valid)(k.limit + 1));
        // The largest id would wrap to 0 if a range check added one to it.
        EXPECT_FALSE((geometry.*k.valid)(0xFFFFFFFFu));
        for (std::uint32_t id : k.ids) EXPECT_TRUE((geometry.*k.valid)(id));
    }
}

// All four detectors share id 4 but carry different values, so an answer taken from the wrong
// kind's table shows up as a wrong number. The area's answers are its value 100 plus a different
// offset per query, which also tells the queries apart.
TEST_F(WorldStateQueries, DetectorAnswersComeFromTheDetectorOfTheId) {
    FakeBehaviour b;
    b.id = 4;
    b.value = 100;
    ASSERT_NE(ws.addArea(FakeArea(b)), nullptr);
    b.value = 1;
    ASSERT_NE(ws.addMotion(FakeMotion(b)), nullptr);
    b.value = 2;
    ASSERT_NE(ws.addFlow(FakeFlow(b)), nullptr);
    b.value = 3;
    ASSERT_NE(ws.addCrowd(FakeCrowd(b)), nullptr);

    std::uint32_t word = 0;
    EXPECT_TRUE(geometry.areaSettingWord(4, word));
    EXPECT_EQ(word, 101u);
    // Presetting 9 shows that a refused query leaves the caller's variable as it was.
    word = 9;
    EXPECT_FALSE(geometry.areaSettingWord(5, word));
    EXPECT_EQ(word, 9u);
    EXPECT_EQ(geometry.areaFlagWord(4), 102u);
    EXPECT_EQ(geometry.areaSizeWord(4), 103u);
    EXPECT_EQ(geometry.objectsInArea(4), 104u);
    EXPECT_EQ(geometry.areaFlagWord(5), 0u);
    EXPECT_EQ(geometry.areaDebounce(4), 105u);
    EXPECT_EQ(geometry.areaDebounce(5), 0u);
    const std::int32_t box[4] = {100, 0, 7, 0};
    // The same box gets opposite answers from the two box tests, so swapping the calls would be
    // noticed.
    EXPECT_TRUE(geometry.isBoxInsideAreaTopLeft(4, box));
    EXPECT_FALSE(geometry.isBoxInsideArea(4, box));
    EXPECT_FALSE(geometry.isBoxInsideAreaTopLeft(5, box));

    EXPECT_EQ(geometry.motionLevel(4), 1u);
    EXPECT_EQ(geometry.motionLevel(3), 0u);
    EXPECT_EQ(geometry.flowLevel(4), 2u);
    EXPECT_EQ(geometry.crowdAlarm(4), 3u);
    // Alarm and level differ for the same crowd, 3 against 53, so one cannot stand in for the
    // other.
    EXPECT_EQ(geometry.crowdLevel(4), 53u);
    EXPECT_EQ(geometry.crowdLevel(17), 0u);

    std::uint32_t words[8] = {};
    // The output needs room for 8 words. With 7 the call is refused before anything is written, as
    // the zero in words[0] shows.
    EXPECT_FALSE(geometry.flowDirections(4, words, 7));
    EXPECT_EQ(words[0], 0u);
    EXPECT_FALSE(geometry.flowDirections(5, words, 8));
    EXPECT_TRUE(geometry.flowDirections(4, words, 8));
    EXPECT_EQ(words[0], 20u);
    // Looking at the last word as well as the first shows that the fill reaches the end of the
    // array.
    EXPECT_EQ(words[7], 27u);
}

// The square spans 10 to 20 on both axes. Left and top edges belong to the area, the right edge
// does not, so two areas sharing an edge do not both claim a point on it. Counting the upright
// edges strictly to the right of the point gives 1 at x = 10 (inside), 0 at x = 20 and 2 at x = 5
// (both outside).
TEST_F(WorldStateQueries, PointsAreInsideAnAreaByTheCrossingCount) {
    FakeArea square({6});
    const std::int32_t xs[] = {10, 20, 20, 10};
    const std::int32_t ys[] = {10, 10, 20, 20};
    std::copy(xs, xs + 4, square.polygon.currentX);
    std::copy(ys, ys + 4, square.polygon.currentY);
    square.polygon.currentCount = 4;
    ASSERT_NE(ws.addArea(square), nullptr);
    FakeArea line({7});
    // A polygon of one point encloses nothing, so even a valid area id answers false.
    line.polygon.currentCount = 1;
    ASSERT_NE(ws.addArea(line), nullptr);

    struct Case {
        std::uint32_t area;
        std::int32_t x, y;
        bool inside;
    };
    for (const Case& c :
         {Case{6, 15, 15, true}, Case{6, 10, 15, true}, Case{6, 20, 15, false}, Case{6, 5, 15, false},
          Case{6, 15, 25, false}, Case{6, 15, 10, true}, Case{7, 0, 0, false}, Case{8, 15, 15, false}}) {
        EXPECT_EQ(geometry.isInsideArea(c.area, c.x, c.y), c.inside) << c.area << " " << c.x << "," << c.y;
    }
}

// Detector state lies in one byte block per object, and the queries read it from there. The second
// number given to each fake is the size of its slice: the area takes bytes 0 to 23, loitering 24
// to 87, and the group starts at 24 + 64 = 88. Changing a size means moving the slice pointers
// below.
TEST_F(WorldStateQueries, ObjectQueriesReadTheReportedSideAndTheDetectorsTimes) {
    ASSERT_NE(ws.addArea(FakeArea({2, 24, 0})), nullptr);
    ASSERT_NE(ws.addLoitering(FakeLoitering({3, 64, 0})), nullptr);
    ASSERT_NE(ws.addGroup(FakeGroup({1, 408, 0})), nullptr);
    C_VCDObjectState* o = world.objectAt(5, 1000);
    ASSERT_NE(o, nullptr);
    std::uint8_t* block = ws.stateBlock(o);
    std::uint8_t* areaSlice = block;
    std::uint8_t* loiterSlice = block + 24;
    std::uint8_t* groupSlice = block + 88;

    // Side (byte 0) inside, reported side (byte 1) not yet.
    areaSlice[0] = 1;
    EXPECT_FALSE(geometry.objectInArea(2, o));
    EXPECT_FALSE(geometry.objectInsideArea(2, o));
    areaSlice[1] = 1;
    EXPECT_TRUE(geometry.objectInArea(2, o));
    EXPECT_TRUE(geometry.objectInsideArea(2, o));
    // Area 3 is within the table but was not added, while 33 lies past its end.
    EXPECT_FALSE(geometry.objectInArea(3, o));
    EXPECT_FALSE(geometry.objectInArea(33, o));

    struct Case {
        std::uint32_t start;
        bool loitering;
        bool grouped;
    };
    // The start time is compared with tick 1000. Loitering accepts a start equal to it, but a
    // group needs a duration above 0, so 1000 gives true and false. A start in the future, 1001,
    // counts for neither.
    for (const Case& c : {Case{999, true, true}, Case{1000, true, false}, Case{1001, false, false}}) {
        // The slice is raw bytes, so the start time is copied in with memcpy instead of through a
        // cast pointer.
        std::memcpy(loiterSlice, &c.start, 4);
        std::memcpy(groupSlice, &c.start, 4);
        EXPECT_EQ(geometry.isLoitering(3, o), c.loitering) << c.start;
        EXPECT_EQ(geometry.isInGroup(1, o), c.grouped) << c.start;
    }
    EXPECT_FALSE(geometry.isLoitering(2, o));
    EXPECT_FALSE(geometry.isInGroup(9, o));  // groups stop at 8

    // A copy outside the maps has no state.
    C_VCDObjectState copy = *o;
    EXPECT_FALSE(geometry.objectInArea(2, &copy));
    EXPECT_FALSE(geometry.isLoitering(3, &copy));

    traceLogTest::capture();
    std::uint32_t start = 900;
    std::memcpy(loiterSlice, &start, 4);
    std::memcpy(groupSlice, &start, 4);
    EXPECT_TRUE(geometry.isLoitering(3, o));
    EXPECT_TRUE(geometry.isInGroup(1, o));
    // The duration is 1000 - 900 = 100. Comparing the whole text also fixes the order and number
    // of trace lines.
    EXPECT_EQ(traceLogTest::captured(),
              "5 Loitering start 3: time: 900 pos: [1,2 - 3,4] 10,30 -> true\n"
              "5 Group start 1: time: 900 pos: 10,30 -> duration 100\n");
}

// The age is the current time minus the object's time and must lie between 0 and 499. At 10499 it
// is 499 and the object is current, at 10500 it is 500 and it is not, and at 9999 it is -1, which
// is refused too.
TEST_F(WorldStateQueries, AnObjectIsCurrentForUpTo499Ticks) {
    C_VCDObjectState* o = world.objectAt(1, 10000);
    ASSERT_NE(o, nullptr);
    struct Case {
        std::uint32_t now;
        bool current;
    };
    for (const Case& c : {Case{10000, true}, Case{10499, true}, Case{10500, false}, Case{9999, false}}) {
        *ws.currentTimeBuffer() = c.now;
        EXPECT_EQ(reader.isObjectCurrent(o), c.current) << c.now;
    }
    EXPECT_FALSE(reader.isObjectCurrent(nullptr));
    // Capture starts after the loop, which has already asked once with a negative age, so the text
    // holds a single warning.
    traceLogTest::capture();
    *ws.currentTimeBuffer() = 9990;
    EXPECT_FALSE(reader.isObjectCurrent(o));
    EXPECT_EQ(traceLogTest::captured(),
              "WARNING: diff is negative: -10 current time: 9990 object time 10000 object id: 1\n");
    *ws.currentTimeBuffer() = 10100;
    // At 10100 the object is 100 ticks old and therefore counts as being on screen.
    EXPECT_EQ(geometry.objectsOnScreen(), 1u);
}

// Frame units divide the full width and height into 32768 parts whatever the resolution. Pixel 88
// of 704 becomes 88 * 32768 / 704 = 4096.
TEST_F(WorldStateQueries, TheNearestObjectAndTheObjectAtAPointInFrameUnits) {
    std::uint32_t id = 77;
    EXPECT_FALSE(reader.nearestObject(0, 0, id));  // no object at all
    // The id keeps its old value when nothing is found.
    EXPECT_EQ(id, 77u);
    ASSERT_NE(world.objectAt(1, 100, 88, 72), nullptr);    // (4096, 4096) in frame units
    ASSERT_NE(world.objectAt(2, 100, 616, 504), nullptr);  // (28672, 28672)
    EXPECT_TRUE(reader.nearestObject(5000, 5000, id));
    EXPECT_EQ(id, 1u);
    // On each axis 20000 is 15904 away from object 1 but 8672 from object 2.
    EXPECT_TRUE(reader.nearestObject(20000, 20000, id));
    EXPECT_EQ(id, 2u);

    C_VCDObjectState* o = ws.getObject(2);
    o->left = 100;
    o->top = 100;
    o->right = 200;
    o->bottom = 150;
    // 704 x + 16384 over 32768: 4608 -> 99.5 -> 99; 4632 -> 100.
    EXPECT_FALSE(reader.objectAt(4608, 6000, id));
    // The left edge itself belongs to the box. The y value 6000 converts to pixel 105, between top
    // 100 and bottom 150, so x alone decides both cases.
    EXPECT_TRUE(reader.objectAt(4632, 6000, id));
    EXPECT_EQ(id, 2u);

    ws.setResolution(0, 0);
    // Both objects still exist, but without a resolution their pixels cannot be related to frame
    // units.
    EXPECT_FALSE(reader.nearestObject(5000, 5000, id));
}

// Two measures of the box are in use. Aspect ratio and box area count both border pixels, giving
// 20 x 40, so 2.0 and 800. Relative width and height take the plain difference, 19 and 39.
TEST_F(WorldStateQueries, PropertyFormulasAnswerZeroWhereADivisorIsZero) {
    C_VCDObjectState o{};
    o.left = 10;
    o.top = 20;
    o.right = 29;
    o.bottom = 59;
    o.area = 7040;
    o.classConfidence = 255;
    o.headValue = -3;
    o.classValue = 6;
    EXPECT_FLOAT_EQ(geometry.aspectRatio(&o), 2.0f);
    EXPECT_FLOAT_EQ(geometry.boxArea(&o), 800.0f);
    EXPECT_FLOAT_EQ(geometry.relativeArea(&o), 7040.0f / (704 * 576));
    EXPECT_FLOAT_EQ(geometry.relativeHeight(&o), 39.0f / 576);
    EXPECT_FLOAT_EQ(geometry.relativeWidth(&o), 19.0f / 704);
    // The confidence is stored as 0 to 255 and reported as a percentage.
    EXPECT_FLOAT_EQ(geometry.classConfidence(&o), 100.0f);
    EXPECT_FLOAT_EQ(geometry.headValue(&o), -3.0f);
    EXPECT_FLOAT_EQ(geometry.classValue(&o), 6.0f);
    EXPECT_FLOAT_EQ(geometry.viewedAreaFirst(&o), 0.0f);

    // Motion 160 / 16 px right and 120 / 16 px down over 3600 ticks.
    o.sumDx = 160;
    o.sumDy = 120;
    o.sumTicks = 3600;
    EXPECT_FLOAT_EQ(geometry.relativeSpeed(&o), 0.0f);  // not valid yet
    o.velocityValid = 1;
    // 200 is the length of the summed motion, the root of 160² + 120².
    EXPECT_FLOAT_EQ(geometry.relativeSpeed(&o), static_cast<float>(200 * 935.5 / (3600.0 * 704)));
    const double scale = ws.calibration().perspectiveScale(0, 0);
    EXPECT_FLOAT_EQ(geometry.speed(&o), static_cast<float>(200 * scale * 0.08583069 / 3600));
    o.velocityPresent = 1;
    o.velocity = 96;
    // A velocity marked present takes precedence over the one computed from the sums. It is stored
    // in 1/64 steps: 96 / 64 = 1.5.
    EXPECT_FLOAT_EQ(geometry.speed(&o), 1.5f);
    o.viewedArea[0] = 250;
    o.viewedArea[1] = 120;
    o.viewedArea[2] = 175;
    o.viewedAreaPresent[0] = o.viewedAreaPresent[1] = o.viewedAreaPresent[2] = 1;
    // Stored values are hundredths, so 250 reads as 2.5. The third one serves as the object
    // height.
    EXPECT_FLOAT_EQ(geometry.viewedAreaFirst(&o), 2.5f);
    EXPECT_FLOAT_EQ(geometry.viewedAreaSecond(&o), 1.2f);
    EXPECT_FLOAT_EQ(geometry.objectHeight(&o), 1.75f);
    // Without the stored height, the value is derived from the pixel height 39 and both
    // calibration scales, divided by 2^32.
    o.viewedAreaPresent[2] = 0;
    const double p = ws.calibration().perspectiveScale(0, 0);
    const double v = ws.calibration().verticalScale(0, 0);
    EXPECT_FLOAT_EQ(geometry.objectHeight(&o), static_cast<float>(39 * p * v / 4294967296.0));

    // The stored velocity must be switched off first, otherwise speed would not reach the division
    // by the tick sum.
    o.velocityPresent = 0;
    o.sumTicks = 0;
    EXPECT_FLOAT_EQ(geometry.speed(&o), 0.0f);
    EXPECT_FLOAT_EQ(geometry.relativeSpeed(&o), 0.0f);
    // The width including both borders is now right - left + 1 = 0, the divisor of the aspect
    // ratio.
    o.right = o.left - 1;
    EXPECT_FLOAT_EQ(geometry.aspectRatio(&o), 0.0f);
    ws.setResolution(0, 0);
    EXPECT_FLOAT_EQ(geometry.relativeArea(&o), 0.0f);
    EXPECT_FLOAT_EQ(geometry.relativeHeight(&o), 0.0f);
    EXPECT_FLOAT_EQ(geometry.relativeWidth(&o), 0.0f);
}

// Left is 0, and the angle grows through down (90) and right (180) to up (270). The y axis points
// downwards.
TEST_F(WorldStateQueries, DirectionIsMeasuredFromLeftwardsInTheAnalyticsDegrees) {
    struct Case {
        std::int32_t dx, dy;
        double degrees;
    };
    // Dividing by 3.1415 instead of pi makes rightwards about 180.0053 degrees. The tolerance of
    // 0.001 is tight enough to notice if the exact constant were used.
    const double k = 57.29746936176985;  // 180 / 3.1415
    const double pi = std::acos(-1.0);
    for (const Case& c : {Case{-10, 0, 0}, Case{0, 10, pi / 2 * k}, Case{10, 0, pi * k}, Case{0, -10, 360 - pi / 2 * k},
                          Case{-10, -10, 360 - pi / 4 * k}}) {
        C_VCDObjectState o{};
        o.sumDx = c.dx;
        o.sumDy = c.dy;
        EXPECT_NEAR(geometry.direction(&o), c.degrees, 1e-3) << c.dx << "," << c.dy;
    }
}

TEST_F(WorldStateQueries, ClassAndPresenceTests) {
    C_VCDObjectState o{};
    // Mask 0 fits an object without class bits. Once classMask is 4, the same question is answered
    // false.
    EXPECT_TRUE(geometry.hasClass(&o, 0));
    EXPECT_FALSE(geometry.hasClass(&o, 4));
    o.classMask = 0x4;
    o.classHistory = 0x6;
    struct Case {
        std::uint32_t mask;
        bool has, had;
    };
    // The present mask is 4 and the history 6, so bit 2 was seen earlier but no longer holds. Mask
    // 9 shares no bit with either.
    for (const Case& c : {Case{0, false, false}, Case{4, true, true}, Case{2, false, true}, Case{9, false, false}}) {
        EXPECT_EQ(geometry.hasClass(&o, c.mask), c.has) << c.mask;
        EXPECT_EQ(geometry.hadClass(&o, c.mask), c.had) << c.mask;
    }
    o.classValue = 3;
    o.classConfidence = 50;
    o.subclassValue = 700;
    // Both ends of a range are included, as a score of 50 in 50 to 60 and a subclass of 700 in 700
    // to 700 show. The class has to match as well, however wide the range is.
    EXPECT_TRUE(geometry.hasClassWithScore(&o, 3, 50, 60));
    EXPECT_FALSE(geometry.hasClassWithScore(&o, 3, 51, 60));
    EXPECT_FALSE(geometry.hasClassWithScore(&o, 2, 0, 255));
    EXPECT_TRUE(geometry.hasSubclassInRange(&o, 3, 700, 700));
    EXPECT_FALSE(geometry.hasSubclassInRange(&o, 3, 701, 800));

    EXPECT_FALSE(geometry.hasVelocity(&o));
    o.velocityValid = 1;
    EXPECT_TRUE(geometry.hasVelocity(&o));
    // Direction needs no flag of its own: velocityValid enables both answers.
    EXPECT_TRUE(geometry.hasDirection(&o));
    EXPECT_FALSE(geometry.hasColourHistogram(&o));
    o.colourState = 3;
    EXPECT_TRUE(geometry.hasColourHistogram(&o));
    o.globalPositionPresent = 1;
    o.globalPosition.x = 1.5f;
    o.globalPosition.y = -2.5f;
    EXPECT_FLOAT_EQ(geometry.globalPositionX(&o), 1.5f);
    EXPECT_FLOAT_EQ(geometry.globalPositionY(&o), -2.5f);
}

// Number n stands for bit n - 1, so the word 0x80000001 holds 1 and 32.
TEST_F(WorldStateQueries, DebouncedAndAlarmBitsCountFromOne) {
    C_VCDObjectState o{};
    o.alarmWord = 0x80000001u;
    o.previousAlarmWord = 0x2;
    o.trajectoryCount = 1;
    EXPECT_TRUE(geometry.objectDebouncedState(&o, 1));
    EXPECT_TRUE(geometry.objectDebouncedState(&o, 32));
    // Bits 0 and 31 are set on purpose. On a processor that takes shift counts modulo 32, an
    // unchecked 0 or 33 would land on one of them and answer true.
    EXPECT_FALSE(geometry.objectDebouncedState(&o, 0));
    EXPECT_FALSE(geometry.objectDebouncedState(&o, 33));
    // Fewer than 2 points: the previous word is the current one.
    EXPECT_TRUE(geometry.previousObjectDebouncedState(&o, 1));
    // With two points the previous word 0x2 is used, which holds number 2 and not 1.
    o.trajectoryCount = 2;
    EXPECT_FALSE(geometry.previousObjectDebouncedState(&o, 1));
    EXPECT_TRUE(geometry.previousObjectDebouncedState(&o, 2));

    EXPECT_FALSE(geometry.alarmFlag(255));
    EXPECT_FALSE(geometry.alarmFlag(1));
}

// There are 16 records, numbered from 1. A name field takes 63 characters and the terminator, and
// a longer name is cut, not refused.
TEST_F(WorldStateQueries, NameRecordsHoldAtMost63Characters) {
    const std::string long64(64, 'x');
    EXPECT_TRUE(geometry.setCounterName(1, long64.c_str()));
    EXPECT_EQ(std::string(geometry.counterName(1)), std::string(63, 'x'));
    EXPECT_EQ(reader.counterRecord(1)->valueA, 0xFFFFFFFFu);  // the text never runs into value A
    // The length argument ends the copy after 3 characters although the text goes on.
    EXPECT_TRUE(geometry.setCounterNameText(3, "abcdef", 3));
    EXPECT_STREQ(geometry.counterName(3), "abc");
    EXPECT_FALSE(geometry.setCounterName(0, "a"));
    EXPECT_FALSE(geometry.setCounterName(17, "a"));
    EXPECT_EQ(geometry.counterName(17), nullptr);
    EXPECT_EQ(reader.counterRecord(0), nullptr);

    // Record 2 has no name, so the iteration goes from 1 to 3 and ends with 0.
    EXPECT_EQ(geometry.firstCounterName(), 1u);
    EXPECT_EQ(geometry.nextCounterName(1), 3u);
    EXPECT_EQ(geometry.nextCounterName(3), 0u);
    // The answer is the id itself or 0, not a plain flag. counterNameIndex, in contrast, checks
    // just the range and accepts the unnamed record 16.
    EXPECT_EQ(geometry.counterNameValid(3), 3u);
    EXPECT_EQ(geometry.counterNameValid(2), 0u);
    EXPECT_EQ(geometry.counterNameIndex(16), 16u);
    EXPECT_EQ(geometry.counterNameIndex(17), 0u);

    EXPECT_TRUE(geometry.registerTask(3, 12, 2));
    EXPECT_EQ(geometry.counterValueA(3), 12u);
    EXPECT_EQ(geometry.counterValueB(3), 2u);
    EXPECT_TRUE(geometry.setCounterValueASigned(4, -5));
    EXPECT_EQ(geometry.counterValueASigned(4), -5);
    EXPECT_FALSE(geometry.setCounterValueB(0, 1));
    // Outside the table the value reads as 0, whereas an untouched record holds 0xFFFFFFFF.
    EXPECT_EQ(geometry.counterValueA(20), 0u);
    EXPECT_EQ(geometry.counterValueBSigned(20), 0);
    // A null name is accepted and empties the field.
    EXPECT_TRUE(geometry.setCounterName(1, nullptr));
    EXPECT_STREQ(geometry.counterName(1), "");
}

// The terminator has to fit as well, so 7999 characters is the longest script.
TEST_F(WorldStateQueries, AScriptOf8000BytesIsRefused) {
    const std::string text(7999, 's');
    EXPECT_TRUE(geometry.setScript(text.c_str(), 7999));
    EXPECT_EQ(std::string(geometry.script()), text);
    traceLogTest::capture();
    const std::string tooLong(8000, 't');
    EXPECT_FALSE(geometry.setScript(tooLong.c_str(), 8000));
    // A refused script also removes the one stored before. Callers cannot count on the old text
    // surviving a failed call.
    EXPECT_STREQ(geometry.script(), "");
    EXPECT_EQ(traceLogTest::captured(), "Script too large 8000\n");
    // Storing a text first makes sure the empty result below comes from the null call.
    EXPECT_TRUE(geometry.setScript("abc", 3));
    EXPECT_TRUE(geometry.setScript(nullptr, 0));
    EXPECT_STREQ(geometry.script(), "");
}

// The second argument picks the word, 1 for object states and 2 for simple states, and the id sets
// bit id - 1. Id 16 gives 0x8000. Id 17 does not fit in 16 bits and kind 3 does not exist, so
// neither changes anything.
TEST_F(WorldStateQueries, ExternalStatesAndRequiredTypes) {
    geometry.markExternal(1, 1);
    geometry.markExternal(16, 2);
    geometry.markExternal(17, 1);
    geometry.markExternal(2, 3);
    EXPECT_EQ(geometry.externalObjectStates(), 0x0001);
    EXPECT_EQ(geometry.externalSimpleStates(), 0x8000);

    C_KivTypes types;
    types.flags.hsvHistogramm = 1;
    types.flags.globalPosData = 1;
    geometry.setRequiredTypes(types);
    EXPECT_TRUE(ws.presentHsvHistogramm());
    EXPECT_TRUE(ws.presentGlobalPosData());
    EXPECT_FALSE(ws.presentYra());
}

// isSimilarToColour counts from 0 and colourFlag takes the id, so index 2 and id 3 mean the same
// detector. Mixing them up asks a neighbouring detector.
TEST_F(WorldStateQueries, ColourQueriesUseTheDetectorByIdOrByZeroBasedIndex) {
    std::uint8_t reference[hsvBinCount] = {};
    reference[40] = 100;
    C_VCDHSVDetector d;
    ASSERT_TRUE(d.configure(3, 8000, 0, reference));
    ASSERT_NE(ws.addColour(d), nullptr);
    C_VCDObjectState* o = world.objectAt(1, 100);
    ASSERT_NE(o, nullptr);

    EXPECT_FALSE(geometry.isSimilarToColour(2, o));  // no histogram yet
    std::memcpy(o->colourHistogram, reference, sizeof reference);
    o->colourState = 3;
    EXPECT_TRUE(geometry.isSimilarToColour(2, o));   // id 3
    EXPECT_FALSE(geometry.isSimilarToColour(3, o));  // id 4: none
    // Adding one to this index wraps to 0, which is no detector id.
    EXPECT_FALSE(geometry.isSimilarToColour(0xFFFFFFFFu, o));

    // The histogram already matches, but colourFlag reports the stored result of an evaluation, so
    // it stays false until evaluateObject has run. isSimilarToColour compares at the time of the
    // call.
    EXPECT_FALSE(geometry.colourFlag(3, o));
    EXPECT_EQ(ws.evaluateObject(1), 1);
    EXPECT_TRUE(geometry.colourFlag(3, o));
    EXPECT_FALSE(geometry.colourFlag(2, o));

    std::uint8_t bin = 0;
    EXPECT_TRUE(geometry.hsvToBin(0, 100, 100, bin));
    std::int32_t h = -1, s = -1, v = -1;
    EXPECT_TRUE(geometry.binToHsv(bin, h, s, v));
    EXPECT_FALSE(geometry.binToHsv(192, h, s, v));
}

// The fill side hands out pointers into the state itself, so a write through them is seen by the
// readers without a further call.
TEST_F(WorldStateQueries, TheFillAndReadSidesShareTheFramesRecords) {
    I_VCDFillWorldState& fill = ws;
    fill.setFrameObjectCount(12);
    // 12 set and one added through the pointer make the 13 expected below.
    ++*fill.frameObjectCount();
    EXPECT_EQ(geometry.updatedObjectCount(), 13u);
    fill.setFrameFaceCount(2);
    EXPECT_EQ(*fill.frameFaceCount(), 2u);
    std::uint32_t* sync = fill.syncWord();
    sync[1] = 0x55;
    std::uint32_t flags = 0;
    // The flags come from the second sync word and are both returned and written to the argument.
    EXPECT_EQ(reader.fireAlarmFlags(flags), 0x55u);
    EXPECT_EQ(flags, 0x55u);
    fill.domeInfo()->zoom = 300;
    EXPECT_EQ(ws.domeInfo()->zoom, 300);
    EXPECT_EQ(geometry.frameWidth(), 704);
    EXPECT_EQ(reader.height(), 576);
    ws.setTrajectoryFlag(1);
    EXPECT_EQ(reader.trajectoryFlag(), 1);
    EXPECT_EQ(geometry.perspectiveScale(10, 10), ws.calibration().perspectiveScale(10, 10));
    EXPECT_EQ(geometry.verticalScale(10, 10), ws.calibration().verticalScale(10, 10));
}

}  // namespace
