#include "common/share/vcd/scene/vcd_calibration.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

std::int32_t clamp32(std::int64_t v) {
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

std::int32_t round32(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::floor(v + 0.5);
    if (r <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (r >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

constexpr double farAhead = 100000.0;
constexpr double horizonLimit = 9999.0;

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
      horizonColumn(0),
      horizonRow(0),
      verticalFactor(0),
      verticalReference(0),
      fixedVerticalScale(0) {
    setupPerspective(100, 90, 0);
}

void C_VCDCalibration::setupPerspective(float height, float tilt, float roll) {
    const double sinTilt = std::sin(tilt * 0.017453292);
    distance = sinTilt > 0.01 && height > 1 ? static_cast<float>(height / sinTilt) : 50.0f;
    transform = rotation(0, tilt - 90, roll, 0, 0, distance);
    const float* m = transform.m;

    // Camera space of a ground point, and its pixel (unrounded).
    auto toCamera = [&](double x, double y, double out[3]) {
        for (int i = 0; i < 3; ++i) out[i] = m[i * 4] * x + m[i * 4 + 1] * y + m[i * 4 + 3];
    };
    auto pixel = [&](const double q[3], double& column, double& row) {
        column = focalX * q[0] / q[2] + principalX;
        row = principalY - focalY * q[1] / q[2];
    };

    // The ground normal in camera space, and the camera's distance from the
    // ground plane along it (n . q is e for every ground point q).
    const double n[3] = {m[2], m[6], m[10]};
    const double e = n[2] * distance;
    // Ahead: the optical axis laid onto the ground; its far point lies on
    // the horizon.
    double ahead[2] = {m[8], m[9]};
    const double aheadLength = std::hypot(ahead[0], ahead[1]);
    if (aheadLength > 1e-9) {
        ahead[0] /= aheadLength;
        ahead[1] /= aheadLength;
    } else {
        ahead[0] = 0;
        ahead[1] = 1;
    }
    const double side[2] = {ahead[1], -ahead[0]};

    double q0[3], q1[3];
    double c0, r0, c1, r1;
    toCamera(-0.5 * side[0], -0.5 * side[1], q0);
    toCamera(0.5 * side[0], 0.5 * side[1], q1);
    pixel(q0, c0, r0);
    pixel(q1, c1, r1);
    const double horizontalSpacing = std::hypot(c1 - c0, r1 - r0);
    toCamera(-0.5 * ahead[0], -0.5 * ahead[1], q0);
    toCamera(0.5 * ahead[0], 0.5 * ahead[1], q1);
    pixel(q0, c0, r0);
    pixel(q1, c1, r1);
    const double verticalSpacing = std::hypot(c1 - c0, r1 - r0);

    double far[3];
    toCamera(farAhead * ahead[0], farAhead * ahead[1], far);
    double farColumn = principalX, farRow = principalY;
    const bool farVisible = far[2] > 0;
    if (farVisible) pixel(far, farColumn, farRow);
    // The horizon row where ground points at infinity appear: -n.y (row -
    // py) / fy + n.z = 0.
    const bool level = std::fabs(n[1]) > 1e-12;
    const double row = level ? principalY + focalY * n[2] / n[1] : 0;

    fixedVerticalScale = 0;
    verticalFactor = 0;
    if (!farVisible || !level || std::fabs(row - principalY) > horizonLimit || std::fabs(e) < 1e-9) {
        const double spacing = tilt > 45 ? verticalSpacing : horizontalSpacing;
        const std::int32_t s = round32(spacing) > 0 ? round32(spacing) : 1;
        a = 0;
        b = 0;
        c = s;
        k = 65536;
        fixedVerticalScale = 65536 / s;
        horizonRow = farVisible ? round32(farRow) : 0;
        horizonColumn = farVisible ? round32(farColumn) : 0;
        verticalReference = 0;
    } else {
        // Pixel spacing fx / z = fx (n . r) / e for the ray r = ((x - px) / fx,
        // -(y - py) / fy, 1).
        const double scale = static_cast<double>(1u << divisorBits) / e;
        a = round32(scale * n[0]);
        b = round32(-scale * n[1] * focalX / focalY);
        c = round32(scale * (focalX * n[2] - n[0] * principalX + n[1] * principalY * focalX / focalY));
        k = 1 << (16 + divisorBits);
        horizonRow = round32(row);
        horizonColumn = round32(farColumn);
        // Along the column, ground size per pixel is reference / (horizon
        // row - y)^2; fitted at the principal point.
        const double offset = row - principalY;
        verticalReference =
            verticalSpacing > 0 ? static_cast<std::int64_t>(std::llround(offset * offset / verticalSpacing)) : 0;
    }
    horizonOffset[0] = horizonRow - round32(principalY);
    horizonOffset[1] = horizonColumn - round32(principalX);
}

std::int32_t C_VCDCalibration::perspectiveScale(std::int32_t x, std::int32_t y) const {
    const std::int64_t divisor = std::int64_t{a} * x + std::int64_t{b} * y + c;
    if (divisor == 0) return noScale;
    return clamp32(k / divisor);
}

std::int32_t C_VCDCalibration::verticalScale(std::int32_t, std::int32_t y) const {
    if (fixedVerticalScale != 0) return fixedVerticalScale;
    const std::int64_t fromHorizon = std::int64_t{horizonRow} - y;
    if (std::llabs(horizonOffset[0]) > 200 && verticalFactor != 0) {
        const std::int64_t divisor = std::int64_t{verticalFactor} * fromHorizon;
        if (divisor == 0) return noScale;
        return clamp32(std::int64_t{horizonOffset[0]} * 65536 / divisor);
    }
    if (fromHorizon != 0 && verticalReference > 0) {
        const double v =
            static_cast<double>(verticalReference) * 65536.0 / static_cast<double>(fromHorizon * fromHorizon);
        return clamp32(static_cast<std::int64_t>(std::fmin(v, 9.2e18)));
    }
    return noScale;
}

std::int32_t C_VCDCalibration::perspectiveScaleTimes(std::int32_t x, std::int32_t y, std::int32_t count) const {
    return clamp32(std::int64_t{perspectiveScale(x, y)} * count);
}

std::int32_t C_VCDCalibration::verticalScaleTimes(std::int32_t x, std::int32_t y, std::int32_t count) const {
    return clamp32(std::int64_t{verticalScale(x, y)} * count);
}

std::int32_t C_VCDCalibration::combinedScale(std::int32_t x, std::int32_t y) const {
    const std::int64_t divisor = std::int64_t{a} * x + std::int64_t{b} * y + c;
    const std::int64_t first = divisor == 0 ? noScaleShifted : (perspectiveScale(x, y) >> 8);
    return clamp32(first * (verticalScale(x, y) >> 8));
}
