/*
 * Checks GDI+ text at three levels: how a font request becomes a face and a height, how a string
 * is laid out and measured, and which pixels it finally covers. The layout tests swap in a
 * measurer with fixed advances, so their expected numbers can be worked out by hand. The font and
 * drawing tests use a real face instead and therefore look for ink in regions of a bitmap, not for
 * exact shapes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gdi/text/text_testing.h"
#include "platform/gdiplus/gdiplus.h"
#include "support/drawing.h"

namespace {

using namespace Gdiplus;

// Pixels whose alpha is at least half, in a box of a bitmap.
int coveredIn(Bitmap& bitmap, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color c;
            // GetPixel fails outside the bitmap, so a box that is too large counts only what
            // exists. The threshold drops the faint edges of smoothed glyphs.
            if (bitmap.GetPixel(x, y, &c) == Ok && c.GetA() >= 0x80) ++n;
        }
    return n;
}

TEST(GdiplusFonts, FamiliesAndFonts) {
    FontFamily arial(u"Arial");
    EXPECT_TRUE(arial.IsAvailable());
    EXPECT_EQ(arial.GetLastStatus(), Ok);
    WCHAR name[32];
    ASSERT_EQ(arial.GetFamilyName(name), Ok);
    EXPECT_EQ(std::u16string(name), u"Liberation Sans");
    EXPECT_EQ(arial.GetEmHeight(FontStyleRegular), 2048);
    EXPECT_EQ(arial.GetLineSpacing(FontStyleRegular), arial.GetCellAscent(0) + arial.GetCellDescent(0));

    // A family reserved to a private font that was never added.
    FontFamily icons(u"Ostrel Icon KivPlugin");
    EXPECT_FALSE(icons.IsAvailable());
    EXPECT_EQ(icons.GetLastStatus(), FontFamilyNotFound);

    const Font points(&arial, 12, FontStyleRegular, UnitPoint);
    // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels. The height scales the line
    // spacing of 2288 design units out of 2048 per em: 17.875.
    EXPECT_FLOAT_EQ(points.key().em, 16.0f);
    EXPECT_NEAR(points.GetHeight(96.0f), 16.0 * 2288 / 2048, 1e-3);
    const Font pixels(u"Arial", 6, FontStyleBold, UnitPixel);
    EXPECT_FLOAT_EQ(pixels.GetSize(), 6.0f);
    EXPECT_EQ(pixels.GetUnit(), UnitPixel);
    ASSERT_NE(pixels.key().face, nullptr);
    EXPECT_EQ(pixels.key().face->weight(), 700);
    const Font bad(&arial, 0);
    EXPECT_EQ(bad.GetLastStatus(), InvalidParameter);
}

TEST(GdiplusFonts, FontOutlivesItsFamily) {
    auto family = std::make_unique<FontFamily>(u"Arial");
    const Font font(family.get(), 6.0f, FontStyleRegular, UnitPixel);
    // The family goes before the font is first used, so the font must not depend on a pointer to
    // it.
    family.reset();
    EXPECT_TRUE(font.IsAvailable());
    Bitmap bitmap(60, 20);
    Graphics g(&bitmap);
    SolidBrush black(Color(255, 0, 0, 0));
    EXPECT_EQ(g.DrawString(u"12345", -1, &font, PointF(2, 2), &black), Ok);
    EXPECT_GT(coveredIn(bitmap, 0, 0, 60, 20), 0);
    FontFamily again;
    ASSERT_EQ(font.GetFamily(&again), Ok);
    EXPECT_TRUE(again.IsAvailable());
}

// Every character 10 wide, a 10-pixel cell (ascent 8); at 6 pixels the
// default format pads each line by 1 on both sides.
class StringLayoutTest : public ::testing::Test {
protected:
    // Advance 10, ascent 8, descent 2. The order of the members matters: scoped_ is given
    // measurer_, so measurer_ has to be built before it and destroyed after it.
    plat::gdi::testing::FixedAdvanceMeasurer measurer_{10, 8, 2};
    plat::gdi::testing::ScopedFontMeasurer scoped_{measurer_};
    Font font_{u"Arial", 6, FontStyleRegular, UnitPixel};
    Bitmap bitmap_{10, 10};
    Graphics graphics_{&bitmap_};
};

TEST_F(StringLayoutTest, MeasureTable) {
    StringFormat centred;
    // For "abc", 3 * 10 + 2 = 32 wide, the box of 100 by 50 gives (100 - 32) / 2 = 34 and (50 -
    // 10) / 2 = 20. With an empty box the point itself is the centre: 50 - 16 = 34.
    centred.SetAlignment(StringAlignmentCenter);
    centred.SetLineAlignment(StringAlignmentCenter);
    // In a box 15 high the second line starts at 10 and would end at 20. By default it is shown
    // and counted; with this flag it is dropped, and fitted stops at 4, the space included.
    StringFormat limited(StringFormatFlagsLineLimit);
    StringFormat ellipsis(StringFormatFlagsNoWrap);
    ellipsis.SetTrimming(StringTrimmingEllipsisCharacter);
    StringFormat words;
    // 62 less the padding leaves room for 6 characters, which would cut into the run of b's.
    // Trimming by word goes back to "aa", width 22, and counts the space after it: 3.
    words.SetTrimming(StringTrimmingWord);
    StringFormat far;
    far.SetAlignment(StringAlignmentFar);
    struct Case {
        const char* what;
        std::u16string text;
        RectF layout;
        const StringFormat* format;
        RectF bounds;
        INT lines;
        INT fitted;
    };
    // Width is characters * 10 + 2, so 11 of them give 112. A box of 72 leaves 70, so "aaa bbb"
    // fits exactly and "ccc" wraps. An explicit line break counts as a fitted character, which
    // makes 4 in that case.
    const Case cases[] = {
        {"point origin: one line, padded", u"abc def ghi", RectF(5, 5, 0, 0), nullptr, RectF(5, 5, 112, 10), 1, 11},
        {"typographic: no padding", u"abc", RectF(0, 0, 0, 0), StringFormat::GenericTypographic(),
         RectF(0, 0, 30, 10), 1, 3},
        {"wrapped at the width less the padding", u"aaa bbb ccc", RectF(0, 0, 72, 100), nullptr,
         RectF(0, 0, 72, 20), 2, 11},
        {"explicit breaks", u"a\nbb", RectF(0, 0, 100, 100), nullptr, RectF(0, 0, 22, 20), 2, 4},
        {"partial last line shown", u"aaa bbb", RectF(0, 0, 40, 15), nullptr, RectF(0, 0, 32, 20), 2, 7},
        {"line limit: whole lines only", u"aaa bbb", RectF(0, 0, 40, 15), &limited, RectF(0, 0, 32, 10), 1, 4},
        {"centred both ways", u"abc", RectF(0, 0, 100, 50), &centred, RectF(34, 20, 32, 10), 1, 3},
        {"centred on a point", u"abc", RectF(50, 50, 0, 0), &centred, RectF(34, 45, 32, 10), 1, 3},
        {"far", u"abc", RectF(0, 0, 100, 50), &far, RectF(68, 0, 32, 10), 1, 3},
        {"ellipsis on a line too wide", u"abcdefgh", RectF(0, 0, 52, 10), &ellipsis, RectF(0, 0, 52, 10), 1, 8},
        {"word trimming of a hidden rest", u"aa bbbbbbbbb", RectF(0, 0, 62, 10), &words, RectF(0, 0, 22, 10), 1, 3},
    };
    for (const Case& c : cases) {
        RectF bounds;
        INT fitted = -1, lines = -1;
        ASSERT_EQ(graphics_.MeasureString(c.text.c_str(), -1, &font_, c.layout, c.format, &bounds, &fitted, &lines),
                  Ok)
            << c.what;
        EXPECT_FLOAT_EQ(bounds.X, c.bounds.X) << c.what;
        EXPECT_FLOAT_EQ(bounds.Y, c.bounds.Y) << c.what;
        EXPECT_FLOAT_EQ(bounds.Width, c.bounds.Width) << c.what;
        EXPECT_FLOAT_EQ(bounds.Height, c.bounds.Height) << c.what;
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(fitted, c.fitted) << c.what;
    }
    // The bounds alone cannot tell "abcde" from "ab...": both are 5 * 10 + 2 = 52 wide. The laid
    // out text is checked directly.
    const plat::gdi::StringLayout laid =
        plat::gdi::layoutString(u"abcdefgh", font_, RectF(0, 0, 52, 10), &ellipsis);
    ASSERT_EQ(laid.lines.size(), 1u);
    EXPECT_EQ(laid.lines[0].text, u"ab...");
    EXPECT_EQ(graphics_.MeasureString(nullptr, 1, &font_, PointF(0, 0), nullptr), InvalidParameter);
}

TEST(GdiplusText, PointOriginNeitherWrapsNorClips) {
    const Font font(u"Arial", 20, FontStyleRegular, UnitPixel);
    SolidBrush red(Color(255, 255, 0, 0));
    struct Case {
        const char* name;
        RectF layout;
        INT flags;
        bool pastColumn60;  // ink right of x = 60
        bool belowRow30;    // ink below y = 30
    };
    // The boxes end at x = 60 and y = 30. One line of the 20 pixel font is about 22 high, so from
    // y = 2 it stays above 30 and a second line crosses it. A box of zero size is a point and sets
    // no limit.
    const Case cases[] = {
        {"point", RectF(2, 2, 0, 0), 0, true, false},
        {"clipped", RectF(2, 2, 58, 28), 0, false, false},
        {"wrapped", RectF(2, 2, 58, 200), 0, false, true},
        {"unclipped", RectF(2, 2, 58, 28), StringFormatFlagsNoClip | StringFormatFlagsNoWrap, true, false},
    };
    for (const Case& c : cases) {
        Bitmap bitmap(300, 80);
        Graphics g(&bitmap);
        const StringFormat format(c.flags);
        ASSERT_EQ(g.DrawString(u"WWWW WWWW WWWW", -1, &font, c.layout, &format, &red), Ok) << c.name;
        testsupport::keepDrawing(bitmap, "gdiplus_text", c.name);
        EXPECT_GT(coveredIn(bitmap, 0, 0, 60, 30), 0) << c.name;
        EXPECT_EQ(coveredIn(bitmap, 61, 0, 300, 80) > 0, c.pastColumn60) << c.name;
        EXPECT_EQ(coveredIn(bitmap, 0, 31, 300, 80) > 0, c.belowRow30) << c.name;
        Color ink;
        bool found = false;
        for (int y = 0; y < 30 && !found; ++y)
            for (int x = 0; x < 60 && !found; ++x)
                if (bitmap.GetPixel(x, y, &ink) == Ok && ink.GetA() == 255) found = true;
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(ink.GetR(), 255);
        EXPECT_EQ(ink.GetG(), 0);
    }
}

TEST(GdiplusText, BadArguments) {
    Bitmap bitmap(10, 10);
    Graphics g(&bitmap);
    const Font font(u"Arial", 6, FontStyleRegular, UnitPixel);
    SolidBrush brush(Color(255, 0, 0, 0));
    EXPECT_EQ(g.DrawString(nullptr, -1, &font, PointF(0, 0), &brush), InvalidParameter);
    EXPECT_EQ(g.DrawString(u"x", -1, nullptr, PointF(0, 0), &brush), InvalidParameter);
    EXPECT_EQ(g.DrawString(u"x", -1, &font, PointF(0, 0), nullptr), InvalidParameter);
    EXPECT_EQ(g.GetLastStatus(), InvalidParameter);
    // An empty string is accepted, unlike a null one.
    EXPECT_EQ(g.DrawString(u"", 0, &font, PointF(0, 0), &brush), Ok);
    StringFormat format;
    EXPECT_EQ(format.SetAlignment(static_cast<StringAlignment>(7)), InvalidParameter);
}

}  // namespace
