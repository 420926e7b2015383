/*
 * These tests check a detector that raises an alarm when enough blocks of a motion map are moving.
 * A scene supplies the map, the clock and optional fields; evaluateFrame() reads all three, so a
 * test sets them before each call. The blocks of the field are counted, their share is compared
 * with the limits, separate regions are checked for size, and the result goes through a hold rule
 * that delays the alarm by the field's debounce. The hold rule and the conversion of size limits
 * to blocks are also tested alone, as plain calculations.
 */
#include "common/share/vcd/detectors/motion_detector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "map_detector_testing.h"
#include "support/out_of_memory.h"

namespace {

using detector_testing::Payload;
using map_testing::MapScene;

// Region sizes are in 1/25600 of the frame, so the defaults of 0 and 25600 set no limit.
Payload motionPayload(std::uint16_t id, std::uint16_t field, std::uint8_t minimum, std::uint8_t maximum,
                      std::uint16_t minimumSize = 0, std::uint16_t maximumSize = 25600) {
    Payload p;
    p.u16(id).u16(field).u8(minimum).u8(maximum).u16(minimumSize).u16(maximumSize);
    return p;
}

// The framework builds a new fixture for each test, so maps, fields and detectors never carry over
// from one test to another.
class MotionDetector : public ::testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        ASSERT_TRUE(scene.ready());
    }
    void TearDown() override { traceLogTest::reset(); }

    // A detector decoded from the payload and queued in the world state.
    C_VCDMotionDetector* add(const Payload& p) {
        // This local detector is gone when the function returns. Tests must use the returned
        // pointer, which is the one the world state hands back; it is null when the payload is
        // refused.
        C_VCDMotionDetector d(&scene.ws(), scene.ws().motionMap());
        if (!d.decodeSettings(p.data(), p.size())) return nullptr;
        return static_cast<C_VCDMotionDetector*>(scene.ws().addMotion(d));
    }

    MapScene scene;
};

TEST(HoldRule, StartsHoldsAndFollowsTheStart) {
    struct Step {
        bool condition;
        std::uint32_t now;
        bool alarm;
        std::uint32_t start;
    };
    struct Case {
        const char* name;
        std::uint32_t hold;
        std::vector<Step> steps;
    };
    // The alarm is raised once now - start reaches the hold. Past twice the hold the start is
    // moved up to now - hold: at 2001 it becomes 1001, at 3000 the difference is 1999 and it
    // stays, at 3002 it becomes 2002. After a step back to 100 the start is 100 and the raised
    // alarm stays up, also at 900. In the last case 4 - 0xFFFFFFA0 is 100 in 32 bits, exactly the
    // hold.
    const Case cases[] = {
        {"hold 0 raises at once", 0, {{true, 500, true, 500}, {true, 900, true, 900}, {false, 1000, false, 900}}},
        {"alarm once the hold time passed",
         1000,
         {{true, 0, false, 0}, {true, 999, false, 0}, {true, 1000, true, 0}, {true, 2000, true, 0}}},
        {"start moves to now - hold past twice the hold",
         1000,
         {{true, 0, false, 0}, {true, 2001, true, 1001}, {true, 3000, true, 1001}, {true, 3002, true, 2002}}},
        {"a false condition clears, the next true starts again",
         1000,
         {{true, 0, false, 0}, {true, 1500, true, 0}, {false, 1600, false, 0}, {true, 1700, false, 1700},
          {true, 2700, true, 1700}}},
        {"time running backwards starts again",
         1000,
         {{true, 5000, false, 5000}, {true, 6000, true, 5000}, {true, 100, true, 100}, {true, 900, true, 100}}},
        {"the difference wraps with the clock",
         100,
         {{true, 0xFFFFFFA0u, false, 0xFFFFFFA0u}, {true, 0x00000004u, true, 0xFFFFFFA0u}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDHoldRule rule;
        for (const Step& s : c.steps) {
            rule.update(s.condition, s.now, c.hold);
            EXPECT_EQ(rule.alarm, s.alarm) << "at " << s.now;
            EXPECT_EQ(rule.active, s.condition) << "at " << s.now;
            // The start has a meaning only while the condition holds, so the start values listed
            // for false steps are not compared.
            if (s.condition) {
                EXPECT_EQ(rule.start, s.start) << "at " << s.now;
            }
        }
    }
}

TEST_F(MotionDetector, DecodesTheSettingsAndTheShortForm) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool ok;
        std::uint16_t id, field;
        std::uint8_t minimum, maximum;
        std::uint16_t minimumSize, maximumSize;
    };
    // Values are big-endian, so 0x1F, 0x40 is 8000. A maximum share that is not above the minimum
    // becomes 100. Ten bytes are the full form and six the short one; the nine-byte payload is
    // refused as a whole and leaves the defaults.
    const Case cases[] = {
        {"full", {0, 3, 0, 7, 20, 80, 0, 100, 0x1F, 0x40}, true, 3, 7, 20, 80, 100, 8000},
        {"maximum not above minimum", {0, 3, 0, 7, 50, 50, 0, 0, 0x64, 0}, true, 3, 7, 50, 100, 0, 25600},
        {"short form takes the default sizes", {0, 2, 0, 0, 10, 0}, true, 2, 0, 10, 100, 0, 25600},
        {"cut short", {0, 2, 0, 0, 10, 0, 0, 1, 0}, false, 0, 0, 0, 100, 0, 25600},
        {"too short", {0, 2, 0}, false, 0, 0, 0, 100, 0, 25600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDMotionDetector d(&scene.ws(), scene.ws().motionMap());
        EXPECT_EQ(d.decodeSettings(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())), c.ok);
        EXPECT_EQ(d.detectorId(), c.id);
        EXPECT_EQ(d.field(), c.field);
        EXPECT_EQ(d.minimumShare(), c.minimum);
        EXPECT_EQ(d.maximumShare(), c.maximum);
        EXPECT_EQ(d.minimumSize(), c.minimumSize);
        EXPECT_EQ(d.maximumSize(), c.maximumSize);
    }
}

// Ten blocks of row 0 form the field; 20 % of them is two blocks.
TEST_F(MotionDetector, TwoMovingBlocksOfATenBlockFieldStartTheHoldAndOneDoesNot) {
    ASSERT_NE(scene.addField(1, 0, 256, 0, 0, 160, 16), nullptr);
    C_VCDMotionDetector* d = add(motionPayload(4, 1, 20, 100));
    ASSERT_NE(d, nullptr);
    struct Case {
        std::uint32_t insideField;
        std::uint32_t outsideField;
        bool active;
    };
    // Two of ten blocks are exactly 20 % and are enough. Blocks outside the field add nothing: 1
    // inside with 5 outside stays inactive.
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {1, 5, false}, {2, 0, true}, {10, 0, true}, {3, 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.insideField << " in, " << c.outsideField << " out");
        scene.setGrid(map_testing::kColumns, map_testing::kRows);
        scene.moveBlocks(0, 0, c.insideField, 1);
        // Blocks outside the field are filled from row 1 on, since the field is in row 0.
        for (std::uint32_t i = 0; i < c.outsideField; ++i) scene.motion()->cells[1 + i / 16][i % 16] = 1;
        // The clock stands still over all cases, so the hold time can never pass and the level
        // stays 0.
        scene.at(1000);
        d->evaluateFrame();
        EXPECT_EQ(d->blockField().blocks(), 10u);
        EXPECT_EQ(d->activeBlocks(), c.insideField);
        EXPECT_EQ(d->hold().active, c.active);
        // The field's debounce of one second is the hold time.
        EXPECT_EQ(d->level(), 0u);
    }
}

TEST_F(MotionDetector, TheFieldsDebounceIsTheHoldTime) {
    ASSERT_NE(scene.addField(1, 0, 256, 0, 0, 160, 16), nullptr);
    C_VCDMotionDetector* d = add(motionPayload(4, 1, 20, 100));
    ASSERT_NE(d, nullptr);
    scene.moveBlocks(0, 0, 3, 1);
    const std::uint32_t hold = map_testing::debounceTicks(256);
    ASSERT_EQ(hold, 90000u);
    // The condition first holds at 10000, so the alarm is due at 100000 and must still be clear
    // one tick before that.
    const std::uint32_t times[] = {10000, 10000 + hold - 1, 10000 + hold};
    const std::uint32_t levels[] = {0, 0, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        scene.at(times[i]);
        d->evaluateFrame();
        EXPECT_EQ(d->level(), levels[i]) << times[i];
        // The world state, asked by detector id, must report the same level as the detector.
        EXPECT_EQ(scene.ws().motionLevel(4), levels[i]);
    }
    EXPECT_EQ(d->blockField().holdTime(), hold);
}

TEST_F(MotionDetector, WithoutAFieldEveryBlockCountsAndAHoldOfZeroRaisesAtOnce) {
    struct Case {
        std::uint16_t field;
        std::uint32_t moving;
        std::uint8_t minimum, maximum;
        std::uint32_t level;
    };
    // 128 blocks: 10 % is 12.8 blocks, 50 % is 64.
    const Case cases[] = {
        {0, 13, 10, 50, 1},  {0, 12, 10, 50, 0}, {0, 64, 10, 50, 1}, {0, 65, 10, 50, 0},
        {9, 13, 10, 50, 1},  // an unknown field is the whole image
        {0, 1, 0, 0, 1},     // no minimum: any moving block; maximum 0 stands for 100
        {0, 0, 0, 100, 0},   // nothing moves: never
    };
    std::uint16_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << ", " << c.moving << " moving");
        // Each case adds a detector under a new id, and only that one is evaluated. There is no
        // field to give a debounce, so a single evaluation is enough for the alarm.
        C_VCDMotionDetector* d = add(motionPayload(id++, c.field, c.minimum, c.maximum));
        ASSERT_NE(d, nullptr);
        scene.setGrid(map_testing::kColumns, map_testing::kRows);
        for (std::uint32_t i = 0; i < c.moving; ++i) scene.motion()->cells[i / 16][i % 16] = 1;
        scene.at(77);
        d->evaluateFrame();
        EXPECT_EQ(d->blockField().blocks(), 128u);
        EXPECT_EQ(d->level(), c.level);
    }
}

// The field covers y 12..36: row 0 below its centre, row 1 whole, row 2 only
// at its top.
TEST_F(MotionDetector, EachTriggerOptionTestsItsPartOfTheBlock) {
    struct Case {
        std::uint8_t option;
        std::uint32_t blocks;
        bool unknown;
    };
    // The field spans all 16 columns, so 16, 32 and 48 blocks mean one, two or three rows. An
    // unknown option takes no block at all and writes a message.
    const Case cases[] = {{0, 16, false}, {1, 16, false}, {2, 48, false},
                          {3, 48, false}, {4, 32, false}, {5, 0, true}};
    std::uint16_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << int{c.option});
        // The log is cleared for each case, so a message found below belongs to the option being
        // tested.
        traceLogTest::reset();
        traceLogTest::capture();
        // Field and detector share the id, which ties each detector to the field of its own case.
        ASSERT_NE(scene.addField(id, c.option, 0, 0, 12, 256, 36), nullptr);
        C_VCDMotionDetector* d = add(motionPayload(id, id, 0, 100));
        ++id;
        ASSERT_NE(d, nullptr);
        scene.at(5);
        d->evaluateFrame();
        EXPECT_EQ(d->blockField().blocks(), c.blocks);
        EXPECT_EQ(traceLogTest::captured().find("Unknown Filed option 5\n") != std::string::npos, c.unknown);
    }
}

TEST_F(MotionDetector, TheFieldIsBuiltAgainWhenTheGridChanges) {
    ASSERT_NE(scene.addField(1, 0, 0, 0, 0, 128, 128), nullptr);
    C_VCDMotionDetector* d = add(motionPayload(2, 1, 0, 100));
    ASSERT_NE(d, nullptr);
    d->evaluateFrame();
    EXPECT_EQ(d->blockField().blocks(), 64u);  // 8 x 8 of the 16 x 8 blocks
    // Blocks of 32 pixels: 4 x 4 of them lie in the left half.
    scene.setGrid(8, 4, 32);
    d->evaluateFrame();
    EXPECT_EQ(d->blockField().blocks(), 16u);
    // An offset grid of 16-pixel blocks from x 64: 4 columns of 8 rows.
    scene.setGrid(map_testing::kColumns, map_testing::kRows);
    // The offset is set after setGrid(), which writes 0 to it. The columns then start at x = 64,
    // and the field ends at 128.
    scene.motion()->extent3 = 64;
    d->evaluateFrame();
    EXPECT_EQ(d->blockField().blocks(), 32u);
}

TEST(MotionRegionLimits, AreMeasuredInBlocksWithoutOverflow) {
    struct Case {
        std::uint64_t frameArea;
        std::uint32_t size;
        std::uint32_t blockArea;
        std::uint32_t minimum;
        std::uint32_t maximum;
    };
    // The limit in pixels is the frame area times the size over 25600. The minimum is rounded down
    // to whole blocks and the maximum up: 4055.04 pixels are 15.84 blocks, giving 15 and 16. Half
    // a block gives 0 and 1. 405504 * 25600 is about 1.04e10, so the product needs 64 bits.
    const Case cases[] = {
        // 704 x 576 with 16 x 16 blocks: 1584 blocks; A x 25600 is above 2^32.
        {704 * 576, 25600, 256, 1584, 1584},
        {704 * 576, 256, 256, 15, 16},  // 1 %: 4055.04 pixels
        {704 * 576, 0, 256, 0, 0},
        {1920 * 1080, 25600, 64, 32400, 32400},
        {256 * 128, 100, 256, 0, 1},  // 128 pixels: half a block
        {256 * 128, 200, 256, 1, 1},
        {256 * 128, 1000, 0, 1280, 1280},  // a grid without block size counts pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameArea << " " << c.size << " " << c.blockArea);
        EXPECT_EQ(motionMinimumBlocks(c.frameArea, c.size, c.blockArea), c.minimum);
        EXPECT_EQ(motionMaximumBlocks(c.frameArea, c.size, c.blockArea), c.maximum);
    }
}

// 256 x 128 pixels, blocks of 256 pixels: a size of 200 (1/25600 of the
// frame) is 256 pixels, one block.
TEST_F(MotionDetector, AMovingRegionMustLieWithinTheSizeLimits) {
    struct Case {
        const char* name;
        std::uint16_t minimumSize, maximumSize;
        std::vector<std::uint32_t> regions;  // sizes of separate moving regions in row 0, 2, 4, ...
        std::uint32_t level;
    };
    // A size of 600 is 3 blocks and 800 is 4. One region within the limits is enough, so 2 and 4
    // raise the alarm. Regions are judged one by one: with 2 and 5 neither fits.
    const Case cases[] = {
        {"3 to 4 blocks, region of 3", 600, 800, {3}, 1},
        {"3 to 4 blocks, region of 5", 600, 800, {5}, 0},
        {"3 to 4 blocks, regions of 2 and 5", 600, 800, {2, 5}, 0},
        {"3 to 4 blocks, regions of 2 and 4", 600, 800, {2, 4}, 1},
        {"at least 6 blocks, region of 5", 1200, 25600, {5}, 0},
        {"at least 6 blocks, region of 6", 1200, 25600, {6}, 1},
        {"no limits, a single block", 0, 25600, {1}, 1},
    };
    std::uint16_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDMotionDetector* d = add(motionPayload(id++, 0, 0, 100, c.minimumSize, c.maximumSize));
        ASSERT_NE(d, nullptr);
        // The limits in blocks depend on the frame size, which the detector learns here.
        d->rescale(map_testing::kWidth, map_testing::kHeight, ptzPosition{}, nullptr, false);
        scene.setGrid(map_testing::kColumns, map_testing::kRows);
        std::uint32_t row = 0;
        for (std::uint32_t size : c.regions) {
            scene.moveBlocks(0, row, size, 1);
            // An empty row between them keeps the regions from touching and being taken as one.
            row += 2;
        }
        // The map is shared through the world state, so a search for regions must not leave marks
        // in it. The copy is taken by value before the evaluation.
        VCDMotionMap before = *scene.motion();
        d->evaluateFrame();
        EXPECT_EQ(d->level(), c.level);
        // The world state's map is left as it was.
        EXPECT_EQ(std::memcmp(before.cells, scene.motion()->cells, sizeof before.cells), 0);
    }
}

TEST_F(MotionDetector, RegionsDoNotJoinAcrossTheRightEdgeOfTheGrid) {
    // Limits 2 to 3 blocks: a region of 2 at the end of row 0 and one of 2 at
    // the start of row 1 are two regions of 2, not one of 4.
    C_VCDMotionDetector* d = add(motionPayload(1, 0, 0, 100, 400, 600));
    ASSERT_NE(d, nullptr);
    d->rescale(map_testing::kWidth, map_testing::kHeight, ptzPosition{}, nullptr, false);
    scene.moveBlocks(14, 0, 2, 1);
    scene.moveBlocks(0, 1, 2, 1);
    d->evaluateFrame();
    EXPECT_EQ(d->level(), 1u);
    EXPECT_EQ(d->minimumBlocks(), 2u);
    EXPECT_EQ(d->maximumBlocks(), 3u);
}

TEST_F(MotionDetector, WithoutWorldOrMapTheAlarmStaysClear) {
    Payload p = motionPayload(1, 0, 0, 100);
    for (bool withWorld : {false, true}) {
        // The first round has a map but no world state, the second a world state but no map.
        // Blocks are moving in both, so the clear alarm does not come from an empty map.
        C_VCDMotionDetector d(withWorld ? &scene.ws() : nullptr, withWorld ? nullptr : scene.ws().motionMap());
        ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
        scene.moveBlocks(0, 0, 4, 4);
        d.evaluateFrame();
        EXPECT_EQ(d.level(), 0u);
    }
}

// Everything that allocates here is the world state the detectors live in.
TEST(MotionFlowCrowdMemory, AWorldStateWithMapDetectorsGivesEveryBlockBack) {
    std::uint64_t runs = 0;
    // The function is run repeatedly with allocations failing. It captures nothing and builds
    // everything locally, so each early return destroys what was built so far. A null or false
    // result at any step means that memory ran out there, and true is returned only when the alarm
    // was really raised.
    EXPECT_TRUE(oom::sweep([] {
        MapScene scene;
        if (!scene.ready()) return false;
        if (scene.addField(1, 0, 0, 0, 0, 128, 128) == nullptr) return false;
        C_VCDMotionDetector d(&scene.ws(), scene.ws().motionMap());
        Payload p = motionPayload(1, 1, 0, 100);
        if (!d.decodeSettings(p.data(), p.size())) return false;
        C_VCDMotionDetectorIfc* copy = scene.ws().addMotion(d);
        if (copy == nullptr) return false;
        scene.moveBlocks(0, 0, 2, 2);
        copy->evaluateFrame();
        return scene.ws().motionLevel(1) == 1;
    }, {}, &runs));
    EXPECT_GT(runs, 1u);  // some run had an allocation fail
}

}  // namespace

// The count of moving blocks in the field agrees with a cell by cell count,
// over grids whose columns are no multiple of eight and with cells set
// beyond the used ones.
TEST_F(MotionDetector, CountsTheMovingBlocksOfTheFieldCellByCell) {
    struct Case {
        std::uint32_t columns, rows, block;
    };
    // Widths of 13, 37 and 127 leave a rest after groups of eight, and a 1 x 1 grid has nothing
    // but the rest.
    const Case cases[] = {{16, 8, 16}, {13, 7, 16}, {1, 1, 16}, {37, 19, 4}, {127, 3, 2}, {128, 128, 2}};
    ASSERT_NE(scene.addField(1, 0, 0, 4, 4, 200, 100), nullptr);
    std::uint16_t id = 2;
    std::uint32_t seed = 12345;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows << " blocks of " << c.block);
        C_VCDMotionDetector* d = add(motionPayload(id++, 1, 0, 100));
        ASSERT_NE(d, nullptr);
        scene.setGrid(c.columns, c.rows, c.block);
        // The whole array is filled, beyond the used columns and rows too, so a count that runs
        // past the grid would come out too high.
        for (auto& row : scene.motion()->cells) {
            for (auto& cell : row) {
                // A fixed seed and unsigned arithmetic, which wraps by definition, give the same
                // cells in every run.
                seed = seed * 1103515245u + 12345u;
                // About a third of the cells can be set, and with differing byte values, so a
                // count that adds up the values or looks for 1 would fail.
                cell = (seed >> 16) % 3 == 0 ? static_cast<std::uint8_t>(seed >> 24) : 0;
            }
        }
        scene.at(9);
        d->evaluateFrame();
        std::uint32_t expected = 0;
        for (std::uint32_t r = 0; r < c.rows; ++r) {
            for (std::uint32_t col = 0; col < c.columns; ++col) {
                // Membership is taken from the detector's own field, so this checks the counting
                // and not which blocks belong to the field.
                if (scene.motion()->cells[r][col] != 0 && d->blockField().contains(col, r)) ++expected;
            }
        }
        // An empty field would make both counts 0 and the comparison below worthless.
        EXPECT_GT(d->blockField().blocks(), 0u);
        EXPECT_EQ(d->activeBlocks(), expected);
    }
}
