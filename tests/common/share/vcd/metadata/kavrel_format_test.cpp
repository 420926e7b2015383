/*
 * Checks how KavrelFormat turns a 32-bit format id into a block grid, a frame size and a
 * resolution-independent flag, and how it converts between pixels and units of 0 to 32768.
 * Expected states are written as Grid values, which expectGrid compares field by field with a
 * descriptor. The fixture captures the trace log around each test, so a test can assert the exact
 * text logged or that nothing was. An id may leave some fields untouched, so the state before
 * setFormatId is part of what a test expects.
 */
#include "common/share/vcd/metadata/kavrel_format.h"

#include <gtest/gtest.h>

#include <string>

#include "common/foundation/trace_log_testing.h"

namespace {

// Members are filled by position, both in gridOf and in the table rows. Reordering them without
// changing both would compare the wrong fields without a compile error, as eight of them share one
// type.
struct Grid {
    int columns, rows, blockWidth, blockHeight, offsetX, offsetY, width, height;
    bool independent;
};

Grid gridOf(const KavrelFormat& f) {
    return {f.blockColumns, f.blockRows, f.blockWidth, f.blockHeight, f.gridOffsetX,
            f.gridOffsetY, f.width, f.height, f.resolutionIndependent};
}

void expectGrid(const KavrelFormat& f, const Grid& g) {
    const Grid got = gridOf(f);
    EXPECT_EQ(got.columns, g.columns);
    EXPECT_EQ(got.rows, g.rows);
    EXPECT_EQ(got.blockWidth, g.blockWidth);
    EXPECT_EQ(got.blockHeight, g.blockHeight);
    EXPECT_EQ(got.offsetX, g.offsetX);
    EXPECT_EQ(got.offsetY, g.offsetY);
    EXPECT_EQ(got.width, g.width);
    EXPECT_EQ(got.height, g.height);
    EXPECT_EQ(got.independent, g.independent);
    // Not part of Grid, because each state checked in these tests expects the same unit code.
    EXPECT_EQ(f.unitCode, 4u);
}

class KavrelFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
    }
    void TearDown() override { traceLogTest::reset(); }
};

TEST_F(KavrelFormatTest, DefaultIsTheFirstFormat) {
    KavrelFormat f;
    expectGrid(f, {20, 16, 8, 8, 8, 8, 176, 144, false});
    EXPECT_FALSE(f.isResolutionIndependent());
}

// Every resolution row on a fresh descriptor, for both block sizes.
TEST_F(KavrelFormatTest, ResolutionTable) {
    struct Case {
        std::uint32_t id;
        Grid grid;
    };
    // In the 0x7xxxx rows the second lowest byte picks the resolution and the lowest byte the
    // block size: 0x70403 gives 320x240 with 8-pixel blocks, 0x70401 the same frame with 5-pixel
    // blocks.
    const Case cases[] = {
        {0x70000 | 0x0003, {20, 16, 8, 8, 8, 8, 176, 144, false}},
        {0x70000 | 0x0001, {33, 26, 5, 5, 5, 6, 176, 144, false}},
        {0x70000 | 0x0103, {20, 14, 8, 8, 8, 8, 176, 120, false}},
        {0x70000 | 0x0101, {33, 21, 5, 5, 5, 7, 176, 120, false}},
        {0x70000 | 0x0203, {29, 21, 8, 8, 7, 7, 160, 120, false}},
        {0x70000 | 0x0201, {29, 21, 5, 5, 7, 7, 160, 120, false}},
        {0x70000 | 0x0303, {38, 21, 8, 8, 7, 7, 320, 180, false}},
        {0x70000 | 0x0301, {38, 21, 5, 5, 7, 7, 320, 180, false}},
        {0x70000 | 0x0403, {38, 28, 8, 8, 8, 8, 320, 240, false}},
        // 5-pixel blocks keep the offsets the default left (8 / 8).
        {0x70000 | 0x0401, {38, 28, 5, 5, 8, 8, 320, 240, false}},
        {0x70000 | 0x0503, {29, 15, 8, 8, 7, 7, 160, 90, false}},
        {0x70000 | 0x0501, {29, 15, 5, 5, 7, 7, 160, 90, false}},
        // Columns and rows as the default left them.
        {0x70000 | 0x0603, {20, 16, 4, 8, 4, 8, 176, 144, false}},
        {0x70000 | 0x0601, {20, 16, 4, 5, 4, 5, 176, 144, false}},
        {0x70000 | 0x0F03, {20, 16, 8, 8, 8, 8, 32768, 32768, true}},
        {0x70000 | 0x0F01, {20, 16, 5, 5, 8, 8, 32768, 32768, true}},
        {0x080003, {20, 16, 8, 8, 8, 8, 176, 144, false}},
        {0x080001, {33, 26, 5, 5, 5, 6, 176, 144, false}},
        {0x0A0000, {20, 16, 8, 8, 8, 8, 176, 144, false}},
        {0xB0C20007, {20, 16, 8, 8, 8, 8, 176, 144, false}},
        {0xB0C20008, {33, 26, 5, 5, 5, 6, 176, 144, false}},
        {0xB0C20009, {20, 16, 8, 8, 8, 8, 176, 144, false}},
        {0xB0C20006, {33, 26, 5, 5, 5, 6, 176, 144, false}},
        {0x0E0000, {33, 26, 5, 5, 5, 6, 176, 144, false}},
        {0x08000000, {33, 21, 8, 8, 8, 8, 32768, 32768, false}},
        // Only the flag changes.
        {0x80000000, {20, 16, 8, 8, 8, 8, 176, 144, true}},
        {0x8000FF01, {20, 16, 8, 8, 8, 8, 176, 144, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        // A new descriptor for each row, since fields an id does not set would otherwise carry
        // over from the row before.
        KavrelFormat f;
        f.setFormatId(c.id);
        expectGrid(f, c.grid);
        expectGrid(KavrelFormat(c.id), c.grid);
    }
    // An id that missed the table would log a line, so the empty log shows that each row was
    // recognised.
    EXPECT_EQ(traceLogTest::captured(), "");
}

TEST_F(KavrelFormatTest, ResolutionIndependentIdsAlwaysGiveUnits) {
    KavrelFormat f;
    f.setFrameSize(640, 480);
    f.setFormatId(0x000E0F02);
    EXPECT_EQ(f.width, 32768);
    EXPECT_EQ(f.height, 32768);
    EXPECT_TRUE(f.isResolutionIndependent());
    // The next id clears the flag.
    f.setFormatId(0x70003);
    EXPECT_FALSE(f.isResolutionIndependent());
    EXPECT_EQ(f.width, 176);
}

TEST_F(KavrelFormatTest, UnknownResolutionFallsBack) {
    KavrelFormat f;
    // Resolution byte 7 has no row. The fallback is the 5-pixel grid of 33x26 even though the low
    // byte 03 selects 8-pixel blocks in the known rows.
    f.setFormatId(0x70703);
    expectGrid(f, {33, 26, 5, 5, 5, 6, 176, 144, false});
    EXPECT_EQ(traceLogTest::captured(), "Format of kavrel id 0x70703 not supported\n");
}

TEST_F(KavrelFormatTest, FrameSizeNeedsBothPositive) {
    KavrelFormat f;
    // Each call has one valid side. That side must not be stored on its own, so 176x144 stays
    // whole.
    f.setFrameSize(0, 120);
    f.setFrameSize(120, -1);
    EXPECT_EQ(f.width, 176);
    EXPECT_EQ(f.height, 144);
    f.setFrameSize(352, 288);
    EXPECT_EQ(f.width, 352);
    EXPECT_EQ(f.height, 288);
}

TEST_F(KavrelFormatTest, UnitConversions) {
    KavrelFormat f;
    struct Case {
        std::int32_t in, fromX, fromY;
    };
    // From units the result is value * size / 32768: 16384 * 176 / 32768 = 88. The input 1 << 30
    // makes a product beyond 32 bits, and values outside the frame are not clamped.
    for (const Case& c : {Case{16384, 88, 72}, Case{0, 0, 0}, Case{32768, 176, 144}, Case{1, 0, 0}, Case{-16384, -88, -72},
                          Case{1 << 30, 5767168, 4718592}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(f.fromUnitX(c.in), c.fromX);
        EXPECT_EQ(f.fromUnitY(c.in), c.fromY);
    }
    struct ToCase {
        std::int32_t in, toX, toY;
    };
    // To units the input is clamped to the frame and the result rounded to nearest: 88 * 32768 /
    // 144 = 20024.9 gives 20025, and 1 * 32768 / 176 = 186.2 gives 186. For 176 the height of 144
    // clamps y to 32768.
    for (const ToCase& c : {ToCase{176, 32768, 32768}, ToCase{-5, 0, 0}, ToCase{500, 32768, 32768},
                            ToCase{88, 16384, 20025}, ToCase{1, 186, 228}, ToCase{0, 0, 0}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(f.toUnitX(c.in), c.toX);
        EXPECT_EQ(f.toUnitY(c.in), c.toY);
    }
    // A large frame does not overflow the product.
    f.setFrameSize(100000, 100000);
    // 100000 * 32768 is 3276800000, more than a signed 32-bit integer holds.
    EXPECT_EQ(f.toUnitX(100000), 32768);
    EXPECT_EQ(f.toUnitX(50000), 16384);
    EXPECT_EQ(f.fromUnitX(32768), 100000);
    // Nothing to divide by: 0.
    KavrelFormat zero(0x80000000);
    // Written directly, because setFrameSize ignores a size of 0.
    zero.width = 0;
    EXPECT_EQ(zero.toUnitX(10), 0);
}

}  // namespace
