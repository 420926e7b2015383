// The reference cube: corners, hover, the whole-cube drag and the corner
// drags that set the scale or the focal length, and its drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "common/calib3d/cube/reference_cube.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "platform/win32/ui.h"
#include "support/calib3d_scene.h"
#include "support/drawing.h"

using calib3d::Vec2;

namespace {

// Straight down from 10, focal 100: 10 px a unit on the ground, 12.5 px at
// the height 2.
const testsupport::CameraSetting kDown{0.0f, 0.0f, 0.0f, 10.0f, 100.0, 1.0, 88.0f, 72.0f};

class CubeScene : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Style::initialized()) Style::setBackgroundColor(0xFFFFFF);
        canvas.setOutputSize(176, 144);
        canvas.setPlane(1, &view);
        testsupport::setCamera(view, kDown);
        view.setSize(1.0f);
        for (O3D_Cube*& c : cubes) {
            c = new O3D_Cube(2.0f);
            c->setSize(2.0f);
            view.addChild(c);
        }
        cubes[0]->setPosition({0.5f, 0.5f, 0.0f});
        cubes[1]->setPosition({-2.5f, -2.5f, 0.0f});
        for (O3D_Cube* c : cubes) c->project(view.localMatrix());
    }
    void TearDown() override { canvas.setPlane(1, nullptr); }

    bool move(Vec2 p, unsigned buttons = 0) { return cubes[0]->handleMessage(WM_MOUSEMOVE, buttons, p); }
    bool press(Vec2 p) { return cubes[0]->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, p); }

    Canvas canvas{nullptr, nullptr};
    V3D view;
    O3D_Cube* cubes[2] = {nullptr, nullptr};
};

TEST_F(CubeScene, CornersAndTheirBox) {
    const O3D_Cube& c = *cubes[0];
    EXPECT_FLOAT_EQ(c.corner(0, 0, 0).X, 93.0f);
    EXPECT_FLOAT_EQ(c.corner(1, 1, 0).Y, 97.0f);
    EXPECT_FLOAT_EQ(c.corner(0, 0, 1).X, 94.25f);
    EXPECT_FLOAT_EQ(c.corner(1, 0, 1).X, 119.25f);
    const Gdiplus::Rect box = c.imageBox();
    EXPECT_EQ(box.X, 93);
    EXPECT_EQ(box.Width, 26);
    EXPECT_EQ(c.kind(), O3D::kKindCube);
    EXPECT_EQ(c.colour(), 0xFFEA0016u);
    // A cube above the eye: its corners are behind the camera.
    cubes[1]->setPosition({0.0f, 0.0f, 9.0f});
    cubes[1]->project(view.localMatrix());
    EXPECT_EQ(cubes[1]->corner(0, 0, 1).X, -100.0f);
    EXPECT_EQ(cubes[1]->corner(1, 1, 1).Y, -100.0f);
}

TEST_F(CubeScene, HoverFindsCornersThenTheCube) {
    struct Case {
        Vec2 at;
        std::int32_t hot;
    };
    const Case cases[] = {
        {{94.25f + 2.2f, 78.25f}, O3D_Cube::kFirstCorner},          // squared distance 4.84
        {{94.25f + 3.0f, 78.25f}, O3D_Cube::kWhole},                // 9: the whole cube
        {{119.25f, 78.25f + 2.0f}, O3D_Cube::kFirstCorner + 1},     // corner (1, 0, 1)
        {{94.25f, 103.25f - 1.0f}, O3D_Cube::kFirstCorner + 4},     // corner (0, 1, 1)
        {{124.0f, 90.0f}, O3D_Cube::kWhole},                        // box grown by 5
        {{125.0f, 90.0f}, O3D_Cube::kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(move(c.at), c.hot != O3D_Cube::kNone) << c.at.X << ", " << c.at.Y;
        EXPECT_EQ(cubes[0]->hotHandle(), c.hot) << c.at.X << ", " << c.at.Y;
    }
    EXPECT_FALSE(press({10, 10}));
    cubes[0]->setFlags(O3D::kHidden);
    EXPECT_FALSE(move({100, 90}));
}

TEST_F(CubeScene, DraggingTheWholeCubeAlongTheGround) {
    move({106, 90});
    ASSERT_TRUE(press({106, 90}));
    EXPECT_TRUE(move({126, 80}, MK_LBUTTON));
    EXPECT_NEAR(cubes[0]->position().x, 2.5f, 1e-4f);
    EXPECT_NEAR(cubes[0]->position().y, -0.5f, 1e-4f);
    // Out of the picture: ignored, the cube stays.
    EXPECT_TRUE(move({300, 80}, MK_LBUTTON));
    EXPECT_NEAR(cubes[0]->position().x, 2.5f, 1e-4f);
}

TEST_F(CubeScene, CornerDragsByTheFixedParameters) {
    // Height free: the cubes' edge follows the corner, the view's unit
    // size keeps the cubes' size value.
    auto grabCorner = [&] {
        for (O3D_Cube* c : cubes) c->project(view.localMatrix());
        move({94.25f, 78.25f});
        ASSERT_EQ(cubes[0]->hotHandle(), O3D_Cube::kFirstCorner);
        ASSERT_TRUE(press({94.25f, 78.25f}));
    };
    grabCorner();
    const Vec2 opposite = cubes[0]->corner(1, 1, 0);
    const float d = calib3d::distance({94.25f, 78.25f}, opposite);
    const Vec2 dir((94.25f - opposite.X) / d, (78.25f - opposite.Y) / d);
    move({opposite.X + dir.X * d * 1.5f, opposite.Y + dir.Y * d * 1.5f}, MK_LBUTTON);
    EXPECT_NEAR(cubes[0]->edge(), 3.0f, 1e-3f);
    EXPECT_NEAR(cubes[1]->edge(), 3.0f, 1e-3f);
    EXPECT_NEAR(view.size(), 2.0f / 3.0f, 1e-4f);
    // Shrunk to 4 px or less: unchanged.
    const Vec2 grown = cubes[0]->corner(1, 1, 0);  // the grown cube's opposite corner
    move({grown.X + dir.X * 0.5f, grown.Y + dir.Y * 0.5f}, MK_LBUTTON);
    EXPECT_NEAR(cubes[0]->edge(), 3.0f, 1e-3f);

    // Height fixed, focal length free: the focal length follows, within
    // [1, 1e8].
    for (O3D_Cube* c : cubes) c->setEdge(2.0f);
    cubes[0]->setFixedParameter(2, true);
    grabCorner();
    move({opposite.X + dir.X * d * 2.0f, opposite.Y + dir.Y * d * 2.0f}, MK_LBUTTON);
    EXPECT_NEAR(view.focalLength(), 200.0, 0.05);
    move(opposite, MK_LBUTTON);
    EXPECT_EQ(view.focalLength(), 1.0);
    move({opposite.X + dir.X * 1e9f, opposite.Y + dir.Y * 1e9f}, MK_LBUTTON);
    EXPECT_EQ(view.focalLength(), 1e8);

    // Both fixed: every cube's edge and size value follow.
    view.setFocalLength(100.0);
    cubes[0]->setFixedParameter(3, true);
    grabCorner();
    move({opposite.X + dir.X * d * 0.5f, opposite.Y + dir.Y * d * 0.5f}, MK_LBUTTON);
    EXPECT_NEAR(cubes[1]->edge(), 1.0f, 1e-3f);
    EXPECT_NEAR(cubes[1]->size(), 1.0f * view.size(), 1e-3f);
}

TEST(CubeDrawing, EdgesAndCornerHandlesBothWays) {
    if (!Style::initialized()) Style::setBackgroundColor(0xFFFFFF);
    auto build = [](V3D& view) {
        testsupport::setCamera(view, kDown);
        auto* cube = new O3D_Cube(2.0f);
        cube->setLineWidth(1.0f);
        cube->setPosition({0.5f, 0.5f, 0.0f});
        view.addChild(cube);
    };
    testsupport::ScenePictures pictures = testsupport::drawSceneBothWays(176, 144, build);
    ASSERT_NE(pictures.builder, nullptr);
    EXPECT_TRUE(pictures.balanced);
    testsupport::keepDrawing(*pictures.gdiplus, "calib3d", "cube_gdiplus");
    testsupport::keepDrawing(*pictures.builder, "calib3d", "cube_builder");
    for (Gdiplus::Bitmap* b : {pictures.gdiplus.get(), pictures.builder.get()}) {
        // The top corner (1, 1, 1) at (119.25, 103.25) carries a handle;
        // the inside of the top face is clear.
        EXPECT_EQ(testsupport::failedProbes(*b, {testsupport::exact(119, 103, 0xFFEA0016u),
                                                 testsupport::covered(105, 78), testsupport::clear(106, 90),
                                                 testsupport::clear(60, 60)}),
                  std::vector<std::string>{});
    }
}

}  // namespace
