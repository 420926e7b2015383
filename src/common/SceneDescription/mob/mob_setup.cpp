// The set-up computation of the scene description: side of the ship, patches,
// the two poses from the vanishing point, corrections, shapes and intervals.
#include "common/SceneDescription/mob/mob_base.h"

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
constexpr const char* setPrefix = "method 'CMobBase::setParameters()': ";
constexpr const char* sidePrefix = "method 'CMobBase::computeCamPosRelativeToLocalShipBorder()': ";
constexpr const char* shapePrefix = "CMobBase::extractShapesOfShipBorderPatches: Patch ";
constexpr const char* basicMissing = "MOB: BASIC SETUP DATA NOT AVAILABLE -> DEACTIVATE MOB PROCESSING!";

// The passive rotations of the ship-plane pose.
QXMat33 passiveY(double t) {
    // Only the elements that can differ from zero are written here and in the two functions below,
    // so QXMat33 has to start out zeroed.
    QXMat33 m;
    float c = float(std::cos(t)), s = float(std::sin(t));
    m.m[0][0] = c, m.m[0][2] = -s, m.m[1][1] = 1, m.m[2][0] = s, m.m[2][2] = c;
    return m;
}
QXMat33 passiveZ(double p) {
    QXMat33 m;
    float c = float(std::cos(p)), s = float(std::sin(p));
    m.m[0][0] = c, m.m[0][1] = s, m.m[1][0] = -s, m.m[1][1] = c, m.m[2][2] = 1;
    return m;
}
QXMat33 passiveX(double a) {
    QXMat33 m;
    float c = float(std::cos(a)), s = float(std::sin(a));
    m.m[0][0] = 1, m.m[1][1] = c, m.m[1][2] = s, m.m[2][1] = -s, m.m[2][2] = c;
    return m;
}

// Builds a parameter set that carries its own values and does not draw on the global set. Angles
// are in radians. The elevation is passed apart from the position because it is the distance to
// the plane in question: the water pose gets the height above water, the ship pose the distance
// from the border plane.
CCameraPoseBase::parameters fixedSet(double tilt, double roll, double pan, QXVec3 position, float elevation, float fx,
                                     float fy, float k1, float k2) {
    CCameraPoseBase::parameters s;
    s.useGlobalParSet_b = false;
    s.active = true;
    s.tiltAngle = tilt;
    s.rollAngle = roll;
    s.panAngle = pan;
    s.cameraPosition = position;
    s.elevation = elevation;
    s.scaleX = fx;
    s.scaleY = fy;
    s.geometricProjectionModel = 1;
    s.radialDistortionK1 = k1;
    s.radialDistortionK2 = k2;
    return s;
}
}  // namespace

// Decides the side by comparing the pixels of bit 0, which is patch 0, in the left and right
// halves of the mask. Returns 2 for a ship on the left, 1 for the right and 0 when undecided. With
// an odd width the middle column counts as right.
std::int32_t CMobBase::computeCamPosRelativeToLocalShipBorder(const QXImageView& m) {
    if (m.width > 32767 || m.height > 32767 || m.width < 100 || m.height < 100 || !m.data) {
        qxWarn(sidePrefix, "image size not appropriate");
        return 0;
    }
    std::uint32_t left = 0, right = 0;
    const std::int32_t half = m.width / 2;
    for (std::int32_t y = 0; y < m.height; ++y) {
        const std::uint8_t* row = m.data + std::ptrdiff_t(y) * m.stride;
        for (std::int32_t x = 0; x < m.width; ++x)
            if (row[x] & 1) (x < half ? left : right)++;
    }
    // Five percent of the image serves both as the least ship area and as the least difference
    // between the halves. At 320 x 240 it is 3840 pixels: 5000 left and 1000 right differ by 4000
    // and give 2, while 5000 and 2000 differ by only 3000 and give 0.
    const std::uint32_t threshold = std::uint32_t(m.width) * std::uint32_t(m.height) / 20;
    if (left + right < threshold) {
        qxInfo(sidePrefix, "not enough ship pel");
        return 0;
    }
    // The counters are unsigned, so the smaller is taken from the larger; a plain left - right
    // would wrap round to a huge value.
    std::uint32_t diff = left > right ? left - right : right - left;
    if (diff >= threshold) {
        if (right < left) {
            qxInfo("MOB: Ship mask on the left found!");
            return 2;
        }
        qxInfo("MOB: Ship mask on the right found!");
        return 1;
    }
    qxInfo(sidePrefix, "pelCntDif too small");
    return 0;
}

// Returns the position of the highest used bit plus one, not the number of bits in use. A mask
// using bits 0 and 2 gives 3 and logs one error for the gap at bit 1. A mask without data or
// without set pixels gives 0.
std::int32_t CMobBase::countUsedBitLayers(const QXImageView& m, int layers) {
    layers = std::clamp(layers, 0, 8);
    std::uint8_t seen = 0;
    for (std::int32_t y = 0; y < m.height && m.data; ++y) {
        const std::uint8_t* row = m.data + std::ptrdiff_t(y) * m.stride;
        for (std::int32_t x = 0; x < m.width; ++x) seen |= row[x];
    }
    std::int32_t count = 0;
    for (int i = 0; i < layers; ++i)
        if (seen & (1u << i)) count = i + 1;
    for (int i = 0; i < count; ++i)
        if (!(seen & (1u << i))) qxError("method 'countUsedBitLayers()': unused layers must only occur AFTER all used layers");
    return count;
}

// Patch 0 alone decides whether the basic set-up is valid; bad shapes in other patches do not stop
// processing. No calibration is needed, which is why the 2D fallbacks in setParameters() end here
// too. With no patches the flag keeps its previous value.
void CMobBase::shapeStep() {
    extractShapesOfShipBorderPatches();
    if (patchCount_ > 0) basicSetupValid_ = patches_[0].shapeValid && side_ != 0;
}

// Runs in a fixed order: mask, side, patches, angles, poses, patch offsets, shapes, each step
// using the results of those before it. The flag c permits moving a camera or patch that lies too
// close to its plane. An early return leaves the later steps undone, so callers have to check
// isBasicSetupValid() afterwards.
void CMobBase::setParameters(const parameters* P, bool c) {
    reset();
    if (!initialized_) {
        qxError(setPrefix, "instance not init'd");
        return;
    }
    if (!P) {
        qxError(setPrefix, "f_parP is 0-pointer");
        return;
    }
    // Only the pointer is kept, so the record has to outlive its use by this object.
    params_ = P;
    // The limit can shorten the range but not extend it past 200 m. A NaN fails the comparison and
    // gives 200 as well.
    maxDetectionDistance_ = !P->detDistMaxIsValid_b ? 200.0f : (P->detDistMax_f32 < 200 ? P->detDistMax_f32 : 200.0f);
    qxInfo("MOB: max detection distance [m]: ", maxDetectionDistance_);
    if (P->patchCnt_ui32 == 0) {
        qxWarn("MOB: No patches defined -> stop setup!");
        qxWarn(basicMissing);
        return;
    }
    // From here on all pixel coordinates refer to the resolution of mask_, not to that of the
    // image passed in. The side is computed from the scaled copy, so this has to come first.
    QXIM::scaleNearestNeighbor(P->patchMaskParImgRes_imgViewUi8, mask_);
    side_ = computeCamPosRelativeToLocalShipBorder(mask_);
    if (side_ == 0) {
        qxWarn("MOB: cam position relativ to ship border cannot be computed!");
        qxWarn(basicMissing);
        return;
    }
    // The patch array, the parameter arrays and the mask bits all end at eight. Surplus patches
    // are dropped and reported below, and the set-up goes on with the first eight.
    const int n = int(std::min<std::uint32_t>(P->patchCnt_ui32, maxPatches));
    for (int i = 0; i < n; ++i) {
        patches_[i] = ShipBorderPatch{};
        patches_[i].index = i;
        patches_[i].orientation = P->patchOrientation[i];
        patches_[i].offset = P->patchOffset_f32[i];
    }
    patchCount_ = n;
    qxInfo("MOB: Loaded number of ship surfaces: ", patchCount_);
    if (P->patchCnt_ui32 > maxPatches) qxError(setPrefix, "patch count to large");
    // A mismatch is only logged. The comparison uses the requested count, so nine requested
    // patches trigger this error as well as the one above.
    if (std::uint32_t(countUsedBitLayers(mask_, maxPatches)) != P->patchCnt_ui32)
        qxError(setPrefix, "patch count mismatch between patchMaskImg and other params");

    // The poses need all five calibration inputs. If one is missing, the outlines are still taken
    // from the mask, which is enough for 2D operation provided patch 0 has a valid shape.
    if (!(P->calElVanishingPntNormalizedIsValid_b && P->calParCamHeightAboveWaterPlaneIsValid_b &&
          P->calParCamDistanceFromLocalShipBorderPlaneIsValid_b && P->calParOpeningRatiosAreValid_b &&
          P->calParRectificationCoeffsAreValid_b)) {
        qxWarn("MOB: MISSING OR INVALID CALIBRATION INFO!");
        shapeStep();
        if (basicSetupValid_) {
            qxInfo("MOB: CALIBRATION DATA NOT COMPLETE -> USE 2D MOB");
            return;
        }
        qxWarn(basicMissing);
        return;
    }

    const float W = float(mask_.width), H = float(mask_.height);
    // An opening ratio is image size divided by focal length, so a width of 640 px with a ratio of
    // 1.6 gives 400 px.
    const float fx = W / P->calParOpeningRatios_v2f.x, fy = H / P->calParOpeningRatios_v2f.y;
    focalLength_ = (fx + fy) / 2;
    const float distinction = std::fabs(1 - fx / fy);
    if (distinction >= 0.01f)
        qxWarn("MOB: !!! problematic: opening ratios are not similar enough !!!\n", "            !!! Distinction is: ",
               distinction, " !!!");
    const float vx = W * P->calElVanishingPntNormalized_v2f.x, vy = H * P->calElVanishingPntNormalized_v2f.y;
    const float K1 = P->calParRectificationCoeffK1_f32, K2 = P->calParRectificationCoeffK2_f32;
    qxInfo("   fx [px]: ", fx, "   fy [px]: ", fy);
    qxInfo("   Focal length [px]: ", focalLength_);
    qxInfo("   img dims [px]: dimX: ", mask_.width, ",  dim:Y ", mask_.height);
    qxInfo("   opening ratios: X: ", P->calParOpeningRatios_v2f.x, ",  Y: ", P->calParOpeningRatios_v2f.y);
    qxInfo("   rectification coeff: k1: ", K1, ",  k2: ", K2);
    qxInfo("   vanishing point [px] in (distorted) VA low res image cs: x: ", vx, ",  y: ", vy);

    // Ratios that are not finite and positive give no usable focal length.
    const bool focalUsable = std::isfinite(fx) && std::isfinite(fy) && fx > 0 && fy > 0;
    // Temporary pose used only to undistort image points. Its angles are zero because tilt and pan
    // are not known yet: they are derived below from the vanishing point it undistorts.
    CCameraPose rectification;
    CCameraPoseBase::parameters rectSet = fixedSet(0, 0, 0, QXVec3{0, 0, 10}, 10, fx, fy, K1, K2);
    rectification.setImageParams(mask_.width, mask_.height, 1.0f, 1.0f);
    if (focalUsable) rectification.setParameters(&rectSet);
    if (!focalUsable || !rectification.isCalibValid()) {
        qxWarn("MOB: cannot compute vanishing point in rectified image");
        shapeStep();
        if (basicSetupValid_) {
            qxInfo("MOB/CALIB: CANNOT COMPUTE RECTIFICATION LUT -> USE 2D MOB");
            return;
        }
        qxWarn(basicMissing);
        return;
    }
    // The vanishing point is given in the distorted image, but the arctangent formulas below hold
    // only for an ideal pinhole image, so it has to be undistorted first. The two border points
    // serve the opening angles.
    QXVec2 u, ex, ey;
    rectification.calcUndistortedImageCoord(u, QXVec2{vx, vy});
    rectification.calcUndistortedImageCoord(ex, QXVec2{0, H / 2});
    rectification.calcUndistortedImageCoord(ey, QXVec2{W / 2, 0});
    // The factor is 2 * 180 / pi: it doubles the half angle and converts it to degrees. With fx
    // 400 and a border 320 px from the centre, atan(0.8) gives about 77.3 degrees. Both angles are
    // only logged.
    const float angleH = 114.59156f * std::atan((W / 2 - ex.x) / fx);
    const float angleV = 114.59156f * std::atan((H / 2 - ey.y) / fy);
    qxInfo("   vanishing point [px] in (rectified) VA low res img cs: x: ", u.x, ", y: ", u.y);
    qxInfo("   opening angles [deg]: horizontal: ", angleH, ", vertical: ", angleV);
    qxInfo("MOB: going to finish calibration:");

    // The image centre is taken as the principal point. With fx 400, a vanishing point 40 px right
    // of the centre gives a pan of atan(0.1), about 5.7 degrees. Image y grows downwards, hence
    // the minus in the tilt: a point above the centre gives a positive tilt.
    pan_ = std::atan((u.x - W / 2) / fx);
    tilt_ = std::atan(-(u.y - H / 2) / fy);
    qxInfo("   Tilt [deg]: ", float(tilt_ * 180 / pi), ", Pan [deg]: ", float(pan_ * 180 / pi));

    const float given = P->calParCamDistanceFromLocalShipBorderPlane_f32;
    float E = given;
    // Keeps the camera at least 1 m from the border plane and preserves the sign: 0.4 becomes 1,
    // -0.3 becomes -1, and 0 counts as positive. The change is carried over to the vertical
    // patches further down.
    if (c && std::fabs(E) < 1) {
        E = E < 0 ? -1.0f : 1.0f;
        qxInfo("   CORRECT CAMERA DISTANCE FROM SHIP BORDER from ", given, " to ", E);
    }
    // The y axis is mirrored for a ship on the left; extractShapesOfShipBorderPatches() applies
    // the same sign to vertical patches, and the two have to stay in step.
    const float Yc = side_ == 2 ? -E : E;
    const float Zc = P->calParCamHeightAboveWaterPlane_f32;
    qxInfo("   cam position in local ship cs [m]. x: ", 0, "  y:", Yc, "  z:", Zc);

    waterParams_ = fixedSet(tilt_, 0, pan_, QXVec3{0, Yc, Zc}, Zc, fx, fy, K1, K2);
    waterParams_.camTiltRollInGpcsIdenticalToAnglesInWcs_b = false;
    waterParams_.camTiltInWccs_f32 = tilt_;
    waterParams_.camRollInWccs_f32 = 0;
    waterPose_.setParameters(&waterParams_);

    // Orientation of the camera relative to the ship-border plane: a quarter turn about x, its
    // sign set by the side, swaps the water plane for the border plane, then pan and tilt follow.
    // The last factor stands for zero roll and changes nothing. M is result and operand at once,
    // so mulMat33 has to allow that.
    QXMat33 M;
    QXUT::mulMat33(M, passiveZ(pan_), passiveX(side_ == 2 ? -pi / 2 : pi / 2));
    QXUT::mulMat33(M, passiveY(tilt_), M);
    QXUT::mulMat33(M, passiveX(0), M);
    // Reads tilt and roll back from the third column of M. The clamp keeps rounding just beyond 1
    // from turning asin into NaN. At a tilt of 90 degrees both atan2 arguments vanish and roll is
    // undefined, so 0 is used. With pan and tilt zero the result is tilt 0 and roll 90 degrees, or
    // -90 for a ship on the left.
    const double tiltShip = std::asin(std::clamp(double{-M.m[0][2]}, -1.0, 1.0));
    const double rollShip =
        std::fabs(std::fabs(tiltShip) - pi / 2) < 0.00011920929 ? 0.0 : std::atan2(double{M.m[1][2]}, double{M.m[2][2]});
    shipParams_ = fixedSet(tiltShip, rollShip, pan_, QXVec3{0, Yc, Zc}, E, fx, fy, K1, K2);
    shipParams_.camTiltRollInGpcsIdenticalToAnglesInWcs_b = false;
    shipParams_.camTiltInWccs_f32 = tilt_;
    shipParams_.camRollInWccs_f32 = 0;
    shipPose_.setParameters(&shipParams_);

    if (shipPose_.isCalibValid()) qxInfo("MOB: Calibration to ship plane successful!");
    else qxWarn("MOB: Calibration to ship plane NOT successful!");
    if (waterPose_.isCalibValid()) qxInfo("MOB: Calibration to water plane successful!");
    else qxWarn("MOB: Calibration to water plane NOT successful!");

    // Shift made by the distance correction, zero without one. Adding it to vertical patches keeps
    // their distance to the camera: moving the camera from 0.4 to 1 shifts a patch at 2 to 2.6,
    // still 1.6 away.
    const float D = E - given;
    for (int i = 0; i < patchCount_; ++i) {
        ShipBorderPatch& p = patches_[i];
        float w = 0;
        if (p.orientation == 1) {
            // For a horizontal patch the offset is a height above water, so w is its height
            // relative to the camera. With the camera at 20 m, a patch at 19.8 m is moved to 19.5
            // m, staying on its own side.
            w = p.offset - Zc;
            if (c && std::fabs(w) < 0.5f) {
                p.offset = w < 0 ? Zc - 0.5f : Zc + 0.5f;
                qxInfo("MOB: Patch ", i, ": TOO CLOSE TO CAMERA! Corrected to ", p.offset);
            }
        } else if (p.orientation == 2) {
            p.offset += D;
            // Patch 0 is the border plane itself, the origin of y, so its offset is zero whatever
            // was supplied.
            if (i == 0) p.offset = 0;
            qxInfo("MOB: vertical patch ", i, ": final offset: ", p.offset);
            w = p.offset - E;
            if (c && std::fabs(w) < 0.5f) {
                p.offset = E - 0.5f;
                qxInfo("MOB: Patch ", i, ": TOO CLOSE TO CAMERA! Corrected to ", p.offset);
            }
        }
        qxInfo("MOB: Patch ", i, ": Dist to cam: ", std::fabs(w));
        // Provisional: the extraction projects only patches carrying this flag and withdraws it if
        // no usable 3D interval results. The offsets also have to be final by then, since they
        // define the planes projected on.
        p.calibrationValid = 1;
    }

    shapeStep();
    if (basicSetupValid_) {
        if (isCalibrationValid()) qxInfo("MOB: CALIBRATION VALID -> ACTIVATE 3D MOB");
        else qxInfo("MOB: CALIBRATION NOT VALID -> USE 2D MOB");
    } else {
        qxWarn("MOB: final status check");
        qxWarn(basicMissing);
    }
    qxInfo();
}

// One pass over the mask gathers bounding boxes, outline tables and, when both poses are valid,
// the 3D extents; a second loop checks and limits them. Without valid poses the 2D shapes are
// still produced.
void CMobBase::extractShapesOfShipBorderPatches() {
    const bool attempt3D = params_ && waterPose_.isCalibValid() && shipPose_.isCalibValid() && side_ != 0;
    const std::int32_t W = mask_.width, H = mask_.height;
    // Collects the lowest height among the horizontal patches and the vertical ones other than
    // patch 0. It later becomes the lower height limit of patch 0; if nothing lowers it, the range
    // check there replaces it with 4.
    float m = 10000;
    std::int32_t bx0[maxPatches], by0[maxPatches], bx1[maxPatches], by1[maxPatches];
    int rowFirst[maxPatches], rowLast[maxPatches], colFirst[maxPatches], colLast[maxPatches];
    for (int k = 0; k < patchCount_; ++k) {
        ShipBorderPatch& p = patches_[k];
        p.shapeValid = 0;
        // Minima start at the image size and maxima at 0, so a bin that meets no pixel keeps its
        // minimum above its maximum.
        std::fill(std::begin(p.rowMinX), std::end(p.rowMinX), std::uint16_t(W));
        std::fill(std::begin(p.rowMaxX), std::end(p.rowMaxX), std::uint16_t(0));
        std::fill(std::begin(p.colMinY), std::end(p.colMinY), std::uint16_t(H));
        std::fill(std::begin(p.colMaxY), std::end(p.colMaxY), std::uint16_t(0));
        if (p.orientation == 1) {
            // The plane's known coordinate is fixed in both ends of the interval; the other two
            // start inverted, so an interval that no pixel fills is recognised as invalid below.
            p.intervalMin = {10000, 10000, p.offset};
            p.intervalMax = {-10000, -10000, p.offset};
            m = std::min(m, p.offset);
        } else {
            float y = side_ == 2 ? -p.offset : p.offset;
            p.intervalMin = {10000, y, 10000};
            p.intervalMax = {-10000, y, -10000};
        }
        bx0[k] = W, by0[k] = H, bx1[k] = -1, by1[k] = -1;
        rowFirst[k] = colFirst[k] = bins, rowLast[k] = colLast[k] = -1;
    }
    for (std::int32_t y = 0; y < H && mask_.data; ++y) {
        const std::uint8_t* row = mask_.data + std::ptrdiff_t(y) * mask_.stride;
        const int rb = getRowBin(y);
        // The tables sample just one row and one column per bin, at its centre, whereas the
        // bounding box takes in every pixel of the patch.
        const bool centreRow = y == getRowBinCentre(rb);
        for (std::int32_t x = 0; x < W; ++x) {
            if (!row[x]) continue;
            const int cb = getColumnBin(x);
            const bool centreColumn = x == getColumnBinCentre(cb);
            for (int k = 0; k < patchCount_; ++k) {
                if (!(row[x] & (1u << k))) continue;
                ShipBorderPatch& p = patches_[k];
                bx0[k] = std::min(bx0[k], x), bx1[k] = std::max(bx1[k], x);
                by0[k] = std::min(by0[k], y), by1[k] = std::max(by1[k], y);
                if (centreColumn) {
                    p.colMinY[cb] = std::min<std::uint16_t>(p.colMinY[cb], std::uint16_t(y));
                    p.colMaxY[cb] = std::max<std::uint16_t>(p.colMaxY[cb], std::uint16_t(y));
                    colFirst[k] = std::min(colFirst[k], cb), colLast[k] = std::max(colLast[k], cb);
                }
                if (centreRow) {
                    p.rowMinX[rb] = std::min<std::uint16_t>(p.rowMinX[rb], std::uint16_t(x));
                    p.rowMaxX[rb] = std::max<std::uint16_t>(p.rowMaxX[rb], std::uint16_t(x));
                    rowFirst[k] = std::min(rowFirst[k], rb), rowLast[k] = std::max(rowLast[k], rb);
                }
                if (attempt3D && p.calibrationValid) {
                    QXVec3 l;
                    // A pixel that cannot be projected still counts for the 2D shape, which has
                    // been updated above; only the 3D interval leaves it out.
                    if (!projectOnPatchPlane(p, QXVec2{float(x), float(y)}, l)) continue;
                    p.intervalMin.x = std::min(p.intervalMin.x, l.x), p.intervalMax.x = std::max(p.intervalMax.x, l.x);
                    if (p.orientation == 1) {
                        p.intervalMin.y = std::min(p.intervalMin.y, l.y), p.intervalMax.y = std::max(p.intervalMax.y, l.y);
                    } else {
                        p.intervalMin.z = std::min(p.intervalMin.z, l.z), p.intervalMax.z = std::max(p.intervalMax.z, l.z);
                        if (k != 0 && l.x < 80 && l.z < m) m = l.z;
                    }
                }
            }
        }
    }
    for (int k = 0; k < patchCount_; ++k) {
        ShipBorderPatch& p = patches_[k];
        if (bx1[k] < 0) {
            qxError(shapePrefix, k, " not in mask!");
        } else if (bx1[k] - bx0[k] < 4 || by1[k] - by0[k] < 4) {
            qxError(shapePrefix, k, " too small:");
            qxError("   Only ", bx1[k] - bx0[k], " x ", by1[k] - by0[k], " px; required: ", 4);
        } else {
            p.shapeValid = p.index >= 0 && p.orientation != 0;
            p.boundingBox = QXRect{bx0[k], by0[k], bx1[k] - bx0[k] + 1, by1[k] - by0[k] + 1};
            // Extends an outline table by up to two bins at either end, copying the outermost
            // sampled extent, so bins just outside the samples still have one. Samples in bins 5
            // to 20 also fill 3, 4, 21 and 22. Gaps in between stay empty, and a table without
            // samples is left alone.
            auto pad = [](std::uint16_t* lo, std::uint16_t* hi, int first, int last) {
                if (last < 0) return;
                for (int b = std::max(0, first - 2); b < first; ++b) lo[b] = lo[first], hi[b] = hi[first];
                for (int b = last + 1; b <= std::min(bins - 1, last + 2); ++b) lo[b] = lo[last], hi[b] = hi[last];
            };
            pad(p.colMinY, p.colMaxY, colFirst[k], colLast[k]);
            pad(p.rowMinX, p.rowMaxX, rowFirst[k], rowLast[k]);
            if (attempt3D && p.calibrationValid) {
                QXVec3& lo = p.intervalMin;
                QXVec3& hi = p.intervalMax;
                if (hi.x < lo.x || lo.y > hi.y || lo.z > hi.z) {
                    qxInfo("MOB: Patch ", k, ": INVALID 3D patch interval -> set inactive!");
                    p.calibrationValid = 0;
                } else {
                    // Limits the interval to 100 m along the ship and to heights of 0 to 60 m.
                    // This can invert the heights, for example a minimum of 65 against a maximum
                    // cut to 60, hence the second check below.
                    hi.x = std::min(hi.x, 100.0f);
                    hi.z = std::min(hi.z, 60.0f);
                    lo.z = std::max(lo.z, 0.0f);
                    if (k == 0) {
                        // Raises the bottom of patch 0 to the lowest other surface, with 4 m
                        // standing in for values outside 4 to 30. With a deck at 12 m, a range of
                        // 0 to 10 becomes 12 to 14, as at least 2 m of height are kept; with no
                        // other patch, 0 to 20 becomes 4 to 20.
                        if (m > 30 || m < 4) m = 4;
                        if (m > lo.z) {
                            qxInfo("MOB: Patch 0 height range: ", lo.z, " ... ", hi.z);
                            lo.z = m;
                            qxInfo(" -> corrected to minADZHeight: ", m);
                            hi.z = std::max(hi.z, lo.z + 2);
                        }
                    }
                    if (lo.z > hi.z) {
                        qxInfo("MOB: Patch ", k, ": INVALID 3D patch after height correction -> set inactive!");
                        p.calibrationValid = 0;
                    } else {
                        qxInfo("MOB: Patch ", k, ": 3D patch interval in LsCs: ");
                        qxInfo("     X: ", lo.x, " .. ", hi.x);
                        qxInfo("     Y: ", lo.y, " .. ", hi.y);
                        qxInfo("     Z: ", lo.z, " .. ", hi.z);
                    }
                }
            } else {
                // Clears the provisional flag, so that a patch with a valid shape but no 3D
                // interval is not taken as calibrated.
                p.calibrationValid = 0;
            }
        }
        qxInfo("MOB: Patch ", k, ": -> calibration valid: ", int(p.calibrationValid), ", shape valid: ", int(p.shapeValid));
    }
}

}  // namespace QXSD
