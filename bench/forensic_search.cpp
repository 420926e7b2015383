// Forensic search over a day of recording: the committed sample in the
// stored form (30 s) repeated 2,880 times with its times moved on, made in
// memory an hour at a time, searched for a field over the water through
// every layer. Reports recorded hours searched per wall second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_setup.h"
#include "common/capture/capture_file.h"
#include "common/foundation/big_endian.h"
#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/time64.h"
#include "common/share/rule_engine/forensic/forensic_search.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/layer_encoder.h"
#include "common/share/vcd/metadata/map_coder.h"
#include "common/share/vcd/metadata/rtp_header.h"
#include "common/share/vcd/metadata/vcd_tags.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds recorded packets from a short sample and times a field search over them. sampleGroups()
// decodes the capture into groups of whole tags, and Day re-encodes those groups for each repeat
// after moveTimes() has shifted the times inside them. The benchmark asks Day for one hour at a
// time with the clock paused, then feeds the packets to a search that reports to Count. Hours must
// be requested in order from 0, because the configuration layer is written only in the first
// repeat. One Sink gathers the packets of all layers, so their order is kept.
constexpr std::uint32_t kSampleTicks = 30 * 90000;
constexpr std::uint32_t kRepeatsPerHour = 3600 / 30;
constexpr int kHours = 24;
constexpr std::uint8_t kConfigLayer = 15;

// Adds in place to a big-endian 32-bit value, wrapping at 2^32 as RTP timestamps do: 0xFFFFFFFF
// plus 2 gives 1.
void add32(std::uint8_t* p, std::uint32_t delta) { bigEndian::store32(p, bigEndian::load32(p) + delta); }

struct Tag {
    std::uint16_t id;
    Bytes payload;
};

// One group of one layer: its tags, joined from their fragments.
struct Group {
    std::uint8_t layer;
    std::uint32_t rtpTime;
    std::vector<Tag> tags;
};

// The sample's groups in the order their last packets were recorded.
std::vector<Group> sampleGroups() {
    // A capture that cannot be read gives an empty list, which Day::valid() reports to the
    // benchmark.
    std::vector<capture::RtpPacket> packets;
    std::string error;
    if (!capture::readAllRtpPackets(std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene-recorded.pcap", {},
                                    packets, error)) {
        return {};
    }
    std::vector<Group> groups;
    // One decoder a layer: each layer is a stream of its own.
    std::vector<std::uint8_t> buffers(16 * VCD_READER_BUFFER_SIZE);
    std::vector<std::unique_ptr<C_VCDLayerDecoder_RTP>> decoders(16);
    // Packets of different layers may interleave, so each layer collects its tags in a group of
    // its own until its marker arrives. A group whose marker never comes is dropped.
    Group open[16];
    for (const auto& p : packets) {
        // The layer is the low four bits of the last SSRC byte, so it is at most 15 and fits the
        // 16-entry tables.
        const std::uint8_t layer = p.bytes[11] & 0x0F;
        auto& decoder = decoders[layer];
        if (!decoder) {
            // Each decoder writes to its own slice of buffers: layer 2 starts at 2 *
            // VCD_READER_BUFFER_SIZE. The vector is sized once and never grows, so these pointers
            // stay valid.
            decoder = std::make_unique<C_VCDLayerDecoder_RTP>(
                BitWriter(buffers.data() + layer * VCD_READER_BUFFER_SIZE, VCD_READER_BUFFER_SIZE));
        }
        decoder->decodeRTPPacket(BitReader(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size())));
        for (; decoder->hasTag(); decoder->nextTag()) {
            const std::uint8_t* data = decoder->getTagData();
            open[layer].tags.push_back({decoder->getTagId(), Bytes(data, data + decoder->getTagLength())});
        }
        decoder->finishPacket();
        // The RTP marker closes the group, and bytes 4 to 7 of that last packet give its
        // timestamp. The slot is then replaced with a fresh Group, since a moved-from one should
        // not be relied on to be empty.
        if (rtpMarker(p.bytes.data())) {
            open[layer].layer = layer;
            open[layer].rtpTime = bigEndian::load32(p.bytes.data() + 4);
            groups.push_back(std::move(open[layer]));
            open[layer] = Group{};
        }
    }
    return groups;
}

// Moves every time a tag of the stored form carries by delta ticks.
void moveTimes(Tag& tag, std::uint32_t delta, C_VCDMotionMapCoder& coder, VCDMotionMap& scratch) {
    std::uint8_t* p = tag.payload.data();
    const auto size = static_cast<std::uint32_t>(tag.payload.size());
    switch (tag.id) {
    case VCD_SyncInfoTag:
    case VCD_SyncInfo2Tag:
        if (size >= 12) {
            add32(p, delta);
            // The two 32-bit halves are joined before the addition so that a carry out of the low
            // word reaches the high word; adding to the low word alone would lose it.
            const Time64 utc = (Time64{bigEndian::load32(p + 4)} << 32 | bigEndian::load32(p + 8)) + delta;
            bigEndian::store32(p + 4, static_cast<std::uint32_t>(utc >> 32));
            bigEndian::store32(p + 8, static_cast<std::uint32_t>(utc));
        }
        break;
    case VCD_Trajectory2Tag:
    case VCD_PropertyHistoryTag:
        // Object id, then the start time.
        if (size >= 8) add32(p + 4, delta);
        break;
    case VCD_AlarmChangesTag:
        // Entries are five bytes long and start with their time. A payload of 12 bytes has entries
        // at 0 and 5; the two bytes left over are not touched.
        for (std::uint32_t at = 0; at + 5 <= size; at += 5) add32(p + at, delta);
        break;
    case VCD_AlarmEventTag:
    case VCD_TransparentDataTag:
        if (size >= 4) add32(p, delta);
        break;
    case VCD_CompressedMotionMapTag: {
        // Entries as the unpacker reads them: a time, then a coded map.
        BitReader reader(p, size);
        if (!coder.decodeHeader(reader)) break;
        // Coded maps vary in length, so each one is decoded into scratch merely to find where the
        // next entry starts.
        while (reader.bytesLeft() >= 4) {
            // The address is taken before readU32 moves the reader on. Casting const away is valid
            // because the reader runs over this tag's own writable payload.
            std::uint8_t* time = const_cast<std::uint8_t*>(reader.current());
            std::uint32_t skipped = 0;
            if (!reader.readU32(skipped) || !coder.decode(reader, scratch)) break;
            // The time is changed only after its map has decoded, so an entry that breaks off
            // stays as it was and ends the walk.
            add32(time, delta);
        }
        break;
    }
    default:
        break;
    }
}

// Packets of the recording, an hour at a time.
class Day {
public:
    Day() : groups_(sampleGroups()), scratch_(std::make_unique<VCDMotionMap>()) {
        for (auto& s : streams_) {
            s.scratch.resize(16384);
            s.encoder = std::make_unique<C_VCDLayerEncoder_RTP>(
                BitWriter(s.scratch.data(), static_cast<std::uint32_t>(s.scratch.size())));
            s.encoder->setPacketSink(&sink_);
        }
    }
    bool valid() const { return !groups_.empty(); }

    // The packets of hour h, hours in order from 0.
    const Bytes& hour(int h, std::vector<std::uint32_t>& lengths) {
        sink_.data.clear();
        sink_.lengths.clear();
        for (std::uint32_t r = 0; r < kRepeatsPerHour; ++r) {
            // Repeats are numbered through the whole day: hour 2 starts at repeat 240, and its
            // first delta is 240 * kSampleTicks.
            const std::uint32_t repeat = static_cast<std::uint32_t>(h) * kRepeatsPerHour + r;
            const std::uint32_t delta = repeat * kSampleTicks;
            for (const Group& g : groups_) {
                // The configuration once, at the start, as a recorder keeps it.
                if (g.layer == kConfigLayer && repeat != 0) continue;
                C_VCDLayerEncoder_RTP& encoder = *streams_[g.layer].encoder;
                require(encoder.beginFrame(g.rtpTime + delta, g.layer));
                for (const Tag& t : g.tags) {
                    // The shift is made on a copy. Changing groups_ itself would add each repeat's
                    // delta on top of the earlier ones.
                    Tag moved = t;
                    moveTimes(moved, delta, coder_, *scratch_);
                    require(encoder.putTag(moved.id, moved.payload.data(), static_cast<std::uint32_t>(moved.payload.size())));
                }
                require(encoder.endFrame());
            }
        }
        lengths = sink_.lengths;
        return sink_.data;
    }

private:
    struct Sink final : public VCDPacketSink {
        void receivePacket(const std::uint8_t* bytes, std::uint32_t length) override {
            data.insert(data.end(), bytes, bytes + length);
            lengths.push_back(length);
        }
        Bytes data;
        std::vector<std::uint32_t> lengths;
    };
    struct Stream {
        // Declared before encoder so that it is destroyed after it; the encoder's BitWriter points
        // into these bytes.
        Bytes scratch;
        std::unique_ptr<C_VCDLayerEncoder_RTP> encoder;
    };

    std::vector<Group> groups_;
    Stream streams_[16];
    Sink sink_;
    C_VCDMotionMapCoder coder_;
    std::unique_ptr<VCDMotionMap> scratch_;
};

// Adds up alarms, text events and alarm text events alike; status and progress calls are not
// results.
class Count final : public C_ForensicSearchCbIfc {
public:
    void onObjectAlarm(const C_FSObjectAlarmRecord&) override { ++results; }
    void onTextEvent(const C_FSTextEventRecord&) override { ++results; }
    void onAlarmTextEvent(const C_FSAlarmTextRecord&, Time64) override { ++results; }
    void onStatus(const C_FSStatusRecord&) override {}
    void onProgress(std::uint32_t) override {}
    std::uint64_t results = 0;
};

void BM_SearchADayForAFieldOverTheWater(benchmark::State& state) {
    Day day;
    if (!day.valid()) {
        state.SkipWithError("the sample recording cannot be read");
        return;
    }
    // The water below y = 480 of 576.
    const std::uint8_t field[8] = {0, 0, 0xD5, 0x54, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<std::uint32_t> lengths;
    std::uint64_t packets = 0, bytes = 0, results = 0;
    for (auto _ : state) {
        // A new counter and a new search for each iteration, so no search state carries over. The
        // search holds a pointer to count and is destroyed before count goes out of scope.
        Count count;
        C_ForensicSearchIfc* search = createForensicSearch(&count);
        if (search == nullptr || search->configure(field, sizeof field, C_ForensicSearch::MODE_FIELD) == 0) {
            state.SkipWithError("the search cannot be configured");
            destroyForensicSearch(search);
            return;
        }
        search->beginSearch();
        for (int h = 0; h < kHours; ++h) {
            // Making the packets is kept out of the measured time, so only the search's own work
            // counts.
            state.PauseTiming();
            const Bytes& data = day.hour(h, lengths);
            state.ResumeTiming();
            std::size_t at = 0;
            for (std::uint32_t length : lengths) {
                search->processPacket(data.data() + at, length, -1);
                at += length;
            }
            packets += lengths.size();
            bytes += data.size();
        }
        search->endSearch();
        // Read after endSearch(), so results reported while the search finishes are included.
        results += count.results;
        destroyForensicSearch(search);
    }
    // This counter kind multiplies by the iterations and divides by the measured time: 24 hours at
    // 2 s an iteration gives 12.
    state.counters["hours/s"] = benchmark::Counter(kHours, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["packets/s"] = benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
    state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
    // The fall is found once a repeat: the moved times hold together.
    state.counters["results/day"] =
        benchmark::Counter(static_cast<double>(results), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SearchADayForAFieldOverTheWater)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
