/*
 * Covers the text engine from finding a face to breaking lines. The resolution tests ask for
 * families by name and check which face answers, and the metrics tests measure with those real
 * faces. The layout tests put a FixedAdvanceMeasurer in place for their scope, so their widths are
 * simple multiples. The engine is shared by the whole process, so a font one test adds or a
 * release of the engine reaches beyond that test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/text/text.h"
#include "platform/gdi/text/text_testing.h"
#include "platform/win32/win32.h"

namespace {

using namespace plat::gdi;

const std::string iconFont = GUNWALE_SOURCE_DIR "/data/style/Ostrel-Icon.ttf";

// The face is null because the layout tests take their advances from the measurer in scope;
// without one, this key would measure as boxes.
FontKey fixedKey() { return FontKey{nullptr, 10.0f}; }

// A TextLine is a range of the text, so this has to be given the same text the lines were broken
// from. The pieces are copied out so that they compare with plain strings.
std::vector<std::u16string> linesOf(std::u16string_view text, const std::vector<TextLine>& lines) {
    std::vector<std::u16string> out;
    for (const TextLine& l : lines) out.emplace_back(text.substr(l.start, l.length));
    return out;
}

TEST(FontResolution, FamiliesResolveThroughTheTable) {
    struct Case {
        const char* family;
        int weight;
        const char* face;
    };
    // Names match whatever their case, an empty name gets the default face, and a family may be
    // served by a face with another name, as Arial is by Liberation Sans.
    const Case cases[] = {
        {"Arial", 400, "Liberation Sans"},
        {"arial", 400, "Liberation Sans"},
        {"", 400, "Liberation Sans"},
        {"Tahoma", 400, "DejaVu Sans"},
        {"DejaVu Sans", 400, "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        const FacePtr face = resolveFace(std::string_view(c.family), c.weight, false);
        ASSERT_NE(face, nullptr) << c.family;
        EXPECT_EQ(face->familyName(), c.face) << c.family;
    }
    const FacePtr bold = resolveFace(std::string_view("Arial"), 700, false);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->weight(), 700);
    // The weight is part of the request: bold and regular must not share one face.
    EXPECT_NE(bold, resolveFace(std::string_view("Arial"), 400, false));
}

// Runs in one test: a private font stays for the life of the process.
TEST(FontResolution, IconFamilyIsOnlyItsPrivateFont) {
    // Before the font is added the family gives null and not some default face, so icon codes
    // cannot be drawn with the glyphs of a text font.
    EXPECT_EQ(resolveFace(std::string_view("Ostrel Icon KivPlugin"), 400, false), nullptr);
    EXPECT_EQ(AddFontResourceExW(u"/nonexistent/font.ttf", FR_PRIVATE, nullptr), 0);
    // This file exists but holds no font, which must add nothing, just as a missing path does.
    const std::u16string notAFont = plat::utf8ToUtf16(GUNWALE_SOURCE_DIR "/README.md");
    EXPECT_EQ(AddFontResourceExW(notAFont.c_str(), FR_PRIVATE, nullptr), 0);
    const std::u16string path = plat::utf8ToUtf16(iconFont);
    EXPECT_EQ(AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr), 1);
    const FacePtr icons = resolveFace(std::u16string_view(u"Ostrel Icon KivPlugin"), 400, false);
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->familyName(), "Ostrel Icon KivPlugin");
    for (char32_t glyph : {0xE0A0, 0xE118, 0xE147, 0xE181, 0xE296, 0xE89B, 0xE8A1})
        EXPECT_TRUE(icons->hasGlyph(glyph)) << std::hex << static_cast<unsigned>(glyph);
    // Removal reports success, yet the family still resolves on the next line. Since the font
    // stays, the null check at the top only holds while nothing has added it yet.
    EXPECT_TRUE(RemoveFontResourceExW(path.c_str(), FR_PRIVATE, nullptr));
    EXPECT_NE(resolveFace(std::string_view("Ostrel Icon KivPlugin"), 400, false), nullptr);
}

TEST(FontMetricsTest, HeightsAndAdvancesFollowTheFace) {
    const FacePtr face = resolveFace(std::string_view("Arial"), 400, false);
    ASSERT_NE(face, nullptr);
    // A positive GDI height is the cell, a negative one the em.
    for (int height : {12, 14, 15, 20, 24}) {
        // The em for a positive height is smaller than the height, and the difference comes back
        // as internalLeading; for -12 below, the em is 12 itself.
        const FontKey key{face, emFromCellHeight(face.get(), height)};
        const FontMetrics m = fontMeasurer().metrics(key);
        EXPECT_NEAR(m.cellHeight(), height, 1e-3) << height;
        EXPECT_NEAR(m.internalLeading, height - key.em, 1e-3);
    }
    EXPECT_FLOAT_EQ(emFromCellHeight(face.get(), -12), 12.0f);
    // Height 0 asks for the default, a cell of 12.
    EXPECT_NEAR(fontMeasurer().metrics({face, emFromCellHeight(face.get(), 0)}).cellHeight(), 12.0f, 1e-3);
    EXPECT_FLOAT_EQ(emFromSize(6.0f, 2, 96), 6.0f);
    // Unit 3 scales by the resolution over 72: 12 x 96 / 72 = 16. Units 2 and 0 return the size
    // unchanged.
    EXPECT_FLOAT_EQ(emFromSize(12.0f, 3, 96), 16.0f);
    EXPECT_FLOAT_EQ(emFromSize(6.0f, 0, 96), 6.0f);

    // The digits of a face metric-compatible with Arial are 1139 of 2048
    // units wide: GDI rounds each advance, GDI+ sums them as they are.
    const FontKey twelve{face, 12.0f};
    // One digit is 12 x 1139 / 2048, about 6.67. Ten of them sum to about 66.7 unrounded, but to
    // 70 when each is first rounded to 7.
    EXPECT_NEAR(textWidth(twelve, u"0123456789", WidthRule::kGdiplus), 10 * 12.0f * 1139 / 2048, 1e-3);
    EXPECT_FLOAT_EQ(textWidth(twelve, u"0123456789", WidthRule::kGdi), 70.0f);
}

TEST(FontMetricsTest, MissingGlyphsTakeAFallbackFaceOrABox) {
    const FacePtr face = resolveFace(std::string_view("Arial"), 400, false);
    const FacePtr dejavu = resolveFace(std::string_view("DejaVu Sans"), 400, false);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(dejavu, nullptr);
    const FontKey key{face, 20.0f};
    // U+2603 is not in Liberation Sans; DejaVu Sans has it.
    ASSERT_FALSE(face->hasGlyph(0x2603));
    // Both conditions are asserted first, as the fallback would go untested if the first face had
    // the character itself.
    ASSERT_TRUE(dejavu->hasGlyph(0x2603));
    const FacePtr fallback = fallbackFace(0x2603, 400, false);
    ASSERT_NE(fallback, nullptr);
    // The width comes from the fallback's own units per em, scaled to the em of 20 that was asked
    // for.
    EXPECT_FLOAT_EQ(fontMeasurer().advance(key, 0x2603),
                    20.0f * fallback->advanceUnits(0x2603) / fallback->unitsPerEm());
    // A character no font has is a box half an em wide.
    EXPECT_FLOAT_EQ(fontMeasurer().advance(key, 0x10FFFD), 10.0f);
    // A font whose family has no face measures as boxes too.
    EXPECT_FLOAT_EQ(fontMeasurer().advance(FontKey{nullptr, 20.0f}, 0x10FFFD), 10.0f);
}

TEST(TextLayout, LineBreaksWithFixedAdvances) {
    const plat::gdi::testing::FixedAdvanceMeasurer measurer(10, 8, 2);
    // Puts the fixed measurer in place until the end of the test, so each UTF-16 unit in these
    // cases is 10 wide.
    const plat::gdi::testing::ScopedFontMeasurer scoped(measurer);
    struct Case {
        std::u16string text;
        float width;
        bool wrap;
        std::vector<std::u16string> lines;
    };
    // A line of seven characters fits in 70 but not in 69. Spaces at a break are dropped, a word
    // too long for a line is split by characters, and a line takes at least one character even at
    // width 5. U+200B allows a break after itself and stays on its line. A final line feed opens
    // no further line, while two in a row give an empty one.
    const Case cases[] = {
        {u"aaa bbb ccc", 70, true, {u"aaa bbb", u"ccc"}},
        {u"aaa bbb ccc", 69, true, {u"aaa", u"bbb", u"ccc"}},
        {u"aaa    bbb", 50, true, {u"aaa", u"bbb"}},
        {u"abcdefghij", 35, true, {u"abc", u"def", u"ghi", u"j"}},
        {u"x", 5, true, {u"x"}},
        {u"ab cdefgh", 40, true, {u"ab", u"cdef", u"gh"}},
        {u"ab\u200Bcd", 30, true, {u"ab\u200B", u"cd"}},
        {u"a  ", 100, true, {u"a"}},
        {u"  a", 100, true, {u"  a"}},
        {u"", 100, true, {u""}},
        {u"a\n", 100, true, {u"a"}},
        {u"a\nb\r\nc\rd", 100, false, {u"a", u"b", u"c", u"d"}},
        {u"a\n\nb", 100, false, {u"a", u"", u"b"}},
        {u"long line here\nx", 1000, false, {u"long line here", u"x"}},
        {u"aa bb\ncc dd", 20, true, {u"aa", u"bb", u"cc", u"dd"}},
        // No room at all: a character a line, and a line that starts with
        // spaces gives them up.
        {u"ab c", -42, true, {u"a", u"b", u"", u"c"}},
        {u"  a", -1, true, {u"", u"a"}},
    };
    for (const Case& c : cases) {
        const auto lines = breakLines(fixedKey(), c.text, c.width, c.wrap, true, WidthRule::kGdi);
        EXPECT_EQ(linesOf(c.text, lines), c.lines) << plat::utf16ToUtf8(c.text) << " at " << c.width;
        // The width covers just the characters kept in the line, so trimmed trailing spaces do not
        // count.
        for (const TextLine& l : lines) EXPECT_FLOAT_EQ(l.width, 10.0f * static_cast<float>(l.length));
    }
    // Single-line layout drops the break characters.
    const auto single = breakLines(fixedKey(), u"a\nb\r\nc ", 5, false, false, WidthRule::kGdi);
    // Without wrapping, the width of 5 has no effect. The length of 3 counts "abc" after the
    // breaks are removed and the last space trimmed; withoutBreaks alone keeps that space.
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].length, 3u);
    EXPECT_EQ(withoutBreaks(u"a\nb\r\nc "), u"abc ");
}

TEST(TextLayout, WidthRulesRoundPerGlyphOrNot) {
    const plat::gdi::testing::FixedAdvanceMeasurer measurer(2.5f, 8, 2);
    const plat::gdi::testing::ScopedFontMeasurer scoped(measurer);
    // Each 2.5 is rounded up to 3 before summing, 4 x 3 = 12; the other rule sums first, 4 x 2.5 =
    // 10.
    EXPECT_FLOAT_EQ(textWidth(fixedKey(), u"abcd", WidthRule::kGdi), 12.0f);
    EXPECT_FLOAT_EQ(textWidth(fixedKey(), u"abcd", WidthRule::kGdiplus), 10.0f);
    // A surrogate pair is one character.
    EXPECT_FLOAT_EQ(textWidth(fixedKey(), u"\U0001F600", WidthRule::kGdiplus), 2.5f);
}

TEST(TextLayout, PrefixesAndEllipsis) {
    struct Prefix {
        std::u16string text;
        std::u16string drawn;
        std::vector<std::size_t> underlined;
    };
    // A doubled ampersand draws one, a single one marks the next character, and one at the end
    // vanishes. The underlined positions index the drawn text: in "Save As" they are 1 and 5.
    const Prefix prefixes[] = {
        {u"&File", u"File", {0}},   {u"a&&b", u"a&b", {}},  {u"end&", u"end", {}},
        {u"&&&x", u"&x", {1}},      {u"S&ave &As", u"Save As", {1, 5}}, {u"plain", u"plain", {}},
    };
    for (const Prefix& p : prefixes) {
        const PrefixedText out = stripPrefixes(p.text);
        EXPECT_EQ(out.text, p.drawn) << plat::utf16ToUtf8(p.text);
        EXPECT_EQ(out.underlined, p.underlined) << plat::utf16ToUtf8(p.text);
    }

    const plat::gdi::testing::FixedAdvanceMeasurer measurer(10, 8, 2);
    const plat::gdi::testing::ScopedFontMeasurer scoped(measurer);
    struct Ellipsis {
        float width;
        std::u16string result;
    };
    // The dots take 30. At 59 the remaining 29 hold two characters, at 49 the remaining 19 hold
    // one, and below 30 the dots are returned even though they do not fit.
    const Ellipsis ellipses[] = {
        {60, u"abcdef"}, {59, u"ab..."}, {50, u"ab..."}, {49, u"a..."}, {30, u"..."}, {25, u"..."}, {0, u"..."},
    };
    for (const Ellipsis& e : ellipses)
        EXPECT_EQ(endEllipsis(fixedKey(), u"abcdef", e.width, WidthRule::kGdi), e.result) << e.width;
}

}  // namespace

namespace {

TEST(FontResolution, EndingTheEngineKeepsFacesStillHeldAndStartsAgainOnTheNextRequest) {
    using namespace plat::gdi;
    FacePtr held = resolveFace(std::string_view("Arial"), 400, false);
    ASSERT_NE(held, nullptr);
    // A face still held keeps the library.
    releaseTextEngine();
    EXPECT_TRUE(held->hasGlyph(U'A'));
    EXPECT_NE(resolveFace(std::string_view("Arial"), 400, false), nullptr);
    // This drops the last reference the test holds, as the face requested on the line above was a
    // temporary. It has to happen before the second release for the library to end.
    held.reset();
    // No face left: the library ends, and the next request starts it again.
    releaseTextEngine();
    const FacePtr again = resolveFace(std::string_view("Arial"), 400, false);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->hasGlyph(U'A'));
    EXPECT_FALSE(again->hasGlyph(U'\U0010FFFD'));
}

}  // namespace
