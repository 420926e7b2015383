#include "common/share/vcd/metadata/rtp_header.h"

bool rtpPayloadOffset(const std::uint8_t* data, std::uint32_t length, std::uint32_t& offset) {
    if (data == nullptr || length < kRtpHeaderSize) return false;
    std::uint64_t at = kRtpHeaderSize + 4u * (data[0] & 0x0Fu);
    if ((data[0] & 0x10) != 0) {
        if (at + 4 > length) return false;
        const std::uint32_t words = std::uint32_t{bigEndian::load16(data + at + 2)};
        at += 4 + 4ull * words;
    }
    if (at > length) return false;
    offset = static_cast<std::uint32_t>(at);
    return true;
}
