// The world state fed packet by packet: object and face records, frames,
// ageing, alarm flags and the message clock, and the sample recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log_testing.h"
#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/layer_tag_writers.h"
#include "common/share/vcd/metadata/object_encoder.h"
#include "common/share/vcd/metadata/vcd_packet.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "support/config_blob_builder.h"
#include "support/object_record_builder.h"
#include "support/vcd_packet_builder.h"
#include "common/share/vcd/scene/world_state_fakes.h"

namespace {

using vcdtest::Bytes;

using vcdtest::boxObjectRecord;

// Feeds whole RTP packets to a world state and looks at what comes out: objects and faces, the
// events raised, the listener codes and the trace log. The helpers at the top build tag payloads,
// and Stream packs them into frames with a timestamp, a rising sequence number and a marker on the
// last packet. Time comes from those timestamps at 90000 ticks a second, so a frame without
// objects serves to let time pass. The fixture captures the log before each test, because several
// refusals show up there and nowhere else. Near the end a recorded scene runs through the same
// entry point.
Bytes faceRecord(std::uint32_t id, std::uint8_t flags, std::uint32_t owner, std::uint16_t score,
                 std::uint16_t quality, const std::uint16_t (&box)[4]) {
    Bytes b;
    vcdtest::appendU32(b, id);
    b.push_back(flags);
    for (std::uint16_t v : box) vcdtest::appendU16(b, v);
    vcdtest::appendU16(b, 100);  // area
    vcdtest::appendU16(b, score);
    vcdtest::appendU16(b, quality);
    // Bit 0x40 says that a 4-byte owner id follows, which makes the record 23 bytes long and not
    // 19. Without the bit the owner argument is dropped.
    if ((flags & 0x40) != 0) vcdtest::appendU32(b, owner);
    return b;
}

// Three 16-bit values, 6 bytes in all. With the 4-byte tag header these are the 10 bytes
// Stream::frame starts counting with.
Bytes frameInfo(std::uint16_t width = 704, std::uint16_t height = 576) {
    Bytes b;
    vcdtest::appendU16(b, 0);
    vcdtest::appendU16(b, width);
    vcdtest::appendU16(b, height);
    return b;
}

// Bit i of the flags is the i-th bit of the payload.
Bytes alarmFlags(std::uint16_t flags) {
    std::uint16_t wire = 0;
    for (int i = 0; i < 16; ++i) {
        // Mirrors the word: flag 0x0001 is sent as 0x8000, and 0x4001 as 0x8002.
        if (((flags >> i) & 1) != 0) wire = static_cast<std::uint16_t>(wire | (0x8000u >> i));
    }
    Bytes b;
    vcdtest::appendU16(b, wire);
    return b;
}

Bytes u32s(std::initializer_list<std::uint32_t> values) {
    Bytes b;
    for (std::uint32_t v : values) vcdtest::appendU32(b, v);
    return b;
}

// Builds and feeds RTP packets.
class Stream {
public:
    explicit Stream(C_VCDWorldState& ws) : ws_(ws) {}

    // One packet of the given tags at time t.
    void packet(std::uint32_t t, bool marker, const std::vector<std::pair<std::uint16_t, Bytes>>& tags) {
        vcdtest::RtpHeader h;
        h.timestamp = t;
        h.marker = marker;
        // The number goes up per packet, not per frame, so a frame split over several packets has
        // no gap.
        h.sequence = sequence_++;
        vcdtest::PacketBuilder b(h);
        for (const auto& [id, payload] : tags) b.tag(id, payload);
        ws_.processRTPPacket(b.bytes().data(), b.size());
    }
    // A whole frame in as many packets as the objects need; the last one
    // carries the marker unless told otherwise.
    void frame(std::uint32_t t, const std::vector<Bytes>& objects, bool marker = true,
               std::vector<std::pair<std::uint16_t, Bytes>> more = {}) {
        std::vector<std::pair<std::uint16_t, Bytes>> tags = {{VCD_FrameInfoTag, frameInfo()}};
        // The 12-byte RTP header plus the frame info tag. The size is kept so that a packet of
        // objects stays within 1400 bytes.
        std::uint32_t size = 12 + 10;
        for (const Bytes& o : objects) {
            if (size + o.size() + 4 > 1400) {
                // Packets before the last have the same timestamp and no marker, so the receiver
                // knows that the frame goes on.
                packet(t, false, tags);
                tags.clear();
                // Packets after the first have no frame info tag, so just the RTP header is
                // counted.
                size = 12;
            }
            tags.emplace_back(VCD_ObjectPropTag, o);
            size += static_cast<std::uint32_t>(o.size()) + 4;
        }
        // The extra tags go into the last packet behind the objects, and are not counted towards
        // the 1400 bytes.
        for (auto& m : more) tags.push_back(std::move(m));
        packet(t, marker, tags);
    }

private:
    C_VCDWorldState& ws_;
    std::uint16_t sequence_ = 1;
};

class WorldStateStream : public ::testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        // Capturing starts before the world is used, so that countOf sees the whole log of a test.
        traceLogTest::capture();
        ASSERT_TRUE(world.ready());
    }
    void TearDown() override { traceLogTest::reset(); }

    // Event types in the order they were raised. Tests that care about later events empty the
    // recorder first.
    std::vector<std::uint32_t> eventIds() const {
        std::vector<std::uint32_t> ids;
        for (const C_EventKIV& e : world.events.events) ids.push_back(e.type);
        return ids;
    }
    std::size_t countOf(const std::string& text) const {
        const std::string log = traceLogTest::captured();
        std::size_t n = 0;
        // The search goes on one character after each hit, until the text is not found again.
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }

    World world;
    C_VCDWorldState& ws = *world.ws;
    // Initialised last, since it keeps a reference to ws.
    Stream stream{ws};
};

TEST_F(WorldStateStream, ObjectRecordsBuildObjectsWithTheirTracks) {
    for (std::uint32_t f = 0; f < 40; ++f) {
        // The box moves one step to the right per frame. It is 10 wide and 20 high, so in the last
        // frame it spans 139 to 149 and ends at 70.
        stream.frame(1000 + f * 3600, {boxObjectRecord(7, 0, 100 + static_cast<int>(f), 50)});
    }
    const C_VCDObjectState* o = ws.getObject(7);
    ASSERT_NE(o, nullptr);
    // 40 points came in; the ring counts 31 of them.
    EXPECT_EQ(o->trajectoryCount, 31);
    EXPECT_EQ(o->lastPointTime(), 1000u + 39 * 3600);
    EXPECT_EQ(o->left, 139);
    EXPECT_EQ(o->right, 149);
    EXPECT_EQ(o->lastPoint().y2, 70);  // the foot point
    EXPECT_EQ(o->lastPoint().ticks, 3600);
    // One creation for 40 records: later records of a known id update the object. The event has
    // the box of the first frame, starting at 100.
    EXPECT_EQ(eventIds(), std::vector<std::uint32_t>{C_VCDWorldState::EVENT_OBJECT_CREATED});
    EXPECT_EQ(world.events.events[0].box[0], 100);
    EXPECT_EQ(world.events.events[0].box[3], 70);
    EXPECT_EQ(ws.width(), 704);
    EXPECT_EQ(ws.previousTime(), 1000u + 38 * 3600);
}

TEST_F(WorldStateStream, TheFiveHundredthObjectOfAFrameIsSkippedUntilTheMarker) {
    std::vector<Bytes> objects;
    // These records need many packets, so the count has to carry over from packet to packet within
    // the frame.
    for (std::uint32_t id = 1; id <= 500; ++id) objects.push_back(boxObjectRecord(id, 0, 10, 10));
    stream.frame(9000, objects);
    EXPECT_NE(ws.getObject(499), nullptr);
    EXPECT_EQ(ws.getObject(500), nullptr);
    // Object 499 is taken and 500 is not. The refused record still counts, which is why the
    // maximum below reads 500.
    EXPECT_EQ(countOf("VCDWorldState: Too many objects skipping\n"), 1u);
    EXPECT_EQ(ws.maxFrameObjectTags(), 500u);
    // The marker has closed the frame and set the count back to 0, so the next frame can bring
    // object 500.
    EXPECT_EQ(ws.frameObjectTags(), 0u);
    stream.frame(12600, {boxObjectRecord(500, 0, 10, 10)});
    EXPECT_NE(ws.getObject(500), nullptr);
}

// A frame whose marker packet was lost does not count on into the next.
TEST_F(WorldStateStream, ALostMarkerPacketDoesNotSkipTheNextFramesObjects) {
    std::vector<Bytes> first, second;
    for (std::uint32_t id = 1; id <= 300; ++id) first.push_back(boxObjectRecord(id, 0, 10, 10));
    for (std::uint32_t id = 301; id <= 600; ++id) second.push_back(boxObjectRecord(id, 0, 10, 10));
    // Sent without a marker. If the 300 records went on counting, the next frame would pass the
    // limit at its 200th object.
    stream.frame(9000, first, false);
    stream.frame(12600, second);
    EXPECT_NE(ws.getObject(600), nullptr);
    EXPECT_EQ(countOf("Too many objects"), 0u);
    // The frame cut off this way still enters the maximum, as 300 and not as 600.
    EXPECT_EQ(ws.maxFrameObjectTags(), 300u);
}

TEST_F(WorldStateStream, AlarmFlagChangesRaiseOneEventPerChangedBit) {
    struct Case {
        std::vector<int> frames;  // flags per frame, -1: no AlarmFlags tag
        std::vector<std::uint32_t> events;
    };
    // Bit i raises event 0x860001 + i when it changes either way. From 0x0001 to 0x4001 just bit
    // 14 changes, giving 0x86000F. Repeating 0x0003 raises nothing new.
    const Case cases[] = {
        {{0x0001, 0x4001}, {0x860001, 0x86000F}},
        {{0x0003, 0x0003}, {0x860001, 0x860002}},
        {{0x8000, -1}, {0x860010, 0x860010}},
        {{0x0000, 0x0000}, {}},
    };
    for (const Case& c : cases) {
        // A world of its own per case, so that the flags before the first frame are 0.
        World w;
        ASSERT_TRUE(w.ready());
        Stream s(*w.ws);
        std::uint32_t t = 0;
        for (int flags : c.frames) {
            std::vector<std::pair<std::uint16_t, Bytes>> tags;
            // A frame without the tag counts as all flags clear, so 0x8000 followed by no tag
            // raises 0x860010 twice, once for the rise and once for the fall.
            if (flags >= 0) tags.emplace_back(VCD_AlarmFlagsTag, alarmFlags(static_cast<std::uint16_t>(flags)));
            s.frame(t += 3600, {}, true, tags);
        }
        std::vector<std::uint32_t> ids;
        for (const C_EventKIV& e : w.events.events) {
            ids.push_back(e.type);
            EXPECT_EQ(e.box[2], 0x8000);
        }
        EXPECT_EQ(ids, c.events) << c.frames.size();
    }
}

TEST_F(WorldStateStream, TimeRunningBackwardsDeletesEveryObject) {
    stream.frame(100000, {boxObjectRecord(1, 0, 10, 10), boxObjectRecord(2, 0, 40, 10)});
    // Drops the two creation events, so that just the deletions are compared.
    world.events.events.clear();
    // The step from 100000 to 50000 must come out as -50000. Taken as unsigned it would be a very
    // large age.
    stream.frame(50000, {});
    EXPECT_EQ(ws.firstObject(), nullptr);
    // The step back empties the world, though this frame names neither object.
    EXPECT_EQ(eventIds(), (std::vector<std::uint32_t>{C_VCDWorldState::EVENT_OBJECT_DELETED,
                                                      C_VCDWorldState::EVENT_OBJECT_DELETED}));
    EXPECT_EQ(countOf("WARNING: time diff negative: -50000 of object 1 (current time: 50000 object time: 100000)\n"),
              1u);
}

TEST_F(WorldStateStream, ObjectsWithoutNewPointsAgeOutAfterFourSeconds) {
    stream.frame(0x10000, {boxObjectRecord(1, 0, 10, 10)});
    // Four seconds are 360000 ticks. An age of exactly that much is still held, and one tick more
    // deletes the object.
    stream.frame(0x10000 + 360000, {});
    EXPECT_NE(ws.getObject(1), nullptr);
    stream.frame(0x10000 + 360001, {});
    EXPECT_EQ(ws.getObject(1), nullptr);
    EXPECT_EQ(eventIds().back(), C_VCDWorldState::EVENT_OBJECT_DELETED);
}

TEST_F(WorldStateStream, FlagEventsFollowTheTable) {
    struct Case {
        std::uint8_t flags;
        std::vector<std::uint32_t> events;
    };
    // 0x20 raises 0x40000 and then 0x130000 if 0x08 is set, else 0x140000. 0x10 raises 0x50000 and
    // then 0x120000 with 0x04, or 0x150000 with 0x08. When both are set, 0x04 wins, as the last
    // row shows. 0x04 alone raises nothing.
    const Case cases[] = {
        {0x00, {}},
        {0x04, {}},
        {0x20, {0x40000, 0x140000}},
        {0x28, {0x40000, 0x130000}},
        {0x10, {0x50000}},
        {0x14, {0x50000, 0x120000}},
        {0x18, {0x50000, 0x150000}},
        {0x3C, {0x40000, 0x130000, 0x50000, 0x120000}},
    };
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        world.events.events.clear();
        // A new id per case, so the flags are not compared with those of an earlier case.
        stream.frame(5000 + id * 3600, {boxObjectRecord(id, c.flags, 10, 10)});
        auto ids = eventIds();
        ASSERT_FALSE(ids.empty());
        EXPECT_EQ(ids.front(), C_VCDWorldState::EVENT_OBJECT_CREATED);
        // The creation comes first in each case and is not part of the table.
        ids.erase(ids.begin());
        EXPECT_EQ(ids, c.events) << int{c.flags};
        ++id;
    }
}

TEST_F(WorldStateStream, SplitsMergesAndDeletionListsRaiseTheirEvents) {
    stream.frame(3600, {boxObjectRecord(1, 0, 10, 10, 10, 20, {{VCD_ObjectSplitInfoTag, u32s({9})}}),
                        boxObjectRecord(2, 0, 40, 10, 10, 20, {{VCD_ObjectMergeInfoTag, u32s({8})}})});
    // The list names object 1 and an unknown 77. The unknown id is passed over without an event.
    stream.frame(7200, {}, true, {{VCD_DeletedObjectListTag, u32s({1, 77})}});
    // Within a record the split or merge event comes before the creation, so the related ids are
    // in events 0 and 2.
    const std::vector<std::uint32_t> expected = {0x70000, 0x90000, 0x60000, 0x90000, 0xA0000};
    EXPECT_EQ(eventIds(), expected);
    EXPECT_EQ(world.events.events[0].value, 9u);
    EXPECT_EQ(world.events.events[2].value, 8u);
    EXPECT_EQ(ws.getObject(1), nullptr);
    EXPECT_EQ(ws.getObject(2)->relatedId, 8u);
    EXPECT_EQ(countOf("Deleting object 1\n"), 1u);
}

TEST_F(WorldStateStream, AnExtensionOfAnUnknownObjectCreatesNothing) {
    // An object id and two single bytes. Here an extension comes without a record that would have
    // made the object.
    Bytes extension = u32s({42});
    extension.push_back(1);  // kind
    extension.push_back(0);  // flags
    stream.frame(3600, {}, true, {{VCD_ObjectExtensionTag, extension}});
    EXPECT_EQ(ws.firstObject(), nullptr);
    EXPECT_TRUE(world.events.events.empty());
    // The warning is the one trace the refused extension leaves.
    EXPECT_EQ(countOf("WARNING: object extension assigned to non-existing object!\n"), 1u);
}

// Class numbers whose bit lies beyond the 32-bit mask keep the bit held.
TEST_F(WorldStateStream, ClassNumbersOutsideTheMaskKeepTheHeldBit) {
    struct Case {
        std::uint8_t objectClass;
        std::uint32_t mask;
    };
    // Class n is bit n - 1, so 1 gives 0x1 and 32 the top bit. 0, 33 and 255 have no bit in the
    // mask and leave the 0x4 of class 3.
    const Case cases[] = {{1, 0x1}, {32, 0x80000000u}, {0, 0x4}, {33, 0x4}, {255, 0x4}};
    std::uint32_t t = 0;
    for (const Case& c : cases) {
        // Sets class 3 again before each case. Otherwise an ignored class would keep the bit of
        // the case before it, and 0x4 would prove nothing.
        stream.frame(t += 3600, {boxObjectRecord(1, 0, 10, 10, 10, 20, {{VCD_ObjectClassTag, {90, 3}}})});
        stream.frame(t += 3600, {boxObjectRecord(1, 0, 10, 10, 10, 20, {{VCD_ObjectClassTag, {90, c.objectClass}}})});
        EXPECT_EQ(ws.getObject(1)->classMask, c.mask) << int{c.objectClass};
    }
    Bytes detector = u32s({5});
    // A detector kind k is bit k + 8.
    detector.push_back(30);  // 1 << 38 would pass the mask
    vcdtest::appendU32(detector, 7);
    stream.frame(t += 3600, {boxObjectRecord(1, 0, 10, 10, 10, 20, {{VCD_ObjectDetectorInfoTag, detector}})});
    EXPECT_EQ(ws.getObject(1)->classMask, 0x4u);
    // Byte 4 is the kind, behind the 4-byte value 5. Kind 2 gives bit 10, and the leading 5
    // becomes the subclass value.
    detector[4] = 2;
    stream.frame(t += 3600, {boxObjectRecord(1, 0, 10, 10, 10, 20, {{VCD_ObjectDetectorInfoTag, detector}})});
    EXPECT_EQ(ws.getObject(1)->classMask, 1u << 10);
    EXPECT_EQ(ws.getObject(1)->subclassValue, 5u);
}

// A global-position sub-tag (20): the presence bits, the plane values
// (16.16 metres) and a third value when `plane`, the wide latitude and
// longitude (the upper words count, 2^31 = 180 degrees) and a last value
// when `geographic`.
Bytes positionSubTag(bool plane, bool geographic, std::int32_t x, std::int32_t y, std::int32_t latitude = 0,
                     std::int32_t longitude = 0) {
    vcdtest::BitPacker p;
    // The two bits fill up to a whole byte: 0x80 for the plane position, 0x40 for the geographic
    // one, 0xC0 for both.
    p.bit(plane).bit(geographic).align();
    // The third value, 77, has no effect on the position, but a tag that ends before it is
    // refused.
    if (plane) p.u32(static_cast<std::uint32_t>(x)).u32(static_cast<std::uint32_t>(y)).u32(77);
    if (geographic) {
        // The lower word is filled with ones, so a reader that used it would show up in the
        // result.
        p.u32(static_cast<std::uint32_t>(latitude)).u32(0xffffffffu);
        p.u32(static_cast<std::uint32_t>(longitude)).u32(0x12345678u).u32(99);
    }
    return p.take();
}

constexpr std::int32_t kMetre = 65536;          // plane values
// 2^30 is half of 2^31, so 90 degrees.
constexpr std::int32_t kQuarterTurn = 1 << 30;  // upper words of the wide values

// Each record sets the object's position anew: sub-tag 20 gives the plane
// position in metres, else latitude and longitude in degrees; one with
// neither, or cut short, leaves the object without a position, as does the
// float position of sub-tag 9.
TEST_F(WorldStateStream, TheGlobalPositionSubTagPlacesTheObject) {
    // Sub-tag 9 needs a well-formed payload, so it is written by its own writer; the test must
    // show that the tag is ignored as a position and not refused.
    std::uint8_t buffer[16];
    BitWriter w(buffer, sizeof buffer);
    VCDGlobalPosition floats{};
    floats.x = 3.0f;
    floats.y = 4.0f;
    ASSERT_TRUE(writeGlobalPosition(w, floats));
    struct Case {
        const char* name;
        std::uint8_t subTag;
        Bytes payload;
        std::uint8_t present;
        std::uint8_t flags;
        float x;
        float y;
        bool traced;
    };
    // x and y hold metres, or latitude and longitude with the GEOGRAPHIC flag. 5 x 65536 + 16384
    // reads as 5.25, and half a quarter turn as 45 degrees. The plane payload cut short has both
    // coordinates and lacks the third value; the geographic one ends before the lower word of the
    // longitude. Both are refused whole.
    const Case cases[] = {
        {"plane", VCD_ObjectSubTag20, positionSubTag(true, false, -3 * kMetre, 5 * kMetre + kMetre / 4), 1, 0, -3.0f,
         5.25f, false},
        {"geographic", VCD_ObjectSubTag20, positionSubTag(false, true, 0, 0, kQuarterTurn / 2, -kQuarterTurn), 1,
         VCDGlobalPosition::GEOGRAPHIC, 45.0f, -90.0f, false},
        {"both: the plane position", VCD_ObjectSubTag20,
         positionSubTag(true, true, 2 * kMetre, kMetre, kQuarterTurn, 7), 1, 0, 2.0f, 1.0f, false},
        {"neither", VCD_ObjectSubTag20, positionSubTag(false, false, 0, 0), 0, 0, 0.0f, 0.0f, false},
        {"plane cut short", VCD_ObjectSubTag20, {0x80, 0, 1, 0, 0, 0, 1, 0, 0}, 0, 0, 0.0f, 0.0f, true},
        {"geographic cut short", VCD_ObjectSubTag20, {0x40, 0x20, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0}, 0, 0, 0.0f,
         0.0f, true},
        {"sub-tag 9", VCD_ObjectGlobalPositionTag, Bytes(buffer, buffer + w.byteLength()), 0, 0, 0.0f, 0.0f, false},
    };
    std::uint32_t t = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Places the object at (1, 1) first, so a case that ends without a position shows the old
        // one being dropped.
        stream.frame(t += 3600, {boxObjectRecord(1, 0, 10, 10, 10, 20,
                                                 {{VCD_ObjectSubTag20, positionSubTag(true, false, kMetre, kMetre)}})});
        ASSERT_EQ(ws.getObject(1)->globalPositionPresent, 1);
        // Starts the log anew, so the count at the end belongs to this case alone.
        traceLogTest::reset();
        traceLogTest::capture();
        stream.frame(t += 3600, {boxObjectRecord(1, 0, 10, 10, 10, 20, {{c.subTag, c.payload}})});
        const C_VCDObjectState& o = *ws.getObject(1);
        EXPECT_EQ(o.globalPositionPresent, c.present);
        if (c.present != 0) {
            EXPECT_EQ(o.globalPosition.flags, c.flags);
            EXPECT_FLOAT_EQ(o.globalPosition.x, c.x);
            EXPECT_FLOAT_EQ(o.globalPosition.y, c.y);
        }
        // A record with neither position is valid and leaves no trace; just the two cut short do.
        EXPECT_EQ(countOf("Could not decode global position\n"), c.traced ? 1u : 0u);
    }
}

// Two objects in the same place in the picture, with the global positions
// of the case: a group detector (distance 3 m, two members) joins them as
// the positions say.
TEST(WorldStateGroups, ObjectsGroupAsTheirGlobalPositionsSay) {
    constexpr std::int32_t kSixtyDegrees = 715827883;  // 2^31 / 3
    constexpr std::int32_t kLongitude = 1 << 26;
    // At 60 degrees a step of the longitude's upper word is
    // cos 60 x pi / 2^31 x 6371000 m = 4.66 mm.
    constexpr std::int32_t kTwoMetresEast = 429;
    // 1073 x 4.66 mm is 5.0 m, beyond the 3 m of the detector; the 429 above give 2.0 m.
    constexpr std::int32_t kFiveMetresEast = 1073;
    // At 116.39 degrees east a float of the longitude in degrees steps by
    // 0.42 m here: 2.8 m and 3.1 m apart would both read 2.97 m.
    constexpr std::int32_t kFarEast = 1388586788;
    struct Case {
        const char* name;
        Bytes first;
        Bytes second;
        bool grouped;
    };
    // The second plane pair is 3 and -4 metres apart on the axes, so 5 m in a straight line. In
    // the far east 601 steps are 2.8 m and 665 steps 3.1 m, on either side of the limit, so the
    // distance must come from the wide values. In the last pair the numbers are equal, but a plane
    // position and a geographic one do not compare.
    const Case cases[] = {
        {"plane, 2 m apart", positionSubTag(true, false, 0, 0), positionSubTag(true, false, 2 * kMetre, 0), true},
        {"plane, 5 m apart", positionSubTag(true, false, 0, 0), positionSubTag(true, false, 3 * kMetre, -4 * kMetre),
         false},
        {"geographic, 2 m apart", positionSubTag(false, true, 0, 0, kSixtyDegrees, kLongitude),
         positionSubTag(false, true, 0, 0, kSixtyDegrees, kLongitude + kTwoMetresEast), true},
        {"geographic, 5 m apart", positionSubTag(false, true, 0, 0, kSixtyDegrees, kLongitude),
         positionSubTag(false, true, 0, 0, kSixtyDegrees, kLongitude + kFiveMetresEast), false},
        {"geographic far east, 2.8 m apart", positionSubTag(false, true, 0, 0, kSixtyDegrees, kFarEast),
         positionSubTag(false, true, 0, 0, kSixtyDegrees, kFarEast + 601), true},
        {"geographic far east, 3.1 m apart", positionSubTag(false, true, 0, 0, kSixtyDegrees, kFarEast),
         positionSubTag(false, true, 0, 0, kSixtyDegrees, kFarEast + 665), false},
        {"plane against geographic", positionSubTag(true, false, 0, 0),
         positionSubTag(false, true, 0, 0, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case, or the group of one case would still be known in the next.
        World world;
        ASSERT_TRUE(world.ready());
        vcdtest::BitPacker group;  // id 1, no debounce, 300 cm, two members, confirmed ones only
        group.u16(1).u32(0).u16(300).u16(2).u16(0);
        configtest::ContainerBuilder config(200);
        // The first tag is the frame size in 16-bit values, high byte first: 704 is 2, 192 and 576
        // is 2, 64. It matches the size that the stream sends.
        config.tag(75, {704 >> 8, 704 & 0xFF, 576 >> 8, 576 & 0xFF}).tag(44, group.take()).end();
        ASSERT_TRUE(world.ws->configure(config.bytes().data(), config.size()));
        Stream stream{*world.ws};
        // Several frames, since the detector takes confirmed objects only and a single record does
        // not confirm one.
        for (std::uint32_t t = 3600; t <= 4 * 3600; t += 3600) {
            stream.frame(t, {boxObjectRecord(1, 0, 100, 100, 10, 20, {{VCD_ObjectSubTag20, c.first}}),
                             boxObjectRecord(2, 0, 100, 100, 10, 20, {{VCD_ObjectSubTag20, c.second}})});
        }
        // Searches the whole list, because the creation events of both objects are in it too.
        const bool grouped = std::any_of(world.events.events.begin(), world.events.events.end(),
                                         [](const C_EventKIV& e) { return e.type == 0xE0001; });
        EXPECT_EQ(grouped, c.grouped);
    }
}

TEST_F(WorldStateStream, AFaceDeletedWithABestFaceReportsItsOwner) {
    const std::uint16_t small[4] = {10, 10, 20, 20};
    const std::uint16_t large[4] = {10, 10, 40, 40};
    // The first face becomes the best one: its quality 0x5000 is above the limit of 0x4000.
    stream.frame(3600, {}, true, {{VCD_FaceObjectPropertiesTag, faceRecord(3, 0x40, 12, 500, 0x5000, small)}});
    // A smaller score, or a quality at the limit, does not replace it.
    stream.frame(7200, {}, true, {{VCD_FaceObjectPropertiesTag, faceRecord(3, 0x40, 12, 400, 0x5000, large)}});
    stream.frame(10800, {}, true, {{VCD_FaceObjectPropertiesTag, faceRecord(3, 0x40, 12, 600, 0x4000, large)}});
    const C_VCDObjectState* f = ws.findFace(3);
    ASSERT_NE(f, nullptr);
    // Still the first one: 400 is below its score of 500, and the better 600 came with a quality
    // of exactly 0x4000.
    EXPECT_EQ(f->bestScore, 500);
    EXPECT_EQ(f->bestOwner, 12u);
    // One tick more than four seconds after the last record, so the face is deleted and its best
    // face is reported.
    stream.frame(10800 + 360001, {});
    EXPECT_EQ(ws.findFace(3), nullptr);
    // Faces raise no creation or deletion events, so this is the one event of the test.
    ASSERT_EQ(world.events.events.size(), 1u);
    const C_EventKIV& e = world.events.events[0];
    EXPECT_EQ(e.type, C_VCDWorldState::EVENT_BEST_FACE);
    EXPECT_EQ(e.value, 12u);
    EXPECT_EQ(e.objectId, 3u);
    // Time and box are those of the best face, from the first frame, and not those of the last
    // record.
    EXPECT_EQ(e.time, 3600u);
    EXPECT_EQ(e.box[2], 20);
}

// Fewer than 50 faces per frame: the 50th waits for the next frame.
TEST_F(WorldStateStream, TheFiftiethFaceOfAFrameIsSkipped) {
    const std::uint16_t box[4] = {10, 10, 20, 20};
    std::vector<std::pair<std::uint16_t, Bytes>> faces;
    // The ids run up to 50, one more than a frame may bring.
    for (std::uint32_t id = 1; id <= 50; ++id) {
        faces.emplace_back(VCD_FaceObjectPropertiesTag, faceRecord(id, 0, 0, 100, 0x1000, box));
    }
    stream.frame(3600, {}, true, faces);
    EXPECT_NE(ws.findFace(49), nullptr);
    EXPECT_EQ(ws.findFace(50), nullptr);
    EXPECT_EQ(countOf("VCDWorldState: Too many faces skipping\n"), 1u);
    faces.resize(49);
    stream.frame(7200, {}, true, faces);
    // The count is still 1: 49 faces stay within the limit, and the 50 of the frame before do not
    // count on.
    EXPECT_EQ(countOf("VCDWorldState: Too many faces skipping\n"), 1u);
    stream.frame(10800, {}, true, {{VCD_FaceObjectPropertiesTag, faceRecord(50, 0, 0, 100, 0x1000, box)}});
    EXPECT_NE(ws.findFace(50), nullptr);
}

TEST_F(WorldStateStream, FacesAgeOutAfterExactlyFourSeconds) {
    const std::uint16_t box[4] = {10, 10, 20, 20};
    stream.frame(3600, {}, true, {{VCD_FaceObjectPropertiesTag, faceRecord(3, 0, 0, 100, 0x1000, box)}});
    // Measured from the face's last record at 3600: 360000 ticks keep it, 360001 delete it.
    stream.frame(3600 + 360000, {});
    EXPECT_NE(ws.findFace(3), nullptr);
    EXPECT_EQ(countOf("Deleting face object"), 0u);
    stream.frame(3600 + 360001, {});
    EXPECT_EQ(ws.findFace(3), nullptr);
    EXPECT_EQ(countOf("Deleting face object 3 time diff 360001\n"), 1u);
    EXPECT_TRUE(world.events.events.empty());  // no best face was held
}

// The face deletion list removes known faces, without an event even for a
// face that holds a best face; unknown ids and a short tail are passed over.
TEST_F(WorldStateStream, TheFaceDeletionListRemovesFacesSilently) {
    const std::uint16_t box[4] = {10, 10, 40, 40};
    stream.frame(3600, {}, true,
                 {{VCD_FaceObjectPropertiesTag, faceRecord(3, 0x40, 12, 500, 0x5000, box)},
                  {VCD_FaceObjectPropertiesTag, faceRecord(4, 0, 0, 100, 0x1000, box)},
                  {VCD_FaceObjectPropertiesTag, faceRecord(5, 0, 0, 100, 0x1000, box)}});
    ASSERT_EQ(ws.findFace(3)->hasBest, 1);
    world.events.events.clear();
    // 99 is unknown and stands between two known ids, so the reader has to go on after it.
    Bytes list = u32s({3, 99, 4});
    list.push_back(0);
    list.push_back(0);
    list.push_back(0);  // three bytes of a fourth id
    // The three spare bytes must not be read as an id.
    stream.frame(7200, {}, true, {{VCD_DeletedFaceListTag, list}});
    EXPECT_EQ(ws.findFace(3), nullptr);
    EXPECT_EQ(ws.findFace(4), nullptr);
    EXPECT_NE(ws.findFace(5), nullptr);
    EXPECT_EQ(countOf("Deleting face 3\n"), 1u);
    EXPECT_EQ(countOf("Deleting face 4\n"), 1u);
    EXPECT_EQ(countOf("Deleting face 99"), 0u);
    // Face 3 held a best face. Ageing out would have reported it, and removal by the list does
    // not.
    EXPECT_TRUE(world.events.events.empty());
    // Object deletion lists leave faces alone, face lists objects.
    stream.frame(10800, {boxObjectRecord(5, 0, 10, 10)}, true, {{VCD_DeletedObjectListTag, u32s({5})}});
    EXPECT_NE(ws.findFace(5), nullptr);
    stream.frame(14400, {boxObjectRecord(6, 0, 10, 10)}, true, {{VCD_DeletedFaceListTag, u32s({6})}});
    EXPECT_NE(ws.getObject(6), nullptr);
}

// Detection boxes: (x, y, width, height) in 16-bit values.
Bytes detectionBoxes(std::uint8_t count, std::uint32_t boxes) {
    // The count byte is independent of the boxes that follow, so a test can announce more than it
    // sends.
    Bytes b{count};
    for (std::uint32_t i = 0; i < boxes; ++i) {
        vcdtest::appendU16(b, static_cast<std::uint16_t>(i));
        vcdtest::appendU16(b, static_cast<std::uint16_t>(10 * i));
        vcdtest::appendU16(b, 5);
        vcdtest::appendU16(b, 7);
    }
    return b;
}

TEST_F(WorldStateStream, FlameSmokeAndFireAlarmTagsFillTheirRecords) {
    stream.frame(3600, {}, true,
                 {{VCD_FlameDetectionInfo2Tag, detectionBoxes(18, 18)},
                  {VCD_SmokeDetectionInfo2Tag, detectionBoxes(2, 2)},
                  {VCD_StatusFlagsTag, {0xA0}}});
    const SmallIdList& flames = ws.flameList();
    const SmallIdList& smokes = ws.smokeList();
    // Box i starts at (i, 10 i) and is 5 wide and 7 high. The record keeps corners: box 17 goes
    // from (17, 170) to (22, 177).
    ASSERT_EQ(flames.count(), 18u);
    EXPECT_EQ(flames[17].x0, 17);
    EXPECT_EQ(flames[17].y0, 170);
    EXPECT_EQ(flames[17].x1, 22);
    EXPECT_EQ(flames[17].y1, 177);
    ASSERT_EQ(smokes.count(), 2u);
    EXPECT_EQ(smokes[1].y1, 17);
    std::uint32_t flags = 0;
    // 0xA0 is binary 1010 0000; each of the first four bits becomes one byte of the result. The
    // value comes back both as the result and through the argument.
    EXPECT_EQ(ws.fireAlarmFlags(flags), 0x01000100u);  // the flag bytes 1, 0, 1, 0
    EXPECT_EQ(flags, 0x01000100u);
    EXPECT_EQ(countOf("Cannot decode"), 0u);

    // The flags hold for their frame only; the lists until the next tag.
    stream.frame(7200, {});
    EXPECT_EQ(ws.fireAlarmFlags(flags), 0u);
    EXPECT_EQ(ws.flameList().count(), 18u);
    // A new tag replaces the whole list. One box leaves nothing of the 18, and a count of 0
    // empties the list.
    stream.frame(10800, {}, true,
                 {{VCD_FlameDetectionInfo2Tag, detectionBoxes(1, 1)},
                  {VCD_SmokeDetectionInfo2Tag, detectionBoxes(0, 0)}});
    EXPECT_EQ(ws.flameList().count(), 1u);
    EXPECT_TRUE(ws.smokeList().empty());

    // Cut short, each tag says so.
    stream.frame(14400, {}, true,
                 {{VCD_FlameDetectionInfo2Tag, detectionBoxes(3, 1)},
                  {VCD_SmokeDetectionInfo2Tag, detectionBoxes(2, 1)},
                  {VCD_StatusFlagsTag, {}}});
    EXPECT_EQ(countOf("Cannot decode VCD_FlameDetectionInfoTag2\n"), 1u);
    EXPECT_EQ(countOf("Cannot decode VCD_SmokeDetectionInfoTag2\n"), 1u);
    EXPECT_EQ(countOf("Cannot decode FireAlarmFlags\n"), 1u);
    EXPECT_EQ(ws.fireAlarmFlags(flags), 0u);
}

TEST_F(WorldStateStream, OnlyRtpPacketsAreDecodedAndEveryPacketIsReleased) {
    struct Counted : C_VCDPacket {
        int* released;
        explicit Counted(int* r) : released(r) {}
        // Counts and does not delete, so the packets of this test can live on the stack.
        void release() override { ++*released; }
    };
    struct CountedRtp : C_RTPPacket {
        int* released;
        explicit CountedRtp(int* r) : released(r) {}
        void release() override { ++*released; }
    };
    int released = 0;
    Counted plain(&released);
    ws.processVCDPacket(&plain);
    EXPECT_EQ(released, 1);
    // The plain packet was released without being counted as part of a frame.
    EXPECT_EQ(ws.framePackets(), 0u);

    vcdtest::RtpHeader h;
    h.timestamp = 3600;
    vcdtest::PacketBuilder b(h);
    b.tag(VCD_FrameInfoTag, frameInfo(352, 288)).tag(VCD_ObjectPropTag, boxObjectRecord(5, 0, 1, 1));
    CountedRtp rtp(&released);
    ASSERT_TRUE(rtp.assign(b.bytes().data(), b.size()));
    // A second reference for the test, so that the packet can be looked at after the world state
    // has given up its own.
    rtp.addReference();
    ws.processVCDPacket(&rtp);
    EXPECT_EQ(released, 1);  // one reference left
    EXPECT_EQ(rtp.references(), 1u);
    EXPECT_NE(ws.getObject(5), nullptr);
    EXPECT_EQ(ws.width(), 352);
    // A null packet has to be accepted without a crash.
    ws.processVCDPacket(nullptr);
}

TEST_F(WorldStateStream, StreamTagsFillTheFrameRecords) {
    ListenerRecorder listener;
    // The listener is local while the world belongs to the fixture and lives longer, so it is
    // taken out again at the end.
    ws.setEventListener(&listener);
    // The stream time, then the upper and the lower half of the 64-bit absolute time.
    Bytes sync = u32s({3600, 0x12, 0x345678});
    Bytes config = u32s({0xB0123});
    stream.frame(3600, {}, true,
                 {{VCD_EventStateTag, {0x80, 0, 0}},
                  {VCD_SyncInfoTag, sync},
                  {VCD_ConfigInfoTag, {7}},
                  {VCD_KIVConfigTag, config}});
    EXPECT_EQ(ws.eventStateTagLength(), 3u);
    EXPECT_EQ(ws.syncStreamTime(), 3600u);
    EXPECT_EQ(ws.syncAbsoluteTime(), Time64{0x12} << 32 | 0x345678);
    EXPECT_EQ(ws.profileId(), 7);
    EXPECT_EQ(ws.configurationId(), 0xB0123u);
    // The upper 16 bits of 0x000B0123.
    EXPECT_EQ(ws.configurationIdHigh(), 0xBu);
    const std::vector<std::uint32_t> codes = {C_VCDWorldStateListener::NEW_STREAM_TIME,
                                              C_VCDWorldStateListener::TIME_SYNCHRONISED,
                                              C_VCDWorldStateListener::NEW_CONFIGURATION};
    // One code each for the new time, the synchronisation and the configuration, in the order of
    // the tags.
    EXPECT_EQ(listener.codes, codes);
    EXPECT_EQ(countOf("WS::kavrelConfig: 000b0123 \n"), 1u);
    ws.setEventListener(nullptr);
}

// The message clock of the notifying counters, over stream times.
TEST_F(WorldStateStream, TheMessageClockStampsMessages) {
    struct Case {
        const char* what;
        std::uint32_t start;  // the first stream time
        bool jump;            // a notifying counter changed at the start
        std::uint32_t now;
        std::uint32_t time;   // messageTime at now
        std::uint32_t last;   // the last message time after it
    };
    // The last message time starts 180000 ticks before the first stream time, at 820000. The
    // result is the time with its low 8 bits cleared, so 1000300 gives 1000192. A jump sets the
    // lowest bit and moves the last time, but not 90000 ticks after the last message. The fourth
    // case is 5400001 ticks after it, one more than a minute, and both values then go to 6130000;
    // at exactly 5400000 nothing moves.
    const Case cases[] = {
        {"plain time", 1000000, false, 1000300, 1000192, 820000},
        {"jump, message too recent", 1000000, true, 1000000 - 180000 + 90000, 909824, 820000},
        {"jump", 1000000, true, 1000300, 1000193, 1000300},
        {"a minute without", 1000000, false, 1000000 + 5400000 - 180000 + 1, 6130000 & ~0xFFu, 6130000},
        {"just under a minute", 1000000, false, 1000000 + 5400000 - 180000, 6220000 & ~0xFFu, 820000},
    };
    for (const Case& c : cases) {
        World w;
        ASSERT_TRUE(w.ready());
        Stream s(*w.ws);
        s.frame(c.start, {});
        // Comes between the two frames, so the mark is set at the start time and is still pending
        // when the message is stamped.
        if (c.jump) w.ws->restartCounters();
        s.frame(c.now, {});
        EXPECT_EQ(w.ws->messageTime(), c.time) << c.what;
        // Read after messageTime, since that call is what moves the last message time.
        EXPECT_EQ(w.ws->counterBlock().lastMessageTime, c.last) << c.what;
    }
}

// The committed sample recording through the world state.
TEST(WorldStateSample, HoldsThePeopleAndLosesTheFallingPersonWithTheScene) {
    traceLogTest::reset();
    std::vector<capture::RtpPacket> packets;
    std::string error;
    ASSERT_TRUE(capture::readAllRtpPackets(std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap", {},
                                           packets, error))
        << error;
    World world;
    ASSERT_TRUE(world.ready());
    C_VCDWorldState& ws = *world.ws;
    // Bytes 4 to 7 of an RTP header are the timestamp. The times below are measured from it.
    const std::uint32_t first = bigEndian::load32(packets[0].bytes.data() + 4);
    std::map<std::uint32_t, int> trackAt10s;
    for (const auto& p : packets) {
        ws.processRTPPacket(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size()));
        // Looks once, at the first marker packet from 10 seconds on, when the frame is complete.
        // The filled map keeps the check from running again.
        if (trackAt10s.empty() && ws.currentTime() - first >= 10 * 90000 && (p.bytes[1] & 0x80) != 0) {
            for (const C_VCDObjectState* o = ws.firstObject(); o != nullptr; o = ws.nextObject(o)) {
                EXPECT_TRUE(ws.isObjectCurrent(o)) << o->id;
                // The newest point is the foot of the person's box.
                EXPECT_GE(o->lastPoint().x2, o->left);
                EXPECT_LE(o->lastPoint().x2, o->right);
                EXPECT_EQ(o->lastPoint().y2, o->bottom);
                EXPECT_NE(o->velocityValid, 0);
                trackAt10s[o->id] = o->trajectoryCount;
            }
        }
    }
    // Four people, and after 10 seconds the track of each has filled its ring.
    EXPECT_EQ(trackAt10s, (std::map<std::uint32_t, int>{{1, 31}, {2, 31}, {3, 31}, {4, 31}}));
    // Person 3 walked out at 21.4 s and aged out 4 s later; the victim's track
    // ended at 27 s, when the object was marked removed.
    std::map<std::uint32_t, std::uint32_t> removed, deleted;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> alarms;
    for (const C_EventKIV& e : world.events.events) {
        // 90000 ticks a second, so 900 for a hundredth.
        const std::uint32_t at = (e.time - first) / 900;  // hundredths of a second
        if (e.type == C_VCDWorldState::EVENT_OBJECT_REMOVED) removed[e.objectId] = at;
        if (e.type == C_VCDWorldState::EVENT_OBJECT_DELETED) deleted[e.objectId] = at;
        // The mask lets types 0x860000 to 0x86000F through. The value is 1 when the flag rises and
        // 0 when it falls.
        if ((e.type & 0xFFFFFFF0u) == 0x860000) alarms.emplace_back(e.type, e.value);
    }
    // Object 3 is marked removed at 21.36 s and deleted at 25.40 s. Object 4 is marked at 26.96 s
    // and not deleted before the recording ends.
    EXPECT_EQ(removed, (std::map<std::uint32_t, std::uint32_t>{{3, 2136}, {4, 2696}}));
    EXPECT_EQ(deleted, (std::map<std::uint32_t, std::uint32_t>{{3, 2540}}));
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {0x860002, 1}, {0x860001, 1}, {0x860002, 0}};
    EXPECT_EQ(alarms, expected);
    const C_VCDObjectState* victim = ws.getObject(4);
    // The victim is still held but no longer current, so code that walks the objects has to ask
    // isObjectCurrent.
    ASSERT_NE(victim, nullptr);
    EXPECT_FALSE(ws.isObjectCurrent(victim));
    EXPECT_TRUE(ws.isObjectCurrent(ws.getObject(1)));
    EXPECT_TRUE(ws.isObjectCurrent(ws.getObject(2)));
    // The second flag rose and fell again and the first one rose and stayed, which leaves 1.
    EXPECT_EQ(ws.alarmFlags(), 1u);
    EXPECT_GT(ws.syncAbsoluteTime(), 0u);
}

}  // namespace

// A polar map tag of the given size with every cell active.
Bytes polarMap(std::uint16_t width, std::uint16_t height) {
    // make_unique sets the map to zero, so cells outside the given size stay 0.
    auto map = std::make_unique<VCDPolarMap>();
    map->width = width;
    map->height = height;
    map->magnitudeBits = 2;
    map->angleBits = 5;
    // Filled row by row, because a row of the array can be longer than the map is wide.
    for (std::uint32_t r = 0; r < height; ++r) std::memset(map->cells[r], 0x81, width);
    Bytes payload(4000);
    BitWriter w(payload.data(), static_cast<std::uint32_t>(payload.size()));
    EXPECT_TRUE(encodeBlockTrackingMapPolar(w, *map));
    // 4000 bytes are room enough; the payload is cut to what was written.
    payload.resize(w.byteLength());
    return payload;
}

// A motion map tag of the given size with every cell set.
Bytes motionMap(std::uint16_t width, std::uint16_t height) {
    auto map = std::make_unique<VCDMotionMap>();
    map->width = width;
    map->height = height;
    for (std::uint32_t r = 0; r < height; ++r) std::memset(map->cells[r], 1, width);
    Bytes payload(4000);
    BitWriter w(payload.data(), static_cast<std::uint32_t>(payload.size()));
    // EXPECT, as in polarMap, since the function returns a value.
    EXPECT_TRUE(writeMotionMap(w, *map));
    payload.resize(w.byteLength());
    return payload;
}

// Whatever wrote the cells of the crowd and motion maps in a frame, the
// next frame starts with all of them 0.
TEST_F(WorldStateStream, TheNextFrameStartsWithEmptyMaps) {
    struct Case {
        const char* name;
        std::uint16_t tag;
        std::vector<Bytes> maps;  // decoded in the first frame, in turn
        bool buffer;              // a cell written through the buffer too
    };
    // After a tall map of 60 rows and one of 10, rows 10 to 59 still hold the first one's cells,
    // so clearing by the latest height would miss them. A damaged second map leaves the first
    // one's cells in place. The buffer cases write far outside the size of the test maps.
    const Case cases[] = {
        {"one polar map", VCD_BlockTrackingMapPolarTag, {polarMap(44, 36)}, false},
        {"a shorter polar map after a taller one", VCD_BlockTrackingMapPolarTag, {polarMap(44, 60), polarMap(44, 10)},
         false},
        {"a damaged polar map after a whole one", VCD_BlockTrackingMapPolarTag, {polarMap(44, 60), {0x01}}, false},
        {"the crowd map's buffer", VCD_BlockTrackingMapPolarTag, {}, true},
        {"one motion map", VCD_MotionMapTag, {motionMap(44, 36)}, false},
        {"a shorter motion map after a taller one", VCD_MotionMapTag, {motionMap(44, 60), motionMap(44, 10)}, false},
        {"a damaged motion map after a whole one", VCD_MotionMapTag, {motionMap(44, 60), {0x01}}, false},
        {"the motion map's buffer", VCD_MotionMapTag, {}, true},
    };
    std::uint32_t t = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool polar = c.tag == VCD_BlockTrackingMapPolarTag;
        std::vector<std::pair<std::uint16_t, Bytes>> tags;
        for (const Bytes& m : c.maps) tags.emplace_back(c.tag, m);
        stream.frame(t += 3600, {}, true, tags);
        if (c.buffer) {
            if (polar) {
                // Written after the frame was decoded, so no tag tells the world state that this
                // cell is in use.
                ws.crowdMapBuffer()->cells[140][120] = 1;
            } else {
                ws.motionMapBuffer()->cells[120][120] = 1;
            }
        }
        // Makes sure that there is something to clear. Cell [5][6] lies inside the 10 rows of the
        // shortest map, so it is set in each case that sends maps.
        const std::uint8_t written = polar ? ws.crowdMap()->cells[c.buffer ? 140 : 5][c.buffer ? 120 : 6]
                                           : ws.motionMap()->cells[c.buffer ? 120 : 5][c.buffer ? 120 : 6];
        EXPECT_NE(written, 0);
        stream.frame(t += 3600, {});
        if (polar) {
            // A zeroed map to compare the whole array with, not just the rows that were written.
            const auto empty = std::make_unique<VCDPolarMap>();
            EXPECT_EQ(std::memcmp(ws.crowdMap()->cells, empty->cells, sizeof empty->cells), 0);
        } else {
            const auto empty = std::make_unique<VCDMotionMap>();
            EXPECT_EQ(std::memcmp(ws.motionMap()->cells, empty->cells, sizeof empty->cells), 0);
        }
    }
}

// A map or crowd density tag its reader refuses is traced; the frame goes on.
TEST_F(WorldStateStream, MapTagsThatDoNotReadAreTraced) {
    const Bytes damaged = {0x01};
    // All three are in one packet, so the later two messages show that decoding went on after the
    // first refusal.
    stream.frame(3000, {}, true,
            {{VCD_MotionMapTag, damaged}, {VCD_BlockTrackingMapPolarTag, damaged}, {VCD_CrowdDensityTag, damaged}});
    EXPECT_EQ(countOf("Cannot decode motion map tag\n"), 1u);
    EXPECT_EQ(countOf("Cannot decode block tracking map tag\n"), 1u);
    EXPECT_EQ(countOf("Cannot decode crowd density tag\n"), 1u);
}
