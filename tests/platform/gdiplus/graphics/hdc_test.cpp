// Graphics on a GDI device context: the DC's logical coordinates and its
// clip at construction.
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "support/drawing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Gdiplus;
using testsupport::exact;

constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kBlue = 0xFF0000FF;

// A memory DC with its own white bitmap selected into it, released together at the end of the
// scope.
struct MemoryDc {
    MemoryDc(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bitmap);
        // Painted white first, so the probes can tell untouched pixels from drawn ones.
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~MemoryDc() {
        // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the
        // old one goes back in first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // The probes read this surface directly, so they count in bitmap pixels whatever origin or
    // clip the DC has.
    cairo_surface_t* surface() const { return plat::gdi::surfaceOfBitmap(bitmap); }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

std::string failures(cairo_surface_t* s, const std::vector<testsupport::Probe>& probes) {
    // GoogleTest prints an empty container as "{}", so comparing with that means no probe failed,
    // and a mismatch shows the messages.
    return ::testing::PrintToString(testsupport::failedProbes(s, probes));
}

TEST(GraphicsOnHdc, DrawsInTheDcsLogicalCoordinatesAfterSetWindowOrgEx) {
    MemoryDc m(40, 40);
    // The memory-DC pattern: the window origin moved to a rectangle's corner.
    SetWindowOrgEx(m.dc, 100, 50, nullptr);
    // Created after the origin is set: logical (100, 50) is now bitmap pixel (0, 0).
    Graphics g(m.dc);
    ASSERT_EQ(g.GetLastStatus(), Ok);
    SolidBrush red(Color(255, 255, 0, 0));
    ASSERT_EQ(g.FillRectangle(&red, 100, 50, 10, 10), Ok);
    EXPECT_EQ(failures(m.surface(), {exact(0, 0, kRed), exact(9, 9, kRed), exact(10, 10, kWhite)}), "{}");
    // The clip bounds are the bitmap in logical coordinates.
    Rect bounds;
    ASSERT_EQ(g.GetClipBounds(&bounds), Ok);
    EXPECT_EQ(bounds.X, 100);
    EXPECT_EQ(bounds.Y, 50);
    EXPECT_EQ(bounds.Width, 40);
    EXPECT_EQ(bounds.Height, 40);
    // The world transform applies on top of the DC's mapping.
    g.TranslateTransform(20, 0);
    SolidBrush blue(Color(255, 0, 0, 255));
    g.FillRectangle(&blue, 100, 50, 5, 5);
    EXPECT_EQ(failures(m.surface(), {exact(20, 0, kBlue), exact(24, 4, kBlue), exact(25, 0, kWhite)}), "{}");
}

TEST(GraphicsOnHdc, TheDcsClipBoundsEveryClip) {
    MemoryDc m(40, 40);
    // Set before the Graphics is constructed, which takes the DC's clip over. Right and bottom are
    // exclusive: pixels 10 to 19 remain.
    IntersectClipRect(m.dc, 10, 10, 20, 20);
    Graphics g(m.dc);
    SolidBrush red(Color(255, 255, 0, 0));
    g.FillRectangle(&red, 0, 0, 40, 40);
    EXPECT_EQ(failures(m.surface(), {exact(10, 10, kRed), exact(19, 19, kRed), exact(9, 10, kWhite),
                                     exact(20, 20, kWhite)}),
              "{}");
    RectF bounds;
    g.GetClipBounds(&bounds);
    EXPECT_FLOAT_EQ(bounds.X, 10);
    EXPECT_FLOAT_EQ(bounds.Width, 10);
    // A clip of its own can only narrow it, and a reset returns to it.
    g.SetClip(Rect(0, 0, 15, 40));
    SolidBrush blue(Color(255, 0, 0, 255));
    g.FillRectangle(&blue, 0, 0, 40, 40);
    EXPECT_EQ(failures(m.surface(), {exact(10, 10, kBlue), exact(14, 19, kBlue), exact(15, 15, kRed),
                                     exact(5, 5, kWhite)}),
              "{}");
    g.ResetClip();
    g.GetClipBounds(&bounds);
    // Back to the DC's 10 pixels, not to the 40 of the bitmap.
    EXPECT_FLOAT_EQ(bounds.Width, 10);
}

TEST(GraphicsOnHdc, TheScreenDcDrawsNowhere) {
    HDC screen = GetDC(nullptr);
    Graphics g(screen);
    EXPECT_EQ(g.GetLastStatus(), InvalidParameter);
    SolidBrush red(Color(255, 255, 0, 0));
    // The status was read just before, yet drawing is still refused: the object stays unusable.
    EXPECT_EQ(g.FillRectangle(&red, 0, 0, 1, 1), InvalidParameter);
    ReleaseDC(nullptr, screen);
    // Even for a null DC the factory returns an object, which the caller owns and has to ask for
    // its status.
    std::unique_ptr<Graphics> none(Graphics::FromHDC(nullptr));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetLastStatus(), InvalidParameter);
}

}  // namespace
