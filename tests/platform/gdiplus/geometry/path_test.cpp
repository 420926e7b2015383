// Paths: figures and point types, arcs on true angles, bounds, and the fill
// test.
#include "platform/gdiplus/gdiplus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace Gdiplus;

// Builds paths from lines, arcs and closed shapes, then checks the stored points and type bytes,
// the bounds and the hit test. The two helpers copy a path's types and points into vectors, which
// are snapshots: a test that changes the path must fetch them again. Arcs are checked against the
// ellipse equation and the angle of the ray through each end, bounds against a table of exact and
// whole-pixel rectangles. Point counts matter throughout, because a curve adds three points and a
// join may add a line point or none.
std::vector<BYTE> typesOf(const GraphicsPath& path) {
    std::vector<BYTE> types(static_cast<std::size_t>(path.GetPointCount()));
    if (!types.empty()) path.GetPathTypes(types.data(), path.GetPointCount());
    return types;
}

std::vector<PointF> pointsOf(const GraphicsPath& path) {
    std::vector<PointF> points(static_cast<std::size_t>(path.GetPointCount()));
    if (!points.empty()) path.GetPathPoints(points.data(), path.GetPointCount());
    return points;
}

// ---- Arcs ------------------------------------------------------------------------

TEST(ArcOnEllipse, StartAtTheTrueAngleOfTenBySix) {
    GraphicsPath path;
    ASSERT_EQ(path.AddArc(-5.0f, -3.0f, 10.0f, 6.0f, 230.0f, 70.0f), Ok);
    std::vector<PointF> points = pointsOf(path);
    ASSERT_FALSE(points.empty());
    // On the ray at 230 degrees, not at (5 cos 230, 3 sin 230).
    EXPECT_NEAR(points.front().X, -2.248, 1e-3);
    // With half axes 5 and 3 the ray at 230 degrees meets the ellipse about 3.498 from the centre,
    // giving (-2.248, -2.680). Using 230 as the ellipse's parameter would give about (-3.214,
    // -2.298) instead.
    EXPECT_NEAR(points.front().Y, -2.680, 1e-3);
}

struct ArcCase {
    // Both in degrees. A negative sweep runs the other way, and start + sweep may pass 360, as
    // with 350 and 20.
    REAL start, sweep;
};

class ArcEnds : public ::testing::TestWithParam<ArcCase> {};

// Both ends lie on the ellipse, on the rays of the start and end angles.
TEST_P(ArcEnds, LieOnTheirRays) {
    const ArcCase c = GetParam();
    const double a = 5, b = 3;
    GraphicsPath path;
    ASSERT_EQ(path.AddArc(-5.0f, -3.0f, 10.0f, 6.0f, c.start, c.sweep), Ok);
    std::vector<PointF> points = pointsOf(path);
    // One start point and one curve are the least an arc can hold; stopping here also keeps
    // front() and back() off an empty vector.
    ASSERT_GE(points.size(), 4u);
    for (auto [p, angle] : {std::pair{points.front(), c.start}, std::pair{points.back(), c.start + c.sweep}}) {
        // The left side of the ellipse equation, which is 1 for a point on the outline.
        double onEllipse = (p.X / a) * (p.X / a) + (p.Y / b) * (p.Y / b);
        EXPECT_NEAR(onEllipse, 1.0, 1e-5) << angle;
        double ray = std::atan2(p.Y, p.X) * 180 / std::numbers::pi;
        // atan2 answers within -180 to 180, while the angles here can lie outside that. For an end
        // at 300 degrees the ray reads -60; the difference of -360 has remainder 0.
        double diff = std::remainder(ray - angle, 360.0);
        EXPECT_NEAR(diff, 0.0, 1e-3) << angle;
    }
    // A quarter turn at most per curve: 3 points each after the start.
    double turns = std::fabs(c.sweep) / 90.0;
    // The + 1 is slack: a sweep of 70 gives ceil(0.78 + 1) = 2 curves, so up to 7 points pass
    // although a single curve needs only 4.
    EXPECT_LE(points.size(), 1 + 3 * static_cast<std::size_t>(std::ceil(turns + 1)));
}

INSTANTIATE_TEST_SUITE_P(Angles, ArcEnds,
                         ::testing::Values(ArcCase{230, 70}, ArcCase{60, 70}, ArcCase{0, 90}, ArcCase{90, 90},
                                           ArcCase{10, 300}, ArcCase{-30, -100}, ArcCase{350, 20},
                                           ArcCase{45, -180}, ArcCase{-120, 45}));

TEST(ArcOnEllipse, QuarterAnglesAreExactAndFullSweepsClose) {
    GraphicsPath path;
    // The sweep of 450 is cut to one full turn: four quarter curves after the start make 1 + 4 x 3
    // = 13 points. Uncut, a fifth curve would end at 180 degrees, not back at the start.
    ASSERT_EQ(path.AddArc(-5.0f, -3.0f, 10.0f, 6.0f, 90.0f, 450.0f), Ok);
    std::vector<PointF> points = pointsOf(path);
    ASSERT_EQ(points.size(), 13u);
    // Compared exactly, so a tiny residue from the cosine of 90 degrees would fail here.
    EXPECT_EQ(points.front().X, 0.0f);
    EXPECT_EQ(points.front().Y, 3.0f);
    EXPECT_EQ(points.back().X, 0.0f);
    EXPECT_EQ(points.back().Y, 3.0f);
    EXPECT_EQ(points[3].X, -5.0f);  // a quarter on: 180 degrees
    EXPECT_EQ(points[3].Y, 0.0f);
}

TEST(ArcOnEllipse, NegativeSweepRunsBackAndBadRectanglesFail) {
    GraphicsPath path;
    // Y grows downwards, so going back a quarter from (5, 0) ends at the top, (0, -3).
    ASSERT_EQ(path.AddArc(-5.0f, -3.0f, 10.0f, 6.0f, 0.0f, -90.0f), Ok);
    PointF last;
    path.GetLastPoint(&last);
    EXPECT_NEAR(last.X, 0, 1e-6);
    EXPECT_NEAR(last.Y, -3, 1e-6);
    INT count = path.GetPointCount();
    EXPECT_EQ(path.AddArc(0.0f, 0.0f, 0.0f, 5.0f, 0.0f, 90.0f), InvalidParameter);
    EXPECT_EQ(path.AddArc(0.0f, 0.0f, 5.0f, -1.0f, 0.0f, 90.0f), InvalidParameter);
    // A rejected arc must not leave a stray start point behind.
    EXPECT_EQ(path.GetPointCount(), count);
}

// ---- Figures -----------------------------------------------------------------------

TEST(PathFigures, LinesJoinArcsJoinClosedShapesStandAlone) {
    GraphicsPath path;
    const PointF left[3] = {{-2.7f, 2.7f}, {-5, 0}, {-2.7f, -2.7f}};
    ASSERT_EQ(path.AddLines(left, 3), Ok);
    // The arc begins at about (-2.248, -2.680), not at the last line point (-2.7, -2.7), so its
    // start is kept as a point of its own, reached by a line.
    ASSERT_EQ(path.AddArc(-5.0f, -3.0f, 10.0f, 6.0f, 230.0f, 70.0f), Ok);
    ASSERT_EQ(path.CloseFigure(), Ok);
    ASSERT_EQ(path.AddEllipse(-2.0f, -2.0f, 4.0f, 4.0f), Ok);
    // No StartFigure is needed here: the ellipse is already closed, so this line opens a new
    // figure.
    ASSERT_EQ(path.AddLine(0.0f, 0.0f, 1.0f, 1.0f), Ok);
    std::vector<BYTE> types = typesOf(path);
    // 3 lines, the arc's start joined by a line, one curve of 3, closed.
    ASSERT_EQ(types.size(), 3u + 1 + 3 + 13 + 2);
    EXPECT_EQ(types[0], PathPointTypeStart);
    EXPECT_EQ(types[1], PathPointTypeLine);
    EXPECT_EQ(types[3], PathPointTypeLine);
    EXPECT_EQ(types[4], PathPointTypeBezier);
    EXPECT_EQ(types[6], PathPointTypeBezier | PathPointTypeCloseSubpath);
    EXPECT_EQ(types[7], PathPointTypeStart);
    // The ellipse takes indices 7 to 19: a start and four curves of 3, with the close flag on the
    // last point only.
    EXPECT_EQ(types[19], PathPointTypeBezier | PathPointTypeCloseSubpath);
    EXPECT_EQ(types[20], PathPointTypeStart);
    EXPECT_EQ(types[21], PathPointTypeLine);
}

TEST(PathFigures, LineFromTheLastPointIsNotRepeated) {
    GraphicsPath path;
    path.AddLine(0, 0, 5, 5);
    path.AddLine(5, 5, 10, 0);
    // The shared point (5, 5) is stored once; without the merge there would be 4 points.
    EXPECT_EQ(path.GetPointCount(), 3);
    path.StartFigure();
    path.AddLine(20, 20, 30, 30);
    std::vector<BYTE> types = typesOf(path);
    EXPECT_EQ(types[3], PathPointTypeStart);
    // Closes both figures, whose last points are at indices 2 and 4, and not just the current one.
    path.CloseAllFigures();
    types = typesOf(path);
    EXPECT_EQ(types[2], PathPointTypeLine | PathPointTypeCloseSubpath);
    EXPECT_EQ(types[4], PathPointTypeLine | PathPointTypeCloseSubpath);
}

TEST(PathFigures, BadArgumentsLeaveThePathAsItWas) {
    GraphicsPath path;
    const PointF two[2] = {{0, 0}, {1, 1}};
    // A polygon needs at least three points.
    EXPECT_EQ(path.AddPolygon(two, 2), InvalidParameter);
    EXPECT_EQ(path.AddLines(two, 0), InvalidParameter);
    // The cast picks the PointF overload; a bare nullptr would be ambiguous where an integer Point
    // overload exists too.
    EXPECT_EQ(path.AddLines(static_cast<const PointF*>(nullptr), 2), InvalidParameter);
    EXPECT_EQ(path.AddPie(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 90.0f), InvalidParameter);
    EXPECT_EQ(path.GetPointCount(), 0);
    EXPECT_EQ(path.GetLastStatus(), InvalidParameter);
    PointF out[1];
    path.AddLines(two, 2);
    // Two points are stored but there is room for one, which the call must report as its own
    // status rather than as a bad parameter.
    EXPECT_EQ(path.GetPathPoints(out, 1), InsufficientBuffer);
}

TEST(PathFigures, TransformMovesEveryPoint) {
    GraphicsPath path;
    path.AddLine(5.0f, 0.0f, 5.0f, 1.0f);
    Matrix m;
    m.Rotate(-15, MatrixOrderAppend);
    // Appended after the rotation, so the offset itself is not turned: the first point lands at
    // (88 + 5 cos 15, 5 - 5 sin 15).
    m.Translate(88, 5, MatrixOrderAppend);
    ASSERT_EQ(path.Transform(&m), Ok);
    std::vector<PointF> points = pointsOf(path);
    EXPECT_NEAR(points[0].X, 88 + 5 * std::cos(15 * std::numbers::pi / 180), 1e-4);
    EXPECT_NEAR(points[0].Y, 5 - 5 * std::sin(15 * std::numbers::pi / 180), 1e-4);
    // A null matrix is accepted and reported as success, unlike the null point array above.
    EXPECT_EQ(path.Transform(nullptr), Ok);
}

// ---- Bounds --------------------------------------------------------------------------

struct BoundsCase {
    const char* name;
    std::function<void(GraphicsPath&)> build;
    REAL penWidth;  // 0: no pen
    REAL scale;     // of the matrix given (1: none)
    RectF exact;
    Rect whole;
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class PathBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(PathBounds, ExactAndWhole) {
    const BoundsCase& c = GetParam();
    GraphicsPath path;
    c.build(path);
    Pen pen(Color(0xFF000000), c.penWidth);
    Matrix m(c.scale, 0, 0, c.scale, 0, 0);
    // The pen object exists in every case, but only a positive width hands it to GetBounds.
    const Pen* p = c.penWidth > 0 ? &pen : nullptr;
    const Matrix* mp = c.scale != 1 ? &m : nullptr;
    RectF exact;
    Rect whole;
    ASSERT_EQ(path.GetBounds(&exact, mp, p), Ok);
    ASSERT_EQ(path.GetBounds(&whole, mp, p), Ok);
    EXPECT_NEAR(exact.X, c.exact.X, 1e-2);
    EXPECT_NEAR(exact.Y, c.exact.Y, 1e-2);
    EXPECT_NEAR(exact.Width, c.exact.Width, 1e-2);
    EXPECT_NEAR(exact.Height, c.exact.Height, 1e-2);
    // Whole bounds run from the floor of the near edges to the ceiling of the far ones. The plain
    // rectangle spans 1.2 to 4.2 and 2.5 to 6.5, so it becomes x 1 to 5 and y 2 to 7: {1, 2, 4,
    // 5}.
    EXPECT_EQ(whole.X, c.whole.X);
    EXPECT_EQ(whole.Y, c.whole.Y);
    EXPECT_EQ(whole.Width, c.whole.Width);
    EXPECT_EQ(whole.Height, c.whole.Height);
}

// In the matrix row the pen scales with the path: the line runs from (2, 2) to (6, 4) and a width
// of 1 becomes 2, so each side grows by 1. The empty path stays at zero even with a pen. The arc's
// right edge is 10, where the curve itself ends, although its control points reach further out.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathBounds,
    ::testing::Values(
        BoundsCase{"empty", [](GraphicsPath&) {}, 2, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},
        BoundsCase{"rectangle", [](GraphicsPath& p) { p.AddRectangle(RectF(1.2f, 2.5f, 3, 4)); }, 0, 1,
                   {1.2f, 2.5f, 3, 4}, {1, 2, 4, 5}},
        // Widened by half the pen on every side.
        BoundsCase{"rectangle_with_pen", [](GraphicsPath& p) { p.AddRectangle(RectF(1.2f, 2.5f, 3, 4)); }, 2, 1,
                   {0.2f, 1.5f, 5, 6}, {0, 1, 6, 7}},
        // A thin pen draws one pixel wide, so it widens by half a pixel.
        BoundsCase{"thin_pen", [](GraphicsPath& p) { p.AddLine(10.0f, 10.0f, 20.0f, 10.0f); }, 0.1f, 1,
                   {9.5f, 9.5f, 11, 1}, {9, 9, 12, 2}},
        BoundsCase{"matrix_and_pen", [](GraphicsPath& p) { p.AddLine(1.0f, 1.0f, 3.0f, 2.0f); }, 1, 2,
                   {1, 1, 6, 4}, {1, 1, 6, 4}},
        BoundsCase{"ellipse", [](GraphicsPath& p) { p.AddEllipse(0.0f, 0.0f, 10.0f, 6.0f); }, 0, 1,
                   {0, 0, 10, 6}, {0, 0, 10, 6}},
        // The curve's own extreme, between its end points.
        BoundsCase{"arc_through_zero_degrees", [](GraphicsPath& p) { p.AddArc(-10.0f, -10.0f, 20.0f, 20.0f, -45.0f, 90.0f); },
                   0, 1, {7.0711f, -7.0711f, 2.9289f, 14.1421f}, {7, -8, 3, 16}},
        // A dot gives the unit box.
        BoundsCase{"single_point", [](GraphicsPath& p) { p.AddLine(0.3f, 0.3f, 0.3f, 0.3f); }, 0, 1,
                   {0.3f, 0.3f, 0, 0}, {0, 0, 1, 1}}),
    [](const ::testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

// ---- Fill test ---------------------------------------------------------------------------

TEST(PathVisible, EvenOddAndWindingWithTheBoundaryInside) {
    GraphicsPath alternate(FillModeAlternate);
    alternate.AddRectangle(RectF(0, 0, 10, 10));
    alternate.AddRectangle(RectF(2, 2, 6, 6));
    struct Case {
        REAL x, y;
        BOOL alternate, winding;
    };
    // The same two rectangles in the same direction, so only the fill mode can make the answers
    // differ.
    GraphicsPath winding(FillModeWinding);
    winding.AddRectangle(RectF(0, 0, 10, 10));
    winding.AddRectangle(RectF(2, 2, 6, 6));
    // At (5, 5) both rectangles enclose the point: an even count is outside for alternate, while a
    // winding of two is inside. (8.5, 5) is past the inner one, which ends at 8, and so back in
    // the ring. Points on either outline count as inside.
    for (Case c : {Case{1, 1, TRUE, TRUE}, Case{5, 5, FALSE, TRUE}, Case{11, 5, FALSE, FALSE},
                   Case{0, 5, TRUE, TRUE}, Case{2, 5, TRUE, TRUE}, Case{10, 10, TRUE, TRUE},
                   Case{-0.01f, 5, FALSE, FALSE}, Case{8.5f, 5, TRUE, TRUE}}) {
        EXPECT_EQ(alternate.IsVisible(c.x, c.y), c.alternate) << c.x << ", " << c.y;
        EXPECT_EQ(winding.IsVisible(c.x, c.y), c.winding) << c.x << ", " << c.y;
    }
}

TEST(PathVisible, OpenFiguresAndCurvesAreFilledClosed) {
    // Types all "line", as the overlay's glyph paths pass them: the first
    // point still starts the figure.
    const PointF triangle[3] = {{0, 0}, {10, 0}, {0, 10}};
    const BYTE types[3] = {1, 1, 1};
    GraphicsPath path(triangle, types, 3);
    EXPECT_TRUE(path.IsVisible(2.0f, 2.0f));
    EXPECT_TRUE(path.IsVisible(5.0f, 5.0f));  // on the implied closing edge
    // The closing edge is x + y = 10; 6 + 6 lies beyond it.
    EXPECT_FALSE(path.IsVisible(6.0f, 6.0f));

    GraphicsPath ellipse;
    ellipse.AddEllipse(0.0f, 0.0f, 10.0f, 6.0f);
    EXPECT_TRUE(ellipse.IsVisible(5, 3));
    EXPECT_TRUE(ellipse.IsVisible(9.9f, 3.0f));
    // Inside the bounding box but off the ellipse: (4 / 5)² + (2.5 / 3)² is about 1.33, more than
    // 1.
    EXPECT_FALSE(ellipse.IsVisible(9.0f, 0.5f));
    EXPECT_FALSE(ellipse.IsVisible(Point(10, 6)));
}

}  // namespace
