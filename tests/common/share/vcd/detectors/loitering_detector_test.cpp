/*
 * These tests check when a loitering detector starts its time again because an object has left the
 * surroundings of its start point. The surroundings are a pixel box computed from the radius and
 * the calibration, or the radius itself when the object has a global position. The value read back
 * as loitering start time is the time of the last start plus the configured duration. Each test
 * decodes the settings, resets the object's state and then drives it through timed steps.
 */
#include "common/share/vcd/detectors/loitering_detector.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/share/vcd/scene/vcd_calibration.h"
#include "detector_testing.h"

using namespace detector_testing;

namespace {

C_VCDCalibration flat(std::int32_t horizontal, std::int32_t vertical) {
    C_VCDCalibration c;
    c.a = 0;
    c.b = 0;
    c.c = 1;
    c.k = horizontal;
    c.fixedVerticalScale = vertical;
    return c;
}

// This is the 8-byte form with the duration in ticks. The shorter 6-byte form has 16-bit seconds
// instead.
Payload loiteringPayload(std::uint16_t id, std::uint32_t ticks, std::uint16_t cm) {
    Payload p;
    p.u16(id).u32(ticks).u16(cm);
    return p;
}

// 5 s at 90000 ticks per second.
constexpr std::uint32_t duration = 450000;

}  // namespace

TEST(LoiteringDetector, BothPayloadForms) {
    C_VCDLoiteringDetector d;
    Payload ticks = loiteringPayload(3, 123456, 250);
    ASSERT_TRUE(d.decodeSettings(ticks.data(), ticks.size()));
    EXPECT_EQ(d.detectorId(), 3);
    EXPECT_EQ(d.duration(), 123456u);
    EXPECT_EQ(d.radius(), 250);
    Payload seconds;
    seconds.u16(4).u16(5).u16(100);
    ASSERT_TRUE(d.decodeSettings(seconds.data(), seconds.size()));
    EXPECT_EQ(d.detectorId(), 4);
    EXPECT_EQ(d.duration(), 5u * 90000);
    EXPECT_EQ(d.radius(), 100);
    // Five bytes fit neither form; the refused call must leave the settings of the second payload
    // in place.
    EXPECT_FALSE(d.decodeSettings(ticks.data(), 5));
    EXPECT_EQ(d.detectorId(), 4);
}

TEST(LoiteringDetector, BoxAroundTheStartPoint) {
    struct Case {
        const char* name;
        std::uint16_t cm;
        std::int32_t horizontal, vertical;  // 16.16 metres per pixel
        bool calibrated;
        std::int16_t expected[4];  // box around the base point (50, 60)
    };
    // The half width is the radius divided by the metres per pixel. 2 m at 0.5 m per pixel gives 4
    // pixels, so y runs from 56 to 64; 2.5 pixels become 2. A horizontal scale of 1 would give
    // 131072 pixels and is held at 1000. A scale of 0 or no calibration gives no extent, which
    // leaves the base point itself.
    const Case cases[] = {
        // 2 m at 1 m per pixel and 0.5 m per pixel.
        {"calibrated", 200, 65536, 32768, true, {48, 56, 52, 64}},
        {"rounded down", 250, 65536, 65536, true, {48, 58, 52, 62}},
        {"at most 1000 pixels", 200, 1, 65536, true, {-950, 58, 1050, 62}},
        {"vertical scale 0", 200, 65536, 0, true, {48, 60, 52, 60}},
        {"no calibration", 200, 0, 0, false, {50, 60, 50, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const C_VCDCalibration calibration = flat(c.horizontal, c.vertical);
        C_VCDLoiteringDetector d(c.calibrated ? &calibration : nullptr);
        Payload p = loiteringPayload(1, duration, c.cm);
        ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
        ScriptedObject o;
        o.reset(d);
        std::int32_t box[4];
        d.loiteringBox(o.state, box);
        // After a reset there is no start point yet, and a left edge of -1 says so.
        EXPECT_EQ(box[0], -1);
        // The position is (0, 0) and only the base point is (50, 60), so the expected boxes show
        // which of the two is used.
        o.drive(d, nullptr, {Step{1000, 0, 0, 50, 60}});
        d.loiteringBox(o.state, box);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], c.expected[i]) << i;
        EXPECT_EQ(d.loiteringStartTime(o.state), 1000 + duration);
    }
}

TEST(LoiteringDetector, LeavingTheBoxStartsAgain) {
    const C_VCDCalibration calibration = flat(65536, 65536);
    struct Case {
        const char* name;
        std::uint16_t cm;
        std::vector<Step> steps;
        std::uint32_t start;
    };
    // The edges belong to the box: with a radius of 2 pixels x = 52 stays and x = 53 leaves. The
    // new box lies around 53, so 55 at tick 120 is still inside; measured from 50 it would have
    // started again at 120. With radius 0 each moved pixel starts again.
    const std::vector<Case> cases = {
        {"stays within the bounds", 200, {at(0, 50, 50), at(40, 52, 48), at(80, 48, 52)}, duration},
        {"steps out", 200, {at(0, 50, 50), at(40, 52, 48), at(80, 53, 50), at(120, 55, 50)}, 80 + duration},
        {"radius 0, standing still", 0, {at(0, 50, 50), at(40, 50, 50)}, duration},
        {"radius 0, any movement", 0, {at(0, 50, 50), at(40, 51, 50), at(80, 51, 51)}, 80 + duration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDLoiteringDetector d(&calibration);
        Payload p = loiteringPayload(1, duration, c.cm);
        ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
        ScriptedObject o;
        o.reset(d);
        o.drive(d, nullptr, c.steps);
        EXPECT_EQ(d.loiteringStartTime(o.state), c.start);
    }
}

TEST(LoiteringDetector, GlobalPositionsAgainstTheRadius) {
    const C_VCDCalibration calibration = flat(65536, 65536);
    C_VCDLoiteringDetector d(&calibration);
    Payload p = loiteringPayload(1, duration, 300);  // 3 m
    ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
    ScriptedObject o;
    o.reset(d);
    // This is set on the object before the first step, so that the start point is taken with its
    // global position.
    o.object.globalPositionPresent = 1;
    o.drive(d, nullptr, {at(0, 50, 50)});
    EXPECT_EQ(d.loiteringStartTime(o.state), duration);
    o.object.globalPosition.x = 2.5f;  // still within 3 m; the pixels do not matter
    o.drive(d, nullptr, {at(40, 90, 90)});
    EXPECT_EQ(d.loiteringStartTime(o.state), duration);
    // 3.5 m from the start at 0 is beyond the 3 m radius, so tick 80 becomes the new start. The
    // next place, 6.0, is only 2.5 m from there and changes nothing.
    o.object.globalPosition.x = 3.5f;
    o.drive(d, nullptr, {at(80, 90, 90)});
    EXPECT_EQ(d.loiteringStartTime(o.state), 80 + duration);
    // Measured from the new place.
    o.object.globalPosition.x = 6.0f;
    o.drive(d, nullptr, {at(120, 90, 90)});
    EXPECT_EQ(d.loiteringStartTime(o.state), 80 + duration);
    // The position is lost: taken anew.
    o.object.globalPositionPresent = 0;
    o.drive(d, nullptr, {at(160, 90, 90)});
    EXPECT_EQ(d.loiteringStartTime(o.state), 160 + duration);
    EXPECT_EQ(C_VCDLoiteringDetector::loadState(o.state).positionPresent, 0);
}
