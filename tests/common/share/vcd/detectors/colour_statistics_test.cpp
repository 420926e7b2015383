/*
 * Checks two tools for colour statistics: a series of floats held in three parallel arrays, and
 * byte histograms of 192 bins. The series reports on its first array and on the difference of
 * first minus third, and sorts its values into bins. The histogram functions normalise, reduce,
 * smooth and convert to text, working directly on the caller's array. Sums are cut, carried,
 * wrapped or saturated depending on the function, and the expected numbers pin that down. Two
 * tests make allocations fail and check what is left behind.
 */
#include "common/share/vcd/detectors/colour_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/out_of_memory.h"

namespace {

// Missing third values become 0, so the differences then equal the first array. The second array
// is not written. A failed assertion leaves just this helper, not the calling test.
void setFirst(C_VCDFloatSeries& s, const std::vector<float>& first, const std::vector<float>& third = {}) {
    ASSERT_TRUE(s.resize(first.size()));
    for (std::size_t i = 0; i < first.size(); ++i) {
        s.first()[i] = first[i];
        s.third()[i] = i < third.size() ? third[i] : 0.0f;
    }
}

TEST(FloatSeries, Statistics) {
    C_VCDFloatSeries s;
    setFirst(s, {0.4f, 0.1f, 0.3f, 0.2f}, {0.5f, 0.0f, 0.1f, 0.1f});
    EXPECT_FLOAT_EQ(s.maximum(), 0.4f);
    EXPECT_FLOAT_EQ(s.minimum(), 0.1f);
    EXPECT_FLOAT_EQ(s.mean(), 0.25f);
    float m = 0;
    ASSERT_TRUE(s.median(m));
    EXPECT_FLOAT_EQ(m, 0.3f);  // of 4 values the third smallest
    // The squared deviations add up to 0.05 and are divided by 4, the full count, not by 3.
    EXPECT_NEAR(s.standardDeviation(), std::sqrt(0.0125), 1e-6);
    // Differences -0.1, 0.1, 0.2, 0.1.
    EXPECT_FLOAT_EQ(s.differenceMaximum(), 0.2f);
    EXPECT_NEAR(s.differenceMinimum(), -0.1f, 1e-6);
    EXPECT_NEAR(s.differenceMean(), 0.075f, 1e-6);
    ASSERT_TRUE(s.differenceMedian(m));
    EXPECT_NEAR(m, 0.1f, 1e-6);
    EXPECT_TRUE(s.allFinite());
    // The second array takes no part in the statistics above, but allFinite looks at it too.
    s.second()[2] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(s.allFinite());

    // The difference statistics start at 0 (maximum) and 1 (minimum).
    setFirst(s, {0.5f, 0.7f}, {0.6f, 0.9f});
    // The differences are -0.1 and -0.2, both below the starting value, so 0 is reported.
    EXPECT_FLOAT_EQ(s.differenceMaximum(), 0.0f);
    setFirst(s, {3.0f, 4.0f}, {0.0f, 0.0f});
    // The differences 3 and 4 never get below the starting value 1.
    EXPECT_FLOAT_EQ(s.differenceMinimum(), 1.0f);

    C_VCDFloatSeries empty;
    EXPECT_EQ(empty.maximum(), 0.0f);
    EXPECT_EQ(empty.minimum(), 0.0f);
    EXPECT_EQ(empty.mean(), 0.0f);
    EXPECT_EQ(empty.standardDeviation(), 0.0f);
    // An empty series gives 0 here, not the starting value 1.
    EXPECT_EQ(empty.differenceMinimum(), 0.0f);
    EXPECT_EQ(empty.differenceMean(), 0.0f);
    ASSERT_TRUE(empty.median(m));
    EXPECT_EQ(m, 0.0f);
    EXPECT_TRUE(empty.allFinite());
}

TEST(FloatSeries, Resize) {
    C_VCDFloatSeries s;
    ASSERT_TRUE(s.resize(3));
    s.first()[0] = 7;
    const float* before = s.first();
    ASSERT_TRUE(s.resize(3));  // same size keeps the arrays
    EXPECT_EQ(s.first(), before);
    EXPECT_EQ(s.first()[0], 7);
    ASSERT_TRUE(s.resize(5));
    EXPECT_EQ(s.count(), 5u);
    // A new size brings fresh zeroed arrays; the 7 from before is not carried over.
    EXPECT_EQ(s.first()[0], 0);
    // The three arrays lie in one block, so the third starts 2 * 5 floats behind the first.
    EXPECT_EQ(s.third() - s.first(), 10);
    ASSERT_TRUE(s.resize(0));
    EXPECT_EQ(s.count(), 0u);
    EXPECT_EQ(s.first(), nullptr);
    // The byte size of such a count cannot be represented, so the request must fail without
    // changing the series.
    EXPECT_FALSE(s.resize(std::numeric_limits<std::uint64_t>::max()));
    EXPECT_EQ(s.count(), 0u);
}

TEST(FloatSeries, Histogram) {
    struct Case {
        const char* name;
        std::vector<float> values;
        std::uint32_t k;
        std::vector<std::uint64_t> bins;
    };
    // Bin i ends at (i + 1) / k, with the bound included. In the gap case 0.95 only steps from bin
    // 0 to 1, and 0.97 then steps from 1 to 2.
    const Case cases[] = {
        {"one per bin", {0.1f, 0.3f, 0.6f, 0.9f}, 4, {1, 1, 1, 1}},
        {"boundary values stay", {0.25f, 0.5f}, 4, {1, 1, 0, 0}},
        // A value moves at most one bin: the gap is not skipped.
        {"gap", {0.05f, 0.95f, 0.97f}, 4, {1, 1, 1, 0}},
        {"never past the last", {0.1f, 0.5f, 0.9f, 5.0f, 9.0f}, 2, {2, 3}},
        {"empty", {}, 3, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDFloatSeries s;
        setFirst(s, c.values);
        // Filled with 99 to show that histogram clears the bins before it counts.
        std::vector<std::uint64_t> bins(c.k, 99);
        ASSERT_TRUE(s.histogram(c.k, bins.data()));
        EXPECT_EQ(bins, c.bins);
    }
    C_VCDFloatSeries s;
    EXPECT_FALSE(s.histogram(0, nullptr));
}

TEST(FloatSeries, UnderFailingAllocations) {
    EXPECT_TRUE(oom::sweep([] {
        C_VCDFloatSeries s;
        if (!s.resize(9)) {
            EXPECT_EQ(s.count(), 0u);
            return false;
        }
        for (int i = 0; i < 9; ++i) s.first()[i] = static_cast<float>(9 - i) / 10.0f;
        const float* arrays = s.first();
        // Shrinking allocates as well. If that fails, the old nine values and their address must
        // remain.
        if (!s.resize(4)) {
            EXPECT_EQ(s.count(), 9u);
            EXPECT_EQ(s.first(), arrays);
            return false;
        }
        for (int i = 0; i < 4; ++i) s.first()[i] = static_cast<float>(i);
        // Set to -1 so that the 0 written by a failed median can be seen.
        float m = -1;
        if (!s.median(m)) {
            EXPECT_EQ(m, 0.0f);
            return false;
        }
        // Of the sorted values 0, 1, 2, 3 the one at index 4 / 2 is taken.
        EXPECT_EQ(m, 2.0f);
        std::uint64_t bins[2];
        if (!s.histogram(2, bins)) return false;
        return s.differenceMedian(m);
    }));
}

TEST(ByteHistogram, NormaliseCarriesTheRemainder) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> in, out;
        bool clean, ok;
    };
    // The total becomes 255, each bin being cut and its fraction carried on. For seven ones 255 /
    // 7 = 36.43 gives 36, then 36.86 gives 36, then 37.29 gives 37. If cleaning would leave
    // nothing, the call fails and the input stays as it was.
    const Case cases[] = {
        {"three ones", {{0, 1}, {1, 1}, {2, 1}}, {{0, 85}, {1, 85}, {2, 85}}, false, true},
        {"clean two and ten", {{4, 2}, {9, 10}}, {{4, 0}, {9, 255}}, true, true},
        {"seven ones", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}},
         {{0, 36}, {1, 36}, {2, 37}, {3, 36}, {4, 37}, {5, 36}, {6, 37}}, false, true},
        {"one bin", {{191, 200}}, {{191, 255}}, false, true},
        {"cleaned away", {{0, 2}, {1, 1}}, {{0, 2}, {1, 1}}, true, false},
        {"empty", {}, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDByteHistogram h;
        histogramZero(h);
        for (auto [bin, v] : c.in) h[bin] = static_cast<std::uint8_t>(v);
        EXPECT_EQ(c.clean ? histogramCleanAndNormalise(h) : histogramNormalise(h), c.ok);
        for (auto [bin, v] : c.out) EXPECT_EQ(h[bin], v) << bin;
        if (c.ok) {
            EXPECT_EQ(histogramSum(h), 255u);
        }
    }
}

TEST(ByteHistogram, SumsAccessAndCopy) {
    C_VCDByteHistogram h, copy;
    histogramZero(h);
    histogramBin(h, 1, 2, 3) = 4;
    // The index is 1 * 16 + 2 * 4 + 3 = 27.
    EXPECT_EQ(h[16 + 8 + 3], 4);
    h[0] = 3;
    EXPECT_EQ(histogramSum(h), 7u);
    EXPECT_EQ(histogramSumOfSquares(h), 25u);
    histogramCopy(copy, h);
    EXPECT_EQ(std::memcmp(copy, h, sizeof h), 0);
    std::memset(h, 255, sizeof h);
    EXPECT_EQ(histogramSumOfSquares(h), 192u * 255 * 255);
}

TEST(ByteHistogram, Reduce) {
    C_VCDByteHistogram h;
    histogramZero(h);
    histogramBin(h, 2, 1, 0) = 5;
    histogramBin(h, 2, 3, 2) = 9;  // the first largest
    histogramBin(h, 2, 2, 1) = 9;
    histogramBin(h, 0, 0, 1) = 1;  // grey
    histogramBin(h, 5, 0, 1) = 2;
    histogramBin(h, 11, 0, 3) = 4;
    histogramBin(h, 7, 1, 1) = 200;  // sums saturate
    histogramBin(h, 7, 2, 1) = 100;
    // Within a hue the coloured bins are gathered into the largest one: 5 + 9 + 9 = 23. Of equal
    // bins the lower index wins, so (2, 2, 1) comes before (2, 3, 2). Grey bins of all hues move
    // to hue 0 at the same value level.
    histogramReduce(h);
    EXPECT_EQ(histogramBin(h, 2, 2, 1), 23);
    EXPECT_EQ(histogramBin(h, 2, 3, 2), 0);
    EXPECT_EQ(histogramBin(h, 2, 1, 0), 0);
    EXPECT_EQ(histogramBin(h, 0, 0, 1), 3);
    EXPECT_EQ(histogramBin(h, 5, 0, 1), 0);
    EXPECT_EQ(histogramBin(h, 0, 0, 3), 4);
    // 200 + 100 stops at 255 and does not wrap to 44.
    EXPECT_EQ(histogramBin(h, 7, 1, 1), 255);
    EXPECT_EQ(histogramSum(h), 23u + 3 + 4 + 255);
}

TEST(ByteHistogram, Smooth) {
    C_VCDByteHistogram h;
    histogramZero(h);
    histogramBin(h, 0, 2, 1) = 60;
    histogramBin(h, 3, 0, 2) = 7;
    // Each of the six neighbours gets a sixth, 60 / 6 = 10, while the bin itself keeps its 60, so
    // the total grows.
    histogramSmooth(h);
    EXPECT_EQ(histogramBin(h, 0, 2, 1), 60);
    EXPECT_EQ(histogramBin(h, 11, 2, 1), 10);  // hue wraps
    EXPECT_EQ(histogramBin(h, 1, 2, 1), 10);
    EXPECT_EQ(histogramBin(h, 0, 1, 1), 10);
    EXPECT_EQ(histogramBin(h, 0, 3, 1), 10);
    EXPECT_EQ(histogramBin(h, 0, 2, 0), 10);
    EXPECT_EQ(histogramBin(h, 0, 2, 2), 10);
    // The shares come from the values before smoothing. If the 10 just given to hue 1 were spread
    // again, this bin would not stay 0.
    EXPECT_EQ(histogramBin(h, 2, 2, 1), 0);
    EXPECT_EQ(histogramBin(h, 0, 0, 2), 7);  // grey gathered into sector 0
    EXPECT_EQ(histogramBin(h, 3, 0, 2), 0);
}

TEST(ByteHistogram, TextForms) {
    C_VCDByteHistogram h;
    histogramZero(h);
    h[0x1f] = 0x40;
    h[0xbf] = 1;
    smart_string text;
    ASSERT_TRUE(histogramToText(h, text));
    EXPECT_STREQ(text.c_str(), "1f40bf01");

    C_VCDByteHistogram back;
    histogramZero(back);
    back[0x1f] = 0xF0;
    const std::string in = "1f40bf01c0ff1f20zz0105";
    EXPECT_EQ(histogramAddText(back, in.c_str(), in.size()), 3u);  // c0 and zz skipped
    // 0xF0 + 0x40 + 0x20 = 0x150 wraps to 0x50, since the text is added to what is there. The last
    // two characters, 05, make no full group.
    EXPECT_EQ(back[0x1f], static_cast<std::uint8_t>(0xF0 + 0x40 + 0x20));
    EXPECT_EQ(back[0xbf], 1);
    EXPECT_EQ(histogramAddText(back, nullptr, 4), 0u);

    std::memset(h, 1, sizeof h);
    EXPECT_TRUE(oom::sweep([&] {
        smart_string t = smart_string::borrow("old");
        if (!histogramToText(h, t)) {
            EXPECT_STREQ(t.c_str(), "old");
            return false;
        }
        // All 192 bins are set, and each takes four characters.
        return t.length() == 768;
    }));
}

}  // namespace
