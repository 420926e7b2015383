/*
 * These tests run a group detector on one object among neighbours in a fake world and compare
 * group size, start time and events with hand-worked values. Distances and radii are in 1/65536 m.
 * The detector holds only settings; the group of the stepped object lives in a byte buffer that
 * the fixture owns and resets before the first step. In each frame the neighbours are placed first
 * and the object is stepped after that, so that all of them stand at the same time. Some tests
 * skip stepping and call the distance functions or the near test directly.
 */
#include "common/share/vcd/detectors/group_detector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "detector_testing.h"
#include "common/share/vcd/scene/world_state_fakes.h"

using namespace detector_testing;

namespace {

// One metre per pixel in both directions.
void flatCalibration(C_VCDCalibration& c, std::int32_t scale = 65536) {
    c.a = 0;
    c.b = 0;
    c.c = 1;
    // The scale is metres per pixel in 1/65536 m: 65536 is 1 m, and the 655360 of the wide case
    // below is 10 m.
    c.k = scale;
    c.fixedVerticalScale = scale;
}

// The fields go out in the order the decoder reads them. The debounce takes 32 bits and is in
// ticks, the radius is in centimetres, and the flag is a full 16-bit word.
Payload groupPayload(std::uint16_t id, std::uint32_t debounce, std::uint16_t cm, std::uint16_t minimum,
                     std::uint16_t countUnconfirmed) {
    Payload p;
    p.u16(id).u32(debounce).u16(cm).u16(minimum).u16(countUnconfirmed);
    return p;
}

// A world whose objects stand where the frames put them, and one group
// detector stepping the first object.
struct GroupFixture {
    // The world must stay declared before the detector: members are built in this order, and d
    // takes the world's pointer in its initializer.
    World w;
    C_VCDGroupDetector d{w.ws.get()};
    alignas(8) std::uint8_t state[C_VCDGroupDetector::stateSize] = {};
    RecordingSink sink;

    // EXPECT is used since a fatal ASSERT returns from the function and does not compile in a
    // constructor. A refused payload therefore fails the test but does not stop it.
    explicit GroupFixture(const Payload& p) {
        flatCalibration(w.ws->calibration());
        EXPECT_TRUE(d.decodeSettings(p.data(), p.size()));
        d.resetObjectState(state);
    }
    // Moves object id to (x, y) (position and base point) at time t.
    C_VCDObjectState* place(std::uint32_t id, std::uint32_t t, std::int16_t x, std::int16_t y) {
        return w.objectAt(id, t, x, y, x, y);
    }
    // The state buffer belongs to one object, so a test must step the same object each time.
    void step(C_VCDObjectState* o) { d.updateObject(*o, state, &sink); }
    std::uint16_t size() const { return C_VCDGroupDetector::loadState(state).size; }
};

}  // namespace

TEST(GroupDetector, RadiusAndDistances) {
    // 10 m is 10 * 65536 exactly. 1 cm would be 655 units, but 512 is expected, which is 2/256 m:
    // small radii lose the part below a coarser unit.
    EXPECT_EQ(radiusFromCentimetres(1000), 655360);
    EXPECT_EQ(radiusFromCentimetres(1), 512);
    struct Case {
        const char* name;
        VCDGlobalPosition a, b;
        bool ok;
        std::int64_t distance;
    };
    // A position without flags counts as a plane one, with x and y in metres, so 3 and 4 give a
    // distance of 5 m.
    VCDGlobalPosition plane0{};
    VCDGlobalPosition plane5{};
    plane5.x = 3;
    plane5.y = 4;
    VCDGlobalPosition geo0{};
    geo0.flags = VCDGlobalPosition::GEOGRAPHIC;
    geo0.x = 0;
    geo0.y = 0;
    VCDGlobalPosition geoNear = geo0;
    geoNear.x = 0.0001f;  // 11.1 m north
    VCDGlobalPosition geoFar = geo0;
    // One degree is 7287270712 units of 1/65536 m, more than 32 bits hold. The distance is
    // refused, and the message checked below must still print it in full.
    geoFar.y = 1.0f;  // 111 km east
    const Case cases[] = {
        {"plane 3-4-5", plane0, plane5, true, 5 * 65536},
        {"geographic, 11 m", geo0, geoNear, true, 728727},
        {"mixed kinds", plane0, geo0, false, 0},
        {"too far", geo0, geoFar, false, 0},
    };
    for (const Case& c : cases) {
        std::int64_t d = -1;
        EXPECT_EQ(positionDistance(c.a, c.b, d), c.ok) << c.name;
        // The distance is compared only on success; a refused pair promises nothing about the
        // output.
        if (c.ok) {
            EXPECT_NEAR(static_cast<double>(d), static_cast<double>(c.distance), 2.0) << c.name;
        }
    }
    // Capturing starts after the table so that the text searched comes from this one call.
    traceLogTest::capture();
    std::int64_t d = 0;
    positionDistance(geo0, geoFar, d);
    EXPECT_NE(traceLogTest::captured().find("Distance too high 7287270712."), std::string::npos);
    traceLogTest::reset();
}

// Positions as the stream gives them (objectGlobalPosition) are measured
// to their last unit: latitude and longitude to 2^-31 of a half turn,
// plane positions to 1/65536 m.
TEST(GroupDetector, DistancesOfStreamPositionsKeepTheirUnits) {
    // A third of a half turn: 60 / 180 * 2^31 is 715827882.7, rounded up.
    constexpr std::int32_t kSixtyNorth = 715827883;
    constexpr std::int32_t kFarEast = 1388586788;  // 116.39 degrees
    constexpr std::int32_t kMetre = 65536;
    // At 60 degrees north a longitude unit is 4.66 mm, a latitude unit 9.32 mm.
    struct Case {
        const char* name;
        std::uint8_t flags;
        std::int32_t ax, ay, bx, by;
        double metres;
    };
    // The offsets are chosen to be lost in a 32-bit float. Near kSixtyNorth a float steps by 64
    // units, near kFarEast by 128, so 32 units north could vanish. 300 m is 19660800 units, above
    // 2^24, where a float steps by 2 and cannot hold the one odd unit.
    const Case cases[] = {
        {"2.8 m east", 2, kSixtyNorth, kFarEast, kSixtyNorth, kFarEast + 601, 2.8007},
        {"3.1 m east", 2, kSixtyNorth, kFarEast, kSixtyNorth, kFarEast + 665, 3.0990},
        {"0.3 m north", 2, kSixtyNorth, kFarEast, kSixtyNorth + 32, kFarEast, 0.2982},
        {"one unit apart at 300 m", 1, 300 * kMetre, 0, 300 * kMetre + 1, 0, 1.0 / kMetre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VCDGlobalPosition a{}, b{};
        const bool plane = c.flags == 1;
        // Each coordinate is passed as 32 bits and again as the upper half of a 64-bit value. It
        // is widened before the shift, since shifting a 32-bit value by 32 is undefined.
        ASSERT_TRUE(objectGlobalPosition(c.flags, static_cast<std::uint32_t>(c.ax), static_cast<std::uint32_t>(c.ay),
                                         std::uint64_t{static_cast<std::uint32_t>(c.ax)} << 32,
                                         std::uint64_t{static_cast<std::uint32_t>(c.ay)} << 32, a));
        ASSERT_TRUE(objectGlobalPosition(c.flags, static_cast<std::uint32_t>(c.bx), static_cast<std::uint32_t>(c.by),
                                         std::uint64_t{static_cast<std::uint32_t>(c.bx)} << 32,
                                         std::uint64_t{static_cast<std::uint32_t>(c.by)} << 32, b));
        std::int64_t d = -1;
        ASSERT_TRUE(positionDistance(a, b, d));
        // Plane distances must match to the unit; geographic ones may be off by 1 mm, about 65
        // units.
        EXPECT_NEAR(static_cast<double>(d), c.metres * 65536, plane ? 0.0 : 0.001 * 65536);
    }
}

TEST(GroupDetector, NearTestIsStrictAndWorksIn64Bits) {
    // 3 m radius; distances in pixels of 1 m.
    GroupFixture f(groupPayload(1, 0, 300, 2, 0));
    C_VCDObjectState* o = f.place(1, 0, 100, 100);
    struct Case {
        std::int16_t dx, dy;
        bool near;
    };
    // A neighbour at exactly the radius is not near: (3, 0) is 3 m and fails, (2, 2) is 2.83 m and
    // passes, (3, 1) is 3.16 m and fails.
    const Case cases[] = {{2, 0, true}, {0, 2, true}, {3, 0, false}, {2, 2, true}, {3, 1, false}};
    for (const Case& c : cases) {
        C_VCDObjectState* b = f.place(2, 0, static_cast<std::int16_t>(100 + c.dx), static_cast<std::int16_t>(100 + c.dy));
        EXPECT_EQ(f.d.isNear(*o, *b), c.near) << c.dx << "," << c.dy;
    }
    // 655 m radius at 10 m per pixel: squares far beyond 32 bits.
    GroupFixture wide(groupPayload(1, 0, 65535, 2, 0));
    flatCalibration(wide.w.ws->calibration(), 655360);
    C_VCDObjectState* p = wide.place(1, 0, 0, 0);
    // 60 pixels are 600 m, inside the 655.35 m radius, and 70 pixels are 700 m, outside. 600 m is
    // 39321600 units, whose square is about 1.5e15.
    C_VCDObjectState* q = wide.place(2, 0, 60, 0);
    C_VCDObjectState* r = wide.place(3, 0, 70, 0);
    EXPECT_TRUE(wide.d.isNear(*p, *q));
    EXPECT_FALSE(wide.d.isNear(*p, *r));
}

TEST(GroupDetector, MinimumSizeDebounceAndEvents) {
    // The event type carries the detector id, here 4, added to the base number.
    constexpr std::uint32_t increased = C_VCDGroupDetector::EVENT_GROUP_INCREASED + 4;
    struct Case {
        const char* name;
        std::uint32_t debounce;
        std::uint16_t countUnconfirmed;
        // Per frame: where object 3 stands (x), and the size then expected.
        std::vector<std::pair<std::int16_t, std::uint16_t>> frames;
        std::vector<std::uint32_t> eventTimes;
    };
    // Frames are 40 ticks apart and the minimum is 3. In the first case object 3 is near from tick
    // 80, counts at 120, and the event comes then. With 80 ticks of debounce it is near from 120
    // and counts at 200. The last case sets the flag for unconfirmed entries and still expects
    // size 1 at first, so a running debounce keeps entries out either way.
    const std::vector<Case> cases = {
        // Object 2 is always near; 3 comes near in frame 2.
        {"third confirmed one frame later", 0, 0, {{200, 1}, {200, 2}, {101, 2}, {101, 3}, {101, 3}}, {120}},
        {"unconfirmed ones count", 0, 1, {{200, 2}, {200, 2}, {101, 3}, {101, 3}}, {80}},
        // 80 ticks of debounce: entries count from two frames on.
        {"debounce", 80, 0, {{200, 1}, {200, 1}, {200, 2}, {101, 2}, {101, 2}, {101, 3}}, {200}},
        // 3 leaves before its debounce time: dropped without counting.
        {"left in the debounce time", 80, 1, {{200, 1}, {101, 1}, {200, 2}, {200, 2}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupFixture f(groupPayload(4, c.debounce, 300, 3, c.countUnconfirmed));
        std::uint32_t t = 0;
        std::size_t frame = 0;
        for (auto [x3, expected] : c.frames) {
            // Object 2 is 1.41 m away. Object 3 is 100 m away at x = 200 and 1 m away at x = 101,
            // against a radius of 3 m.
            C_VCDObjectState* o = f.place(1, t, 100, 100);
            f.place(2, t, 101, 101);
            f.place(3, t, x3, 100);
            f.step(o);
            EXPECT_EQ(f.size(), expected) << "frame " << frame;
            t += 40;
            ++frame;
        }
        std::vector<std::uint32_t> times;
        for (const C_EventKIV& e : f.sink.events) {
            EXPECT_EQ(e.type, increased);
            EXPECT_EQ(e.objectId, 1u);
            EXPECT_EQ(e.startTime, e.time);
            times.push_back(e.time);
        }
        // Comparing the whole list also catches repeats: a group that stays at the minimum size
        // must not report again.
        EXPECT_EQ(times, c.eventTimes);
    }
}

TEST(GroupDetector, GroupStartAndExpiryOfVanishedMembers) {
    GroupFixture f(groupPayload(1, 0, 300, 2, 0));
    C_VCDObjectState* o = nullptr;
    // Object 2 is entered at 0 and counts from 40 on, which gives the one event. Tick 80 is the
    // last time it is seen near.
    for (std::uint32_t t : {0u, 40u, 80u}) {
        o = f.place(1, t, 100, 100);
        f.place(2, t, 101, 100);
        f.step(o);
    }
    ASSERT_EQ(f.size(), 2);
    ASSERT_EQ(f.sink.events.size(), 1u);
    EXPECT_EQ(f.d.groupStartTime(f.state), 0u);  // set when the size was still 0
    // Object 2 vanishes from the world: its entry stays until 5 s after it
    // was last seen near.
    ASSERT_TRUE(f.w.ws->releaseObject(2));
    // The expiry limit is inclusive: exactly entryExpiry ticks after tick 80 the entry still
    // counts, and one tick later it is gone.
    o = f.place(1, 80 + C_VCDGroupDetector::entryExpiry, 100, 100);
    f.step(o);
    EXPECT_EQ(f.size(), 2);
    o = f.place(1, 81 + C_VCDGroupDetector::entryExpiry, 100, 100);
    f.step(o);
    EXPECT_EQ(f.size(), 1);
    // The start time moves to the moment the group fell back to the object alone.
    EXPECT_EQ(f.d.groupStartTime(f.state), 81 + C_VCDGroupDetector::entryExpiry);
    // A new neighbour makes the group grow again.
    for (std::uint32_t t : {500000u, 500040u}) {
        o = f.place(1, t, 100, 100);
        f.place(5, t, 99, 100);
        f.step(o);
    }
    EXPECT_EQ(f.sink.events.size(), 2u);
}

TEST(GroupDetector, GlobalPositionsDecideWhenTheObjectHasOne) {
    GroupFixture f(groupPayload(1, 0, 300, 2, 0));
    C_VCDObjectState* o = f.place(1, 0, 100, 100);
    C_VCDObjectState* b = f.place(2, 0, 100, 100);  // same pixel
    o->globalPositionPresent = 1;
    b->globalPositionPresent = 1;
    b->globalPosition.x = 4;  // 4 m apart
    EXPECT_FALSE(f.d.isNear(*o, *b));
    b->globalPosition.x = 2;
    EXPECT_TRUE(f.d.isNear(*o, *b));
    // Once the object has a global position, a neighbour without one is not near, even on the same
    // pixel; there is no fallback to pixel distance.
    b->globalPositionPresent = 0;
    EXPECT_FALSE(f.d.isNear(*o, *b));
}

TEST(GroupDetector, FullTableAndFaces) {
    // With a minimum of 2 and unconfirmed entries counted, a single neighbour would be enough for
    // an event in the first step. That is what makes the empty event list below meaningful.
    GroupFixture f(groupPayload(1, 0, 1000, 2, 1));
    traceLogTest::capture();
    C_VCDObjectState* o = f.place(1, 0, 100, 100);
    // These are 39 neighbours, all 1 m away and so within the 10 m radius, more than the table
    // takes.
    for (std::uint32_t id = 2; id <= 40; ++id) f.place(id, 0, 101, 100);
    f.step(o);
    EXPECT_NE(traceLogTest::captured().find("Warning: Group map overflow\n"), std::string::npos);
    traceLogTest::reset();
    EXPECT_EQ(C_VCDGroupDetector::loadState(f.state).lastUsed, 31);
    EXPECT_TRUE(f.sink.events.empty());  // the step ended at the overflow

    GroupFixture faces(groupPayload(1, 0, 1000, 2, 1));
    C_VCDObjectState* face = faces.place(1, 0, 100, 100);
    face->classMask = C_VCDObjectState::faceClass;
    faces.place(2, 0, 101, 100);
    // The face update keeps the group, so the size reaches the minimum of 2, but it reports no
    // event where an ordinary step with these settings would.
    faces.d.updateFace(*face, faces.state, &faces.sink);
    EXPECT_EQ(faces.size(), 2);
    EXPECT_TRUE(faces.sink.events.empty());
}

TEST(GroupDetector, ShortPayloadIsRefused) {
    C_VCDGroupDetector d;
    // Every field has a different value, so that two fields read in the wrong order would show up.
    Payload p = groupPayload(3, 10, 20, 30, 1);
    EXPECT_FALSE(d.decodeSettings(p.data(), p.size() - 1));
    // A payload one byte short must leave the detector untouched, with its id still 0.
    EXPECT_EQ(d.detectorId(), 0);
    ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
    EXPECT_EQ(d.detectorId(), 3);
    EXPECT_EQ(d.debounce(), 10u);
    EXPECT_EQ(d.distance(), 20);
    EXPECT_EQ(d.minimumSize(), 30);
    EXPECT_TRUE(d.countsUnconfirmed());
}
