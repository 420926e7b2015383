#include "common/SceneDescription/mob/mob_base.h"

#include "common/SceneDescription/base/qx_log.h"
#include "common/SceneDescription/base/qx_memory_allocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "support/qx_counting_allocator.h"
#include "support/qx_log_capture.h"

namespace {

using namespace QXSD;

using LogCapture = testsupport::QXLogCapture;

struct Scene {
    std::vector<std::uint8_t> mask;
    CMobBase::parameters p;
    Scene(int w, int h) : mask(std::size_t(w) * h) { p.patchMaskParImgRes_imgViewUi8 = {mask.data(), w, h, w}; }
    void fill(int bit, int x0, int y0, int x1, int y1) {
        const int w = p.patchMaskParImgRes_imgViewUi8.width;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) mask[std::size_t(y) * w + x] |= std::uint8_t(1u << bit);
    }
    void calibrate() {
        p.calElVanishingPntNormalized_v2f = {0.3f, 0.4f};
        p.calElVanishingPntNormalizedIsValid_b = true;
        p.calParCamHeightAboveWaterPlane_f32 = 14;
        p.calParCamHeightAboveWaterPlaneIsValid_b = true;
        p.calParCamDistanceFromLocalShipBorderPlane_f32 = 3;
        p.calParCamDistanceFromLocalShipBorderPlaneIsValid_b = true;
        p.calParOpeningRatios_v2f = {1.2f, 0.98f};
        p.calParOpeningRatiosAreValid_b = true;
        p.calParRectificationCoeffsAreValid_b = true;
    }
};

TEST(MobBase, InitLimits) {
    LogCapture log;
    CMobBase scene;
    EXPECT_EQ(scene.init(9, 480), 1);
    EXPECT_TRUE(log.has("Error: CMobBase::init: 'dimensions of patch mask image too small"));
    EXPECT_EQ(scene.init(10, 10), 0);
    EXPECT_EQ(scene.getMaxDetectionDistance(), 200);
    EXPECT_FLOAT_EQ(scene.scaleAtDistance(0), 0);  // focal length 0 before a set-up
}

TEST(MobBase, DetectionDistance) {
    LogCapture log;
    for (auto [value, flag, want] : {std::tuple{150.f, true, 150.f}, {250.f, true, 200.f}, {150.f, false, 200.f}}) {
        Scene s(352, 288);
        s.p.detDistMax_f32 = value;
        s.p.detDistMaxIsValid_b = flag;
        CMobBase scene;
        ASSERT_EQ(scene.init(352, 288), 0);
        scene.setParameters(&s.p, false);
        EXPECT_EQ(scene.getMaxDetectionDistance(), want);
    }
}

TEST(MobBase, ShipSideFromTheMask) {
    struct Case {
        int x0, y0, x1, y1;
        const char* line;
        int side;
    } cases[] = {
        {0, 0, 352, 12, "not enough ship pel", 0},          // about 4 %
        {0, 0, 352, 29, "pelCntDif too small", 0},          // 10 % in both halves
        {176, 0, 352, 288, "MOB: Ship mask on the right found!", 1},
        {0, 0, 176, 288, "MOB: Ship mask on the left found!", 2},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Scene s(352, 288);
        s.fill(0, c.x0, c.y0, c.x1, c.y1);
        s.p.patchCnt_ui32 = 1;
        s.p.patchOrientation[0] = 2;
        CMobBase scene;
        ASSERT_EQ(scene.init(352, 288), 0);
        scene.setParameters(&s.p, false);
        EXPECT_TRUE(log.has(c.line)) << c.line;
        EXPECT_EQ(scene.getCamPosRelativeToLocalShipBorder(), c.side);
        if (c.side == 1) {
            EXPECT_TRUE(scene.isBasicSetupValid());
            EXPECT_TRUE(log.has("MOB: CALIBRATION DATA NOT COMPLETE -> USE 2D MOB"));
        }
    }
    LogCapture log;
    CMobBase scene;
    std::vector<std::uint8_t> m(99 * 480, 1);
    EXPECT_EQ(scene.computeCamPosRelativeToLocalShipBorder(QXImageView{m.data(), 99, 480, 99}), 0);
    EXPECT_TRUE(log.has("image size not appropriate"));
}

TEST(MobBase, LayerGapIsReportedOnce) {
    LogCapture log;
    Scene s(200, 100);
    s.fill(0, 0, 0, 10, 10);
    s.fill(2, 20, 20, 30, 30);
    CMobBase scene;
    EXPECT_EQ(scene.countUsedBitLayers(s.p.patchMaskParImgRes_imgViewUi8, 8), 3);
    std::string text = log.out.str();
    const std::string error = "unused layers must only occur AFTER all used layers";
    EXPECT_EQ(text.find(error), text.rfind(error));
    EXPECT_NE(text.find(error), std::string::npos);
}

TEST(MobBase, FullSetUpGives3DWithCorrectionsAndSmallPatches) {
    LogCapture log;
    Scene s(352, 288);
    s.calibrate();
    s.p.calParCamDistanceFromLocalShipBorderPlane_f32 = 0.3f;
    s.fill(0, 176, 0, 352, 240);
    s.fill(1, 200, 100, 203, 120);  // 3 x 20
    s.fill(2, 250, 130, 300, 160);
    s.p.patchCnt_ui32 = 3;
    s.p.patchOrientation[0] = 2;
    s.p.patchOrientation[1] = 2;
    s.p.patchOffset_f32[1] = 1;
    s.p.patchOrientation[2] = 1;
    s.p.patchOffset_f32[2] = 13.8f;  // 0.2 below the camera
    CMobBase scene;
    ASSERT_EQ(scene.init(352, 288), 0);
    scene.setParameters(&s.p, true);
    EXPECT_TRUE(log.has("   CORRECT CAMERA DISTANCE FROM SHIP BORDER from 0.3 to 1"));
    EXPECT_TRUE(log.has("MOB: Patch 2: TOO CLOSE TO CAMERA! Corrected to 13.5"));
    EXPECT_TRUE(log.has("CMobBase::extractShapesOfShipBorderPatches: Patch 1 too small:"));
    EXPECT_TRUE(log.has("   Only 2 x 19 px; required: 4"));
    EXPECT_TRUE(log.has("MOB: CALIBRATION VALID -> ACTIVATE 3D MOB"));
    EXPECT_TRUE(scene.isCalibrationValid());
    EXPECT_FALSE(scene.isPatchShapeValid(1));
    // The vanishing point is the image of a far point along the ship, to the
    // accuracy of pan and tilt taken apart from it (and of the half-pixel
    // between the principal point and the image centre).
    QXUT::QXVec2 img;
    ASSERT_TRUE(scene.lsCsToImagePoint(QXUT::QXVec3{1e5f, 1, 14}, img));
    EXPECT_NEAR(img.x, 0.3 * 352, 1.5);
    EXPECT_NEAR(img.y, 0.4 * 288, 1.5);
    // A water point back through the image.
    QXUT::QXVec3 w;
    ASSERT_TRUE(scene.lsCsToImagePoint(QXUT::QXVec3{40, -5, 0}, img));
    ASSERT_TRUE(scene.imagePointOnWaterToLsCs(img, w));
    EXPECT_NEAR(w.x, 40, 0.05);
    EXPECT_NEAR(w.y, -5, 0.05);
    // Person-height line: 11 samples 0.18 apart from the foot point.
    QXUT::QXVec2 line[11];
    QXUT::QXVec3 ls[11];
    int n = 0;
    ASSERT_TRUE(scene.getPersonHeightLine(QXUT::QXVec2{60, 270}, 1.8f, line, ls, n));
    ASSERT_EQ(n, 11);
    for (int i = 1; i < 11; ++i) EXPECT_NEAR(ls[i].z - ls[i - 1].z, 0.18, 1e-4);
    QXUT::QXVec3 foot;
    FootPointFlags flags;
    ASSERT_TRUE(scene.getFootPoint(QXUT::QXVec2{60, 270}, foot, flags));
    EXPECT_TRUE(flags.onWater);
    EXPECT_NEAR(ls[0].x, foot.x, 1e-3);
    ASSERT_TRUE(scene.getFootPoint(QXUT::QXVec2{340, 200}, foot, flags));
    EXPECT_TRUE(flags.onShipArea && flags.onVerticalPlane);
    EXPECT_NEAR(foot.y, 0, 1e-3);
}

TEST(MobBase, UnusableOpeningRatiosFallBackTo2D) {
    LogCapture log;
    Scene s(352, 288);
    s.calibrate();
    s.p.calParOpeningRatios_v2f = {0, 0};
    s.fill(0, 176, 0, 352, 240);
    s.p.patchCnt_ui32 = 1;
    s.p.patchOrientation[0] = 2;
    CMobBase scene;
    ASSERT_EQ(scene.init(352, 288), 0);
    scene.setParameters(&s.p, false);
    EXPECT_TRUE(log.has("MOB/CALIB: CANNOT COMPUTE RECTIFICATION LUT -> USE 2D MOB"));
    EXPECT_TRUE(scene.isBasicSetupValid());
    EXPECT_FALSE(scene.isCalibrationValid());
}


TEST(MobBase, NinePatchesLoadEight) {
    LogCapture log;
    Scene s(352, 288);
    s.fill(0, 176, 0, 352, 288);
    s.p.patchCnt_ui32 = 9;
    for (int i = 0; i < 8; ++i) s.p.patchOrientation[i] = 2;
    CMobBase scene;
    ASSERT_EQ(scene.init(352, 288), 0);
    scene.setParameters(&s.p, false);
    EXPECT_TRUE(log.has("Error: method 'CMobBase::setParameters()': patch count to large"));
    EXPECT_TRUE(log.has("patch count mismatch between patchMaskImg and other params"));
    EXPECT_EQ(scene.getPatchCount(), 8);
}

TEST(MobBase, DissimilarRatiosWarnAndShipZoneHeightIsRaised) {
    LogCapture log;
    Scene s(352, 288);
    s.calibrate();
    // fx = 1000, fy = 1020.
    s.p.calParOpeningRatios_v2f = {0.352f, 288 / 1020.0f};
    s.fill(0, 176, 0, 352, 288);
    s.p.patchCnt_ui32 = 1;
    s.p.patchOrientation[0] = 2;
    CMobBase scene;
    ASSERT_EQ(scene.init(352, 288), 0);
    scene.setParameters(&s.p, false);
    EXPECT_TRUE(log.has("Warn: MOB: !!! problematic: opening ratios are not similar enough !!!\n            !!! Distinction is: "));
    EXPECT_NEAR(scene.getFocalLength(), 1010, 1e-2);
    // Without another zone below 4 m the ship's own z minimum is raised to 4.
    ASSERT_TRUE(scene.isCalibrationValid());
    const ShipBorderPatch& ship = scene.getPatches()[0];
    ASSERT_TRUE(ship.calibrationValid);
    EXPECT_GE(ship.intervalMin.z, 4.0f);
}

TEST(MobBase, RowExtentNearestReadsTheBinTowardsTheBoxCentre) {
    LogCapture log;
    Scene s(400, 400);
    s.fill(0, 200, 0, 400, 400);
    // Patch 1: rows 100..199 (box centre 150), but the centre rows of bins 25 and 35 (rows 127, 177) are empty.
    s.fill(1, 50, 100, 150, 200);
    const int w = 400;
    for (int x = 50; x < 150; ++x) {
        s.mask[std::size_t(127) * w + x] &= ~2u;
        s.mask[std::size_t(177) * w + x] &= ~2u;
    }
    s.p.patchCnt_ui32 = 2;
    s.p.patchOrientation[0] = s.p.patchOrientation[1] = 2;
    CMobBase scene;
    ASSERT_EQ(scene.init(400, 400), 0);
    scene.setParameters(&s.p, false);
    std::int32_t lo = 0, hi = 0, used = 0;
    int bin = 0;
    EXPECT_FALSE(scene.getRowExtent(1, 126, lo, hi, bin));
    // Row 126 is in bin 25 above the centre: the next bin down, towards the centre, answers.
    ASSERT_TRUE(scene.getRowExtentNearest(1, 126, lo, hi, used, bin));
    EXPECT_EQ(bin, 26);
    EXPECT_EQ(used, 131);
    EXPECT_EQ(lo, 50);
    EXPECT_EQ(hi, 149);
    // Row 176 is in bin 35 below the centre: the bin above, towards the centre.
    ASSERT_TRUE(scene.getRowExtentNearest(1, 176, lo, hi, used, bin));
    EXPECT_EQ(bin, 34);
    // Rows outside the box are clamped into it first (bin 20, padded from bin 21).
    ASSERT_TRUE(scene.getRowExtentNearest(1, 10, lo, hi, used, bin));
    EXPECT_EQ(used, 100);
    EXPECT_EQ(bin, 20);
    int patches[8];
    EXPECT_EQ(scene.getPatchesAtPixel(60, 150, patches), 1);
    EXPECT_EQ(scene.getPatchesAtPixel(-1, 150, patches), 0);
    EXPECT_EQ(scene.getPatchesAtPixel(450, 150, patches), 0);
    EXPECT_TRUE(scene.isPixelInMask(450, 150));  // clamped onto the ship area
    EXPECT_FALSE(scene.isPixelInMask(-5, 150));
}


TEST(MobBase, DistanceToPatchShape) {
    LogCapture log;
    Scene s(400, 400);
    s.fill(0, 250, 0, 400, 400);
    s.fill(1, 100, 100, 200, 200);
    s.p.patchCnt_ui32 = 2;
    s.p.patchOrientation[0] = s.p.patchOrientation[1] = 2;
    CMobBase scene;
    ASSERT_EQ(scene.init(400, 400), 0);
    scene.setParameters(&s.p, false);
    ASSERT_TRUE(scene.isPatchShapeValid(1));
    const struct {
        int x, y;
        float distance;
        int side;
    } cases[] = {
        {150, 150, -49, 2},  // inside: the nearer edge, negative
        {105, 150, -5, 1},
        {90, 150, 10, 1},    // left of the box
        {150, 95, 5, 1},     // above the box
        {230, 150, 31, 2},   // right of the box
        {103, 150, -3, 1},
    };
    for (const auto& c : cases) {
        float d = 0;
        int side = 0;
        ASSERT_TRUE(scene.distanceToPatchShape(1, c.x, c.y, d, side)) << c.x << "," << c.y;
        EXPECT_NEAR(d, c.distance, 0.5) << c.x << "," << c.y;
        EXPECT_EQ(side, c.side) << c.x << "," << c.y;
    }
    float d = 1;
    int side = 0;
    // For the ship area, the edge on the ship's side of the image never counts:
    // a pixel inside near the right border measures to the left edge.
    ASSERT_TRUE(scene.distanceToPatchShape(0, 390, 200, d, side));
    EXPECT_LT(d, 0);
    EXPECT_EQ(side, 1);
    EXPECT_FALSE(scene.distanceToPatchShape(2, 10, 10, d, side));
}

TEST(MobBase, DetectionAreaOfTheShipArea) {
    LogCapture log;
    Scene s(352, 288);
    s.calibrate();
    s.fill(0, 176, 0, 352, 240);
    s.p.patchCnt_ui32 = 1;
    s.p.patchOrientation[0] = 2;
    CMobBase scene;
    ASSERT_EQ(scene.init(352, 288), 0);
    QXUT::QXVec2 quad[4];
    QXUT::QXVec3 lo, hi;
    EXPECT_FALSE(scene.getDetectionArea(0, 20, 5, quad, lo, hi));  // no scene yet
    scene.setParameters(&s.p, true);
    ASSERT_TRUE(scene.isCalibrationValid());
    const ShipBorderPatch& ship = scene.getPatches()[0];
    ASSERT_TRUE(scene.getDetectionArea(0, scene.scaleAtDistance(8), scene.scaleAtDistance(30), quad, lo, hi));
    for (const auto& corner : quad) EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y));
    EXPECT_FLOAT_EQ(lo.y, -1);
    EXPECT_FLOAT_EQ(hi.y, 1);
    EXPECT_GE(lo.z, ship.intervalMin.z);
    EXPECT_LE(hi.z, 60);
    EXPECT_LE(lo.z + 2, hi.z);
    EXPECT_LT(lo.x, hi.x);
    EXPECT_FALSE(scene.getDetectionArea(1, 20, 5, quad, lo, hi));

    // The box runs from the near to the far distance (widened by 0.5) when
    // both image lines cross the ship area (2.97 to 12.4 m along the ship);
    // a far distance beyond it leaves the far end at the outline.
    ASSERT_NEAR(ship.intervalMax.x, 12.41, 0.01);
    struct Case {
        float nearDistance, farDistance;
        bool farCrosses;
    };
    const Case cases[] = {{5, 12, true}, {4, 8, true}, {10, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nearDistance);
        ASSERT_TRUE(scene.getDetectionArea(0, scene.scaleAtDistance(c.nearDistance), scene.scaleAtDistance(c.farDistance),
                                           quad, lo, hi));
        EXPECT_NEAR(lo.x, c.nearDistance - 0.5f, 0.1);
        if (c.farCrosses) EXPECT_NEAR(hi.x, c.farDistance + 0.5f, 0.1);
        else EXPECT_LE(hi.x, ship.intervalMax.x + 0.5f);
    }
}


TEST(MobBase, ShipOnTheLeftGivesLinesInTheFrameOfTheRightSide) {
    LogCapture log;
    Scene s(352, 288);
    s.calibrate();
    s.p.calElVanishingPntNormalized_v2f = {0.7f, 0.4f};
    s.fill(0, 0, 0, 176, 240);
    s.p.patchCnt_ui32 = 1;
    s.p.patchOrientation[0] = 2;
    CMobBase scene;
    ASSERT_EQ(scene.init(352, 288), 0);
    scene.setParameters(&s.p, true);
    ASSERT_EQ(scene.getCamPosRelativeToLocalShipBorder(), 2);
    ASSERT_TRUE(scene.isCalibrationValid());
    QXUT::QXVec2 pixel{290, 270};
    QXUT::QXVec3 water;
    ASSERT_TRUE(scene.imagePointOnWaterToLsCs(pixel, water));
    QXUT::QXVec2 line[11];
    QXUT::QXVec3 ls[11];
    int n = 0;
    ASSERT_TRUE(scene.getPersonHeightLine(pixel, 1.8f, line, ls, n));
    ASSERT_EQ(n, 11);
    for (int i = 0; i < 11; ++i) EXPECT_NEAR(ls[i].y, -water.y, 1e-3);
    // The ship-border plane holds the ship area's points at y = 0.
    QXUT::QXVec3 foot;
    FootPointFlags flags;
    ASSERT_TRUE(scene.getFootPoint(QXUT::QXVec2{20, 200}, foot, flags));
    EXPECT_TRUE(flags.onShipArea);
    EXPECT_NEAR(foot.y, 0, 1e-3);
}

TEST(MobBase, FootPointOnAZonePlane) {
    LogCapture log;
    Scene s(352, 288);
    s.calibrate();
    s.fill(0, 176, 0, 352, 240);
    s.fill(1, 100, 200, 170, 260);
    s.p.patchCnt_ui32 = 2;
    s.p.patchOrientation[0] = 2;
    s.p.patchOrientation[1] = 1;
    s.p.patchOffset_f32[1] = 2;
    CMobBase scene;
    ASSERT_EQ(scene.init(352, 288), 0);
    scene.setParameters(&s.p, true);
    ASSERT_TRUE(scene.isCalibrationValid());
    QXUT::QXVec3 foot;
    FootPointFlags flags;
    ASSERT_TRUE(scene.getFootPoint(QXUT::QXVec2{130, 230}, foot, flags));
    EXPECT_NEAR(foot.z, 2, 1e-4);
    EXPECT_FALSE(flags.onVerticalPlane);
    EXPECT_FALSE(flags.onWater);
    // The zone point lies on the ray of its pixel.
    QXUT::QXVec2 img;
    ASSERT_TRUE(scene.lsCsToImagePoint(foot, img));
    EXPECT_NEAR(img.x, 130, 0.05);
    EXPECT_NEAR(img.y, 230, 0.05);
}

TEST(MobBase, OutcomeLines) {
    {
        LogCapture log;
        Scene s(352, 288);
        s.fill(0, 0, 0, 352, 12);
        s.p.patchCnt_ui32 = 1;
        s.p.patchOrientation[0] = 2;
        CMobBase scene;
        ASSERT_EQ(scene.init(352, 288), 0);
        scene.setParameters(&s.p, false);
        EXPECT_TRUE(log.has("Warn: MOB: BASIC SETUP DATA NOT AVAILABLE -> DEACTIVATE MOB PROCESSING!"));
        EXPECT_FALSE(scene.isBasicSetupValid());
    }
    {
        // A camera height the poses refuse: 2D.
        LogCapture log;
        Scene s(352, 288);
        s.calibrate();
        s.p.calParCamHeightAboveWaterPlane_f32 = 0.05f;
        s.fill(0, 176, 0, 352, 240);
        s.p.patchCnt_ui32 = 1;
        s.p.patchOrientation[0] = 2;
        CMobBase scene;
        ASSERT_EQ(scene.init(352, 288), 0);
        scene.setParameters(&s.p, false);
        EXPECT_TRUE(log.has("Warn: MOB: Calibration to water plane NOT successful!"));
        EXPECT_TRUE(log.has("Info: MOB: CALIBRATION NOT VALID -> USE 2D MOB"));
        EXPECT_TRUE(scene.isBasicSetupValid());
        EXPECT_FALSE(scene.isCalibrationValid());
    }
}

using testsupport::CountingAllocator;

TEST(MobBase, DestroyingAnInitialisedSceneFreesItsMask) {
    CountingAllocator counting;
    QXBA::setQXAllocator(&counting);
    {
        LogCapture log;
        for (int i = 0; i < 3; ++i) {
            CMobBase scene;
            ASSERT_EQ(scene.init(704, 576), 0);
            EXPECT_EQ(counting.live, 1);
        }
        CMobBase scene;
        ASSERT_EQ(scene.init(100, 100), 0);
        ASSERT_EQ(scene.init(100, 100), 0);  // init again releases first
        EXPECT_EQ(counting.live, 1);
        scene.release();
        EXPECT_EQ(counting.live, 0);
    }
    QXBA::setQXAllocator(nullptr);
    EXPECT_EQ(counting.live, 0);
}

}  // namespace
