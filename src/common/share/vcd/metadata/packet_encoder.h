#pragma once
// Cuts the tags of the metadata stream into RTP packets: a 12-byte header
// (version 2, payload type 98, SSRC 0xFFFFFFFF) and at most 1,424 payload
// bytes, handed one by one to a packet sink.

#include <cstdint>

#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/tag_header_writer.h"
#include "common/share/vcd/metadata/vcd_tags.h"

class C_VCDLayerEncoder_RTP_Base;

// Receives finished RTP packets; the bytes are valid during the call only.
class VCDPacketSink {
public:
    virtual ~VCDPacketSink() = default;
    virtual void receivePacket(const std::uint8_t* bytes, std::uint32_t length) = 0;
};

inline constexpr std::uint8_t VCD_RTP_PAYLOAD_TYPE = 98;
inline constexpr std::uint32_t VCD_RTP_SSRC = 0xFFFFFFFFu;
inline constexpr std::uint32_t VCD_RTP_PACKET_SIZE = VCD_RTP_HEADER_SIZE + VCD_RTP_MAX_PAYLOAD;

class C_VCDPacketEncoder_Base {
public:
    virtual bool setTimestamp(std::uint32_t timestamp) = 0;
    [[nodiscard]] virtual bool flushPacket(bool marker) = 0;

protected:
    ~C_VCDPacketEncoder_Base() = default;
};

class C_VCDPacketEncoder final : public C_VCDPacketEncoder_Base {
public:
    C_VCDPacketEncoder();
    C_VCDPacketEncoder(const C_VCDPacketEncoder&) = delete;
    C_VCDPacketEncoder& operator=(const C_VCDPacketEncoder&) = delete;

    // The RTP timestamp of the packets that follow.
    bool setTimestamp(std::uint32_t timestamp) override;
    // Sends the pending payload, if any, as the next packet. The sequence
    // number is counted even without a sink.
    [[nodiscard]] bool flushPacket(bool marker) override;

    // A writer over the room left in the pending packet; what is written to
    // it is committed with appendWriter.
    BitWriter remainingPayload() const;
    // Copy into the pending payload, sending full packets on the way; false
    // only when a flush fails.
    [[nodiscard]] bool appendBytes(const void* bytes, std::uint32_t length);
    [[nodiscard]] bool appendWriter(const BitWriter& writer);
    // Sends what another encoder wrote to its buffer as raw slices of at most
    // 1,424 bytes, the last one with the marker bit. False without a sink.
    [[nodiscard]] bool sendBuffer(const C_VCDLayerEncoder_RTP_Base& encoder);
    // Drops the pending payload.
    void discard();

    void setSink(VCDPacketSink* sink) { sink_ = sink; }
    VCDPacketSink* sink() const { return sink_; }
    // Sequence number of the last packet sent; the next one carries it + 1.
    std::uint16_t sequenceNumber() const { return sequenceNumber_; }
    void setSequenceNumber(std::uint16_t sequence) { sequenceNumber_ = sequence; }
    std::uint32_t timestamp() const { return timestamp_; }
    std::uint32_t pendingLength() const { return payload_.byteLength(); }

private:
    [[nodiscard]] bool sendSlice(const std::uint8_t* bytes, std::uint32_t length, bool marker);

    // The packet area inside the object, aligned to 128 bytes.
    std::uint8_t storage_[VCD_RTP_PACKET_SIZE + 127];
    std::uint8_t* packetBuffer_;
    std::uint32_t timestamp_ = 0;
    std::uint16_t sequenceNumber_ = 0;
    VCDPacketSink* sink_ = nullptr;
    BitWriter payload_;
};

// The 12-byte RTP header; false when fewer than 12 bytes are left.
[[nodiscard]] bool writeRTPHeader(BitWriter& writer, std::uint16_t sequence, std::uint32_t timestamp, bool marker);
