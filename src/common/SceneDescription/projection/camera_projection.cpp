/*
 * Maps points between image pixels and the ground-plane frame, for a pinhole camera (model_ 1) and
 * an equidistant one (model_ 2), with optional radial distortion. updateTrigCache must run after a
 * change of tilt_ or roll_, and updateMDOP_RadialDistortion after a change of model_, image size
 * or circle radii, because the projections read the sines, factor table and limits they store.
 * Radii are measured in horizontal pixels, so row offsets are first scaled by fxByFy_. The two
 * projections do not reject points themselves: callers ask isGroundToImageTransformValid or
 * isBelowHorizon first. Jacobians and scales are forward differences built on those projections.
 */
#include "common/SceneDescription/projection/camera_projection.h"

#include "common/SceneDescription/base/qx_log.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace QXSD {

using QXBA::qxError;
using QXBA::qxInfo;
using QXBA::qxWarn;
using QXUT::QXVec2;
using QXUT::QXVec3;

namespace {
constexpr double pi = 3.14159265358979323846;
constexpr const char* distortionPrefix = "CCameraPoseBase::updateMDOP_RadialDistortion(): ";
// Bound of the image-circle adjustment loops (model 2).
constexpr int circleSteps = 1 << 16;

// A quotient whose numerator exceeds 1e10 times the denominator is 1e10 with
// the quotient's sign (zero counts as positive); 0 / 0 (a ray along the
// plane, or a plane through the camera, with no offset across) is 0.
double guardedQuotient(double num, double den) {
    // This test must come first: 0 / 0 would pass the comparison below and return not-a-number.
    if (num == 0 && den == 0) return 0;
    // Comparing by multiplication avoids dividing by a zero den. For example 5 / 0 gives 1e10, and
    // 5 / -0.0 gives -1e10 because the sign bit of the zero counts.
    if (std::fabs(num) > 1e10 * std::fabs(den)) {
        bool negative = (num < 0) != (den < 0 || (den == 0 && std::signbit(den)));
        return negative ? -1e10 : 1e10;
    }
    return num / den;
}

// Half away from zero, saturating at the 32-bit range (a table index or a row
// far off the image keeps its side); not a number gives the lowest value.
std::int32_t roundHalfAway(double v) {
    if (std::isnan(v)) return std::numeric_limits<std::int32_t>::min();
    // The two branches send halves outward: 2.5 becomes 3 and -2.5 becomes -3.
    const double r = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
    if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    // The limits are tested before the cast, since converting an out-of-range double to an integer
    // is undefined behaviour.
    if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}
}  // namespace

// A factor of 1 leaves a radius unchanged at each table index.
void CCameraProjection::fillLutIdentity() { std::fill(std::begin(lut_), std::end(lut_), 1.0f); }

// Refreshes the values derived from tilt_ and roll_. Reciprocals and ratios whose divisor is below
// 1e-10 become 1e10 with a sign, so they stay finite: at a tilt of pi / 2 the computed cosine is
// about 6e-17, and tanTilt_ is 1e10.
void CCameraProjection::updateTrigCache() {
    auto recip = [](double v, double sign) { return std::fabs(v) < 1e-10 ? sign * 1e10 : 1.0 / v; };
    auto sgn = [](double v) { return v < 0 ? -1.0 : 1.0; };
    // Quadrants count from 1 by the signs of sine and cosine; an angle of 2 rad has a positive
    // sine and a negative cosine and gives 2.
    auto quad = [](double s, double c) { return s >= 0 ? (c >= 0 ? 1 : 2) : (c < 0 ? 3 : 4); };
    sinTilt_ = std::sin(tilt_);
    cosTilt_ = std::cos(tilt_);
    sinRoll_ = std::sin(roll_);
    cosRoll_ = std::cos(roll_);
    invSinTilt_ = recip(sinTilt_, sgn(sinTilt_));
    invCosTilt_ = recip(cosTilt_, sgn(cosTilt_));
    tanTilt_ = std::fabs(cosTilt_) < 1e-10 ? sgn(sinTilt_) * sgn(cosTilt_) * 1e10 : sinTilt_ / cosTilt_;
    cotTilt_ = std::fabs(sinTilt_) < 1e-10 ? sgn(sinTilt_) * sgn(cosTilt_) * 1e10 : cosTilt_ / sinTilt_;
    invSinRoll_ = recip(sinRoll_, sgn(sinRoll_));
    invCosRoll_ = recip(cosRoll_, sgn(cosRoll_));
    tanRoll_ = std::fabs(cosRoll_) < 1e-10 ? sgn(sinRoll_) * sgn(cosRoll_) * 1e10 : sinRoll_ / cosRoll_;
    cotRoll_ = std::fabs(sinRoll_) < 1e-10 ? sgn(sinRoll_) * sgn(cosRoll_) * 1e10 : cosRoll_ / sinRoll_;
    tiltQuadrant_ = quad(sinTilt_, cosTilt_);
    rollQuadrant_ = quad(sinRoll_, cosRoll_);
    tiltAbs_ = std::fabs(tilt_);
}

// Evaluates the distortion polynomial from distorted to undistorted radius, without clipping to
// the image circle. The table in lut_ holds its numerical inverse.
float CCameraProjection::calcRUUnchecked(float rd) const {
    float r2 = rd * rd;
    return rd * (1 + k1p_ * r2 + k2p_ * r2 * r2);
}

float CCameraProjection::calcRDUnchecked(float ru) const {
    if (!distortionOn_) return ru;
    // The table is indexed by whole undistorted radius and stores a factor, not a radius, so
    // fractions of ru survive the rounding: 100.4 uses entry 100 but is still multiplied as 100.4.
    // Radii past the end reuse the last factor.
    int i = std::clamp(roundHalfAway(ru), 0, lutSize - 1);
    return ru * lut_[i];
}

// Prepares both directions of the distortion: scaled coefficients for the polynomial and lut_ for
// its inverse. rMax_, rU_, the image size and model_ are read here and must already be current.
void CCameraProjection::updateMDOP_RadialDistortion(float k1, float k2) {
    // With the global set selected, distortion is switched off even for nonzero coefficients. lut_
    // is not rewritten in this branch, so readers must test distortionOn_ before using it.
    if ((QXUT::nearZeroF(k1) && QXUT::nearZeroF(k2)) || gblParSetSelected_) {
        distortionOn_ = false;
        lutValid_ = true;
        rD_ = rU_;
        rD2_ = rU2_;
        r0_ = widthF_ / 2;
        k1p_ = k2p_ = 0;
        lutLastIndex_ = 0;
        lastRu_ = lastRu2_ = lastRd_ = lastRd2_ = 0;
        rMaxUndistorted_ = rMax_;
        return;
    }
    distortionOn_ = true;
    lutValid_ = true;
    // k1 and k2 refer to a radius normalised by half the longer image side; dividing by powers of
    // r0_ lets the polynomial take pixels. With r0_ 640, k1 -0.1 and k2 0, a distorted radius of
    // 640 becomes 640 * 0.9 = 576.
    r0_ = std::max(widthF_, heightF_) / 2;
    k1p_ = k1 / (r0_ * r0_);
    k2p_ = k2 / (r0_ * r0_ * r0_ * r0_);
    lut_[0] = 1;
    int last = lutSize - 1;
    for (int i = 1; i < lutSize; ++i) {
        // Newton's method solves i = f * (1 + k1p_ f^2 + k2p_ f^4) for the distorted radius f.
        // Starting from the previous entry's factor keeps the guess close, so entries must be
        // filled in ascending order.
        float f = i * lut_[i - 1];
        bool done = false;
        for (int step = 0; step < 10 && !done; ++step) {
            float f2 = f * f;
            // The derivative of the polynomial at f. Once it is nearly zero or negative, the curve
            // stops rising, the inverse is no longer unique and a Newton step would be huge or go
            // the wrong way.
            float m = 1 + 3 * k1p_ * f2 + 5 * k2p_ * f2 * f2;
            if (m <= 0.01f) {
                // The same failure is an error within the radius the image uses and merely
                // information beyond it.
                if (f <= rMax_)
                    qxError(distortionPrefix, "slope became too small - distortion parameters erroneous @ lut-idx: ", i);
                else
                    qxInfo(distortionPrefix,
                           "slope became too small for (large) radius (radius, that should never be used). @ lut-idx: ", i);
                break;
            }
            float g = i - f * (1 + k1p_ * f2 + k2p_ * f2 * f2);
            float delta = g / m;
            // A residual of 0.01 pixel is accurate enough; f is kept without applying the last
            // delta.
            if (std::fabs(g) <= 0.01f) {
                done = true;
                break;
            }
            if (std::fabs(delta) < 1.0000001e-5f && g > 0.01f) {
                qxError(distortionPrefix, "update became too small but error is still too large @ lut-idx: ", i);
                break;
            }
            f += delta;
            // The tenth update has not been checked by the loop, so its residual is evaluated once
            // more before the entry is given up.
            if (step == 9) {
                float f2b = f * f;
                if (std::fabs(i - f * (1 + k1p_ * f2b + k2p_ * f2b * f2b)) <= 0.01f) done = true;
                else qxError(distortionPrefix, "max number of iterations ", 10, " exceeded @ lut-idx: ", i);
            }
        }
        if (!done) {
            qxError(distortionPrefix, "LUT entry @ lut-idx: ", i,
                    " canNOT be computed, remainder of LUT filled with default values");
            last = i - 1;
            // The remaining entries repeat the last good factor, so lookups beyond the solved
            // range still give a finite radius. last records where the solved part ends.
            for (int j = i; j < lutSize; ++j) lut_[j] = lut_[i - 1];
            break;
        }
        lut_[i] = f / i;
    }
    lutLastIndex_ = last;
    lastRu_ = static_cast<float>(last);
    lastRu2_ = lastRu_ * lastRu_;
    lastRd_ = last * lut_[last];
    lastRd2_ = lastRd_ * lastRd_;
    rMaxUndistorted_ = calcRUUnchecked(rMax_);
    // The table must have been solved up to rMax_ and must reach the undistorted radius of that
    // limit. Otherwise lutValid_ is cleared, though the entries stay in place.
    if (rMax_ > last || rMaxUndistorted_ > lutSize - 1) {
        lutValid_ = false;
        qxError(distortionPrefix, "canNOT caluclate relevant part of rectification LUT");
    }
    if (model_ == 1) {
        // The pinhole model has no image circle here; these huge limits keep the shared radius
        // tests from excluding ordinary pixels.
        rD_ = 1e10f;
        rD2_ = 1e20f;
    } else if (model_ == 2) {
        // For the equidistant model rD_ is the distorted counterpart of the circle radius rU_,
        // first estimated from the nearest table entry.
        int j = static_cast<int>(rU_ + 0.5f);
        if (j < lutSize) {
            rD_ = rU_ * lut_[j];
        } else {
            qxError(distortionPrefix, "l_rUIpCircleIdx_i32 too large (larger than LUT_Size-1); has to be clipped\n");
            rD_ = rU_ * lut_[lutSize - 1];
            // Beyond the table the last factor is only a starting guess, so rD_ grows by whole
            // pixels until the polynomial reaches rU_. The step bound ends the loop for a
            // polynomial that never gets there.
            int steps = 0;
            while (calcRUUnchecked(rD_) < rU_ && steps++ < circleSteps) rD_ += 1;
            if (steps > circleSteps) lutValid_ = false;
        }
        // Walks back in 0.05 pixel steps until undistorting rD_ no longer exceeds rU_. The
        // twentyfold bound covers about the same 65536 pixels as the coarse loop. steps exceeds
        // the bound only when the loop ran out, as the failing comparison also increments it.
        int steps = 0;
        while (calcRUUnchecked(rD_) > rU_ && rD_ > 0 && steps++ < circleSteps * 20) rD_ -= 0.05f;
        if (steps > circleSteps * 20) lutValid_ = false;
        rD2_ = rD_ * rD_;
    } else {
        rD_ = rD2_ = 0;
        qxError(distortionPrefix, "unknown camera projection model!");
    }
}

// Converts an undistorted radius to a distorted one, clipping the input to rU_ with a warning. The
// factor comes from the nearest whole radius, so the product can slightly overshoot and is capped
// at rD_.
float CCameraProjection::calcRD(float r) const {
    if (r < 0 || r > rU_) qxWarn("calcRD: radius is outside of imgCircle");
    r = std::clamp(r, 0.0f, rU_);
    if (!distortionOn_) return r;
    int index = QXUT::saturateRoundUInt16(r);
    if (index > lutSize - 1) {
        qxWarn("calcRD: distortion LUT index too large ==> had to be clipped");
        index = lutSize - 1;
    }
    return std::min(r * lut_[index], rD_);
}

// The counterpart of calcRD: the input is clipped to rD_, the polynomial is applied directly
// without the table, and the result is capped at rU_.
float CCameraProjection::calcRU(float r) const {
    if (r < 0 || r > rD_) qxWarn("calcRU: radius is outside of imgCircle");
    r = std::clamp(r, 0.0f, rD_);
    if (distortionOn_) r = calcRUUnchecked(r);
    return std::min(r, rU_);
}

void CCameraProjection::calcUndistortedImageCoord(QXVec2& out, const QXVec2& p) const {
    if (!distortionOn_) {
        out = p;
        return;
    }
    float dx = p.x - cx_, dy = p.y - cy_;
    float sy = dy * fxByFy_;
    float rd2 = dx * dx + sy * sy;
    if (rd2 <= rD2_) {
        // f is the polynomial's factor minus one, so the correction is added to p. The same f
        // serves both axes because it depends on the radius alone, and dy stays in row pixels.
        float f = k1p_ * rd2 + k2p_ * rd2 * rd2;
        out = {p.x + f * dx, p.y + f * dy};
    } else {
        qxWarn("calcUndistortedImageCoord: radius is outside of imgCircle");
        // Outside the circle the polynomial is not evaluated; the point moves along its ray from
        // the principal point to radius rU_.
        float s = rU_ / std::sqrt(rd2);
        out = {cx_ + s * dx, cy_ + s * dy};
    }
}

void CCameraProjection::calcDistortedImageCoord(QXVec2& out, const QXVec2& p) const {
    if (!distortionOn_) {
        out = p;
        return;
    }
    // The offsets are taken before out is written, because groundToImage passes one vector as both
    // input and output.
    float dx = p.x - cx_, dy = p.y - cy_;
    float sy = dy * fxByFy_;
    float r = std::sqrt(dx * dx + sy * sy);
    float factor = r > rU_ ? rD_ / r : lut_[std::clamp(roundHalfAway(r), 0, lutSize - 1)];
    out = {cx_ + factor * dx, cy_ + factor * dy};
}

// Shifts the origin to the camera, applies the tilt, then the roll; the result has depth in z.
// With tilt and roll 0 and elevation 10, the point (2, 20, 0) has dz -10 and becomes (2, 10, 20):
// x sideways, y down, z forward.
void CCameraProjection::gpcsToCamera(QXVec3& out, const QXVec3& p) const {
    double dz = double{p.z} - elevation_;
    double zc = cosTilt_ * p.y - sinTilt_ * dz;
    double e = -sinTilt_ * p.y - cosTilt_ * dz;
    out = {static_cast<float>(cosRoll_ * p.x - sinRoll_ * e), static_cast<float>(sinRoll_ * p.x + cosRoll_ * e),
           static_cast<float>(zc)};
}

// Inverts gpcsToCamera by undoing the roll, then the tilt, and adding the elevation last.
void CCameraProjection::cameraToGpcs(QXVec3& out, const QXVec3& c) const {
    double x = cosRoll_ * c.x + sinRoll_ * c.y;
    double e = -sinRoll_ * c.x + cosRoll_ * c.y;
    double y = cosTilt_ * c.z - sinTilt_ * e;
    double dz = -sinTilt_ * c.z - cosTilt_ * e;
    out = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(dz + elevation_)};
}

void CCameraProjection::groundToImage(QXVec2& out, const QXVec3& p) const {
    if (model_ == 1) {
        // The caller has tested the point: it lies in front of the camera.
        assert(cosTilt_ * p.y - sinTilt_ * (double{p.z} - elevation_) > 0);
        // KR_ acts on coordinates relative to the camera, hence the subtracted elevation; w is the
        // homogeneous divisor. KR_ must therefore match the current angles and interior
        // orientation.
        double w = double(KR_.m[2][0]) * p.x + double(KR_.m[2][1]) * p.y + double(KR_.m[2][2]) * (double{p.z} - elevation_);
        double u = double(KR_.m[0][0]) * p.x + double(KR_.m[0][1]) * p.y + double(KR_.m[0][2]) * (double{p.z} - elevation_);
        double v = double(KR_.m[1][0]) * p.x + double(KR_.m[1][1]) * p.y + double(KR_.m[1][2]) * (double{p.z} - elevation_);
        out = {static_cast<float>(u / w), static_cast<float>(v / w)};
    } else if (model_ == 2) {
        double dz = double{p.z} - elevation_;
        double zc = cosTilt_ * p.y - sinTilt_ * dz;
        double e = -sinTilt_ * p.y - cosTilt_ * dz;
        double s = std::sqrt(double{p.x} * p.x + e * e);
        double len = std::sqrt(zc * zc + s * s);
        // Rounding can leave len no larger than zc on the optical axis; the test then gives angle
        // 0 rather than an acos argument above 1.
        double a = len <= zc ? 0.0 : std::acos(zc / len);
        double ux = 0, uy = 0;
        // On the axis the direction across it is undefined, so ux and uy stay 0 and the point
        // lands on the principal point.
        if (!(a < 1e-10 || pi - a < 1e-10) && s > 0) {
            ux = p.x / s;
            uy = e / s;
        }
        // Equidistant projection: the radius is the angle off the axis times fx_, so 45 degrees
        // with fx_ 500 gives about 393 pixels. Capping at rU_ puts wider rays on the circle.
        double q = std::min(double{rU_}, a * fx_);
        out = {static_cast<float>(cosRoll_ * q * ux - sinRoll_ * q * uy + cx_),
               static_cast<float>((sinRoll_ * q * ux + cosRoll_ * q * uy) * fy_ / fx_ + cy_)};
    } else {
        qxError("CCameraPoseBase::groundToImage(): ", "unknown camera projection model!");
        out = {1, 1};
        return;
    }
    if (distortionOn_) calcDistortedImageCoord(out, out);
}

// Casts the ray of an image point onto the horizontal plane at height z. The offsets are
// undistorted, the roll is removed, and the ray is scaled until it has dropped by D. For a point
// above the horizon the divisor changes sign and the result lies behind the camera, so callers
// test the horizon first.
void CCameraProjection::projectFromIpToElevatedGp(QXVec2& out, const QXVec2& p, float z) const {
    double a = (double{p.y} - cy_) * fxByFy_, b = double{p.x} - cx_;
    if (distortionOn_) {
        double r2 = a * a + b * b;
        double f = 1 + k1p_ * r2 + k2p_ * r2 * r2;
        a *= f;
        b *= f;
    }
    double g = cosRoll_ * a / fx_ - sinRoll_ * b / fx_;
    double h = cosRoll_ * b / fx_ + sinRoll_ * a / fx_;
    double D = double{elevation_} - z;
    if (model_ == 1) {
        // den is the downward part of the ray. At the principal point with tilt pi / 4, elevation
        // 10 and z 0, g and h are 0, den is 0.707 and the result is (0, 10).
        double den = cosTilt_ * g + sinTilt_;
        out = {static_cast<float>(guardedQuotient(D * h, den)),
               static_cast<float>(guardedQuotient(D * (cosTilt_ - sinTilt_ * g), den))};
    } else if (model_ == 2) {
        double m2 = g * g + h * h;
        // The normalised radius is itself the angle off the axis; it is held at pi (9.869605 is
        // about pi squared), directly behind the camera.
        double m = m2 >= 9.869605 ? pi : std::sqrt(m2);
        double s = std::sin(m), c = std::cos(m);
        // Near the axis h / m would be 0 / 0; a zero direction is right there because the sine
        // vanishes as well.
        double hu = m < 1e-10 ? 0 : h / m, gu = m < 1e-10 ? 0 : g / m;
        double den = gu * s * cosTilt_ + sinTilt_ * c;
        out = {static_cast<float>(guardedQuotient(s * D * hu, den)),
               static_cast<float>(cosTilt_ * guardedQuotient(c * D, den) - sinTilt_ * guardedQuotient(gu * s * D, den))};
    } else {
        qxError("CCameraPoseBase::projectFromIpToElevatedGp(): ", "unknown camera projection model!");
        out = {1, 1};
    }
}

// Tells whether the pixel's ray meets the plane at height z at least margin pixels away from the
// horizon. For a camera below the plane the side is reversed.
bool CCameraProjection::isBelowHorizonIntrnl(const QXVec2& p, float z, float margin) const {
    float dx = p.x - cx_, sy = (p.y - cy_) * fxByFy_;
    if (dx * dx + sy * sy > rD2_) return false;
    double height = double{elevation_} - z;
    // Within 5 cm of the camera's own height the plane is seen edge-on, so no pixel counts as
    // hitting it.
    if (std::fabs(height) < 0.05) return false;
    bool above = height > 0;
    QXVec2 u;
    calcUndistortedImageCoord(u, p);
    // The offset down the image after removing the roll, in horizontal pixels; the pinhole horizon
    // is then a constant value of B.
    double B = cosRoll_ * (u.y - cy_) * fxByFy_ - sinRoll_ * (u.x - cx_);
    margin = std::max(margin, 0.5f);
    if (model_ == 1) {
        double lo = above ? bandAboveLo_ : bandBelowLo_, hi = above ? bandAboveHi_ : bandBelowHi_;
        // The pixel must keep the margin from both ends of the band chosen for the camera's side
        // of the plane.
        return B - lo >= margin && hi - B >= margin;
    }
    if (model_ == 2) {
        double A = sinRoll_ * (u.y - cy_) * fxByFy_ + cosRoll_ * (u.x - cx_);
        double C = std::sqrt(A * A + B * B);
        double E = C / fx_;
        double I = C <= 1e-10 ? (B < 0 ? -1.0 : 1.0) : B / C;
        // J is the angle between the optical axis and straight down: 0 at tilt pi / 2.
        double J = pi / 2 - tilt_;
        // The spherical law of cosines gives M, the ray's angle from straight down, with the
        // horizon at pi / 2. The clamp keeps rounding from handing acos a value outside its
        // domain.
        double M = std::acos(std::clamp(std::sin(J) * std::sin(E) * I + std::cos(J) * std::cos(E), -1.0, 1.0));
        // Both angles become distorted radii so that their difference can be compared with a
        // margin in pixels.
        float rh = calcRD(static_cast<float>(fx_ * pi / 2)), rm = calcRD(static_cast<float>(M * fx_));
        return above ? margin < rh - rm : margin < rm - rh;
    }
    qxError("CCameraPoseBase::isBelowHorizonIntrnl(): ", "unknown camera projection model!");
    return false;
}

bool CCameraProjection::isBelowHorizon(const QXVec2& p, float z, float margin) const {
    // The public test raises the margin to at least 2 pixels; the internal one accepts as little
    // as 0.5.
    return isBelowHorizonIntrnl(p, z, std::max(2.0f, margin));
}

bool CCameraProjection::isBelowHorizon(std::int32_t x, std::int32_t y, float z, float margin) const {
    return isBelowHorizon(QXVec2{float(x), float(y)}, z, margin);
}

bool CCameraProjection::isGroundToImageTransformValid(const QXVec3& p, float minDepth) const {
    minDepth = std::max(minDepth, 0.1f);
    double dz = double{p.z} - elevation_;
    double zc = cosTilt_ * p.y - sinTilt_ * dz;
    double e = -sinTilt_ * p.y - cosTilt_ * dz;
    if (model_ == 1) {
        // Requires fx_ times the sideways distance over the depth to stay below 1e10, so image
        // coordinates remain bounded. Squaring loses the sign of zc, which is why the depth is
        // tested separately.
        double t = 1e10 / fx_;
        return t * t * zc * zc > double{p.x} * p.x + e * e && zc >= minDepth;
    }
    if (model_ == 2) return std::sqrt(double{p.x} * p.x + double{p.y} * p.y + dz * dz) >= minDepth;
    qxError("CCameraPoseBase::isGroundToImageTransformValid(): ", "isGroundToImageTransformValid: unknown projection model");
    return false;
}

// Fills the Jacobian in pixels per metre, rows for image x and y, columns for ground x and y. It
// is left untouched when the result is false.
bool CCameraProjection::isGroundToImageTransformValid(const QXVec2& g, QXMat22& jacobian) const {
    QXVec3 p{g.x, g.y, 0};
    bool valid;
    if (model_ == 2) {
        double dz = -double{elevation_};
        valid = double{p.x} * p.x + double{p.y} * p.y + dz * dz >= 0.010000001;
    } else {
        valid = isGroundToImageTransformValid(p, 0.1f);
    }
    if (!valid) return false;
    // A 1 cm step changes the depth by at most 1 cm, so the neighbours of a point tested at 0.1 m
    // depth remain in front of the camera, as groundToImage asserts.
    const float h = 0.01f;
    QXVec2 a, bx, by;
    groundToImage(a, p);
    groundToImage(bx, QXVec3{p.x + h, p.y, 0});
    groundToImage(by, QXVec3{p.x, p.y + h, 0});
    jacobian.m[0][0] = (bx.x - a.x) / h;
    jacobian.m[0][1] = (by.x - a.x) / h;
    jacobian.m[1][0] = (bx.y - a.y) / h;
    jacobian.m[1][1] = (by.y - a.y) / h;
    return true;
}

std::int32_t CCameraProjection::getHorizonYPosUndistorted(float column) const {
    if (model_ == 1 || model_ == 2) {
        if (model_ == 2)
            qxError("getHorizonYPosUndistorted: method not supported for camera projection model 'equidistant'!");
        // The horizon is a straight line through row horizonRow_ at column cx_. With cx_ 640, row
        // 200 and slope 0.1, column 740 gives row 210; the row may lie outside the image.
        return roundHalfAway((double{column} - cx_) * horizonSlope_ + horizonRow_);
    }
    qxError("getHorizonYPosUndistorted: unknown camera projection model!");
    return 0;
}

bool CCameraProjection::getGroundplaneRect(QXRect& out) const {
    if (!imgParValid_) {
        qxError("CCameraPoseBase::getGroundplaneRect(): ", "image dimensions unknown");
        out = QXRect{};
        return false;
    }
    // Without a valid pinhole calibration the whole image stands for the ground area, and the call
    // still succeeds.
    if (calibValid_ && model_ == 1) out = groundRect_;
    else out = QXRect{0, 0, width_, height_};
    return true;
}

bool CCameraProjection::imageToGroundJacobian(const QXVec2& p, QXMat22& out) const {
    // The 1 pixel margin keeps the neighbours 0.01 pixel away on the same side of the horizon;
    // across it the differences would be meaningless.
    if (!isBelowHorizonIntrnl(p, 0, 1)) return false;
    const float h = 0.01f;
    QXVec2 a, bu, bv;
    projectFromIpToElevatedGp(a, p, 0);
    projectFromIpToElevatedGp(bu, QXVec2{p.x + h, p.y}, 0);
    projectFromIpToElevatedGp(bv, QXVec2{p.x, p.y + h}, 0);
    out.m[0][0] = (bu.x - a.x) / h;
    out.m[0][1] = (bv.x - a.x) / h;
    out.m[1][0] = (bu.y - a.y) / h;
    out.m[1][1] = (bv.y - a.y) / h;
    return true;
}

// Returns the plane point seen at p and sets scales to metres per pixel for plane x and y, each
// combining the change along columns and rows. There is no horizon test here.
QXVec2 CCameraProjection::groundResolutionAt(const QXVec2& p, float z, QXVec2& scales) const {
    const float h = 0.01f;
    QXVec2 a, bu, bv;
    projectFromIpToElevatedGp(a, p, z);
    scales = {1, 1};
    projectFromIpToElevatedGp(bu, QXVec2{p.x + h, p.y}, z);
    projectFromIpToElevatedGp(bv, QXVec2{p.x, p.y + h}, z);
    float dXdu = (bu.x - a.x) / h, dXdv = (bv.x - a.x) / h, dYdu = (bu.y - a.y) / h, dYdv = (bv.y - a.y) / h;
    scales = {std::sqrt(dXdv * dXdv + dXdu * dXdu), std::sqrt(dYdv * dYdv + dYdu * dYdu)};
    return a;
}

// The image displacement per metre from p to the image of a plane point; 0
// when the point has no image (p above the horizon puts it behind the camera).
float CCameraProjection::imageScaleTowards(const QXVec2& p, const QXVec3& q, float step) const {
    if (!isGroundToImageTransformValid(q, 0.1f)) return 0;
    QXVec2 image;
    groundToImage(image, q);
    return std::hypot(image.x - p.x, image.y - p.y) / step;
}

// Projects p onto the plane, steps 1 cm along each axis and projects back, giving pixels per
// metre. p itself serves as the image of the unshifted point.
void CCameraProjection::imageScaleOnPlane(const QXVec2& p, float z, QXVec2& scales) const {
    const float h = 0.01f;
    QXVec2 g;
    projectFromIpToElevatedGp(g, p, z);
    scales = {imageScaleTowards(p, QXVec3{g.x + h, g.y, z}, h), imageScaleTowards(p, QXVec3{g.x, g.y + h, z}, h)};
}

void CCameraProjection::imageScaleOnGround(std::int32_t x, std::int32_t y, float& scale) const {
    const float h = 0.01f;
    QXVec2 p{float(x), float(y)}, g;
    projectFromIpToElevatedGp(g, p, 0);
    scale = imageScaleTowards(p, QXVec3{g.x + h, g.y, 0}, h);
}

float CCameraProjection::pixelsPerMetreAt(const QXVec3& p) const {
    double dz = double{p.z} - elevation_;
    double d = std::sqrt(double{p.x} * p.x + double{p.y} * p.y + dz * dz);
    // With fx_ 1000 and a distance of 20 m this gives 50; the 5 cm floor prevents division by zero
    // at the camera.
    return static_cast<float>(fx_ / std::max(0.05, d));
}

float CCameraProjection::heightScaleAt(const QXVec3& p) const {
    double dz = double{p.z} - elevation_;
    double d2 = double{p.x} * p.x + double{p.y} * p.y + dz * dz;
    // This is the pixels-per-metre value times the vertical share of the distance: fx_ 1000, 10 m
    // of height and 20 m of distance give 1000 * 10 / 400 = 25. The floor applies to the squared
    // distance.
    return static_cast<float>(fx_ * std::fabs(dz) / std::max(0.05, d2));
}

// Fixing the plane at depth metres below the camera makes its relative height -depth, which folds
// into the third column. The matrix then maps (x, y, 1) to homogeneous, undistorted image
// coordinates.
void CCameraProjection::homographyForPlane(QXUT::QXMat33& out, float depth) const {
    for (int r = 0; r < 3; ++r) {
        out.m[r][0] = KR_.m[r][0];
        out.m[r][1] = KR_.m[r][1];
        out.m[r][2] = -depth * KR_.m[r][2];
    }
}

bool CCameraProjection::isInsideImageCircle(const QXVec2& p) const {
    float dx = p.x - cx_, sy = (p.y - cy_) * fxByFy_;
    return dx * dx + sy * sy <= rD2_;
}

bool CCameraProjection::isOnGroundSide(const QXPoint& p, int lineType, const QXVec2& n, const QXVec2& q) {
    // Types 2 and 3 answer without looking at the line. For other types n points to the accepted
    // side, and points on the line are accepted.
    if (lineType == 2) return false;
    if (lineType == 3) return true;
    return (p.x - q.x) * n.x + (p.y - q.y) * n.y >= 0;
}

bool CCameraProjection::isOnImageBorder(const QXPoint& p, std::int32_t width, std::int32_t height) {
    if (p.x < 0 || p.x >= width || p.y < 0 || p.y >= height) return false;
    return p.x == 0 || p.y == 0 || p.x == width - 1 || p.y == height - 1;
}

QXRect CCameraProjection::boundingRect(const QXPoint* points, int count) {
    if (count <= 0) return QXRect{};
    std::int32_t x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (int i = 1; i < count; ++i) {
        x0 = std::min(x0, points[i].x);
        x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y);
        y1 = std::max(y1, points[i].y);
    }
    // Pixel bounds are inclusive, hence the + 1: (2, 3) and (5, 3) give a rectangle 4 wide and 1
    // high.
    return QXRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void CCameraProjection::eulerFromQuaternion(const float q[4], double& tilt, double& roll, double& pan) {
    double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
    // Expects a unit quaternion with the scalar part last, so (0, 0, 0, 1) gives three zero
    // angles. The clamp absorbs rounding beyond 1 before asin.
    tilt = std::asin(std::clamp(2 * (q2 * q1 - q0 * q3), -1.0, 1.0));
    roll = std::atan2(2 * (q0 * q1 + q2 * q3), 1 - 2 * (q2 * q2 + q0 * q0));
    pan = -std::atan2(2 * (q0 * q2 + q1 * q3), 1 - 2 * (q1 * q1 + q0 * q0));
}

}  // namespace QXSD
