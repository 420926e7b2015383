// Primitives drawn onto bitmaps, each case a drawing and the pixels expected
// at a few points inside, on the edge and just outside. Every drawing is
// also left as a PNG file under the build folder.
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/image/image_testing.h"
#include "support/drawing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Gdiplus;
using testsupport::clear;
using testsupport::covered;
using testsupport::exact;
using testsupport::Probe;

// Draws small scenes onto bitmaps in memory and reads single pixels back to pin down coverage, pen
// widths, clipping, transforms and compositing. Most scenes are table rows: a smoothing mode, a
// drawing function and a list of probes, all run by one test body on a fresh 40 x 40 bitmap. The
// tests at the end need more than probes can say, such as a tolerance, a pen's status or another
// pixel format. In each test the drawing is flushed before pixels are read. Colours are written as
// 0xAARRGGBB, and a pixel never drawn on reads as zero.
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kBlue = 0xFF0000FF;
constexpr ARGB kNone = 0x00000000;

// The name doubles as the GoogleTest case name and as the name given to the kept drawing, so it
// must be unique and made of letters, digits and underscores.
struct DrawCase {
    const char* name;
    SmoothingMode smoothing;
    std::function<void(Graphics&)> draw;
    std::vector<Probe> probes;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class Drawing : public ::testing::TestWithParam<DrawCase> {};

TEST_P(Drawing, PixelsAtTheProbes) {
    const DrawCase& c = GetParam();
    Bitmap bitmap(40, 40, PixelFormat32bppARGB);
    Graphics g(&bitmap);
    // Stops here if the Graphics could not be set up on the bitmap, since later pixel failures
    // would only hide the cause.
    ASSERT_EQ(g.GetLastStatus(), Ok);
    ASSERT_EQ(g.SetSmoothingMode(c.smoothing), Ok);
    c.draw(g);
    // The drawing functions ignore what their calls return, so this is where a failed call inside
    // them shows up.
    EXPECT_EQ(g.GetLastStatus(), Ok);
    // Drawing may still be pending while the Graphics is alive; the bitmap is read only after
    // this.
    g.Flush();
    EXPECT_FALSE(testsupport::keepDrawing(bitmap, "gdiplus-primitives", c.name).empty());
    // ADD_FAILURE does not stop the test, so one run lists every probe that is off.
    for (const std::string& failure : testsupport::failedProbes(bitmap, c.probes)) ADD_FAILURE() << failure;
}

// The braces matter: with parentheses this would declare a function taking a Color named kRed. The
// brushes live at namespace scope so that the captureless lambdas in the table can use them.
const SolidBrush red{Color(kRed)};
const SolidBrush blue{Color(kBlue)};

INSTANTIATE_TEST_SUITE_P(
    Primitives, Drawing,
    ::testing::Values(
        // Pixel centres at integer coordinates: (2, 2, 4, 4) covers 2..5.
        DrawCase{"fill_rectangle_pixel_centres", SmoothingModeNone,
                 [](Graphics& g) { g.FillRectangle(&red, 2, 2, 4, 4); },
                 {exact(2, 2, kRed), exact(5, 5, kRed), exact(5, 2, kRed), exact(6, 6, kNone), exact(1, 1, kNone),
                  exact(6, 3, kNone), exact(3, 6, kNone)}},
        // Antialiased edges on integer coordinates are half covered.
        DrawCase{"fill_rectangle_antialiased_edges", SmoothingModeAntiAlias,
                 [](Graphics& g) { g.FillRectangle(&red, 10, 10, 10, 10); },
                 {exact(15, 15, kRed), exact(10, 15, 0x80FF0000), exact(20, 15, 0x80FF0000), exact(21, 15, kNone),
                  exact(9, 15, kNone)}},
        DrawCase{"one_pixel_line_on_its_row", SmoothingModeNone,
                 [](Graphics& g) {
                     Pen pen(Color(kBlue), 1);
                     // The stroke spans y 4.5 to 5.5, which holds the centres of row 5 alone.
                     g.DrawLine(&pen, 2, 5, 20, 5);
                 },
                 {exact(2, 5, kBlue), exact(10, 5, kBlue), exact(10, 4, kNone), exact(10, 6, kNone),
                  exact(1, 5, kNone), exact(21, 5, kNone)}},
        // A pen far below one pixel still draws a visible one-pixel line.
        DrawCase{"thin_pen_is_one_pixel", SmoothingModeAntiAlias,
                 [](Graphics& g) {
                     // Widened to one pixel, the stroke fills y 7.5 to 8.5, exactly row 8, so even
                     // with antialiasing the pixel is full blue and its neighbours stay empty.
                     Pen pen(Color(kBlue), 0.1f);
                     g.DrawLine(&pen, 2.0f, 8.0f, 30.0f, 8.0f);
                 },
                 {exact(15, 8, kBlue), clear(15, 7), clear(15, 9)}},
        DrawCase{"thin_diagonal_is_visible", SmoothingModeAntiAlias,
                 [](Graphics& g) {
                     Pen pen(Color(kBlue), 0.1f);
                     // On a diagonal the coverage of a pixel is partial, so the probes ask only
                     // whether something was drawn, not for an exact colour.
                     g.DrawLine(&pen, 2.0f, 2.0f, 30.0f, 30.0f);
                 },
                 {covered(10, 10), covered(20, 20), clear(20, 10), clear(10, 20)}},
        DrawCase{"zero_width_pen_is_one_pixel", SmoothingModeNone,
                 [](Graphics& g) {
                     // A width of 0 is valid and is drawn like a width of 1.
                     Pen pen(Color(kBlue), 0);
                     g.DrawLine(&pen, 5, 2, 5, 30);
                 },
                 {exact(5, 10, kBlue), exact(4, 10, kNone), exact(6, 10, kNone)}},
        DrawCase{"three_pixel_pen", SmoothingModeNone,
                 [](Graphics& g) {
                     Pen pen(Color(kBlue), 3);
                     // Three pixels around row 10 span y 8.5 to 11.5: rows 9, 10 and 11.
                     g.DrawLine(&pen, 2, 10, 30, 10);
                 },
                 {exact(15, 9, kBlue), exact(15, 10, kBlue), exact(15, 11, kBlue), exact(15, 8, kNone),
                  exact(15, 12, kNone)}},
        // An outline runs through the corners: (2, 2, 10, 10) draws 2 and 12.
        DrawCase{"rectangle_outline", SmoothingModeNone,
                 [](Graphics& g) {
                     Pen pen(Color(kBlue), 1);
                     g.DrawRectangle(&pen, 2, 2, 10, 10);
                 },
                 {exact(2, 7, kBlue), exact(12, 7, kBlue), exact(7, 2, kBlue), exact(7, 12, kBlue),
                  exact(7, 7, kNone), exact(13, 7, kNone), exact(1, 7, kNone)}},
        DrawCase{"filled_ellipse", SmoothingModeNone, [](Graphics& g) { g.FillEllipse(&red, 10, 10, 20, 20); },
                 {exact(20, 20, kRed), exact(11, 20, kRed), exact(28, 20, kRed), exact(20, 11, kRed),
                  exact(11, 11, kNone), exact(29, 29, kNone), exact(20, 31, kNone)}},
        DrawCase{"ellipse_outline", SmoothingModeNone,
                 [](Graphics& g) {
                     Pen pen(Color(kBlue), 1);
                     // The box gives the extremes of the curve: x 10 and 30 at mid-height, y 10
                     // and 20 at mid-width. The centre must stay empty, as an outline has no fill.
                     g.DrawEllipse(&pen, 10, 10, 20, 10);
                 },
                 {exact(10, 15, kBlue), exact(30, 15, kBlue), exact(20, 10, kBlue), exact(20, 20, kBlue),
                  exact(20, 15, kNone), exact(31, 15, kNone)}},
        // Source copy puts the colour itself, transparency included.
        DrawCase{"source_copy_of_transparent_clears", SmoothingModeAntiAlias,
                 [](Graphics& g) {
                     g.FillRectangle(&red, 0, 0, 40, 40);
                     // Under the default source over, a brush with alpha 0 would change nothing
                     // and the red would remain.
                     g.SetCompositingMode(CompositingModeSourceCopy);
                     SolidBrush transparent(Color(0x00000000));
                     // With antialiasing the border pixels are only partly covered, so the nearest
                     // probe inside is (11, 11) and not (10, 10).
                     g.FillRectangle(&transparent, 10, 10, 10, 10);
                 },
                 {exact(15, 15, kNone), exact(11, 11, kNone), exact(5, 5, kRed), exact(25, 15, kRed)}},
        DrawCase{"source_copy_of_translucent_replaces", SmoothingModeNone,
                 [](Graphics& g) {
                     g.FillRectangle(&red, 0, 0, 40, 40);
                     g.SetCompositingMode(CompositingModeSourceCopy);
                     SolidBrush half(Color(0x800000FF));
                     // The pixel takes the brush's value as it is, alpha 0x80 included, with no
                     // trace of the red below.
                     g.FillRectangle(&half, 10, 10, 10, 10);
                 },
                 {exact(15, 15, 0x800000FF), exact(5, 5, kRed)}},
        DrawCase{"source_over_blends", SmoothingModeNone,
                 [](Graphics& g) {
                     g.FillRectangle(&red, 0, 0, 40, 40);
                     SolidBrush half(Color(0x800000FF));
                     // Alpha 0x80 is 128 of 255: blue becomes 128 (0x80), the red keeps 127 of 255
                     // (0x7F), and the result is opaque because the background was.
                     g.FillRectangle(&half, 10, 10, 10, 10);
                 },
                 {exact(15, 15, 0xFF7F0080), exact(5, 5, kRed)}},
        DrawCase{"clear_fills_the_clip", SmoothingModeNone,
                 [](Graphics& g) {
                     g.Clear(Color(kBlue));
                     // Must follow the first Clear, which fills the whole bitmap; set earlier, it
                     // would keep the blue from reaching (15, 15) and (4, 4).
                     g.SetClip(Rect(5, 5, 10, 10));
                     g.Clear(Color(0x00000000));
                 },
                 {exact(5, 5, kNone), exact(14, 14, kNone), exact(15, 15, kBlue), exact(4, 4, kBlue)}},
        DrawCase{"clip_rectangle_holds_its_pixels", SmoothingModeNone,
                 [](Graphics& g) {
                     // Origin 5 and size 10 let through pixels 5 to 14 on each axis.
                     g.SetClip(Rect(5, 5, 10, 10));
                     g.FillRectangle(&red, 0, 0, 40, 40);
                 },
                 {exact(5, 5, kRed), exact(14, 14, kRed), exact(15, 15, kNone), exact(4, 10, kNone),
                  exact(10, 15, kNone)}},
        // The clip stays in device pixels when the transform changes after.
        DrawCase{"clip_fixed_in_device_space", SmoothingModeNone,
                 [](Graphics& g) {
                     g.SetClip(Rect(0, 0, 10, 10));
                     // The fill now starts at device pixel 5 and is cut at 10. A clip that moved
                     // along would reach to 14 and leave (10, 10) red.
                     g.TranslateTransform(5, 5);
                     g.FillRectangle(&red, 0, 0, 20, 20);
                 },
                 {exact(5, 5, kRed), exact(9, 9, kRed), exact(10, 10, kNone), exact(4, 4, kNone)}},
        // Clip edges are rounded to the nearest pixel edge.
        DrawCase{"clip_edges_round_to_nearest", SmoothingModeNone,
                 [](Graphics& g) {
                     // Left 4.4 goes to 4 and top 4.6 to 5; right 4.4 + 5.2 = 9.6 and bottom 4.6 +
                     // 5.0 = 9.6 both go to 10. That leaves columns 4 to 9 and rows 5 to 9.
                     g.SetClip(RectF(4.4f, 4.6f, 5.2f, 5.0f));
                     g.FillRectangle(&red, 0, 0, 40, 40);
                 },
                 {exact(4, 5, kRed), exact(9, 9, kRed), exact(10, 7, kNone), exact(7, 4, kNone),
                  exact(7, 10, kNone)}},
        // Prepend order: device = (drawing + (2, 3)) x 4.
        DrawCase{"world_transform_prepend_order", SmoothingModeNone,
                 [](Graphics& g) {
                     g.ScaleTransform(4, 4);
                     // The unit square starts at (0 + 2) x 4 = 8 and (0 + 3) x 4 = 12 and is 4
                     // pixels wide. With the two calls swapped it would start at (2, 3).
                     g.TranslateTransform(2, 3);
                     g.FillRectangle(&red, 0, 0, 1, 1);
                 },
                 {exact(8, 12, kRed), exact(11, 15, kRed), exact(12, 12, kNone), exact(8, 16, kNone),
                  exact(7, 12, kNone)}},
        DrawCase{"pen_width_scales_with_the_transform", SmoothingModeNone,
                 [](Graphics& g) {
                     g.ScaleTransform(4, 4);
                     Pen pen(Color(kBlue), 1);
                     // The line lies at y 5 x 4 = 20 and is 1 x 4 wide, so it spans 18 to 22; the
                     // far edge is excluded, which leaves rows 18 to 21.
                     g.DrawLine(&pen, 1, 5, 8, 5);
                 },
                 {exact(16, 18, kBlue), exact(16, 21, kBlue), exact(16, 17, kNone), exact(16, 22, kNone)}},
        DrawCase{"polygon_fill", SmoothingModeNone,
                 [](Graphics& g) {
                     // The slanted side is x + y = 40: (6, 30) is just inside with 36, (25, 20)
                     // outside with 45.
                     const Point triangle[3] = {{5, 5}, {35, 5}, {5, 35}};
                     g.FillPolygon(&red, triangle, 3);
                 },
                 {exact(10, 10, kRed), exact(6, 30, kRed), exact(30, 30, kNone), exact(25, 20, kNone)}}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using namespace Gdiplus;
using plat::gdi::testing::pixelAt;

TEST(DrawingDetails, HatchBrushAsAPen) {
    Bitmap bitmap(24, 24, PixelFormat32bppARGB);
    Graphics g(&bitmap);
    HatchBrush hatch(HatchStyleVertical, Color(0xFF0000FF));
    // Around y 12 a width of 8 covers rows 8 to 15, so the probe at row 9 is in the stroke and the
    // one at row 3 is not.
    Pen pen(&hatch, 8);
    EXPECT_EQ(pen.GetPenType(), PenTypeHatchFill);
    Color c;
    // A pen made from a hatch has no single colour to return.
    EXPECT_EQ(pen.GetColor(&c), WrongState);
    ASSERT_EQ(g.DrawLine(&pen, 0, 12, 23, 12), Ok);
    g.Flush();
    EXPECT_EQ(pixelAt(bitmap, 7, 12), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(bitmap, 15, 9), 0xFF0000FFu);
    // Between the hatch lines, which the probes find at x 7 and 15, the stroke leaves the pixel
    // untouched.
    EXPECT_EQ(pixelAt(bitmap, 8, 12), 0x00000000u);
    EXPECT_EQ(pixelAt(bitmap, 7, 3), 0x00000000u);  // outside the stroke
}

// In source copy, an antialiased edge mixes source and destination by
// its coverage: half of the red stays.
TEST(DrawingDetails, SourceCopyEdgesMixByCoverage) {
    Bitmap bitmap(30, 30, PixelFormat32bppARGB);
    Graphics g(&bitmap);
    SolidBrush red(Color(0xFFFF0000));
    g.FillRectangle(&red, 0, 0, 30, 30);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetCompositingMode(CompositingModeSourceCopy);
    SolidBrush none(Color(0x00000000));
    g.FillRectangle(&none, 10, 10, 10, 10);
    g.Flush();
    ARGB edge = pixelAt(bitmap, 10, 15);
    // Half of the pixel's area is covered, so about half the alpha goes; the margin of 2 allows
    // for rounding.
    EXPECT_NEAR(static_cast<int>(edge >> 24), 0x80, 2);
    // The red reads back at full strength because transparent black adds no colour; only the alpha
    // drops. Mixing the channels without weighting by alpha would halve the red as well.
    EXPECT_EQ(edge & 0x00FFFFFF, 0x00FF0000u);
    EXPECT_EQ(pixelAt(bitmap, 15, 15), 0x00000000u);
    EXPECT_EQ(pixelAt(bitmap, 5, 15), 0xFFFF0000u);
}

TEST(DrawingDetails, OpaqueTargetsStayOpaque) {
    // This format has no alpha channel, so copying a translucent colour cannot make a pixel
    // translucent. Only the alpha of the result is checked, not its colour.
    Bitmap bitmap(10, 10, PixelFormat24bppRGB);
    Graphics g(&bitmap);
    g.Clear(Color(0xFFFFFFFF));
    g.SetCompositingMode(CompositingModeSourceCopy);
    SolidBrush half(Color(0x800000FF));
    g.FillRectangle(&half, 0, 0, 5, 5);
    g.Flush();
    ARGB p = pixelAt(bitmap, 2, 2);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_EQ(pixelAt(bitmap, 7, 7), 0xFFFFFFFFu);
}

// A path clip makes a pixel mask; clearing, filling and images keep to it.
TEST(DrawingDetails, MaskClipHoldsForEveryKindOfDrawing) {
    Bitmap bitmap(40, 40, PixelFormat32bppARGB);
    Graphics g(&bitmap);
    GraphicsPath circle;
    // A circle of radius 20 around (20, 20), touching all four sides of the bitmap.
    circle.AddEllipse(0, 0, 40, 40);
    ASSERT_EQ(g.SetClip(&circle), Ok);
    g.Clear(Color(0xFF00FF00));
    Bitmap image(4, 4, PixelFormat32bppARGB);
    Graphics ig(&image);
    ig.Clear(Color(0xFFFF0000));
    // The small image is itself drawn through a Graphics, so it has to be flushed before it serves
    // as a source.
    ig.Flush();
    // Stretched over the left half only, which leaves the cleared green visible at (30, 20).
    ASSERT_EQ(g.DrawImage(&image, Rect(0, 0, 20, 40)), Ok);
    Pen pen(Color(0xFF0000FF), 3);
    // Row 38 crosses the circle near its bottom: (20, 38) is 18 from the centre and inside, (2,
    // 38) about 25.5 away and cut.
    ASSERT_EQ(g.DrawLine(&pen, 0, 38, 39, 38), Ok);
    g.Flush();
    EXPECT_FALSE(testsupport::keepDrawing(bitmap, "gdiplus-primitives", "mask_clip").empty());
    EXPECT_EQ(pixelAt(bitmap, 30, 20), 0xFF00FF00u);  // cleared inside
    EXPECT_EQ(pixelAt(bitmap, 10, 20), 0xFFFF0000u);  // image inside
    EXPECT_EQ(pixelAt(bitmap, 1, 1), 0x00000000u);    // corner outside the circle
    EXPECT_EQ(pixelAt(bitmap, 38, 1), 0x00000000u);
    EXPECT_EQ(pixelAt(bitmap, 20, 38), 0xFF0000FFu);  // the line inside
    EXPECT_EQ(pixelAt(bitmap, 2, 38), 0x00000000u);   // and cut outside
    RectF bounds;
    g.GetClipBounds(&bounds);
    // The bounds may be off by a pixel, since the mask works in whole pixels.
    EXPECT_NEAR(bounds.X, 0, 1);
    EXPECT_NEAR(bounds.Width, 40, 1);
}

}  // namespace
