/*
 * Checks the conversions between RGB, HSV and histogram bins, the saturation thresholds that steer
 * them, and the distance between two bins. A bin is sector x 16 + saturation level x 4 + value
 * level, with 12 hue sectors and four levels of each kind, so valid bins run from 0 to 191.
 * Thresholds belong to a conversion object, and changing them changes what its later calls return;
 * colorDistance takes only two bins. Expected values come from a data file for the RGB conversions
 * and from tables in the code for the rest.
 */
#include "common/share/vcd/scene/hsv_colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(HSVHistogramConversion, AgreesWithTheColorsysTable) {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/hsv_colorsys.txt");
    const C_VCDHSVHistogramConversion conversion;
    std::string line;
    int rgbLines = 0, binLines = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "rgb") {
            // Read as int because extracting into a std::uint8_t would take a single character,
            // not a number.
            int r, g, b, hue, sat, val, bin;
            s >> r >> g >> b >> hue >> sat >> val >> bin;
            SCOPED_TRACE(line);
            std::int32_t h, sa, v;
            rgbToHsv(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), h, sa, v);
            EXPECT_EQ(h, hue);
            EXPECT_EQ(sa, sat);
            EXPECT_EQ(v, val);
            EXPECT_EQ(conversion.rgbToBin(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                          static_cast<std::uint8_t>(b)),
                      bin);
            ++rgbLines;
        } else if (kind == "bin") {
            int bin, weighted, r, g, b;
            s >> bin >> weighted >> r >> g >> b;
            SCOPED_TRACE(line);
            std::uint8_t R = 0, G = 0, B = 0;
            ASSERT_TRUE(conversion.binToRgb(static_cast<std::uint32_t>(bin), weighted != 0, R, G, B));
            EXPECT_EQ(R, r);
            EXPECT_EQ(G, g);
            EXPECT_EQ(B, b);
            ++binLines;
        }
    }
    // A missing file leaves both counts at 0 and fails here, since the loop would then have
    // compared nothing. 384 is 192 bins times the two values of the weighted flag.
    EXPECT_GT(rgbLines, 12000);
    EXPECT_EQ(binLines, 384);
}

TEST(HSVHistogramConversion, HsvToBin) {
    struct Case {
        std::int32_t h, s, v;
        bool ok;
        std::uint8_t bin;
    };
    // Hue is offset by 15 before the division into sectors of 30, and saturation is scaled from
    // percent to 0..255. For 120/30/60 the sector is 135 / 30 = 4, saturation 30 % becomes 77,
    // level 2, and value 60 is level 2: 4 x 16 + 2 x 4 + 2 = 74.
    const Case cases[] = {
        {350, 0, 0, true, 0},     // hue 345..360 is sector 0
        {15, 50, 100, true, 31},  // s = 128 reaches the third threshold; value level 4 capped to 3
        {0, 100, 100, true, 15},
        {120, 30, 60, true, 74},
        {14, 12, 24, true, 0},    // s = 31 below 32; value level 0
        {15, 13, 25, true, 21},   // s = 33: level 1
        {360, 100, 100, true, 15},
        {-1, 0, 0, false, 0},
        {361, 0, 0, false, 0},
        {0, 101, 0, false, 0},
        {0, 0, -1, false, 0},
        {0, 0, 101, false, 0},
    };
    const C_VCDHSVHistogramConversion conversion;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "/" << c.s << "/" << c.v);
        // A marker value that shows whether a refused input leaves the output untouched.
        std::uint8_t bin = 0xEE;
        EXPECT_EQ(conversion.hsvToBin(c.h, c.s, c.v, bin), c.ok);
        EXPECT_EQ(bin, c.ok ? c.bin : 0xEE);
    }
}

TEST(HSVHistogramConversion, BinToHsv) {
    struct Case {
        std::uint32_t bin;
        std::int32_t h, s, v;
    };
    // The last bin, 191, is sector 11, hence hue 11 x 30 = 330, and its top levels both read 100.
    // Value level 0 gives 0 for grey but 12 once there is saturation.
    const Case cases[] = {
        {0, 0, 0, 0},       // grey, value level 0
        {1, 0, 0, 37},
        {4, 0, 19, 12},     // level 1: (64 x 20 + 32 x 20 + 51) / 102
        {8 + 2, 0, 38, 62}, // level 2
        {16 * 11 + 12 + 3, 330, 100, 100},
    };
    const C_VCDHSVHistogramConversion conversion;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bin);
        std::int32_t h = -1, s = -1, v = -1;
        ASSERT_TRUE(conversion.binToHsv(c.bin, h, s, v));
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(v, c.v);
    }
    std::int32_t h = -1, s = -1, v = -1;
    // 192 is the first bin past the end; the call fails and the outputs keep their values.
    EXPECT_FALSE(conversion.binToHsv(192, h, s, v));
    EXPECT_EQ(h, -1);
    std::uint8_t r = 1, g = 2, b = 3;
    EXPECT_FALSE(conversion.binToRgb(192, false, r, g, b));
    EXPECT_EQ(r, 1);
}

TEST(HSVHistogramConversion, ThresholdSettings) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> payload;
        bool ok;
    };
    // The first byte is the number of levels, 1 to 9, and one threshold fewer follows. A count of
    // 4 therefore needs three more bytes, and two are too few.
    const Case cases[] = {
        {"one level", {1}, true},
        {"two levels", {2, 100}, true},
        {"nine levels, eight thresholds", {9, 10, 20, 30, 40, 50, 60, 70, 80}, true},
        {"count 0", {0}, false},
        {"count 10 overruns the table", {10, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
        {"cut short", {4, 32, 64}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDHSVHistogramConversion conversion;
        EXPECT_EQ(conversion.decodeSettings(c.payload.data(), static_cast<std::uint32_t>(c.payload.size())), c.ok);
        if (c.ok) {
            EXPECT_EQ(conversion.thresholds().count, c.payload[0]);
            for (std::size_t i = 1; i < c.payload.size(); ++i) EXPECT_EQ(conversion.thresholds().thresholds[i - 1], c.payload[i]);
        } else {
            // Refused settings leave the default of four levels in place.
            EXPECT_EQ(conversion.thresholds().count, 4);
            EXPECT_EQ(conversion.thresholds().thresholds[2], 128);
        }
    }

    // Two levels at 100: saturations from 40 % up are level 1, which is the
    // top level and so saturation 100.
    C_VCDHSVHistogramConversion conversion;
    const std::uint8_t payload[] = {2, 100};
    ASSERT_TRUE(conversion.decodeSettings(payload, 2));
    std::uint8_t bin = 0;
    // 40 % scales to 102, which reaches the threshold of 100 and gives level 1, bin 4; 39 % scales
    // to 99 and stays at level 0.
    ASSERT_TRUE(conversion.hsvToBin(0, 40, 0, bin));
    EXPECT_EQ(bin, 4);
    ASSERT_TRUE(conversion.hsvToBin(0, 39, 0, bin));
    EXPECT_EQ(bin, 0);
    std::int32_t h, s, v;
    ASSERT_TRUE(conversion.binToHsv(4, h, s, v));
    EXPECT_EQ(s, 100);
    ASSERT_TRUE(conversion.binToHsv(8, h, s, v));  // above the configured levels
    EXPECT_EQ(s, 100);

    HSVThresholds record;
    // Ten levels would need nine thresholds, one more than the largest accepted setting has.
    record.count = 10;
    EXPECT_FALSE(conversion.setThresholds(record));
    record.count = 3;
    record.thresholds[0] = 5;
    record.thresholds[1] = 6;
    EXPECT_TRUE(conversion.setThresholds(record));
    EXPECT_EQ(conversion.thresholds().count, 3);
}

// The distance is squared and divided by its largest value, 232. Top saturation lies at radius 7,
// so opposite sectors are 14 apart, which gives 196, and value levels 0 and 3 add 6 x 6 = 36.
TEST(HSVHistogramConversion, ColorDistance) {
    EXPECT_EQ(colorDistance(5, 5), 0.0f);
    // Opposite fully saturated sectors (0 and 6) with value levels 0 and 3.
    EXPECT_EQ(colorDistance(0 * 16 + 12 + 0, 6 * 16 + 12 + 3), 1.0f);
    EXPECT_EQ(colorDistance(6 * 16 + 12 + 3, 0 * 16 + 12 + 0), 1.0f);
    // Grey bins differ only in value: (2 x 3)^2 / 232.
    EXPECT_FLOAT_EQ(colorDistance(0, 3), 36.0f / 232.0f);
    // Grey of every sector is the same point.
    EXPECT_EQ(colorDistance(0 * 16 + 1, 7 * 16 + 1), 0.0f);
    // Neighbouring sectors at radius 7: chord^2 = 2 x 49 x (1 - cos 30).
    EXPECT_NEAR(colorDistance(12, 16 + 12), 98.0 * (1.0 - std::cos(3.14159265358979 / 6)) / 232.0, 1e-6);
    float largest = 0;
    // Runs through every ordered pair of valid bins to show that the result stays within 0 to 1
    // and does not depend on the order of the arguments.
    for (std::uint32_t a = 0; a < 192; ++a) {
        for (std::uint32_t b = 0; b < 192; ++b) {
            const float d = colorDistance(a, b);
            ASSERT_GE(d, 0.0f);
            ASSERT_LE(d, 1.0f);
            ASSERT_EQ(d, colorDistance(b, a));
            largest = std::max(largest, d);
        }
    }
    EXPECT_EQ(largest, 1.0f);
    // A bin out of range counts as the largest distance.
    EXPECT_EQ(colorDistance(192, 0), 1.0f);
}

}  // namespace
