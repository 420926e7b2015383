#include "common/SceneDescription/pose/camera_pose.h"

#include "common/SceneDescription/base/qx_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "support/qx_log_capture.h"

namespace {

using namespace QXSD;
using QXUT::QXVec2;
using QXUT::QXVec3;

constexpr double pi = 3.14159265358979323846;

using LogCapture = testsupport::QXLogCapture;

CCameraPoseBase::parameters fixedSet(double tilt, float elevation, float focal) {
    CCameraPoseBase::parameters p;
    p.useGlobalParSet_b = false;
    p.active = true;
    p.tiltAngle = tilt;
    p.elevation = elevation;
    p.scaleX = p.scaleY = focal;
    return p;
}

TEST(CameraPose, RejectionMessages) {
    LogCapture log;
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    CCameraPoseBase::parameters fresh;
    pose.setParameters(&fresh);
    EXPECT_TRUE(log.has("Info: CCameraPoseBase::setParameters(): global par set is selected but it is NOT set valid"));
    CCameraPoseBase::parameters inactive = fixedSet(0.5, 10, 500);
    inactive.active = false;
    pose.setParameters(&inactive);
    EXPECT_TRUE(log.has("Info: CCameraPoseBase::setParameters(): global par set is NOT selected but fixed par set is NOT set active"));
    CCameraPoseBase::parameters low = fixedSet(0.5, 0.05f, 500);
    pose.setParameters(&low);
    EXPECT_TRUE(log.has("camera elevation w.r.t. GP too small. elevation is: 0.05, but min elevation 0.1 required"));
    EXPECT_FALSE(pose.isCalibValid());
}

TEST(CameraPose, UnchangedSetLeavesCalibChangedFalse) {
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(pi / 6, 10, 500);
    pose.setParameters(&set);
    EXPECT_TRUE(pose.isCalibValid());
    EXPECT_TRUE(pose.isCalibChanged());
    pose.setParameters(&set);
    EXPECT_TRUE(pose.isCalibValid());
    EXPECT_FALSE(pose.isCalibChanged());
}

TEST(CameraPose, BadImageParametersInvalidate) {
    LogCapture log;
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(pi / 6, 10, 500);
    pose.setParameters(&set);
    ASSERT_TRUE(pose.isCalibValid());
    pose.setImageParams(0, 480, 1, 1);
    EXPECT_TRUE(log.has("Error: CCameraPoseBase::setImageParams(): params value(s) out of spec"));
    EXPECT_FALSE(pose.isCalibValid());
    EXPECT_TRUE(pose.isCalibChanged());
}

TEST(CameraPose, WorkedProjection) {
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(30 * pi / 180, 10, 500);
    pose.setParameters(&set);
    ASSERT_TRUE(pose.isCalibValid());
    QXVec2 a, b;
    pose.groundToImage(a, QXVec3{0, 20, 0});
    pose.groundToImage(b, QXVec3{5, 20, 0});
    EXPECT_NEAR(a.x, 319.5, 1e-3);
    EXPECT_NEAR(a.y, 209.48845, 1e-3);
    EXPECT_NEAR(b.x, 431.50462, 1e-3);
    EXPECT_NEAR(b.y, 209.48845, 1e-3);
    EXPECT_NEAR(pose.horizonRowAtCx(), -49.17513, 1e-3);
    QXVec2 g;
    pose.projectFromIpToElevatedGp(g, QXVec2{431.50462f, 209.48845f}, 0);
    EXPECT_NEAR(g.x, 5, 1e-3);
    EXPECT_NEAR(g.y, 20, 1e-3);
    // The horizon lies above the image: the whole image is ground.
    QXRect r;
    ASSERT_TRUE(pose.getGroundplaneRect(r));
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
}

TEST(CameraPose, TiltRangeAndWrap) {
    LogCapture log;
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto seven = fixedSet(7, 10, 500);
    pose.setParameters(&seven);
    EXPECT_FALSE(log.has("out of 'meaningful' range"));
    EXPECT_NEAR(pose.tilt(), 7 - 6.2831855, 1e-5);
    auto sixteen = fixedSet(16, 10, 500);
    pose.setParameters(&sixteen);
    EXPECT_TRUE(log.has("tilt angle (16 radian) out of 'meaningful' range [-5pi, +5pi]. Check the calibration."));
    // A repeated wrap brings 16 into [-pi, pi].
    EXPECT_LE(std::fabs(pose.tilt()), pi);
    EXPECT_NEAR(pose.tilt(), 16 - 3 * 6.2831855, 1e-5);
    // Angles so large that a turn is below their precision still end up in
    // [-pi, pi], tilt and roll alike, and at once.
    for (double huge : {1e17, -3e20}) {
        auto tilted = fixedSet(huge, 10, 500);
        pose.setParameters(&tilted);
        EXPECT_TRUE(pose.isCalibValid()) << huge;
        EXPECT_LE(std::fabs(pose.tilt()), pi) << huge;
        auto rolled = fixedSet(0.5, 10, 500);
        rolled.rollAngle = huge;
        pose.setParameters(&rolled);
        EXPECT_LE(std::fabs(pose.roll()), pi) << huge;
        EXPECT_NEAR(pose.tilt(), 0.5, 1e-6) << huge;
    }
}

TEST(CameraPose, LookingStraightDownHasNoHorizonBorderPoints) {
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(1.5707963705062866, 10, 500);
    pose.setParameters(&set);
    ASSERT_TRUE(pose.isCalibValid());
    QXPoint pts[2];
    int count = -1;
    pose.getHorizonBorderPoints(pts, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pts[0].x, -1);
    QXRect r;
    ASSERT_TRUE(pose.getGroundplaneRect(r));
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
}

TEST(CameraPose, HorizonInsideTheImageCutsTheGroundRectangle) {
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(0.1, 10, 500);  // horizon row 239.5 - 500 tan 0.1 = 189.33
    pose.setParameters(&set);
    QXRect r;
    ASSERT_TRUE(pose.getGroundplaneRect(r));
    EXPECT_EQ(r.x, 0);
    EXPECT_NEAR(r.y, 189, 1);
    EXPECT_EQ(r.y + r.height, 480);
    QXPoint pts[2];
    int count = 0;
    pose.getHorizonBorderPoints(pts, count);
    EXPECT_EQ(count, 2);
}

TEST(CameraPose, FrameConversionsRoundTrip) {
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(0.4, 12, 600);
    set.panAngle = 0.3;
    set.cameraPosition = {5, -2, 12};
    set.camTiltRollInGpcsIdenticalToAnglesInWcs_b = false;
    set.camTiltInWccs_f32 = 0.4f;
    pose.setParameters(&set);
    ASSERT_TRUE(pose.isCalibValid());
    QXVec3 w, back;
    pose.gpcsToWccs(w, QXVec3{0, 0, 12});
    EXPECT_NEAR(w.x, 5, 1e-4);
    EXPECT_NEAR(w.y, -2, 1e-4);
    EXPECT_NEAR(w.z, 12, 1e-4);
    pose.gpcsToWccs(w, QXVec3{3, 7, 1});
    pose.wccsToGpcs(back, w);
    EXPECT_NEAR(back.x, 3, 1e-4);
    EXPECT_NEAR(back.y, 7, 1e-4);
    EXPECT_NEAR(back.z, 1, 1e-4);
    // The optical axis (GPCS y) points along the pan direction.
    pose.gpcsToWccs(w, QXVec3{0, 1, 12});
    EXPECT_NEAR(w.x - 5, std::cos(0.3), 1e-5);
    EXPECT_NEAR(w.y + 2, std::sin(0.3), 1e-5);
    QXVec3 c, g;
    pose.gpcsToCamera(c, QXVec3{1, 20, 0});
    pose.cameraToGpcs(g, c);
    EXPECT_NEAR(g.x, 1, 1e-4);
    EXPECT_NEAR(g.y, 20, 1e-4);
    EXPECT_NEAR(g.z, 0, 1e-4);
}

TEST(CameraPose, GlobalSetWithPanTiltHead) {
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    CCameraPoseBase::parameters set;
    CCameraPoseBase::fillGlobalParSet(set.GlobalCameraParameters, 10, 0, QXVec3{0, 0, 10}, 0, 0, 0, 0, 0);
    set.GlobalCameraParameters.camTiltInGpcs_f32 = 0.5f;
    set.PtzCameraParametersAtPreset = {true, 0, 0, 1.28f, 0.96f};
    pose.setParameters(&set);
    EXPECT_TRUE(pose.isGblParSetActive());
    EXPECT_TRUE(pose.isCalibValid());
    EXPECT_NEAR(pose.focalX(), 500, 1e-3);
    // A head tilt adds to the camera's tilt.
    pose.updatePtzPosition({true, 0, 0.2f, 1.28f, 0.96f});
    EXPECT_TRUE(pose.isCalibValid());
    EXPECT_NEAR(std::fabs(pose.tilt()), 0.7, 1e-4);
    // An invalid record invalidates.
    pose.updatePtzPosition({false, 0, 0, 1, 1});
    EXPECT_FALSE(pose.isCalibValid());
}

TEST(CameraPose, QuaternionTakesThePlaceOfTheAngles) {
    LogCapture log;
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(0.2, 10, 500);
    // Stored order (x, w, y, z) for a rotation of 0.6 about x: tilt 0.6.
    set.cameraOrientationQuat[0] = float(std::sin(0.3));
    set.cameraOrientationQuat[1] = float(std::cos(0.3));
    pose.setParameters(&set);
    EXPECT_TRUE(log.has("Warn: CCameraPoseBase::updateMDOP_Calibration(): 'Euler angle' parameters are not used, quaternions are used instead."));
    double t, r, p;
    CCameraProjection::eulerFromQuaternion(set.cameraOrientationQuat, t, r, p);
    EXPECT_NEAR(std::fabs(pose.tilt()), std::fabs(t), 1e-6);
}

TEST(CameraPose, Wgs84UnitsPerMetre) {
    EXPECT_NEAR(18446744073709551616.0 / (2 * pi * 6378137), 4.6030533732e11, 1e2);
    EXPECT_NEAR(wgs84UnitsPerMetre, 4.6030533e11, 1);
    EXPECT_NEAR(360 / pi, 114.591559, 1e-6);
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(0.3, 10, 500);
    pose.setParameters(&set);
    QXVec3 out;
    double east, north;
    pose.gpcsToWgs84Offset(out, QXVec3{1, 0, 0}, east, north);
    EXPECT_NEAR(std::hypot(east, north), wgs84UnitsPerMetre, 1e6);
}

}  // namespace
