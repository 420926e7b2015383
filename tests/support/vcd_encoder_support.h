#pragma once
// Helpers for tests of the stream writer: a plain layer encoder that writes
// tags into a buffer, and a packet sink that keeps every packet.

#include <cstdint>
#include <vector>

#include "common/share/vcd/metadata/layer_encoder.h"

namespace vcdtest {

// The plain encoder made concrete: frames are layers of one buffer.
class PlainLayerEncoder final : public C_VCDLayerEncoder {
public:
    explicit PlainLayerEncoder(const BitWriter& out) : C_VCDLayerEncoder(out) {}
    bool beginFrame(std::uint32_t, std::uint8_t layer) override { return beginLayer(layer); }
    void setPacketSink(VCDPacketSink*) override {}
    void setSequenceNumber(std::uint16_t sequence) override { sequence_ = sequence; }
    std::uint16_t getSequenceNumber() const override { return sequence_; }
    // The tags written so far.
    std::vector<std::uint8_t> bytes() const {
        const BitWriter w = getWriter();
        return {w.data(), w.data() + w.byteLength()};
    }

private:
    std::uint16_t sequence_ = 0;
};

class PacketCollector final : public VCDPacketSink {
public:
    void receivePacket(const std::uint8_t* bytes, std::uint32_t length) override {
        packets.emplace_back(bytes, bytes + length);
    }
    std::vector<std::vector<std::uint8_t>> packets;
};

}  // namespace vcdtest
