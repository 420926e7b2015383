// The ground grid: hover, placement, the drags that change the camera, and
// its drawing through both back ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/calib3d/grid/ground_grid.h"
#include "common/calib3d/square/ground_square.h"
#include "common/overlay/canvas/canvas.h"
#include "platform/win32/ui.h"
#include "support/calib3d_scene.h"
#include "support/drawing.h"

using calib3d::Matrix4;
using calib3d::Vec2;
using calib3d::Vec3;
using testsupport::exact;
using testsupport::failedProbes;

namespace {

// A 176 x 144 view looking 30 degrees off the vertical from 20 units, and a
// grid of 3 cells per half-axis, 2.5 units each.
class GridScene : public ::testing::Test {
protected:
    void SetUp() override {
        canvas.setOutputSize(176, 144);
        canvas.setPlane(1, &view);
        testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
        grid = new O3D_Grid(3);
        view.addChild(grid);
    }
    void TearDown() override { canvas.setPlane(1, nullptr); }

    Vec2 seen(double i, double j) { return view.projectToImage(view.toCamera(grid, grid->gridPoint(i, j))); }
    void hover(const Vec2& p) { grid->handleMessage(WM_MOUSEMOVE, 0, p); }
    // Hover, press and drag from the image of grid point (i, j) to `to`.
    void dragFrom(double i, double j, const Vec2& to) {
        const Vec2 from = seen(i, j);
        hover(from);
        grid->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, from);
        grid->handleMessage(WM_MOUSEMOVE, MK_LBUTTON, to);
    }
    float tilt() { return calib3d::tiltOf(view.localMatrix()); }
    float roll() { return calib3d::elevationOf(view.localMatrix()); }
    float pan() { return calib3d::headingOf(view.localMatrix()); }

    Canvas canvas{nullptr, nullptr};
    V3D view;
    O3D_Grid* grid = nullptr;
};

TEST_F(GridScene, HoverFindsLinesWithinAFifthOfACell) {
    struct Case {
        double s, t;  // in cells
        std::int32_t hotU, hotV;
        bool armed;
    };
    const std::int32_t none = O3D_Grid::kNone;
    for (const Case& c : {Case{1.2, 0.5, 1, none, true}, Case{1.25, 0.5, none, none, true}, Case{0.8, 0.5, 1, none, true},
                          Case{0.5, -1.81, none, -2, true}, Case{2.0, 1.0, 2, none, true}, Case{1.0, 2.0, none, 2, true},
                          Case{2.0, -2.0, 2, -2, true}, Case{0.0, 1.0, 0, 1, true}, Case{2.1, 0.5, 2, none, true},
                          Case{2.3, 0.5, none, none, false}, Case{0.5, -2.25, none, none, false}}) {
        SCOPED_TRACE(std::to_string(c.s) + ", " + std::to_string(c.t));
        EXPECT_FALSE(grid->handleMessage(WM_MOUSEMOVE, 0, seen(c.s, c.t)));
        EXPECT_EQ(grid->hotU(), c.hotU);
        EXPECT_EQ(grid->hotV(), c.hotV);
        EXPECT_EQ(grid->armed(), c.armed);
    }
    // Above the horizon nothing is hovered.
    hover(Vec2(88.0f, 0.0f));
    testsupport::setCamera(view, {0.0f, -80.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    hover(Vec2(88.0f, 1.0f));
    EXPECT_EQ(grid->hotU(), none);
    EXPECT_FALSE(grid->armed());
}

TEST_F(GridScene, ChildrenHaveTheFirstTurnAndDisarmTheGrid) {
    auto* square = new O3D_SingleSquare(4.0f);
    grid->addChild(square);
    square->layout(view.localMatrix());
    hover(seen(1.0, 0.5));
    ASSERT_TRUE(grid->armed());
    // Over the square's corner handle: the square takes the move.
    EXPECT_TRUE(grid->handleMessage(WM_MOUSEMOVE, 0, square->corner(1)));
    EXPECT_EQ(square->grabbed(), O3D_SingleSquare::kCorner1);
    EXPECT_FALSE(grid->armed());
    EXPECT_EQ(grid->hotU(), O3D_Grid::kNone);
    // Its drag does not move the camera.
    const Matrix4 before = view.localMatrix();
    EXPECT_TRUE(grid->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, square->corner(1)));
    EXPECT_TRUE(grid->handleMessage(WM_MOUSEMOVE, MK_LBUTTON, Vec2(square->corner(1).X - 3, square->corner(1).Y - 3)));
    EXPECT_EQ(view.localMatrix().m[6], before.m[6]);
    EXPECT_GT(square->edgeA(), 2.0f);
}

TEST_F(GridScene, TheEditorsFlagIsArmed) {
    std::uint8_t flag = 0;
    grid->setArmedFlag(&flag);
    hover(seen(1.0, 0.5));
    EXPECT_EQ(flag, 1);
    hover(seen(2.5, 0.5));
    EXPECT_EQ(flag, 0);
}

TEST_F(GridScene, PlacementBringsTheOriginIntoThePicture) {
    struct Case {
        Vec3 position;
        float x, y;  // where the origin is seen afterwards; -1: as it was
    };
    // The picture's rows of ground point y: +y lies lower in the picture.
    for (const Case& c : {Case{{40.0f, 0.0f, 0.0f}, 0.9f * 176, -1}, Case{{-40.0f, 0.0f, 0.0f}, 0.1f * 176, -1},
                          Case{{0.0f, -30.0f, 0.0f}, -1, 0.2f * 144}, Case{{0.0f, 9.0f, 0.0f}, -1, 0.8f * 144},
                          Case{{0.0f, 0.0f, 0.0f}, 88.0f, 72.0f}}) {
        SCOPED_TRACE(std::to_string(c.position.x) + ", " + std::to_string(c.position.y));
        grid->setPosition(c.position);
        grid->setAxes({7.5f, 0.0f, 0.0f}, {0.0f, 7.5f, 0.0f});
        const Vec2 before = seen(0, 0);
        grid->placeInView();
        const Vec2 after = seen(0, 0);
        EXPECT_NEAR(after.X, c.x < 0 ? before.X : c.x, 0.01f);
        EXPECT_NEAR(after.Y, c.y < 0 ? before.Y : c.y, 0.01f);
        EXPECT_EQ(grid->position().z, 0.0f);
        // The tips of the half-axes.
        const Vec2 u = seen(3, 0), v = seen(0, 3);
        EXPECT_GE(v.Y - after.Y, 40.0f - 0.01f);
        EXPECT_LE(v.Y - after.Y, 80.0f + 0.01f);
        EXPECT_NEAR(grid->axisU().x, grid->axisV().y, 1e-3f);  // still square
        EXPECT_GT(u.X - after.X, 0.0f);
    }
    // A long axis is brought to 80 px below and a short one to 40.
    grid->setPosition({0, 0, 0});
    grid->setAxes({30.0f, 0.0f, 0.0f}, {0.0f, 30.0f, 0.0f});
    grid->placeInView();
    EXPECT_NEAR(seen(0, 3).Y - seen(0, 0).Y, 80.0f, 0.01f);
    grid->setAxes({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    grid->placeInView();
    EXPECT_NEAR(seen(0, 3).Y - seen(0, 0).Y, 40.0f, 0.01f);
}

TEST_F(GridScene, ZoomCornerScalesFocalLengthAndDistance) {
    const Vec2 corner = seen(2, 2);
    const float x0 = seen(0, 0).X;
    // Mouse x minus the origin's x.
    for (float dx : {1.5f * (corner.X - x0), 0.7f * (corner.X - x0), 1.0f, -1.0f}) {
        SCOPED_TRACE(dx);
        testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
        dragFrom(2, 2, Vec2(x0 + dx, corner.Y));
        // Within 2 px of the origin's column counts as 2 px.
        const double used = std::fabs(dx) < 2.0f ? 2.0 : dx;
        const double q = std::pow(used / (corner.X - x0), 4.0);
        EXPECT_NEAR(view.focalLength(), std::min(200.0 / q, 60000.0), 1e-3 * view.focalLength());
        if (200.0 / q < 60000.0) {
            EXPECT_NEAR(view.distance(), 20.0 / q, 1e-4 * 20.0 / q);
        } else {
            EXPECT_FLOAT_EQ(view.distance(), 20.0f);  // capped: the distance stays
        }
        EXPECT_NEAR(tilt(), -30.0f, 1e-3f);
    }
    // A fixed focal length stops the zoom; a fixed height keeps the distance.
    testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    grid->setFixedParameter(2, true);
    dragFrom(2, 2, Vec2(x0 + 0.5f * (corner.X - x0), corner.Y));
    EXPECT_NEAR(view.focalLength(), 200.0 * 16.0, 0.5);
    EXPECT_FLOAT_EQ(view.distance(), 20.0f);
    grid->setFixedParameter(3, true);
    testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    dragFrom(2, 2, Vec2(x0 + 0.5f * (corner.X - x0), corner.Y));
    EXPECT_EQ(view.focalLength(), 200.0);
    grid->setFixedParameter(2, false);
    grid->setFixedParameter(3, false);

    // The focal length stops at 1 and the distance follows the ratio
    // actually used (1 / 2 of the focal length at grab).
    testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 2.0, 1.0, 88.0f, 72.0f});
    const Vec2 small = seen(2, 2);
    dragFrom(2, 2, Vec2(seen(0, 0).X + 60.0f * (small.X - seen(0, 0).X), small.Y));
    EXPECT_EQ(view.focalLength(), 1.0);
    EXPECT_FLOAT_EQ(view.distance(), 10.0f);
}

TEST_F(GridScene, PanCornerTurnsTheGrabbedPointUnderTheMouse) {
    // Corner (2, -2) turned by 10 degrees about the vertical.
    const double turn = calib3d::toRadians(10.0);
    const double s0 = 2.0, t0 = -2.0;
    const double s = s0 * std::cos(turn) + t0 * std::sin(turn);
    const double t = -s0 * std::sin(turn) + t0 * std::cos(turn);
    const Vec2 target = seen(s, t);
    dragFrom(2, -2, target);
    const Vec2 now = seen(2, -2);
    EXPECT_NEAR(now.X, target.X, 0.05f);
    EXPECT_NEAR(now.Y, target.Y, 0.05f);
    EXPECT_NEAR(tilt(), -30.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(pan()), 10.0f, 1e-2f);

    // A turn of 100 degrees stops at the pan limit of 45.
    testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    const double far = calib3d::toRadians(100.0);
    dragFrom(2, -2, seen(s0 * std::cos(far) + t0 * std::sin(far), -s0 * std::sin(far) + t0 * std::cos(far)));
    EXPECT_NEAR(std::fabs(pan()), 45.0f, 1e-3f);
    EXPECT_NEAR(tilt(), -30.0f, 1e-3f);
}

TEST_F(GridScene, OuterAxisLinesChangeTheSpacingWithinLimits) {
    const Vec2 end = seen(2, 0);
    const float x0 = seen(0, 0).X;
    struct Case {
        float factor;
        float span;
    };
    for (const Case& c : {Case{1.2f, 9.0f}, Case{0.1f, 2.0f}}) {
        SCOPED_TRACE(c.factor);
        grid->setAxes({7.5f, 0.0f, 0.0f}, {0.0f, 7.5f, 0.0f});
        dragFrom(2, 0, Vec2(x0 + c.factor * (end.X - x0), end.Y));
        EXPECT_NEAR(grid->axisU().x, c.span, 1e-3f);
        EXPECT_NEAR(grid->axisV().y, c.span, 1e-3f);
        EXPECT_NEAR(tilt(), -30.0f, 1e-3f);  // the camera keeps its grab state
    }
    // Seen small at the picture's left edge, the grid can be stretched far:
    // the span stops at 100.
    testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 20.0, 1.0, 2.0f, 72.0f});
    grid->setAxes({7.5f, 0.0f, 0.0f}, {0.0f, 7.5f, 0.0f});
    dragFrom(2, 0, Vec2(176.0f, seen(2, 0).Y));
    EXPECT_FLOAT_EQ(grid->axisU().x, 100.0f);
    EXPECT_FLOAT_EQ(grid->axisV().y, 100.0f);
    testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});

    // The V axis's outer line resizes by the rows.
    grid->setAxes({7.5f, 0.0f, 0.0f}, {0.0f, 7.5f, 0.0f});
    const Vec2 vEnd = seen(0, 2);
    const float y0 = seen(0, 0).Y;
    dragFrom(0, 2, Vec2(vEnd.X, y0 + 1.2f * (vEnd.Y - y0)));
    EXPECT_NEAR(grid->axisU().x, 9.0f, 1e-3f);
}

TEST_F(GridScene, LinesTiltAndRollTheCamera) {
    // A V-family line: cos(new tilt) = (X / v) cos(tilt at grab).
    const Vec2 origin = seen(0, 0);
    const Vec2 line = seen(0.5, 1);
    const double v = line.Y - origin.Y;
    dragFrom(0.5, 1, Vec2(line.X, static_cast<float>(origin.Y + 1.1 * v)));
    EXPECT_NEAR(tilt(), -calib3d::toDegrees(std::acos(1.1 * std::cos(calib3d::toRadians(30)))), 1e-2);
    // Towards the origin's row: the tilt runs into its limit of -89.
    testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    dragFrom(0.5, 1, Vec2(line.X, origin.Y + 0.001f));
    EXPECT_NEAR(tilt(), -89.0f, 1e-3f);
    // With the height fixed the distance keeps it.
    testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    grid->setFixedParameter(2, true);
    dragFrom(0.5, 1, Vec2(line.X, static_cast<float>(origin.Y + 0.9 * v)));
    EXPECT_NEAR(view.distance() * std::cos(calib3d::toRadians(tilt())), 20.0 * std::cos(calib3d::toRadians(30)), 1e-3);
    grid->setFixedParameter(2, false);
    // A fixed tilt refuses.
    testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    grid->setFixedParameter(0, true);
    dragFrom(0.5, 1, Vec2(line.X, static_cast<float>(origin.Y + 0.9 * v)));
    EXPECT_NEAR(tilt(), -30.0f, 1e-4f);
    grid->setFixedParameter(0, false);

    // A U-family line, the mouse damped to a quarter: cos(roll) = C / D.
    testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    const Vec2 uLine = seen(1, 0.5);
    const double D = uLine.X - origin.X;
    dragFrom(1, 0.5, Vec2(static_cast<float>(uLine.X - 4 * 0.1 * D), uLine.Y));
    EXPECT_NEAR(roll(), -calib3d::toDegrees(std::acos(0.9)), 1e-2);
    EXPECT_NEAR(tilt(), -30.0f, 1e-3f);
    EXPECT_LT(seen(1, 0.5).X, uLine.X);  // the line follows the mouse inwards
    // Far inwards the roll stops at -45; outwards it cannot pass 0.
    testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    dragFrom(1, 0.5, Vec2(static_cast<float>(uLine.X - 4 * 0.9 * D), uLine.Y));
    EXPECT_NEAR(roll(), -45.0f, 1e-3f);
    testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    dragFrom(1, 0.5, Vec2(static_cast<float>(uLine.X + 40.0f), uLine.Y));
    EXPECT_NEAR(roll(), 0.0f, 1e-3f);
    // A fixed roll refuses.
    grid->setFixedParameter(1, true);
    dragFrom(1, 0.5, Vec2(static_cast<float>(uLine.X - 4 * 0.1 * D), uLine.Y));
    EXPECT_NEAR(roll(), 0.0f, 1e-4f);
    grid->setFixedParameter(1, false);

    // Looking flatter than 45 degrees the roll turns the picture: the turn is
    // the arctangent of the damped rise over D, and the line rises with the
    // mouse.
    testsupport::setCamera(view, {0.0f, -60.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    const Vec2 flatOrigin = seen(0, 0);
    const Vec2 flatLine = seen(1, 0.5);
    const double flatD = flatLine.X - flatOrigin.X;
    dragFrom(1, 0.5, Vec2(flatLine.X, flatLine.Y - 8.0f));
    EXPECT_NEAR(roll(), calib3d::toDegrees(std::atan(2.0 / flatD)), 1e-3);
    EXPECT_LT(seen(1, 0.5).Y, flatLine.Y);
}

TEST_F(GridScene, ShiftKeepsTheGrabbedPointUnderTheMouse) {
    const Vec2 from = seen(0.5, 0.5);
    const Vec2 to(from.X + 12.0f, from.Y - 7.0f);
    dragFrom(0.5, 0.5, to);
    const Vec2 now = seen(0.5, 0.5);
    EXPECT_NEAR(now.X, to.X, 1e-2f);
    EXPECT_NEAR(now.Y, to.Y, 1e-2f);
    EXPECT_NEAR(tilt(), -30.0f, 1e-4f);
    // Into the sky: the grab's row is used instead.
    testsupport::setCamera(view, {0.0f, -80.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    const Vec2 low = seen(0.5, 0.5);
    dragFrom(0.5, 0.5, Vec2(low.X + 5.0f, 0.0f));
    const Vec2 moved = seen(0.5, 0.5);
    EXPECT_NEAR(moved.X, low.X + 5.0f, 1e-2f);
    EXPECT_NEAR(moved.Y, low.Y, 1e-2f);
}

TEST_F(GridScene, AZoomGrabbedOnTheOriginsColumnChangesNothing) {
    // Panned by -45 degrees the corner (2, 2) lies straight below the origin.
    testsupport::setCamera(view, {0.0f, -30.0f, -45.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    const Vec2 corner = seen(2, 2);
    ASSERT_NEAR(corner.X, seen(0, 0).X, 1e-3f);
    hover(corner);
    ASSERT_EQ(grid->hotU(), 2);
    ASSERT_EQ(grid->hotV(), 2);
    grid->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, corner);
    grid->handleMessage(WM_MOUSEMOVE, MK_LBUTTON, Vec2(corner.X + 30.0f, corner.Y));
    EXPECT_EQ(view.focalLength(), 200.0);
    EXPECT_EQ(view.distance(), 20.0f);
    EXPECT_TRUE(calib3d::isFinite(view.localMatrix()));
}

// The strongest alpha of the 3 x 3 pixels around a point.
std::uint32_t strongestAlpha(Gdiplus::Bitmap& bitmap, const Vec2& p) {
    std::uint32_t best = 0;
    const int cx = static_cast<int>(std::floor(p.X)), cy = static_cast<int>(std::floor(p.Y));
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x) {
            Gdiplus::Color c;
            if (bitmap.GetPixel(x, y, &c) == Gdiplus::Ok) best = std::max<std::uint32_t>(best, c.GetAlpha());
        }
    return best;
}

// Drawing: the lines in the grid colour, a hovered V line in the highlight
// colour, the origin and the axis ends as small discs.
struct GridPicture {
    Vec2 origin, axisEnd, lineMid, hotMid;
};

TEST(GridDrawing, LinesAndMarkersBothWays) {
    GridPicture where{};
    auto build = [&](V3D& view) {
        testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
        auto* grid = new O3D_Grid(3);
        grid->setColour(0xFF005691u);
        grid->setLineWidth(3.0f);
        view.addChild(grid);
        auto at = [&](double i, double j) { return view.projectToImage(view.toCamera(grid, grid->gridPoint(i, j))); };
        grid->handleMessage(WM_MOUSEMOVE, 0, at(0.5, 1));  // hovers V line 1
        where.origin = at(0, 0);
        where.axisEnd = at(2, 0);
        // Halfway along a cell: the line's pixels there are whole.
        where.lineMid = at(-1, -1.5);
        where.hotMid = at(-1.5, 1);
    };
    testsupport::ScenePictures pictures = testsupport::drawSceneBothWays(176, 144, build);
    ASSERT_NE(pictures.builder, nullptr);
    EXPECT_TRUE(pictures.balanced);
    testsupport::keepDrawing(*pictures.gdiplus, "calib3d", "grid_gdiplus");
    testsupport::keepDrawing(*pictures.builder, "calib3d", "grid_builder");
    auto px = [](const Vec2& p) { return static_cast<int>(std::floor(p.X)); };
    auto py = [](const Vec2& p) { return static_cast<int>(std::floor(p.Y)); };
    EXPECT_EQ(failedProbes(*pictures.gdiplus,
                           {exact(px(where.origin), py(where.origin), 0xFF78BE20u),
                            exact(px(where.axisEnd), py(where.axisEnd), 0xFF005691u),
                            exact(px(where.lineMid), py(where.lineMid), 0xFF005691u),
                            exact(px(where.hotMid), py(where.hotMid), 0xFFFDC351u), testsupport::clear(2, 2)}),
              std::vector<std::string>{});
    EXPECT_EQ(failedProbes(*pictures.builder,
                           {exact(px(where.origin), py(where.origin), 0xFFFFFF00u),
                            exact(px(where.axisEnd), py(where.axisEnd), 0xFF00FFFFu),
                            exact(px(where.lineMid), py(where.lineMid), 0xFF005691u),
                            exact(px(where.hotMid), py(where.hotMid), 0xFF1414FFu), testsupport::clear(2, 2)}),
              std::vector<std::string>{});
}

TEST(GridDrawing, HoveredCornersAndAHiddenGrid) {
    Vec2 pan{}, inner{};
    auto build = [&](V3D& view) {
        testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
        auto* grid = new O3D_Grid(3);
        view.addChild(grid);
        auto at = [&](double i, double j) { return view.projectToImage(view.toCamera(grid, grid->gridPoint(i, j))); };
        inner = at(1, 1);
        pan = at(2, -2);
        grid->handleMessage(WM_MOUSEMOVE, 0, inner);  // a plain intersection: a red disc
    };
    testsupport::ScenePictures pictures = testsupport::drawSceneBothWays(176, 144, build);
    ASSERT_NE(pictures.builder, nullptr);
    auto px = [](const Vec2& p) { return static_cast<int>(std::floor(p.X)); };
    auto py = [](const Vec2& p) { return static_cast<int>(std::floor(p.Y)); };
    EXPECT_EQ(failedProbes(*pictures.gdiplus, {exact(px(inner), py(inner), 0xFFEA0016u)}), std::vector<std::string>{});
    EXPECT_EQ(failedProbes(*pictures.builder, {exact(px(inner), py(inner), 0xFFFF0000u)}), std::vector<std::string>{});

    // The pan corner: a three-quarter circle of radius 4 clockwise from
    // +x: below the corner is on it, the upper right quarter is not.
    Vec2 panCorner{};
    auto buildPan = [&](V3D& view) {
        testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
        auto* grid = new O3D_Grid(3);
        grid->setLineWidth(0.01f);
        view.addChild(grid);
        panCorner = view.projectToImage(view.toCamera(grid, grid->gridPoint(2, -2)));
        grid->handleMessage(WM_MOUSEMOVE, 0, panCorner);
    };
    testsupport::ScenePictures panPictures = testsupport::drawSceneBothWays(176, 144, buildPan);
    ASSERT_NE(panPictures.builder, nullptr);
    testsupport::keepDrawing(*panPictures.gdiplus, "calib3d", "grid_pan_gdiplus");
    for (Gdiplus::Bitmap* b : {panPictures.gdiplus.get(), panPictures.builder.get()}) {
        EXPECT_GE(strongestAlpha(*b, Vec2(panCorner.X, panCorner.Y + 4.0f)), 0x80u);
        EXPECT_GE(strongestAlpha(*b, Vec2(panCorner.X - 4.0f, panCorner.Y)), 0x80u);
        EXPECT_LT(strongestAlpha(*b, Vec2(panCorner.X + 2.83f, panCorner.Y - 2.83f)), 0x20u);
    }

    // The zoom corner: a five-point outline around it.
    Vec2 zoomCorner{};
    auto buildZoom = [&](V3D& view) {
        testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
        auto* grid = new O3D_Grid(3);
        grid->setLineWidth(0.01f);
        view.addChild(grid);
        zoomCorner = view.projectToImage(view.toCamera(grid, grid->gridPoint(2, 2)));
        grid->handleMessage(WM_MOUSEMOVE, 0, zoomCorner);
    };
    testsupport::ScenePictures zoomPictures = testsupport::drawSceneBothWays(176, 144, buildZoom);
    ASSERT_NE(zoomPictures.builder, nullptr);
    for (Gdiplus::Bitmap* b : {zoomPictures.gdiplus.get(), zoomPictures.builder.get()}) {
        EXPECT_GE(strongestAlpha(*b, Vec2(zoomCorner.X, zoomCorner.Y - 4.0f)), 0x80u);
        EXPECT_GE(strongestAlpha(*b, Vec2(zoomCorner.X, zoomCorner.Y + 4.0f)), 0x80u);
    }

    // Hidden: none of the grid's lines, but its children still paint (a
    // one-cell grid is only its discs, the axis ends' over the origin's).
    Vec2 lineMid{};
    auto buildHidden = [&](V3D& view) {
        testsupport::setCamera(view, {0.0f, -30.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
        auto* grid = new O3D_Grid(3);
        grid->setFlags(O3D::kHidden);
        grid->setLineWidth(3.0f);
        view.addChild(grid);
        auto* inside = new O3D_Grid(1);
        grid->addChild(inside);
        const Vec2 a = view.projectToImage(view.toCamera(grid, grid->gridPoint(-1, -1.5)));
        const Vec2 b = view.projectToImage(view.toCamera(grid, grid->gridPoint(-1, -0.5)));
        lineMid = Vec2((a.X + b.X) / 2, (a.Y + b.Y) / 2);
    };
    testsupport::ScenePictures hidden = testsupport::drawSceneBothWays(176, 144, buildHidden);
    ASSERT_NE(hidden.builder, nullptr);
    EXPECT_EQ(failedProbes(*hidden.gdiplus, {testsupport::clear(px(lineMid), py(lineMid)), exact(88, 72, 0xFF005691u)}),
              std::vector<std::string>{});
    EXPECT_EQ(failedProbes(*hidden.builder, {testsupport::clear(px(lineMid), py(lineMid)), exact(88, 72, 0xFF00FFFFu)}),
              std::vector<std::string>{});
}

}  // namespace
