#include "common/share/vcd/vcd_packet.h"

#include <cstring>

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
