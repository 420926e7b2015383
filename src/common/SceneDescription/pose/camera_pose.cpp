/*
 * Turns a fixed or a global (pan/tilt head) parameter set plus an image size into the rotations,
 * projection matrices, horizon and ground rectangle of a camera, and converts points between the
 * ground, WCCS and WGS84 frames. setParameters() and setImageParams() may come in either order:
 * whichever completes the pair runs afterAcceptance(), which leads to a full
 * updateMDOP_Calibration(). A global set becomes valid only once ptzStep() has then supplied focal
 * lengths and head angles. The validity flags are the shared state that steers these steps, and
 * calibChanged_ reports the effect of the latest one.
 */
#include "common/SceneDescription/pose/camera_pose.h"

#include "common/SceneDescription/base/qx_log.h"

#include <algorithm>
#include <cmath>

namespace QXSD {

using QXBA::qxError;
using QXBA::qxInfo;
using QXBA::qxWarn;
using QXUT::QXMat33;
using QXUT::QXVec2;
using QXUT::QXVec3;

namespace {
constexpr double pi = 3.14159265358979323846;
constexpr const char* setPrefix = "CCameraPoseBase::setParameters(): ";
constexpr const char* calibPrefix = "CCameraPoseBase::updateMDOP_Calibration(): ";
constexpr const char* horizonPrefix = "CCameraPoseBase::updateMDOP_Horizon(): ";
// Distance in radians from a tilt of +-90 degrees below which decompose() can no longer separate
// pan from roll.
constexpr double gimbalThreshold = 0.00011920929;

// Right-handed rotations about the axes.
QXMat33 rotX(double a) {
    // This and the other matrix builders write only some elements, so they need a
    // default-constructed QXMat33 to be all zero.
    QXMat33 m;
    float c = float(std::cos(a)), s = float(std::sin(a));
    m.m[0][0] = 1;
    m.m[1][1] = c, m.m[1][2] = -s;
    m.m[2][1] = s, m.m[2][2] = c;
    return m;
}
QXMat33 rotY(double a) {
    QXMat33 m;
    float c = float(std::cos(a)), s = float(std::sin(a));
    m.m[0][0] = c, m.m[0][2] = s;
    m.m[1][1] = 1;
    m.m[2][0] = -s, m.m[2][2] = c;
    return m;
}
QXMat33 rotZ(double a) {
    QXMat33 m;
    float c = float(std::cos(a)), s = float(std::sin(a));
    m.m[0][0] = c, m.m[0][1] = -s;
    m.m[1][0] = s, m.m[1][1] = c;
    m.m[2][2] = 1;
    return m;
}
QXMat33 mul(const QXMat33& a, const QXMat33& b) {
    QXMat33 r;
    QXUT::mulMat33(r, a, b);
    return r;
}
QXMat33 tr(const QXMat33& a) {
    QXMat33 r;
    QXUT::transposeMat33(r, a);
    return r;
}
// P = Rz(-90 degrees).
QXMat33 matP() {
    QXMat33 m;
    m.m[0][1] = 1;
    m.m[1][0] = -1;
    m.m[2][2] = 1;
    return m;
}
// T(p, t) = Ry(-t) Rz(-p); T(p, t, r) = Rx(-r) Ry(-t) Rz(-p).
QXMat33 T2(double p, double t) { return mul(rotY(-t), rotZ(-p)); }
QXMat33 T3(double p, double t, double r) { return mul(rotX(-r), mul(rotY(-t), rotZ(-p))); }

// Pan, tilt and roll of a rotation: tilt = asin(-M02), then pan and roll.
void decompose(const QXMat33& M, double& pan, double& tilt, double& roll) {
    // For M = T(p, t, r) the first row is (cos t cos p, cos t sin p, -sin t). The clamp is needed
    // because float rounding can push the element just past 1, where asin returns NaN.
    tilt = std::asin(std::clamp(double{-M.m[0][2]}, -1.0, 1.0));
    double r;
    // At +-90 degrees cos(tilt) vanishes, and with it the four elements used in the other branch.
    // Pan and roll then turn about the same axis, so roll is fixed at 0 and pan takes the whole
    // angle from the second row.
    if (std::fabs(std::fabs(tilt) - pi / 2) < gimbalThreshold) {
        r = 0;
        pan = std::atan2(-double{M.m[1][0]}, double{M.m[1][1]});
    } else {
        pan = std::atan2(double{M.m[0][1]}, double{M.m[0][0]});
        r = std::atan2(double{M.m[1][2]}, double{M.m[2][2]});
    }
    // The sign is flipped: T(p, t, r) comes back with roll = -r, the same convention as roll_.
    // This is written last, after tilt has been read, so a caller may pass one dummy variable for
    // both tilt and roll.
    roll = -r;
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int32_t roundHalfAway(double v) { return static_cast<std::int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }
}  // namespace

// Everything not assigned here, such as the GPCS tilt and roll and the opening ratios, keeps its
// SParSet default. One headPan serves both world frames, and the "identical" flag makes
// updateMDOP_Calibration() reuse the GPCS tilt and roll for WCCS and WGS84.
void CCameraPoseBase::fillGlobalParSet(SParSet& set, float cameraHeight, float headPan, const QXVec3& position,
                                       float panInWccs, std::uint64_t longitude, std::uint64_t latitude,
                                       float heightAboveSeaLevel, float panInWgs84) {
    set = SParSet{};
    set.geometricProjectionModel = 1;
    set.isValid_b = true;
    set.camTiltRollInGpcsIdenticalToAnglesInWcs_b = true;
    set.camZInGpcs_f32 = cameraHeight;
    set.camPanInHgcsForWccs_f32 = headPan;
    set.camPanInHgcsForWgs84_f32 = headPan;
    set.camPositionInWccs_v3f = position;
    set.camPanInWccs_f32 = panInWccs;
    set.camPosLongitudeInWgs84_ui64 = longitude;
    set.camPosLatitudeInWgs84_ui64 = latitude;
    set.camPosHeightAboveSeaLevelInWgs84_f32 = heightAboveSeaLevel;
    set.camPanInWgs84_f32 = panInWgs84;
}

CCameraPoseBase::CCameraPoseBase() {
    head_ = Mref_ = Q_ = Qwgs_ = wccsToGpcs_ = gpcsToWccs_ = gpcsToWgs_ = QXUT::identityMat33();
}

void CCameraPoseBase::reject() {
    // Read calibValid_ before clearing it: a change is reported only if there was a valid
    // calibration to lose, so a second rejection in a row reports none. The image parameters stay
    // valid.
    calibChanged_ = calibValid_;
    calibValid_ = refParValid_ = gblParSetSelected_ = gblParSetActive_ = false;
}

// Compares with copy_, the last accepted set. The three ground angles are compared with a
// tolerance, the other values exactly, so a NaN in one of those counts as a change and forces a
// recalculation.
bool CCameraPoseBase::fixedSetUnchanged(const parameters& s) const {
    const parameters& c = copy_;
    return s.active == c.active && QXUT::approxEqualD(s.tiltAngle, c.tiltAngle) &&
           QXUT::approxEqualD(s.rollAngle, c.rollAngle) && QXUT::approxEqualD(s.panAngle, c.panAngle) &&
           s.camTiltRollInGpcsIdenticalToAnglesInWcs_b == c.camTiltRollInGpcsIdenticalToAnglesInWcs_b &&
           s.camTiltInWccs_f32 == c.camTiltInWccs_f32 && s.camRollInWccs_f32 == c.camRollInWccs_f32 &&
           std::equal(std::begin(s.cameraOrientationQuat), std::end(s.cameraOrientationQuat),
                      std::begin(c.cameraOrientationQuat)) &&
           s.cameraPosition.x == c.cameraPosition.x && s.cameraPosition.y == c.cameraPosition.y &&
           s.cameraPosition.z == c.cameraPosition.z && s.elevation == c.elevation &&
           s.cameraLongitudeWGS84_ui64 == c.cameraLongitudeWGS84_ui64 &&
           s.cameraLatitudeWGS84_ui64 == c.cameraLatitudeWGS84_ui64 &&
           s.camHeightAbvSeaLvlWGS84_f32 == c.camHeightAbvSeaLvlWGS84_f32 &&
           s.cameraPanWGS84_f32 == c.cameraPanWGS84_f32 && s.cameraTiltWGS84_f32 == c.cameraTiltWGS84_f32 &&
           s.cameraRollWGS84_f32 == c.cameraRollWGS84_f32 && s.scaleX == c.scaleX && s.scaleY == c.scaleY &&
           s.geometricProjectionModel == c.geometricProjectionModel &&
           s.radialDistortionK1 == c.radialDistortionK1 && s.radialDistortionK2 == c.radialDistortionK2 &&
           s.principalPointOffsetX == c.principalPointOffsetX && s.principalPointOffsetY == c.principalPointOffsetY;
}

void CCameraPoseBase::setParameters(const parameters* set) {
    if (!set) {
        // set_ keeps its old value here, but refParValid_ is now false, which stops
        // setImageParams() from calibrating with it.
        reject();
        return;
    }
    // Only the pointer is kept, and later image size and PTZ updates read through it, so the
    // caller's object must outlive its use here. It is stored even if the set is rejected below.
    set_ = set;
    const parameters& s = *set;
    if (s.useGlobalParSet_b) {
        const SParSet& g = s.GlobalCameraParameters;
        // A global set allows only model 1, while a fixed set also allows model 2. Scales are not
        // checked here because the focal lengths of a global set come from opening ratios.
        bool usable = g.geometricProjectionModel == 1 && g.camZInGpcs_f32 >= 0.1f;
        if (!g.isValid_b) {
            qxInfo(setPrefix, "global par set is selected but it is NOT set valid");
            reject();
            return;
        }
        if (!usable) {
            qxInfo(setPrefix, "global par set is selected and it is set active but it is unusable");
            if (g.geometricProjectionModel != 1) qxInfo(setPrefix, "unknown projection model: ", g.geometricProjectionModel);
            if (g.camZInGpcs_f32 < 0.1f)
                qxInfo(setPrefix, "camera elevation w.r.t. GP too small.", " elevation is: ", g.camZInGpcs_f32,
                       ", but min elevation ", 0.1, " required");
            reject();
            return;
        }
        if (!g.camTiltRollInGpcsIdenticalToAnglesInWcs_b)
            qxInfo(setPrefix, "Ground plane NOT forced to be parallel to WCS (xy- or east/north plane)");
    } else {
        bool modelOk = s.geometricProjectionModel == 1 || s.geometricProjectionModel == 2;
        bool scalesOk = !QXUT::nearZeroF(s.scaleX) && !QXUT::nearZeroF(s.scaleY);
        // Written as "at least 0.1" so that a NaN elevation also makes the set unusable.
        bool usable = modelOk && s.elevation >= 0.1f && scalesOk;
        if (!s.active) {
            qxInfo(setPrefix, "global par set is NOT selected but fixed par set is NOT set active");
            reject();
            return;
        }
        if (!usable) {
            qxInfo(setPrefix, "global par set is NOT selected and fixed par set is set active but it is unusable");
            if (!modelOk) qxInfo(setPrefix, "unknown projection model: ", s.geometricProjectionModel);
            if (!scalesOk) qxInfo(setPrefix, "scales not valid; sx: ", s.scaleX, "   sy: ", s.scaleY);
            if (s.elevation < 0.1f)
                qxInfo(setPrefix, "camera elevation w.r.t. GP too small.", " elevation is: ", s.elevation,
                       ", but min elevation ", 0.1, " required");
            reject();
            return;
        }
        if (!s.camTiltRollInGpcsIdenticalToAnglesInWcs_b)
            qxInfo(setPrefix, "Ground plane NOT forced to be parallel to WCS (xy- or east/north plane)");
        // The shortcut applies only from one fixed set to the next; a switch from a global set
        // recalculates. The comparison needs copy_ rather than set_, because the caller may have
        // edited the same object in place.
        if (refParValid_ && !gblParSetSelected_ && !gblParSetActive_ && fixedSetUnchanged(s)) {
            calibChanged_ = false;
            return;
        }
    }
    refParValid_ = true;
    // Must be set before afterAcceptance(), since updateMDOP_Calibration() picks its parameter
    // source by this flag.
    gblParSetSelected_ = s.useGlobalParSet_b;
    copy_ = s;
    afterAcceptance();
}

void CCameraPoseBase::afterAcceptance() {
    // No image size yet: the accepted set stays marked in refParValid_, and setImageParams()
    // finishes the calibration later.
    if (!imgParValid_) {
        calibChanged_ = calibValid_;
        calibValid_ = gblParSetActive_ = false;
        return;
    }
    fillLutIdentity();
    // Cleared first because activateGlobalParameterSet() returns at once, without recalculating,
    // while the flag is set.
    gblParSetActive_ = false;
    if (!set_->useGlobalParSet_b) {
        // A fixed camera has no moving head, so angles left from an earlier global set are
        // dropped.
        headPan_ = headTilt_ = 0;
        updateMDOP_Calibration(true);
    } else {
        activateGlobalParameterSet();
        // The preset supplies the first head position; without a usable one the calibration stays
        // invalid until updatePtzPosition() brings it.
        if (gblParSetActive_) ptzStep(set_->PtzCameraParametersAtPreset);
    }
}

void CCameraPoseBase::setImageParams(std::int32_t width, std::int32_t height, float sx, float sy) {
    // The product is formed in 64 bits because a size such as 65536 x 65536 does not fit into 32.
    // A zero product catches either side being zero.
    if (std::int64_t(width) * height == 0 || width < 0 || height < 0 || QXUT::nearZeroF(sx * sy)) {
        qxError("CCameraPoseBase::setImageParams(): ", "params value(s) out of spec");
        // With a valid calibration the parameter set is dropped too, so setParameters() has to be
        // called again. A set still waiting for its first image size survives a bad one.
        if (calibValid_) refParValid_ = gblParSetSelected_ = gblParSetActive_ = false;
        calibChanged_ = calibValid_;
        imgParValid_ = calibValid_ = false;
        return;
    }
    bool was = imgParValid_;
    imgParValid_ = true;
    // The stored size counts only if it was valid before this call. After a rejected size the same
    // old values must run through the full path again.
    if (was && width == width_ && height == height_ && sx == pixelScaleX_ && sy == pixelScaleY_) {
        calibChanged_ = false;
        return;
    }
    width_ = width;
    height_ = height;
    widthF_ = float(width);
    heightF_ = float(height);
    pixelScaleX_ = sx;
    pixelScaleY_ = sy;
    if (!set_ || !refParValid_) {
        calibChanged_ = calibValid_;
        calibValid_ = false;
        return;
    }
    afterAcceptance();
}

void CCameraPoseBase::activateGlobalParameterSet() {
    if (!set_) return;
    const SParSet& g = set_->GlobalCameraParameters;
    // Checked again although setParameters() has done so, because set_ points to the caller's
    // object and its content can have changed since.
    if (g.geometricProjectionModel != 1 || g.camZInGpcs_f32 < 0.1f || !g.isValid_b) {
        qxInfo("CCameraPoseBase::activateGlobalParameterSet(): ", "global par set unusable");
        reject();
        return;
    }
    if (gblParSetActive_) return;
    if (!g.camTiltRollInGpcsIdenticalToAnglesInWcs_b)
        qxInfo("CCameraPoseBase::activateGlobalParameterSet(): ",
               "Ground plane NOT forced to be parallel to WCS (xy- or east/north plane)");
    refParValid_ = gblParSetSelected_ = true;
    if (!imgParValid_) {
        calibChanged_ = calibValid_;
        gblParSetActive_ = calibValid_ = false;
        return;
    }
    fillLutIdentity();
    // This full update sets gblParSetActive_ but leaves calibValid_ false; ptzStep() completes the
    // calibration.
    updateMDOP_Calibration(true);
    // Resets the cached position so that the next PTZ step is not compared with one from before
    // the activation.
    ptzCache_ = PtzCameraParameters{};
}

void CCameraPoseBase::updatePtzPosition(const PtzCameraParameters& ptz) { ptzStep(ptz); }

void CCameraPoseBase::ptzStep(const PtzCameraParameters& ptz) {
    if (!gblParSetActive_) {
        calibChanged_ = false;
        return;
    }
    // The ratios are divisors below, so zero or negative values end the calibration instead. The
    // next valid position recalculates even if it equals the cache, since calibValid_ is false by
    // then.
    if (!ptz.valid || ptz.ratioX <= 0 || ptz.ratioY <= 0) {
        ptzCache_ = ptz;
        calibChanged_ = calibValid_;
        calibValid_ = false;
        return;
    }
    if (ptz == ptzCache_ && calibValid_) {
        calibChanged_ = false;
        return;
    }
    ptzCache_ = ptz;
    // The ratio is image size over focal length: a width of 1920 and a ratio of 0.5 give fx_ =
    // 3840 pixels.
    fx_ = widthF_ / ptz.ratioX;
    fy_ = heightF_ / ptz.ratioY;
    headPan_ = ptz.pan;
    headTilt_ = ptz.tilt;
    updateMDOP_Calibration(false);
}

// With updateAll everything is rebuilt from the parameter set. Without it only the head has moved,
// and the step relies on Mref_, Q_, Qwgs_, the elevation and the position left by an earlier full
// update.
void CCameraPoseBase::updateMDOP_Calibration(bool updateAll) {
    if (!set_) return;
    const parameters& s = *set_;
    const SParSet& g = s.GlobalCameraParameters;
    const bool selected = gblParSetSelected_;
    const bool identical =
        selected ? g.camTiltRollInGpcsIdenticalToAnglesInWcs_b : s.camTiltRollInGpcsIdenticalToAnglesInWcs_b;
    const QXMat33 P = matP();
    const float* q = s.cameraOrientationQuat;
    // Four near-zero components mean that no quaternion was given, as zero is not a rotation;
    // otherwise the quaternion takes precedence over the Euler angles.
    bool quat = !(QXUT::nearZeroF(q[0]) && QXUT::nearZeroF(q[1]) && QXUT::nearZeroF(q[2]) && QXUT::nearZeroF(q[3]));

    if (quat) {
        qxWarn(calibPrefix, "'Euler angle' parameters are not used, quaternions are used instead.");
        if (selected) {
            qxError(calibPrefix, "cannot work with quaternions with 'global calibration'");
            reject();
            return;
        }
        double t, r, p;
        eulerFromQuaternion(q, t, r, p);
        pan_ = 0;
        tilt_ = t;
        roll_ = r;
        panWccs_ = p;
        if (identical) {
            tiltWccs_ = tilt_;
            rollWccs_ = -roll_;
            // With identical angles tilt and roll cancel between the ground and world frames,
            // leaving only pan and the quarter turn P.
            gpcsToWccs_ = mul(rotZ(panWccs_), P);
        } else {
            qxError(calibPrefix, "combination of orientation quat with non-identical tilt and roll angles has not been checked yet");
            tiltWccs_ = s.camTiltInWccs_f32;
            rollWccs_ = s.camRollInWccs_f32;
            gpcsToWccs_ = mul(tr(T3(panWccs_, tilt_, roll_)), mul(rotX(roll_), mul(rotY(-tilt_), P)));
        }
        wccsToGpcs_ = tr(gpcsToWccs_);
        head_ = QXUT::identityMat33();
        gpcsToWgs_ = gpcsToWccs_;
        tiltWgs_ = rollWgs_ = panWgs_ = 0;
    } else if (updateAll) {
        double t = selected ? g.camTiltInGpcs_f32 : s.tiltAngle;
        double r = selected ? g.camRollInGpcs_f32 : s.rollAngle;
        tilt_ = t;
        // roll_ has the opposite sign of the roll in the set, matching what decompose() returns
        // for A.
        roll_ = -r;
        pan_ = 0;
        head_ = QXUT::identityMat33();
        QXMat33 A = mul(rotX(-r), rotY(-t));
        // Undoes the head rotation at the reference position. When the head stands there again,
        // T2(headPan_, headTilt_) cancels this factor and the PTZ branch gets back A, that is, the
        // tilt and roll of the set.
        Mref_ = selected ? mul(tr(T2(g.camPanInHgcsForRefGpcs_f32, g.camTiltInHgcsForRefGpcs_f32)), A) : A;
        if (selected) {
            panWccs_ = g.camPanInWccs_f32;
            tiltWccs_ = identical ? g.camTiltInGpcs_f32 : g.camTiltInWccs_f32;
            rollWccs_ = identical ? g.camRollInGpcs_f32 : g.camRollInWccs_f32;
            panWgs_ = g.camPanInWgs84_f32;
            tiltWgs_ = identical ? g.camTiltInGpcs_f32 : g.camTiltInWgs84_f32;
            rollWgs_ = identical ? g.camRollInGpcs_f32 : g.camRollInWgs84_f32;
        } else {
            panWccs_ = s.panAngle;
            tiltWccs_ = identical ? s.tiltAngle : s.camTiltInWccs_f32;
            rollWccs_ = identical ? s.rollAngle : s.camRollInWccs_f32;
            panWgs_ = s.cameraPanWGS84_f32;
            tiltWgs_ = identical ? s.tiltAngle : s.cameraTiltWGS84_f32;
            rollWgs_ = identical ? s.rollAngle : s.cameraRollWGS84_f32;
        }
        QXMat33 headW = selected ? tr(T2(g.camPanInHgcsForWccs_f32, g.camTiltInHgcsForWccs_f32)) : QXUT::identityMat33();
        QXMat33 headG = selected ? tr(T2(g.camPanInHgcsForWgs84_f32, g.camTiltInHgcsForWgs84_f32)) : QXUT::identityMat33();
        // Maps WCCS to GPCS by going through the camera frame. For a fixed set with identical
        // angles Mref_ cancels the tilt and roll of T3, so this becomes P^T Rz(-pan) and the
        // ground plane stays parallel to the world's xy-plane.
        Q_ = mul(tr(P), mul(tr(Mref_), mul(headW, T3(panWccs_, tiltWccs_, rollWccs_))));
        Qwgs_ = mul(tr(P), mul(tr(Mref_), mul(headG, T3(panWgs_, tiltWgs_, rollWgs_))));
        wccsToGpcs_ = Q_;
        gpcsToWccs_ = tr(Q_);
        gpcsToWgs_ = tr(Qwgs_);
    } else {
        // Camera rotation for the current head position. With reference pan 0.1, head pan 0.3 and
        // all tilts and rolls zero, F = Rz(-0.3) Rz(0.1) = Rz(-0.2), so decompose() yields a pan
        // of 0.2.
        QXMat33 F = mul(T2(headPan_, headTilt_), Mref_);
        double p, t, r;
        decompose(F, p, t, r);
        tilt_ = t;
        roll_ = r;
        // The ground frame turns along with the camera: the pan moves into head_, so tilt_ and
        // roll_ alone describe the camera within that frame. updateMDOP_Rotation() depends on
        // this, as it uses no pan.
        head_ = mul(tr(P), mul(rotZ(-p), P));
        wccsToGpcs_ = mul(head_, Q_);
        gpcsToWccs_ = tr(wccsToGpcs_);
        gpcsToWgs_ = tr(mul(head_, Qwgs_));
        double dummy;
        decompose(mul(F, P), pan_, dummy, dummy);
        decompose(mul(F, mul(P, Q_)), panWccs_, tiltWccs_, rollWccs_);
        decompose(mul(F, mul(P, Qwgs_)), panWgs_, tiltWgs_, rollWgs_);
    }

    // Whole turns off first, then one more step: any finite angle ends inside [-pi, pi].
    if (std::fabs(tilt_) > 15.707964)
        qxError(calibPrefix, "tilt angle (", tilt_, " radian) out of 'meaningful' range [-5pi, +5pi]. Check the calibration.");
    if (std::fabs(roll_) > 15.707964)
        qxError(calibPrefix, "roll angle (", roll_, " radian) out of 'meaningful' range [-5pi, +5pi]. Check the calibration.");
    auto wrap = [](double a) {
        if (!std::isfinite(a)) return a;
        // For example 10.0 becomes 3.7168 after fmod, still above pi, and then -2.5664 after the
        // single step.
        if (std::fabs(a) > pi) a = std::fmod(a, 6.2831855);
        if (a > pi) a -= 6.2831855;
        else if (a < -pi) a += 6.2831855;
        return a;
    };
    tilt_ = wrap(tilt_);
    roll_ = wrap(roll_);
    updateTrigCache();

    if (updateAll) {
        elevation_ = selected ? g.camZInGpcs_f32 : s.elevation;
        positionWccs_ = selected ? g.camPositionInWccs_v3f : s.cameraPosition;
        longitude_ = selected ? g.camPosLongitudeInWgs84_ui64 : s.cameraLongitudeWGS84_ui64;
        latitude_ = selected ? g.camPosLatitudeInWgs84_ui64 : s.cameraLatitudeWGS84_ui64;
        heightAboveSea_ = selected ? g.camPosHeightAboveSeaLevelInWgs84_f32 : s.camHeightAbvSeaLvlWGS84_f32;
        // The full 64-bit range stands for one turn, and the signed cast makes the upper half
        // negative (south). 2^61 is 45 degrees and gives invCosLatitude_ = 1.414.
        double lat = double(static_cast<std::int64_t>(latitude_)) * 2 * pi / 18446744073709551616.0;
        double c = std::fabs(std::cos(lat));
        // At a pole the cosine goes to zero, so the factor is capped to keep it finite.
        if (c < 1e-10) {
            qxWarn(calibPrefix, "Check latitude! Are you really close to north or south pole ?");
            invCosLatitude_ = 1e10;
        } else {
            invCosLatitude_ = 1 / c;
        }
    }
    // The GPCS origin is the ground point below the camera, which itself sits at (0, 0,
    // elevation_). With a level ground plane, a camera at height 8 and an elevation of 6, the
    // origin lies at height 2.
    QXVec3 up;
    QXUT::mulMat33Vec3(up, gpcsToWccs_, QXVec3{0, 0, elevation_});
    gpcsOrigin_ = QXUT::sub3(positionWccs_, up);

    if (updateAll) {
        if (selected) {
            // If either ratio is near zero both focal lengths become 1, which avoids dividing by
            // zero. ptzStep() replaces them before the calibration becomes valid.
            fx_ = QXUT::nearZeroF(g.openingRatios_v2f.x) || QXUT::nearZeroF(g.openingRatios_v2f.y) ? 1 : widthF_ / g.openingRatios_v2f.x;
            fy_ = QXUT::nearZeroF(g.openingRatios_v2f.x) || QXUT::nearZeroF(g.openingRatios_v2f.y) ? 1 : heightF_ / g.openingRatios_v2f.y;
            // Pixel centres have integer coordinates, so the middle of a 1920 pixel wide image is
            // 959.5, not 960.
            cx_ = widthF_ * g.princPointOffsetRatio_v2f.x + (widthF_ - 1) / 2;
            cy_ = heightF_ * g.princPointOffsetRatio_v2f.y + (heightF_ - 1) / 2;
            model_ = g.geometricProjectionModel;
        } else {
            fx_ = pixelScaleX_ * s.scaleX;
            fy_ = pixelScaleY_ * s.scaleY;
            cx_ = pixelScaleX_ * s.principalPointOffsetX + (widthF_ - 1) / 2;
            cy_ = pixelScaleY_ * s.principalPointOffsetY + (heightF_ - 1) / 2;
            model_ = s.geometricProjectionModel;
        }
    }
    fxByFy_ = fx_ / fy_;
    fyByFx_ = fy_ / fx_;

    if (model_ == 1) {
        updateMDOP_K();
        updateMDOP_Rotation();
        QXUT::mulMat33(KR_, K_, R_);
        if (std::fabs(QXUT::detMat33(KR_)) >= 1.1920929e-07f) QXUT::invMat33(KRinv_, KR_);
        for (int r = 0; r < 3; ++r) {
            H_.m[r][0] = KR_.m[r][0];
            H_.m[r][1] = KR_.m[r][1];
            // A ground point (x, y, 0) is (x, y, -elevation_) as seen from the camera, so the
            // third column carries the height and H_ can be applied to (x, y, 1). The 4x4 matrix
            // does the same for points with a z of their own.
            H_.m[r][2] = -elevation_ * KR_.m[r][2];
            for (int c = 0; c < 3; ++c) groundToImage44_[r * 4 + c] = KR_.m[r][c];
            groundToImage44_[r * 4 + 3] = -elevation_ * KR_.m[r][2];
        }
        groundToImage44_[12] = groundToImage44_[13] = groundToImage44_[14] = 0;
        groundToImage44_[15] = 1;
        if (std::fabs(QXUT::detMat33(H_)) >= 1.1920929e-07f) QXUT::invMat33(Hinv_, H_);
        rU_ = 1e10f;
        rU2_ = 1e20f;
        maxViewTan_ = 1e10f / fx_;
        viewAngle_ = std::atan(maxViewTan_);
    } else if (model_ == 2) {
        viewAngle_ = float(pi);
        // In model 2 the image radius grows linearly with the viewing angle, so pi marks the
        // largest radius.
        rU_ = float(fx_ * pi);
        rU2_ = rU_ * rU_;
    } else {
        rU_ = rU2_ = 1;
        qxError(calibPrefix, "unknown projection model");
    }
    // Distance from the principal point to the farthest image corner, with y scaled to x pixels. A
    // centred 1920 x 1080 image with equal focal lengths gives about 1100.8.
    float mx = std::max(cx_, widthF_ - 1 - cx_), my = std::max(cy_, heightF_ - 1 - cy_) * fxByFy_;
    rMax_ = std::sqrt(mx * mx + my * my);
    if (selected) updateMDOP_RadialDistortion(0, 0);
    else updateMDOP_RadialDistortion(s.radialDistortionK1, s.radialDistortionK2);
    // Must precede updateMDOP_GroundplaneRect(), which reads horizonRow_ and horizonSlope_.
    updateMDOP_Horizon();
    if (model_ == 1) updateMDOP_GroundplaneRect();

    // The matrices are in place, but the focal lengths and the head position are still
    // provisional, so the result is not declared valid before a PTZ step.
    if (updateAll && selected) {
        gblParSetActive_ = true;
        calibChanged_ = calibValid_;
        calibValid_ = false;
    } else {
        calibChanged_ = true;
        calibValid_ = true;
    }
    if (!lutValid_) calibValid_ = false;
}

void CCameraPoseBase::updateMDOP_K() {
    K_ = QXMat33{};
    K_.m[0][0] = fx_;
    K_.m[0][2] = cx_;
    K_.m[1][1] = fy_;
    K_.m[1][2] = cy_;
    K_.m[2][2] = 1;
    if (std::fabs(QXUT::detMat33(K_)) < 1.1920929e-07f) qxError("updateMDOP_K: Matrix K is singular!");
    else QXUT::invMat33(Kinv_, K_);
}

void CCameraPoseBase::updateMDOP_Rotation() {
    // R = Rz(roll) Rx(tilt + pi/2) in 64-bit floats.
    double a = tilt_ + pi / 2, ca = std::cos(a), sa = std::sin(a), cr = std::cos(roll_), sr = std::sin(roll_);
    // With tilt and roll zero this sends ground y to depth and ground -z to image y. A ground
    // point 10 ahead of a camera at height 5 becomes (0, 5, 10) and lands fy_ * 0.5 below cy_.
    // Positive tilt looks down.
    double r[3][3] = {{cr, -sr * ca, sr * sa}, {sr, cr * ca, -cr * sa}, {0, sa, ca}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R_.m[i][j] = float(r[i][j]);
            // The inverse of a rotation is its transpose, so no numeric inversion is needed.
            Rinv_.m[j][i] = float(r[i][j]);
        }
}

void CCameraPoseBase::updateMDOP_Horizon() {
    if (model_ == 1) {
        // Row of the horizon at column cx_. With cy_ = 539.5, fy_ = 1000, tilt 0.1 and no roll it
        // is about 439.2, so looking down moves the horizon up.
        horizonRow_ = float(cy_ - tanTilt_ * fy_ * invCosRoll_);
        horizonSlope_ = float(tanRoll_ * fy_ / fx_);
        // Both bands share the edge l and reach out to +-g. Quadrants 2 and 3 swap the side of l
        // on which each band lies, and Lo stays the lower bound.
        double g = double{fx_} * 1e10, l = -double{fx_} * tanTilt_;
        switch (tiltQuadrant_) {
        case 1:
        case 4:
            bandAboveLo_ = float(l), bandAboveHi_ = float(g), bandBelowLo_ = float(-g), bandBelowHi_ = float(l);
            break;
        case 2:
        case 3:
            bandAboveLo_ = float(-g), bandAboveHi_ = float(l), bandBelowLo_ = float(l), bandBelowHi_ = float(g);
            break;
        default:
            qxError(horizonPrefix, "tilt angle [radian] out of range: ", tilt_);
            bandAboveLo_ = bandAboveHi_ = bandBelowLo_ = bandBelowHi_ = 0;
        }
        if (bandAboveLo_ > bandAboveHi_)
            qxError(horizonPrefix, "horizon curve's bottom (", bandAboveHi_, ") ", "is smaller its top (", bandAboveLo_, ")");
    } else if (model_ == 2) {
        double e;
        // A huge tangent is replaced by its limit, fy_ * pi / 2, with the sign of the product
        // tanTilt_ * invCosRoll_. This keeps the product itself from overflowing or becoming NaN.
        if (std::fabs(tanTilt_) <= 1e-6) e = 0;
        else if (std::fabs(tanTilt_) >= 1e10 || std::fabs(invCosRoll_) >= 1e10)
            e = (tanTilt_ < 0 ? -1 : 1) * (invCosRoll_ < 0 ? -1 : 1) * fy_ * pi / 2;
        else e = std::atan(tanTilt_ * invCosRoll_) * fy_;
        horizonRow_ = float(cy_ - e);
        horizonSlope_ = 0;
        bandAboveLo_ = bandAboveHi_ = bandBelowLo_ = bandBelowHi_ = 0;
    } else {
        horizonRow_ = cy_;
        horizonSlope_ = 0;
        bandAboveLo_ = bandAboveHi_ = bandBelowLo_ = bandBelowHi_ = 0;
        qxError(horizonPrefix, "unknown camera projection model!");
    }
}

void CCameraPoseBase::updateMDOP_GroundplaneRect() {
    // Finds the part of the image showing ground from its corners and the horizon's border
    // crossings. For 1920 x 1080, a horizon row of 269.75 and no slope, the line is y' = 0.25 in
    // unit coordinates. The two lower corners are ground, the crossings round to row 270, and the
    // rectangle is (0, 270, 1920, 810). The maximum with 1 avoids dividing by zero for images one
    // pixel wide or high.
    const double W1 = std::max(1, width_ - 1), H1 = std::max(1, height_ - 1);
    horizonBorder_[0] = horizonBorder_[1] = QXPoint{-1, -1};
    horizonBorderCount_ = 0;
    const double nf = std::max({1.0, double{fx_} / W1, double{fy_} / H1});
    const double tiny = pi / 2 - 0.9999999 * std::atan(3.4028235e38 / (nf * 1e18));
    const double off = std::fabs(tiltAbs_ - pi / 2);
    // Corners of the unit square standing for the image.
    const double cornersX[4] = {0, 1, 1, 0}, cornersY[4] = {0, 0, 1, 1};
    bool ground[4];
    double pts[2][2];
    int n = 0;
    // Looking almost straight down or up there is no usable horizon line, so the sign of the tilt
    // decides for the whole image. For ordinary focal lengths tiny is about 1.6e-7 radians.
    if (off <= 0.0017453294 && off <= tiny) {
        bool all = tilt_ > 0;
        for (bool& g : ground) g = all;
    } else {
        // Horizon in unit coordinates: y' = a + b x', from the row at cx and the slope.
        double b = double{horizonSlope_} * W1 / H1;
        double a = (double{horizonRow_} - double{horizonSlope_} * cx_) / H1;
        // Normal (-b, 1) points towards larger y (below the horizon); flipped when looking beyond the vertical.
        double nx = -b, ny = 1, c = a;
        double len = std::hypot(nx, ny);
        nx /= len, ny /= len, c /= len;
        if (tiltAbs_ > pi / 2) nx = -nx, ny = -ny, c = -c;
        auto side = [&](double x, double y) { return nx * x + ny * y - c; };
        for (int i = 0; i < 4; ++i) ground[i] = side(cornersX[i], cornersY[i]) >= 0;
        // After normalising, |c| is the line's distance from corner (0, 0). The farthest point of
        // the unit square is 1.414 away, so a line beyond 2 cannot cross it.
        if (std::fabs(c) <= 2) {
            const double snap = 1.0 / 32768, same = 1.0 / 16384;
            auto add = [&](double x, double y) {
                // Snapping keeps a crossing that rounding has put just outside a corner, such as
                // -0.00001. The line then meets two sides at that same corner, and the comparison
                // with "same" drops the duplicate.
                auto s = [&](double v) { return std::fabs(v) <= snap ? 0.0 : (std::fabs(v - 1) <= snap ? 1.0 : v); };
                x = s(x), y = s(y);
                if (x < 0 || x > 1 || y < 0 || y > 1 || n >= 2) return;
                for (int k = 0; k < n; ++k)
                    if (std::fabs(pts[k][0] - x) <= same && std::fabs(pts[k][1] - y) <= same) return;
                pts[n][0] = x, pts[n][1] = y, ++n;
            };
            // A line almost parallel to two sides is intersected only with the other two, as the
            // divisor for the parallel ones would be close to zero.
            bool nearlyHorizontal = std::fabs(nx) < std::fabs(ny) / 131072;
            bool nearlyVertical = std::fabs(ny) < std::fabs(nx) / 131072;
            if (!nearlyVertical) {
                add(0, c / ny);
                add(1, (c - nx) / ny);
            }
            if (!nearlyHorizontal) {
                add(c / nx, 0);
                add((c - ny) / nx, 1);
            }
        }
    }
    // Starts as an inverted, empty box, so x1 is still -1 afterwards if neither a corner nor a
    // crossing widened it.
    std::int32_t x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    auto widen = [&](std::int32_t x, std::int32_t y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    };
    for (int i = 0; i < 4; ++i)
        if (ground[i]) widen(roundHalfAway(cornersX[i] * W1), roundHalfAway(cornersY[i] * H1));
    for (int k = 0; k < n; ++k) {
        QXPoint p{roundHalfAway(pts[k][0] * W1), roundHalfAway(pts[k][1] * H1)};
        if (!isOnImageBorder(p, width_, height_)) qxWarn("error computing GP rect");
        horizonBorder_[k] = p;
        widen(p.x, p.y);
    }
    // Both entries hold a usable point even when the horizon only touches a corner; the count
    // remains 1.
    if (n == 1) horizonBorder_[1] = horizonBorder_[0];
    horizonBorderCount_ = n;
    if (x1 < 0) {
        groundRect_ = QXRect{};
        return;
    }
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width_ - 1), y1 = std::min(y1, height_ - 1);
    // Both edges are inclusive, hence the + 1.
    groundRect_ = QXRect{x0, y0, std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1};
}

void CCameraPoseBase::getHorizonBorderPoints(QXPoint out[2], int& count) const {
    // The stored points can exist while a global set still waits for its PTZ step, or can remain
    // from an earlier model 1 calibration, so both conditions are checked before handing them out.
    if (calibValid_ && model_ == 1) {
        out[0] = horizonBorder_[0];
        out[1] = horizonBorder_[1];
        count = horizonBorderCount_;
        return;
    }
    out[0] = out[1] = QXPoint{-1, -1};
    count = 0;
}

void CCameraPoseBase::printStatus(const std::string& prefix) const {
    qxInfo(prefix, "calib valid:          ", int(calibValid_));
    qxInfo(prefix, "calib changed:        ", int(calibChanged_));
    qxInfo(prefix, "gbl par set active:   ", int(gblParSetActive_));
    qxInfo(prefix, "gbl par set selected: ", int(gblParSetSelected_));
    qxInfo(prefix, "ref par valid:        ", int(refParValid_));
    qxInfo(prefix, "img par valid:        ", int(imgParValid_));
    // set_ is null until setParameters() has received a set.
    if (set_) {
        qxInfo(prefix, "fixed  par valid:     ", int(set_->active));
        qxInfo(prefix, "global par valid:     ", int(set_->GlobalCameraParameters.isValid_b));
    }
}

void CCameraPoseBase::printStatusOnEntry(const std::string& prefix) const {
    qxInfo(prefix, "entered this method");
    printStatus(prefix);
}

void CCameraPoseBase::printStatusOnReturn(const std::string& prefix) const {
    printStatus(prefix);
    qxInfo(prefix, "going to return from this method\n");
}

void CCameraPoseBase::printMatrix33(const std::string& title, const QXMat33& m) {
    qxInfo(title);
    for (const auto& row : m.m) qxInfo(row[0], "   ", row[1], "   ", row[2], "\n");
}

void CCameraPoseBase::gpcsToWccs(QXVec3& out, const QXVec3& p) const {
    // The rotated point goes through a local, so out may be the same object as p.
    QXVec3 r;
    QXUT::mulMat33Vec3(r, gpcsToWccs_, p);
    out = QXUT::add3(r, gpcsOrigin_);
}

void CCameraPoseBase::groundPointToWccs(QXVec3& out, const QXVec2& p) const { gpcsToWccs(out, QXVec3{p.x, p.y, 0}); }

void CCameraPoseBase::wccsToGpcs(QXVec3& out, const QXVec3& p) const {
    // Inverse of gpcsToWccs(): the origin has to be subtracted before the rotation.
    QXUT::mulMat33Vec3(out, wccsToGpcs_, QXUT::sub3(p, gpcsOrigin_));
}

void CCameraPoseBase::gpcsToWgs84OffsetWithHead(QXVec3& out, const QXVec3& p, double& east, double& north) const {
    QXVec3 h;
    // gpcsToWgs_ contains the inverse of head_ after a PTZ step, so this rotation cancels it. The
    // point is therefore read in the ground frame of the reference position, not the one turned
    // with the head.
    QXUT::mulMat33Vec3(h, head_, p);
    gpcsToWgs84Offset(out, h, east, north);
}

void CCameraPoseBase::gpcsToWgs84Offset(QXVec3& out, const QXVec3& p, double& east, double& north) const {
    QXUT::mulMat33Vec3(out, gpcsToWgs_, p);
    // out is an offset from the GPCS origin, since no position is added. Circles of latitude
    // shrink towards the poles, so a metre east covers more longitude there: at 60 degrees the
    // factor is 2.
    east = double{out.x} * wgs84UnitsPerMetre * invCosLatitude_;
    north = double{out.y} * wgs84UnitsPerMetre;
}

}  // namespace QXSD
