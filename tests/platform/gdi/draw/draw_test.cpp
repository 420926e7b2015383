/*
 * Draws into small white bitmaps through the GDI calls and compares single pixels of the cairo
 * surface behind them with exact colours. Each test builds a MemoryDc, selects its pens, brushes
 * or fonts into it, draws, and passes the expected pixels to EXPECT_PROBES, which lists the
 * failing ones together. The probes come in pairs where they can: the last pixel a call must paint
 * and the first one it must leave alone. The GdiText tests run with a fixed-advance measurer, so
 * their boxes can be worked out by hand, while the ink test measures with the font it creates.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text/text_testing.h"
#include "support/drawing.h"

namespace {

using testsupport::exact;
using testsupport::failedProbes;

// Surface pixels are written 0xAARRGGBB, while the COLORREF from RGB() keeps red in its low byte:
// RGB(255, 0, 0) is 0x000000FF as a COLORREF and has to arrive in the bitmap as kRed.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kGreen = 0xFF00FF00;

// A memory DC over a w x h bitmap filled with white.
class MemoryDc {
public:
    MemoryDc(int width, int height) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, width, height);
        // The DC hands back the bitmap it was created with; it is kept because bitmap_ can only be
        // deleted once something else is selected in its place.
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, width, height};
        // The white fill gives the probes a known background, so a pixel no call touched reads as
        // kWhite.
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // The order matters: bitmap_ leaves the DC first, then the DC goes, and only then the bitmap,
    // which GDI will not delete while it is selected.
    ~MemoryDc() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    HDC dc() const { return dc_; }
    // Probes read the bitmap itself and not the DC, so their coordinates are device pixels
    // whatever origin or clip region the DC has at that moment.
    cairo_surface_t* surface() const { return plat::gdi::surfaceOfBitmap(bitmap_); }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// A macro, so that a failure is reported at the line of the test that used it. The probes are
// variadic because their commas would otherwise split them into separate macro arguments, and
// do/while (0) makes the whole a single statement. EXPECT lets the test run on after a failure.
#define EXPECT_PROBES(surface, ...)                                                   \
    do {                                                                              \
        const std::vector<std::string> failed = failedProbes(surface, {__VA_ARGS__}); \
        EXPECT_TRUE(failed.empty()) << ::testing::PrintToString(failed);              \
    } while (0)

TEST(GdiDraw, FillsAndFrames) {
    MemoryDc m(20, 20);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Right and bottom are exclusive: this covers x 2 to 5 and y 3 to 7, so (5, 7) is the last red
    // pixel, and (6, 7) and (5, 8) stay white.
    const RECT fill{2, 3, 6, 8};
    EXPECT_EQ(FillRect(m.dc(), &fill, red), 1);
    EXPECT_PROBES(m.surface(), exact(2, 3, kRed), exact(5, 7, kRed), exact(6, 7, kWhite), exact(5, 8, kWhite),
                  exact(1, 3, kWhite));
    // A system colour in place of a brush.
    const RECT face{10, 10, 12, 12};
    // GDI takes a system colour index plus one in the brush argument; the one added keeps index 0
    // apart from a null handle.
    EXPECT_EQ(FillRect(m.dc(), &face, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1))), 1);
    EXPECT_PROBES(m.surface(), exact(10, 10, 0xFFF0F0F0));
    const RECT frame{12, 0, 18, 6};
    // The frame is one pixel wide and lies inside the rectangle: columns 12 and 17, rows 0 and 5.
    // The interior, such as (14, 3), is not filled.
    EXPECT_EQ(FrameRect(m.dc(), &frame, red), 1);
    EXPECT_PROBES(m.surface(), exact(12, 0, kRed), exact(17, 5, kRed), exact(14, 0, kRed), exact(12, 3, kRed),
                  exact(14, 3, kWhite), exact(18, 0, kWhite), exact(12, 6, kWhite));
    // A null brush is a failure and returns 0, unlike the small integers accepted above.
    EXPECT_EQ(FillRect(m.dc(), &fill, nullptr), 0);
    // ETO_OPAQUE with an empty text fills with the background colour.
    SetBkColor(m.dc(), RGB(0, 0, 255));
    const RECT solid{0, 15, 4, 17};
    // With no characters to draw, only the rectangle counts: x 0 to 3 and y 15 to 16 turn blue.
    EXPECT_TRUE(ExtTextOutW(m.dc(), 0, 0, ETO_OPAQUE, &solid, u"", 0, nullptr));
    EXPECT_PROBES(m.surface(), exact(0, 15, kBlue), exact(3, 16, kBlue), exact(4, 16, kWhite));
    DeleteObject(red);
}

// Hatches repeat in an 8 x 8 tile. Each row names one pixel on a line of the pattern and one in a
// gap, which is enough to tell a wrong direction, phase or origin.
TEST(GdiDraw, HatchBrushesFollowTheBrushOriginAndBackgroundMode) {
    struct Case {
        int style;
        int bkMode;
        // The pattern is looked up relative to this point. With origin (1, 0), pixel (8, 0) counts
        // as (7, 0), and 7 + 0 = 7 is on the backward diagonal, while (7, 0) counts as (6, 0) and
        // falls in a gap.
        POINT origin;
        POINT set;    // a pixel of the pattern
        POINT unset;  // a pixel between its lines
    };
    const Case cases[] = {
        {HS_BDIAGONAL, OPAQUE, {0, 0}, {7, 0}, {0, 0}},      // (x + y) mod 8 = 7
        {HS_BDIAGONAL, OPAQUE, {0, 0}, {3, 4}, {4, 4}},
        {HS_BDIAGONAL, TRANSPARENT, {0, 0}, {0, 7}, {1, 7}},
        {HS_FDIAGONAL, OPAQUE, {0, 0}, {5, 5}, {5, 6}},      // (x - y) mod 8 = 0
        {HS_HORIZONTAL, OPAQUE, {0, 0}, {3, 7}, {3, 6}},
        {HS_VERTICAL, OPAQUE, {0, 0}, {7, 2}, {6, 2}},
        {HS_CROSS, OPAQUE, {0, 0}, {7, 2}, {6, 2}},
        {HS_DIAGCROSS, OPAQUE, {0, 0}, {1, 1}, {1, 2}},
        {HS_BDIAGONAL, OPAQUE, {1, 0}, {8, 0}, {7, 0}},      // shifted by the origin
    };
    for (const Case& c : cases) {
        MemoryDc m(16, 16);
        HBRUSH hatch = CreateHatchBrush(c.style, RGB(255, 0, 0));
        SetBkColor(m.dc(), RGB(0, 0, 255));
        SetBkMode(m.dc(), c.bkMode);
        // The colours, mode and origin are read from the DC when the fill happens, so all of them
        // are set before FillRect.
        SetBrushOrgEx(m.dc(), c.origin.x, c.origin.y, nullptr);
        const RECT all{0, 0, 16, 16};
        FillRect(m.dc(), &all, hatch);
        // OPAQUE paints the gaps in the background colour; TRANSPARENT leaves what was there, here
        // the white of the new bitmap.
        const std::uint32_t between = c.bkMode == OPAQUE ? kBlue : kWhite;
        EXPECT_PROBES(m.surface(), exact(c.set.x, c.set.y, kRed), exact(c.unset.x, c.unset.y, between));
        // The remainder keeps the probe inside the 16 x 16 bitmap. A step of 8 up or down is a
        // whole period either way: (7, 0) leads to (15, 8), and (8, 0) wraps to (0, 8).
        EXPECT_PROBES(m.surface(), exact((c.set.x + 8) % 16, (c.set.y + 8) % 16, kRed));  // every 8 pixels
        DeleteObject(hatch);
    }
}

TEST(GdiDraw, LinesLeaveOutTheirEndPixel) {
    MemoryDc m(20, 20);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(m.dc(), red);
    MoveToEx(m.dc(), 2, 2, nullptr);
    // Draws x 2 to 7 and moves the current position to (8, 2) without painting it. That pixel is
    // red in the probes below because the next line starts there.
    EXPECT_TRUE(LineTo(m.dc(), 8, 2));
    POINT at{};
    GetCurrentPositionEx(m.dc(), &at);
    EXPECT_EQ(at.x, 8);
    EXPECT_TRUE(LineTo(m.dc(), 8, 6));
    // Paints (8, 6), (9, 7), (10, 8) and (11, 9); the end point (12, 10) stays white, as no
    // further line starts from it.
    EXPECT_TRUE(LineTo(m.dc(), 12, 10));  // diagonal
    EXPECT_PROBES(m.surface(), exact(2, 2, kRed), exact(7, 2, kRed), exact(8, 2, kRed), exact(8, 5, kRed),
                  exact(8, 6, kRed), exact(10, 8, kRed), exact(11, 9, kRed), exact(12, 10, kWhite),
                  exact(1, 2, kWhite), exact(9, 2, kWhite));
    const POINT poly[] = {{2, 14}, {6, 14}, {6, 18}};
    // Two segments follow the same rule: the corner (6, 14) is painted as the start of the second
    // one, and the final point (6, 18) is left out.
    EXPECT_TRUE(Polyline(m.dc(), poly, 3));
    EXPECT_PROBES(m.surface(), exact(2, 14, kRed), exact(6, 14, kRed), exact(6, 17, kRed), exact(6, 18, kWhite));
    // One point makes no segment, so the call fails.
    EXPECT_FALSE(Polyline(m.dc(), poly, 1));
    // A null pen draws nothing.
    SelectObject(m.dc(), GetStockObject(NULL_PEN));
    MoveToEx(m.dc(), 0, 19, nullptr);
    LineTo(m.dc(), 10, 19);
    EXPECT_PROBES(m.surface(), exact(0, 19, kWhite));
    // The earlier pen goes back in before red is deleted; red itself left the DC when the null pen
    // was selected.
    SelectObject(m.dc(), old);
    DeleteObject(red);
}

TEST(GdiDraw, RectanglesAndEllipses) {
    MemoryDc m(30, 30);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(m.dc(), red);
    SelectObject(m.dc(), blue);
    // The pen draws the outline inside the box, on columns 2 and 9 and rows 2 and 7; the brush
    // fills x 3 to 8 and y 3 to 6.
    EXPECT_TRUE(Rectangle(m.dc(), 2, 2, 10, 8));
    EXPECT_PROBES(m.surface(), exact(2, 2, kRed), exact(9, 7, kRed), exact(9, 4, kRed), exact(3, 3, kBlue),
                  exact(8, 6, kBlue), exact(10, 4, kWhite), exact(4, 8, kWhite));
    // The box spans pixels 12 to 27 both ways. The outline touches it at the middle of each side,
    // as at (12, 20) and (20, 12), and leaves the corners white.
    EXPECT_TRUE(Ellipse(m.dc(), 12, 12, 28, 28));
    EXPECT_PROBES(m.surface(), exact(20, 20, kBlue), exact(12, 12, kWhite), exact(27, 27, kWhite),
                  exact(12, 20, kRed), exact(20, 12, kRed));
    // Without a pen the brush stops one pixel short of the right and bottom.
    SelectObject(m.dc(), GetStockObject(NULL_PEN));
    // The box covers x 0 to 5 and y 20 to 25, but only x 0 to 4 and y 20 to 24 are filled.
    EXPECT_TRUE(Rectangle(m.dc(), 0, 20, 6, 26));
    EXPECT_PROBES(m.surface(), exact(0, 20, kBlue), exact(4, 24, kBlue), exact(5, 24, kWhite), exact(4, 25, kWhite));
    // Selecting stock objects takes blue out of the DC, so that neither handle is in use when it
    // is deleted.
    SelectObject(m.dc(), GetStockObject(BLACK_PEN));
    SelectObject(m.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(blue);
}

TEST(GdiDraw, MappingAndClip) {
    MemoryDc m(20, 20);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    POINT old{};
    EXPECT_TRUE(SetWindowOrgEx(m.dc(), 10, 5, &old));
    EXPECT_EQ(old.x, 0);
    const RECT r{10, 5, 12, 7};  // device (0, 0)-(2, 2)
    FillRect(m.dc(), &r, red);
    EXPECT_PROBES(m.surface(), exact(0, 0, kRed), exact(1, 1, kRed), exact(2, 2, kWhite));
    EXPECT_TRUE(SetViewportOrgEx(m.dc(), 3, 0, nullptr));  // device = logical - (10, 5) + (3, 0)
    // The window origin set first still applies and the viewport origin adds to it: x = 10 - 10 +
    // 3 = 3 and y = 5 - 5 + 0 = 0.
    POINT p{10, 5};
    LPtoDP(m.dc(), &p, 1);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 0);
    // With both origins back at zero, logical and device coordinates agree, and the clip numbers
    // below can be read as pixels.
    SetWindowOrgEx(m.dc(), 0, 0, nullptr);
    SetViewportOrgEx(m.dc(), 0, 0, nullptr);
    // Clip: intersect takes logical coordinates, a selected region device ones.
    EXPECT_EQ(IntersectClipRect(m.dc(), 5, 5, 15, 15), SIMPLEREGION);
    // Cutting x and y 8 to 9 out of the middle leaves a ring, which one rectangle can no longer
    // describe, hence COMPLEXREGION.
    EXPECT_EQ(ExcludeClipRect(m.dc(), 8, 8, 10, 10), COMPLEXREGION);
    RECT box{};
    // The box is the bound of the ring, so the hole does not change it, but the return value still
    // gives the kind of the region.
    EXPECT_EQ(GetClipBox(m.dc(), &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 15);
    const RECT all{0, 0, 20, 20};
    FillRect(m.dc(), &all, red);
    EXPECT_PROBES(m.surface(), exact(5, 5, kRed), exact(14, 14, kRed), exact(15, 15, kWhite), exact(4, 10, kWhite),
                  exact(8, 8, kWhite), exact(10, 10, kRed));
    HRGN region = CreateRectRgn(0, 16, 4, 20);
    // Selecting a region replaces the clip instead of narrowing it: (0, 16) lies outside the
    // earlier box and still turns green, while (6, 6) keeps its red.
    EXPECT_EQ(SelectClipRgn(m.dc(), region), SIMPLEREGION);
    // GetClipRgn writes into a region that already exists, so an empty one is made first. It
    // returns 1 when a clip is set and 0 when there is none.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(m.dc(), copy), 1);
    EXPECT_TRUE(EqualRgn(copy, region));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(m.dc(), &all, green);
    EXPECT_PROBES(m.surface(), exact(0, 16, kGreen), exact(3, 19, kGreen), exact(4, 19, kWhite), exact(6, 6, kRed));
    EXPECT_EQ(SelectClipRgn(m.dc(), nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(m.dc(), copy), 0);
    // The casts give the braced list one element type, as brushes and regions are different handle
    // types.
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(red), static_cast<HGDIOBJ>(green), static_cast<HGDIOBJ>(region),
                      static_cast<HGDIOBJ>(copy)})
        DeleteObject(o);
}

TEST(GdiDraw, Blits) {
    // A 4 x 4 source: red left half, blue right half, one transparent pixel.
    std::uint32_t bits[16];
    // Index i is column i % 4 of row i / 4, so bits[5] below is pixel (1, 1) and bits[15] is pixel
    // (3, 3).
    for (int i = 0; i < 16; ++i) bits[i] = (i % 4) < 2 ? 0xFFFF0000u : 0xFF0000FFu;
    bits[15] = 0;  // transparent black
    bits[5] = 0x80400000u;  // premultiplied half red
    HBITMAP source = CreateBitmap(4, 4, 1, 32, bits);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(src, source);

    MemoryDc m(40, 20);
    // A plain copy does not blend: it takes the colour channels as stored and leaves the target
    // opaque. 0x80400000 arrives as 0xFF400000, and transparent black as solid black.
    EXPECT_TRUE(BitBlt(m.dc(), 1, 1, 4, 4, src, 0, 0, SRCCOPY));
    EXPECT_PROBES(m.surface(), exact(1, 1, kRed), exact(4, 1, kBlue), exact(4, 4, kBlack), exact(2, 2, 0xFF400000),
                  exact(5, 1, kWhite), exact(0, 0, kWhite));
    EXPECT_FALSE(BitBlt(m.dc(), 0, 0, 4, 4, src, 0, 0, 0x00EE0086));  // SRCPAINT is not drawn

    // Twice the size, nearest neighbour.
    EXPECT_TRUE(StretchBlt(m.dc(), 10, 0, 8, 8, src, 0, 0, 4, 4, SRCCOPY));
    // A target pixel maps back by halving its offset from (10, 0): (17, 5) takes source (3, 2),
    // blue, and (17, 7) takes (3, 3), the transparent pixel, which is copied as black.
    EXPECT_PROBES(m.surface(), exact(10, 0, kRed), exact(13, 7, kRed), exact(14, 0, kBlue), exact(17, 5, kBlue),
                  exact(17, 7, kBlack), exact(18, 0, kWhite));

    // Black is the transparent colour: the transparent pixel and black stay
    // out, the rest is copied.
    EXPECT_TRUE(TransparentBlt(m.dc(), 20, 0, 4, 4, src, 0, 0, 4, 4, RGB(0, 0, 0)));
    EXPECT_PROBES(m.surface(), exact(20, 0, kRed), exact(23, 0, kBlue), exact(23, 3, kWhite));

    // Half constant alpha of an opaque source over white.
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    // The format flag is 0, so only the constant alpha of 128 applies. Over white, red stays at
    // 255 and green becomes 255 x 127 / 255 = 127; the tolerance of 2 allows for rounding.
    EXPECT_TRUE(AlphaBlend(m.dc(), 30, 0, 4, 4, src, 0, 0, 4, 4, half));
    const std::uint32_t pink = plat::gdi::readPixel(m.surface(), 30, 0);
    EXPECT_EQ(pink >> 16 & 0xFF, 0xFFu);
    EXPECT_NEAR(static_cast<int>(pink >> 8 & 0xFF), 127, 2);
    // The source's own alpha: the transparent pixel leaves white, the half
    // red one blends.
    BLENDFUNCTION own{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(AlphaBlend(m.dc(), 30, 10, 4, 4, src, 0, 0, 4, 4, own));
    EXPECT_PROBES(m.surface(), exact(30, 10, kRed), exact(33, 13, kWhite));
    const std::uint32_t blended = plat::gdi::readPixel(m.surface(), 31, 11);
    // 0x40 premultiplied red at alpha 0x80 over white: 0x40 + 0x7F.
    EXPECT_NEAR(static_cast<int>(blended >> 16 & 0xFF), 191, 2);
    // Blue has nothing to add from the source, so it is just the white that shows through at alpha
    // 0x80: 255 - 128 = 127.
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 127, 2);
    // The first field is the blend operation. AC_SRC_OVER, which is 0, is the one used above; any
    // other value must make the call fail.
    BLENDFUNCTION bad{1, 0, 255, 0};
    EXPECT_FALSE(AlphaBlend(m.dc(), 0, 0, 4, 4, src, 0, 0, 4, 4, bad));
    testsupport::keepDrawing(m.surface(), "gdi", "blits");

    SelectObject(src, oldSource);
    DeleteDC(src);
    DeleteObject(source);
}

// With a fixed measurer (advance 7, ascent 10, descent 3: cell 13).
class GdiText : public ::testing::Test {
protected:
    // scoped_ takes measurer_, so measurer_ has to be declared before it: members are built in
    // declaration order and destroyed in reverse.
    GdiText() : measurer_(7, 10, 3), scoped_(measurer_) {
        font_ = CreateFontW(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, FF_SWISS, u"Arial");
        old_ = SelectObject(m_.dc(), font_);
    }
    // The body runs before the members are destroyed, so the DC of m_ is still there to give the
    // font back.
    ~GdiText() override {
        SelectObject(m_.dc(), old_);
        DeleteObject(font_);
    }
    plat::gdi::testing::FixedAdvanceMeasurer measurer_;
    plat::gdi::testing::ScopedFontMeasurer scoped_;
    MemoryDc m_{100, 60};
    HFONT font_;
    HGDIOBJ old_;
};

TEST_F(GdiText, CalcRectTable) {
    struct Case {
        const char16_t* text;
        int width;
        UINT format;
        // The expected size is the widest line times 7 by the number of lines times 13. For the
        // tab row, the stop lies 8 characters in, at 56, and the "b" after it ends at 63.
        int right;
        int bottom;
    };
    const Case cases[] = {
        {u"abc", 100, DT_SINGLELINE, 21, 13},
        {u"&abc", 100, DT_SINGLELINE, 21, 13},          // the prefix takes no room
        {u"&abc", 100, DT_SINGLELINE | DT_NOPREFIX, 28, 13},
        {u"a\nbcd", 100, 0, 21, 26},                      // explicit breaks
        {u"a\nbcd", 100, DT_SINGLELINE, 28, 13},          // drawn as nothing
        {u"abc def ghi", 50, DT_WORDBREAK, 49, 26},       // "abc def" | "ghi"
        {u"abc def ghi", 30, DT_WORDBREAK, 21, 39},       // one word a line
        {u"abcdefghijkl", 35, DT_WORDBREAK, 35, 39},      // 12 characters in 5: 5 + 5 + 2
        {u"abc   ", 100, DT_SINGLELINE, 21, 13},          // trailing spaces are not measured
        {u"", 100, DT_SINGLELINE, 0, 13},
        {u"a\tb", 100, DT_EXPANDTABS | DT_SINGLELINE, 63, 13},
    };
    for (const Case& c : cases) {
        RECT r{0, 0, c.width, 0};
        // DT_CALCRECT measures and rewrites r instead of drawing, so r can start with no height.
        // The length of -1 means the text runs to its terminating null.
        const int height = DrawTextW(m_.dc(), c.text, -1, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(r.right, c.right) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(r.bottom, c.bottom) << c.format;
        // The return value is the text height, which equals r.bottom because r starts at y = 0.
        EXPECT_EQ(height, c.bottom);
    }
    // Nothing was drawn.
    EXPECT_PROBES(m_.surface(), exact(0, 0, kWhite), exact(5, 5, kWhite));
}

TEST_F(GdiText, LineBoxesAreAlignedAndFilledInOpaqueMode) {
    // U+200B has no ink: only the opaque line box shows where a line went.
    SetBkColor(m_.dc(), RGB(0, 0, 255));
    SetBkMode(m_.dc(), OPAQUE);
    struct Case {
        UINT format;
        RECT rect;
        int left;  // of the 14 x 13 box
        int top;
    };
    const Case cases[] = {
        {DT_SINGLELINE, {10, 10, 60, 40}, 10, 10},
        {DT_SINGLELINE | DT_CENTER, {10, 10, 60, 40}, 28, 10},            // 10 + (50 - 14) / 2
        {DT_SINGLELINE | DT_RIGHT, {10, 10, 60, 40}, 46, 10},
        {DT_SINGLELINE | DT_VCENTER, {10, 10, 60, 40}, 10, 18},           // 10 + (30 - 13) / 2
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, {10, 10, 60, 40}, 46, 27},
    };
    for (const Case& c : cases) {
        // A fresh bitmap for each case keeps the blue of one from showing up in the probes of the
        // next. A new DC starts in OPAQUE mode, so only its font and background colour need
        // setting.
        MemoryDc m(100, 60);
        HGDIOBJ old = SelectObject(m.dc(), font_);
        SetBkColor(m.dc(), RGB(0, 0, 255));
        RECT r = c.rect;
        EXPECT_EQ(DrawTextW(m.dc(), u"\u200B\u200B", 2, &r, c.format), 13);
        EXPECT_PROBES(m.surface(), exact(c.left, c.top, kBlue), exact(c.left + 13, c.top + 12, kBlue),
                      exact(c.left - 1, c.top, kWhite), exact(c.left + 14, c.top, kWhite),
                      exact(c.left, c.top + 13, kWhite));
        // font_ belongs to the fixture and outlives m, so it is taken out before this DC is
        // deleted.
        SelectObject(m.dc(), old);
    }
    // Clipped to the rectangle unless DT_NOCLIP.
    RECT narrow{0, 40, 7, 60};
    // The box is 14 wide and the rectangle 7, so only x 0 to 6 is painted.
    DrawTextW(m_.dc(), u"\u200B\u200B", 2, &narrow, DT_SINGLELINE);
    EXPECT_PROBES(m_.surface(), exact(6, 40, kBlue), exact(7, 40, kWhite));
    RECT loose{20, 40, 27, 60};
    DrawTextW(m_.dc(), u"\u200B\u200B", 2, &loose, DT_SINGLELINE | DT_NOCLIP);
    // Unclipped, the box runs from 20 to 33, past the right edge of the rectangle at 27.
    EXPECT_PROBES(m_.surface(), exact(33, 40, kBlue));
    // The text extent of the selected font.
    SIZE size{};
    // The extent call knows no prefixes: the ampersand counts as a character, so four of them give
    // 28.
    EXPECT_TRUE(GetTextExtentPoint32W(m_.dc(), u"&abc", 4, &size));
    EXPECT_EQ(size.cx, 28);
    EXPECT_EQ(size.cy, 13);
}

TEST(GdiDraw, TextInkLandsInItsBox) {
    MemoryDc m(120, 40);
    HFONT font = CreateFontW(20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FF_SWISS, u"Arial");
    HGDIOBJ old = SelectObject(m.dc(), font);
    SetBkMode(m.dc(), TRANSPARENT);
    SetTextColor(m.dc(), RGB(255, 0, 0));
    RECT r{0, 0, 120, 40};
    // DrawTextW takes the ampersand as a prefix and does not draw it, so the size below is
    // measured on "HHHH" without it.
    EXPECT_GT(DrawTextW(m.dc(), u"&HHHH", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER), 0);
    SIZE size{};
    GetTextExtentPoint32W(m.dc(), u"HHHH", 4, &size);
    // Some ink inside the centred box, none outside it.
    int inside = 0, outside = 0;
    const int left = (120 - size.cx) / 2, top = (40 - size.cy) / 2;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            // Whatever is not pure white counts as ink, including the faint edge pixels of
            // smoothed glyphs.
            if (plat::gdi::readPixel(m.surface(), x, y) == kWhite) continue;
            // The box is the measured extent centred in the bitmap, with two more rows allowed
            // below it.
            const bool inBox = x >= left && x < left + size.cx && y >= top && y < top + size.cy + 2;
            ++(inBox ? inside : outside);
        }
    }
    // The lower limit keeps a blank or nearly blank drawing from passing on the outside count
    // alone.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    testsupport::keepDrawing(m.surface(), "gdi", "text");
    SelectObject(m.dc(), old);
    DeleteObject(font);
}

}  // namespace
