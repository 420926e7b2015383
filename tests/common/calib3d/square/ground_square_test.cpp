// The ground square: its edges and area, its layout in the picture, the
// handles' hover, press and drag, and its drawing through both back ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/calib3d/square/ground_square.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "platform/win32/ui.h"
#include "support/calib3d_scene.h"
#include "support/drawing.h"

using calib3d::Matrix4;
using calib3d::Vec2;
using calib3d::Vec3;
using testsupport::exact;
using testsupport::failedProbes;

namespace {

void useLightStyle() {
    if (!Style::initialized()) Style::setBackgroundColor(0xFFFFFF);
}

// Looking straight down from 10 with focal length 100: 10 px a unit, the
// scene origin at the centre (88, 72) of a 176 x 144 picture.
const testsupport::CameraSetting kDown{0.0f, 0.0f, 0.0f, 10.0f, 100.0, 1.0, 88.0f, 72.0f};

class SquareScene : public ::testing::Test {
protected:
    void SetUp() override {
        useLightStyle();
        canvas.setOutputSize(176, 144);
        canvas.setPlane(1, &view);
        testsupport::setCamera(view, kDown);
        square = new O3D_SingleSquare(4.0f);
        view.addChild(square);
        square->layout(view.localMatrix());
    }
    void TearDown() override { canvas.setPlane(1, nullptr); }

    bool move(float x, float y, unsigned buttons = 0) {
        return square->handleMessage(WM_MOUSEMOVE, buttons, Vec2(x, y));
    }
    bool press(float x, float y) { return square->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, Vec2(x, y)); }

    Canvas canvas{nullptr, nullptr};
    V3D view;
    O3D_SingleSquare* square = nullptr;
};

TEST(GroundSquare, EdgesAndArea) {
    useLightStyle();
    O3D_SingleSquare big(900.0f);
    EXPECT_NEAR(big.edgeA(), 22.36f, 0.01f);  // the area stops at 500
    EXPECT_NEAR(big.edgeB(), 22.36f, 0.01f);
    EXPECT_EQ(big.colour(), 0xFFFCAF17u);
    EXPECT_EQ(big.lineWidth(), 0.5f);
    EXPECT_EQ(big.kind(), O3D::kKindGroundSquare);
    EXPECT_EQ(big.ratio(), 1.0f);

    O3D_SingleSquare s(100.0f);
    s.setEdgeA(60.0f);
    EXPECT_EQ(s.edgeA(), 10.0f);
    s.setEdgeA(0.0f);
    EXPECT_EQ(s.edgeA(), 10.0f);
    s.setEdgeA(50.0f);
    EXPECT_EQ(s.edgeA(), 50.0f);
    EXPECT_EQ(s.ratio(), 5.0f);
    s.setEdgeB(51.0f);
    EXPECT_EQ(s.edgeB(), 10.0f);
    s.setEdgeB(25.0f);
    EXPECT_EQ(s.ratio(), 2.0f);

    s.setEdges(30.0f, 30.0f);
    EXPECT_NEAR(s.edgeA() * s.edgeB(), 500.0f, 0.01f);
    EXPECT_EQ(s.ratio(), 1.0f);
    s.setEdges(0.05f, 5.0f);  // an edge below 0.1 keeps its value
    EXPECT_NEAR(s.edgeA(), 22.36f, 0.01f);
    EXPECT_EQ(s.edgeB(), 5.0f);

    s.setEdges(4.0f, 2.0f);
    s.setArea(50.0f);  // the ratio 2 stays
    EXPECT_FLOAT_EQ(s.edgeA(), 10.0f);
    EXPECT_FLOAT_EQ(s.edgeB(), 5.0f);
    s.setArea(900.0f);
    EXPECT_NEAR(s.edgeA() * s.edgeB(), 500.0f, 0.01f);
    EXPECT_FLOAT_EQ(s.ratio(), 2.0f);
    s.setArea(-3.0f);
    EXPECT_NEAR(s.edgeA() * s.edgeB(), 500.0f, 0.01f);

    s.setPosition({1, 2, 3});
    s.resetPosition();
    EXPECT_EQ(s.position().x, 0.0f);
    EXPECT_EQ(s.position().z, 0.0f);
}

TEST_F(SquareScene, LayoutOfTheCorners) {
    ASSERT_FALSE(square->clipped());
    const float want[4][2] = {{78, 82}, {78, 62}, {98, 82}, {98, 62}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(square->corner(i).X, want[i][0], 1e-4f) << i;
        EXPECT_NEAR(square->corner(i).Y, want[i][1], 1e-4f) << i;
    }
    const Gdiplus::Rect box = square->cornerBounds();
    EXPECT_EQ(box.X, 78);
    EXPECT_EQ(box.Y, 62);
    EXPECT_EQ(box.Width, 20);
    EXPECT_EQ(box.Height, 20);

    // A flatter view sets the near edge edgeB x M[9] / 2 in front.
    testsupport::setCamera(view, {0.0f, -60.0f, 0.0f, 10.0f, 100.0, 1.0, 88.0f, 72.0f});
    ASSERT_TRUE(square->layout(view.localMatrix()));
    const float t = 2.0f * view.localMatrix().m[9] / 2.0f;
    const Vec2 c0 = view.projectToImage(view.toCamera(&view, {-1.0f, t, 0.0f}));
    EXPECT_NEAR(square->corner(0).X, c0.X, 1e-3f);
    EXPECT_NEAR(square->corner(0).Y, c0.Y, 1e-3f);
    // Corners 1 and 3: the edge 0-2 turned a quarter and divided by the ratio.
    const Vec2 d(square->corner(2).X - square->corner(0).X, square->corner(2).Y - square->corner(0).Y);
    EXPECT_NEAR(square->corner(1).X, square->corner(0).X + d.Y, 1e-3f);
    EXPECT_NEAR(square->corner(1).Y, square->corner(0).Y - d.X, 1e-3f);
}

TEST_F(SquareScene, ASquareThatDoesNotFitTriesThePendingRatioOnce) {
    square->setArea(225.0f);  // 150 px high in a 144 px picture
    EXPECT_FALSE(square->layout(view.localMatrix()));
    EXPECT_TRUE(square->clipped());
    square->setPendingRatio(1.2f);
    EXPECT_TRUE(square->layout(view.localMatrix()));
    EXPECT_FALSE(square->clipped());
    EXPECT_FLOAT_EQ(square->ratio(), 1.2f);
    EXPECT_NEAR(square->edgeA() * square->edgeB(), 225.0f, 0.01f);
    // Used up: a square too large again stays clipped.
    square->setArea(500.0f);
    EXPECT_FALSE(square->layout(view.localMatrix()));
    // Beyond the horizon the layout fails as well.
    square->setArea(4.0f);
    testsupport::setCamera(view, {0.0f, -80.0f, 0.0f, 10.0f, 100.0, 1.0, 88.0f, 72.0f});
    square->setPosition({0.0f, -200.0f, 0.0f});
    EXPECT_FALSE(square->layout(view.localMatrix()));
}

TEST_F(SquareScene, HoverGrabsHandlesOrTheWholeSquare) {
    struct Case {
        float x, y;
        std::int32_t grabbed;
    };
    for (const Case& c : {Case{78, 62, 4}, Case{80, 63, 4}, Case{98, 62, 5}, Case{81, 65, 255}, Case{74, 72, 255},
                          Case{50, 50, -1}, Case{88, 87, 255}, Case{88, 87.5f, -1}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(move(c.x, c.y), c.grabbed != -1);
        EXPECT_EQ(square->grabbed(), c.grabbed);
        EXPECT_EQ(square->hasFlag(O3D::kSelected), c.grabbed != -1);
    }
    // A square a pixel wide is taken by its corner handle 5 anywhere.
    square->setEdges(0.1f, 0.1f);
    square->layout(view.localMatrix());
    EXPECT_TRUE(move(88, 72));
    EXPECT_EQ(square->grabbed(), O3D_SingleSquare::kCorner3);
    // An inactive square refuses.
    square->setFlags(square->flags() | O3D::kInactive);
    EXPECT_FALSE(move(88, 72));
}

TEST_F(SquareScene, DraggingTheWholeSquareMovesItOnTheGround) {
    ASSERT_TRUE(move(88, 72));
    ASSERT_TRUE(press(88, 72));
    EXPECT_TRUE(move(98, 77, MK_LBUTTON));
    EXPECT_NEAR(square->position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(square->position().y, 0.5f, 1e-4f);
    // Out of the picture: the last position stays.
    EXPECT_TRUE(move(170, 72, MK_LBUTTON));
    EXPECT_NEAR(square->position().x, 1.0f, 1e-4f);
    EXPECT_FALSE(square->clipped());
    // A move without the button ends the drag.
    move(0, 0);
    EXPECT_FALSE(move(100, 100, MK_LBUTTON));
}

TEST_F(SquareScene, DraggingACornerScalesBothEdges) {
    ASSERT_TRUE(move(98, 62));
    ASSERT_EQ(square->grabbed(), O3D_SingleSquare::kCorner3);
    ASSERT_TRUE(press(98, 62));
    EXPECT_TRUE(move(108, 52, MK_LBUTTON));
    // Both neighbours lie sqrt(1000) px away instead of 20.
    EXPECT_NEAR(square->edgeA(), 2.0f * std::sqrt(1000.0f) / 20.0f, 1e-3f);
    EXPECT_NEAR(square->edgeB(), 2.0f * std::sqrt(1000.0f) / 20.0f, 1e-3f);
    // Too large for the picture: the edges of the step before stay.
    const float a = square->edgeA();
    EXPECT_TRUE(move(175, -50, MK_LBUTTON));
    EXPECT_FLOAT_EQ(square->edgeA(), a);
    EXPECT_FALSE(square->clipped());
}

TEST_F(SquareScene, TheCentreHandleBringsAClippedSquareBack) {
    square->setPosition({50.0f, 0.0f, 0.0f});
    EXPECT_FALSE(square->layout(view.localMatrix()));
    view.draw(Gdiplus::Rect(0, 0, 176, 144));  // lays the centre handle out
    // Looking straight down there is no horizon: the handle sits at (5, 5).
    EXPECT_EQ(square->centreHandle().X, 5.0f);
    EXPECT_FALSE(move(30, 30));
    EXPECT_TRUE(move(7, 8));
    EXPECT_EQ(square->grabbed(), O3D_SingleSquare::kCentre);
    ASSERT_TRUE(press(7, 8));
    EXPECT_EQ(square->position().x, 0.0f);
    EXPECT_FLOAT_EQ(square->edgeA(), 1.0f);  // an area below 5 is halved
    EXPECT_FLOAT_EQ(square->edgeB(), 1.0f);

    square->setArea(100.0f);
    square->setPosition({50.0f, 0.0f, 0.0f});
    square->layout(view.localMatrix());
    move(7, 8);
    press(7, 8);
    EXPECT_FLOAT_EQ(square->edgeA(), 2.0f);
    EXPECT_FLOAT_EQ(square->edgeB(), 2.0f);
}

// Pixel near an ARGB value, for translucent fills.
std::string nearPixel(Gdiplus::Bitmap& bitmap, int x, int y, std::uint32_t argb, int tolerance) {
    Gdiplus::Color c;
    if (bitmap.GetPixel(x, y, &c) != Gdiplus::Ok) return "no pixel";
    const std::uint32_t got = c.GetValue();
    for (int shift : {24, 16, 8, 0}) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((argb >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "(%d, %d): 0x%08X, expected about 0x%08X", x, y, got, argb);
            return text;
        }
    }
    return "";
}

// The colour (not the alpha) of a pixel at least a quarter covered.
std::string colourNear(Gdiplus::Bitmap& bitmap, int x, int y, std::uint32_t rgb, int tolerance) {
    Gdiplus::Color c;
    if (bitmap.GetPixel(x, y, &c) != Gdiplus::Ok) return "no pixel";
    if (c.GetAlpha() < 0x40) return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is clear";
    return nearPixel(bitmap, x, y, (c.GetValue() & 0xFF000000u) | rgb, tolerance);
}

TEST(GroundSquareDrawing, FillEdgesAndHandlesBothWays) {
    auto build = [](V3D& view) {
        testsupport::setCamera(view, kDown);
        auto* square = new O3D_SingleSquare(4.0f);
        square->setLineWidth(3.0f);
        view.addChild(square);
        square->layout(view.localMatrix());
        square->handleMessage(WM_MOUSEMOVE, 0, Vec2(98, 62));  // corner handle 5 highlighted
    };
    testsupport::ScenePictures pictures = testsupport::drawSceneBothWays(176, 144, build);
    ASSERT_NE(pictures.builder, nullptr);
    EXPECT_TRUE(pictures.balanced);
    testsupport::keepDrawing(*pictures.gdiplus, "calib3d", "square_gdiplus");
    testsupport::keepDrawing(*pictures.builder, "calib3d", "square_builder");
    for (Gdiplus::Bitmap* b : {pictures.gdiplus.get(), pictures.builder.get()}) {
        EXPECT_EQ(nearPixel(*b, 88, 72, 0x50FCAF17u, 3), "");  // grabbed: alpha 0x50
        EXPECT_EQ(failedProbes(*b, {exact(88, 82, 0xFFFCAF17u), exact(88, 62, 0xFFFCAF17u), testsupport::clear(60, 72),
                                    testsupport::clear(88, 100)}),
                  std::vector<std::string>{});
    }
    // Handle fills; their one-pixel outline covers the pixels at their
    // border partly.
    EXPECT_EQ(failedProbes(*pictures.gdiplus, {exact(78, 62, 0xFF005691u), exact(98, 62, 0xFF7FC6E7u)}),
              std::vector<std::string>{});
    EXPECT_EQ(failedProbes(*pictures.builder, {exact(78, 62, 0xFF0015C0u), exact(98, 62, 0xFF001CDCu)}),
              std::vector<std::string>{});
    EXPECT_EQ(colourNear(*pictures.gdiplus, 76, 62, 0xBFC0C2u, 3), "");
    EXPECT_EQ(colourNear(*pictures.builder, 76, 62, 0xF0F0F0u, 3), "");
}

TEST(GroundSquareDrawing, AClippedSquareFillsTheVisibleGround) {
    // Tilted 80 degrees: the horizon is a level line 100 tan 10 = 17.6 px
    // above the centre; the ground below it is filled, the sky left clear.
    auto build = [](V3D& view) {
        testsupport::setCamera(view, {0.0f, -80.0f, 0.0f, 10.0f, 100.0, 1.0, 88.0f, 72.0f});
        auto* square = new O3D_SingleSquare(4.0f);
        square->setPosition({0.0f, -500.0f, 0.0f});
        view.addChild(square);
    };
    testsupport::ScenePictures pictures = testsupport::drawSceneBothWays(176, 144, build);
    ASSERT_NE(pictures.builder, nullptr);
    testsupport::keepDrawing(*pictures.gdiplus, "calib3d", "square_clipped_gdiplus");
    for (Gdiplus::Bitmap* b : {pictures.gdiplus.get(), pictures.builder.get()}) {
        EXPECT_EQ(nearPixel(*b, 100, 120, 0x40FCAF17u, 3), "");
        EXPECT_EQ(nearPixel(*b, 170, 60, 0x40FCAF17u, 3), "");
        EXPECT_EQ(failedProbes(*b, {testsupport::clear(100, 40), testsupport::clear(170, 10)}),
                  std::vector<std::string>{});
    }
    // The centre handle 5 px below and right of the horizon's left end.
    EXPECT_EQ(failedProbes(*pictures.gdiplus, {exact(5, 59, 0xFF005691u)}), std::vector<std::string>{});
    EXPECT_EQ(failedProbes(*pictures.builder, {exact(5, 59, 0xFF0015C0u)}), std::vector<std::string>{});
}

TEST(GroundSquareDrawing, AHiddenSquareDrawsNothing) {
    auto build = [](V3D& view) {
        testsupport::setCamera(view, kDown);
        auto* square = new O3D_SingleSquare(4.0f);
        square->setFlags(O3D::kHidden);
        view.addChild(square);
    };
    testsupport::ScenePictures pictures = testsupport::drawSceneBothWays(176, 144, build);
    ASSERT_NE(pictures.builder, nullptr);
    for (Gdiplus::Bitmap* b : {pictures.gdiplus.get(), pictures.builder.get()})
        EXPECT_EQ(failedProbes(*b, {testsupport::clear(88, 72), testsupport::clear(78, 62)}), std::vector<std::string>{});
}

}  // namespace
