// The calibration editor's fit: elements placed by the mouse over the
// sample scene's picture (704 x 576, the camera 14 m above the ground) from
// a known camera are fitted back to it; the bounds, the kept height, the
// restarts and the refusals with too few elements.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/calib3d/editor/calibration_editor_testing.h"
#include "common/calib3d/grid/ground_grid.h"
#include "common/calib3d/horizon/horizon.h"
#include "common/calib3d/line/calibration_line.h"
#include "editor_scene.h"
#include "support/calib3d_scene.h"
#include "support/drawing.h"

using calib3d::Vec2;
using calib3d::Vec3;

namespace {

struct TrueCamera {
    double height, tilt, roll, focal, aspect;
};

class FitScene : public EditorScene {
protected:
    // The camera of the scene, and what it sees of ground points.
    void useCamera(const TrueCamera& c) {
        truth.setSize(1.0f);
        const double tilt = c.tilt - 90.0;
        const float distance = static_cast<float>(c.height / std::cos(calib3d::toRadians(tilt)));
        testsupport::setCamera(truth, {static_cast<float>(c.roll), static_cast<float>(tilt), 0.0f, distance, c.focal,
                                       c.aspect, 352.0f, 288.0f});
    }
    Vec2 seen(const Vec3& p) { return truth.projectToImage(truth.toCamera(&truth, p)); }
    Vec3 groundAt(Vec2 image) {
        Vec3 g{};
        EXPECT_TRUE(truth.imageToGround(image, truth.inverseCamera(), g));
        return g;
    }
    static bool inPicture(Vec2 p) { return p.X > 2 && p.Y > 2 && p.X < 702 && p.Y < 574; }

    // Ground lines, posts and corners around points of the picture, each
    // drawn with its tool and given its true size.
    void placeScene() {
        struct Ground {
            Vec2 at;
            Vec3 step;
        };
        for (const Ground& g : {Ground{{200, 450}, {2.5f, 0, 0}}, Ground{{520, 470}, {0, -3, 0}},
                                Ground{{352, 360}, {2, 2, 0}}}) {
            const Vec3 a = groundAt(g.at);
            const Vec3 b = calib3d::add(a, g.step);
            ASSERT_TRUE(inPicture(seen(b)));
            drawLine(SimpleCalibEditor::kLineOnGround, seen(a), seen(b));
            ASSERT_TRUE(editor.setSelectedValue(std::sqrt(g.step.x * g.step.x + g.step.y * g.step.y)));
        }
        struct Post {
            Vec2 at;
            float height;
        };
        for (const Post& p : {Post{{250, 300}, 2.0f}, Post{{470, 330}, 1.5f}}) {
            const Vec3 foot = groundAt(p.at);
            const Vec2 top = seen({foot.x, foot.y, foot.z + p.height});
            ASSERT_TRUE(inPicture(top));
            drawLine(SimpleCalibEditor::kVerticalLine, p.at, top);
            ASSERT_TRUE(editor.setSelectedValue(p.height));
        }
        struct Corner {
            Vec2 at;
            double second;  // direction of the second arm; the first runs along x
        };
        for (const Corner& c : {Corner{{120, 500}, -90.0}, Corner{{560, 420}, -120.0}}) {
            const Vec3 v = groundAt(c.at);
            const double r = calib3d::toRadians(c.second);
            const Vec2 first = seen({v.x + 2.0f, v.y, v.z});
            const Vec2 second = seen({v.x + 2.0f * float(std::cos(r)), v.y + 2.0f * float(std::sin(r)), v.z});
            ASSERT_TRUE(inPicture(first) && inPicture(second));
            drawAngle(first, c.at, second);
            ASSERT_TRUE(editor.setSelectedValue(static_cast<float>(std::fabs(c.second))));
        }
        ASSERT_EQ(editor.calibrationCount(), 7u);
    }

    V3D truth;
};

TEST_F(FitScene, FitsTheSceneCameraFromPlacedElements) {
    const TrueCamera scenes[] = {
        {14.0, 30.0, 4.0, 800.0, 1.0909},   // the sample's camera height
        {14.0, 45.0, -6.0, 600.0, 1.0909},
        {6.0, 40.0, -2.0, 500.0, 1.0909},
    };
    for (const TrueCamera& c : scenes) {
        SCOPED_TRACE(c.tilt);
        send(WM_COMMAND, SimpleCalibEditor::kReset, {0, 0});
        send(WM_COMMAND, SimpleCalibEditor::kClearAll, {0, 0});
        useCamera(c);
        placeScene();
        if (HasFatalFailure()) return;
        EXPECT_GT(editor.residualNorm(&editor), 10.0);  // the reset camera is far off
        EXPECT_NEAR(editor.residualNorm(&truth), 0.0, 0.05);

        double residual = -1, improvement = 0;
        ASSERT_TRUE(editor.fitWithRestarts(residual, improvement));
        EXPECT_EQ(calib3d::testing::restartDepth(), 0);
        // The residuals are pixel distances, not differentiable where they
        // vanish: the fit ends within a pixel of the drawing.
        EXPECT_LT(residual, 1.0);
        EXPECT_NEAR(editor.residualNorm(&editor), residual, 1e-3);
        EXPECT_GE(improvement, -1.0);
        const SimpleCalibEditor::CameraValues got = editor.camera();
        // A camera that reproduces the drawing within the residual.
        EXPECT_NEAR(got.height, c.height, 0.02 * c.height);
        EXPECT_NEAR(got.tilt, c.tilt, 0.3);
        EXPECT_NEAR(got.roll, c.roll, 0.3);
        EXPECT_NEAR(got.focal, c.focal, 0.02 * c.focal);
        EXPECT_NEAR(got.aspect, c.aspect, 0.01);
    }
    canvas.setPlane(1, nullptr);
    // The fitted scene, kept as a picture: grid, horizon and elements.
    editor.setVisibleKinds(0x9F);
}

TEST_F(FitScene, FitOnceFromTheSameDrawing) {
    useCamera({14.0, 30.0, 4.0, 800.0, 1.0909});
    placeScene();
    if (HasFatalFailure()) return;
    editor.setParameterFixed(SimpleCalibEditor::kAspect, true, true);
    const double r = editor.fitOnce();
    EXPECT_LT(r, 1.0);
    EXPECT_FALSE(editor.horizon()->hasFlag(O3D::kHidden));
    EXPECT_NEAR(editor.camera().height, 14.0, 0.3);
    EXPECT_NEAR(editor.camera().focal, 800.0, 16.0);
    // Probing from the fitted camera finds nothing better.
    const double probe = editor.probeParameters();
    EXPECT_GE(probe, 0.0);
}

TEST_F(FitScene, ParameterBoundsAndTheKeptHeight) {
    double x[5], lo[5], hi[5];
    ASSERT_EQ(editor.collectParameters(editor, x, lo, hi), 5);
    const double lower[5] = {-85, -20, 0.1, 1, static_cast<double>(0.2f)};
    const double upper[5] = {0, 20, 1000, 100000, 5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lo[i], lower[i]) << i;
        EXPECT_EQ(hi[i], upper[i]) << i;
    }
    EXPECT_NEAR(x[0], -45.0, 1e-4);
    EXPECT_NEAR(x[1], 0.0, 1e-6);
    EXPECT_NEAR(x[2], 10.0 / std::cos(calib3d::toRadians(45.0)), 1e-3);
    EXPECT_EQ(x[3], 200.0);
    EXPECT_NEAR(x[4], 1.0909, 1e-9);
    editor.setParameterFixed(SimpleCalibEditor::kTilt, true, false);
    ASSERT_EQ(editor.collectParameters(editor, x, lo, hi), 4);
    EXPECT_EQ(lo[0], -20.0);

    // Tilt free, distance fixed: a new tilt keeps the height.
    editor.setParameterFixed(SimpleCalibEditor::kTilt, false, false);
    editor.setParameterFixed(SimpleCalibEditor::kDistance, true, false);
    ASSERT_EQ(editor.collectParameters(editor, x, lo, hi), 4);
    x[0] = -70.0;
    editor.applyParameters(x, editor);
    EXPECT_NEAR(editor.camera().tilt, 20.0, 1e-4);
    EXPECT_NEAR(editor.camera().height, 10.0, 1e-3);
}

TEST_F(FitScene, TooFewElementsForTheFreeParameters) {
    ASSERT_TRUE(editor.addLine(1, {200, 400}, {400, 400}, 2.0f));
    ASSERT_TRUE(editor.addLine(2, {500, 400}, {500, 300}, 2.0f));
    const double norm = editor.residualNorm(&editor);
    EXPECT_GT(norm, 0.0);
    const SimpleCalibEditor::CameraValues before = editor.camera();
    EXPECT_DOUBLE_EQ(editor.fitOnce(), norm);
    EXPECT_TRUE(editor.horizon()->hasFlag(O3D::kHidden));
    EXPECT_EQ(editor.camera().focal, before.focal);
    double residual = 0, improvement = 0;
    EXPECT_FALSE(editor.fitWithRestarts(residual, improvement));
    EXPECT_DOUBLE_EQ(residual, norm);
    EXPECT_EQ(improvement, -1.0);
    EXPECT_EQ(editor.probeParameters(), -1.0);  // 2 elements for 5 - 1 parameters
    for (int i = 0; i < 5; ++i) editor.setParameterFixed(i, true, false);
    EXPECT_FALSE(editor.fitWithRestarts(residual, improvement));
    EXPECT_EQ(improvement, 999.0);
    EXPECT_EQ(editor.probeParameters(), -1.0);
    EXPECT_EQ(calib3d::testing::restartDepth(), 0);
    // With three free parameters and two elements the probe runs: every
    // probe leaves two parameters for the two residuals.
    for (int i : {0, 2, 3}) editor.setParameterFixed(i, false, false);
    EXPECT_NE(editor.probeParameters(), -1.0);
}

TEST_F(FitScene, MeasuringAfterTheFit) {
    useCamera({14.0, 30.0, 4.0, 800.0, 1.0909});
    placeScene();
    if (HasFatalFailure()) return;
    double residual = 0, improvement = 0;
    ASSERT_TRUE(editor.fitWithRestarts(residual, improvement));
    // A measuring line over 3 m of ground reads about 3.
    const Vec3 a = groundAt({300, 420});
    const Vec2 p0 = seen(a), p1 = seen({a.x + 3.0f, a.y, a.z});
    editor.setTool(SimpleCalibEditor::kMeasuringLine, true);
    click(p0);
    click(p1);
    auto* line = dynamic_cast<O3D_Line*>(editor.elements().back());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->lineKind(), O3D_Line::kMeasuringGround);
    EXPECT_NEAR(line->length(), 3.0f, 0.05f);
    EXPECT_EQ(editor.calibrationCount(), 7u);
}

TEST_F(FitScene, TheTiltRestartAtItsLowerBoundGoesOneWay) {
    // The scene's camera looks 5 degrees below the horizontal: the tilt's
    // lower bound. Only the tilt is fitted.
    const TrueCamera c{14.0, 5.0, 0.0, 800.0, 1.0909};
    useCamera(c);
    editor.setCamera(352, 288, c.focal, c.height, 12.0, c.roll, c.aspect);
    for (int i : {1, 2, 3, 4}) editor.setParameterFixed(i, true, false);
    for (Vec2 at : {Vec2(200, 450), Vec2(500, 400)}) {
        const Vec3 a = groundAt(at);
        ASSERT_TRUE(editor.addLine(1, at, seen({a.x + 3.0f, a.y, a.z}), 3.0f));
    }
    double residual = 0, improvement = 0;
    ASSERT_TRUE(editor.fitWithRestarts(residual, improvement));
    EXPECT_NEAR(editor.camera().tilt, 5.0, 0.05);
    EXPECT_NEAR(editor.camera().height, 14.0, 1e-3);  // the distance is fixed: the height stays
    EXPECT_LT(residual, 0.1);
    // Only the move up to -80 was tried, and it fits far worse; a move down
    // (clamped to -85, no move at all) would have given 0.001.
    EXPECT_GT(improvement, 1.0);
}

TEST(CalibrationEditorDrawing, TheCalibratedSceneBothWays) {
    // The sample's picture seen 20 degrees below the horizontal: the horizon
    // near row 70, the grid, the cubes and the elements below it.
    auto make = [] { return std::unique_ptr<V3D>(new SimpleCalibEditor(nullptr)); };
    auto build = [](V3D& view) {
        auto& editor = static_cast<SimpleCalibEditor&>(view);
        editor.setCamera(352, 288, 600.0, 14.0, 20.0, 3.0, 1.0909);
        ASSERT_TRUE(editor.addLine(1, {150.5f, 480.5f}, {330.5f, 480.5f}, 4.0f));
        ASSERT_TRUE(editor.addLine(2, {600.5f, 500.5f}, {600.5f, 380.5f}, 3.0f));
        ASSERT_TRUE(editor.addAngle(0, {420.5f, 520.5f}, {520.5f, 520.5f}, {380.5f, 440.5f}, 90.0f));
        editor.setVisibleKinds(0x7B);
        editor.setActiveKinds(0x7B);
        editor.showHorizon(true);
    };
    testsupport::ScenePictures pictures = testsupport::drawViewBothWays(704, 576, make, build);
    ASSERT_NE(pictures.builder, nullptr);
    EXPECT_TRUE(pictures.balanced);
    testsupport::keepDrawing(*pictures.gdiplus, "calib3d", "editor_gdiplus");
    testsupport::keepDrawing(*pictures.builder, "calib3d", "editor_builder");
    for (Gdiplus::Bitmap* b : {pictures.gdiplus.get(), pictures.builder.get()}) {
        Gdiplus::Color sky;
        ASSERT_EQ(b->GetPixel(352, 20, &sky), Gdiplus::Ok);
        EXPECT_EQ(sky.GetAlpha(), 0x80);  // the horizon's shading
        EXPECT_NEAR(sky.GetBlue(), 0xCF, 2);
        EXPECT_EQ(testsupport::failedProbes(*b, {testsupport::covered(200, 480), testsupport::covered(600, 450),
                                                 testsupport::clear(352, 200), testsupport::covered(470, 520)}),
                  std::vector<std::string>{});
    }
}

}  // namespace
