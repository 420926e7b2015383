#pragma once
// The fixed RTP header and where its payload starts: after the 12 header
// bytes, the CSRC list (4 bytes each) and, with the extension bit, the
// header extension (a 4-byte head whose second half counts the 32-bit words
// that follow). Shared by the RTP packet and the layer decoder, so both
// refuse the same damaged headers.

#include <cstdint>

#include "common/foundation/big_endian.h"

inline constexpr std::uint32_t kRtpHeaderSize = 12;
inline constexpr std::uint8_t kRtpVersion = 2;

// False, offset unchanged, when the header, the CSRC list or the extension
// runs past length bytes. The version is not checked here.
[[nodiscard]] bool rtpPayloadOffset(const std::uint8_t* data, std::uint32_t length, std::uint32_t& offset);

inline std::uint8_t rtpVersion(const std::uint8_t* data) { return static_cast<std::uint8_t>(data[0] >> 6); }
inline bool rtpMarker(const std::uint8_t* data) { return (data[1] & 0x80) != 0; }
inline std::uint8_t rtpPayloadType(const std::uint8_t* data) { return static_cast<std::uint8_t>(data[1] & 0x7F); }
inline std::uint16_t rtpSequenceNumber(const std::uint8_t* data) { return bigEndian::load16(data + 2); }
