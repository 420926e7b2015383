/*
 * Takes RTP packets into the layer decoder: checks the header, finds where the payload begins and
 * hands the payload to appendData. The numbers of the last accepted header are kept, and
 * noteHeader compares the next packet with them to decide whether its payload continues the stored
 * data or starts over. startPacketInPlace does the same bookkeeping for a payload read where it
 * lies.
 */
#include "common/share/vcd/metadata/layer_decoder_rtp.h"

#include <new>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/metadata/rtp_header.h"

namespace {
constexpr const char* kSource = "src/common/share/vcd/layer_decoder_rtp";
}

void C_VCDLayerDecoder_RTP::attachBuffer(const BitWriter& buffer) {
    C_VCDLayerDecoder::attachBuffer(buffer);
    havePrevious_ = false;
}

bool C_VCDLayerDecoder_RTP::decodeRTPPacket(const BitReader& packet) {
    BitReader reader = packet;
    if (reader.bytesLeft() < VCD_RTP_HEADER_SIZE) return false;
    std::uint32_t version = 0, marker = 0, payloadType = 0;
    std::uint16_t sequence = 0;
    std::uint32_t timestamp = 0;
    // Padding (nothing is stripped), extension flag and CSRC count
    // (rtpPayloadOffset) are skipped.
    if (!reader.readBits(version, 2) || !reader.skipBits(1 + 5) || !reader.readBits(marker, 1) ||
        !reader.readBits(payloadType, 7) || !reader.readU16(sequence) || !reader.readU32(timestamp)) {
        return false;
    }
    // A damaged header is not read on as tags.
    if (version != 2) return false;
    std::uint32_t payloadOffset = 0;
    if (!rtpPayloadOffset(packet.current(), packet.bytesLeft(), payloadOffset)) return false;
    // payloadOffset counts from the start of the packet, while the reader already stands behind
    // the timestamp, so it goes back first.
    reader = packet;
    if (!reader.skipBytes(payloadOffset)) return false;
    if (payloadType < kFirstPayloadType || payloadType > kLastPayloadType) {
        if (traceLogEnabled()) traceLogPrintf("Unknown payload type %u\n", payloadType);
        return false;
    }

    const bool contiguous = noteHeader(sequence, timestamp, marker != 0);
    return appendData(reader.current(), reader.bytesLeft(), !contiguous);
}

bool C_VCDLayerDecoder_RTP::noteHeader(std::uint16_t sequence, std::uint32_t timestamp, bool marker) {
    // The cast keeps the difference in 16 bits, so the wrap from 65535 to 0 gives 1 and still
    // counts as contiguous. A repeated packet gives 0 and starts afresh, as does the first packet
    // after attachBuffer.
    const bool contiguous = havePrevious_ && static_cast<std::uint16_t>(sequence - sequenceNumber_) == 1;
    if (havePrevious_ && !contiguous && traceLogEnabled())
        traceLogPrintf("Sequence Number jum %u -> %u\n", static_cast<unsigned>(sequence),
                       static_cast<unsigned>(sequenceNumber_));
    sequenceNumber_ = sequence;
    timestamp_ = timestamp;
    marker_ = marker;
    havePrevious_ = true;
    return contiguous;
}

// Tests neither length nor version, so the caller has to ask takesInPlace first.
void C_VCDLayerDecoder_RTP::startPacketInPlace(const std::uint8_t* data) {
    const bool contiguous = noteHeader(bigEndian::load16(data + 2), bigEndian::load32(data + 4), (data[1] & 0x80) != 0);
    startInPlace(!contiguous);
}

bool C_VCDLayerDecoder_RTP::decodePacket(const void* data, std::uint32_t length) {
    if (data == nullptr) length = 0;
    return decodeRTPPacket(BitReader(data, length));
}

void C_VCDLayerDecoder_RTP::setFormatId(std::uint32_t formatId) {
    formatId_ = static_cast<std::int32_t>(formatId);
    // 0x00070002 shifts down to 0x0007 and clears the flag; 0x00060002 sets it. decodeTrajectory
    // passes the flag to its reader.
    legacyFormat_ = (formatId >> 16) != 0x0007;
}

C_VCDLayerDecoder_RTP* createVCDLayerDecoder_RTP(std::uint8_t* buffer, std::uint32_t size) {
    BitWriter writer;
    writer.init(buffer, size);
    return createVCDLayerDecoder_RTP(writer);
}

C_VCDLayerDecoder_RTP* createVCDLayerDecoder_RTP(const BitWriter& buffer) {
    return createTracked<C_VCDLayerDecoder_RTP>(kSource, __LINE__, buffer);
}

void destroyVCDLayerDecoder_RTP(C_VCDLayerDecoder_RTP* decoder) {
    destroyTracked(kSource, __LINE__, decoder);
}
