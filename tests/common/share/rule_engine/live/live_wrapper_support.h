#pragma once
// The live chain under test: a recording sink, hand-built packets and
// configurations, and readers of what came out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/trace_log_testing.h"
#include "common/share/rule_engine/live/rule_engine_chain.h"
#include "common/share/rule_engine/live/rule_engine_wrapper.h"
#include "common/share/vcd/metadata/object_encoder.h"
#include "common/share/vcd/metadata/vcd_packet.h"
#include "common/share/vcd/metadata/vcd_sink.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "support/config_blob_builder.h"
#include "support/object_record_builder.h"
#include "support/vcd_packet_builder.h"

namespace livetest {

using Bytes = std::vector<std::uint8_t>;
using Tags = std::vector<std::pair<std::uint16_t, Bytes>>;

inline constexpr std::uint32_t kVersion = 0x08000110;

// Keeps a copy of every packet and hands its reference back at once; with
// a wrapper set, also what it says of each packet while handing it out.
class RecordingSink : public C_VCDSink {
public:
    void processVCDPacket(C_VCDPacket* packet) override {
        if (packet->isA(C_RTPPacket_className)) {
            const auto* rtp = static_cast<const C_RTPPacket*>(packet);
            packets.emplace_back(rtp->data(), rtp->data() + rtp->length());
            if (wrapper != nullptr) plainTags.push_back(wrapper->handingOutPlainTags());
        }
        packet->dropReference();
    }
    std::vector<Bytes> packets;
    const C_VCDRuleEngineWrapper* wrapper = nullptr;
    std::vector<bool> plainTags;
};

inline std::uint16_t sequenceOf(const Bytes& p) { return bigEndian::load16(p.data() + 2); }
inline std::uint32_t timestampOf(const Bytes& p) { return bigEndian::load32(p.data() + 4); }
inline bool markerOf(const Bytes& p) { return (p[1] & 0x80) != 0; }

struct Tag {
    std::uint32_t header;
    Bytes payload;
    std::uint16_t id() const { return static_cast<std::uint16_t>((header >> 16) & VCD_TAG_MAX_ID); }
};

// The tags of a packet without CSRCs or extension.
inline std::vector<Tag> tagsOf(const Bytes& p) {
    std::vector<Tag> out;
    std::size_t at = 12;
    while (p.size() - at >= 4) {
        const std::uint32_t h = bigEndian::load32(p.data() + at);
        const std::size_t n = h & VCD_TAG_MAX_LENGTH;
        if (n > p.size() - at - 4) break;
        out.push_back({h, Bytes(p.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                p.begin() + static_cast<std::ptrdiff_t>(at + 4 + n))});
        at += 4 + n;
    }
    return out;
}

// "id/length" per tag, "c" for a continuation and "m" when more follow.
inline std::string tagList(const Bytes& p) {
    std::string out;
    for (const Tag& t : tagsOf(p)) {
        out += (out.empty() ? "" : " ") + std::to_string(t.id()) + "/" + std::to_string(t.header & VCD_TAG_MAX_LENGTH) +
               ((t.header & VCD_TAG_CONTINUATION) != 0 ? "c" : "") + ((t.header & VCD_TAG_MORE) != 0 ? "m" : "");
    }
    return out;
}

// The first tag of this id across the packets, null when none.
inline const Tag* findTag(const std::vector<Tag>& tags, std::uint16_t id) {
    for (const Tag& t : tags) {
        if (t.id() == id) return &t;
    }
    return nullptr;
}

inline std::vector<Tag> allTags(const std::vector<Bytes>& packets) {
    std::vector<Tag> out;
    for (const Bytes& p : packets) {
        for (Tag& t : tagsOf(p)) out.push_back(std::move(t));
    }
    return out;
}

inline Bytes frameInfo(std::uint16_t width = 704, std::uint16_t height = 576) {
    Bytes b;
    vcdtest::appendU16(b, 0);
    vcdtest::appendU16(b, width);
    vcdtest::appendU16(b, height);
    return b;
}

// An object record with a box-shaped polygon of w x h at (x, y).
inline Bytes objectRecord(std::uint32_t id, int x, int y, int w = 10, int h = 20, std::uint8_t flags = 0) {
    return vcdtest::boxObjectRecord(id, flags, x, y, w, h);
}

inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A configuration holding a plain script (language 1, encoding 0).
inline Bytes scriptConfig(const std::string& script, std::uint32_t version = kVersion) {
    Bytes payload(4 + script.size());
    payload[0] = 1;
    payload[2] = 16;
    std::copy(script.begin(), script.end(), payload.begin() + 4);
    return configtest::ContainerBuilder(version).tag(17, payload).end().bytes();
}

inline Bytes emptyConfig() { return configtest::ContainerBuilder(kVersion).end().bytes(); }

// A chain connected to a recording sink, with the trace log captured.
class LiveChainTest : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
        chain = std::make_unique<C_VCDRuleEngineChain>();
        ASSERT_TRUE(chain->valid());
        ASSERT_TRUE(chain->connectSink(&sink));
    }
    void TearDown() override {
        if (chain != nullptr) {
            chain->disconnectSink(&sink);
            // Every pooled packet came back.
            wrapper().reset();
            EXPECT_EQ(wrapper().merger()->freeCount(), C_SimpleVCDTagpacketMerger::poolSize);
        }
        chain.reset();
        traceLogTest::reset();
    }

    C_VCDRuleEngineWrapper& wrapper() { return *chain->wrapper(); }
    C_VCDWorldState& world() { return *chain->worldState(); }

    bool configure(const Bytes& config) {
        return chain->configure(config.data(), static_cast<std::int32_t>(config.size()));
    }
    void feed(const Bytes& bytes) { chain->processKivData(bytes.data(), static_cast<std::uint32_t>(bytes.size())); }
    // One packet of the given tags.
    void packet(std::uint32_t time, bool marker, const Tags& tags, std::uint16_t sequence = 0) {
        vcdtest::RtpHeader h;
        h.timestamp = time;
        h.marker = marker;
        h.sequence = sequence;
        vcdtest::PacketBuilder b(h);
        for (const auto& [id, payload] : tags) b.tag(id, payload);
        feed(b.bytes());
    }
    // A one-packet frame: FrameInfo, the objects, then `more`.
    void frame(std::uint32_t time, const std::vector<Bytes>& objects = {}, const Tags& more = {},
               std::uint16_t sequence = 0) {
        Tags tags = {{VCD_FrameInfoTag, frameInfo()}};
        for (const Bytes& o : objects) tags.emplace_back(VCD_ObjectPropTag, o);
        tags.insert(tags.end(), more.begin(), more.end());
        packet(time, true, tags, sequence);
    }
    // The packets recorded since the last call.
    std::vector<Bytes> take() { return std::exchange(sink.packets, {}); }

    RecordingSink sink;
    std::unique_ptr<C_VCDRuleEngineChain> chain;
};

}  // namespace livetest
