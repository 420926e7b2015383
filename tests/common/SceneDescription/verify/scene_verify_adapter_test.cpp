/*
 * Builds configuration records in memory, passes them to a SceneVerifyAdapter and checks its
 * state, its verifier's parameters, the log and the computed height lines. Parts owns the records
 * and init hands over their addresses; update then evaluates the set-up again, its flag saying
 * whether the calibration may be used. The states seen here are -1 without a set-up, 3 for 2D, 1
 * for 3D and 2 for 3D with a height line. A height line therefore needs an init with complete
 * calibration first.
 */
#include "common/SceneDescription/verify/scene_verify_adapter.h"

#include "common/SceneDescription/base/qx_log.h"
#include "common/share/vcd/config/config_data_base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/qx_log_capture.h"

namespace {

using namespace QXSD;

using LogCapture = testsupport::QXLogCapture;

// Image fractions are stored in units of 1/32768, so 0.5 becomes 16384 and 1 becomes 32768, which
// still fits 16 unsigned bits. The conversion cuts off the remainder: 0.45 gives 14745. Negative
// fractions cannot be represented.
KIVConfigPoint unit(float x, float y) { return KIVConfigPoint{std::uint16_t(x * 32768), std::uint16_t(y * 32768)}; }

// The configuration parts the bridge reads. By default: the right half of
// a 352 x 288 image as the ship area and nothing calibrated.
struct Parts {
    KIVConfig_FrameResolutionTag size{352, 288};
    KIVConfigTag76 lens{};
    CalibrationLines calibration{};
    ShipArea ship{};
    RofoZones zones{};
    // Owns the zones to which zones.entries holds plain pointers. Because the records are
    // allocated one by one, their addresses stay the same when this vector grows.
    std::vector<std::unique_ptr<KIVConfigAttributedPolygon>> zoneRecords;

    Parts() { shipRect(0.5f, 0, 1, 1); }
    void shipRect(float x0, float y0, float x1, float y1) {
        ship.flag0 = true;
        // The record stores the number of points less 3, so 1 means the four corners that follow.
        ship.pointCountMinus3 = 1;
        ship.points[0] = unit(x0, y0), ship.points[1] = unit(x1, y0);
        ship.points[2] = unit(x1, y1), ship.points[3] = unit(x0, y1);
    }
    // The sample scene: 704 x 576, the camera 14 m above the water and 3 m
    // from the ship-border plane, focal length 1000 over a 1200 x 980 imager.
    void calibrate() {
        size = {704, 576};
        shipRect(0.45f, 0, 1, 0.833f);
        // The bits announce, in this order, the vanishing point, the elevation, the distance and
        // the focal length. Bit 0x10, for the distortion, is left out, so p4a and p4b do not
        // count.
        calibration.presence = 0x08 | 0x80 | 0x40 | 0x20;
        // The vanishing point in 1/32768 of the image size: 9830 is about 0.3 and 13107 about 0.4.
        calibration.p3a = 9830, calibration.p3b = 13107;
        // Metres with 16 fractional bits, so 14 << 16 is 14 m. Read as a signed number, the
        // 0xFFFF0000 of a later case is -1 m.
        calibration.p7 = 14u << 16;
        calibration.p6 = 3 << 16;
        calibration.p5 = 1000;
        lens.flag3 = true;
        lens.value0 = 1200, lens.value1 = 980;
    }
    // The entry count is given apart from the bytes, because the reader goes by the count and not
    // by the length of the data. The returned reference stays valid when more zones are added, so
    // a test can still alter the record before init.
    KIVConfigAttributedPolygon& addZone(float x0, float y0, float x1, float y1, std::vector<std::uint8_t> attributes,
                                        std::uint8_t entries) {
        auto z = std::make_unique<KIVConfigAttributedPolygon>();
        z->kind = 5;
        z->pointCountMinus3 = 1;
        z->points[0] = unit(x0, y0), z->points[1] = unit(x1, y0);
        z->points[2] = unit(x1, y1), z->points[3] = unit(x0, y1);
        z->itemCount = entries;
        // An empty vector may give a null data pointer, which memcpy must not receive even for a
        // length of 0.
        if (!attributes.empty()) std::memcpy(z->items, attributes.data(), attributes.size());
        zones.entries[zones.count++] = z.get();
        zoneRecords.push_back(std::move(z));
        return *zoneRecords.back();
    }
    std::int32_t init(SceneVerifyAdapter& a) { return a.init(&size, &lens, &calibration, &ship, &zones); }
};

TEST(SceneVerifyAdapter, RightHalfWithoutCalibrationIs2D) {
    LogCapture log;
    Parts parts;
    SceneVerifyAdapter a;
    EXPECT_EQ(a.state(), -1);
    EXPECT_EQ(parts.init(a), 3);
    EXPECT_EQ(a.update(false), 3);
    EXPECT_EQ(a.state(), 3);
    EXPECT_TRUE(log.has("Info: MOB: Ship mask on the right found!\n"));
    EXPECT_TRUE(log.has("Info: MOB: CALIBRATION DATA NOT COMPLETE -> USE 2D MOB\n"));
    // The ship area alone makes up patch 0.
    EXPECT_EQ(a.verifier()->ownParameters().patchCnt_ui32, 1u);
}

// Every case but the first spoils one value of a complete calibration. The three validity flags
// then drop together, and the result is the 2D state 3 rather than a failure.
TEST(SceneVerifyAdapter, CalibrationCompleteOnlyWithAllItsValues) {
    struct Case {
        const char* name;
        void (*change)(Parts&);
        bool complete;
    };
    const Case cases[] = {
        {"flags 0x08 0x80 0x40 0x20", [](Parts&) {}, true},
        {"no vanishing point", [](Parts& p) { p.calibration.presence &= ~0x08; }, false},
        {"no elevation", [](Parts& p) { p.calibration.presence &= ~0x80; }, false},
        {"no distance", [](Parts& p) { p.calibration.presence &= ~0x40; }, false},
        {"no focal length", [](Parts& p) { p.calibration.presence &= ~0x20; }, false},
        {"no imager size", [](Parts& p) { p.lens.flag3 = false; }, false},
        {"imager width 0", [](Parts& p) { p.lens.value0 = 0; }, false},
        {"focal length 0", [](Parts& p) { p.calibration.p5 = 0; }, false},
        {"camera below the water", [](Parts& p) { p.calibration.p7 = 0xFFFF0000u; }, false},
        {"camera on the water", [](Parts& p) { p.calibration.p7 = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Parts parts;
        parts.calibrate();
        parts.calibration.p4a = 20000, parts.calibration.p4b = -7000;  // without 0x10 they stay 0
        c.change(parts);
        SceneVerifyAdapter a;
        const std::int32_t r = parts.init(a);
        const CMobBase::parameters& p = a.verifier()->ownParameters();
        EXPECT_EQ(p.calElVanishingPntNormalizedIsValid_b, c.complete);
        EXPECT_EQ(p.calParOpeningRatiosAreValid_b, c.complete);
        EXPECT_EQ(p.calParRectificationCoeffsAreValid_b, c.complete);
        EXPECT_EQ(p.calParRectificationCoeffK1_f32, 0);
        EXPECT_EQ(p.calParRectificationCoeffK2_f32, 0);
        EXPECT_EQ(r, c.complete ? 1 : 3);
        if (c.complete) {
            // The opening ratio is the imager size over the focal length: 1200 / 1000 = 1.2 and
            // 980 / 1000 = 0.98.
            EXPECT_FLOAT_EQ(p.calParOpeningRatios_v2f.x, 1.2f);
            EXPECT_FLOAT_EQ(p.calParOpeningRatios_v2f.y, 0.98f);
            EXPECT_FLOAT_EQ(p.calParCamHeightAboveWaterPlane_f32, 14);
            EXPECT_FLOAT_EQ(p.calParCamDistanceFromLocalShipBorderPlane_f32, 3);
            EXPECT_NEAR(p.calElVanishingPntNormalized_v2f.x, 0.3f, 1e-4);
            EXPECT_TRUE(log.has("Info: MOB: CALIBRATION VALID -> ACTIVATE 3D MOB\n"));
        }
        // Without the calibration the same set-up is 2D.
        EXPECT_EQ(a.update(false), 3);
        EXPECT_FALSE(a.verifier()->ownParameters().calParOpeningRatiosAreValid_b);
    }
}

TEST(SceneVerifyAdapter, DistortionTakenWithItsFlag) {
    LogCapture log;
    Parts parts;
    parts.calibrate();
    parts.calibration.presence |= 0x10;
    // The coefficients are signed with 16 fractional bits: 16384 / 65536 = 0.25 and -8192 / 65536
    // = -0.125.
    parts.calibration.p4a = 1 << 14, parts.calibration.p4b = -(1 << 13);
    SceneVerifyAdapter a;
    (void)parts.init(a);
    EXPECT_FLOAT_EQ(a.verifier()->ownParameters().calParRectificationCoeffK1_f32, 0.25f);
    EXPECT_FLOAT_EQ(a.verifier()->ownParameters().calParRectificationCoeffK2_f32, -0.125f);
}

TEST(SceneVerifyAdapter, ZoneAttributesGiveThePlane) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> area;
        std::uint8_t count;
        std::int32_t orientation, distance;
    };
    // An entry starts with a byte holding the tag in its upper four bits and the value's length in
    // its lower four; the value follows, highest byte first. 0x24 is thus tag 2 with 4 bytes, and
    // 00 02 80 00 is 163840, or 2.5 m times 65536. A missing tag gives 0, whereas an entry of
    // length 0 gives 1.
    const Case cases[] = {
        {"empty", {}, 0, 0, 0},
        {"tag 1 = 1, tag 2 = 2.5 m", {0x11, 0x01, 0x24, 0x00, 0x02, 0x80, 0x00}, 2, 1, 163840},
        {"no tag 1", {0x24, 0x00, 0x01, 0x80, 0x00}, 1, 0, 98304},
        {"negative distance", {0x24, 0xFF, 0xFF, 0xC0, 0x00, 0x11, 0x00}, 2, 0, -16384},
        {"zero-length entries", {0x10, 0x20}, 2, 1, 1},
        {"last byte of a longer tag 1", {0x12, 0x07, 0x01}, 1, 1, 0},
        {"first entry counts", {0x11, 0x00, 0x11, 0x01}, 2, 0, 0},
        {"entries beyond the count unread", {0x31, 0x05, 0x11, 0x01}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t area[64] = {};
        if (!c.area.empty()) std::memcpy(area, c.area.data(), c.area.size());
        const ZonePlane plane = readZonePlane(c.count, area);
        EXPECT_EQ(plane.orientationValue, c.orientation);
        EXPECT_EQ(plane.distanceValue, c.distance);
    }

    // Three 15-byte entries, then a tag-1 entry whose last byte is area[63].
    std::uint8_t area[64] = {};
    // 0x3F is tag 3 with 15 bytes, 16 with its header, so the three fillers end at byte 47. The
    // 0x1F at 48 takes bytes 49 to 63 and just fits.
    area[0] = area[16] = area[32] = 0x3F;
    area[48] = 0x1F;
    area[63] = 0x01;
    EXPECT_EQ(readZonePlane(4, area).orientationValue, 1);
    EXPECT_EQ(readZonePlane(4, area).distanceValue, 0);
    // A fifth entry would start behind the area.
    EXPECT_EQ(readZonePlane(5, area).orientationValue, 1);
    // The two values fail independently: tag 1 was found in the fourth entry and keeps its 1,
    // while the search for tag 2 goes on to the fifth and ends with -1.
    EXPECT_EQ(readZonePlane(5, area).distanceValue, -1);
    // One byte later the entry runs past the area.
    area[48] = 0x30, area[49] = 0x1F;
    // 0x30 is an entry without a value, which moves the tag-1 header to 49. Its 15 bytes would
    // reach index 64, so the orientation becomes 255 instead of being read from outside the area.
    EXPECT_EQ(readZonePlane(5, area).orientationValue, 255);
    EXPECT_EQ(readZonePlane(5, area).distanceValue, -1);
}

TEST(SceneVerifyAdapter, ZonesBecomePatchesOnlyWithTheCalibration) {
    LogCapture log;
    Parts parts;
    parts.calibrate();
    parts.addZone(0.55f, 0.35f, 0.95f, 0.52f, {0x24, 0x00, 0x08, 0x00, 0x00}, 1);            // horizontal at 8 m
    parts.addZone(0.6f, 0.1f, 0.9f, 0.3f, {0x11, 0x01, 0x24, 0x00, 0x02, 0x80, 0x00}, 2);  // vertical at 2.5 m
    SceneVerifyAdapter a;
    EXPECT_EQ(parts.init(a), 1);
    const CMobBase::parameters& p = a.verifier()->ownParameters();
    ASSERT_EQ(p.patchCnt_ui32, 3u);
    // Patch orientation 2 is vertical and 1 horizontal, while the zone attribute uses 1 for
    // vertical and 0 or no entry for horizontal.
    EXPECT_EQ(p.patchOrientation[0], 2);
    EXPECT_EQ(p.patchOffset_f32[0], 0);
    EXPECT_EQ(p.patchOrientation[1], 1);
    EXPECT_FLOAT_EQ(p.patchOffset_f32[1], 8);
    EXPECT_EQ(p.patchOrientation[2], 2);
    EXPECT_FLOAT_EQ(p.patchOffset_f32[2], 2.5f);
    const QXImageView& m = p.patchMaskParImgRes_imgViewUi8;
    // Pixel (500, 250) lies at about (0.71, 0.43) of the image. The ship area covers it too and
    // sets bit 1, hence the test of a single bit.
    EXPECT_EQ(m.data[250 * 704 + 500] & 2, 2);  // inside the first zone
    EXPECT_EQ(m.data[100 * 704 + 500] & 4, 4);  // inside the second

    EXPECT_EQ(a.update(false), 3);
    EXPECT_EQ(a.verifier()->ownParameters().patchCnt_ui32, 1u);
}

TEST(SceneVerifyAdapter, RefusedShipAreasAndZones) {
    struct Case {
        const char* name;
        void (*change)(Parts&);
        std::int32_t result;
        const char* line;
    };
    // 253 + 3 is 256, which is 0 in eight bits, so that code means no points; 40 is refused as out
    // of range with its own message. A null line marks the case that checks for silence instead.
    const Case cases[] = {
        {"point code 253 gives no points", [](Parts& p) { p.ship.pointCountMinus3 = 253; }, -1,
         "MOB: BASIC SETUP DATA NOT AVAILABLE -> DEACTIVATE MOB PROCESSING!"},
        {"point code beyond the record", [](Parts& p) { p.ship.pointCountMinus3 = 40; }, -1,
         "ship area point code 40 out of range -> no ship area"},
        {"removed ship area", [](Parts& p) { p.ship.flag0 = false; }, -1, "no ship area -> no set-up"},
        {"no image size", [](Parts& p) { p.size = {0, 288}; }, -1, nullptr},
        {"image beyond the set-up's sizes", [](Parts& p) { p.size = {32768, 32768}; }, -1,
         "image size 32768 x 32768 not appropriate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Parts parts;
        c.change(parts);
        SceneVerifyAdapter a;
        EXPECT_EQ(parts.init(a), c.result);
        EXPECT_EQ(a.state(), c.result);
        if (c.line) {
            EXPECT_TRUE(log.has(c.line)) << log.out.str();
        } else {
            // Drops what init logged, so that the comparison below sees the output of update
            // alone.
            log.out.str("");
            EXPECT_EQ(a.update(true), -1);
            EXPECT_EQ(log.out.str(), "");
        }
    }
}

TEST(SceneVerifyAdapter, AtMostSevenUsableZones) {
    LogCapture log;
    Parts parts;
    parts.calibrate();
    parts.addZone(0.5f, 0.1f, 0.6f, 0.2f, {}, 0).pointCountMinus3 = 20;  // more points than a zone holds
    // Nine usable zones for seven places: with the ship area that makes 8 patches, and 2 zones are
    // left over.
    for (int i = 0; i < 9; ++i) parts.addZone(0.5f + 0.05f * i, 0.4f, 0.54f + 0.05f * i, 0.5f, {}, 0);
    SceneVerifyAdapter a;
    (void)parts.init(a);
    EXPECT_EQ(a.verifier()->ownParameters().patchCnt_ui32, 8u);
    EXPECT_TRUE(log.has("ROFO zone 1: point code 20 out of range -> zone not used"));
    EXPECT_TRUE(log.has("2 ROFO zone(s) beyond the 7th not used"));
    // The first usable zone is patch 1.
    const QXImageView& m = a.verifier()->ownParameters().patchMaskParImgRes_imgViewUi8;
    // Pixel (366, 259) is at about (0.52, 0.45), inside the first of the nine zones. The value 2 |
    // 1 shows that the refused zone took no patch number; otherwise the zone's bit would be 4.
    EXPECT_EQ(m.data[259 * 704 + 366], 2 | 1);
}

TEST(SceneVerifyAdapter, HeightLineOnlyIn3D) {
    LogCapture log;
    Parts parts;
    SceneVerifyAdapter a;
    std::int32_t capacity = 11;
    for (std::int32_t expected : {3, -1}) {
        if (expected == -1) parts.ship.pointCountMinus3 = 253;
        ASSERT_EQ(parts.init(a), expected);
        EXPECT_FALSE(a.computeHeightLine(100, 200, 1.8f));
        EXPECT_EQ(a.state(), expected);
        EXPECT_EQ(a.pointCount(), 0);
        // getLine overwrites its argument with the number of points, so it is set again on each
        // pass. With no points the result is still not null; null stands for a capacity that is
        // too small.
        capacity = 11;
        EXPECT_NE(a.getLine(capacity), nullptr);
        EXPECT_EQ(capacity, 0);
    }
}

TEST(SceneVerifyAdapter, HeightLineOfAPersonOnTheWater) {
    LogCapture log;
    Parts parts;
    parts.calibrate();
    SceneVerifyAdapter a;
    ASSERT_EQ(parts.init(a), 1);
    // Without distortion a point undistorts to itself.
    const QXUT::QXVec2 same = a.verifier()->undistortNormalizedPoint({0.3f, 0.8f});
    EXPECT_NEAR(same.x, 0.3f, 1e-5);
    EXPECT_NEAR(same.y, 0.8f, 1e-5);
    ASSERT_TRUE(a.computeHeightLine(150, 450, 1.8f));
    EXPECT_EQ(a.state(), 2);
    ASSERT_EQ(a.pointCount(), 11);
    std::int32_t capacity = 5;
    // A capacity of 5 is too small for 11 points: the call returns null and writes back the size
    // needed for the next try.
    EXPECT_EQ(a.getLine(capacity), nullptr);
    EXPECT_EQ(capacity, 11);
    capacity = 11;
    const QXUT::QXVec2* line = a.getLine(capacity);
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line[0].x, 150, 0.5);
    EXPECT_NEAR(line[0].y, 450, 0.5);
    for (int i = 1; i < 11; ++i) EXPECT_LT(line[i].y, line[i - 1].y);  // upwards in the picture
    // On the water, in front of the camera and away from the ship.
    EXPECT_NEAR(a.footPoint().z, 0, 1e-3);
    EXPECT_GT(a.footPoint().x, 0);
    // The ship-border plane is 3 m from the camera, so a y above 3 puts the foot point beyond it.
    EXPECT_GT(a.footPoint().y, 3);

    // A second line replaces the first; a base point above the horizon has no line.
    ASSERT_TRUE(a.computeHeightLine(100, 500, 1.0f));
    EXPECT_EQ(a.pointCount(), 11);
    // The vanishing point's row is about 0.4 * 576 = 230, far below row 5. The failed call takes
    // the state back to 1 but leaves the 11 points of the previous line, so the state, not the
    // count, tells whether a line is current.
    EXPECT_FALSE(a.computeHeightLine(100, 5, 1.8f));
    EXPECT_EQ(a.state(), 1);
    EXPECT_EQ(a.pointCount(), 11);

    // The line ends with its first sample outside the image.
    bool found = false;
    // Looks for a row whose line stops after four points, so that three samples inside the image
    // and the first one above it can be checked. Column 600 lies in the ship area, which starts at
    // 0.45 * 704 = 316.8; column 100 above does not.
    for (int y = 1; y < 200 && !found; ++y) {
        if (!a.computeHeightLine(600, float(y), 5.0f) || a.pointCount() != 4) continue;
        found = true;
        capacity = 11;
        line = a.getLine(capacity);
        for (int i = 0; i < 3; ++i) EXPECT_GE(line[i].y, 0);
        EXPECT_LT(line[3].y, 0);
    }
    EXPECT_TRUE(found);

    a.reset();
    EXPECT_EQ(a.state(), -1);
    EXPECT_EQ(a.verifier(), nullptr);
    // The parts are still complete, yet update does not bring the set-up back after a reset.
    EXPECT_EQ(a.update(true), -1);
    EXPECT_FALSE(a.computeHeightLine(150, 450, 1.8f));
}

TEST(SceneVerifyAdapter, ReadsTheRecordsParts) {
    LogCapture log;
    ConfigDataBase record;
    record.frameResolution = {352, 288};
    record.tag89.flag0 = true;
    record.tag89.pointCountMinus3 = 1;
    record.tag89.points[0] = unit(0.5f, 0), record.tag89.points[1] = unit(1, 0);
    record.tag89.points[2] = unit(1, 1), record.tag89.points[3] = unit(0.5f, 1);
    SceneVerifyAdapter a;
    EXPECT_EQ(a.init(record), 3);
    record.tag89.flag0 = false;
    // The changed flag takes effect without another init: the adapter reads the caller's record
    // again on update, so the record has to outlive its use.
    EXPECT_EQ(a.update(false), -1);

    // The lens data counts only while the record holds it.
    Parts calibrated;
    calibrated.calibrate();
    record.tag89 = calibrated.ship;
    record.frameResolution = calibrated.size;
    record.tagFF10 = calibrated.calibration;
    record.tag76 = calibrated.lens;
    // Everything for 3D is in place except option 76, so the lens values are ignored and the
    // result stays 2D. Once the option is set, update is enough to reach state 1.
    EXPECT_EQ(a.init(record), 3);
    record.setOption(76, true);
    EXPECT_EQ(a.update(true), 1);
}

}  // namespace
