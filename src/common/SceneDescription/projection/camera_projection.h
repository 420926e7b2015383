#pragma once
// The derived state of one camera calibration and the operations on it: the
// radial-distortion model with its 1024-entry table, the maps between image
// points and points in or above the ground plane for the perspective (1) and
// equidistant (2) models, the horizon tests, local scale measures and small
// geometric tests. The camera pose fills the state from its parameter sets.
//
// Camera frame: x right, y down, z along the optical axis. Radii are measured
// from the principal point with the vertical part scaled by fx / fy.

#include "common/SceneDescription/base/qx_math.h"

#include <cstdint>

namespace QXSD {

struct QXRect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};
struct QXPoint {
    std::int32_t x = 0, y = 0;
};
struct QXMat22 {
    float m[2][2] = {};
};

class CCameraProjection {
public:
    static constexpr int lutSize = 1024;

    // Distortion.
    void updateMDOP_RadialDistortion(float k1, float k2);
    float calcRU(float rd) const;
    float calcRD(float ru) const;
    float calcRUUnchecked(float rd) const;
    float calcRDUnchecked(float ru) const;
    void calcUndistortedImageCoord(QXUT::QXVec2& out, const QXUT::QXVec2& p) const;
    void calcDistortedImageCoord(QXUT::QXVec2& out, const QXUT::QXVec2& p) const;

    // Projections. groundToImage does not detect points behind a perspective
    // camera: test isGroundToImageTransformValid first.
    void groundToImage(QXUT::QXVec2& out, const QXUT::QXVec3& p) const;
    void projectFromIpToElevatedGp(QXUT::QXVec2& out, const QXUT::QXVec2& p, float z) const;
    bool isBelowHorizonIntrnl(const QXUT::QXVec2& p, float z, float margin) const;
    bool isBelowHorizon(const QXUT::QXVec2& p, float z, float margin) const;
    bool isBelowHorizon(std::int32_t x, std::int32_t y, float z, float margin) const;
    bool isGroundToImageTransformValid(const QXUT::QXVec3& p, float minDepth) const;
    bool isGroundToImageTransformValid(const QXUT::QXVec2& ground, QXMat22& jacobian) const;
    std::int32_t getHorizonYPosUndistorted(float column) const;
    [[nodiscard]] bool getGroundplaneRect(QXRect& out) const;

    // Local measures.
    bool imageToGroundJacobian(const QXUT::QXVec2& p, QXMat22& out) const;
    QXUT::QXVec2 groundResolutionAt(const QXUT::QXVec2& p, float z, QXUT::QXVec2& scales) const;
    // Both scales 0 for a point above the plane's horizon.
    void imageScaleOnPlane(const QXUT::QXVec2& p, float z, QXUT::QXVec2& scales) const;
    void imageScaleOnGround(std::int32_t x, std::int32_t y, float& scale) const;
    float pixelsPerMetreAt(const QXUT::QXVec3& p) const;
    float heightScaleAt(const QXUT::QXVec3& p) const;
    void homographyForPlane(QXUT::QXMat33& out, float depth) const;

    // Small tests.
    bool isInsideImageCircle(const QXUT::QXVec2& p) const;
    // Line type 2: no ground visible; 3: all ground.
    static bool isOnGroundSide(const QXPoint& p, int lineType, const QXUT::QXVec2& normal, const QXUT::QXVec2& onLine);
    static bool isOnImageBorder(const QXPoint& p, std::int32_t width, std::int32_t height);
    static QXRect boundingRect(const QXPoint* points, int count);
    // Quaternion (q0, q1, q2, q3) as stored.
    static void eulerFromQuaternion(const float q[4], double& tilt, double& roll, double& pan);

    // Camera frame of a GPCS point, and back.
    void gpcsToCamera(QXUT::QXVec3& out, const QXUT::QXVec3& p) const;
    void cameraToGpcs(QXUT::QXVec3& out, const QXUT::QXVec3& c) const;

    // Read access for callers and tests.
    bool isCalibValid() const { return calibValid_; }
    bool isCalibChanged() const { return calibChanged_; }
    bool isDistortionOn() const { return distortionOn_; }
    bool isLutValid() const { return lutValid_; }
    float lutEntry(int i) const { return lut_[i]; }
    int lutLastIndex() const { return lutLastIndex_; }
    float maxDistortedRadius() const { return rMax_; }
    float maxUndistortedRadius() const { return rMaxUndistorted_; }
    float focalX() const { return fx_; }
    float focalY() const { return fy_; }
    float tilt() const { return static_cast<float>(tilt_); }
    float roll() const { return static_cast<float>(roll_); }
    float elevation() const { return elevation_; }
    int projectionModel() const { return model_; }
    float horizonRowAtCx() const { return horizonRow_; }
    float horizonSlope() const { return horizonSlope_; }
    float imageCircleUndistorted() const { return rU_; }
    float imageCircleDistorted() const { return rD_; }
    std::int32_t imageWidth() const { return width_; }
    std::int32_t imageHeight() const { return height_; }

protected:
    void fillLutIdentity();
    float imageScaleTowards(const QXUT::QXVec2& p, const QXUT::QXVec3& q, float step) const;
    // The trigonometric cache of tilt and roll.
    void updateTrigCache();

    // Flags.
    bool imgParValid_ = false, refParValid_ = false, calibChanged_ = false;
    bool gblParSetSelected_ = false, gblParSetActive_ = false, calibValid_ = false;

    // Image.
    std::int32_t width_ = 0, height_ = 0;
    float widthF_ = 0, heightF_ = 0, pixelScaleX_ = 0, pixelScaleY_ = 0;

    // Pose.
    double tilt_ = 0, tiltAbs_ = 0, roll_ = 0, pan_ = 0;
    float elevation_ = 0;
    double sinTilt_ = 0, cosTilt_ = 1, sinRoll_ = 0, cosRoll_ = 1;
    double invSinTilt_ = 0, invCosTilt_ = 1, tanTilt_ = 0, cotTilt_ = 0;
    double invSinRoll_ = 0, invCosRoll_ = 1, tanRoll_ = 0, cotRoll_ = 0;
    int tiltQuadrant_ = 1, rollQuadrant_ = 1;

    // Intrinsics and model 1 matrices.
    float fx_ = 0, fy_ = 0, fxByFy_ = 1, fyByFx_ = 1, cx_ = 0, cy_ = 0;
    int model_ = 1;
    QXUT::QXMat33 K_, Kinv_, R_, Rinv_, KR_, KRinv_, H_, Hinv_;
    float groundToImage44_[16] = {};

    // Horizon: row at cx, slope, bands for a camera above and below the plane.
    float horizonRow_ = 0, horizonSlope_ = 0;
    float bandAboveLo_ = 0, bandAboveHi_ = 0, bandBelowLo_ = 0, bandBelowHi_ = 0;

    // Image circle and view.
    float rU_ = 0, rU2_ = 0, rD_ = 0, rD2_ = 0, maxViewTan_ = 0, viewAngle_ = 0;
    float rMax_ = 0, rMaxUndistorted_ = 0;

    // Distortion.
    bool distortionOn_ = false, lutValid_ = false;
    float r0_ = 0, k1p_ = 0, k2p_ = 0;
    float lut_[lutSize] = {};
    int lutLastIndex_ = 0;
    float lastRu_ = 0, lastRu2_ = 0, lastRd_ = 0, lastRd2_ = 0;

    // Visible ground plane.
    QXRect groundRect_;
    QXPoint horizonBorder_[2] = {{-1, -1}, {-1, -1}};
    int horizonBorderCount_ = 0;
};

}  // namespace QXSD
