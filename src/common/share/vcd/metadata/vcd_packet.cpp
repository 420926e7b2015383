#include "common/share/vcd/metadata/vcd_packet.h"

#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/metadata/vcd_tags.h"

namespace {
constexpr const char* kSource = "src/common/share/vcd/vcd_packet.cpp";
}

bool C_RTPPacket::assign(const std::uint8_t* bytes, std::uint32_t length) {
    if (length > capacity || (bytes == nullptr && length != 0)) return false;
    if (length != 0) std::memcpy(data_, bytes, length);
    length_ = length;
    return true;
}

bool C_RTPPacket::setLength(std::uint32_t length) {
    if (length > capacity) return false;
    length_ = length;
    return true;
}

std::uint32_t C_RTPPacket::payloadLength() const {
    std::uint32_t offset = 0;
    return payloadOffset(offset) ? length_ - offset : 0;
}

const std::uint8_t* C_RTPPacket::payload() const {
    std::uint32_t offset = 0;
    return payloadOffset(offset) ? data_ + offset : data_ + length_;
}

void C_RTPPacket::setHeader(std::uint8_t payloadType, std::uint32_t ssrc) {
    std::memset(data_, 0, headerSize);
    data_[0] = kRtpVersion << 6;
    data_[1] = static_cast<std::uint8_t>(payloadType & 0x7F);
    bigEndian::store32(data_ + 8, ssrc);
    length_ = headerSize;
}

C_SelfDestructingRTPPacket* C_SelfDestructingRTPPacket::create() {
    return createTracked<C_SelfDestructingRTPPacket>(kSource, __LINE__);
}

void C_SelfDestructingRTPPacket::release() { destroyTracked(kSource, __LINE__, this); }

bool C_VCDTagPacket::setTag(std::uint16_t id, const std::uint8_t* payload, std::uint32_t payloadLength) {
    if (payloadLength > VCD_TAG_MAX_LENGTH || id > VCD_TAG_MAX_ID || (payload == nullptr && payloadLength != 0)) {
        return false;
    }
    if (payloadLength > capacity() - tagHeaderSize) return false;
    std::uint8_t* out = data();
    bigEndian::store32(out, std::uint32_t{id} << 16 | payloadLength);
    if (payloadLength != 0) std::memcpy(out + tagHeaderSize, payload, payloadLength);
    length_ = tagHeaderSize + payloadLength;
    return true;
}

std::uint16_t C_VCDTagPacket::tagId() const {
    if (length_ < tagHeaderSize) return 0;
    const std::uint8_t* in = data();
    return static_cast<std::uint16_t>(bigEndian::load16(in) & VCD_TAG_MAX_ID);
}

bool C_VCDTagPacket::setLength(std::uint32_t length) {
    if (length > capacity()) return false;
    length_ = length;
    return true;
}
