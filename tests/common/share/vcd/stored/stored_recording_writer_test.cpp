// The stored-form writer against the unpacker: what it writes comes back.
#include "support/stored_recording_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "unpacker_testing.h"
#include "common/foundation/big_endian.h"
#include "common/share/vcd/metadata/vcd_tags.h"

namespace {

using unpackertest::RecordingFill;
using unpackertest::UnpackerPtr;

// Takes a copy of each packet the writer hands over, so the tests can read them again after the
// writer has moved on.
struct Packets final : VCDPacketSink {
    void receivePacket(const std::uint8_t* bytes, std::uint32_t length) override {
        list.emplace_back(bytes, bytes + length);
    }
    std::vector<storedrec::Bytes> list;
};

// One object's point as a flushed frame held it.
struct Seen {
    int x, y, x2, y2, left, top, right, bottom;
    std::uint8_t flags;
};

// Keeps, per frame time, the objects that received a point in that frame.
class Target final : public I_FSRuleEngineOperator {
public:
    I_VCDFillWorldState* fillWorldState() override { return &fill; }
    // Relies on the fill having recorded the frame before this call, because the frame's time is
    // taken from the last entry.
    void processFrame() override {
        const std::uint32_t now = fill.frames.back().time;
        for (const auto& [id, o] : fill.objects) {
            // Objects stay in the fill after their last point, so those whose newest point is
            // older than this frame are skipped. Without this an ended track would seem to go on
            // and the point counts would not match.
            if (!o->hasPoints() || o->lastPoint().time != now) continue;
            const C_VCDTrajectoryPoint& p = o->lastPoint();
            points[id][now] = Seen{p.x, p.y, p.x2, p.y2, o->left, o->top, o->right, o->bottom, o->pointFlags};
        }
    }
    RecordingFill fill;
    std::map<std::uint32_t, std::map<std::uint32_t, Seen>> points;
};

// The layer of each tag of an RTP packet (unfragmented tags).
std::vector<std::uint8_t> tagLayers(const storedrec::Bytes& packet) {
    std::vector<std::uint8_t> layers;
    // Starts behind the 12-byte RTP header. A tag header is one 32-bit word with the length in its
    // low bits and the layer from bit 12 up; the next tag begins right after the payload. A tag
    // continued from an earlier packet would be misread as a header.
    for (std::size_t at = 12; at + 4 <= packet.size();) {
        const std::uint32_t word = bigEndian::load32(packet.data() + at);
        layers.push_back(static_cast<std::uint8_t>((word >> 12) & VCD_TAG_MAX_LAYER));
        at += 4 + (word & VCD_TAG_MAX_LENGTH);
    }
    return layers;
}

// The layer is the last byte of the SSRC, which fills bytes 8 to 11 of the RTP header.
std::uint8_t packetLayer(const storedrec::Bytes& packet) { return packet[11] & 0xFF; }
std::uint16_t sequenceOf(const storedrec::Bytes& packet) { return bigEndian::load16(packet.data() + 2); }

// Unpacks the packets of one layer into the target.
void unpack(const std::vector<storedrec::Bytes>& packets, std::uint8_t layer, Target& target) {
    // `types` is handed over by address, so it is declared before the unpacker and outlives it.
    C_KivTypes types = unpackertest::allTypes();
    UnpackerPtr u(createVCDUnzipperWS(&types));
    ASSERT_NE(u, nullptr);
    u->setTarget(&target);
    for (const storedrec::Bytes& p : packets) {
        if (packetLayer(p) != layer) continue;
        BitReader reader(p.data(), static_cast<std::uint32_t>(p.size()));
        u->processPacket(reader);
        // Runs after each packet, so that what is already complete reaches the target; finish()
        // then flushes the frames still held back. The drop count is read last, when nothing can
        // be added to it.
        u->run();
    }
    u->finish();
    EXPECT_EQ(u->drops().total(), 0u);
}

// One frame in 90 kHz ticks: 3600 / 90 = 40 ms, so 25 frames make a second. It is a whole number
// of milliseconds, which property histories need for their steps.
constexpr std::uint32_t kFrame = 3600;
constexpr std::uint32_t kStart = 0x12340000;

// Every coordinate follows from the centre: a box 20 wide and 60 high, with the base point in the
// middle of its lower edge. `frame` counts from kStart.
storedrec::TrackPoint pointAt(std::uint32_t frame, int x, int y, std::uint8_t flags = 0) {
    storedrec::TrackPoint p;
    p.time = kStart + frame * kFrame;
    p.centerX = static_cast<std::int16_t>(x);
    p.centerY = static_cast<std::int16_t>(y);
    p.baseX = static_cast<std::int16_t>(x);
    p.baseY = static_cast<std::int16_t>(y + 30);
    p.left = static_cast<std::int16_t>(x - 10);
    p.right = static_cast<std::int16_t>(x + 10);
    p.top = static_cast<std::int16_t>(y - 30);
    p.bottom = static_cast<std::int16_t>(y + 30);
    p.flags = flags;
    return p;
}

// A path: straight, then bending, then still.
std::vector<storedrec::TrackPoint> path(std::uint32_t firstFrame, std::uint32_t frames, int x0, int y0) {
    std::vector<storedrec::TrackPoint> points;
    for (std::uint32_t f = 0; f < frames; ++f) {
        const int i = static_cast<int>(f);
        // Three pixels a frame up to frame 20, then a parabola that joins at 60: frame 30 gives 60
        // + 100 / 4 = 85. The bend forces a thinned track to keep more points than the straight
        // part does.
        const int x = x0 + (i < 20 ? 3 * i : 60 + (i - 20) * (i - 20) / 4);
        // The integer division makes y climb one pixel every second frame, so even the straight
        // part is a staircase that thinning has to approximate. From frame 40 on y holds at y0 +
        // 20.
        const int y = y0 + (i < 40 ? i / 2 : 20);
        // The flags change at frame 30, in the middle of the bend, so thinning must not lose the
        // frame where they switch.
        points.push_back(pointAt(firstFrame + f, x, y, f >= 30 ? 0x40 : 0));
    }
    return points;
}

TEST(StoredRecordingWriter, TracksComeBackPointByPoint) {
    struct Case {
        const char* name;
        std::vector<storedrec::Track> tracks;
        std::uint32_t framesPerGroup;  // tracks are cut into groups of this many frames
        int tolerance;                 // pixels the unpacked points may be off
    };
    // Tracks default to a time scale of one frame. The tick case passes 1 instead, so its point
    // times are counted in single ticks.
    const auto track = [](std::uint32_t id, std::vector<storedrec::TrackPoint> points, float tolerance,
                          std::uint32_t scale = kFrame) {
        storedrec::Track t;
        t.objectId = id;
        t.timeScale = scale;
        t.tolerance = tolerance;
        t.points = std::move(points);
        return t;
    };
    // `tolerance` is the largest one given to a track of the case. Where an exact track shares a
    // case with a thinned one, both are checked against the looser limit.
    const std::vector<Case> cases = {
        {"one point", {track(5, {pointAt(0, 100, 200)}, 0)}, 100, 0},
        {"every point kept", {track(7, path(0, 50, 100, 100), 0)}, 100, 0},
        {"thinned within one pixel", {track(7, path(0, 50, 100, 100), 1.0f)}, 100, 1},
        {"thinned within four pixels", {track(7, path(0, 50, 100, 100), 4.0f)}, 100, 4},
        {"tick time scale", {track(9, path(0, 30, 50, 60), 0, 1)}, 100, 0},
        {"two objects overlapping in time", {track(1, path(0, 40, 10, 10), 1.0f), track(2, path(15, 40, 300, 50), 1.0f)},
         100, 1},
        {"cut into groups of a second", {track(1, path(0, 60, 10, 10), 1.0f), track(2, path(7, 45, 300, 50), 0)}, 25, 1},
        {"negative coordinates", {track(3, path(0, 30, -40, -35), 0)}, 100, 0},
    };
    for (const Case& c : cases) {
        Packets packets;
        storedrec::Writer writer(packets);
        std::uint32_t lastFrame = 0;
        // The last point of a track is its latest, so this finds the final frame of all tracks
        // together.
        for (const storedrec::Track& t : c.tracks) lastFrame = std::max(lastFrame, (t.points.back().time - kStart) / kFrame);
        // Runs up to the group that holds the last frame. With 25 frames a group and a last frame
        // of 59, groups start at frames 0, 25 and 50.
        for (std::uint32_t g = 0; g * c.framesPerGroup <= lastFrame; ++g) {
            // The range is half open: frame 25 goes to the second group only, so a point on a cut
            // is not written twice.
            const std::uint32_t from = kStart + g * c.framesPerGroup * kFrame;
            const std::uint32_t to = from + c.framesPerGroup * kFrame;
            ASSERT_TRUE(writer.beginGroup(storedrec::kObjectLayer, from)) << c.name;
            for (const storedrec::Track& t : c.tracks) {
                // The copy keeps the id, time scale and tolerance; only the points are replaced by
                // those of this group.
                storedrec::Track part = t;
                part.points.clear();
                for (const storedrec::TrackPoint& p : t.points)
                    if (p.time >= from && p.time < to) part.points.push_back(p);
                // A track may lie wholly outside a group, and the writer refuses a track without
                // points.
                if (!part.points.empty()) {
                    ASSERT_TRUE(writer.putTrack(part)) << c.name;
                }
            }
            ASSERT_TRUE(writer.endGroup(storedrec::kObjectLayer)) << c.name;
        }
        Target target;
        unpack(packets.list, storedrec::kObjectLayer, target);
        for (const storedrec::Track& t : c.tracks) {
            const auto& seen = target.points[t.objectId];
            // Thinned tracks must still come back with one point for each original frame, so the
            // counts are equal whatever the tolerance.
            ASSERT_EQ(seen.size(), t.points.size()) << c.name << " object " << t.objectId;
            for (const storedrec::TrackPoint& p : t.points) {
                auto it = seen.find(p.time);
                ASSERT_NE(it, seen.end()) << c.name << " at " << p.time - kStart;
                const Seen& s = it->second;
                const int expected[8] = {p.centerX, p.centerY, p.baseX, p.baseY, p.left, p.top, p.right, p.bottom};
                const int got[8] = {s.x, s.y, s.x2, s.y2, s.left, s.top, s.right, s.bottom};
                for (int k = 0; k < 8; ++k)
                    EXPECT_LE(std::abs(got[k] - expected[k]), c.tolerance)
                        << c.name << " object " << t.objectId << " frame " << (p.time - kStart) / kFrame << " field " << k;
                // The flags must match exactly, even where the coordinates may be off.
                EXPECT_EQ(s.flags, p.flags) << c.name;
            }
        }
    }
}

TEST(StoredRecordingWriter, ListsAndHistoriesComeBack) {
    Packets packets;
    storedrec::Writer writer(packets);
    ASSERT_TRUE(writer.beginGroup(storedrec::kObjectLayer, kStart));
    ASSERT_TRUE(writer.putFrameInfo(storedrec::kObjectLayer, 704, 576));
    ASSERT_TRUE(writer.putSyncInfo(storedrec::kObjectLayer, kStart, Time64{0x0000000123456789}));
    storedrec::Track t;
    t.objectId = 4;
    t.timeScale = kFrame;
    // Twenty frames, so the changes below, up to frame 15, fall within the lifetime of both
    // objects.
    t.points = path(0, 20, 100, 100);
    ASSERT_TRUE(writer.putTrack(t));
    // A second object on the same path, so that object 4 has a partner that exists.
    t.objectId = 6;
    ASSERT_TRUE(writer.putTrack(t));
    // Class, then velocity and size a frame later, the class changing at frame 10.
    const std::vector<storedrec::Property> history = {
        {kStart, kStoredClassProperty, {50, 1}},
        {kStart + kFrame, kStoredVelocityProperty, {0x01, 0x40}},
        {kStart + kFrame, kStoredViewedAreaProperty, {0, 70, 0, 45, 0, 180}},
        {kStart + 10 * kFrame, kStoredClassProperty, {90, 2}},
    };
    ASSERT_TRUE(writer.putPropertyHistory(4, history));
    // The word 1 at frame 14 repeats the one at frame 12 and changes no bit, yet it must come back
    // as a word of its own.
    ASSERT_TRUE(writer.putAlarmWords({{kStart + 5 * kFrame, 3}, {kStart + 12 * kFrame, 1}, {kStart + 14 * kFrame, 1},
                                      {kStart + 15 * kFrame, 0}}));
    ASSERT_TRUE(writer.putPartners(true, kStart + 8 * kFrame, 4, {6}));
    ASSERT_TRUE(writer.endGroup(storedrec::kObjectLayer));

    Target target;
    unpack(packets.list, storedrec::kObjectLayer, target);
    ASSERT_EQ(target.fill.objects.count(4), 1u);
    const C_VCDObjectState& o = *target.fill.objects[4];
    // A class payload is the confidence, then the class code: {90, 2} gives confidence 90 and mask
    // 1 << 1 = 2. The history gathers the masks of both classes, 1 | 2 = 3.
    EXPECT_EQ(o.classMask, 2u);
    EXPECT_EQ(o.classConfidence, 90);
    EXPECT_EQ(o.classHistory, 3u);
    // The two payload bytes 01 40 read as one big-endian number.
    EXPECT_EQ(o.velocity, 0x140);
    EXPECT_EQ(o.viewedArea[0], 70);
    EXPECT_EQ(o.viewedArea[2], 180);
    // The alarm words by frame, a repeated word and the clear word included.
    std::map<std::uint32_t, std::uint32_t> words;
    for (const unpackertest::Frame& f : target.fill.frames)
        if (f.alarmSet) words[(f.time - kStart) / kFrame] = f.alarmWord;
    EXPECT_EQ(words, (std::map<std::uint32_t, std::uint32_t>{{5, 3}, {12, 1}, {14, 1}, {15, 0}}));
    // One partner id in the list makes one event, with the object as its id and the partner as its
    // value.
    ASSERT_EQ(target.fill.events.size(), 1u);
    EXPECT_EQ(target.fill.events[0].objectId, 4u);
    EXPECT_EQ(target.fill.events[0].value, 6u);
    EXPECT_EQ(target.fill.events[0].time, kStart + 8 * kFrame);
    // The frames carry the sync pair.
    EXPECT_EQ(target.fill.frames.back().syncUtc, Time64{0x0000000123456789});
}

TEST(StoredRecordingWriter, AlarmWordsComeBackAcrossTags) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> words;  // one a frame from frame 1
    };
    // Alarm words are stored as bit toggles, so a wide change costs an entry for each bit. The
    // last case needs 32 + 32 + 16 + 32 + 16 + 30 + 2 = 160 of them. A clear word at the start and
    // a repeated word change no bit and must still be seen.
    const std::vector<Case> cases = {
        {"one bit raised and cleared", {1, 0}},
        {"a clear word first", {0, 4, 0}},
        {"repeated words", {6, 6, 6}},
        {"wide words beyond one tag's entries", std::vector<std::uint32_t>{0xFFFFFFFFu, 0, 0xFFFF0000u, 0x0000FFFFu,
                                                                         0xFFFFFFFFu, 0x80000001u, 0}},
    };
    for (const Case& c : cases) {
        std::vector<storedrec::AlarmWord> words;
        std::map<std::uint32_t, std::uint32_t> expected;
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            // Counting from 1 leaves frame 0, where the group opens, without a word.
            const auto frame = static_cast<std::uint32_t>(i + 1);
            words.push_back({kStart + frame * kFrame, c.words[i]});
            expected[frame] = c.words[i];
        }
        Packets packets;
        storedrec::Writer writer(packets);
        ASSERT_TRUE(writer.beginGroup(storedrec::kObjectLayer, kStart));
        ASSERT_TRUE(writer.putAlarmWords(words)) << c.name;
        ASSERT_TRUE(writer.endGroup(storedrec::kObjectLayer));
        Target target;
        unpack(packets.list, storedrec::kObjectLayer, target);
        // Only frames in which a word was set are collected, so a missing word and an extra one
        // both make the maps differ.
        std::map<std::uint32_t, std::uint32_t> seen;
        for (const unpackertest::Frame& f : target.fill.frames)
            if (f.alarmSet) seen[(f.time - kStart) / kFrame] = f.alarmWord;
        EXPECT_EQ(seen, expected) << c.name;
    }
}

TEST(StoredRecordingWriter, MotionMapsComeBackCellByCell) {
    // Maps of 44 x 36 cells; enough of them that the list takes several tags.
    std::vector<std::unique_ptr<VCDMotionMap>> maps;
    for (int i = 0; i < 40; ++i) {
        auto m = std::make_unique<VCDMotionMap>();
        std::memset(m.get(), 0, sizeof *m);
        m->width = 44;
        m->height = 36;
        m->extent1 = m->extent2 = 16;
        // One cell in five is set, and the pattern shifts with `i`, so a map delivered in its
        // neighbour's frame is noticed. In row 0 of map 0 the set columns are 0, 5, 10 and so on.
        for (int r = 0; r < 36; ++r)
            for (int c = 0; c < 44; ++c) m->cells[r][c] = ((r * 7 + c * 3 + i) % 5 == 0) ? 1 : 0;
        maps.push_back(std::move(m));
    }
    // Entries point at the maps without owning them, so `maps` has to stay alive until the final
    // comparison. The maps are five frames apart, from frame 0 to frame 195.
    std::vector<storedrec::MotionMapEntry> entries;
    for (std::size_t i = 0; i < maps.size(); ++i)
        entries.push_back({kStart + static_cast<std::uint32_t>(i) * 5 * kFrame, maps[i].get()});
    Packets packets;
    storedrec::Writer writer(packets);
    ASSERT_TRUE(writer.beginGroup(storedrec::kMotionLayer, kStart));
    ASSERT_TRUE(writer.putMotionMaps(entries));
    ASSERT_TRUE(writer.endGroup(storedrec::kMotionLayer));
    // Confirms that the list was split; in a single tag the joining of its parts would go
    // untested.
    std::size_t tags = 0;
    for (const storedrec::Bytes& p : packets.list) tags += tagLayers(p).size();
    EXPECT_GT(tags, 1u);

    // Each map reaches the fill interface in its frame.
    struct MapTarget final : I_FSRuleEngineOperator {
        I_VCDFillWorldState* fillWorldState() override { return &fill; }
        void processFrame() override {
            // Frames without a new map are passed over. The flag is cleared after each map is
            // stored, so that the buffer's old contents are not recorded again for a later frame.
            if (!fill.motionSeen) return;
            const VCDMotionMap& m = *fill.motionMapBuffer();
            std::string cells;
            for (int r = 0; r < 36; ++r)
                for (int c = 0; c < 44; ++c) cells.push_back(m.cells[r][c] != 0 ? '1' : '0');
            byTime[fill.frames.back().time] = cells;
            fill.motionSeen = false;
        }
        RecordingFill fill;
        std::map<std::uint32_t, std::string> byTime;
    };
    C_KivTypes types = unpackertest::allTypes();
    UnpackerPtr u(createVCDUnzipperWS(&types));
    MapTarget target;
    u->setTarget(&target);
    // The packets need no filter by layer, since only the motion layer was written.
    for (const storedrec::Bytes& p : packets.list) {
        BitReader reader(p.data(), static_cast<std::uint32_t>(p.size()));
        u->processPacket(reader);
        u->run();
    }
    u->finish();
    // Equal counts show that no map was lost, before the cells are compared frame by frame.
    ASSERT_EQ(target.byTime.size(), maps.size());
    for (const storedrec::MotionMapEntry& e : entries) {
        std::string cells;
        for (int r = 0; r < 36; ++r)
            for (int c = 0; c < 44; ++c) cells.push_back(e.map->cells[r][c] != 0 ? '1' : '0');
        EXPECT_EQ(target.byTime[e.time], cells) << (e.time - kStart) / kFrame;
    }
}

TEST(StoredRecordingWriter, EachLayerIsAStreamOfItsOwn) {
    Packets packets;
    storedrec::Writer writer(packets);
    // All five groups are open at once in each round, so the writer has to keep packets and
    // sequence numbers apart by layer. The rounds are 25 frames, one second, apart.
    for (std::uint32_t g = 0; g < 3; ++g) {
        const std::uint32_t at = kStart + g * 25 * kFrame;
        for (std::uint8_t layer : {storedrec::kObjectLayer, storedrec::kMotionLayer, storedrec::kAlarmLayer,
                                   storedrec::kTextLayer, storedrec::kConfigLayer})
            ASSERT_TRUE(writer.beginGroup(layer, at));
        ASSERT_TRUE(writer.putSyncInfo(storedrec::kAlarmLayer, at, 0));
        ASSERT_TRUE(writer.putAlarmEvent({at, 3, true, true, {'M', 'O', 'B'}}));
        ASSERT_TRUE(writer.putText(at, {'d', 'e', 'c', 'k'}));
        ASSERT_TRUE(writer.putConfiguration({0x00, 0x07, 0x00, 0x01}));
        // A long object group fills several packets.
        for (int i = 0; i < 12; ++i) {
            storedrec::Track t;
            t.objectId = static_cast<std::uint32_t>(i + 1);
            t.timeScale = kFrame;
            t.points = path(g * 25, 25, 10 * i, 20);
            ASSERT_TRUE(writer.putTrack(t));
        }
        // The motion group writes nothing and still closes.
        for (std::uint8_t layer : {storedrec::kObjectLayer, storedrec::kMotionLayer, storedrec::kAlarmLayer,
                                   storedrec::kTextLayer, storedrec::kConfigLayer})
            ASSERT_TRUE(writer.endGroup(layer));
    }
    std::map<std::uint8_t, std::vector<std::uint16_t>> sequences;
    std::map<std::uint8_t, int> groups;
    for (const storedrec::Bytes& p : packets.list) {
        const std::uint8_t layer = packetLayer(p);
        for (std::uint8_t l : tagLayers(p)) EXPECT_EQ(l, layer);
        sequences[layer].push_back(sequenceOf(p));
        // The RTP marker bit closes a group, so three rounds must give three marked packets for
        // each layer, the motion layer among them.
        if ((p[1] & 0x80) != 0) ++groups[layer];
    }
    EXPECT_EQ(groups, (std::map<std::uint8_t, int>{{3, 3}, {10, 3}, {12, 3}, {14, 3}, {15, 3}}));
    // The difference is cut to 16 bits, so a sequence number going from 65535 to 0 still counts as
    // a step of 1.
    for (const auto& [layer, s] : sequences)
        for (std::size_t i = 1; i < s.size(); ++i)
            EXPECT_EQ(static_cast<std::uint16_t>(s[i] - s[i - 1]), 1) << int{layer};
    // More packets than groups means that at least one object group was spread over several.
    EXPECT_GT(sequences[3].size(), 3u);

    // The alarm event and the text read back with the stream's readers.
    std::vector<std::uint8_t> buffer(VCD_READER_BUFFER_SIZE);
    C_VCDLayerDecoder_RTP decoder(BitWriter(buffer.data(), static_cast<std::uint32_t>(buffer.size())));
    bool event = false, text = false;
    for (const storedrec::Bytes& p : packets.list) {
        // Packets of two layers pass through the same decoder in the order they were written.
        if (packetLayer(p) != storedrec::kAlarmLayer && packetLayer(p) != storedrec::kTextLayer) continue;
        BitReader reader(p.data(), static_cast<std::uint32_t>(p.size()));
        decoder.decodeRTPPacket(reader);
        for (; decoder.hasTag(); decoder.nextTag()) {
            if (decoder.getTagId() == VCD_AlarmEventTag) {
                VCDAlarmEvent e{};
                ASSERT_TRUE(decoder.decodeAlarmEvent(e));
                EXPECT_EQ(e.alarmId, 3);
                EXPECT_EQ(e.isState, 1);
                EXPECT_EQ(e.stateValue, 1);
                EXPECT_EQ(e.name[0], 'M');
                // The three-letter name is followed by a zero.
                EXPECT_EQ(e.name[3], 0);
                event = true;
            }
            // For the text only the presence of its tag is checked, not the letters.
            if (decoder.getTagId() == VCD_TransparentDataTag) text = true;
        }
        // Each packet is finished, once its tags are used up, before the next one is decoded.
        decoder.finishPacket();
    }
    EXPECT_TRUE(event);
    EXPECT_TRUE(text);
}

TEST(StoredRecordingWriter, RefusesWhatTheFormCannotHold) {
    Packets packets;
    storedrec::Writer writer(packets);
    storedrec::Track t;
    t.objectId = 1;
    t.timeScale = kFrame;
    t.points = path(0, 5, 10, 10);
    // No open group.
    EXPECT_FALSE(writer.putTrack(t));
    // A group that was not opened cannot be closed either.
    EXPECT_FALSE(writer.endGroup(storedrec::kObjectLayer));
    ASSERT_TRUE(writer.beginGroup(storedrec::kObjectLayer, kStart));
    struct Case {
        const char* name;
        std::vector<storedrec::TrackPoint> points;
        std::uint32_t scale;
    };
    std::vector<storedrec::TrackPoint> offScale = path(0, 5, 10, 10);
    // 100 ticks are no multiple of the 3600-tick scale, so this time cannot be written in whole
    // units.
    offScale[2].time += 100;
    std::vector<storedrec::TrackPoint> backwards = path(0, 5, 10, 10);
    // The frames now run 0, 3, 2, 1, 4.
    std::swap(backwards[1], backwards[3]);
    const std::vector<Case> tracks = {
        {"a point off the time scale", offScale, kFrame},
        {"points out of order", backwards, kFrame},
        {"no points", {}, kFrame},
        {"the scale that marks a deleted track", path(0, 5, 10, 10), kDeletedTrajectoryTimeScale},
    };
    for (const Case& c : tracks) {
        t.points = c.points;
        t.timeScale = c.scale;
        EXPECT_FALSE(writer.putTrack(t)) << c.name;
    }
    // Steps are stored in whole milliseconds, and 100 ticks are 1.11 of them. The velocity payload
    // of five bytes is longer than its type may hold.
    const std::vector<std::pair<const char*, std::vector<storedrec::Property>>> histories = {
        {"a step that is no whole millisecond", {{kStart, kStoredClassProperty, {1, 1}}, {kStart + 100, 6, {1, 1}}}},
        {"records out of order", {{kStart + 90, kStoredClassProperty, {1, 1}}, {kStart, 6, {1, 1}}}},
        {"a payload beyond its type", {{kStart, kStoredVelocityProperty, {1, 2, 3, 4, 5}}}},
        {"no records", {}},
    };
    for (const auto& [name, records] : histories) EXPECT_FALSE(writer.putPropertyHistory(1, records)) << name;
    EXPECT_FALSE(writer.putAlarmWords({}));
    // Two words at one time could not be told apart on reading, where the toggles of equal times
    // merge into a single word.
    EXPECT_FALSE(writer.putAlarmWords({{kStart + 90, 1}, {kStart + 90, 2}}));
    EXPECT_FALSE(writer.putPartners(false, kStart, 1, {}));
    EXPECT_FALSE(writer.beginGroup(16, kStart));
    // Nothing refused reached the stream: the group closes with its filler.
    ASSERT_TRUE(writer.endGroup(storedrec::kObjectLayer));
    // The filler is the only tag in the only packet. Bytes left behind by a refused call would
    // show up here as a further tag or packet.
    ASSERT_EQ(packets.list.size(), 1u);
    EXPECT_EQ(tagLayers(packets.list[0]).size(), 1u);
}

TEST(StoredRecordingWriter, NumbersOfTheHistoryReadBack) {
    // The values sit on both sides of the points where the length grows: 127 takes one byte and
    // 128 two, 16383 two and 16384 three, 0x0FFFFFFF four and 0x10000000 five.
    for (std::uint32_t v : {0u, 1u, 127u, 128u, 16383u, 16384u, 0x0FFFFFFFu, 0x10000000u, 0xFFFFFFFFu}) {
        storedrec::Bytes b;
        storedrec::appendVarUInt(b, v);
        BitReader r(b.data(), static_cast<std::uint32_t>(b.size()));
        std::uint32_t back = 0;
        ASSERT_TRUE(readStoredVarUInt(r, back)) << v;
        EXPECT_EQ(back, v);
        // Nothing may be left over: an extra byte would be taken for the start of the next field
        // of a history.
        EXPECT_EQ(r.bytesLeft(), 0u) << v;
    }
}

}  // namespace
