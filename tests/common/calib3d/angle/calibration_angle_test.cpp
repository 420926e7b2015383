// The angle element: residual for the fit, its image angle and arc, the
// creation clicks, hit tests, moves and the measured angle.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/calib3d/angle/calibration_angle.h"
#include "common/calib3d/grid/ground_grid.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "platform/win32/ui.h"
#include "support/calib3d_scene.h"
#include "support/drawing.h"

using calib3d::Vec2;
using calib3d::Vec3;

namespace {

// 30 degrees below the horizontal from 20 units away, focal length 200.
const testsupport::CameraSetting kOblique{5.0f, -60.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f};

class AngleScene : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Style::initialized()) Style::setBackgroundColor(0xFFFFFF);
        canvas.setOutputSize(176, 144);
        canvas.setPlane(1, &view);
        testsupport::setCamera(view, kOblique);
        grid = new O3D_Grid(3);
        view.addChild(grid);
    }
    void TearDown() override { canvas.setPlane(1, nullptr); }

    Vec2 seen(const Vec3& p) { return view.projectToImage(view.toCamera(grid, p)); }
    // The corner at g between the ground directions a and b (3 units each).
    O3D_Angle* corner(const Vec3& g, double a, double b, float value, std::int32_t kind = O3D_Angle::kCalibration) {
        auto at = [&](double deg) {
            const double r = calib3d::toRadians(deg);
            return seen({g.x + 3.0f * float(std::cos(r)), g.y + 3.0f * float(std::sin(r)), 0.0f});
        };
        auto* angle = new O3D_Angle(grid, seen(g), at(a), at(b), kind, value, false);
        grid->addChild(angle);
        return angle;
    }

    Canvas canvas{nullptr, nullptr};
    V3D view;
    O3D_Grid* grid = nullptr;
};

TEST_F(AngleScene, ResidualIsZeroForTheTrueAngle) {
    struct Case {
        Vec3 vertex;
        double a, b;
        float value;
        bool zero;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, 90, 90.0f, true},   {{1, -2, 0}, 30, 120, 90.0f, true}, {{-1, 1, 0}, 10, 145, 135.0f, true},
        {{0, 0, 0}, 0, 60, 60.0f, true},   {{0, 0, 0}, 90, 0, 90.0f, true},    {{0, 0, 0}, 0, 90, 60.0f, false},
        {{1, -2, 0}, 30, 120, 100.0f, false},
    };
    for (const Case& c : cases) {
        O3D_Angle* angle = corner(c.vertex, c.a, c.b, c.value);
        const float r = angle->residual(&view);
        if (c.zero)
            EXPECT_NEAR(r, 0.0f, 0.02f) << c.a << " " << c.b;
        else
            EXPECT_GT(r, 1.0f) << c.a << " " << c.b;
    }
    // Measuring angles, arms under 5 px, parallel arms and no parent: 0.
    EXPECT_EQ(corner({0, 0, 0}, 0, 90, 60.0f, O3D_Angle::kMeasuring)->residual(&view), 0.0f);
    auto* shortArm = new O3D_Angle(grid, {80, 80}, {84, 80}, {80, 100}, O3D_Angle::kCalibration, 60.0f, false);
    grid->addChild(shortArm);
    EXPECT_EQ(shortArm->residual(&view), 0.0f);
    auto* straight = new O3D_Angle(grid, {80, 80}, {60, 80}, {100, 80}, O3D_Angle::kCalibration, 90.0f, false);
    grid->addChild(straight);
    EXPECT_EQ(straight->residual(&view), 0.0f);
    O3D_Angle orphan(nullptr, {80, 80}, {100, 80}, {80, 100}, O3D_Angle::kCalibration, 60.0f, false);
    EXPECT_EQ(orphan.residual(&view), 0.0f);
}

TEST_F(AngleScene, ImageAngleArcAndModel) {
    auto* a = new O3D_Angle(grid, {80, 80}, {110, 80}, {80, 20}, O3D_Angle::kCalibration, 90.0f, false);
    grid->addChild(a);
    EXPECT_FLOAT_EQ(a->imageAngle(), 90.0f);
    EXPECT_FLOAT_EQ(a->bisector(), 45.0f);
    EXPECT_FLOAT_EQ(a->arcRadius(), 10.0f);  // a third of the shorter arm
    EXPECT_EQ(a->orientation(), 1);
    auto* wide = new O3D_Angle(grid, {80, 80}, {60, 85}, {60, 75}, O3D_Angle::kCalibration, 90.0f, false);
    grid->addChild(wide);
    EXPECT_NEAR(wide->imageAngle(), 28.07f, 0.01f);  // the 360-degree wrap
    EXPECT_NEAR(wide->bisector(), 180.0f, 0.01f);
    auto* small = new O3D_Angle(grid, {80, 80}, {86, 80}, {80, 86}, O3D_Angle::kCalibration, 90.0f, false);
    grid->addChild(small);
    EXPECT_FLOAT_EQ(small->arcRadius(), 5.0f);

    // The model keeps the base arm and turns the other by the value on the
    // ground: for the true corner it lands on the drawn arm end.
    O3D_Angle* c = corner({0, 0, 0}, 0, 90, 90.0f);
    ASSERT_TRUE(c->buildModel());
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(c->modelPoint(i).X, c->point(i).X, 0.05f) << i;
        EXPECT_NEAR(c->modelPoint(i).Y, c->point(i).Y, 0.05f) << i;
    }
    EXPECT_TRUE(small->buildModel());
    auto* tiny = new O3D_Angle(grid, {80, 80}, {84, 80}, {80, 100}, O3D_Angle::kCalibration, 90.0f, false);
    grid->addChild(tiny);
    EXPECT_FALSE(tiny->buildModel());  // an arm of 4 px
}

TEST_F(AngleScene, CreationNeedsFivePixelsPerArm) {
    auto* a = new O3D_Angle(grid, Vec2(50, 100), O3D_Angle::kCalibration, 90.0f);
    grid->addChild(a);
    a->setSelected(true);
    EXPECT_TRUE(a->creating());
    EXPECT_EQ(a->activeHandle(), O3D_Angle::kVertex);
    a->handleMessage(WM_MOUSEMOVE, 0, {53, 100});
    EXPECT_EQ(a->point(1).X, 53.0f);
    EXPECT_TRUE(a->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, {53, 100}));
    EXPECT_EQ(a->activeHandle(), O3D_Angle::kVertex);  // 3 px: ignored
    a->handleMessage(WM_LBUTTONUP, 0, {53, 100});
    a->handleMessage(WM_MOUSEMOVE, 0, {90, 100});
    EXPECT_TRUE(a->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, {90, 100}));
    EXPECT_EQ(a->activeHandle(), 2);
    a->handleMessage(WM_LBUTTONUP, 0, {90, 100});
    a->handleMessage(WM_MOUSEMOVE, 0, {93, 100});
    a->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, {93, 100});
    EXPECT_TRUE(a->creating());  // 3 px from the vertex
    a->handleMessage(WM_MOUSEMOVE, 0, {90, 60});
    a->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, {90, 60});
    EXPECT_FALSE(a->creating());
    EXPECT_EQ(a->point(0).X, 50.0f);
    EXPECT_EQ(a->point(2).Y, 60.0f);
    a->handleMessage(WM_LBUTTONUP, 0, {90, 60});
    EXPECT_EQ(a->activeHandle(), 2);  // hovered after the release
}

TEST_F(AngleScene, HitTestsAndDrags) {
    auto* a = new O3D_Angle(grid, {80, 80}, {120, 80}, {80, 40}, O3D_Angle::kCalibration, 90.0f, false);
    grid->addChild(a);
    struct Case {
        Vec2 at;
        std::uint8_t handle;
    };
    for (const Case& c : {Case{{80, 80}, 1}, Case{{123.5f, 80}, O3D_Angle::kWhole},
                          Case{{120, 83.5f}, 0}, Case{{100, 82}, O3D_Angle::kWhole}, Case{{100, 83}, O3D_Angle::kNone},
                          Case{{80, 40.5f}, 2}, Case{{150, 140}, O3D_Angle::kNone}}) {
        a->handleMessage(WM_MOUSEMOVE, 0, c.at);
        EXPECT_EQ(a->activeHandle(), c.handle) << c.at.X << ", " << c.at.Y;
    }
    // Grab the vertex and drop it next to an arm end: it goes back.
    a->handleMessage(WM_MOUSEMOVE, 0, {80, 80});
    ASSERT_TRUE(a->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, {80, 80}));
    a->handleMessage(WM_MOUSEMOVE, MK_LBUTTON, {90, 70});
    EXPECT_EQ(a->point(1).X, 90.0f);
    a->handleMessage(WM_MOUSEMOVE, MK_LBUTTON, {118, 79});  // arms 2 and about 47: mean above 5
    a->handleMessage(WM_MOUSEMOVE, MK_LBUTTON, {120, 80});  // the mean is still above 5
    a->handleMessage(WM_LBUTTONUP, 0, {120, 80});
    EXPECT_EQ(a->point(1).X, 120.0f);
    // A first arm end dropped on the vertex returns to where its arm was
    // last longer than 5 px.
    auto* b = new O3D_Angle(grid, {80, 80}, {120, 80}, {80, 40}, O3D_Angle::kCalibration, 90.0f, false);
    grid->addChild(b);
    b->handleMessage(WM_MOUSEMOVE, 0, {120, 80});
    ASSERT_TRUE(b->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, {120, 80}));
    b->handleMessage(WM_MOUSEMOVE, MK_LBUTTON, {100, 80});
    b->handleMessage(WM_MOUSEMOVE, MK_LBUTTON, {82, 80});
    b->handleMessage(WM_LBUTTONUP, 0, {82, 80});
    EXPECT_EQ(b->point(0).X, 100.0f);
}

TEST_F(AngleScene, MovesKeepTheVertexInThePicture) {
    auto* a = new O3D_Angle(grid, {80, 80}, {120, 80}, {80, 40}, O3D_Angle::kCalibration, 90.0f, false);
    grid->addChild(a);
    EXPECT_TRUE(a->moveBy({10, 10}));
    EXPECT_EQ(a->point(1).X, 90.0f);
    EXPECT_FALSE(a->moveBy({100, 0}));  // the vertex would leave at x = 190
    EXPECT_EQ(a->point(0).X, 130.0f);
    EXPECT_EQ(a->point(1).X, 90.0f);
    EXPECT_EQ(a->point(2).Y, 50.0f);
    // The arm end crossing the border is clipped along its arm.
    EXPECT_TRUE(a->moveBy({50, 0}));
    EXPECT_EQ(a->point(0).X, 176.0f);
    EXPECT_FALSE(a->moveTo(10, 10));
    EXPECT_TRUE(a->moveTo(100, 100));
    EXPECT_EQ(a->point(1).X, 100.0f);

    std::unique_ptr<O3D> copy(a->clone());
    auto* c = dynamic_cast<O3D_Angle*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->hasFlag(O3D::kSelected));
    EXPECT_EQ(c->point(1).X, 100.0f);
    EXPECT_EQ(c->value(), 90.0f);
    grid->removeChild(copy.get());
}

TEST_F(AngleScene, MeasuringAnglesReadTheGround) {
    O3D_Angle* m = corner({0, 0, 0}, 0, 60, 10.0f, O3D_Angle::kMeasuring);
    m->handleMessage(WM_MOUSEMOVE, 0, m->point(0));  // a handle: the angle is measured
    m->update();
    EXPECT_NEAR(m->value(), 60.0f, 0.05f);
    EXPECT_EQ(m->kind(), O3D::kKindMeasuringAngle);
    EXPECT_EQ(m->colour(), 0xFFFDD78Bu);
    EXPECT_TRUE(m->validate());
    // Lifted into the sky: refused and restored.
    const Vec2 before = m->point(1);
    EXPECT_FALSE(m->moveBy({0, -150}));
    EXPECT_EQ(m->point(1).Y, before.Y);
    EXPECT_TRUE(corner({0, 0, 0}, 0, 90, 90.0f)->validate());
}

TEST(AngleRotation, TurnsAboutTheVertical) {
    const Vec3 v = calib3d::rotateAbout({0, 0, 1}, 90.0, {1, 0, 0});
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, -1.0f, 1e-6f);
    const Vec3 w = calib3d::rotateAbout({0, 0, -1}, 90.0, {1, 0, 0});
    EXPECT_NEAR(w.y, 1.0f, 1e-6f);
    EXPECT_NEAR(w.z, 0.0f, 1e-6f);
}

TEST(AngleDrawing, SectorArmsAndModelBothWays) {
    if (!Style::initialized()) Style::setBackgroundColor(0xFFFFFF);
    auto build = [](V3D& view) {
        testsupport::setCamera(view, {0.0f, 0.0f, 0.0f, 10.0f, 400.0, 1.0, 352.0f, 288.0f});
        // A right angle in the picture known as 60: the model arm differs.
        auto* a = new O3D_Angle(&view, {200.5f, 400.5f}, {400.5f, 400.5f}, {200.5f, 200.5f}, O3D_Angle::kCalibration,
                                60.0f, false);
        view.addChild(a);
        a->setSelected(true);
    };
    testsupport::ScenePictures pictures = testsupport::drawSceneBothWays(704, 576, build);
    ASSERT_NE(pictures.builder, nullptr);
    EXPECT_TRUE(pictures.balanced);
    testsupport::keepDrawing(*pictures.gdiplus, "calib3d", "angle_gdiplus");
    testsupport::keepDrawing(*pictures.builder, "calib3d", "angle_builder");
    for (Gdiplus::Bitmap* b : {pictures.gdiplus.get(), pictures.builder.get()}) {
        EXPECT_EQ(testsupport::failedProbes(*b, {testsupport::covered(300, 400), testsupport::covered(200, 300),
                                                 testsupport::clear(300, 300), testsupport::clear(600, 500)}),
                  std::vector<std::string>{});
        // Inside the arc: the translucent sector (alpha 0x40).
        Gdiplus::Color c;
        ASSERT_EQ(b->GetPixel(215, 385, &c), Gdiplus::Ok);
        EXPECT_NEAR(c.GetAlpha(), 0x40, 4);
    }
}

}  // namespace
