/*
 * Checks the conversions of ScriptResolution between stored, pixel, normalized and script
 * coordinates, along with its setters and range predicates. Most tests build a frame through
 * make() and compare results exactly, without a tolerance. One test replays a table of expected
 * values from a data file, while the others pin hand-checked values, limits and division by zero.
 * A change in the order of the float arithmetic can therefore fail a test even if the result is
 * off by only the last bit.
 */
#include "common/evl/script_resolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Arguments go size first, then both minimums, then both maximums, which is also the column order
// of the table file.
ScriptResolution make(int w, int h, int minX, int minY, int maxX, int maxY) {
    ScriptResolution r;
    r.setSize(w, h);
    r.setMin(minX, minY);
    r.setMax(maxX, maxY);
    return r;
}

// Every conversion against the single-precision table of
// data/make_resolution_table.py.
TEST(ScriptResolution, ConversionsMatchTheFloat32Table) {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/resolution_table.txt");
    // Stops the test when the data file can't be opened, since the loop would otherwise just see
    // no lines.
    ASSERT_TRUE(in);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string op, input, expected;
        int w, h, minX, minY, maxX, maxY;
        fields >> op >> w >> h >> minX >> minY >> maxX >> maxY >> input >> expected;
        // A line with too few fields or a malformed number ends the test, and so does a blank
        // line.
        ASSERT_TRUE(fields) << line;
        ++lines;
        const ScriptResolution r = make(w, h, minX, minY, maxX, maxY);
        // The input is kept as text and parsed both ways, because some operations take a float and
        // others an integer. Each branch below uses the form that its operation needs.
        const float x = std::strtof(input.c_str(), nullptr);
        const int a = std::atoi(input.c_str());
        const float want = std::strtof(expected.c_str(), nullptr);
        const int wantInt = std::atoi(expected.c_str());
        // NAN equals nothing, itself included, so a float result that was never assigned can't
        // pass the comparison.
        float gotFloat = NAN;
        int gotInt = 0;
        bool isInt = true;
        if (op == "xToStored") gotInt = r.xToStored(x);
        else if (op == "yToStored") gotInt = r.yToStored(x);
        else if (op == "xToPixel") gotInt = r.xToPixel(x);
        else if (op == "yToPixel") gotInt = r.yToPixel(x);
        else if (op == "lengthFromNormalized") gotInt = r.lengthFromNormalized(x);
        else if (op == "xFromNormalized") gotInt = r.xFromNormalized(x);
        else if (op == "yFromNormalized") gotInt = r.yFromNormalized(x);
        else {
            // Reached when none of the integer operations matched. An unknown name ends in FAIL,
            // so a new table operation needs a branch here or above.
            isInt = false;
            if (op == "xFromStored") gotFloat = r.xFromStored(a);
            else if (op == "yFromStored") gotFloat = r.yFromStored(a);
            else if (op == "lengthFromStored") gotFloat = r.lengthFromStored(a);
            else if (op == "xFromPixel") gotFloat = r.xFromPixel(a);
            else if (op == "yFromPixel") gotFloat = r.yFromPixel(a);
            else if (op == "lengthToNormalized") gotFloat = r.lengthToNormalized(x);
            else if (op == "xToNormalized") gotFloat = r.xToNormalized(x);
            else if (op == "yToNormalized") gotFloat = r.yToNormalized(x);
            else FAIL() << "unknown operation " << op;
        }
        if (isInt) {
            EXPECT_EQ(gotInt, wantInt) << line;
        } else {
            // Exact equality is intended: the table holds single-precision results, and
            // EXPECT_NEAR would hide a change in rounding.
            EXPECT_EQ(gotFloat, want) << line;
        }
    }
    // An empty file would otherwise pass without having checked anything.
    EXPECT_GT(lines, 0);
}

// In the plain frame 88 / 176 * 32768 gives 16384, but the way back gives 88.5, so the two
// directions are not exact inverses there. With a range of -1 to 1, 0.5 lies three quarters along,
// and 0.75 * 32768 is 24576.
TEST(ScriptResolution, WorkedValues) {
    const ScriptResolution plain = make(176, 144, 0, 0, 176, 144);
    EXPECT_EQ(plain.xToStored(88), 16384);
    EXPECT_EQ(plain.xFromStored(16384), 88.5f);
    const ScriptResolution ranged = make(176, 144, -1, -1, 1, 1);
    EXPECT_EQ(ranged.xFromStored(16384), 0.0f);
    EXPECT_EQ(ranged.xFromStored(0), -1.0f);
    EXPECT_EQ(ranged.xFromStored(32768), 1.0f);
    EXPECT_EQ(ranged.xToStored(0.5f), 24576);
}

// The value is a power of ten that grows with the smaller side: 15 x 100 gives 10 because of the
// 15. The rows straddle the steps, for example 127 gives 100 and 128 gives 1000. A zero or
// negative side gives 1.
TEST(ScriptResolution, DecimalsFollowTheSmallerSide) {
    struct Case {
        int w, h, decimals;
    };
    const Case cases[] = {
        {176, 144, 1000}, {32768, 32768, 1000000}, {0, 100, 1}, {-5, 100, 1}, {1, 1, 1}, {3, 9, 1},
        {4, 4, 10}, {15, 100, 10}, {16, 16, 100}, {127, 1000, 100}, {128, 128, 1000}, {511, 600, 1000},
        {512, 512, 10000}, {4095, 4095, 10000}, {4096, 9999, 100000}, {16383, 16383, 100000},
        {16384, 16384, 1000000}, {0x7FFFFFFF, 0x7FFFFFFF, 1000000000},
    };
    for (const Case& c : cases) {
        ScriptResolution r;
        r.setSize(c.w, c.h);
        EXPECT_EQ(r.decimals, c.decimals) << c.w << " x " << c.h;
        EXPECT_EQ(r.width, c.w);
        EXPECT_EQ(r.height, c.h);
    }
}

TEST(ScriptResolution, Defaults) {
    const ScriptResolution r;
    EXPECT_EQ(r.decimals, 1);
    EXPECT_EQ(r.width, 176);
    EXPECT_EQ(r.height, 144);
    EXPECT_EQ(r.spareWidth, 176);
    EXPECT_EQ(r.spareHeight, 144);
    EXPECT_EQ(r.rangeX, 32768);
    EXPECT_EQ(r.rangeY, 32768);
    // The OR of the four limits is zero only if each of them is zero.
    EXPECT_EQ(r.minX | r.minY | r.maxX | r.maxY, 0);
}

TEST(ScriptResolution, Predicates) {
    struct Case {
        int w, h, minX, minY, maxX, maxY;
        bool custom, ranged, valid;
    };
    // Custom means that the limits differ from 0, 0, width, height, so all-zero limits are custom
    // for 176 x 144 but not for 0 x 0. Ranged needs a frame with a size and a difference on at
    // least one axis: 5 to 5 with 1 to 9 still counts. Valid needs Min below Max on both axes and
    // ignores the size, so -1 to 1 is valid even for 0 x 0.
    const Case cases[] = {
        {176, 144, 0, 0, 176, 144, false, true, true},
        {176, 144, -1, -1, 1, 1, true, true, true},
        {176, 144, 0, 0, 0, 0, true, false, false},
        {176, 144, 5, 5, 5, 5, true, false, false},
        {176, 144, 5, 1, 5, 9, true, true, false},
        {176, 144, 2, 0, 1, 144, true, true, false},
        {0, 0, -1, -1, 1, 1, true, false, true},
        {0, 0, 0, 0, 0, 0, false, false, false},
        {176, 144, 0, 1, 176, 144, true, true, true},
    };
    for (const Case& c : cases) {
        const ScriptResolution r = make(c.w, c.h, c.minX, c.minY, c.maxX, c.maxY);
        EXPECT_EQ(r.isCustomRange(), c.custom) << c.minX << " " << c.maxX;
        EXPECT_EQ(r.isRanged(), c.ranged) << c.minX << " " << c.maxX;
        EXPECT_EQ(r.isValidRange(), c.valid) << c.minX << " " << c.maxX;
    }
}

TEST(ScriptResolution, PackedSetters) {
    ScriptResolution r;
    // The low 16 bits are x and the high 16 bits are y, both signed: 0xFFFF becomes -1 and 0xFFFE
    // becomes -2.
    r.setMin(0xFFFEFFFFu);
    EXPECT_EQ(r.minX, -1);
    EXPECT_EQ(r.minY, -2);
    r.setMax(0x00070003u);
    EXPECT_EQ(r.maxX, 3);
    EXPECT_EQ(r.maxY, 7);
    // The halves of a size are unsigned, unlike those of a limit, so 0x8000 is 32768 and not
    // -32768.
    r.setSize(0x80008000u);
    EXPECT_EQ(r.width, 32768);
    EXPECT_EQ(r.height, 32768);
    EXPECT_EQ(r.decimals, 1000000);
}

// A frame of no size or an axis whose Min equals its Max divides by zero;
// the integer results stay defined.
TEST(ScriptResolution, DegenerateFramesGiveDefinedResults) {
    const ScriptResolution zero = make(0, 0, 0, 0, 0, 1);
    // Positive and negative infinity end up at the integer limits and 0/0 at zero. A plain cast of
    // such floats to int would be undefined behaviour in C++.
    EXPECT_EQ(zero.xToStored(5), INT32_MAX);
    EXPECT_EQ(zero.xToStored(-5), INT32_MIN);
    EXPECT_EQ(zero.xToStored(0), 0) << "0/0";
    // Only x is flat. Its distance from Min sets the sign: 4 - 3 goes to the upper limit and 2 - 3
    // to the lower. The y axis still converts normally, with 5 of 10 giving 16384.
    const ScriptResolution flat = make(176, 144, 3, 0, 3, 10);
    ASSERT_TRUE(flat.isRanged());
    EXPECT_EQ(flat.xToStored(4), INT32_MAX);
    EXPECT_EQ(flat.xToPixel(2), INT32_MIN);
    EXPECT_EQ(flat.yToStored(5), 16384);
}

}  // namespace
