#pragma once
// Encodes one tag with the RTP layer encoder, behind a filler tag of random
// size so that it is cut over packets at random places, and reads it back
// through the RTP layer decoder with the readers' usual buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/layer_encoder.h"
#include "common/share/vcd/metadata/tag_header_writer.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "support/vcd_encoder_support.h"

namespace vcdtest {

class RoundTrip {
    using Bytes = std::vector<std::uint8_t>;

public:
    explicit RoundTrip(std::uint32_t seed) : random(seed), encoder(BitWriter(scratch.data(), kScratch)) {
        encoder.setPacketSink(&sink);
    }

    std::uint32_t u32() { return static_cast<std::uint32_t>(random()); }
    std::uint32_t below(std::uint32_t n) { return n == 0 ? 0 : u32() % n; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u32()); }
    std::uint8_t u8() { return static_cast<std::uint8_t>(u32()); }

    // Encodes one frame: a filler tag, the tag under test, a trailing tag.
    // Then walks the packets through a reader and calls check on the tag with
    // that id; false when it never came.
    bool run(std::uint16_t id, const std::function<bool(C_VCDLayerEncoder&)>& put,
             const std::function<void(const C_VCDLayerDecoder&)>& check) {
        sink.packets.clear();
        const std::uint8_t layer = static_cast<std::uint8_t>(below(16));
        if (!encoder.beginFrame(u32(), layer)) return false;
        Bytes filler(below(1500) + 1, 0x77);
        if (!encoder.putTag(VCD_IgnoreTag, filler.data(), static_cast<std::uint32_t>(filler.size()))) return false;
        if (!put(encoder)) {
            ADD_FAILURE() << "put failed";
            return false;
        }
        if (!encoder.putFrameInfo(0, 704, 576, 0) || !encoder.endFrame()) return false;
        bool seen = false;
        for (const Bytes& p : sink.packets) {
            decoder.decodePacket(p.data(), static_cast<std::uint32_t>(p.size()));
            for (; decoder.hasTag(); decoder.nextTag()) {
                EXPECT_EQ(decoder.getLayer(), layer);
                if (decoder.getTagId() != id) continue;
                seen = true;
                check(decoder);
            }
        }
        EXPECT_EQ(decoder.getErrorFlags(), 0u);
        return seen;
    }

    std::mt19937 random;

private:
    static constexpr std::uint32_t kScratch = 8192;
    Bytes scratch = Bytes(kScratch);
    C_VCDLayerEncoder_RTP encoder;
    vcdtest::PacketCollector sink;
    std::uint8_t readerBuffer[VCD_READER_BUFFER_SIZE];
    C_VCDLayerDecoder_RTP decoder{BitWriter(readerBuffer, VCD_READER_BUFFER_SIZE)};
};

}  // namespace vcdtest
