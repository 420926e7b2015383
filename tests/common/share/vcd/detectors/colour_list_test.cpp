/*
 * Checks a fixed list of up to 20 weighted colour bins and its conversions to and from hex text,
 * histograms, packed 16-bit values and RGB. An entry holds weight, r, g, b and bin in that order,
 * while the text puts the bin first and the weight second. Readers accept bins below 192 and skip
 * or refuse the others. The last test makes allocations fail and expects the caller's text to stay
 * as it was.
 */
#include "common/share/vcd/detectors/colour_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "support/out_of_memory.h"

namespace {

// The entries are not counted against the array, so callers must pass at most maxEntries.
C_VCDHSVColorList listOf(std::initializer_list<C_VCDHSVColorEntry> entries) {
    C_VCDHSVColorList list;
    for (const auto& e : entries) list.entries[list.count++] = e;
    return list;
}

TEST(HSVColorList, TextRoundTrip) {
    // The first entry has weight 0x40 and bin 0x1f and is written as 1f40.
    C_VCDHSVColorList list = listOf({{0x40, 0, 0, 0, 0x1f}, {0xff, 0, 0, 0, 0x00}, {0x01, 0, 0, 0, 0xbf}});
    smart_string text;
    ASSERT_TRUE(list.toText(text));
    EXPECT_STREQ(text.c_str(), "1f4000ffbf01");
    C_VCDHSVColorList back;
    EXPECT_EQ(back.fromText(text.c_str()), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.entries[i].bin, list.entries[i].bin);
        EXPECT_EQ(back.entries[i].weight, list.entries[i].weight);
    }
    C_VCDHSVColorList empty;
    ASSERT_TRUE(empty.toText(text));
    EXPECT_STREQ(text.c_str(), "");
}

TEST(HSVColorList, FromText) {
    struct Case {
        const char* name;
        const char* text;
        std::uint32_t count;
        std::uint8_t firstBin, firstWeight;
    };
    // The text is read in groups of four characters. A bad group is skipped and the reading goes
    // on behind it: c010 is dropped and 0a10 kept. Fewer than four characters left over are
    // ignored.
    const Case cases[] = {
        {"seven characters make one entry", "0a10ffe", 1, 0x0a, 0x10},
        {"upper case digits", "BF7F", 1, 0xbf, 0x7f},
        {"bin 192 is refused", "c0100a10", 1, 0x0a, 0x10},
        {"bin 255 is refused", "ff01", 0, 0, 0},
        {"no hex digits", "zz10", 0, 0, 0},
        {"a sign is not a digit", "-a10", 0, 0, 0},
        {"a space is not a digit", " a100b05", 1, 0x0b, 0x05},
        {"empty", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts with an entry of nines, so that old content would show if fromText left
        // it there.
        C_VCDHSVColorList list = listOf({{9, 9, 9, 9, 9}});
        EXPECT_EQ(list.fromText(c.text), c.count);
        EXPECT_EQ(list.count, c.count);
        EXPECT_EQ(list.entries[0].bin, c.firstBin);
        EXPECT_EQ(list.entries[0].weight, c.firstWeight);
    }
    // At most 20 entries of an 84-character text.
    std::string text;
    for (int i = 0; i < 21; ++i) text += "0102";
    C_VCDHSVColorList list;
    EXPECT_EQ(list.fromText(text.c_str()), 20u);
    EXPECT_EQ(list.fromText(nullptr), 0u);
}

TEST(HSVColorList, HistogramAndBinWeights) {
    C_VCDHSVColorList list = listOf({{10, 0, 0, 0, 3}, {20, 0, 0, 0, 191}, {250, 0, 0, 0, 3}, {7, 0, 0, 0, 200}});
    std::uint8_t h[hsvBinCount];
    std::memset(h, 0xAA, sizeof h);
    list.toHistogram(h);
    // Bin 3 occurs twice: 10 + 250 = 260, which leaves 4 in a byte.
    EXPECT_EQ(h[3], static_cast<std::uint8_t>(260));  // byte arithmetic
    EXPECT_EQ(h[191], 20);
    EXPECT_EQ(h[0], 0);
    std::uint16_t values[C_VCDHSVColorList::maxEntries] = {};
    // The bin goes into the high byte and the weight into the low one. Both entries of bin 3 are
    // kept apart here, unlike in the histogram.
    ASSERT_EQ(list.toBinWeights(values), 3u);  // bin 200 left out
    EXPECT_EQ(values[0], 3 * 256 + 10);
    EXPECT_EQ(values[1], 191 * 256 + 20);
}

TEST(HSVColorList, ClearSortAndRgb) {
    C_VCDHSVColorList list = listOf({{1, 0, 0, 0, 15}, {9, 0, 0, 0, 0}, {5, 0, 0, 0, 200}});
    list.updateRgb(false);
    // Bin 15: hue 0, saturation 100, value level 3: pure red at 7/8.
    EXPECT_EQ(list.entries[0].r, 223);
    EXPECT_EQ(list.entries[0].g, 0);
    EXPECT_EQ(list.entries[1].r, 31);  // grey at 1/8
    EXPECT_EQ(list.entries[1].g, 31);
    EXPECT_EQ(list.entries[2].r, 0);  // bin 200 has no colour
    // With true the colour is shown at full brightness, so red rises from 223 to 255.
    list.updateRgb(true);
    EXPECT_EQ(list.entries[0].r, 255);
    // Sorts by descending weight, 9, 5, 1, and moves whole entries, so a bin stays with its
    // weight.
    std::sort(list.entries, list.entries + list.count, byteGreater);
    EXPECT_EQ(list.entries[0].weight, 9);
    EXPECT_EQ(list.entries[2].weight, 1);
    list.clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.entries[0].weight, 0);
    EXPECT_EQ(list.entries[0].r, 0);
}

TEST(HSVColorList, SingleEntries) {
    C_VCDHSVColorEntry e{0x12, 0xab, 0x05, 0xff, 0x34};
    // Four digits and the terminator; the RGB text below needs six and one.
    char text[5];
    colorEntryToText(e, text);
    EXPECT_STREQ(text, "3412");
    char rgb[7];
    colorEntryToRgbText(e, rgb);
    EXPECT_STREQ(rgb, "ab05ff");
    rgbToHexText(e, rgb);
    EXPECT_STREQ(rgb, "ab05ff");

    struct Case {
        const char* text;
        bool ok;
    };
    const Case rgbCases[] = {{"00ff7F", true}, {"00ff7", false}, {"00ff7f0", false}, {"00fg7f", false},
                             {"", false},       {" 0ff7f", false}};
    for (const Case& c : rgbCases) {
        SCOPED_TRACE(c.text);
        // Distinct start values show that a refused text leaves the colour untouched.
        C_VCDHSVColorEntry x{1, 2, 3, 4, 5};
        EXPECT_EQ(rgbFromText(c.text, x), c.ok);
        EXPECT_EQ(x.r, c.ok ? 0x00 : 2);
        EXPECT_EQ(x.g, c.ok ? 0xff : 3);
        EXPECT_EQ(x.b, c.ok ? 0x7f : 4);
        C_VCDHSVColorEntry y{1, 2, 3, 4, 5};
        EXPECT_EQ(hexTextToRgb(y, c.text), c.ok);
    }
    // bf is 191, the last valid bin, and c001 fails on bin 192. Unlike in a list, a text of the
    // wrong length is refused.
    const Case entryCases[] = {{"bf01", true}, {"c001", false}, {"bf0", false}, {"x001", false}};
    for (const Case& c : entryCases) {
        SCOPED_TRACE(c.text);
        C_VCDHSVColorEntry x{1, 2, 3, 4, 5};
        EXPECT_EQ(colorEntryFromText(c.text, x), c.ok);
        EXPECT_EQ(x.bin, c.ok ? 0xbf : 5);
        EXPECT_EQ(x.weight, c.ok ? 1 : 1);
        EXPECT_EQ(x.r, 2);
    }
}

TEST(HSVColorList, TextUnderFailingAllocations) {
    // Twenty entries need a heap block of their own.
    C_VCDHSVColorList list;
    for (std::uint8_t i = 0; i < 20; ++i) list.entries[list.count++] = C_VCDHSVColorEntry{i, 0, 0, 0, i};
    EXPECT_TRUE(oom::sweep([&] {
        // Borrowed text shows whether a failed toText has already replaced the target. On success
        // 20 entries of 4 characters make 80.
        smart_string text = smart_string::borrow("before");
        const bool ok = list.toText(text);
        if (ok) {
            EXPECT_EQ(text.length(), 80u);
        } else {
            EXPECT_STREQ(text.c_str(), "before");
        }
        return ok;
    }));
}

}  // namespace
