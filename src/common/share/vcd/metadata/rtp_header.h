#pragma once
// The fixed RTP header and where its payload starts: after the 12 header
// bytes, the CSRC list (4 bytes each) and, with the extension bit, the
// header extension (a 4-byte head whose second half counts the 32-bit words
// that follow). Shared by the RTP packet and the layer decoder, so both
// refuse the same damaged headers.

#include <cstdint>

inline constexpr std::uint32_t kRtpHeaderSize = 12;
inline constexpr std::uint8_t kRtpVersion = 2;

// False, offset unchanged, when the header, the CSRC list or the extension
// runs past length bytes. The version is not checked here.
[[nodiscard]] bool rtpPayloadOffset(const std::uint8_t* data, std::uint32_t length, std::uint32_t& offset);

inline std::uint8_t rtpVersion(const std::uint8_t* data) { return static_cast<std::uint8_t>(data[0] >> 6); }
inline bool rtpMarker(const std::uint8_t* data) { return (data[1] & 0x80) != 0; }
inline std::uint8_t rtpPayloadType(const std::uint8_t* data) { return static_cast<std::uint8_t>(data[1] & 0x7F); }
inline std::uint16_t rtpSequenceNumber(const std::uint8_t* data) {
    return static_cast<std::uint16_t>(data[2] << 8 | data[3]);
}
inline std::uint32_t rtpReadU32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
inline void rtpWriteU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}
