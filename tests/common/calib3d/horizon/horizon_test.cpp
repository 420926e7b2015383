// The horizon node: the sky polygon of the picture and its shading.
#include <gtest/gtest.h>

#include "common/calib3d/horizon/horizon.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "platform/win32/ui.h"
#include "support/calib3d_scene.h"
#include "support/drawing.h"

using calib3d::Vec2;

namespace {

// 10 degrees below the horizontal, focal 200: the horizon at row
// 72 - 200 tan 10 = 36.7.
const testsupport::CameraSetting kFlat{0.0f, -80.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f};

class HorizonScene : public ::testing::Test {
protected:
    void SetUp() override {
        // Style's state is static, so it outlives a single test; the guard leaves a background
        // already set by an earlier one as it is.
        if (!Style::initialized()) Style::setBackgroundColor(0xFFFFFF);
        canvas.setOutputSize(176, 144);
        canvas.setPlane(1, &view);
        horizon = new O3D_Horizont(2.0f, 7);
        view.addChild(horizon);
    }
    // Members are destroyed in reverse order, so view goes before canvas. Detaching the plane
    // first keeps the canvas from holding a pointer to a dead view.
    void TearDown() override { canvas.setPlane(1, nullptr); }

    Canvas canvas{nullptr, nullptr};
    V3D view;
    O3D_Horizont* horizon = nullptr;
};

TEST_F(HorizonScene, SkyPolygonByCamera) {
    EXPECT_EQ(horizon->kind(), O3D::kKindHorizon);
    EXPECT_EQ(horizon->fillColour(), 0x80008ECFu);
    EXPECT_EQ(horizon->colour(), 0xFF005691u);
    EXPECT_EQ(horizon->height(), 2.0f);
    EXPECT_EQ(horizon->tag(), 7);
    // Built without arguments, the node reports a height of -1 instead of a real one.
    EXPECT_EQ(O3D_Horizont().height(), -1.0f);
    // The node lets a press inside the picture pass unhandled.
    EXPECT_FALSE(horizon->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, Vec2(10, 10)));

    testsupport::setCamera(view, kFlat);
    const std::vector<Vec2> sky = horizon->skyPolygon();
    ASSERT_EQ(sky.size(), 4u);
    // Rows grow downwards, so the largest Y among the corners is the horizon's own row. With no
    // roll that edge is level and cuts the picture into a four-cornered strip.
    float maxY = 0;
    for (const Vec2& p : sky) maxY = std::max(maxY, p.Y);
    EXPECT_NEAR(maxY, 36.73f, 0.05f);
    // A rolled camera: the horizon runs across the picture slanted; five
    // corners at most on the sky side.
    testsupport::setCamera(view, {10.0f, -80.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    // Only the lower bound is checked here.
    EXPECT_GE(horizon->skyPolygon().size(), 4u);
    // Straight down there is no horizon; looking down steeply it lies above
    // the picture: nothing is sky.
    testsupport::setCamera(view, {0.0f, 0.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    EXPECT_TRUE(horizon->skyPolygon().empty());
    // 45 degrees below the horizontal the horizon falls at row 72 - 200 tan 45 = -128, above row
    // 0.
    testsupport::setCamera(view, {0.0f, -45.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    EXPECT_TRUE(horizon->skyPolygon().empty());
}

TEST(HorizonDrawing, ShadesTheSkyBothWays) {
    // This test runs without the fixture, so it has to prepare the style itself.
    if (!Style::initialized()) Style::setBackgroundColor(0xFFFFFF);
    auto build = [](V3D& view) {
        testsupport::setCamera(view, kFlat);
        view.addChild(new O3D_Horizont(2.0f, 0));
    };
    testsupport::ScenePictures pictures = testsupport::drawSceneBothWays(176, 144, build);
    ASSERT_NE(pictures.builder, nullptr);
    EXPECT_TRUE(pictures.balanced);
    testsupport::keepDrawing(*pictures.gdiplus, "calib3d", "horizon_gdiplus");
    testsupport::keepDrawing(*pictures.builder, "calib3d", "horizon_builder");
    for (Gdiplus::Bitmap* b : {pictures.gdiplus.get(), pictures.builder.get()}) {
        Gdiplus::Color c;
        // Row 10 lies above the horizon at 36.7, while the clear probes at rows 60 and 120 lie
        // below it.
        ASSERT_EQ(b->GetPixel(88, 10, &c), Gdiplus::Ok);
        EXPECT_EQ(c.GetAlpha(), 0x80);
        // Alpha must match the fill 0x80008ECF exactly; the colour channels may be off by 2, which
        // leaves room for rounding at half transparency.
        EXPECT_NEAR(c.GetGreen(), 0x8E, 2);
        EXPECT_NEAR(c.GetBlue(), 0xCF, 2);
        EXPECT_EQ(testsupport::failedProbes(*b, {testsupport::clear(88, 60),
                                                 testsupport::clear(10, 120)}),
                  std::vector<std::string>{});
    }
}

}  // namespace
