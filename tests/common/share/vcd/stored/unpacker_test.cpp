/*
 * Feeds hand-built packets to the unpacker and checks what arrives in a recording target. Tags are
 * packed into packets, packets form groups, and run() applies a group to the target in order of
 * time, opening and flushing frames on the way; finish() flushes the frame still open. Times are
 * in ticks of 1/90000 second. Many expected frame lists are therefore one frame short: without
 * finish() the newest frame has not been flushed yet. The last tests exercise the heaps behind
 * that ordering and creation with failing allocations.
 */
#include "common/share/vcd/stored/unpacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/unzip/packed_buffer.h"
#include "support/out_of_memory.h"
#include "unpacker_testing.h"

namespace {

using namespace unpackertest;

// Gives each test an unpacker with all types enabled, wired to a recording target. Tests that go
// through a table of cases make their own target, unpacker and stream, so that the clock and the
// sequence numbers start afresh.
class UnpackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        types = allTypes();
        unpacker.reset(createVCDUnzipperWS(&types));
        ASSERT_NE(unpacker, nullptr);
        unpacker->setTarget(&fill);
        // Capture starts after creation, so messages from creating the unpacker are not in the log
        // the tests search.
        traceLogTest::capture();
    }
    void TearDown() override { traceLogTest::reset(); }

    // One group of one packet, run.
    void group(const std::vector<std::pair<std::uint16_t, Bytes>>& tags) {
        // The second argument of packet() closes the group. A packet sent with false leaves its
        // data pending until a later one closes it.
        feed(*unpacker, stream.packet(tags, true));
        unpacker->run();
    }
    std::string log() const { return traceLogTest::captured(); }

    C_KivTypes types;
    RecordingFill fill;
    // Declared after the target it points to: members are destroyed in reverse order, so the
    // target outlives the unpacker.
    UnpackerPtr unpacker;
    Stream stream;
};

TEST_F(UnpackerTest, FrameClockWindowsAndGaps) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> itemTimes;  // one group each
        std::vector<std::uint32_t> flushed;    // frame times flushed, in order
    };
    // The first frame is at 0. An item up to 451 ticks after the open frame joins it: 1451 - 1000
    // = 451 stays, 1452 opens a new one. A gap above two seconds first puts an empty frame 180001
    // ticks on, so 271000 after 1000 gives one at 181001. Going back from 100000 to 90000 does the
    // same, at 280001.
    const std::vector<Case> cases = {
        {"a first item above two seconds gets frames at 0 and 180,001", {200000}, {0, 180001}},
        {"within 451 ticks the item joins the open frame", {1000, 1400, 1451}, {0}},
        {"452 ticks on opens a new frame", {1000, 1452}, {0, 1000}},
        {"three seconds on: an empty frame two seconds and a tick after", {1000, 271000}, {0, 1000, 181001}},
        {"an item before the open frame by more than the window also gets the empty frame", {100000, 90000},
         {0, 100000, 280001}},
    };
    for (const Case& c : cases) {
        RecordingFill f;
        UnpackerPtr u(createVCDUnzipperWS(&types));
        u->setTarget(&f);
        Stream s;
        for (std::uint32_t t : c.itemTimes) {
            // One group per item, each run at once, so the items meet the clock in the listed
            // order and are not sorted against each other.
            feed(*u, s.packet({{VCD_AlarmChangesTag, alarmChanges({{t, 1}})}}, true));
            u->run();
        }
        EXPECT_EQ(f.frameTimes(), c.flushed) << c.name;
        // Evaluation happens once per flushed frame, the empty ones included.
        EXPECT_EQ(f.evaluated, static_cast<int>(c.flushed.size())) << c.name;
    }
}

TEST_F(UnpackerTest, ControlPointComesBeforeOtherItemsOfItsTime) {
    // The alarm tag stands first in the packet, so the order of the tags cannot be what puts the
    // point first.
    group({{VCD_AlarmChangesTag, alarmChanges({{90000, 0}})},
           {VCD_Trajectory2Tag, trajectory2(5, {{90000, 100, 200}, {93600, 110, 200}})}});
    unpacker->finish();
    // The frame at 90000 holds the point and the alarm word.
    auto frame = std::find_if(fill.frames.begin(), fill.frames.end(), [](const Frame& f) { return f.time == 90000; });
    ASSERT_NE(frame, fill.frames.end());
    EXPECT_EQ(frame->objectPoints, 1u);
    EXPECT_TRUE(frame->alarmSet);
    EXPECT_EQ(frame->alarmWord, 1u);
    ASSERT_EQ(fill.objects.count(5), 1u);
    const C_VCDObjectState& o = *fill.objects[5];
    EXPECT_EQ(o.trajectoryCount, 2);
    EXPECT_EQ(o.lastPoint().x, 110);
    EXPECT_EQ(o.left, 100);
    EXPECT_EQ(o.area, 20 * 40);
    // The last point's ticks are the distance to the one before: 93600 - 90000 = 3600.
    EXPECT_EQ(o.lastPoint().ticks, 3600);
    EXPECT_NE(o.updateFlags & C_VCDObjectState::EVALUATE_PENDING, 0);
}

TEST_F(UnpackerTest, ObjectsAreMadeAtTheTimeOfTheFrameThatFirstHoldsThem) {
    // The first one in the search's first frame, after the empty frames at 0
    // and 180,001; the second one four frames later.
    group({{VCD_Trajectory2Tag, trajectory2(5, {{270000, 1, 1}, {273600, 2, 2}, {277200, 3, 3}})},
           {VCD_Trajectory2Tag, trajectory2(6, {{284400, 4, 4}, {288000, 5, 5}})}});
    unpacker->finish();
    ASSERT_EQ(fill.createdAt.size(), 2u);
    // The target must already be at the new frame when the object is asked for; otherwise this
    // would show 180001, the empty frame before it.
    EXPECT_EQ(fill.createdAt[5], 270000u);
    EXPECT_EQ(fill.createdAt[6], 284400u);
}

TEST_F(UnpackerTest, TrackFlagsAndRepeatedPoints) {
    struct Case {
        const char* name;
        bool skipFirst;
        bool lastWithoutObject;
        std::vector<TrackPoint> points;
        std::int32_t pointsPut;
        std::vector<std::uint32_t> flushed;  // before finish
        bool repeated;
    };
    // The third case shows that a skipped first point leaves the clock alone: there is no frame at
    // 10000. In the second, the point without object at 97200 still flushes 93600 but is not
    // counted. In the last, 300 ticks stay inside the 451-tick window, so the second point meets
    // an object that already has one in this frame and is ignored with a message.
    const std::vector<Case> cases = {
        {"all points", false, false, {{90000, 1, 1}, {93600, 2, 2}, {97200, 3, 3}}, 3, {0, 90000, 93600}, false},
        {"last point without object still moves the clock", false, true,
         {{90000, 1, 1}, {93600, 2, 2}, {97200, 3, 3}}, 2, {0, 90000, 93600}, false},
        {"first point skipped does not move the clock", true, false,
         {{10000, 1, 1}, {93600, 2, 2}, {97200, 3, 3}}, 2, {0, 93600}, false},
        {"two points in one frame", false, false, {{90000, 1, 1}, {90300, 2, 2}}, 1, {0}, true},
    };
    for (const Case& c : cases) {
        // The log is cleared for each case, or the message of one case would count for the next.
        traceLogTest::reset();
        traceLogTest::capture();
        RecordingFill f;
        UnpackerPtr u(createVCDUnzipperWS(&types));
        u->setTarget(&f);
        Stream s;
        const Bytes track = trajectory2(8, c.points, c.skipFirst, c.lastWithoutObject);
        ASSERT_FALSE(track.empty()) << c.name;
        feed(*u, s.packet({{VCD_Trajectory2Tag, track}}, true));
        u->run();
        EXPECT_EQ(f.frameTimes(), c.flushed) << c.name;
        ASSERT_EQ(f.objects.count(8), 1u) << c.name;
        // The count includes the point in the frame that is still open, so the first case has
        // three points although 97200 is not among the flushed frames.
        EXPECT_EQ(f.objects[8]->trajectoryCount, c.pointsPut) << c.name;
        EXPECT_EQ(log().find("Object already in WS ignore second one (8)\n") != std::string::npos, c.repeated)
            << c.name;
    }
}

TEST_F(UnpackerTest, SequenceNumbersDecideWhetherPendingDataIsDropped) {
    struct Case {
        std::uint16_t first;
        std::uint16_t second;
        bool dropped;
    };
    // The difference is taken in 16 bits, so 65535 to 0 is a step of one. A repeated number and
    // steps back of up to 10 keep the pending data (100 to 90), while a skipped number (102) or 11
    // back (89) drops it.
    const Case cases[] = {{65535, 0, false}, {100, 101, false}, {100, 100, false},
                          {100, 102, true},  {100, 95, false},  {100, 90, false}, {100, 89, true}};
    for (const Case& c : cases) {
        RecordingFill f;
        UnpackerPtr u(createVCDUnzipperWS(&types));
        u->setTarget(&f);
        Stream s;
        s.setSequence(c.first);
        // Leaves the group open, so this alarm is still pending when the second packet's number is
        // judged.
        feed(*u, s.packet({{VCD_AlarmChangesTag, alarmChanges({{200000, 1}})}}, false));
        s.setSequence(c.second);
        feed(*u, s.packet({{VCD_AlarmChangesTag, alarmChanges({{300000, 2}})}}, true));
        // The newest number is taken over in all cases, after a drop and after a step back too.
        EXPECT_EQ(u->lastSequenceNumber(), c.second);
        u->run();
        u->finish();
        // The first packet's word reaches its frame unless it was dropped.
        auto frame = std::find_if(f.frames.begin(), f.frames.end(), [](const Frame& x) { return x.time == 200000; });
        // The two alarms are 100000 ticks apart and cannot share a frame, so a frame at 200000
        // exists only if the first packet's data survived.
        EXPECT_EQ(frame == f.frames.end(), c.dropped) << c.first << " " << c.second;
        EXPECT_EQ(u->drops().pending != 0, c.dropped);
    }
}

TEST_F(UnpackerTest, MergeAndSplitEvents) {
    group({{VCD_Trajectory2Tag, trajectory2(7, {{500, 1, 1}, {4100, 2, 2}})},
           {VCD_MergeListTag, partnerList(500, 7, {9, 12})},
           {VCD_SplitListTag, partnerList(500, 8, {3})}});
    // Filters for both ids, so a split event sent for the missing object 8 would make the count 3.
    std::vector<SentEvent> partner;
    for (const SentEvent& e : fill.events)
        if (e.id == 0x60000 || e.id == 0x70000) partner.push_back(e);
    ASSERT_EQ(partner.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(partner[i].id, 0x60000u);
        EXPECT_EQ(partner[i].time, 500u);
        EXPECT_EQ(partner[i].objectId, 7u);
        EXPECT_EQ(partner[i].box[2], 32768);
    }
    // The two merges have the same time and may come in either order: the sum 9 + 12 = 21 and the
    // check of relatedId below accept both.
    EXPECT_EQ(partner[0].value + partner[1].value, 21u);
    EXPECT_EQ(fill.objects[7]->relatedId == 9 || fill.objects[7]->relatedId == 12, true);
    EXPECT_NE(fill.objects[7]->updateFlags & C_VCDObjectState::MERGE_PENDING, 0);
    EXPECT_NE(log().find("No ObjectState 8 found\n"), std::string::npos);
    group({{VCD_MergeListTag, partnerList(600, 99, {1})}});
    // The search is letter for letter: merges log "ObjectSate" where splits log "ObjectState", so
    // the two messages cannot stand in for each other.
    EXPECT_NE(log().find("No ObjectSate 99 found\n"), std::string::npos);
    // A merge looks its object up without creating it, so an unknown id leaves no object behind.
    EXPECT_EQ(fill.objects.count(99), 0u);
}

// Builds the payload of a history tag: object id, start time, then records of type, length, that
// many payload bytes and a time step.
Bytes propertyHistory(std::uint32_t object, std::uint32_t start, const Bytes& records) {
    Bytes b;
    put32(b, object);
    put32(b, start);
    b.insert(b.end(), records.begin(), records.end());
    return b;
}

TEST_F(UnpackerTest, PropertiesGoToTheOpenFrameObject) {
    const Bytes records = {6, 2, 200, 2, 0,                      // person class, confidence 200
                           22, 2, 0x01, 0x40, 0,                 // velocity
                           23, 4, 0, 50, 0, 60, 0,               // viewed area, two values
                           26, 9, 0, 0, 0, 5, 3, 0, 0, 0, 99, 0,  // detector class 3
                           24, 3, 1, 2, 3, 0,                    // video source of the wrong length
                           99, 1, 0, 0};                         // unknown type
    // The track comes along because properties are put on an object, and this one has to exist in
    // the frame at 1000.
    group({{VCD_Trajectory2Tag, trajectory2(3, {{1000, 1, 1}, {4600, 2, 2}})},
           {VCD_PropertyHistoryTag, propertyHistory(3, 1000, records)}});
    const C_VCDObjectState& o = *fill.objects[3];
    EXPECT_EQ(o.bestPersonConfidence, 200);
    EXPECT_EQ(o.bestPersonTime, 1000u);
    EXPECT_EQ(o.classHistory & 2u, 2u);
    // Payload values have their high byte first: 0x01, 0x40 gives 0x140.
    EXPECT_EQ(o.velocity, 0x140);
    EXPECT_EQ(o.velocityPresent, 1);
    EXPECT_EQ(o.viewedArea[1], 60);
    // Four payload bytes hold two 16-bit areas, so the third stays marked as absent.
    EXPECT_EQ(o.viewedAreaPresent[2], 0);
    // Detector class 3 shows up as bit 11, eight places above its number.
    EXPECT_EQ(o.classMask, 1u << 11);
    EXPECT_EQ(o.detectorValue, 5u);
    EXPECT_EQ(o.classConfidence, 99);
    // This record follows the one of the wrong length, so finding its message shows that the bad
    // record was stepped over by its length and reading went on.
    EXPECT_NE(log().find("Unknown object property tag 99\n"), std::string::npos);

    // The same history packed.
    std::vector<std::uint8_t> packed(2048);
    // Goes in as the room in the buffer and comes back as the packed size; the resize below cuts
    // the tag to that size.
    std::uint32_t length = static_cast<std::uint32_t>(packed.size());
    const Bytes plain = propertyHistory(4, 9000, {22, 2, 0, 7, 0});
    ASSERT_EQ(zipBuffer(packed.data(), &length, plain.data(), static_cast<std::uint32_t>(plain.size())), 1);
    packed.resize(length);
    group({{VCD_Trajectory2Tag, trajectory2(4, {{9000, 1, 1}})}, {19, packed}});
    EXPECT_EQ(fill.objects[4]->velocity, 7);
    // Three bytes that do not unpack must lead to the message and nothing worse.
    group({{19, Bytes{1, 2, 3}}});
    EXPECT_NE(log().find("Unable to unzip object properties\n"), std::string::npos);
}

// A global-position record (type 20): the presence bits, the three plane
// values when the first is set, the two wide values and the last value when
// the second is set; `step` is the time step behind it in milliseconds.
Bytes globalPositionRecord(bool plane, bool geographic, std::int32_t x, std::int32_t y, std::int32_t latitude,
                           std::int32_t longitude, std::uint8_t step = 0) {
    vcdtest::BitPacker payload;
    // The two presence bits are padded to a whole byte: 0x80 for plane, 0x40 for geographic, 0xC0
    // for both.
    payload.bit(plane).bit(geographic).align();
    if (plane) payload.u32(static_cast<std::uint32_t>(x)).u32(static_cast<std::uint32_t>(y)).u32(77);
    if (geographic) {
        // A wide value is sent as a high and a low word. The low words here are not zero, but one
        // step of the high word is 180 / 2^31 degrees, so they move the result by less than the
        // float comparison notices.
        payload.u32(static_cast<std::uint32_t>(latitude)).u32(0xffffffffu);
        payload.u32(static_cast<std::uint32_t>(longitude)).u32(0x12345678u).u32(99);
    }
    Bytes record = payload.take();
    // The length byte counts the payload alone, without type, length and step: 1 + 12 = 13 for a
    // plane position, 1 for a record with neither part.
    record.insert(record.begin(), {20, static_cast<std::uint8_t>(record.size())});
    record.push_back(step);
    return record;
}

Bytes joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(UnpackerTest, GlobalPositionRecordsSetTheObjectsPosition) {
    constexpr std::int32_t kMetre = 65536;          // plane values: 16.16 metres
    constexpr std::int32_t kQuarterTurn = 1 << 30;  // wide values: 2^31 is 180 degrees
    struct Case {
        const char* name;
        Bytes records;
        std::uint8_t present;
        std::uint8_t flags;
        float x;
        float y;
    };
    // Plane: 5 * 65536 + 16384 is 5.25 metres. Geographic: 2^29 / 2^31 * 180 is 45 degrees. In
    // "neither", the step of 40 ms is 3600 ticks, so the empty record falls on the track's second
    // point and clears what the first one set. The cut record is 9 bytes long: the presence byte
    // and two of the three plane values.
    const Case cases[] = {
        {"plane", globalPositionRecord(true, false, -3 * kMetre, 5 * kMetre + kMetre / 4, 0, 0), 1, 0, -3.0f, 5.25f},
        {"geographic", globalPositionRecord(false, true, 0, 0, kQuarterTurn / 2, -kQuarterTurn), 1,
         VCDGlobalPosition::GEOGRAPHIC, 45.0f, -90.0f},
        {"both: the plane position", globalPositionRecord(true, true, 2 * kMetre, kMetre, kQuarterTurn, 7), 1, 0, 2.0f,
         1.0f},
        {"neither takes the position away",
         joined(globalPositionRecord(true, false, kMetre, kMetre, 0, 0, 40),
                globalPositionRecord(false, false, 0, 0, 0, 0)),
         0, 0, 0.0f, 0.0f},
        {"cut short", Bytes{20, 9, 0x80, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}, 0, 0, 0.0f, 0.0f},
    };
    std::uint32_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traceLogTest::reset();
        traceLogTest::capture();
        // The cases share one unpacker, so each starts 10000 ticks after the last to keep the
        // clock moving forward, and the new id gives it an object no earlier case has touched.
        const std::uint32_t start = 1000 + id * 10000;
        group({{VCD_Trajectory2Tag, trajectory2(id, {{start, 1, 1}, {start + 3600, 2, 2}})},
               {VCD_PropertyHistoryTag, propertyHistory(id, start, c.records)}});
        const C_VCDObjectState& o = *fill.objects[id];
        EXPECT_EQ(o.globalPositionPresent, c.present);
        // Without a position the remaining fields are not compared, as they carry no promise then.
        if (c.present != 0) {
            EXPECT_EQ(o.globalPosition.flags, c.flags);
            EXPECT_FLOAT_EQ(o.globalPosition.x, c.x);
            EXPECT_FLOAT_EQ(o.globalPosition.y, c.y);
        }
        EXPECT_EQ(log().find("Could not decode global position\n") != std::string::npos,
                  std::string(c.name) == "cut short");
        ++id;
    }
}

TEST_F(UnpackerTest, PolarMapsFromThePastAreIgnored) {
    // Packs one tag: a header, then the same small map once for each time given. The times need
    // not rise, which the last group uses.
    auto polar = [](const std::vector<std::uint32_t>& times) {
        auto coder = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
        auto map = std::make_unique<VCDPolarMap>();
        std::memset(map.get(), 0, sizeof *map);
        map->width = 4;
        map->height = 3;
        map->magnitudeBits = 2;
        map->angleBits = 5;
        // Three parts in one byte: 0x80, 1 above the five angle bits (0x20), and the angle 3,
        // together 0xA3.
        map->cells[1][2] = 0x80 | 1 << 5 | 3;
        std::vector<std::uint8_t> out(4000);
        BitWriter w(out.data(), 4000);
        EXPECT_GE(coder->prepare(*map), 0);
        EXPECT_TRUE(coder->encodeHeader(w));
        for (std::uint32_t t : times) {
            EXPECT_TRUE(w.putU32(t));
            EXPECT_TRUE(coder->encode(w, *map));
        }
        // Rounds the bits written up to whole bytes, so 17 bits keep 3 bytes.
        out.resize((w.bitPosition() + 7) / 8);
        return out;
    };
    group({{VCD_CompressedBlockTrackingMapPolarTag, polar({90000, 93600})}});
    EXPECT_EQ(fill.polarMaps, 2);
    group({{VCD_CompressedBlockTrackingMapPolarTag, polar({97200})},
           {VCD_AlarmChangesTag, alarmChanges({{97200, 1}})}});
    EXPECT_EQ(fill.polarMaps, 3);
    // Within one tag the memory of the last map holds.
    feed(*unpacker, stream.packet({{VCD_CompressedBlockTrackingMapPolarTag, polar({100800})}}, true));
    unpacker->run();
    feed(*unpacker, stream.packet({}, true));
    EXPECT_EQ(fill.polarMaps, 4);
    traceLogTest::reset();
    traceLogTest::capture();
    // A fresh tag clears the memory; two maps in one tag, the second older.
    group({{VCD_CompressedBlockTrackingMapPolarTag, polar({104400, 100000})}});
    // Two maps were sent but the count rises by one: 104400 is taken, and 100000 lies 4400 ticks
    // before it.
    EXPECT_EQ(fill.polarMaps, 5);
    EXPECT_NE(log().find("Warning: Ignore polar map from past 100000 -> 104400 (diff -4400)\n"), std::string::npos)
        << log();
}

TEST_F(UnpackerTest, FinishClosesWithAFrameAndEndTime) {
    // One year of 365 days in ticks; as a number of seconds it is 31536000.
    const Time64 utc = Time64{86400} * 90000 * 365;
    group({{VCD_SyncInfoTag, syncInfo(90000, utc)}, {VCD_AlarmChangesTag, alarmChanges({{90000, 1}, {180000, 1}})}});
    unpacker->finish();
    // finish() flushes the open frame at 180000 and then one more, 360900 ticks (4.01 seconds)
    // later, at 540900.
    const std::vector<std::uint32_t> expected = {0, 90000, 180000, 180000 + 360900};
    EXPECT_EQ(fill.frameTimes(), expected);
    EXPECT_EQ(fill.frames.back().syncUtc, utc);
    EXPECT_EQ(unpacker->startTime(), static_cast<std::uint32_t>(utc / 90000));
    // The end is the sync time moved on by the ticks since the sync point: 540900 - 90000 =
    // 450900, or 5.01 seconds, which whole-number division turns into 31536005.
    EXPECT_EQ(unpacker->endTime(), static_cast<std::uint32_t>((utc + 180000 + 360900 - 90000) / 90000));
    EXPECT_NE(log().find("Starttime: "), std::string::npos);
    EXPECT_NE(log().find("Endtime: "), std::string::npos);
}

TEST_F(UnpackerTest, SyncJumpsOfMoreThanTenMinutesPutAnEmptyFrame) {
    // Needs more than 32 bits, so a sync time cut to one word somewhere on the way would not pass
    // unnoticed.
    const Time64 utc = (Time64{1} << 40) + 12345;
    group({{VCD_SyncInfoTag, syncInfo(90000, utc)}, {VCD_AlarmChangesTag, alarmChanges({{90000, 1}})}});
    // Ten minutes are 600 * 90000 = 54000000 ticks, and this sync time is one tick more than that
    // after the first. The item times are only 3600 apart, so it is the sync time that causes the
    // extra frame.
    group({{VCD_SyncInfoTag, syncInfo(93600, utc + 54000001)}, {VCD_AlarmChangesTag, alarmChanges({{93600, 1}})}});
    // The sync item comes first in its group: the open frame (90000) is
    // flushed, then the minute-on frame.
    const std::vector<std::uint32_t> expected = {0, 90000, 90000 + 5400000};
    const std::vector<std::uint32_t> times = fill.frameTimes();
    // Makes sure there are three entries before begin() + 3 is formed below.
    ASSERT_GE(times.size(), expected.size());
    EXPECT_EQ(std::vector<std::uint32_t>(times.begin(), times.begin() + 3), expected);
    // A step back of more than ten minutes counts too; a small step does not.
    const std::size_t before = fill.frames.size();
    group({{VCD_SyncInfoTag, syncInfo(97200, utc)}, {VCD_AlarmChangesTag, alarmChanges({{97200, 1}})}});
    const std::vector<std::uint32_t> after = fill.frameTimes();
    ASSERT_GT(after.size(), before + 1);
    // Entry "before" is the frame that was open when the jump came; the empty frame follows
    // 5400000 ticks, one minute, behind it.
    EXPECT_EQ(after[before + 1], after[before] + 5400000);
    const std::size_t settled = fill.frames.size();
    // Item and sync time both move by 100 ticks: inside the 451-tick window and far from a jump,
    // so no frame is flushed.
    group({{VCD_SyncInfoTag, syncInfo(97300, utc + 100)}, {VCD_AlarmChangesTag, alarmChanges({{97300, 1}})}});
    EXPECT_EQ(fill.frames.size(), settled);
}

TEST_F(UnpackerTest, SkippedRunStillAppliesTheGroup) {
    feed(*unpacker, stream.packet({{VCD_Trajectory2Tag, trajectory2(6, {{90000, 1, 1}, {93600, 2, 2}})}}, true));
    // No run: the next packet gives the track back only after its points ran.
    feed(*unpacker, stream.packet({{VCD_AlarmChangesTag, alarmChanges({{97200, 1}})}}, true));
    unpacker->run();
    ASSERT_EQ(fill.objects.count(6), 1u);
    // Both points arrived although nothing ran between the two packets: a closed group is applied
    // before the next one takes its place.
    EXPECT_EQ(fill.objects[6]->trajectoryCount, 2);
    EXPECT_EQ(unpacker->drops().total(), 0u);
}

TEST_F(UnpackerTest, TracksBeyondTheStoreAreReported) {
    // 2,001 tracks in one group, a few tags per packet.
    for (std::uint32_t i = 0; i < 2001; i += 3) {
        std::vector<std::pair<std::uint16_t, Bytes>> tags;
        // Ids start at 1. The bound matters when the number of tracks is not a multiple of 3.
        for (std::uint32_t j = i; j < std::min<std::uint32_t>(i + 3, 2001); ++j)
            tags.emplace_back(VCD_Trajectory2Tag, trajectory2(j + 1, {{90000, 1, 1}}));
        // Only the last packet closes the group. If one closed earlier, its tracks could go back
        // to the store and the limit would not be reached.
        feed(*unpacker, stream.packet(tags, i + 3 >= 2001));
    }
    unpacker->run();
    EXPECT_EQ(unpacker->drops().tracks, 1u);
    EXPECT_EQ(fill.objects.size(), 1000u);  // the fill's own limit
    // 2000 tracks get a record and the target accepts 1000 objects, so 1000 are counted here. The
    // track refused by the store is counted under tracks alone.
    EXPECT_EQ(unpacker->drops().objects, 1000u);
    EXPECT_NE(log().find("Maximum number of allocated trajectories reached\n"), std::string::npos);
}

TEST_F(UnpackerTest, ListsOfHeadsCrowdsAndDomePositions) {
    Bytes heads;
    put32(heads, 90000);
    // With its time this entry is 20 bytes long; the second one ends right after its time and must
    // not become a head.
    heads.insert(heads.end(), {2, 0, 0, 0, 0, 0, 0, 0, 0, 50, 20, 0, 0, 0, 0, 0});
    put32(heads, 90000);  // a short second entry
    // Two cells: the first has its bit set and a 7-bit level of 9, the second has a clear bit and
    // no level behind it.
    Bytes crowd = vcdtest::BitPacker().u32(90000).u8(2).bit(true).bits(9, 7).bit(false).take();
    Bytes dome;
    put32(dome, 90000);
    dome.insert(dome.end(), {0x00, 100, 0, 5, 0, 7});
    group({{VCD_FacePropTag, heads}, {VCD_CompressedCrowdDensityTag, crowd}, {VCD_DomePositionListTag, dome}});
    ASSERT_EQ(fill.objects.count(2), 1u);
    EXPECT_EQ(fill.objects[2]->headValue, 30);
    EXPECT_EQ(fill.objects[2]->maxHeadValue, 30);
    EXPECT_EQ(fill.crowd.count, 2);
    EXPECT_EQ(fill.crowd.levels[0], 9);
    // The pan runs the other way round a circle of 36000, so 100 arrives as 35900.
    EXPECT_EQ(fill.dome.pan, 36000 - 100);
    EXPECT_EQ(fill.dome.zoom, 7);
}

TEST_F(UnpackerTest, GatesSkipTagsWhoseDataNoRuleNeeds) {
    // With motion alone, track, merge and head tags are passed over in silence, while an unknown
    // tag is still logged.
    C_KivTypes motionOnly;
    motionOnly.flags.motion = 1;
    UnpackerPtr u(createVCDUnzipperWS(&motionOnly));
    RecordingFill f;
    u->setTarget(&f);
    feed(*u, stream.packet({{VCD_Trajectory2Tag, trajectory2(6, {{90000, 1, 1}})},
                            {VCD_MergeListTag, partnerList(90000, 6, {1})},
                            {VCD_FacePropTag, Bytes(20, 0)},
                            {77, Bytes{1}}},
                           true));
    u->run();
    EXPECT_TRUE(f.objects.empty());
    EXPECT_NE(log().find("Unknown tag 77\n"), std::string::npos);
    // Tags skipped by the flags do not count as drops; those stand for data that was wanted and
    // lost.
    EXPECT_EQ(u->drops().total(), 0u);
}

TEST_F(UnpackerTest, StatisticsFillTheBufferWhileTheLogIsClosed) {
    // Closes the log first: the text must reach the buffer whether or not anything is being
    // traced.
    traceLogTest::reset();
    char text[4096];
    const int n = unpacker->printStatistics(text, sizeof text);
    const std::string s(text);
    EXPECT_EQ(n, static_cast<int>(s.size()));
    EXPECT_EQ(s.rfind("Allocators\n=============================\n\n\tControlPoint allocator\nDefault Allocator\n", 0), 0u);
    EXPECT_NE(s.find("ObjPropItems     "), std::string::npos);
}

TEST_F(UnpackerTest, PacketQueueKeepsPacketsInOrder) {
    const Bytes a(10, 1), b(1436, 2), tooLong(1437, 3);
    unpacker->write(a.data(), 10);
    // 1436 bytes is the longest packet accepted. This one is refused without disturbing its
    // neighbours, so 10 and 1436 are read back to back.
    unpacker->write(tooLong.data(), 1437);
    unpacker->write(b.data(), 1436);
    BitReader r;
    // The reader shows the front packet without removing it. nextPacket() removes it and tells
    // whether another one waits; on an empty queue the reader has size 0.
    unpacker->packetReader(r);
    EXPECT_EQ(r.size(), 10u);
    EXPECT_TRUE(unpacker->nextPacket());
    unpacker->packetReader(r);
    EXPECT_EQ(r.size(), 1436u);
    EXPECT_FALSE(unpacker->nextPacket());
    unpacker->packetReader(r);
    EXPECT_EQ(r.size(), 0u);
    EXPECT_FALSE(unpacker->hasPacket());
}

// Heap order over random keys, the clock wrapping.
TEST(UnpackerHeaps, StandardHeapAndMergerGiveKeyOrder) {
    // A fixed seed gives the same keys on every run, so a failure can be repeated.
    std::mt19937 random(20240601);
    for (int round = 0; round < 20; ++round) {
        // The base may lie near the top of the range, so base plus up to 999999 can wrap past
        // zero.
        const std::uint32_t base = random();
        const std::uint32_t count = 1 + random() % 3000;
        std::vector<ItemAlarm> items;
        items.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) items.emplace_back(base + random() % 1000000, i);
        StandardHeap<Item*, ItemCompare, 316> heap;
        // Up to 3000 items go in, so 316 is not a limit: push() has to grow the heap.
        for (auto& item : items) ASSERT_TRUE(heap.push(&item));
        // Checks the heap rule directly: no child comes before its parent, with 1 and 2 the
        // children of 0.
        for (std::uint32_t i = 1; i < heap.size(); ++i) EXPECT_FALSE(ItemCompare{}(heap.at(i), heap.at((i - 1) / 2)));
        std::uint32_t previous = base;
        while (heap.size() > 0) {
            const std::uint32_t key = heap.top()->key;
            // The signed difference orders keys across the wrap: 0x10 after 0xFFFFFF00 is 0x110 =
            // 272 ticks later, though the plain number is smaller. It holds while keys are less
            // than 2^31 apart.
            EXPECT_GE(static_cast<std::int32_t>(key - previous), 0);
            previous = key;
            heap.pop();
        }

        // Sorted queues of several kinds, merged.
        std::sort(items.begin(), items.end(), [&](const ItemAlarm& a, const ItemAlarm& b) {
            return static_cast<std::int32_t>(a.key - base) < static_cast<std::int32_t>(b.key - base);
        });
        // The sort moved the items themselves, so it had to wait until the heap had let go of its
        // pointers and be done before the queues take new ones.
        std::vector<std::unique_ptr<ListHeap<Item*, 316>>> queues(1 + random() % 7);
        for (auto& q : queues) q = std::make_unique<ListHeap<Item*, 316>>();
        // The queues do not sort. Going through the items in order leaves each queue sorted in
        // itself, which the merger depends on. A queue may stay empty and must still be accepted.
        for (auto& item : items) ASSERT_TRUE(queues[random() % queues.size()]->push(&item));
        HeapMerger<300> merger;
        for (auto& q : queues) ASSERT_TRUE(merger.add(q.get()));
        EXPECT_EQ(merger.size(), count);
        std::uint32_t taken = 0;
        previous = base;
        while (merger.size() > 0) {
            const std::uint32_t key = merger.top()->key;
            EXPECT_GE(static_cast<std::int32_t>(key - previous), 0);
            previous = key;
            merger.pop();
            ++taken;
        }
        EXPECT_EQ(taken, count);
        // The merger keeps no copy: taking an item from it takes it from its queue.
        for (auto& q : queues) EXPECT_EQ(q->size(), 0u);
    }
}

TEST(UnpackerHeaps, ListHeapIsFirstInFirstOutThroughGrowth) {
    ListHeap<Item*, 4> queue;
    std::vector<ItemAlarm> items;
    // Keys fall from 100 to 61, so a queue that sorted by key would hand out the newest item
    // first. The vector is complete before any address is pushed, since its growth would move the
    // items.
    for (std::uint32_t i = 0; i < 40; ++i) items.emplace_back(100 - i, i);
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < 40; ++i) {
        ASSERT_TRUE(queue.push(&items[i]));
        // One pop after every third push moves the front along while the queue grows: 13 of the 40
        // items leave here and 27 in the loop below.
        if (i % 3 == 2) {
            EXPECT_EQ(static_cast<ItemAlarm*>(queue.top())->word, next++);
            queue.pop();
        }
    }
    while (queue.size() > 0) {
        EXPECT_EQ(static_cast<ItemAlarm*>(queue.top())->word, next++);
        queue.pop();
    }
    EXPECT_EQ(next, 40u);
}

TEST(UnpackerCreation, NullFlagsAndEveryFailedAllocation) {
    EXPECT_EQ(createVCDUnzipperWS(nullptr), nullptr);
    C_KivTypes types = allTypes();
    RecordingFill fill;
    Stream stream;
    // Packed once outside the sweep, so no failing allocation can hit the packet itself.
    const Bytes first = stream.packet({{VCD_Trajectory2Tag, trajectory2(6, {{90000, 1, 1}, {93600, 2, 2}})},
                                       {VCD_AlarmChangesTag, alarmChanges({{90000, 1}})}},
                                      true);
    EXPECT_TRUE(oom::sweep([&] {
        C_VCDUnzipperWS* u = createVCDUnzipperWS(&types);
        if (u == nullptr) return false;
        u->setTarget(&fill);
        // Writes the same packet three times. The repeated sequence number is allowed and does not
        // drop pending data.
        for (int i = 0; i < 3; ++i) u->write(first.data(), static_cast<std::uint32_t>(first.size()));
        BitReader r;
        bool queued = true;
        std::uint32_t packets = 0;
        for (u->packetReader(r); r.size() > 0 && queued; u->packetReader(r)) {
            u->processPacket(r);
            u->run();
            ++packets;
            queued = u->nextPacket();
        }
        // Finishing and destroying follow however many packets got through, so both must cope with
        // an unpacker that lost data on the way.
        u->finish();
        destroyVCDUnzipperWS(u);
        // A write that found no memory leaves fewer packets in the queue, so a total of 3 means
        // that none was lost.
        return packets == 3;
    }));
}

}  // namespace
