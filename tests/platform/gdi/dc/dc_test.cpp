/*
 * Exercises device contexts and the objects selected into them: fonts and their measurements,
 * colours and modes, brushes, pens, memory bitmaps and stock objects. The recurring pattern is to
 * select an object, keep the previous one that comes back, and restore it or delete the context
 * before deleting the object, because a selected object refuses deletion. Some tests replace the
 * font measurer or the screen for a scope, and the last one empties the whole object table and
 * then starts again.
 */
#include <gtest/gtest.h>

#include "platform/gdi/dc/dc_testing.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text/text_testing.h"

namespace {

// A positive height asks for the whole cell and a negative one for the em size, as in Win32.
HFONT arial(int height, int weight = FW_NORMAL) {
    return CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, FF_SWISS, u"Arial");
}

TEST(GdiDc, FontsMeasureInTheScreenDc) {
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    struct Case {
        int height;
        LONG cell;
        LONG digits;  // "0123456789" at whole-pixel advances
    };
    // A face metric-compatible with Arial: digits 1139 of 2048 units, cell
    // (1854 + 434) units.
    const Case cases[] = {{15, 15, 70}, {12, 12, 60}, {24, 24, 120}, {-20, 22, 110}};
    // For a cell of 24 the em is 24 * 2048 / 2288, about 21.5, so a digit advances 11.95, rounded
    // to 12, and ten take 120. For -20 the em is 20: a digit rounds to 11 and the cell, 22.3, to
    // 22.
    for (const Case& c : cases) {
        HFONT font = arial(c.height);
        ASSERT_NE(font, nullptr);
        HGDIOBJ previous = SelectObject(dc, font);
        ASSERT_NE(previous, nullptr);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        EXPECT_EQ(tm.tmHeight, c.cell) << c.height;
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, u"0123456789", 10, &size));
        EXPECT_EQ(size.cx, c.digits) << c.height;
        EXPECT_EQ(size.cy, c.cell) << c.height;
        WCHAR face[32];
        // The count includes the terminator: 15 characters and one more. The name is that of the
        // face actually used, not the requested Arial.
        EXPECT_EQ(GetTextFaceW(dc, 32, face), 16);
        EXPECT_EQ(std::u16string(face), u"Liberation Sans");
        // A selected font is not deleted; once deselected it is.
        EXPECT_FALSE(DeleteObject(font));
        EXPECT_EQ(SelectObject(dc, previous), font);
        EXPECT_TRUE(DeleteObject(font));
    }
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    // A released context is no longer known, so the query gives 0.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);
}

TEST(GdiDc, MeasurerSeamDrivesTextExtents) {
    // The measurer is declared before the scope that installs it and so outlives it. Four
    // characters at 7 give 28, and the ascent of 10 and descent of 3 give 13.
    const plat::gdi::testing::FixedAdvanceMeasurer measurer(7, 10, 3);
    const plat::gdi::testing::ScopedFontMeasurer scoped(measurer);
    HDC dc = GetDC(nullptr);
    HFONT font = arial(13);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"abcd", 4, &size));
    EXPECT_EQ(size.cx, 28);
    EXPECT_EQ(size.cy, 13);
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
}

TEST(GdiDc, StateAndDeviceCaps) {
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    {
        // The context was obtained before the screen changed and still reports the new values,
        // then the old ones after the block, so they are looked up at each call.
        const plat::gdi::testing::ScopedScreen screen(120, 1280, 720);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 120);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1280);
    }
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    // Each setter returns the value it replaces, which reveals the defaults: black text, a white
    // background and opaque mode.
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), 0u);
    EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc, 0), 0xFFFFFFu);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // An unknown mode returns 0 and leaves the current one in place.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x10)), nullptr);
}

TEST(GdiDc, BrushesPensAndStockObjects) {
    HBRUSH brush = CreateSolidBrush(0xFF112233);
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectW(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_SOLID);
    // The top byte of the colour passed in is dropped.
    EXPECT_EQ(lb.lbColor, 0x112233u);
    EXPECT_TRUE(DeleteObject(brush));
    // The hatch styles end at 5, so 6 is the first one refused.
    EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(255, 0, 0));
    ASSERT_NE(hatch, nullptr);
    ASSERT_EQ(GetObjectW(hatch, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_BDIAGONAL));
    EXPECT_TRUE(DeleteObject(hatch));
    EXPECT_EQ(CreatePen(3, 1, 0), nullptr);
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    // Deleting a stock object reports success but leaves it usable under the same handle.
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetObjectType(white), OBJ_BRUSH);
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), OBJ_FONT);
    EXPECT_EQ(GetStockObject(3), nullptr);
}

TEST(GdiDc, MemoryDcsHoldOneBitmapEach) {
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(first);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(first, bitmap);
    // A new memory context already holds a bitmap, so the first selection has one to return.
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(GetObjectType(previous), OBJ_BITMAP);
    // The bitmap is still selected in the first context, so the second is refused and the first
    // keeps it.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_EQ(GetCurrentObject(first, OBJ_BITMAP), bitmap);
    EXPECT_FALSE(DeleteObject(bitmap));
    // Deleting the context ends the selection, and only then can the bitmap be deleted.
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_FALSE(DeleteDC(second));
    HDC screen = GetDC(nullptr);
    HBITMAP other = CreateBitmap(1, 1, 1, 32, nullptr);
    // Bitmaps go into memory contexts only; the screen context refuses one, and it is given back
    // with ReleaseDC, not DeleteDC.
    EXPECT_EQ(SelectObject(screen, other), nullptr);
    EXPECT_TRUE(DeleteObject(other));
    EXPECT_FALSE(DeleteDC(screen));
    ReleaseDC(nullptr, screen);
}

}  // namespace

namespace {

TEST(GdiObjects, TheEndOfALoadedLibraryDeletesEveryObjectAndStockObjectsComeBack) {
    HPEN pen = CreatePen(PS_SOLID, 1, 0x123456);
    ASSERT_NE(pen, nullptr);
    ASSERT_NE(GetStockObject(WHITE_BRUSH), nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
    // At least three: the pen, the brush and the context. Other stock objects may be alive as
    // well, so the count is not exact.
    EXPECT_GE(plat::gdi::liveObjectCount(), 3);

    plat::gdi::releaseAllObjects();
    EXPECT_EQ(plat::gdi::liveObjectCount(), 0);
    // Handles from before the release are unknown from now on, so using them fails cleanly.
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteDC(memory));
    plat::gdi::releaseAllObjects();  // nothing left: nothing happens

    // Drawing works again, with stock objects made anew.
    HGDIOBJ brush = GetStockObject(WHITE_BRUSH);
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(GetCurrentObject(dc, OBJ_BITMAP)), static_cast<DWORD>(OBJ_BITMAP));
    HPEN again = CreatePen(PS_SOLID, 1, 0);
    // The pen is still selected when the context is deleted, which frees it for the deletion that
    // follows.
    EXPECT_NE(SelectObject(dc, again), nullptr);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(again));
}

}  // namespace
