#pragma once
// A writer of recorded metadata in the compact stored form, for tools and
// tests: RTP packets whose tags carry whole tracks and time-stamped lists
// instead of per-frame object records. Each layer is a stream of its own
// (own SSRC and sequence numbers, its groups closed by the marker bit):
//   3  object data: frame info, sync, tracks, property histories, alarm
//      changes, merge and split lists
//  10  motion data: frame info, sync, compressed motion maps
//  12  alarm events, 14 text (transparent data), 15 the configuration.
// Header-only so that the sample tool and the tests share it without a
// library of its own.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/foundation/bit_writer.h"
#include "common/foundation/time64.h"
#include "common/share/vcd/metadata/layer_encoder.h"
#include "common/share/vcd/metadata/list_allocator.h"
#include "common/share/vcd/metadata/map_coder.h"
#include "common/share/vcd/stored/stored_metadata.h"
#include "common/share/vcd/metadata/trajectory.h"
#include "common/share/vcd/metadata/trajectory_writer.h"
#include "common/share/vcd/metadata/vcd_tags.h"

namespace storedrec {

enum Layer : std::uint8_t {
    kObjectLayer = 3,
    kMotionLayer = 10,
    kAlarmLayer = 12,
    kTextLayer = 14,
    kConfigLayer = 15,
};

// SSRC of a layer's stream: the base with the layer in the low bits.
inline constexpr std::uint32_t kSsrcBase = 0x53540000u;
// Lists are cut into tags of at most this many payload bytes, well inside
// the reader's reassembly buffer.
inline constexpr std::uint32_t kListTagLimit = 2048;

using Bytes = std::vector<std::uint8_t>;

// One point of a stored track, absolute time.
struct TrackPoint {
    std::uint32_t time = 0;
    std::int16_t centerX = 0, centerY = 0;
    std::int16_t baseX = 0, baseY = 0;
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    std::int16_t motionX = 0, motionY = 0;  // 1/16 pixel
    bool hasMotion = false;
    std::uint8_t flags = 0;
};

struct Track {
    std::uint32_t objectId = 0;
    // Ticks per stored time unit; every point time lies on a multiple of it
    // from the first.
    std::uint32_t timeScale = 1;
    // Thinning tolerance in pixels; 0 keeps every point.
    float tolerance = 0.0f;
    bool skipFirst = false;         // the first point is not put into the world state
    bool lastWithoutObject = false;  // nor the last
    std::vector<TrackPoint> points;  // in time order
};

// One record of a property history, absolute time.
struct Property {
    std::uint32_t time = 0;
    std::uint8_t type = 0;
    Bytes payload;
};

struct AlarmWord {
    std::uint32_t time;
    std::uint32_t word;
};

struct MotionMapEntry {
    std::uint32_t time;
    const VCDMotionMap* map;
};

// Tag 50: an alarm event with its name (at most 31 units are kept).
struct AlarmEvent {
    std::uint32_t time = 0;
    std::uint16_t alarmId = 0;  // 13 bits
    bool isState = false;
    bool stateValue = false;
    std::vector<std::uint16_t> name;
};

inline void appendVarUInt(Bytes& out, std::uint32_t value) {
    do {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0) byte |= 0x80;
        out.push_back(byte);
    } while (value != 0);
}

inline void appendU32(Bytes& out, std::uint32_t value) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(value >> s));
}

// The payload of a property history; false for records out of time order,
// steps that are not whole milliseconds, or payloads beyond their type's
// capacity.
inline bool propertyHistory(std::uint32_t objectId, const std::vector<Property>& records, Bytes& out) {
    out.clear();
    if (records.empty()) return false;
    appendU32(out, objectId);
    appendU32(out, records.front().time);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Property& r = records[i];
        const std::uint32_t capacity = storedPropertyCapacity(r.type);
        if (capacity != 0 && r.payload.size() > capacity) return false;
        const std::uint32_t next = i + 1 < records.size() ? records[i + 1].time : r.time;
        const auto step = static_cast<std::int32_t>(next - r.time);
        if (step < 0 || step % kStoredTicksPerMillisecond != 0) return false;
        out.push_back(r.type);
        appendVarUInt(out, static_cast<std::uint32_t>(r.payload.size()));
        out.insert(out.end(), r.payload.begin(), r.payload.end());
        appendVarUInt(out, static_cast<std::uint32_t>(step) / kStoredTicksPerMillisecond);
    }
    return true;
}

// The second-form payload of a track; false when the times do not fit the
// scale or the record cannot be written.
inline bool trackPayload(const Track& track, Bytes& out) {
    out.clear();
    if (track.points.empty() || track.timeScale == 0 || track.timeScale == kDeletedTrajectoryTimeScale) return false;
    C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint> allocator;
    C_VCDTrajectory record(&allocator);
    record.objectId = track.objectId;
    record.timeScale = track.timeScale;
    record.startTime = track.points.front().time;
    record.flag7 = track.skipFirst ? 1 : 0;
    record.flag6 = track.lastWithoutObject ? 1 : 0;
    bool ok = true;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; ok && i < track.points.size(); ++i) {
        const TrackPoint& p = track.points[i];
        const std::uint32_t offset = p.time - record.startTime;
        if (offset % track.timeScale != 0 || (i > 0 && offset / track.timeScale <= previous) || offset >= 0x80000000u) {
            ok = false;
            break;
        }
        previous = offset / track.timeScale;
        C_VCDTrajectoryControlPoint c{};
        c.centerX = p.centerX;
        c.centerY = p.centerY;
        c.baseX = p.baseX;
        c.baseY = p.baseY;
        c.left = p.left;
        c.top = p.top;
        c.right = p.right;
        c.bottom = p.bottom;
        c.motionX = p.motionX;
        c.motionY = p.motionY;
        c.hasMotion = p.hasMotion ? 1 : 0;
        c.flags = p.flags;
        c.time = previous;
        c.size = boxArea(c.left, c.top, c.right, c.bottom);
        ok = record.points.push_back(c);
    }
    if (ok && track.tolerance > 0.0f) ok = record.compact2(track.tolerance);
    if (ok) {
        out.resize(VCD_READER_BUFFER_SIZE);
        BitWriter writer(out.data(), static_cast<std::uint32_t>(out.size()));
        ok = writeTrajectory2(writer, record);
        out.resize(ok ? writer.byteLength() : 0);
    }
    record.reset();
    return ok;
}

// Packets of the stored form for a sink, one stream per layer.
class Writer {
public:
    explicit Writer(VCDPacketSink& sink) : relay_(sink) {}

    // Opens a group of the layer at an RTP time; a group left open is closed
    // first.
    bool beginGroup(std::uint8_t layer, std::uint32_t rtpTime) {
        Stream* s = stream(layer);
        if (s == nullptr || (s->open && !endGroup(layer))) return false;
        s->open = s->encoder->beginFrame(rtpTime, layer);
        return s->open;
    }
    // Sends the layer's pending packet with the marker bit. A group that
    // wrote nothing still closes with a packet: the stream's groups stay
    // those the caller opened.
    bool endGroup(std::uint8_t layer) {
        Stream* s = stream(layer);
        if (s == nullptr || !s->open) return false;
        s->open = false;
        C_VCDPacketEncoder& packets = s->encoder->packetEncoder();
        if (packets.pendingLength() == 0 && !s->encoder->putLayerInfo(0, 0, 0)) return false;
        relay_.layer = layer;
        return s->encoder->endFrame();
    }

    bool putFrameInfo(std::uint8_t layer, std::uint16_t width, std::uint16_t height) {
        Stream* s = openStream(layer);
        return s != nullptr && s->encoder->putFrameInfo(0, width, height, 0);
    }
    bool putSyncInfo(std::uint8_t layer, std::uint32_t rtpTime, Time64 utc) {
        Stream* s = openStream(layer);
        return s != nullptr && s->encoder->putSyncInfo(rtpTime, VCDTimeWords{static_cast<std::uint32_t>(utc >> 32),
                                                                              static_cast<std::uint32_t>(utc)});
    }

    // Object layer.
    bool putTrack(const Track& track) {
        Bytes payload;
        return trackPayload(track, payload) && putTag(kObjectLayer, VCD_Trajectory2Tag, payload);
    }
    bool putPropertyHistory(std::uint32_t objectId, const std::vector<Property>& records) {
        Bytes payload;
        return propertyHistory(objectId, records, payload) && putTag(kObjectLayer, VCD_PropertyHistoryTag, payload);
    }
    // The alarm word from each time on, in time order. Each entry of the
    // stored list toggles one bit of a word that every tag starts clear, so
    // each tag first sets the bits of its first word; a word the toggles
    // would not change toggles bit 0 twice. Tags hold at most 128 entries.
    bool putAlarmWords(const std::vector<AlarmWord>& words) {
        if (words.empty()) return false;
        Bytes payload;
        std::uint32_t entries = 0;
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const AlarmWord& w = words[i];
            if (i > 0 && static_cast<std::int32_t>(w.time - words[i - 1].time) <= 0) return false;
            std::uint32_t toggles = w.word ^ word;
            std::uint32_t count = toggles == 0 ? 2 : static_cast<std::uint32_t>(__builtin_popcount(toggles));
            if (entries + count > VCD_MAX_LIST_ENTRIES) {
                if (!putTag(kObjectLayer, VCD_AlarmChangesTag, payload)) return false;
                payload.clear();
                entries = 0;
                toggles = w.word;
                count = toggles == 0 ? 2 : static_cast<std::uint32_t>(__builtin_popcount(toggles));
            }
            for (std::uint8_t bit = 0; bit < 32; ++bit) {
                if (((toggles >> bit) & 1) == 0) continue;
                appendU32(payload, w.time);
                payload.push_back(bit);
            }
            for (std::uint32_t k = 0; toggles == 0 && k < 2; ++k) {
                appendU32(payload, w.time);
                payload.push_back(0);
            }
            entries += count;
            word = w.word;
        }
        return putTag(kObjectLayer, VCD_AlarmChangesTag, payload);
    }
    bool putPartners(bool merge, std::uint32_t time, std::uint32_t objectId, const std::vector<std::uint32_t>& partners) {
        if (partners.empty()) return false;
        Bytes payload;
        appendU32(payload, time);
        appendU32(payload, objectId);
        for (std::uint32_t p : partners) appendU32(payload, p);
        return putTag(kObjectLayer, merge ? VCD_MergeListTag : VCD_SplitListTag, payload);
    }

    // Motion layer: maps of one size, in time order, in as few tags as the
    // list limit allows.
    bool putMotionMaps(const std::vector<MotionMapEntry>& maps) {
        if (maps.empty()) return false;
        if (!coder_) coder_ = std::make_unique<C_VCDMotionMapCoder>();
        if (coder_->prepare(*maps.front().map) < 0) return false;
        Bytes header(64);
        BitWriter h(header.data(), static_cast<std::uint32_t>(header.size()));
        if (!coder_->encodeHeader(h) || !h.padToByte(false)) return false;
        header.resize(h.byteLength());
        Bytes payload = header;
        Bytes entry(sizeof(VCDMotionMap) + 8);
        for (const MotionMapEntry& m : maps) {
            if (m.map->width != maps.front().map->width || m.map->height != maps.front().map->height) return false;
            BitWriter w(entry.data(), static_cast<std::uint32_t>(entry.size()));
            if (coder_->prepare(*m.map) < 0 || !w.putU32(m.time) || !coder_->encode(w, *m.map) || !w.padToByte(false))
                return false;
            const std::uint32_t length = w.byteLength();
            if (payload.size() > header.size() && payload.size() + length > kListTagLimit) {
                if (!putTag(kMotionLayer, VCD_CompressedMotionMapTag, payload)) return false;
                payload = header;
            }
            payload.insert(payload.end(), entry.begin(), entry.begin() + length);
        }
        return putTag(kMotionLayer, VCD_CompressedMotionMapTag, payload);
    }

    // Alarm layer.
    bool putAlarmEvent(const AlarmEvent& event) {
        Bytes payload;
        appendU32(payload, event.time);
        const std::uint16_t word = static_cast<std::uint16_t>(event.alarmId & 0x1FFF);
        payload.push_back(static_cast<std::uint8_t>(word >> 8));
        payload.push_back(static_cast<std::uint8_t>(word));
        payload.push_back(static_cast<std::uint8_t>((event.isState ? 0x80 : 0) | (event.stateValue ? 0x20 : 0)));
        payload.push_back(0);
        for (std::uint16_t unit : event.name) {
            payload.push_back(static_cast<std::uint8_t>(unit >> 8));
            payload.push_back(static_cast<std::uint8_t>(unit));
        }
        return putTag(kAlarmLayer, VCD_AlarmEventTag, payload);
    }
    // Text layer.
    bool putText(std::uint32_t time, const Bytes& text) {
        Stream* s = openStream(kTextLayer);
        return s != nullptr && text.size() <= 0xFFFF &&
               s->encoder->putTransparentData(time, 0, text.data(), static_cast<std::uint16_t>(text.size()));
    }
    // Configuration layer: a binary analytics configuration, version word
    // first.
    bool putConfiguration(const Bytes& blob) {
        return blob.size() >= 4 && blob.size() <= kListTagLimit && putTag(kConfigLayer, VCD_KIVConfigTag, blob);
    }

    // Any tag on a layer whose group is open.
    bool putTag(std::uint8_t layer, std::uint16_t id, const Bytes& payload) {
        Stream* s = openStream(layer);
        return s != nullptr && !payload.empty() && s->encoder->putTag(id, payload.data(),
                                                                      static_cast<std::uint32_t>(payload.size()));
    }

private:
    // Stamps each packet with its layer's SSRC on its way to the sink.
    class Relay final : public VCDPacketSink {
    public:
        explicit Relay(VCDPacketSink& sink) : sink_(sink) {}
        void receivePacket(const std::uint8_t* bytes, std::uint32_t length) override {
            if (length < 12) return;
            std::vector<std::uint8_t> copy(bytes, bytes + length);
            const std::uint32_t ssrc = kSsrcBase | layer;
            for (int i = 0; i < 4; ++i) copy[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ssrc >> (24 - 8 * i));
            sink_.receivePacket(copy.data(), length);
        }
        std::uint8_t layer = 0;

    private:
        VCDPacketSink& sink_;
    };

    struct Stream {
        std::vector<std::uint8_t> scratch;
        std::unique_ptr<C_VCDLayerEncoder_RTP> encoder;
        bool open = false;
    };

    Stream* stream(std::uint8_t layer) {
        if (layer > 15) return nullptr;
        Stream& s = streams_[layer];
        if (!s.encoder) {
            s.scratch.resize(16384);
            s.encoder = std::make_unique<C_VCDLayerEncoder_RTP>(
                BitWriter(s.scratch.data(), static_cast<std::uint32_t>(s.scratch.size())));
            s.encoder->setPacketSink(&relay_);
        }
        // Packets that fill up mid-group leave through the relay too.
        relay_.layer = layer;
        return &s;
    }
    Stream* openStream(std::uint8_t layer) {
        Stream* s = stream(layer);
        return s != nullptr && s->open ? s : nullptr;
    }

    Relay relay_;
    Stream streams_[16];
    std::unique_ptr<C_VCDMotionMapCoder> coder_;
};

}  // namespace storedrec
