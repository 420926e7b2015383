/*
 * Projects a few points through a pinhole camera, turns their pixels into coefficients, and then
 * answers how much ground one pixel covers at a given place. setupPerspective fits either a scale
 * that varies over the image or, without a usable horizon, a constant one; the scale queries only
 * read its results. It works with the principal point and focal lengths held at the time of the
 * call, so changing those leaves the scales as they were until it runs again.
 */
#include "common/share/vcd/scene/vcd_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

std::int32_t clamp32(std::int64_t v) {
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

constexpr double farAhead = 100000.0;
constexpr double degrees = 0.017453292;

struct Pixel {
    std::int64_t x;
    std::int64_t y;
};

double pixelLength(Pixel p, Pixel q) {
    return std::hypot(static_cast<double>(q.x - p.x), static_cast<double>(q.y - p.y));
}

// Rounds half up (-2.5 becomes -2) and turns NaN into 0. The limits sit just inside the 64-bit
// range, because converting a double beyond that range is undefined.
std::int64_t round64(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::floor(v + 0.5);
    if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(r);
}

}  // namespace

C_VCDCalibration::C_VCDCalibration()
    : transform(identityMatrix()),
      principalX(320),
      principalY(180),
      distance(0),
      focalX(1000),
      focalY(1000),
      horizonOffset{0, 0},
      a(0),
      b(0),
      c(0),
      k(0),
      secondA(0),
      secondB(0),
      secondC(0),
      secondK(0),
      horizonColumn(0),
      horizonRow(0),
      verticalFactor(0),
      verticalReference(0),
      fixedVerticalScale(0) {
    // The members above must be set first, since this call projects with them. Looking straight
    // down from 100 shows no horizon, so the constant case applies: a unit step spans 1000 / 100 =
    // 10 pixels and both scales become 65536 / 10 = 6553.
    setupPerspective(100, 90, 0);
}

void C_VCDCalibration::setupPerspective(float height, float tilt, float roll) {
    const double sinTilt = std::sin(tilt * degrees);
    distance = sinTilt > 0.01 && height > 1 ? static_cast<float>(height / sinTilt) : 50.0f;
    transform = rotation(0, tilt - 90, roll, 0, 0, 0);

    // The rotation again in double, so that pixels near a rounding edge do
    // not depend on float noise (the far point lands thousands of pixels out).
    const double tb = (tilt - 90.0) * degrees, tc = roll * degrees;
    const double cb = std::cos(tb), sb = std::sin(tb), cc = std::cos(tc), sc = std::sin(tc);
    const double r[3][3] = {{cc, sc, 0}, {-sc * cb, cc * cb, sb}, {sc * sb, -sb * cc, cb}};
    const double d = distance;
    auto project = [&](double x, double y, double z) {
        const double q[3] = {r[0][0] * x + r[0][1] * y + r[0][2] * z, r[1][0] * x + r[1][1] * y + r[1][2] * z,
                             r[2][0] * x + r[2][1] * y + r[2][2] * z};
        const double depth = d - q[2];
        // Only a depth of exactly 0 is replaced. Negative depths must still be projected, as that
        // is how the far point yields the horizon.
        if (depth == 0) return Pixel{0, 0};
        return Pixel{round64(q[0] / depth * focalX + principalX), round64(q[1] / depth * focalY + principalY)};
    };
    const Pixel origin = project(0, 0, 0);
    const Pixel far = project(0, farAhead, 0);
    // The far point is behind the camera, and so seen on the horizon, only
    // when the camera looks down at less than a right angle.
    const bool horizonSeen = d - (r[2][1] * farAhead) < 0;
    const double lx = pixelLength(project(-0.5, 0, 0), project(0.5, 0, 0));
    const double ly = pixelLength(project(0, -0.5, 0), project(0, 0.5, 0));
    const double lz = pixelLength(project(0, 0, -0.5), project(0, 0, 0.5));
    const bool steep = tilt > 45;
    const double first = steep ? ly : lx;
    const double second = steep ? lx : ly;

    horizonColumn = clamp32(far.x);
    horizonRow = clamp32(far.y);
    const std::int64_t rowOffset = far.y - origin.y;
    const std::int64_t columnOffset = far.x - origin.x;
    horizonOffset[0] = clamp32(rowOffset);
    horizonOffset[1] = clamp32(columnOffset);
    const bool byRow = std::fabs(roll) < std::fabs(90.0f - tilt);
    const std::int64_t estimate = byRow ? rowOffset : columnOffset;

    // Cleared before the early return below, so that a repeated call keeps nothing of an earlier
    // perspective. verticalScale tests the fixed scale first, so a leftover value there would hide
    // the new coefficients.
    secondA = secondB = secondC = secondK = 0;
    verticalFactor = 0;
    verticalReference = 0;
    fixedVerticalScale = 0;
    if (!horizonSeen || std::llabs(rowOffset) > horizonLimit || std::llabs(columnOffset) > horizonLimit ||
        estimate == 0) {
        // With a and b at 0 the divisor is c everywhere, which makes perspectiveScale the same for
        // every pixel. The minimum of 1 keeps both divisions defined.
        const std::int64_t s = std::max<std::int64_t>(1, round64(first));
        a = 0;
        b = 0;
        c = s;
        k = 65536;
        fixedVerticalScale = static_cast<std::int32_t>(65536 / s);
        return;
    }
    // a x + b y + c for pixels: the origin-relative form moved to O.
    const double sinRoll = std::sin(roll * degrees), cosRoll = std::cos(roll * degrees);
    auto coefficients = [&](double spacing, std::int64_t& ca, std::int64_t& cb2, std::int64_t& cc2, std::int64_t& ck) {
        ca = round64(-spacing * sinRoll * 65536.0);
        cb2 = round64(-spacing * cosRoll * 65536.0);
        // With the default principal point and focal lengths, height 5, tilt 30 and roll 0 give
        // spacing 100, origin row 180 and estimate -577, so c = (-57700 + 18000) x 65536. The
        // divisor is then 0 at the horizon row -397, and the scale at the origin is 655, about
        // 1/100.
        cc2 = round64(spacing * static_cast<double>(estimate) * 65536.0) - ca * origin.x - cb2 * origin.y;
        ck = estimate * (std::int64_t{1} << 32);
    };
    coefficients(first, a, b, c, k);
    coefficients(second, secondA, secondB, secondC, secondK);
    verticalFactor = round64(lz * 65536.0);
    // Positive when the horizon lies above the origin, the only case in which verticalScale uses
    // it.
    verticalReference = round64(-d * static_cast<double>(rowOffset));
}

std::int32_t C_VCDCalibration::perspectiveScale(std::int32_t x, std::int32_t y) const {
    const __int128 divisor = static_cast<__int128>(a) * x + static_cast<__int128>(b) * y + c;
    if (divisor == 0) return noScale;
    // Divisor and constant share their sign on the origin's side of the horizon; beyond it the
    // scale turns negative.
    const __int128 q = k / divisor;
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    return clamp32(q > top ? top : q < -top ? -top : static_cast<std::int64_t>(q));
}

std::int32_t C_VCDCalibration::verticalScale(std::int32_t, std::int32_t y) const {
    if (fixedVerticalScale != 0) return fixedVerticalScale;
    const std::int64_t fromHorizon = std::int64_t{horizonRow} - y;
    if (std::llabs(horizonOffset[0]) > 200 && verticalFactor != 0) {
        const __int128 divisor = static_cast<__int128>(verticalFactor) * fromHorizon;
        if (divisor == 0) return noScale;
        return clamp32(static_cast<std::int64_t>((static_cast<__int128>(horizonOffset[0]) << 32) / divisor));
    }
    if (fromHorizon != 0 && verticalReference > 0) {
        const double v =
            static_cast<double>(verticalReference) * 65536.0 / static_cast<double>(fromHorizon * fromHorizon);
        return clamp32(static_cast<std::int64_t>(std::fmin(v, 9.2e18)));
    }
    return noScale;
}

std::int32_t C_VCDCalibration::perspectiveScaleTimes(std::int32_t x, std::int32_t y, std::int32_t count) const {
    // The horizon answer is multiplied too, so the result there is noScale x count, not noScale.
    return clamp32(std::int64_t{perspectiveScale(x, y)} * count);
}

std::int32_t C_VCDCalibration::verticalScaleTimes(std::int32_t x, std::int32_t y, std::int32_t count) const {
    return clamp32(std::int64_t{verticalScale(x, y)} * count);
}

std::int32_t C_VCDCalibration::combinedScale(std::int32_t x, std::int32_t y) const {
    const __int128 divisor = static_cast<__int128>(a) * x + static_cast<__int128>(b) * y + c;
    const std::int64_t first = divisor == 0 ? noScaleShifted : (perspectiveScale(x, y) >> 8);
    // Dropping 8 bits from each factor leaves the product in 16.16 again: 6553 twice gives 25 x 25
    // = 625, roughly 0.01. A positive scale below 256 counts as 0.
    return clamp32(first * (verticalScale(x, y) >> 8));
}
