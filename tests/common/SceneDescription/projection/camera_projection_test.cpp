#include "common/SceneDescription/pose/camera_pose.h"

#include "common/SceneDescription/base/qx_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "support/qx_log_capture.h"

namespace {

using namespace QXSD;
using QXUT::QXVec2;
using QXUT::QXVec3;

using LogCapture = testsupport::QXLogCapture;

CCameraPoseBase::parameters fixedSet(double tilt, double roll, float elevation, float focal, float k1, float k2,
                                     int model = 1) {
    CCameraPoseBase::parameters p;
    p.useGlobalParSet_b = false;
    p.active = true;
    p.tiltAngle = tilt;
    p.rollAngle = roll;
    p.elevation = elevation;
    p.scaleX = p.scaleY = focal;
    p.radialDistortionK1 = k1;
    p.radialDistortionK2 = k2;
    p.geometricProjectionModel = model;
    return p;
}

// The tables of data/make_projection_table.py (OpenCV's projectPoints and
// undistortPointsIter, numpy's polynomial roots).
TEST(CameraProjection, MatchesTheOpenCvTable) {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/projection_table.txt");
    ASSERT_TRUE(in) << "projection_table.txt";
    std::string line;
    int rows = 0, behind = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        int w, h;
        double f, tilt, roll, elev, k1, k2, X, Y, Z;
        std::string us, vs;
        ASSERT_TRUE(s >> w >> h >> f >> tilt >> roll >> elev >> k1 >> k2 >> X >> Y >> Z >> us >> vs) << line;
        CCameraPose pose;
        pose.setImageParams(w, h, 1, 1);
        // The pose's roll turns the other way round from the table's Rz(roll).
        auto set = fixedSet(tilt, -roll, float(elev), float(f), float(k1), float(k2));
        pose.setParameters(&set);
        ASSERT_TRUE(pose.isCalibValid()) << line;
        QXVec3 p{float(X), float(Y), float(Z)};
        if (us == "behind") {
            EXPECT_FALSE(pose.isGroundToImageTransformValid(p, 0.1f)) << line;
            ++behind;
            continue;
        }
        const double u = std::stod(us), v = std::stod(vs);
        ASSERT_TRUE(pose.isGroundToImageTransformValid(p, 0.1f)) << line;
        QXVec2 img;
        pose.groundToImage(img, p);
        // The table build and its rounded index limit the distorted points.
        const double tol = (k1 != 0 || k2 != 0) ? 0.6 : 2e-3;
        EXPECT_NEAR(img.x, u, tol) << line;
        EXPECT_NEAR(img.y, v, tol) << line;
        const bool onImage = u >= 0 && u < w && v >= 0 && v < h;
        if (onImage) {
            EXPECT_EQ(pose.isBelowHorizon(QXVec2{float(u), float(v)}, float(Z), 2), Y < 1e4) << line;
        }
        if (k1 == 0 && k2 == 0 && Y < 1e4) {
            QXVec2 g;
            pose.projectFromIpToElevatedGp(g, QXVec2{float(u), float(v)}, float(Z));
            EXPECT_NEAR(g.x, X, 1e-3 * std::max(1.0, Y / 10)) << line;
            EXPECT_NEAR(g.y, Y, 2e-3 * std::max(1.0, Y * Y / 400)) << line;
        }
        ++rows;
    }
    EXPECT_GT(rows, 50);
    EXPECT_GT(behind, 8);
}

TEST(CameraProjection, DistortionTableMatchesThePolynomialRoots) {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/distortion_table.txt");
    ASSERT_TRUE(in) << "distortion_table.txt";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        int w, h, i;
        double k1, k2;
        std::string ratio;
        ASSERT_TRUE(s >> w >> h >> k1 >> k2 >> i >> ratio) << line;
        LogCapture quiet;
        CCameraPose pose;
        pose.setImageParams(w, h, 1, 1);
        auto set = fixedSet(0.3, 0, 10, 600, float(k1), float(k2));
        pose.setParameters(&set);
        ASSERT_TRUE(pose.isDistortionOn());
        if (ratio == "none") {
            // Past the polynomial's maximum: the build stopped before i and repeats its last entry.
            EXPECT_LT(pose.lutLastIndex(), i) << line;
            EXPECT_EQ(pose.lutEntry(i), pose.lutEntry(pose.lutLastIndex())) << line;
        } else {
            ASSERT_GE(pose.lutLastIndex(), i) << line;
            EXPECT_NEAR(pose.lutEntry(i), std::stod(ratio), 0.011 / i + 1e-6) << line;
        }
        ++rows;
    }
    EXPECT_EQ(rows, 40);
}

TEST(CameraProjection, PresetOneDistortionTable) {
    CCameraPose pose;
    pose.setImageParams(704, 576, 1, 1);
    auto set = fixedSet(0.3, 0, 10, 600, 14155 / 65536.0f, 13303 / 65536.0f);
    pose.setParameters(&set);
    ASSERT_TRUE(pose.isDistortionOn());
    EXPECT_TRUE(pose.isLutValid());
    EXPECT_TRUE(pose.isCalibValid());
    EXPECT_NEAR(pose.maxDistortedRadius(), 454.102, 1e-2);
    EXPECT_NEAR(pose.maxUndistortedRadius(), 872.64, 2e-2);
    EXPECT_NEAR(pose.lutEntry(100), 0.98227, 1e-4);
    EXPECT_NEAR(pose.lutEntry(352), 0.81238, 1e-4);
    EXPECT_NEAR(pose.lutEntry(1023), 0.47147, 1e-4);
    // Each entry solves the polynomial to within its tolerance.
    const double r0 = 352, k1 = 14155 / 65536.0 / (r0 * r0), k2 = 13303 / 65536.0 / (r0 * r0 * r0 * r0);
    for (int i : {1, 17, 200, 640, 1000}) {
        double rd = i * pose.lutEntry(i);
        EXPECT_NEAR(rd * (1 + k1 * rd * rd + k2 * rd * rd * rd * rd), i, 0.011) << i;
    }
}

TEST(CameraProjection, RadiusMapsWithoutAndWithDistortion) {
    LogCapture log;
    CCameraPose plain;
    plain.setImageParams(704, 576, 1, 1);
    auto set = fixedSet(0.3, 0, 10, 600, 0, 0);
    plain.setParameters(&set);
    EXPECT_FALSE(plain.isDistortionOn());
    EXPECT_FLOAT_EQ(plain.calcRD(123.5f), 123.5f);
    EXPECT_FLOAT_EQ(plain.calcRU(123.5f), 123.5f);
    QXVec2 q;
    plain.calcUndistortedImageCoord(q, QXVec2{10, 20});
    EXPECT_FLOAT_EQ(q.x, 10);
    EXPECT_FLOAT_EQ(plain.calcRD(-1), 0);
    EXPECT_TRUE(log.has("Warn: calcRD: radius is outside of imgCircle"));

    CCameraPose bent;
    bent.setImageParams(704, 576, 1, 1);
    auto d = fixedSet(0.3, 0, 10, 600, 14155 / 65536.0f, 13303 / 65536.0f);
    bent.setParameters(&d);
    EXPECT_FLOAT_EQ(bent.calcRD(2000), 2000 * bent.lutEntry(1023));
    EXPECT_TRUE(log.has("Warn: calcRD: distortion LUT index too large ==> had to be clipped"));
    // Distorting an undistorted point comes back to within the table's rounding.
    QXVec2 p{600, 100}, u, back;
    bent.calcUndistortedImageCoord(u, p);
    bent.calcDistortedImageCoord(back, u);
    EXPECT_NEAR(back.x, p.x, 0.6);
    EXPECT_NEAR(back.y, p.y, 0.6);
}

// Radii and rows beyond the 32-bit range: the table is read at its last
// entry, and a row keeps its side of the image.
TEST(CameraProjection, ValuesBeyondTheIntegerRange) {
    LogCapture log;
    auto preset = fixedSet(0.3, 0, 10, 600, 14155 / 65536.0f, 13303 / 65536.0f);
    CCameraPose bent;
    bent.setImageParams(704, 576, 1, 1);
    bent.setParameters(&preset);
    ASSERT_TRUE(bent.isDistortionOn());
    const float last = bent.lutEntry(1023), cx = 351.5f, cy = 287.5f;
    EXPECT_FLOAT_EQ(bent.calcRDUnchecked(3e9f), 3e9f * last);
    QXVec2 out;
    bent.calcDistortedImageCoord(out, QXVec2{cx + 3e9f, cy});
    EXPECT_FLOAT_EQ(out.x, cx + 3e9f * last);
    EXPECT_FLOAT_EQ(out.y, cy);
    // A point 0.5 m in front of the camera and 2500 km to the side is valid;
    // its undistorted image lies 3e9 pixels out.
    auto plainSet = preset;
    plainSet.radialDistortionK1 = plainSet.radialDistortionK2 = 0;
    CCameraPose plain;
    plain.setImageParams(704, 576, 1, 1);
    plain.setParameters(&plainSet);
    const QXVec3 far{2.5e6f, float(0.5 / std::cos(0.3)), 10};
    ASSERT_TRUE(bent.isGroundToImageTransformValid(far, 0.1f));
    QXVec2 straight;
    plain.groundToImage(straight, far);
    bent.groundToImage(out, far);
    EXPECT_NEAR(out.x - cx, (straight.x - cx) * last, 1e-6 * (straight.x - cx));
    EXPECT_NEAR(out.y - cy, (straight.y - cy) * last, 1e-3);

    // Nearly straight up the horizon lies far below the image, nearly
    // straight down far above it.
    for (auto [tilt, row] : {std::pair{-1.5707962, INT32_MAX}, {1.5707962, INT32_MIN}}) {
        CCameraPose pose;
        pose.setImageParams(704, 576, 1, 1);
        auto set = fixedSet(tilt, 0, 10, 600, 0, 0);
        pose.setParameters(&set);
        ASSERT_TRUE(pose.isCalibValid()) << tilt;
        EXPECT_EQ(pose.getHorizonYPosUndistorted(100), row) << tilt;
    }
}

TEST(CameraProjection, StrongDistortionFailsTheTableAndTheCalibration) {
    LogCapture log;
    CCameraPose pose;
    pose.setImageParams(704, 576, 1, 1);
    auto set = fixedSet(0.3, 0, 10, 600, -0.9f, 0);
    pose.setParameters(&set);
    EXPECT_TRUE(log.has("canNOT be computed, remainder of LUT filled with default values"));
    EXPECT_FALSE(pose.isLutValid());
    EXPECT_FALSE(pose.isCalibValid());
    int last = pose.lutLastIndex();
    EXPECT_EQ(pose.lutEntry(1023), pose.lutEntry(last));
}

TEST(CameraProjection, EquidistantImageCircleBeyondThePolynomialsMaximumEnds) {
    // The polynomial peaks near radius 271, below the image circle f pi = 942:
    // the circle's adjustment is bounded and the calibration stays invalid.
    LogCapture log;
    CCameraPose pose;
    pose.setImageParams(704, 576, 1, 1);
    auto set = fixedSet(0.6, 0, 10, 300, -0.25f, 0, 2);
    pose.setParameters(&set);
    EXPECT_FALSE(pose.isLutValid());
    EXPECT_FALSE(pose.isCalibValid());
    EXPECT_TRUE(std::isfinite(pose.imageCircleDistorted()));
    // Model 1 with the same table keeps its circle at 1e10 without an adjustment.
    auto perspective = fixedSet(0.6, 0, 10, 300, 14155 / 65536.0f, 13303 / 65536.0f, 1);
    pose.setParameters(&perspective);
    EXPECT_FLOAT_EQ(pose.imageCircleDistorted(), 1e10f);
}

TEST(CameraProjection, UnknownModelAndHorizonCases) {
    LogCapture log;
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(0.5, 0, 10, 500, 0, 0);
    pose.setParameters(&set);
    // On the horizon the denominator is 0: 1e10 with the numerator's sign.
    QXVec2 g;
    pose.projectFromIpToElevatedGp(g, QXVec2{319.5f, pose.horizonRowAtCx()}, 0);
    EXPECT_FLOAT_EQ(std::fabs(g.y), 1e10f);
    // A plane 0.04 below the camera is nowhere below the horizon.
    EXPECT_FALSE(pose.isBelowHorizonIntrnl(QXVec2{320, 470}, 9.96f, 2));
    EXPECT_TRUE(pose.isBelowHorizon(QXVec2{320, 470}, 0, 2));
    EXPECT_FALSE(pose.isBelowHorizon(QXVec2{320, -40}, 0, 2));  // horizon row -33.6
}

// A ray along the plane meets it at infinity, a plane through the camera
// everywhere on the ray: in both the quotient 0 / 0 is 0, so such a ray
// gives the far point straight ahead (or the camera's foot), never NaN.
TEST(CameraProjection, RaysAlongThePlane) {
    LogCapture log;
    struct Case {
        int model;
        float x, y, z, wantX, wantY;
    };
    // Tilt 0: the optical axis is level; row 239.5 is the horizon.
    const Case cases[] = {
        {1, 319.5f, 239.5f, 0, 0, 1e10f},    // the axis, along the ground
        {2, 319.5f, 239.5f, 0, 0, 1e10f},
        {2, 300.5f, 239.5f, 0, -1e10f, 1e10f},  // beside the axis, on the horizon
        {1, 319.5f, 239.5f, 10, 0, 0},       // the plane at the camera's height
        {2, 319.5f, 239.5f, 10, 0, 0},
    };
    for (const Case& c : cases) {
        CCameraPose pose;
        pose.setImageParams(640, 480, 1, 1);
        auto set = fixedSet(0, 0, 10, 500, 0, 0, c.model);
        pose.setParameters(&set);
        ASSERT_TRUE(pose.isCalibValid());
        QXVec2 g;
        pose.projectFromIpToElevatedGp(g, QXVec2{c.x, c.y}, c.z);
        EXPECT_FLOAT_EQ(g.x, c.wantX) << c.model << " (" << c.x << "," << c.y << ") at " << c.z;
        EXPECT_FLOAT_EQ(g.y, c.wantY) << c.model << " (" << c.x << "," << c.y << ") at " << c.z;
    }
}

TEST(CameraProjection, EquidistantModel) {
    LogCapture log;
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(0.6, 0, 10, 300, 0, 0, 2);
    pose.setParameters(&set);
    ASSERT_TRUE(pose.isCalibValid());
    // r = f theta: a ground point back through the image.
    QXVec2 img, g;
    pose.groundToImage(img, QXVec3{4, 15, 0});
    pose.projectFromIpToElevatedGp(g, img, 0);
    EXPECT_NEAR(g.x, 4, 1e-2);
    EXPECT_NEAR(g.y, 15, 1e-2);
    // Straight ahead along the axis the radius is 0.
    double a = 0.6;
    pose.groundToImage(img, QXVec3{0, float(10 / std::tan(a)), 0});
    EXPECT_NEAR(img.y, 239.5, 1e-2);
    // Far outside the image circle the angle is clamped at pi: the ray points
    // straight back, and meets the ground at D / tan(tilt) behind the camera's foot.
    pose.projectFromIpToElevatedGp(g, QXVec2{1e4f, 1e4f}, 0);
    EXPECT_NEAR(g.x, 0, 1e-3);
    EXPECT_NEAR(g.y, 10 / std::tan(0.6), 1e-3);
}

TEST(CameraProjection, LocalMeasuresAndSmallTests) {
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(0.5, 0, 10, 500, 0, 0);
    pose.setParameters(&set);
    QXMat22 J;
    ASSERT_TRUE(pose.imageToGroundJacobian(QXVec2{320, 400}, J));
    QXMat22 G;
    QXVec2 ground;
    pose.projectFromIpToElevatedGp(ground, QXVec2{320, 400}, 0);
    ASSERT_TRUE(pose.isGroundToImageTransformValid(ground, G));
    // The two Jacobians are inverse to each other.
    double p00 = J.m[0][0] * G.m[0][0] + J.m[0][1] * G.m[1][0];
    double p11 = J.m[1][0] * G.m[0][1] + J.m[1][1] * G.m[1][1];
    EXPECT_NEAR(p00, 1, 2e-2);
    EXPECT_NEAR(p11, 1, 2e-2);
    EXPECT_NEAR(pose.pixelsPerMetreAt(QXVec3{0, 0, 0}), 50, 1e-3);
    EXPECT_TRUE(CCameraProjection::isOnImageBorder(QXPoint{0, 5}, 10, 10));
    EXPECT_FALSE(CCameraProjection::isOnImageBorder(QXPoint{3, 5}, 10, 10));
    QXPoint pts[3] = {{2, 3}, {7, 1}, {4, 9}};
    QXRect r = CCameraProjection::boundingRect(pts, 3);
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.y, 1);
    EXPECT_EQ(r.width, 6);
    EXPECT_EQ(r.height, 9);
    EXPECT_EQ(CCameraProjection::boundingRect(pts, 0).width, 0);
}

}  // namespace

namespace {

// Image displacements per metre of a plane point; a pixel above the horizon
// has no point on the plane and no scale.
TEST(CameraProjection, ImageScalesOnAPlane) {
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(0.5, 0, 10, 500, 0, 0);
    pose.setParameters(&set);
    ASSERT_TRUE(pose.isCalibValid());
    QXVec2 ground, scales;
    pose.projectFromIpToElevatedGp(ground, QXVec2{319.5f, 400}, 0);
    QXVec3 camera;
    pose.gpcsToCamera(camera, QXVec3{ground.x, ground.y, 0});
    pose.imageScaleOnPlane(QXVec2{319.5f, 400}, 0, scales);
    EXPECT_NEAR(scales.x, 500 / camera.z, 1e-2);
    EXPECT_GT(scales.y, 0);
    float onGround = 0;
    pose.imageScaleOnGround(320, 400, onGround);
    EXPECT_NEAR(onGround, 500 / camera.z, 0.1);
    // The horizon row is 239.5 - 500 tan(0.5) = -33.6; a plane 30 m up is
    // seen above it.
    for (auto [x, y, z] : {std::tuple{320, -100, 0.0f}, {320, -34, 0.0f}, {100, 460, 30.0f}}) {
        scales = {1, 1};
        pose.imageScaleOnPlane(QXVec2{float(x), float(y)}, z, scales);
        EXPECT_EQ(scales.x, 0) << x << "," << y << " at " << z;
        EXPECT_EQ(scales.y, 0) << x << "," << y << " at " << z;
    }
    onGround = 1;
    pose.imageScaleOnGround(320, -100, onGround);
    EXPECT_EQ(onGround, 0);
}

TEST(CameraProjection, UnknownModelGivesOneOne) {
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(0.5, 0, 10, 500, 0, 0);
    pose.setParameters(&set);
    ASSERT_TRUE(pose.isCalibValid());
    // A model the pose refuses never reaches it through setParameters; the
    // projection state answers for it on its own.
    struct Unknown : CCameraPose {
        void setModel(int m) { model_ = m; }
    } unknown;
    unknown.setImageParams(640, 480, 1, 1);
    unknown.setParameters(&set);
    unknown.setModel(3);
    LogCapture log;
    QXVec2 img;
    unknown.groundToImage(img, QXVec3{0, 20, 0});
    EXPECT_EQ(img.x, 1);
    EXPECT_EQ(img.y, 1);
    EXPECT_TRUE(log.has("Error: CCameraPoseBase::groundToImage(): unknown camera projection model!"));
    unknown.projectFromIpToElevatedGp(img, QXVec2{3, 4}, 0);
    EXPECT_EQ(img.x, 1);
    EXPECT_FALSE(unknown.isBelowHorizonIntrnl(QXVec2{320, 400}, 0, 2));
    EXPECT_TRUE(log.has("Error: CCameraPoseBase::isBelowHorizonIntrnl(): unknown camera projection model!"));
    EXPECT_EQ(unknown.getHorizonYPosUndistorted(100), 0);

    // The pose refuses model 3 with its reason.
    auto three = fixedSet(0.5, 0, 10, 500, 0, 0, 3);
    pose.setParameters(&three);
    EXPECT_TRUE(log.has("unknown projection model: 3"));
    EXPECT_FALSE(pose.isCalibValid());
}

TEST(CameraProjection, QuaternionAngles) {
    // Stored order (x, w, y, z): tilt and roll are the pitch and roll of the
    // rotation; pan is a half turn away from its yaw.
    const double c1 = std::cos(0.3), s1 = std::sin(0.3), c2 = std::cos(0.2), s2 = std::sin(0.2);
    const double c3 = std::cos(0.25), s3 = std::sin(0.25);
    const float aboutX[4] = {float(s1), float(c1), 0, 0}, aboutY[4] = {0, float(c2), float(s2), 0},
                aboutZ[4] = {0, float(c3), 0, float(s3)};
    double tilt, roll, pan;
    CCameraProjection::eulerFromQuaternion(aboutX, tilt, roll, pan);
    EXPECT_NEAR(tilt, 0, 1e-6);
    EXPECT_NEAR(roll, 0.6, 1e-6);
    CCameraProjection::eulerFromQuaternion(aboutY, tilt, roll, pan);
    EXPECT_NEAR(tilt, 0.4, 1e-6);
    EXPECT_NEAR(roll, 0, 1e-6);
    CCameraProjection::eulerFromQuaternion(aboutZ, tilt, roll, pan);
    EXPECT_NEAR(pan, -(3.14159265358979 - 0.5), 1e-6);
}

TEST(CameraProjection, GroundRectangleNeedsTheImageSize) {
    LogCapture log;
    CCameraPose pose;
    QXRect r{1, 2, 3, 4};
    EXPECT_FALSE(pose.getGroundplaneRect(r));
    EXPECT_EQ(r.width, 0);
    EXPECT_TRUE(log.has("Error: CCameraPoseBase::getGroundplaneRect(): image dimensions unknown"));
}

TEST(CameraProjection, PointsBehindTheCameraAreNotValid) {
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(0.3, 0, 10, 500, 0, 0);
    pose.setParameters(&set);
    EXPECT_FALSE(pose.isGroundToImageTransformValid(QXVec3{0, -20, 0}, 0.1f));
    EXPECT_FALSE(pose.isGroundToImageTransformValid(QXVec3{0, 0.0f, 10}, 0.1f));
    EXPECT_TRUE(pose.isGroundToImageTransformValid(QXVec3{0, 20, 0}, 0.1f));
}

TEST(CameraPoseStatus, LabelsInOrder) {
    LogCapture log;
    CCameraPose pose;
    pose.setImageParams(640, 480, 1, 1);
    auto set = fixedSet(0.5, 0, 10, 500, 0, 0);
    pose.setParameters(&set);
    log.out.str("");
    pose.printStatusOnReturn("P ");
    EXPECT_EQ(log.out.str(),
              "Info: P calib valid:          1\n"
              "Info: P calib changed:        1\n"
              "Info: P gbl par set active:   0\n"
              "Info: P gbl par set selected: 0\n"
              "Info: P ref par valid:        1\n"
              "Info: P img par valid:        1\n"
              "Info: P fixed  par valid:     1\n"
              "Info: P global par valid:     0\n"
              "Info: P going to return from this method\n\n");
}

}  // namespace
