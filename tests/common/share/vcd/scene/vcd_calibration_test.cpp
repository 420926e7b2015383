#include "common/share/vcd/scene/vcd_calibration.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double kPi = std::acos(-1.0);

TEST(PerspectiveCalibration, LookingStraightDownGivesOneScaleEverywhere) {
    const C_VCDCalibration c;  // height 100, tilt 90, focal 1000
    EXPECT_FLOAT_EQ(c.distance, 100.0f);
    EXPECT_EQ(c.a, 0);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.c, 10);  // pixels per ground unit
    EXPECT_EQ(c.k, 65536);
    EXPECT_EQ(c.fixedVerticalScale, 6553);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{320, 180}, std::pair{-5000, 9000}}) {
        EXPECT_EQ(c.perspectiveScale(x, y), 6553);
        EXPECT_EQ(c.verticalScale(x, y), 6553);
    }
}

TEST(PerspectiveCalibration, ALevelCameraStandsFiftyUnitsOff) {
    C_VCDCalibration c;
    c.setupPerspective(100, 0, 0);
    EXPECT_FLOAT_EQ(c.distance, 50.0f);
    c.setupPerspective(1, 30, 0);  // too low
    EXPECT_FLOAT_EQ(c.distance, 50.0f);
    c.setupPerspective(10, 30, 0);
    EXPECT_NEAR(c.distance, 20.0f, 1e-4);
}

// A pinhole camera `height` above the ground, depressed by `tilt`: the
// horizon lies f tan(tilt) above the principal point; a ground point seen at
// row y lies at depth z = height / (cos(tilt) (y - horizon) / f) along the
// optical axis, where one pixel spans z / f across and
// height f / (cos^2(tilt) (y - horizon)^2) ahead.
TEST(PerspectiveCalibration, ScalesFollowThePinholeCamera) {
    struct Case {
        float height, tilt;
    };
    for (const Case& k : {Case{10, 30}, Case{4, 15}, Case{25, 60}}) {
        SCOPED_TRACE(k.tilt);
        C_VCDCalibration c;
        c.setupPerspective(k.height, k.tilt, 0);
        const double t = k.tilt * kPi / 180;
        const double horizon = 180 - 1000 * std::tan(t);
        EXPECT_NEAR(c.horizonRow, horizon, 0.5 + 1e-6);
        EXPECT_EQ(c.horizonOffset[0], c.horizonRow - 180);
        EXPECT_EQ(c.fixedVerticalScale, 0);
        for (int y : {200, 300, 500}) {
            const double fromHorizon = y - horizon;
            const double depth = k.height * 1000 / (std::cos(t) * fromHorizon);
            const double across = depth / 1000 * 65536;
            EXPECT_NEAR(c.perspectiveScale(320, y), across, across * 0.002 + 1) << y;
            EXPECT_NEAR(c.perspectiveScale(0, y), across, across * 0.002 + 1) << y;
            const double ahead = k.height * 1000 / (std::cos(t) * std::cos(t) * fromHorizon * fromHorizon) * 65536;
            // The horizon row is whole pixels; the rounding moves the scale
            // by 2 / (y - horizon) at most.
            EXPECT_NEAR(c.verticalScale(320, y), ahead, ahead * (0.002 + 2 / fromHorizon)) << y;
        }
        EXPECT_EQ(c.verticalScale(0, c.horizonRow), C_VCDCalibration::noScale);
    }
}

TEST(PerspectiveCalibration, OnTheHorizonTheScalesHaveNoValue) {
    C_VCDCalibration c;
    c.a = 0;
    c.b = 4;
    c.c = -400;  // the divisor is 0 on row 100
    c.k = 1 << 30;
    c.fixedVerticalScale = 0;
    c.horizonRow = 100;
    c.horizonOffset[0] = -80;
    c.verticalReference = 1000;
    c.verticalFactor = 0;
    EXPECT_EQ(c.perspectiveScale(55, 100), 999999);
    EXPECT_EQ(c.perspectiveScale(55, 101), (1 << 30) / 4);
    EXPECT_EQ(c.perspectiveScale(55, 99), -(1 << 30) / 4);
    EXPECT_EQ(c.verticalScale(55, 100), 999999);
    EXPECT_EQ(c.verticalScale(55, 110), 1000 * 65536 / 100);
    c.verticalReference = 0;
    EXPECT_EQ(c.verticalScale(55, 110), 999999);

    // A horizon far off uses the offset form, which has no value on the
    // horizon row either.
    c.horizonOffset[0] = -300;
    c.verticalFactor = 3;
    EXPECT_EQ(c.verticalScale(55, 100), 999999);
    EXPECT_EQ(c.verticalScale(55, 120), -300 * 65536 / (3 * -20));
    c.verticalFactor = 0;
    c.verticalReference = 1000;
    EXPECT_EQ(c.verticalScale(55, 120), 1000 * 65536 / 400);

    // Both scales times a count, and combined with 8 bits dropped from each.
    EXPECT_EQ(c.perspectiveScaleTimes(55, 101, 3), 3 * ((1 << 30) / 4));
    EXPECT_EQ(c.verticalScaleTimes(55, 120, -2), -2 * (1000 * 65536 / 400));
    EXPECT_EQ(c.combinedScale(55, 120), ((1 << 30) / 80 >> 8) * ((1000 * 65536 / 400) >> 8));
    EXPECT_EQ(c.combinedScale(55, 100), 3906 * (999999 >> 8));
    EXPECT_EQ(c.perspectiveScaleTimes(55, 101, 100000), 2147483647);
}

}  // namespace
