/*
 * Feeds hand-made polar flow maps to C_VCDFlowDetector and checks which blocks match, when the
 * alarm level is raised and how a direction is learned. FlowSettings is encoded as a big-endian
 * payload, decoded by a detector and registered with the scene's world state through add(). A test
 * then writes block codes into the scene's map, sets the time with at() and calls evaluateFrame,
 * which updates the level, the matched count and the map's alarm bits. The sector arithmetic, the
 * speed classes and the choice of the best sector are also tested on their own, without a scene.
 */
#include "common/share/vcd/detectors/flow_detector.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "map_detector_testing.h"

namespace {

using detector_testing::Payload;
using map_testing::MapScene;

// The defaults give sector 16 with 2 sectors either side, all four speed classes, no second
// direction and, with period 0, no learning.
struct FlowSettings {
    std::uint16_t id = 1;
    std::uint16_t field = 0;
    std::uint8_t angle1 = 0, tolerance1 = 12, angle2 = 0, tolerance2 = 0;
    std::uint16_t low = 0, high = 40;
    std::uint8_t minimum = 10, maximum = 100;
    std::uint16_t period = 0;

    // The order and widths are those decodeSettings reads, 16 bytes in all; a field moved here
    // would be decoded as another one.
    Payload payload() const {
        Payload p;
        p.u16(id).u16(field).u8(angle1).u8(tolerance1).u8(angle2).u8(tolerance2);
        p.u16(low).u16(high).u8(minimum).u8(maximum).u16(period);
        return p;
    }
};

// Block code: bit 7 says that the block has flow, bits 5 and 6 hold the length class and bits 0 to
// 4 the sector. code(8, 2) is 0x80 + 0x40 + 8 = 0xC8. A class above 3 or a sector above 31 would
// spill into the neighbouring bits.
std::uint8_t code(std::uint32_t sector, std::uint32_t lengthClass, bool flow = true) {
    return static_cast<std::uint8_t>((flow ? 0x80 : 0) | lengthClass << 5 | sector);
}

// The alarm bits are packed eight columns to a byte, lowest bit first: column 12 is bit 4 of byte
// 1.
bool alarmBit(const VCDPolarMap& map, std::uint32_t column, std::uint32_t row) {
    return ((map.alarmBits[row][column / 8] >> (column % 8)) & 1) != 0;
}

class FlowDetector : public ::testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        ASSERT_TRUE(scene.ready());
    }
    void TearDown() override { traceLogTest::reset(); }

    // Returns the detector that addFlow hands back, since d ends with this call, or null when the
    // settings are refused. Tests must use the returned pointer to see what the world state sees.
    C_VCDFlowDetector* add(const FlowSettings& s) {
        C_VCDFlowDetector d(&scene.ws(), scene.flow());
        Payload p = s.payload();
        if (!d.decodeSettings(p.data(), p.size())) return nullptr;
        return static_cast<C_VCDFlowDetector*>(scene.ws().addFlow(d));
    }

    MapScene scene;
};

TEST_F(FlowDetector, AnglesBecomeSectorsAndASecondDirectionNeedsATolerance) {
    struct Case {
        std::uint8_t angle1, tolerance1, angle2, tolerance2;
        std::uint16_t period;
        std::uint8_t direction1, sectors1, direction2, sectors2;
    };
    // Angles and tolerances count 256 to the turn and 8 to a sector, rounded by adding 4 before
    // the shift. Tolerance 20 gives 24 >> 3 = 3 sectors. Angle 4 gives 8 >> 3 = 1, and (-1 - 16)
    // mod 32 = 15. Angle 255 rounds up to a full turn and so lands on 16, as angle 0 does. A
    // direction of 100 stands for none.
    const Case cases[] = {
        {0, 12, 64, 20, 0, 16, 2, 8, 3},    // a quarter turn apart
        {128, 0, 192, 4, 0, 0, 0, 24, 1},   // (-(132 >> 3) - 16) mod 32 = 0, never negative
        {255, 3, 4, 3, 0, 16, 0, 100, 0},   // tolerance 3: the second direction is unused
        {4, 255, 0, 100, 0, 15, 32, 16, 13},
        {64, 120, 64, 20, 30, 100, 15, 8, 3},  // learned: 100 until known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.angle1} << "/" << int{c.tolerance1} << " " << int{c.angle2} << "/"
                                        << int{c.tolerance2});
        FlowSettings s;
        s.angle1 = c.angle1;
        s.tolerance1 = c.tolerance1;
        s.angle2 = c.angle2;
        s.tolerance2 = c.tolerance2;
        s.period = c.period;
        C_VCDFlowDetector d(&scene.ws(), scene.flow());
        Payload p = s.payload();
        ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
        EXPECT_EQ(d.direction1(), c.direction1);
        EXPECT_EQ(d.tolerance1(), c.sectors1);
        EXPECT_EQ(d.direction2(), c.direction2);
        EXPECT_EQ(d.tolerance2(), c.sectors2);
    }
}

TEST_F(FlowDetector, ASettingsPayloadCutShortIsRefused) {
    FlowSettings s;
    s.id = 9;
    Payload p = s.payload();
    C_VCDFlowDetector d(&scene.ws(), scene.flow());
    EXPECT_FALSE(d.decodeSettings(p.data(), p.size() - 1));
    // A refused payload must not leave its id behind; the same detector then accepts the full
    // payload.
    EXPECT_EQ(d.detectorId(), 0u);
    EXPECT_FALSE(d.decodeSettings(nullptr, 16));
    EXPECT_TRUE(d.decodeSettings(p.data(), p.size()));
    EXPECT_EQ(d.detectorId(), 9u);
}

TEST(FlowSpeedClasses, FollowTheSpeedRange) {
    struct Case {
        std::uint32_t low, high;
        std::uint8_t lowest, highest;
    };
    // The pairs sit on both sides of each step. The highest class goes from 1 to 2 between 19 and
    // 20 and to 3 between 31 and 32; the lowest goes to 2 between 18 and 19 and to 3 between 30
    // and 31. A low of 18 or less gives class 0 when the highest is 3, otherwise 1. A range with
    // low above high gives 1 to 3.
    const Case cases[] = {
        {0, 40, 0, 3},  {18, 32, 0, 3}, {19, 32, 2, 3}, {30, 40, 2, 3}, {31, 40, 3, 3}, {0, 10, 1, 1},
        {5, 19, 1, 1},  {5, 20, 1, 2},  {18, 31, 1, 2}, {19, 25, 2, 2}, {0, 0, 1, 2},   {25, 10, 1, 3},
        {40, 35, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        const C_VCDSpeedClasses k = C_VCDSpeedClasses::of(c.low, c.high);
        EXPECT_EQ(k.lowest, c.lowest);
        EXPECT_EQ(k.highest, c.highest);
    }
}

TEST(FlowSectors, CircularDistanceAndNeighbours) {
    struct Case {
        std::uint32_t a, b, distance;
    };
    // The distance goes the shorter way round the 32 sectors, so 16 is the largest: 5 and 22 are
    // 17 apart one way and 32 - 17 = 15 the other.
    const Case cases[] = {{3, 3, 0}, {0, 30, 2}, {31, 0, 1}, {0, 16, 16}, {5, 21, 16}, {5, 22, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(flow_learning::circularDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
        EXPECT_EQ(flow_learning::circularDistance(c.b, c.a), c.distance) << c.b << " " << c.a;
    }
    EXPECT_EQ(flow_learning::neighbours(15), 0u);
    EXPECT_EQ(flow_learning::neighbours(14), 1u);
    EXPECT_EQ(flow_learning::neighbours(13), 2u);
    // 16 lies past the point where the result falls to 0 and gives 2 again.
    EXPECT_EQ(flow_learning::neighbours(16), 2u);
}

TEST(FlowSectors, TheBestSectorMinimisesTheWeightedDistances) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint64_t>> counts;
        std::uint32_t best;
    };
    // The weights are not the plain distances: with 10 at sectors 4 and 8 those would give 40 for
    // each sector from 4 to 8, and the lowest, 4, would win instead of 6. Nor are they squares,
    // which for 91 at 5 and 37 at 9 would favour sector 6 with 91 + 37 x 9 = 424 over sector 5
    // with 37 x 16 = 592.
    const Case cases[] = {
        {"one peak", {{7, 10}}, 7},
        {"empty: the lowest sector", {}, 0},
        {"a tie takes the lowest", {{4, 10}, {5, 10}}, 4},
        {"two peaks pull towards their middle", {{4, 10}, {8, 10}}, 6},
        {"the heavier side", {{5, 91}, {9, 37}}, 5},
        {"a wide spread beats a narrow peak", {{20, 30}, {10, 20}, {11, 20}, {12, 20}}, 11},
        {"across sector 0", {{31, 50}, {1, 50}}, 0},
        {"large counts are reduced alike", {{5, 91000000000}, {9, 37000000000}}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint64_t h[flow_learning::sectors] = {};
        for (auto [sector, n] : c.counts) h[sector] = n;
        EXPECT_EQ(flow_learning::bestSector(h), c.best);
    }
}

TEST_F(FlowDetector, DirectionAndSpeedClassDecideWhichBlocksMatch) {
    FlowSettings s;
    s.angle1 = 64;  // sector 8, 2 sectors either side
    s.tolerance1 = 12;
    s.angle2 = 192;  // sector 24, 1 sector either side
    s.tolerance2 = 4;
    s.low = 19;  // class 2 only
    s.high = 25;
    C_VCDFlowDetector* d = add(s);
    ASSERT_NE(d, nullptr);
    struct Case {
        std::uint8_t code;
        bool match;
    };
    // A block needs the flow bit, class 2 and a sector within reach of either direction, so 6 to
    // 10 or 23 to 25.
    const Case cases[] = {
        {code(8, 2), true},   {code(8, 2, false), false}, {code(8, 1), false}, {code(8, 3), false},
        {code(10, 2), true},  {code(11, 2), false},       {code(6, 2), true},  {code(5, 2), false},
        {code(25, 2), true},  {code(23, 2), true},        {code(26, 2), false}, {code(16, 2), false},
        {code(0, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(d->matches(c.code), c.match) << std::hex << int{c.code};
}

TEST_F(FlowDetector, TheShareOfMatchingBlocksRaisesTheAlarmWhichMarksThem) {
    FlowSettings s;  // sector 16 within 2, every class, 10 % to 50 % of 128 blocks
    s.maximum = 50;
    C_VCDFlowDetector* d = add(s);
    ASSERT_NE(d, nullptr);
    struct Case {
        std::uint32_t matching;
        std::uint32_t other;  // blocks with flow in sector 0
        std::uint32_t level;
    };
    // 10 % of 128 is 12.8, so 12 blocks are too few and 13 are enough. 50 % is 64, which still
    // counts, while 65 is too many. Flow in other directions does not add to the share.
    const Case cases[] = {{12, 0, 0}, {13, 40, 1}, {64, 0, 1}, {65, 0, 0}, {0, 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.matching << " matching");
        scene.setGrid(map_testing::kColumns, map_testing::kRows);
        for (std::uint32_t i = 0; i < c.matching + c.other; ++i) {
            scene.flow()->cells[i / 16][i % 16] = i < c.matching ? code(17, 2) : code(0, 2);
        }
        scene.at(100);
        d->evaluateFrame();
        EXPECT_EQ(d->matchedBlocks(), c.matching);
        EXPECT_EQ(d->level(), c.level);
        EXPECT_EQ(scene.ws().flowLevel(1), c.level);
        for (std::uint32_t i = 0; i < c.matching + c.other; ++i) {
            // Matching blocks are marked only while the level is 1: with 65 matches the share is
            // too high and no bit is set.
            EXPECT_EQ(alarmBit(*scene.flow(), i % 16, i / 16), c.level == 1 && i < c.matching) << i;
        }
    }
}

TEST_F(FlowDetector, OnlyTheFieldsBlocksCountAndTheLowerEdgeIsNoOptionOfFlow) {
    ASSERT_NE(scene.addField(1, 0, 0, 0, 0, 128, 128), nullptr);  // the left 8 columns
    ASSERT_NE(scene.addField(2, 4, 0, 0, 0, 128, 128), nullptr);
    FlowSettings s;
    s.field = 1;
    // Half of the field's 64 blocks is 32, exactly the number that matches in it. Blocks outside
    // the field must neither count nor be marked.
    s.minimum = 50;
    C_VCDFlowDetector* left = add(s);
    s.id = 2;
    s.field = 2;
    C_VCDFlowDetector* unknown = add(s);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(unknown, nullptr);
    // 40 matching blocks in the right half, 32 in the left.
    for (std::uint32_t r = 0; r < map_testing::kRows; ++r) {
        for (std::uint32_t c = 0; c < map_testing::kColumns; ++c) {
            if (c >= 11 || (c < 8 && r < 4)) scene.flow()->cells[r][c] = code(16, 3);
        }
    }
    // Capturing starts after both detectors are added, so the message looked for comes from
    // evaluating them.
    traceLogTest::capture();
    left->evaluateFrame();
    unknown->evaluateFrame();
    EXPECT_EQ(left->blockField().blocks(), 64u);
    EXPECT_EQ(left->matchedBlocks(), 32u);
    EXPECT_EQ(left->level(), 1u);
    EXPECT_FALSE(alarmBit(*scene.flow(), 12, 0));
    EXPECT_TRUE(alarmBit(*scene.flow(), 0, 0));
    EXPECT_EQ(unknown->blockField().blocks(), 0u);
    // A field without blocks gives level 0, not a share of nothing that passes.
    EXPECT_EQ(unknown->level(), 0u);
    EXPECT_NE(traceLogTest::captured().find("Unknown Filed option 4\n"), std::string::npos);
}

// A constant flow, 91 of the 128 blocks in sector 5 and 37 in sector 9,
// every 3600 ticks; a learning period of 1 (slots of 7500 ticks). The
// minimum learned count is 10 x 1 x 128 x 9 / 8 = 1440: sectors 3..7 gain
// 91 a frame and reach it in the 16th frame.
TEST_F(FlowDetector, LearningConvergesOnAConstantFlow) {
    FlowSettings s;
    s.period = 1;
    C_VCDFlowDetector* d = add(s);
    ASSERT_NE(d, nullptr);
    // i % 10 < 7 holds for 12 x 7 + 7 = 91 of the 128 blocks.
    for (std::uint32_t i = 0; i < 128; ++i) scene.flow()->cells[i / 16][i % 16] = code(i % 10 < 7 ? 5 : 9, 2);
    for (std::uint32_t frame = 0; frame < 200; ++frame) {
        scene.at(frame * 3600);
        d->evaluateFrame();
        if (frame == 0) {
            EXPECT_EQ(d->minimumLearnedCount(), 1440u);
        }
        // After 15 frames the count is 15 x 91 = 1365, after 16 it is 1456 and passes 1440. The
        // block count is already 91 in that same frame, so the direction is learned before the
        // blocks are matched. Later slots drop out, but those kept still hold more than 20 frames,
        // so the direction stays known.
        const bool learned = frame >= 15;
        ASSERT_EQ(d->direction1(), learned ? 5 : 100) << "frame " << frame;
        ASSERT_EQ(d->level(), learned ? 1u : 0u) << "frame " << frame;
        ASSERT_EQ(d->matchedBlocks(), learned ? 91u : 0u) << "frame " << frame;
    }
    // The direction is learned again from nothing after time runs backwards.
    scene.at(1000);
    d->evaluateFrame();
    EXPECT_EQ(d->direction1(), 100);
    EXPECT_EQ(d->level(), 0u);
}

TEST_F(FlowDetector, SlotsPassedOverAreEmptiedAndALongGapStartsAgain) {
    struct Case {
        const char* name;
        std::uint32_t first, second;
        std::uint64_t total;
        std::uint32_t slot;
    };
    // Each frame adds 128 blocks, so a total of 256 means that the first frame is still held and
    // 128 that it was cleared. The history spans 12 slots of 7500 ticks: a gap of 89999 ticks ends
    // in slot 11, one of 90000 starts again at slot 0. In the last case slots counted from time 0
    // would give 96999 / 7500 = 12 instead of 11.
    const Case cases[] = {
        {"same slot", 0, 7499, 256, 0},
        {"next slot", 0, 7500, 256, 1},
        {"eleven slots keep the first", 0, 11 * 7500 + 7499, 256, 11},
        {"twelve slots clear it", 0, 12 * 7500, 128, 0},
        {"time running backwards clears it", 50000, 40000, 128, 0},
        {"slots count from the first frame", 7000, 7000 + 11 * 7500 + 7499, 256, 11},
    };
    std::uint16_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowSettings s;
        // A new detector for each case, so no counts carry over from the one before.
        s.id = id++;
        s.period = 1;
        C_VCDFlowDetector* d = add(s);
        ASSERT_NE(d, nullptr);
        for (std::uint32_t i = 0; i < 128; ++i) scene.flow()->cells[i / 16][i % 16] = code(20, 1);
        scene.at(c.first);
        d->evaluateFrame();
        scene.at(c.second);
        d->evaluateFrame();
        const auto& h = d->learnedHistogram();
        EXPECT_EQ(std::accumulate(std::begin(h), std::end(h), std::uint64_t{0}), c.total);
        // The flow is all in sector 20, so that entry must hold the whole total.
        EXPECT_EQ(h[20], c.total);
        EXPECT_EQ(d->currentSlot(), c.slot);
    }
}

TEST_F(FlowDetector, TheDirectionWordsAndTheFieldsMinimumLearnedCountUse64Bits) {
    FlowSettings s;
    s.angle1 = 64;
    s.tolerance1 = 12;
    s.angle2 = 192;
    s.tolerance2 = 20;
    s.low = 19;
    s.high = 40;
    s.minimum = 100;
    s.maximum = 0;
    s.period = 65535;
    C_VCDFlowDetector* d = add(s);
    ASSERT_NE(d, nullptr);
    scene.setGrid(128, 128, 2);
    scene.at(0);
    d->evaluateFrame();
    // 100 x 65535 x 16384 x 9 / 8, far above 2^32.
    EXPECT_EQ(d->minimumLearnedCount(), std::uint64_t{100} * 65535 * 16384 * 9 / 8);
    std::uint32_t words[8] = {};
    ASSERT_TRUE(scene.ws().flowDirections(1, words, 8));
    // The first word is 100 because the direction is still being learned, although angle 64 would
    // give sector 8. Then come its tolerance 2, the second direction 24 with tolerance 3, and the
    // speed classes 2 to 3 for 19 to 40.
    const std::uint32_t expected[8] = {100, 2, 24, 3, 2, 3, 100, 100};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(words[i], expected[i]) << i;
}

}  // namespace
