#include "common/share/vcd/scene/vcd_calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
// optical axis, where one pixel spans z / f across. At the principal point,
// distance d = height / sin(tilt) away, a ground step ahead spans f sin(tilt)
// / d pixels and an upright one f cos(tilt) / d; an upright's pixel length
// falls off with the depth too.
TEST(PerspectiveCalibration, ScalesFollowThePinholeCamera) {
    struct Case {
        float height, tilt;
    };
    for (const Case& k : {Case{10, 30}, Case{4, 15}, Case{25, 60}}) {
        SCOPED_TRACE(k.tilt);
        C_VCDCalibration c;
        c.setupPerspective(k.height, k.tilt, 0);
        const double t = k.tilt * kPi / 180;
        const double d = k.height / std::sin(t);
        const double horizon = 180 - 1000 * std::tan(t);
        // The horizon is the image of a point 100000 units out, not at
        // infinity: a pixel off at the steepest.
        EXPECT_NEAR(c.horizonRow, horizon, 1.5);
        EXPECT_EQ(c.horizonOffset[0], c.horizonRow - 180);
        EXPECT_EQ(c.fixedVerticalScale, 0);
        // Steeper than 45 degrees the scale follows the step ahead. Step ends
        // are whole pixels: a step of L pixels may be off by 1 / L.
        const double step = k.tilt > 45 ? std::sin(t) : 1.0;
        const double stepPixels = 1000 * step / d;
        const double uprightPixels = 1000 * std::cos(t) / d;
        for (int y : {200, 300, 500}) {
            const double fromHorizon = y - horizon;
            const double depth = k.height * 1000 / (std::cos(t) * fromHorizon);
            const double across = depth / 1000 / step * 65536;
            EXPECT_NEAR(c.perspectiveScale(320, y), across, across * (1 / stepPixels + 0.005) + 1) << y;
            EXPECT_NEAR(c.perspectiveScale(0, y), across, across * (1 / stepPixels + 0.005) + 1) << y;
            const double upright = (180 - horizon) / fromHorizon / uprightPixels * 65536;
            EXPECT_NEAR(c.verticalScale(320, y), upright, upright * (1 / uprightPixels + 0.005) + 1) << y;
        }
        EXPECT_EQ(c.verticalScale(0, c.horizonRow), C_VCDCalibration::noScale);
        EXPECT_EQ(c.perspectiveScale(0, c.horizonRow), C_VCDCalibration::noScale);
    }
}

struct ReferenceProbe {
    std::int32_t x = 0, y = 0, perspective = 0, vertical = 0;
    std::int64_t ground = 0;
};

struct ReferenceCase {
    float height = 0, tilt = 0, roll = 0, fx = 0, fy = 0, px = 0, py = 0;
    double distance = 0;
    std::int64_t row = 0, column = 0, rowOffset = 0, columnOffset = 0;
    std::int64_t a = 0, b = 0, c = 0, k = 0, a2 = 0, b2 = 0, c2 = 0, k2 = 0, factor = 0, reference = 0, fixed = 0;
    std::vector<ReferenceProbe> probes;
};

// data/camera_scales.txt, written by camera_scales.py with numpy.
std::vector<ReferenceCase> referenceCases() {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/camera_scales.txt");
    std::vector<ReferenceCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "case") {
            ReferenceCase r;
            words >> r.height >> r.tilt >> r.roll >> r.fx >> r.fy >> r.px >> r.py;
            cases.push_back(r);
        } else if (word == "record" && !cases.empty()) {
            ReferenceCase& r = cases.back();
            words >> r.distance >> r.row >> r.column >> r.rowOffset >> r.columnOffset >> r.a >> r.b >> r.c >> r.k >>
                r.a2 >> r.b2 >> r.c2 >> r.k2 >> r.factor >> r.reference >> r.fixed;
        } else if (word == "point" && !cases.empty()) {
            ReferenceProbe p;
            words >> p.x >> p.y >> p.perspective >> p.vertical >> p.ground;
            cases.back().probes.push_back(p);
        } else {
            return {};
        }
        if (!words) return {};
    }
    return cases;
}

TEST(PerspectiveCalibration, SetUpAgreesWithAnIndependentProjection) {
    const std::vector<ReferenceCase> cases = referenceCases();
    ASSERT_GE(cases.size(), 10u);
    for (const ReferenceCase& r : cases) {
        SCOPED_TRACE(testing::Message() << "height " << r.height << " tilt " << r.tilt << " roll " << r.roll);
        C_VCDCalibration c;
        c.focalX = r.fx;
        c.focalY = r.fy;
        c.setPrincipalPoint(r.px, r.py);
        c.setupPerspective(r.height, r.tilt, r.roll);
        EXPECT_FLOAT_EQ(c.distance, static_cast<float>(r.distance));
        EXPECT_EQ(c.horizonRow, r.row);
        EXPECT_EQ(c.horizonColumn, r.column);
        EXPECT_EQ(c.horizonOffset[0], r.rowOffset);
        EXPECT_EQ(c.horizonOffset[1], r.columnOffset);
        EXPECT_EQ(c.a, r.a);
        EXPECT_EQ(c.b, r.b);
        EXPECT_EQ(c.c, r.c);
        EXPECT_EQ(c.k, r.k);
        EXPECT_EQ(c.secondA, r.a2);
        EXPECT_EQ(c.secondB, r.b2);
        EXPECT_EQ(c.secondC, r.c2);
        EXPECT_EQ(c.secondK, r.k2);
        EXPECT_EQ(c.verticalFactor, r.factor);
        EXPECT_EQ(c.verticalReference, r.reference);
        EXPECT_EQ(c.fixedVerticalScale, r.fixed);
        // A level camera looking down at 45 degrees or less: across the
        // view the scale is the pixel's width on the ground.
        const bool level = r.roll == 0 && r.tilt <= 45;
        for (const ReferenceProbe& p : r.probes) {
            SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
            EXPECT_EQ(c.perspectiveScale(p.x, p.y), p.perspective);
            EXPECT_EQ(c.verticalScale(p.x, p.y), p.vertical);
            if (level && p.ground > 0 && p.y > r.row + 50) {
                EXPECT_NEAR(c.perspectiveScale(p.x, p.y), p.ground, p.ground * 0.02 + 2);
            }
        }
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
    c.verticalFactor = 3 * 65536;  // three pixels per unit upright
    EXPECT_EQ(c.verticalScale(55, 100), 999999);
    EXPECT_EQ(c.verticalScale(55, 120), -300 * 65536 / (3 * -20));
    c.horizonOffset[0] = 200;  // the offset form needs more than 200
    c.verticalReference = 1000;
    EXPECT_EQ(c.verticalScale(55, 120), 1000 * 65536 / 400);
    c.verticalReference = 0;
    c.horizonOffset[0] = -300;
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
