#pragma once
// The world state's calibration record: a pinhole camera above the ground
// plane and the integer coefficients of its scale queries. Scales are in
// 16.16 fixed point, ground units (metres) per pixel.

#include <cstdint>

#include "common/share/vcd/geometry/vector_math.h"

class C_VCDCalibration {
public:
    // What the scale queries answer where they have no value (on the
    // horizon).
    static constexpr std::int32_t noScale = 999999;
    // noScale >> 8: the first factor of combinedScale on the horizon.
    static constexpr std::int32_t noScaleShifted = 3906;
    // Fractional bits of the perspective divisor a x + b y + c: K = 2^(16 + 14).
    static constexpr std::uint32_t divisorBits = 14;

    // Identity transform, principal point (320, 180), focal lengths 1000,
    // then setupPerspective(100, 90, 0).
    C_VCDCalibration();

    // Camera `height` above the ground, depressed by `tilt` degrees below the
    // horizontal (90 looks straight down), turned by `roll` degrees about the
    // ground normal. The transform becomes rotation(0, tilt - 90, roll) with
    // the translation (0, 0, distance): ground points (x, y, 0) go to camera
    // space, where x is right, y up and z the depth, and the camera sees
    // pixel (fx x / z + px, py - fy y / z). distance = height / sin(tilt)
    // when sin(tilt) > 0.01 and height > 1, else 50.
    //
    // The horizontal pixel spacing at a pixel is linear in the pixel and 0 on
    // the horizon: a x + b y + c, scaled by 2^14, with K = 2^30, so that
    // K / (a x + b y + c) is the ground size of a pixel. The vertical
    // spacing along a column falls with the square of the distance from the
    // horizon row: reference / (horizon row - y)^2. A horizon more than 9999
    // pixels from the principal point leaves no usable perspective: a = b =
    // 0, c = the pixel spacing at the principal point (vertical when tilt
    // exceeds 45, else horizontal), K = 65536, and the vertical scale is
    // fixed at 65536 / that spacing.
    void setupPerspective(float height, float tilt, float roll);

    // K / (a x + b y + c); noScale when the divisor is 0.
    std::int32_t perspectiveScale(std::int32_t x, std::int32_t y) const;
    // The fixed scale when set; else offset x 65536 / (factor x (horizon row
    // - y)) when |horizon offset| exceeds 200 and the factor is not 0; else
    // reference x 65536 / (horizon row - y)^2 when y is off the horizon row
    // and the reference is positive; else noScale (also where the first
    // form's divisor is 0).
    std::int32_t verticalScale(std::int32_t x, std::int32_t y) const;
    // The scales times count.
    std::int32_t perspectiveScaleTimes(std::int32_t x, std::int32_t y, std::int32_t count) const;
    std::int32_t verticalScaleTimes(std::int32_t x, std::int32_t y, std::int32_t count) const;
    // (perspective >> 8) x (vertical >> 8), the first 3906 when its divisor
    // is 0.
    std::int32_t combinedScale(std::int32_t x, std::int32_t y) const;

    void setPrincipalPoint(float x, float y) {
        principalX = x;
        principalY = y;
    }

    C_VCDMatrix4f transform;
    float principalX;
    float principalY;
    float distance;
    float focalX;
    float focalY;
    // Horizon row and column minus the principal point's.
    std::int32_t horizonOffset[2];
    std::int32_t a;
    std::int32_t b;
    std::int32_t c;
    std::int32_t k;
    std::int32_t horizonColumn;
    std::int32_t horizonRow;
    std::int32_t verticalFactor;
    std::int64_t verticalReference;
    std::int32_t fixedVerticalScale;  // 0: not fixed
};
