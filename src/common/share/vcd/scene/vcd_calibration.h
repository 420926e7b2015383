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
    // A horizon further than this from the principal point leaves no usable
    // perspective.
    static constexpr std::int32_t horizonLimit = 9999;

    // Identity transform, principal point (320, 180), focal lengths 1000,
    // then setupPerspective(100, 90, 0).
    C_VCDCalibration();

    // Camera `height` above the ground, depressed by `tilt` degrees below the
    // horizontal (90 looks straight down), turned by `roll` degrees about the
    // ground normal. The transform becomes rotation(0, tilt - 90, roll); a
    // ground point p goes to camera space q = transform p and is seen at
    // pixel (fx q.x / (d - q.z) + px, fy q.y / (d - q.z) + py), rounded,
    // where d = height / sin(tilt) when sin(tilt) > 0.01 and height > 1, else
    // 50. Rows grow towards the camera.
    //
    // Projected are the far ground point (0, 100000, 0), whose pixel H is the
    // horizon point, the origin O (the principal point) and the ends of the
    // half-unit steps at the origin along x (across), y (ahead) and z (up),
    // whose pixel lengths are Lx, Ly and Lz. The horizon offset is H - O;
    // the row offset is the estimate of the horizon when |roll| < |90 -
    // tilt|, else the column offset. The spacing pair is (Lx, Ly), or (Ly,
    // Lx) when tilt exceeds 45. Coefficient set s of spacing L, relative to
    // O and in 16.16: a = -L sin(roll), b = -L cos(roll), c = L x estimate,
    // with the constant estimate x 2^32; the first set serves
    // perspectiveScale, so K / (a x + b y + c) is 65536 / L at O and has no
    // value on the line through the estimate. verticalFactor is Lz (16.16),
    // verticalReference -d x the row offset.
    //
    // A horizon more than horizonLimit pixels from O on either axis, none at
    // all (the far point in front of the camera) or an estimate of 0 leaves
    // no usable perspective: a = b = 0, c = the first spacing in whole
    // pixels (at least 1), K = 65536 and the vertical scale fixed at 65536 /
    // c.
    void setupPerspective(float height, float tilt, float roll);

    // K / (a x + b y + c); noScale when the divisor is 0.
    std::int32_t perspectiveScale(std::int32_t x, std::int32_t y) const;
    // The fixed scale when set; else row offset x 2^32 / (factor x (horizon
    // row - y)) when |row offset| exceeds 200 and the factor is not 0; else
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
    // Horizon row and column minus the principal point's (H - O).
    std::int32_t horizonOffset[2];
    std::int64_t a;
    std::int64_t b;
    std::int64_t c;
    std::int64_t k;
    // The coefficient set of the other spacing, with its constant.
    std::int64_t secondA;
    std::int64_t secondB;
    std::int64_t secondC;
    std::int64_t secondK;
    std::int32_t horizonColumn;
    std::int32_t horizonRow;
    std::int64_t verticalFactor;
    std::int64_t verticalReference;
    std::int32_t fixedVerticalScale;  // 0: not fixed
};
