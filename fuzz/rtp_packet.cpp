// RTP packets from outside bytes: the payload offset over CSRCs and the
// header extension never points past the packet, the stream decoder refuses
// every header the packet refuses, and a walk of the payload's tags through
// a packet source and sink stays inside the packet.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/vcd_source.h"

namespace {

// Walks the tag headers as the rule-engine chain does; touches every
// payload byte so that a read beyond the packet shows.
struct WalkingSink : C_VCDSink {
    std::uint32_t sum = 0;
    void processVCDPacket(C_VCDPacket* packet) override {
        const auto* rtp = static_cast<const C_RTPPacket*>(packet);
        const std::uint8_t* p = rtp->payload();
        std::uint32_t left = rtp->payloadLength();
        while (left >= 4) {
            const std::uint32_t length = bigEndian::load16(p + 2) & 0xFFF;
            if (length > left - 4) break;
            for (std::uint32_t i = 0; i < length; ++i) sum += p[4 + i];
            p += 4 + length;
            left -= 4 + length;
        }
        packet->dropReference();
    }
};

volatile std::uint32_t keptSum = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (size > C_RTPPacket::capacity) size = C_RTPPacket::capacity;
    C_SelfDestructingRTPPacket* packet = C_SelfDestructingRTPPacket::create();
    if (packet == nullptr) return 0;
    if (!packet->assign(data, static_cast<std::uint32_t>(size))) std::abort();

    std::uint32_t offset = 0;
    const bool sound = packet->payloadOffset(offset);
    if (sound && (offset < C_RTPPacket::headerSize || offset > packet->length())) std::abort();
    if (!sound && packet->payloadLength() != 0) std::abort();

    std::uint8_t reassembly[4096];
    C_VCDLayerDecoder_RTP decoder(BitWriter(reassembly, sizeof reassembly));
    if (decoder.decodePacket(data, static_cast<std::uint32_t>(size)) && !sound) std::abort();

    if (size >= C_RTPPacket::headerSize) {
        const std::uint16_t sequence = packet->sequenceNumber();
        packet->setSequenceNumber(static_cast<std::uint16_t>(sequence + 1));
        packet->setMarker(!packet->marker());
        std::uint32_t after = 0;
        // Header patches leave the payload where it was.
        if (packet->payloadOffset(after) != sound || (sound && after != offset)) std::abort();
    }

    C_SingleVCDSinkSource<C_VCDSource> source;
    WalkingSink sink;
    (void)source.connectSink(&sink);
    source.sendPacket(packet);  // the sink drops the last reference

    C_VCDTagPacket128 tag;
    const std::uint32_t payload = size > 4 ? static_cast<std::uint32_t>(size - 4) : 0;
    if (tag.setTag(static_cast<std::uint16_t>(data[0] & 0x3F), data + (size > 4 ? 4 : 0), payload) !=
        (payload <= 124)) {
        std::abort();
    }
    keptSum = sink.sum;
    return 0;
}
