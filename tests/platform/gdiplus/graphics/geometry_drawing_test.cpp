// Drawing with the geometry: dash patterns in drawn pen widths, hatch
// patterns on device pixels, arcs and pies, paths, clip combinations and
// their bounds, and the conversions between world and device points.
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/image/image_testing.h"
#include "support/drawing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Gdiplus;
using plat::gdi::testing::pixelAt;
using testsupport::clear;
using testsupport::covered;
using testsupport::exact;
using testsupport::Probe;

// Ink with full alpha, so a fill over an empty bitmap leaves exactly this value and the probes can
// compare whole pixels.
constexpr ARGB kInk = 0xFF202080;
// The value of a pixel that nothing was drawn on: alpha and colour are both zero.
constexpr ARGB kNone = 0;

// ---- Dashes -----------------------------------------------------------------------

// Row y of the bitmap as '#' (ink) and '.' (nothing) for x in [0, n).
std::string row(const Bitmap& b, int y, int n) {
    std::string s;
    // Only the alpha byte counts: 0x80 or more is ink, so a pixel that opaque ink covers by half
    // or more reads as '#'.
    for (int x = 0; x < n; ++x) s += (pixelAt(b, x, y) >> 24) >= 0x80 ? '#' : '.';
    return s;
}

// One dashed line. Pattern entries and offset are multiples of the drawn pen width, not pixels,
// and a pen thinner than a pixel counts as one pixel wide.
struct DashCase {
    const char* name;
    REAL width;
    std::vector<REAL> pattern;  // empty: a dash style
    // Read only when pattern is empty; the cases with a pattern carry DashStyleCustom here without
    // its being set.
    DashStyle style;
    REAL offset;
    std::string expected;  // row 5, x 0..17
};

// GoogleTest finds this overload by argument lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const DashCase& c, std::ostream* os) { *os << c.name; }

class Dashes : public ::testing::TestWithParam<DashCase> {};

TEST_P(Dashes, LengthsInDrawnWidths) {
    const DashCase& c = GetParam();
    // The line runs on to x = 23 while only columns 0 to 17 are compared, so the way its far end
    // is cut cannot change the result.
    Bitmap bitmap(24, 10, PixelFormat32bppARGB);
    Graphics g(&bitmap);
    Pen pen(Color(kInk), c.width);
    if (c.pattern.empty()) {
        ASSERT_EQ(pen.SetDashStyle(c.style), Ok);
    } else {
        ASSERT_EQ(pen.SetDashPattern(c.pattern.data(), static_cast<INT>(c.pattern.size())), Ok);
    }
    pen.SetDashOffset(c.offset);
    ASSERT_EQ(g.DrawLine(&pen, 0, 5, 23, 5), Ok);
    g.Flush();
    EXPECT_FALSE(testsupport::keepDrawing(bitmap, "gdiplus-dashes", c.name).empty());
    EXPECT_EQ(row(bitmap, 5, 18), c.expected);
}

// The two-pixel pen with {2, 1} draws 2 * 2 = 4 pixels and skips 1 * 2 = 2, a period of 6. An
// offset of 1 into {2, 2} starts on the second pixel of the first dash, hence a single '#' before
// the first gap; an offset of 3 into {3, 3} starts with the gap. Of the styles, dash is 3 on and 1
// off, dot 1 and 1, dash-dot 3, 1, 1, 1.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Dashes,
    ::testing::Values(
        // {u, u} on a 0.1 pen gives u-pixel dashes.
        DashCase{"thin_pen_three_three", 0.1f, {3, 3}, DashStyleCustom, 0, "###...###...###..."},
        DashCase{"thin_pen_one_one", 0.1f, {1, 1}, DashStyleCustom, 0, "#.#.#.#.#.#.#.#.#."},
        DashCase{"two_pixel_pen", 2, {2, 1}, DashStyleCustom, 0, "####..####..####.."},
        // The offset shifts the pattern start by offset widths.
        DashCase{"offset_one", 0.1f, {2, 2}, DashStyleCustom, 1, "#..##..##..##..##."},
        DashCase{"offset_one_dash_alternates", 0.1f, {3, 3}, DashStyleCustom, 3, "...###...###...###"},
        DashCase{"dash_style", 1, {}, DashStyleDash, 0, "###.###.###.###.##"},
        DashCase{"dot_style", 1, {}, DashStyleDot, 0, "#.#.#.#.#.#.#.#.#."},
        DashCase{"dash_dot_style", 1, {}, DashStyleDashDot, 0, "###.#.###.#.###.#."},
        DashCase{"back_to_solid", 1, {}, DashStyleSolid, 0, "##################"}),
    [](const ::testing::TestParamInfo<DashCase>& info) { return std::string(info.param.name); });

// The first figure is 7 long. If the pattern ran on into the second, that one would start at
// position 7 of a 6-pixel period, one pixel into a dash, and read "##...###"; a restart gives the
// full three pixels at x = 0.
TEST(DashFigures, EachFigureRestartsThePattern) {
    Bitmap bitmap(24, 12, PixelFormat32bppARGB);
    Graphics g(&bitmap);
    Pen pen(Color(kInk), 0.1f);
    const REAL pattern[2] = {3, 3};
    pen.SetDashPattern(pattern, 2);
    GraphicsPath path;
    path.AddLine(0, 2, 7, 2);
    // Begins a new figure without closing the first, so no line joins (7, 2) to (0, 8).
    path.StartFigure();
    path.AddLine(0, 8, 17, 8);
    ASSERT_EQ(g.DrawPath(&pen, &path), Ok);
    // The line ends on the centre of pixel 7, which flat caps leave out.
    EXPECT_EQ(row(bitmap, 2, 8), "###...#.");
    EXPECT_EQ(row(bitmap, 8, 12), "###...###...");
}

// A refused pattern leaves the pen as it was, and the custom style exists only together with a
// stored pattern. The steps build on each other: the pen has to be still without a pattern when
// the custom style is asked for.
TEST(DashPattern, RefusedPatterns) {
    Pen pen(Color(kInk), 1);
    // A zero length is refused even though the other entry is valid; the same array with a count
    // of 0 is refused as empty.
    const REAL bad[2] = {3, 0};
    EXPECT_EQ(pen.SetDashPattern(bad, 2), InvalidParameter);
    EXPECT_EQ(pen.SetDashPattern(bad, 0), InvalidParameter);
    EXPECT_EQ(pen.GetDashStyle(), DashStyleSolid);
    // Custom cannot be chosen by name alone, since the pen has no pattern to go with it yet.
    EXPECT_EQ(pen.SetDashStyle(DashStyleCustom), InvalidParameter);
    const REAL good[2] = {4, 2};
    ASSERT_EQ(pen.SetDashPattern(good, 2), Ok);
    // Storing a pattern switches the style to custom by itself.
    EXPECT_EQ(pen.GetDashStyle(), DashStyleCustom);
    REAL back[2];
    ASSERT_EQ(pen.GetDashPattern(back, 2), Ok);
    // The entry comes back in pen widths, as it was passed in.
    EXPECT_EQ(back[0], 4);
    EXPECT_EQ(pen.SetDashStyle(DashStyleSolid), Ok);
    // Going back to solid drops the stored pattern as well as the style.
    EXPECT_EQ(pen.GetDashPatternCount(), 0);
}

// ---- Hatches ------------------------------------------------------------------------

struct HatchCase {
    HatchStyle style;
    // Tells whether the hatch sets the device pixel (x, y), counted from the top left of the
    // bitmap.
    std::function<bool(int, int)> set;
};

TEST(Hatch, PatternsOnDevicePixelsWithATransparentBackground) {
    // The diagonals that use x - y add the period and take the remainder again, because % in C++
    // keeps the sign: at (0, 1), -1 % 4 is -1, and (-1 + 4) % 4 gives 3. For the 25 percent style,
    // row 0 sets x = 0, 4 and row 1 sets x = 2, 6, one pixel in four.
    const std::vector<HatchCase> cases = {
        {HatchStyle25Percent, [](int x, int y) { return (x + 2 * y) % 4 == 0; }},
        {HatchStyleLightDownwardDiagonal, [](int x, int y) { return ((x - y) % 4 + 4) % 4 == 0; }},
        {HatchStyleBackwardDiagonal, [](int x, int y) { return (x + y) % 8 == 7; }},
        {HatchStyleForwardDiagonal, [](int x, int y) { return ((x - y) % 8 + 8) % 8 == 0; }},
        {HatchStyleHorizontal, [](int, int y) { return y % 8 == 7; }},
        {HatchStyleVertical, [](int x, int) { return x % 8 == 7; }},
        {HatchStyleCross, [](int x, int y) { return x % 8 == 7 || y % 8 == 7; }},
    };
    for (const HatchCase& c : cases) {
        // Sixteen pixels hold two periods of the longest pattern, 8, in both directions, so the
        // repetition is checked too.
        Bitmap bitmap(16, 16, PixelFormat32bppARGB);
        Graphics g(&bitmap);
        // The transform moves the shape, not the pattern.
        g.TranslateTransform(3.0f, 1.0f);
        // Without a second colour the brush leaves the pixels between the lines untouched, which
        // is why they are compared with kNone.
        HatchBrush brush(c.style, Color(kInk));
        // World (-3, -1) lands on device (0, 0), so the fill covers the whole bitmap. Were the
        // pattern moved along by (3, 1), the horizontal line would sit in row 0 instead of row 7
        // and the comparison would fail.
        ASSERT_EQ(g.FillRectangle(&brush, -3, -1, 16, 16), Ok);
        g.Flush();
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                ASSERT_EQ(pixelAt(bitmap, x, y), c.set(x, y) ? kInk : kNone)
                    << "style " << c.style << " at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(Hatch, DensitiesAndBackground) {
    Bitmap bitmap(8, 8, PixelFormat32bppARGB);
    // Relies on the percentage styles having consecutive enum values from 5 to 90 percent.
    for (int style = HatchStyle05Percent; style <= HatchStyle90Percent; ++style) {
        int on = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) on += plat::gdi::hatchPixelSet(static_cast<HatchStyle>(style), x, y);
        // Within an 8 x 8 cell of 64 pixels a percentage style has to set some but not all; the
        // exact share is not checked here.
        EXPECT_GT(on, 0) << style;
        EXPECT_LT(on, 64) << style;
    }
    Graphics g(&bitmap);
    // With a background colour the gaps are painted: row 7 carries the line in ink and row 6 above
    // it is white.
    HatchBrush brush(HatchStyleHorizontal, Color(kInk), Color(0xFFFFFFFF));
    g.FillRectangle(&brush, 0, 0, 8, 8);
    EXPECT_EQ(pixelAt(bitmap, 3, 7), kInk);
    EXPECT_EQ(pixelAt(bitmap, 3, 6), 0xFFFFFFFFu);
    HatchBrush bad(static_cast<HatchStyle>(40), Color(kInk));
    // A constructor cannot return a status, so a refused style shows up in the brush's last
    // status.
    EXPECT_EQ(bad.GetLastStatus(), InvalidParameter);
}

// Draws a sheet to look at. No pixel is compared; the test only requires that keepDrawing returns
// a non-empty result.
TEST(Hatch, SheetOfAllStyles) {
    // Room for 19 cells of 20 pixels. The loop runs to kHatchStyleCount, so a count above 19 needs
    // a wider sheet, or the further tiles fall outside it.
    Bitmap sheet(19 * 20, 20, PixelFormat32bppARGB);
    Graphics g(&sheet);
    g.Clear(Color(0xFFFFFFFF));
    for (int style = 0; style < plat::gdi::kHatchStyleCount; ++style) {
        HatchBrush brush(static_cast<HatchStyle>(style), Color(0xFF000000));
        // A 16 x 16 tile with a margin of 2: style 3 covers x = 62 to 77. As the pattern is fixed
        // to device pixels, neighbouring tiles start at different places in it.
        g.FillRectangle(&brush, style * 20 + 2, 2, 16, 16);
    }
    g.Flush();
    EXPECT_FALSE(testsupport::keepDrawing(sheet, "gdiplus-hatches", "all_styles").empty());
}

// ---- Arcs, pies and paths -----------------------------------------------------------

struct ShapeCase {
    const char* name;
    // Draws on a fresh 40 x 40 bitmap and returns the status of its final drawing call, which must
    // be Ok. Pens and paths live inside the function.
    std::function<Status(Graphics&)> draw;
    std::vector<Probe> probes;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, PixelsAtTheProbes) {
    const ShapeCase& c = GetParam();
    Bitmap bitmap(40, 40, PixelFormat32bppARGB);
    Graphics g(&bitmap);
    ASSERT_EQ(c.draw(g), Ok);
    g.Flush();
    EXPECT_FALSE(testsupport::keepDrawing(bitmap, "gdiplus-arcs", c.name).empty());
    // Each failed probe is reported without stopping, so one run shows all the wrong pixels of a
    // shape.
    for (const std::string& failure : testsupport::failedProbes(bitmap, c.probes)) ADD_FAILURE() << failure;
}

// At namespace scope so that the lambdas below, which capture nothing, can use it; the failure and
// clip tests share it.
const SolidBrush ink{Color(kInk)};

INSTANTIATE_TEST_SUITE_P(
    ArcsAndPaths, Shapes,
    ::testing::Values(
        // Angles run clockwise from +x: 0..90 is the lower right quarter.
        ShapeCase{"pie_lower_right", [](Graphics& g) { return g.FillPie(&ink, 0, 0, 40, 40, 0.0f, 90.0f); },
                  {exact(28, 28, kInk), exact(21, 21, kInk), exact(10, 10, kNone), exact(28, 10, kNone),
                   exact(10, 28, kNone)}},
        ShapeCase{"pie_negative_sweep_upper_right",
                  [](Graphics& g) { return g.FillPie(&ink, 0, 0, 40, 40, 0.0f, -90.0f); },
                  {exact(28, 10, kInk), exact(28, 28, kNone), exact(10, 10, kNone)}},
        ShapeCase{"pie_on_a_wide_ellipse_half",
                  [](Graphics& g) { return g.FillPie(&ink, 0, 10, 40, 20, 180.0f, 180.0f); },
                  {exact(20, 12, kInk), exact(5, 18, kInk), exact(20, 22, kNone), exact(20, 8, kNone)}},
        ShapeCase{"arc_quarter",
                  [](Graphics& g) {
                      Pen pen(Color(kInk), 3);
                      // The circle has centre (19, 19) and radius 19. The sweep runs clockwise
                      // from the bottom, (19, 38), to the left, (0, 19). Width 3 reaches 1.5 to
                      // each side; (21, 38) stays clear because it lies before the flat start.
                      return g.DrawArc(&pen, 0, 0, 38, 38, 90.0f, 90.0f);
                  },
                  {exact(17, 38, kInk), exact(0, 21, kInk), clear(38, 19), clear(19, 0), clear(19, 19),
                   clear(21, 38)}},
        ShapeCase{"pie_outline_has_its_radii",
                  [](Graphics& g) {
                      Pen pen(Color(kInk), 1);
                      // Unlike an arc, a pie outline also strokes the two radii, from (19, 19) to
                      // the right and down. (30, 30) is within the radius, about 15.6 from the
                      // centre, and stays clear because nothing is filled.
                      return g.DrawPie(&pen, 0, 0, 38, 38, 0.0f, 90.0f);
                  },
                  {exact(30, 19, kInk), exact(19, 30, kInk), clear(30, 30), clear(10, 19)}},
        ShapeCase{"path_fill_even_odd",
                  [](Graphics& g) {
                      // The default fill mode is even-odd: a point in the ellipse is inside two
                      // figures, an even number, so it becomes a hole.
                      GraphicsPath path;
                      path.AddRectangle(RectF(2, 2, 30, 30));
                      path.AddEllipse(RectF(10, 10, 14, 14));
                      return g.FillPath(&ink, &path);
                  },
                  {exact(5, 5, kInk), exact(17, 17, kNone), exact(17, 5, kInk), exact(35, 35, kNone)}},
        ShapeCase{"path_fill_winding",
                  [](Graphics& g) {
                      // Both rectangles run the same way round, so the inner one has winding
                      // number 2. That is not zero, and it is filled where even-odd would leave a
                      // hole.
                      GraphicsPath path(FillModeWinding);
                      path.AddRectangle(RectF(2, 2, 30, 30));
                      path.AddRectangle(RectF(10, 10, 10, 10));
                      return g.FillPath(&ink, &path);
                  },
                  {exact(5, 5, kInk), exact(15, 15, kInk)}},
        // An open figure is filled as if closed, and stroked open.
        ShapeCase{"open_figure_filled_and_drawn",
                  [](Graphics& g) {
                      GraphicsPath path;
                      // The edge left open is x = 4, from (4, 34) back to (4, 4). The probe at (4,
                      // 20) finds fill ink there and no red, while (19, 19) on the slanted edge is
                      // red.
                      const PointF v[3] = {{4, 4}, {34, 4}, {4, 34}};
                      path.AddLines(v, 3);
                      g.FillPath(&ink, &path);
                      // Stroked after the fill, so red covers the ink along the two drawn edges.
                      Pen red(Color(0xFFFF0000), 1);
                      return g.DrawPath(&red, &path);
                  },
                  {exact(8, 8, kInk), exact(20, 4, 0xFFFF0000), exact(19, 19, 0xFFFF0000), exact(4, 20, kInk),
                   exact(25, 25, kNone)}},
        ShapeCase{"lines_polyline",
                  [](Graphics& g) {
                      Pen pen(Color(kInk), 1);
                      // A closing edge from (30, 30) to (2, 2) would pass through (15, 15); that
                      // pixel must stay empty.
                      const Point v[3] = {{2, 2}, {30, 2}, {30, 30}};
                      return g.DrawLines(&pen, v, 3);
                  },
                  {exact(15, 2, kInk), exact(30, 15, kInk), exact(15, 15, kNone), exact(2, 15, kNone)}},
        ShapeCase{"polygon_outline_closes",
                  [](Graphics& g) {
                      Pen pen(Color(kInk), 1);
                      // The third edge, x = 2 from (2, 30) up to (2, 2), is added by the call.
                      // (16, 16) lies on the slanted edge, where x + y = 32, and (8, 8) inside
                      // shows that only the outline is drawn.
                      const PointF v[3] = {{2, 2}, {30, 2}, {2, 30}};
                      return g.DrawPolygon(&pen, v, 3);
                  },
                  {exact(2, 15, kInk), exact(16, 16, kInk), exact(8, 8, kNone)}},
        ShapeCase{"round_caps_at_both_ends",
                  [](Graphics& g) {
                      Pen pen(Color(kInk), 8);
                      // Width 8 gives caps of radius 4. (7, 20) is 3 from the end point and is
                      // inked; (7, 16) is 3 left and 4 up, a distance of 5, so the round cap
                      // misses it where a square one would not.
                      pen.SetLineCap(LineCapRound, LineCapRound, DashCapFlat);
                      return g.DrawLine(&pen, 10, 20, 30, 20);
                  },
                  {exact(7, 20, kInk), exact(33, 20, kInk), exact(7, 16, kNone), exact(20, 16, kInk)}},
        // Different caps at the two ends; the translucent pen shows that the
        // cap and the line are laid down once.
        ShapeCase{"square_start_flat_end",
                  [](Graphics& g) {
                      Pen pen(Color(0x80202080), 8);
                      // The square cap extends the line by half its width, from x = 10 to 6, while
                      // the flat end stops at 30. Painted twice, a pixel of alpha 0x80 would rise
                      // to about 0xC0.
                      pen.SetStartCap(LineCapSquare);
                      return g.DrawLine(&pen, 10, 20, 30, 20);
                  },
                  {exact(7, 20, 0x80202080), exact(12, 20, 0x80202080), exact(31, 20, kNone),
                   exact(29, 20, 0x80202080)}},
        // The dome indicator shape of the overlay: lines, two arcs, closed,
        // a circle; turned by -15 degrees and moved.
        ShapeCase{"indicator_path",
                  [](Graphics& g) {
                      GraphicsPath path;
                      const PointF left[3] = {{-2.7f, 2.7f}, {-5, 0}, {-2.7f, -2.7f}};
                      path.AddLines(left, 3);
                      // Parts added to an open figure are joined to its last point by a straight
                      // line, so the order of left side, top arc, right side and bottom arc traces
                      // the outline once round.
                      path.AddArc(-5.0f, -3.0f, 10.0f, 6.0f, 230.0f, 70.0f);
                      const PointF right[4] = {{2.45f, -2.7f}, {5, -0.5f}, {5, 0.5f}, {2.45f, 2.7f}};
                      path.AddLines(right, 4);
                      path.AddArc(-5.0f, -3.0f, 10.0f, 6.0f, 60.0f, 70.0f);
                      // Adds the last edge, back to the first point (-2.7, 2.7). The circle added
                      // afterwards is a figure of its own, and even-odd filling makes it the hole
                      // probed at (20, 20).
                      path.CloseFigure();
                      path.AddEllipse(-2.0f, -2.0f, 4.0f, 4.0f);
                      Matrix m;
                      // Each step is appended, so it acts on the result of the one before: enlarge
                      // about the origin, turn about it, then move the centre to (20, 20). Moving
                      // first would have the scale carry the centre to (60, 60), outside the
                      // bitmap.
                      m.Scale(3, 3, MatrixOrderAppend);
                      m.Rotate(-15, MatrixOrderAppend);
                      m.Translate(20, 20, MatrixOrderAppend);
                      // Changes the points of the path, not the world transform of the Graphics,
                      // so the 0.7 pen below is not enlarged three times.
                      path.Transform(&m);
                      g.SetSmoothingMode(SmoothingModeAntiAlias);
                      SolidBrush fill(Color(0x80FF0000));
                      g.FillPath(&fill, &path);
                      Pen pen(Color(kInk), 0.7f);
                      return g.DrawPath(&pen, &path);
                  },
                  {exact(20, 20, kNone), covered(20, 13), clear(2, 2)}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(DrawingFailures, DrawNothingAndKeepTheStatus) {
    Bitmap bitmap(10, 10, PixelFormat32bppARGB);
    Graphics g(&bitmap);
    Pen pen(Color(kInk), 1);
    // One point too few for each call: a line needs two and a polygon three.
    const PointF one[1] = {{1, 1}};
    const PointF two[2] = {{1, 1}, {8, 8}};
    EXPECT_EQ(g.DrawLines(&pen, one, 1), InvalidParameter);
    EXPECT_EQ(g.DrawPolygon(&pen, two, 2), InvalidParameter);
    EXPECT_EQ(g.FillPolygon(&ink, two, 2), InvalidParameter);
    EXPECT_EQ(g.DrawLine(nullptr, 0, 0, 5, 5), InvalidParameter);
    EXPECT_EQ(g.FillRectangle(nullptr, 0, 0, 5, 5), InvalidParameter);
    // A box of zero width is refused for the arc, and one of negative height for the pie, instead
    // of being drawn as nothing or turned over.
    EXPECT_EQ(g.DrawArc(&pen, 0, 0, 0, 5, 0.0f, 90.0f), InvalidParameter);
    EXPECT_EQ(g.FillPie(&ink, 0, 0, 5, -5, 0.0f, 90.0f), InvalidParameter);
    EXPECT_EQ(g.DrawPath(&pen, nullptr), InvalidParameter);
    EXPECT_EQ(g.SetSmoothingMode(SmoothingModeInvalid), InvalidParameter);
    EXPECT_EQ(g.DrawImage(&bitmap, 0, 0), InvalidParameter);  // onto itself
    // Reading the status also resets it: the first call gives the stored error, the second Ok.
    EXPECT_EQ(g.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(g.GetLastStatus(), Ok);
    g.Flush();
    // Checks the whole bitmap, so a refused call may not leave even a partial drawing behind.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(pixelAt(bitmap, x, y), kNone);
}

// ---- Clip -----------------------------------------------------------------------------

struct ClipCase {
    const char* name;
    // Only sets the clip; the test does the filling afterwards, so whatever transform is in force
    // on return applies to that fill.
    std::function<void(Graphics&)> clip;
    std::vector<Probe> probes;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClipCombination : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipCombination, LimitsTheFill) {
    const ClipCase& c = GetParam();
    Bitmap bitmap(40, 40, PixelFormat32bppARGB);
    Graphics g(&bitmap);
    c.clip(g);
    // The fill covers the whole bitmap, so a pixel is inked exactly where the clip lets it
    // through.
    ASSERT_EQ(g.FillRectangle(&ink, 0, 0, 40, 40), Ok);
    g.Flush();
    EXPECT_FALSE(testsupport::keepDrawing(bitmap, "gdiplus-clips", c.name).empty());
    for (const std::string& failure : testsupport::failedProbes(bitmap, c.probes)) ADD_FAILURE() << failure;
}

// Two overlapping squares A = (0, 0, 20, 20) and B = (10, 10, 20, 20);
// probes in A only (5, 5), both (15, 15), B only (25, 25), neither (35, 5).
std::vector<Probe> regions(bool a, bool both, bool b, bool neither) {
    // The four flags follow the order A only, both, B only, neither, and each becomes one probe
    // that expects ink or nothing.
    return {exact(5, 5, a ? kInk : kNone), exact(15, 15, both ? kInk : kNone), exact(25, 25, b ? kInk : kNone),
            exact(35, 5, neither ? kInk : kNone)};
}

void clipA(Graphics& g) { g.SetClip(Rect(0, 0, 20, 20)); }

// The caller owns the result. The path cases delete it when their lambda ends, before the fill, so
// the clip may not depend on the path after SetClip returns.
GraphicsPath* pathB() {
    auto* path = new GraphicsPath;
    path->AddRectangle(RectF(10, 10, 20, 20));
    return path;
}

// A is the clip already set and B the new shape. Exclude keeps A without B, complement keeps B
// without A, and xor keeps both without their overlap. The path cases repeat the rectangle
// results, so both forms of clip have to agree.
INSTANTIATE_TEST_SUITE_P(
    Modes, ClipCombination,
    ::testing::Values(
        ClipCase{"replace", [](Graphics& g) { clipA(g); g.SetClip(Rect(10, 10, 20, 20)); },
                 regions(false, true, true, false)},
        ClipCase{"intersect", [](Graphics& g) { clipA(g); g.SetClip(Rect(10, 10, 20, 20), CombineModeIntersect); },
                 regions(false, true, false, false)},
        ClipCase{"union", [](Graphics& g) { clipA(g); g.SetClip(Rect(10, 10, 20, 20), CombineModeUnion); },
                 regions(true, true, true, false)},
        ClipCase{"xor", [](Graphics& g) { clipA(g); g.SetClip(Rect(10, 10, 20, 20), CombineModeXor); },
                 regions(true, false, true, false)},
        ClipCase{"exclude", [](Graphics& g) { clipA(g); g.SetClip(Rect(10, 10, 20, 20), CombineModeExclude); },
                 regions(true, false, false, false)},
        ClipCase{"complement", [](Graphics& g) { clipA(g); g.SetClip(Rect(10, 10, 20, 20), CombineModeComplement); },
                 regions(false, false, true, false)},
        // Without a clip, exclusion cuts from the whole image.
        ClipCase{"exclude_from_everything", [](Graphics& g) { g.ExcludeClip(Rect(10, 10, 20, 20)); },
                 regions(true, false, false, true)},
        // The same with a path, which makes the clip a pixel mask.
        ClipCase{"path_intersect",
                 [](Graphics& g) {
                     clipA(g);
                     std::unique_ptr<GraphicsPath> b(pathB());
                     g.SetClip(b.get(), CombineModeIntersect);
                 },
                 regions(false, true, false, false)},
        ClipCase{"path_union",
                 [](Graphics& g) {
                     clipA(g);
                     std::unique_ptr<GraphicsPath> b(pathB());
                     g.SetClip(b.get(), CombineModeUnion);
                 },
                 regions(true, true, true, false)},
        ClipCase{"path_xor",
                 [](Graphics& g) {
                     clipA(g);
                     std::unique_ptr<GraphicsPath> b(pathB());
                     g.SetClip(b.get(), CombineModeXor);
                 },
                 regions(true, false, true, false)},
        ClipCase{"path_exclude",
                 [](Graphics& g) {
                     clipA(g);
                     std::unique_ptr<GraphicsPath> b(pathB());
                     g.SetClip(b.get(), CombineModeExclude);
                 },
                 regions(true, false, false, false)},
        ClipCase{"path_complement",
                 [](Graphics& g) {
                     clipA(g);
                     std::unique_ptr<GraphicsPath> b(pathB());
                     g.SetClip(b.get(), CombineModeComplement);
                 },
                 regions(false, false, true, false)},
        // A rectangle under a turning transform becomes a polygon clip.
        ClipCase{"turned_rectangle",
                 [](Graphics& g) {
                     g.TranslateTransform(20, 20);
                     g.RotateTransform(45);
                     // Becomes a diamond around (20, 20) whose corners are 10 * sqrt(2), about
                     // 14.1, away. (20, 7) is 13 above the centre and inside, though the unturned
                     // square would end at y = 10; (8, 8) is outside.
                     g.SetClip(RectF(-10, -10, 20, 20));
                     // The clip stays where it was set. The reset is needed so that the test's
                     // fill covers the whole bitmap rather than a turned square.
                     g.ResetTransform();
                 },
                 {exact(20, 20, kInk), exact(20, 7, kInk), exact(8, 8, kNone), exact(32, 32, kNone)}},
        ClipCase{"reset", [](Graphics& g) { clipA(g); g.ResetClip(); }, regions(true, true, true, true)}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(ClipBounds, InWorldCoordinatesAndWithoutAClipTheImage) {
    Bitmap bitmap(704, 576, PixelFormat32bppARGB);
    Graphics g(&bitmap);
    RectF bounds;
    ASSERT_EQ(g.GetClipBounds(&bounds), Ok);
    EXPECT_EQ(bounds.Width, 704);
    EXPECT_EQ(bounds.Height, 576);
    // The canvas's order: the clip set before the world transform.
    g.SetClip(RectF(0, 0, 704, 576));
    // The clip stays fixed in device pixels while its bounds are reported in world units: 704 / 4
    // = 176 and 576 / 4 = 144.
    g.ScaleTransform(4, 4);
    ASSERT_EQ(g.GetClipBounds(&bounds), Ok);
    EXPECT_FLOAT_EQ(bounds.X, 0);
    EXPECT_FLOAT_EQ(bounds.Width, 176);
    EXPECT_FLOAT_EQ(bounds.Height, 144);
    // Now given in world units: the height 2.1 is 8.4 device pixels, cut to 8, which reads back as
    // 8 / 4 = 2.
    g.SetClip(RectF(10, 10, 5, 2.1f));
    Rect whole;
    ASSERT_EQ(g.GetClipBounds(&whole), Ok);
    EXPECT_EQ(whole.X, 10);
    EXPECT_EQ(whole.Y, 10);
    EXPECT_EQ(whole.Width, 5);
    EXPECT_EQ(whole.Height, 2);  // 8.4 device pixels round to 8
    // Shares nothing with the clip, which ends at x = 15, so the intersection is empty. Its bounds
    // can still be asked for with status Ok and have width 0.
    g.SetClip(Rect(500, 500, 10, 10), CombineModeIntersect);
    EXPECT_TRUE(g.IsClipEmpty());
    ASSERT_EQ(g.GetClipBounds(&bounds), Ok);
    EXPECT_EQ(bounds.Width, 0);
}

// ---- World and device points ---------------------------------------------------------

TEST(TransformPoints, WorldToDeviceAndBack) {
    Bitmap bitmap(704, 576, PixelFormat32bppARGB);
    Graphics g(&bitmap);
    // imageRect (10, 20, 704, 576) over a 176 x 144 drawing space.
    g.ResetTransform();
    g.ScaleTransform(4, 4, MatrixOrderPrepend);
    // Prepended, so points are moved before they are scaled: device = 4 * (world + (10, 20)).
    // (176, 144) gives 4 * 186 = 744 and 4 * 164 = 656; with the translation appended, the origin
    // would land on (10, 20) instead of (40, 80).
    g.TranslateTransform(10, 20, MatrixOrderPrepend);
    PointF p[2] = {{0, 0}, {176, 144}};
    ASSERT_EQ(g.TransformPoints(CoordinateSpaceDevice, CoordinateSpaceWorld, p, 2), Ok);
    EXPECT_FLOAT_EQ(p[0].X, 40);
    EXPECT_FLOAT_EQ(p[0].Y, 80);
    EXPECT_FLOAT_EQ(p[1].X, 744);
    EXPECT_FLOAT_EQ(p[1].Y, 656);
    // The way back is device / 4 - (10, 20): 42 / 4 - 10 = 0.5 and 83 / 4 - 20 = 0.75. The integer
    // overload rounds the results.
    Point q[2] = {{42, 83}, {46, 86}};
    ASSERT_EQ(g.TransformPoints(CoordinateSpaceWorld, CoordinateSpaceDevice, q, 2), Ok);
    EXPECT_EQ(q[0].X, 1);  // 0.5 rounds up
    EXPECT_EQ(q[0].Y, 1);  // 0.75
    EXPECT_EQ(q[1].X, 2);  // 1.5
    EXPECT_EQ(q[1].Y, 2);  // 1.5
    // Page and device coincide here, as the world transform takes no part between them; the point
    // comes back unchanged.
    PointF same(3, 4);
    ASSERT_EQ(g.TransformPoints(CoordinateSpacePage, CoordinateSpaceDevice, &same, 1), Ok);
    EXPECT_EQ(same.X, 3);

    // Flattens x to zero, so the transform has no inverse. The conversion back to world must fail
    // and leave the caller's point as it was.
    g.ScaleTransform(0, 1);
    PointF kept(100, 100);
    EXPECT_EQ(g.TransformPoints(CoordinateSpaceWorld, CoordinateSpaceDevice, &kept, 1), InvalidParameter);
    EXPECT_EQ(kept.X, 100);
}

// ---- Images -------------------------------------------------------------------------------

TEST(DrawImage, NaturalSizeCopiesPixels) {
    Bitmap source(3, 2, PixelFormat32bppARGB);
    // The marked pixels are opposite corners of the source, so a shift or a wrong size shows at
    // one of them.
    source.SetPixel(0, 0, Color(0xFFFF0000));
    source.SetPixel(2, 1, Color(0x8000FF00));
    Bitmap target(10, 10, PixelFormat32bppARGB);
    Graphics g(&target);
    // Source copy replaces target pixels, alpha included, instead of blending, so the
    // half-transparent green arrives unchanged.
    g.SetCompositingMode(CompositingModeSourceCopy);
    // Source (2, 1) lands on (4 + 2, 5 + 1) = (6, 6). The columns x = 3 and x = 7 just outside
    // must stay empty.
    ASSERT_EQ(g.DrawImage(&source, 4, 5), Ok);
    g.Flush();
    EXPECT_EQ(pixelAt(target, 4, 5), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(target, 6, 6), 0x8000FF00u);
    EXPECT_EQ(pixelAt(target, 7, 6), kNone);
    EXPECT_EQ(pixelAt(target, 3, 5), kNone);
}

TEST(DrawImage, ScaledWithPixelCentresAligned) {
    Bitmap source(2, 1, PixelFormat32bppARGB);
    source.SetPixel(0, 0, Color(0xFF000000));
    source.SetPixel(1, 0, Color(0xFFFFFFFF));
    Bitmap target(4, 1, PixelFormat32bppARGB);
    Graphics g(&target);
    ASSERT_EQ(g.DrawImage(&source, RectF(0, 0, 4, 1)), Ok);
    g.Flush();
    // Target pixel x samples the source at (x + 0.5) / 2 - 0.5, which is -0.25, 0.25, 0.75 and
    // 1.25. The outer two are held at the edge pixels, black and white; the inner two mix them,
    // 0.25 * 255 being about 0x40.
    const int expected[4] = {0x00, 0x40, 0xBF, 0xFF};
    for (int x = 0; x < 4; ++x) {
        ARGB p = pixelAt(target, x, 0);
        // Alpha stays full at both ends, so the samples beyond the source repeat its edge and do
        // not fade into transparency.
        EXPECT_EQ(p >> 24, 0xFFu) << x;
        EXPECT_NEAR(static_cast<int>(p & 0xFF), expected[x], 2) << x;
    }
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    Bitmap big(8, 2, PixelFormat32bppARGB);
    Graphics g2(&big);
    // Nearest neighbour gives each source pixel a block of four columns, so the change from black
    // to white falls sharply between x = 3 and x = 4.
    g2.SetInterpolationMode(InterpolationModeNearestNeighbor);
    ASSERT_EQ(g2.DrawImage(&source, Rect(0, 0, 8, 2)), Ok);
    g2.Flush();
    EXPECT_EQ(pixelAt(big, 3, 1), 0xFF000000u);
    EXPECT_EQ(pixelAt(big, 4, 0), 0xFFFFFFFFu);
}

TEST(DrawImage, SourceRectangleAndWorldTransform) {
    Bitmap source(4, 4, PixelFormat32bppARGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) source.SetPixel(x, y, Color(x < 2 ? 0xFFFF0000 : 0xFF0000FF));
    Bitmap target(20, 20, PixelFormat32bppARGB);
    Graphics g(&target);
    g.ScaleTransform(2, 2);
    // The blue right half, 2 x 4 pixels, into world (1, 1, 2, 4): device
    // pixels 2..5 by 2..9.
    ASSERT_EQ(g.DrawImage(&source, Rect(1, 1, 2, 4), 2, 0, 2, 4, UnitPixel), Ok);
    g.Flush();
    // Pure blue at the edge next to the red columns: interpolation may not reach beyond the source
    // rectangle, even though the image has pixels there.
    EXPECT_EQ(pixelAt(target, 2, 2), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(target, 5, 9), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(target, 6, 5), kNone);
    EXPECT_EQ(pixelAt(target, 1, 5), kNone);
    // A source unit other than pixels is reported as not implemented, distinct from the invalid
    // parameter for a null image.
    EXPECT_EQ(g.DrawImage(&source, Rect(1, 1, 2, 4), 2, 0, 2, 4, UnitPoint), NotImplemented);
    EXPECT_EQ(g.DrawImage(nullptr, 0, 0), InvalidParameter);
}

}  // namespace
