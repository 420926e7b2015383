// The world state's configuration, counters, event states and debounced
// states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/detectors/area_detector.h"
#include "common/share/vcd/detectors/best_face_detector.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/detectors/crowd_detector.h"
#include "common/share/vcd/detectors/flow_detector.h"
#include "common/share/vcd/detectors/group_detector.h"
#include "common/share/vcd/detectors/line_detector.h"
#include "common/share/vcd/detectors/loitering_detector.h"
#include "common/share/vcd/detectors/motion_detector.h"
#include "common/share/vcd/detectors/route_detector.h"
#include "common/share/vcd/detectors/detector_testing.h"
#include "support/config_blob_builder.h"
#include "common/share/vcd/scene/world_state_fakes.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;

// Encodes a counter record with the encoder that belongs to the tag, so the tests configure
// through the bit layout the decoder reads. The values go in as event id, start, limit, notify
// flag and mode; the tests below use mode 1 for a counter that wraps and mode 0 for one that
// saturates. The encoding is checked with EXPECT because the ASSERT macros need a function that
// returns void.
Bytes counterTag(std::uint16_t id, std::uint16_t eventId, std::uint32_t start, std::uint32_t limit, bool notify,
                 std::uint32_t mode, const char* name = "people") {
    KIVConfig_CounterSettingsTag record{};
    record.id = id;
    record.values[0] = eventId;
    record.values[1] = start;
    record.values[2] = limit;
    record.values[3] = notify ? 1 : 0;
    record.values[4] = mode;
    // Copies no terminator: a shorter name ends at the zeros the record was initialised with, and
    // a name as long as the block or longer fills it without one.
    std::memcpy(record.block, name, std::min(std::strlen(name), sizeof record.block));
    std::uint8_t buffer[256];
    BitWriter w(buffer, sizeof buffer);
    EXPECT_TRUE(encodeKIVConfigCounterSettings(w, record));
    return Bytes(buffer, buffer + w.byteLength());
}

// Puts the whole weight of 100 into a single bin, so two detectors of the same id can differ by
// bin alone, as when id 1 is configured first with bin 20 and later with bin 90.
Bytes colourTag(std::uint16_t id, std::uint8_t bin) {
    HSVDetectorSettings record{};
    record.id = id;
    record.word2 = 50;
    record.word4 = 10;
    record.hsv[bin] = 100;
    std::uint8_t buffer[512];
    BitWriter w(buffer, sizeof buffer);
    EXPECT_TRUE(encodeKIVConfigHSVDetectorSettings(w, record));
    return Bytes(buffer, buffer + w.byteLength());
}

// Both numbers go high byte first: 704 x 576 becomes 02 C0 02 40. The cast to one byte drops the
// upper part, so the low bytes need no mask.
Bytes resolution(std::uint16_t width, std::uint16_t height) {
    return {static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
            static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height)};
}

// Gives each test its own world and a captured log. The world is a member and so is built before
// SetUp runs; the reset there drops whatever its construction logged, which matters because many
// tests compare the whole log. TearDown ends the capture so that the next test starts without it.
class WorldStateConfig : public ::testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
        ASSERT_TRUE(world.ready());
    }
    void TearDown() override { traceLogTest::reset(); }

    bool configure(const ContainerBuilder& b) { return ws.configure(b.bytes().data(), b.size()); }

    World world;
    // Bound to the object inside world, so it must be declared after it: members are initialised
    // in the order of their declaration.
    C_VCDWorldState& ws = *world.ws;
};

// Both ends of the id range, 1 and 32, are taken and the neighbours 0 and 33 refused. Each case
// builds its own World, because counters configured before a failing tag stay and would carry
// over. In the last case the first tag configures counter 5 and the second one fails, so counter 5
// exists although configure returns false.
TEST_F(WorldStateConfig, CountersAreRefusedOutsideTheirIdsAndWhenUsedTwice) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> ids;
        bool accepted;
        const char* log;
    };
    const Case cases[] = {
        {"ids 1 and 32", {1, 32}, true, ""},
        {"id 33",
         {33},
         false,
         "warning: counter id 33 exceeds limit\nERROR invalid id 33\nERROR configureCounter\nadding of Counter "
         "failed\n"},
        {"id 0", {0}, false, "warning: counter id 0 exceeds limit\nERROR invalid id 0\nERROR configureCounter\nadding "
                             "of Counter failed\n"},
        {"id 5 twice", {5, 5}, false, "ERROR id 5 used before\nERROR configureCounter\nadding of Counter failed\n"},
    };
    for (const Case& c : cases) {
        World w;
        ASSERT_TRUE(w.ready());
        traceLogTest::reset();
        traceLogTest::capture();
        ContainerBuilder b(200);
        for (std::uint16_t id : c.ids) b.tag(38, counterTag(id, 0x12, 0, 10, false, 0));
        b.end();
        EXPECT_EQ(w.ws->configure(b.bytes().data(), b.size()), c.accepted) << c.what;
        std::string log = traceLogTest::captured();
        EXPECT_EQ(log, c.log) << c.what;
        // What came before the failing tag stays configured.
        EXPECT_EQ(w.ws->counter(5) != nullptr, c.ids.front() == 5) << c.what;
    }
}

// Three bytes are too few for a counter record. This stops the configuration, unlike a colour
// detector that does not decode, which the next test shows being passed over.
TEST_F(WorldStateConfig, ACounterTagThatDoesNotDecodeFailsTheConfiguration) {
    ContainerBuilder b(200);
    b.tag(38, {0, 1, 2}).end();
    EXPECT_FALSE(configure(b));
    EXPECT_EQ(traceLogTest::captured(), "error in tag: KIVConfig_CounterSettingsTag\n");
}

// The first payload is cut short, yet configure goes on and builds detector 3 from the second. A
// next id of 0 ends the walk, which works because 0 is not a valid id. The stored length counts
// the broken tag as well: a 4-byte header and its 2 bytes, then another header and the encoded
// detector.
TEST_F(WorldStateConfig, AColourDetectorThatDoesNotDecodeIsSkipped) {
    ContainerBuilder b(200);
    b.tag(22, {0, 1}).tag(22, colourTag(3, 20)).end();
    EXPECT_TRUE(configure(b));
    EXPECT_EQ(ws.firstColour(), 3u);
    EXPECT_EQ(ws.nextColour(3), 0u);
    EXPECT_EQ(ws.hasDetectors(), 1);
    // Both tags are kept as they came.
    EXPECT_EQ(ws.storedTagsLength(), 4u + 2 + 4 + colourTag(3, 20).size());
}

using detector_testing::Payload;

// Hand-built payload of a square area. The 4 in the settings is the number of corners that follow,
// so it has to change together with the list of pairs below.
Bytes areaTag(std::uint16_t id) {
    Payload p;
    p.u16(id).u16(0).u8(0).u8(0).u8(4).u8(0);
    // Naming the type on the first pair is enough: the bare braces after it have no type of their
    // own and are converted to that of the first element.
    for (auto [x, y] : {std::pair{0, 0}, {16384, 0}, {16384, 16384}, {0, 16384}}) p.i32(x).i32(y);
    return p.bytes;
}
// A diagonal line; the 2 announces its two end points, each written as a pair of 32-bit
// coordinates.
Bytes lineTag(std::uint16_t id) {
    Payload p;
    p.u16(id).u16(0).u8(0).u8(2).u8(0).u8(0).i32(0).i32(0).i32(16384).i32(16384);
    return p.bytes;
}
// A horizontal route of two points, announced by the 2 that ends the first row. Unlike the points
// of areas and lines, each one carries a 16-bit value of its own after its coordinates, and one
// more byte closes the payload.
Bytes routeTag(std::uint16_t id) {
    Payload p;
    p.u16(id).u16(0).u8(0).u8(10).u8(50).u8(2);
    p.i32(1000).i32(16384).u16(2000).i32(30000).i32(16384).u16(2000).u8(0);
    return p.bytes;
}
// The writers return the payload they were called on, so a whole tag can be chained on a
// temporary. The bytes are copied into the return value before that temporary is destroyed. The
// builders below work the same way.
Bytes loiteringTag(std::uint16_t id) { return Payload().u16(id).u32(450000).u16(100).bytes; }
Bytes groupTag(std::uint16_t id) { return Payload().u16(id).u32(10).u16(200).u16(3).u16(0).bytes; }
Bytes bestFaceTag(std::uint16_t id) { return Payload().u16(id).u16(0).u16(5).u16(5).u16(0).u16(0).bytes; }
Bytes motionTag(std::uint16_t id) { return Payload().u16(id).u16(3).u8(0).u8(100).u16(0).u16(25600).bytes; }
Bytes flowTag(std::uint16_t id) {
    return Payload().u16(id).u16(3).u8(0).u8(12).u8(0).u8(0).u16(0).u16(40).u8(10).u8(100).u16(0).bytes;
}
Bytes crowdTag(std::uint16_t id) { return Payload().u16(id).u8(1).u8(0).u8(100).u8(0).u32(0).bytes; }

// A camera 10 m up, looking down 30 degrees with a focal length of 1024
// pixels: the scene tag sets up the calibration, whose scales the detectors
// read through the world state. A pixel at row y spans depth / f across, at
// depth 10 f / (cos 30 (y - horizon)); an upright metre at the principal
// point spans f cos 30 / 20 pixels, falling off with the depth.
TEST_F(WorldStateConfig, TheSceneTagCalibratesTheScales) {
    SettingsObjectBasedKIV scene{};
    scene.width = 704;
    scene.height = 576;
    // An angle is a fraction of a full turn scaled to 2^32, so 30 degrees is 2^32 / 12, about
    // 357913941. The elevation has 16 fractional bits: 10 << 16 is 10 metres.
    scene.angleA = static_cast<std::int32_t>(30.0 / 360.0 * 4294967296.0);
    scene.angleB = 0;
    scene.elevation = 10 << 16;
    scene.focalScaleX = 704u << 14;  // 704 / (x 2^-24) = 1024
    scene.focalScaleY = 576u << 14;
    std::uint8_t buffer[512];
    BitWriter writer(buffer, sizeof buffer);
    ASSERT_TRUE(encodeKIVConfigSettingsObjectBasedKIV(writer, scene));
    ContainerBuilder b(200);
    b.tag(36, Bytes(buffer, buffer + writer.byteLength())).end();
    ASSERT_TRUE(configure(b)) << traceLogTest::captured();
    const C_VCDCalibration& c = ws.calibration();
    EXPECT_FLOAT_EQ(c.focalX, 1024.0f);
    EXPECT_FLOAT_EQ(c.principalX, 352.0f);
    // The camera height over the sine of the tilt: 10 / sin 30 = 20 metres along the optical axis
    // to the ground.
    EXPECT_NEAR(c.distance, 20.0f, 1e-3);
    const double t = 30 * 3.14159265358979 / 180;
    // The horizon lies 1024 tan 30, about 591 rows, above the centre row 288, so near row -303 and
    // outside the picture. The rows tested are all below it, which keeps y - horizon positive in
    // the divisions.
    const double horizon = 288 - 1024 * std::tan(t);
    EXPECT_NEAR(c.horizonRow, horizon, 1.5);
    for (int y : {300, 400, 570}) {
        // Metres per pixel with 16 fractional bits. For row 400 the divisor is 0.866 x 703.2 =
        // 609, which gives 0.01642 m, or about 1076.
        const double across = 10.0 / (std::cos(t) * (y - horizon)) * 65536;
        EXPECT_NEAR(ws.perspectiveScale(100, y), across, across * 0.03) << y;
        // At the centre row an upright metre spans 1024 cos 30 / 20 = 44.3 pixels; the first
        // quotient scales its inverse to row y. For row 400 that is 0.841 / 44.3 = 0.01896 m, or
        // about 1243. The 3 percent tolerance leaves room for the rounding of the stored scales.
        const double upright = (288 - horizon) / (y - horizon) / (1024 * std::cos(t) / 20) * 65536;
        EXPECT_NEAR(ws.verticalScale(100, y), upright, upright * 0.03) << y;
    }
}

// Several ids sit at the upper end of their table (32 for areas and motion, 16 for best faces and
// crowds, 8 for groups), so a table one entry short fails here. The count of 11 is one for each
// detector tag, the two areas included; the resolution tag adds none. Going from area 3 to area 32
// also shows that the walk skips the unused ids between them.
TEST_F(WorldStateConfig, EveryDetectorTagBuildsItsTable) {
    ContainerBuilder b(200);
    b.tag(75, resolution(704, 576))
        .tag(2, areaTag(3))
        .tag(2, areaTag(32))
        .tag(10, loiteringTag(4))
        .tag(20, lineTag(9))
        .tag(21, routeTag(11))
        .tag(22, colourTag(5, 40))
        .tag(44, groupTag(8))
        .tag(56, bestFaceTag(16))
        .tag(55, motionTag(32))
        .tag(29, flowTag(7))
        .tag(33, crowdTag(16))
        .end();
    ASSERT_TRUE(configure(b)) << traceLogTest::captured();
    EXPECT_EQ(ws.primitives().count(), 11u);
    EXPECT_EQ(ws.firstArea(), 3u);
    EXPECT_EQ(ws.nextArea(3), 32u);
    EXPECT_EQ(ws.firstColour(), 5u);
    EXPECT_EQ(ws.firstMotion(), 32u);
    EXPECT_EQ(ws.firstFlow(), 7u);
    EXPECT_EQ(ws.firstCrowd(), 16u);
    EXPECT_EQ(ws.nextCrowd(16), 0u);
    EXPECT_EQ(ws.hasDetectors(), 1);
    // The objects' state blocks hold every detector's slice.
    const C_VCDMotionDetector motion(nullptr, nullptr);
    const C_VCDFlowDetector flow(nullptr, nullptr);
    const C_VCDCrowdDensityEstimator crowd(nullptr, nullptr);
    // The area slice counts twice because two areas are configured. Motion, flow and crowd
    // detectors are asked through an instance, since their size comes from a member function
    // instead of a class constant.
    EXPECT_EQ(ws.stateBytes(), 2 * C_VCDRegionDetector::stateSize + C_VCDLoiteringDetector::stateSize +
                                   C_VCDLineCrossing::stateSize + C_VCDTrackDetector::stateSize +
                                   C_VCDHSVDetector::stateSize + C_VCDGroupDetector::stateSize +
                                   C_VCDBestFaceDetector::stateSize + motion.objectStateSize() +
                                   flow.objectStateSize() + crowd.objectStateSize());
    // The terms 4 * 8 and 4 * 3 are the 4-byte headers of the eleven detector tags; the rest are
    // their payloads. The resolution tag is not in the sum: it is applied but not stored.
    EXPECT_EQ(ws.storedTagsLength(), 4 * 8u + areaTag(3).size() * 2 + loiteringTag(4).size() + lineTag(9).size() +
                                         routeTag(11).size() + colourTag(5, 40).size() + groupTag(8).size() +
                                         bestFaceTag(16).size() + 4 * 3 + motionTag(32).size() +
                                         flowTag(7).size() + crowdTag(16).size());
}

// Each kind of detector tag fails in one of two ways: its payload does not decode, or it decodes
// to an id outside the table of its kind. The failing tag stands between colour detectors 1 and 2,
// so that the test can tell how far configure came: 1 must exist and 2 must not. hasDetectors is 1
// even after the failure, since the first detector was built.
TEST_F(WorldStateConfig, DetectorTagsThatFailStopTheConfiguration) {
    struct Case {
        std::uint16_t tag;
        Bytes payload;
        // Compared with the whole captured log, so an additional or reworded line fails the case
        // too. It also names the case when configure succeeds against expectation.
        const char* log;
    };
    const Case cases[] = {
        {2, {1}, "error in tag: ImageArea\n"},
        {2, areaTag(33), "warning: area id 33 exceeds limit 32\nadding of geometric primitive area failed\n"},
        {2, areaTag(0), "warning: area id 0 exceeds limit 32\nadding of geometric primitive area failed\n"},
        {10, {1}, "error in tag: LoiterintSettings\n"},
        {10, loiteringTag(40),
         "warning: loitering id 40 exceeds limit 32\nadding of geometric primitive loitering failed\n"},
        {20, {1}, "error in tag: LineSettings\n"},
        {21, {1}, "error in tag: TrackSettings\n"},
        {44, {1}, "error in tag: GroupSettings\n"},
        {44, groupTag(9), "warning: group id 9 exceeds limit 8\nadding of group detector failed\n"},
        {56, {1}, "error in tag: BestFaceDetector\n"},
        {55, {1}, ""},
        {55, motionTag(33),
         "warning: motion detector id 33 exceeds limit 32\nadding of geometric primitive motion detector failed\n"},
        {29, {1}, "error in tag: FlowDetector\n"},
        {29, flowTag(0), "warning: flow detector id 0 exceeds limit 32\nadding of geometric primitive flow detector failed\n"},
        {33, {1}, "error in tag: CrowdDensityEstimator\n"},
        {33, crowdTag(17),
         "warning: crown density estimator id 17 exceeds limit 16\nadding of geometric primitive "
         "CrowdDensityEstimator failed\n"},
        {56, bestFaceTag(17),
         "warning: best face detector id 17 exceeds limit 16\nadding of geometric primitive best face detector "
         "failed\n"},
    };
    for (const Case& c : cases) {
        // Detectors built before a failure stay, so with a shared world colour 1 would be there
        // from the previous case and prove nothing.
        World w;
        ASSERT_TRUE(w.ready());
        traceLogTest::reset();
        traceLogTest::capture();
        ContainerBuilder b(200);
        b.tag(22, colourTag(1, 20)).tag(c.tag, c.payload).tag(22, colourTag(2, 20)).end();
        EXPECT_FALSE(w.ws->configure(b.bytes().data(), b.size())) << c.log;
        EXPECT_EQ(traceLogTest::captured(), c.log);
        // The detectors before the failing tag stay; none after it is built.
        EXPECT_TRUE(w.ws->isValidColour(1));
        EXPECT_FALSE(w.ws->isValidColour(2));
        EXPECT_EQ(w.ws->hasDetectors(), 1);
    }
}

// This payload decodes, so the leniency for broken colour tags does not apply: a well-formed
// detector whose id does not fit is an error and ends the configuration.
TEST_F(WorldStateConfig, ColourIdsOutsideTheTableFail) {
    ContainerBuilder b(200);
    b.tag(22, colourTag(33, 20)).end();
    EXPECT_FALSE(configure(b));
    EXPECT_EQ(traceLogTest::captured(),
              "warning: color id 33 exceeds limit 32\nadding of geometric primitive color failed\n");
}

// A compiler's one-tag configuration has no resolution tag: it keeps the
// resolution and what was configured before.
TEST_F(WorldStateConfig, OneTagConfigurationsWithoutTheResolutionAreAccepted) {
    // The full container carries profile id 200 and a resolution; the later ones carry 123 and
    // neither replace the profile id nor touch the width and height. Configurations thus add up:
    // colour 1 and counter 2 come from different containers and exist side by side.
    ContainerBuilder full(200);
    full.tag(75, resolution(704, 576)).tag(22, colourTag(1, 20)).end();
    ASSERT_TRUE(configure(full));
    EXPECT_EQ(ws.width(), 704);
    EXPECT_EQ(ws.configProfileId(), 200u);
    EXPECT_NE(traceLogTest::captured().find("Configure resolution: 704 x 576\n"), std::string::npos);

    ContainerBuilder one(123);
    one.tag(38, counterTag(2, 0x15, 0, 9, false, 0)).end();
    EXPECT_TRUE(configure(one));
    EXPECT_EQ(ws.width(), 704);
    EXPECT_EQ(ws.height(), 576);
    EXPECT_EQ(ws.configProfileId(), 200u);  // 123 is not stored
    EXPECT_TRUE(ws.isValidColour(1));
    EXPECT_NE(ws.counter(2), nullptr);
    EXPECT_EQ(ws.hasDetectors(), 1);

    ContainerBuilder colourAgain(123);
    colourAgain.tag(22, colourTag(1, 90)).end();
    EXPECT_TRUE(configure(colourAgain));
    // Colour 1 is the one primitive. Counter 2 is configured too, but counters are kept apart from
    // the primitives and do not enter the count.
    EXPECT_EQ(ws.primitives().count(), 1u);  // replaced, not added
}

// One world serves all cases here, since each container holds nothing but its failing tag and the
// log is captured afresh for each. The payloads are too short for their records; tag 23 has none
// at all.
TEST_F(WorldStateConfig, FailingSceneTagsStopTheConfiguration) {
    struct Case {
        std::uint16_t id;
        Bytes payload;
        const char* log;
    };
    const Case cases[] = {
        {75, {0, 1}, "error in tag: KIVConfig_FrameResolutionTag\n"},
        {0, {0, 1}, "error in tag: SettingsObjectBasedKIV\n"},
        {8, {0, 1}, "error in tag: SettingsBlockBasedVMD\n"},
        {26, {0, 1}, "error in tag: SettingsCrowdAnalysis\n"},
        {23, {}, "configuration of HSVHistogramSettings failed\n"},
        {34, {9}, "error in decodeKIVConfigCrowdDensityEstimatorSettings\n"},
    };
    for (const Case& c : cases) {
        traceLogTest::reset();
        traceLogTest::capture();
        ContainerBuilder b(200);
        b.tag(c.id, c.payload).end();
        EXPECT_FALSE(configure(b)) << c.id;
        EXPECT_EQ(traceLogTest::captured(), c.log) << c.id;
    }
}

// Three tags without a detector: 0x99 is unknown and logged in hexadecimal, while 43 and 17 are
// accepted without a warning. The configuration still succeeds, hasDetectors becomes 1 with no
// detector configured, and the listener gets a single notification.
TEST_F(WorldStateConfig, UnknownTagsOnlyWarnAndTheListenerHearsOfTheConfiguration) {
    ListenerRecorder listener;
    ws.setEventListener(&listener);
    ContainerBuilder b(200);
    b.tag(0x99, {1, 2}).tag(43, {1}).tag(17, {}).end();
    EXPECT_TRUE(configure(b));
    EXPECT_EQ(traceLogTest::captured(), "warning: world state - unknown configuration tag 99\n");
    EXPECT_EQ(ws.hasDetectors(), 1);
    EXPECT_EQ(listener.codes, std::vector<std::uint32_t>{C_VCDWorldStateListener::NEW_CONFIGURATION});
    // The listener is a local and dies before the fixture's world, so it is detached here. The
    // configure call after it has no data and must fail.
    ws.setEventListener(nullptr);
    EXPECT_FALSE(ws.configure(nullptr, 0));
}

// Counting: wrap mode restarts at the start and counts a wrap; saturating
// mode stops at the limit.
TEST_F(WorldStateConfig, CountersWrapOrSaturate) {
    ContainerBuilder b(200);
    // Counter 1 runs from 2 to 5 and wraps, counter 2 runs from 0 to 3 and saturates. Both listen
    // to event 7, so one call moves them together.
    b.tag(38, counterTag(1, 0x7, 2, 5, false, 1)).tag(38, counterTag(2, 0x7, 0, 3, false, 0)).end();
    ASSERT_TRUE(configure(b));
    struct Step {
        std::uint32_t wrapValue;
        std::uint32_t saturateValue;
    };
    // A wrapping counter reads as its current value plus 3, that is limit minus start, for each
    // wrap. The third event brings it to 5, so it goes back to 2 with one wrap and reads 2 + 3 =
    // 5; the sixth gives 2 + 2 x 3 = 8. The saturating one stays at 3 from the third event on.
    const Step steps[] = {{3, 1}, {4, 2}, {5, 3}, {6, 3}, {7, 3}, {8, 3}};
    for (const Step& s : steps) {
        ws.countEvent(0x120007);  // only the low 16 bits count
        EXPECT_EQ(ws.counterValue(1), s.wrapValue);
        EXPECT_EQ(ws.counterValue(2), s.saturateValue);
    }
    // No counter listens to event 8, so the values stay. The restart then also drops the wraps:
    // counter 1 reads 2 again, not 8. The message time is valid afterwards although neither
    // counter was configured to notify.
    ws.countEvent(0x8);
    EXPECT_EQ(ws.counterValue(1), 8u);
    EXPECT_EQ(ws.counter(1)->wraps, 2u);
    ws.restartCounters();
    EXPECT_EQ(ws.counterValue(1), 2u);
    EXPECT_EQ(ws.counterValue(2), 0u);
    EXPECT_TRUE(ws.isMessageTimeValid());
}

TEST_F(WorldStateConfig, SetCounterValueClampsIntoTheCountersRange) {
    ContainerBuilder b(200);
    b.tag(38, counterTag(1, 0x7, 2, 5, false, 1))
        .tag(38, counterTag(2, 0x7, 0, 9, false, 0))
        .tag(38, counterTag(3, 0x7, 8, 4, false, 0))  // start above the limit
        .end();
    ASSERT_TRUE(configure(b));
    struct Case {
        std::uint32_t id;
        std::uint32_t value;
        std::uint32_t expected;
    };
    // The order matters, as the calls act on the same counters. 100 is cut to the limit 9 and 0 is
    // raised to the start 2. Setting counter 1 to its limit 5 stores 2 and one wrap, which still
    // reads as 5. Counter 3 has no usable range, because its start 8 lies above its limit 4, so
    // its values are taken as they are.
    const Case cases[] = {
        {2, 100, 9}, {2, 4, 4}, {1, 0, 2}, {1, 4, 4}, {1, 5, 5},  // at the limit: a wrap
        {3, 1, 1},   {3, 100, 100},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ws.setCounterValue(c.id, c.value));
        EXPECT_EQ(ws.counterValue(c.id), c.expected) << c.id << " " << c.value;
    }
    EXPECT_EQ(ws.counter(1)->wraps, 1u);
    EXPECT_EQ(ws.counter(1)->current, 2u);
    EXPECT_FALSE(ws.setCounterValue(33, 1));
    EXPECT_NE(traceLogTest::captured().find("ERROR invalid id 33\n"), std::string::npos);
}

// Counters 4 and 2 notify and listen to event 7; counter 6 does neither and must be missing from
// the output. The records come in the order of configuration, 4 before 2, not in the order of the
// ids.
TEST_F(WorldStateConfig, NotifyingCountersAreReadOutWithTheirNames) {
    ContainerBuilder b(200);
    b.tag(38, counterTag(4, 0x7, 10, 100, true, 0, "Gäste"))
        .tag(38, counterTag(6, 0x8, 0, 100, false, 0))
        .tag(38, counterTag(2, 0x7, 0x01020304, 0x7FFFFFFF, true, 0))
        .end();
    ASSERT_TRUE(configure(b));
    EXPECT_FALSE(ws.isMessageTimeValid());
    ws.countEvent(0x7);
    EXPECT_TRUE(ws.isMessageTimeValid());

    // Filled with 0xEE so that a zero the function did not write cannot pass for one it did. The
    // size goes in as the room available and comes back as the bytes used: 2028 is the least
    // accepted, even though only 139 are needed here.
    std::vector<std::uint8_t> buffer(2028, 0xEE);
    std::uint32_t size = 2027;
    EXPECT_FALSE(ws.readCounterValues(buffer.data(), size));
    EXPECT_EQ(traceLogTest::captured(), "C_VCDWorldState::readCounterValues failed because of size 2027\n");
    size = 2028;
    ASSERT_TRUE(ws.readCounterValues(buffer.data(), size));
    // One byte for the number of records, then 69 bytes for each: the index, which is the id minus
    // 1, 64 bytes of name and a 4-byte value. The first record has its index at 1, its name from 2
    // and its value from 66; the second starts at 70 and has its value from 135.
    EXPECT_EQ(size, 1u + 2 * 69);
    EXPECT_EQ(buffer[0], 2);
    EXPECT_EQ(buffer[1], 3);  // counter 4's index
    // The name comes out as 16-bit units, high byte first, so the a-umlaut becomes 00 E4. The last
    // pair is the zero that follows the five letters.
    const std::uint8_t name[] = {0, 'G', 0, 0xE4, 0, 's', 0, 't', 0, 'e', 0, 0};
    EXPECT_EQ(std::memcmp(&buffer[2], name, sizeof name), 0);
    EXPECT_EQ(buffer[66], 0);
    EXPECT_EQ(buffer[69], 11);  // 10 + 1, big-endian
    EXPECT_EQ(buffer[70], 1);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + 135, buffer.begin() + 139),
              (std::vector<std::uint8_t>{1, 2, 3, 5}));
}

// Event id n is bit n - 1: id 3 is 0x0004 and id 16 is 0x8000. Clearing id 3 takes its bit out of
// the mask but not out of the history. Ids 0 and 17 have no bit in the 16-bit words; they only log
// a warning. Setting the whole mask replaces the mask but adds to the history: 0x8004 with 0x0101
// makes 0x8105.
TEST_F(WorldStateConfig, EventStatesKeepTheirHistory) {
    C_VCDObjectState* o = world.objectAt(1, 100);
    ASSERT_NE(o, nullptr);
    ws.setEventState(o, 3, true);
    ws.setEventState(o, 16, true);
    ws.setEventState(o, 3, false);
    EXPECT_EQ(o->eventStateMask, 0x8000);
    EXPECT_EQ(o->eventStateHistory, 0x8004);
    ws.setEventState(o, 17, true);
    ws.setEventState(o, 0, true);
    EXPECT_EQ(traceLogTest::captured(),
              "warning: setEventState with invalid eventId 17\nwarning: setEventState with invalid eventId 0\n");
    ws.setObjectEventStateMask(o, 0x0101);
    EXPECT_EQ(o->eventStateMask, 0x0101);
    EXPECT_EQ(o->eventStateHistory, 0x8105);
}

// Calls of setObjectDebouncedState (state 2, delay 1000) on an object whose
// newest point moves on.
TEST_F(WorldStateConfig, PerObjectDebouncedStatesTurnOnAfterTheirDelay) {
    struct Step {
        std::uint32_t time;
        bool on;
        bool output;
        std::uint32_t frameCount;
        bool event;
    };
    // The request made at 1000 turns the state on at 2000, when exactly 1000 ticks have passed.
    // Turning off at 3000 takes no delay, and the request at 3500 has to wait again. Both changes
    // send an event; the frame count grows with each call that finds the state on, 2000 and 2500,
    // and keeps its 2 afterwards.
    const Step steps[] = {
        {1000, true, false, 0, false}, {1500, true, false, 0, false}, {2000, true, true, 1, true},
        {2500, true, true, 2, false},  {3000, false, false, 2, true},  {3500, true, false, 2, false},
    };
    C_VCDObjectState* o = world.objectAt(7, 500);
    ASSERT_NE(o, nullptr);
    o->relatedId = 99;
    for (const Step& s : steps) {
        // The delay is measured in the time of the object's newest point, so each step has to add
        // a point before the call.
        C_VCDTrajectoryPoint p{};
        p.time = s.time;
        o->pushTrajectoryPoint(p);
        world.events.events.clear();
        ws.setObjectDebouncedState(o, 2, s.on, 1000);
        EXPECT_EQ(ws.objectDebouncedState(o, 2), s.output) << s.time;
        EXPECT_EQ(ws.debouncedFrameCount(2), s.frameCount) << s.time;
        ASSERT_EQ(world.events.events.size(), s.event ? 1u : 0u) << s.time;
        if (s.event) {
            EXPECT_EQ(world.events.events[0].type, 0x800002u);
            EXPECT_EQ(world.events.events[0].value, 99u);
            EXPECT_EQ(world.events.events[0].objectId, 7u);
        }
    }
    // State 2 is bit 1 of the history, which stays set after the state went off. Ids 33 and 0 are
    // outside the 32 bits: even with no delay they leave the current word at 0.
    EXPECT_EQ(o->alarmHistory, 2u);
    ws.setObjectDebouncedState(o, 33, true, 0);
    ws.setObjectDebouncedState(o, 0, true, 0);
    EXPECT_EQ(o->alarmWord, 0u);
}

// setDebouncedState (state 5, on after 100 ticks, off after 50; state 6 off
// at once) over the stream time.
TEST_F(WorldStateConfig, GlobalDebouncedStatesFollowTheirRequests) {
    struct Step {
        std::uint32_t time;
        std::uint32_t state;
        bool on;
        std::uint32_t offDelay;
        bool output;
    };
    // State 5 comes on at 1100, 100 ticks after the request, and not at 1099. The off request of
    // 1200 is interrupted by an on request at 1230; the state goes off at 1290, exactly 50 ticks
    // after the off request of 1240. State 6 has no off delay and drops at 2101, on the first off
    // request.
    const Step steps[] = {
        {1000, 5, true, 50, false}, {1099, 5, true, 50, false}, {1100, 5, true, 50, true},
        {1200, 5, false, 50, true}, {1230, 5, true, 50, true},  {1240, 5, false, 50, true},
        {1290, 5, false, 50, false}, {2000, 6, true, 0, false}, {2100, 6, true, 0, true},
        {2101, 6, false, 0, false},
    };
    std::uint32_t events = 0;
    for (const Step& s : steps) {
        *ws.currentTimeBuffer() = s.time;
        ws.setDebouncedState(s.state, s.on, 100, s.offDelay);
        EXPECT_EQ(ws.debouncedState(s.state), s.output) << s.time;
    }
    // These states belong to no object, hence object id 0 and a box that reaches to 0x8000. Two
    // states going on and off once each give four events, in step order, so index 0 is state 5
    // coming on and index 2 is state 6 coming on.
    for (const C_EventKIV& e : world.events.events) {
        EXPECT_EQ(e.objectId, 0u);
        EXPECT_EQ(e.box[3], 0x8000);
        ++events;
    }
    EXPECT_EQ(events, 4u);
    EXPECT_EQ(world.events.events[0].type, 0x810005u);
    EXPECT_EQ(world.events.events[2].type, 0x810006u);
    // State 17 is outside the range and, even without a delay, sets no bit; both valid states are
    // off by now, so the word is 0.
    ws.setDebouncedState(17, true, 0, 0);
    EXPECT_EQ(ws.debouncedStates(), 0u);
}

}  // namespace
