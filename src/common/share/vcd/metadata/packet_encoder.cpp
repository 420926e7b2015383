#include "common/share/vcd/metadata/packet_encoder.h"

#include <algorithm>
#include <cstring>

#include "common/share/vcd/metadata/layer_encoder.h"

C_VCDPacketEncoder::C_VCDPacketEncoder() {
    const auto address = reinterpret_cast<std::uintptr_t>(storage_);
    packetBuffer_ = storage_ + ((128 - (address & 127)) & 127);
    payload_.init(packetBuffer_ + VCD_RTP_HEADER_SIZE, VCD_RTP_MAX_PAYLOAD);
}

bool C_VCDPacketEncoder::setTimestamp(std::uint32_t timestamp) {
    timestamp_ = timestamp;
    return true;
}

bool writeRTPHeader(BitWriter& writer, std::uint16_t sequence, std::uint32_t timestamp, bool marker) {
    if (writer.bytesLeft() < VCD_RTP_HEADER_SIZE) return false;
    // Version 2, no padding, no extension, no CSRC.
    const auto second = static_cast<std::uint8_t>((marker ? 0x80 : 0x00) | VCD_RTP_PAYLOAD_TYPE);
    return writer.putU8(0x80) && writer.putU8(second) && writer.putU16(sequence) && writer.putU32(timestamp) &&
           writer.putU32(VCD_RTP_SSRC);
}

bool C_VCDPacketEncoder::sendSlice(const std::uint8_t* bytes, std::uint32_t length, bool marker) {
    if (length > VCD_RTP_MAX_PAYLOAD) return false;
    ++sequenceNumber_;
    BitWriter header(packetBuffer_, VCD_RTP_HEADER_SIZE);
    (void)writeRTPHeader(header, sequenceNumber_, timestamp_, marker);  // the header's own room
    if (bytes != packetBuffer_ + VCD_RTP_HEADER_SIZE) std::memmove(packetBuffer_ + VCD_RTP_HEADER_SIZE, bytes, length);
    if (sink_ != nullptr) sink_->receivePacket(packetBuffer_, VCD_RTP_HEADER_SIZE + length);
    return true;
}

bool C_VCDPacketEncoder::flushPacket(bool marker) {
    const std::uint32_t length = payload_.byteLength();
    if (length == 0) return true;
    if (!sendSlice(payload_.data(), length, marker)) return false;
    payload_.rewind();
    return true;
}

BitWriter C_VCDPacketEncoder::remainingPayload() const {
    BitWriter rest = payload_;
    rest.rebase();
    return rest;
}

bool C_VCDPacketEncoder::appendBytes(const void* bytes, std::uint32_t length) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    while (length > 0) {
        if (payload_.bytesLeft() == 0 && !flushPacket(false)) return false;
        const std::uint32_t piece = std::min(length, payload_.bytesLeft());
        // The bytes may already lie at their place (written through
        // remainingPayload).
        if (p != payload_.current()) std::memmove(payload_.current(), p, piece);
        (void)payload_.skipBytes(piece);  // within bytesLeft
        p += piece;
        length -= piece;
    }
    return true;
}

bool C_VCDPacketEncoder::appendWriter(const BitWriter& writer) {
    return appendBytes(writer.data(), writer.byteLength());
}

bool C_VCDPacketEncoder::sendBuffer(const C_VCDLayerEncoder_RTP_Base& encoder) {
    if (sink_ == nullptr) return false;
    const BitWriter written = encoder.getWriter();
    std::uint32_t length = written.byteLength();
    if (length == 0) return true;
    if (!flushPacket(false)) return false;
    const std::uint8_t* p = written.data();
    while (length > 0) {
        const std::uint32_t piece = std::min(length, VCD_RTP_MAX_PAYLOAD);
        if (!sendSlice(p, piece, piece == length)) return false;
        p += piece;
        length -= piece;
    }
    return true;
}

void C_VCDPacketEncoder::discard() { payload_.rewind(); }
