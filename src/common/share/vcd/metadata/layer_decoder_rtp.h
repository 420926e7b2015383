#pragma once
// The layer decoder for RTP packets: checks and strips the RTP header and
// treats a gap in the sequence numbers as a fresh start.

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/layer_decoder.h"

class C_VCDLayerDecoder_RTP : public C_VCDLayerDecoder {
public:
    static constexpr std::uint8_t kFirstPayloadType = 98;
    static constexpr std::uint8_t kLastPayloadType = 102;

    C_VCDLayerDecoder_RTP() = default;
    explicit C_VCDLayerDecoder_RTP(const BitWriter& buffer) : C_VCDLayerDecoder(buffer) {}

    // Also forgets the previous packet: the next one starts afresh.
    void attachBuffer(const BitWriter& buffer) override;

    // False, with nothing stored, for a packet shorter than its header, of
    // another RTP version, whose CSRC list or header extension runs past its
    // end, or of a payload type outside 98..102.
    bool decodeRTPPacket(const BitReader& packet) override;
    bool decodePacket(const void* data, std::uint32_t length) override;
    // Whether decodeRTPPacket would take the packet's whole payload, which
    // starts at offset (as rtpPayloadOffset found it), into a decoder that
    // holds nothing: then its owner may read the tags in place
    // (startPacketInPlace, C_VCDLayerDecoder::startInPlace). No effect.
    bool takesInPlace(const std::uint8_t* data, std::uint32_t length, std::uint32_t offset) const {
        const std::uint32_t payloadType = data[1] & 0x7Fu;
        return (data[0] >> 6) == 2 && payloadType >= kFirstPayloadType && payloadType <= kLastPayloadType &&
               length - offset <= bufferCapacity() && holdsNothing();
    }
    // What decodeRTPPacket does with such a packet but append its payload.
    void startPacketInPlace(const std::uint8_t* data);
    // Legacy trajectory coding unless the id's upper half is 0x0007.
    void setFormatId(std::uint32_t formatId) override;
    std::uint16_t getSequenceNumber() const override { return sequenceNumber_; }
    std::uint32_t getTimestamp() const override { return timestamp_; }
    bool getMarker() const override { return marker_; }
    std::int32_t getFormatId() const { return formatId_; }

private:
    // The header's numbers noted; whether the packet follows the previous one.
    bool noteHeader(std::uint16_t sequence, std::uint32_t timestamp, bool marker);

    std::uint16_t sequenceNumber_ = 0;
    std::uint32_t timestamp_ = 0;
    bool marker_ = false;
    bool havePrevious_ = false;
};

// A tracked decoder over the caller's buffer of size bytes (or over a ready
// writer); null when it cannot be allocated. Released by
// destroyVCDLayerDecoder_RTP.
C_VCDLayerDecoder_RTP* createVCDLayerDecoder_RTP(std::uint8_t* buffer, std::uint32_t size);
C_VCDLayerDecoder_RTP* createVCDLayerDecoder_RTP(const BitWriter& buffer);
void destroyVCDLayerDecoder_RTP(C_VCDLayerDecoder_RTP* decoder);
