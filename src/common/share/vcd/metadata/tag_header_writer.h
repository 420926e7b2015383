#pragma once
// The writer's side of the tag header: the header word and the largest
// fragment a writer may emit.

#include <cstdint>

#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/vcd_tags.h"

// The RTP payload room of one packet.
inline constexpr std::uint32_t VCD_RTP_MAX_PAYLOAD = 1424;

// Largest fragment our writers emit. A reader appends whole packets, so a
// fragment must fit its buffer together with its header and one packet of
// the bytes behind it; a larger one would be lost, and the rest of it parsed
// as tag headers.
inline constexpr std::uint32_t VCD_MAX_WRITER_FRAGMENT =
    VCD_READER_BUFFER_SIZE - VCD_TAG_HEADER_SIZE - VCD_RTP_MAX_PAYLOAD;
static_assert(VCD_MAX_WRITER_FRAGMENT <= VCD_TAG_MAX_LENGTH);

// The 32-bit header word. False, writing nothing, for a length above 4095,
// an id above 0x3FFF or a layer above 15 (they would be cut and shift every
// later tag), or when fewer than 4 bytes are left.
[[nodiscard]] bool writeVCDTagHeader(BitWriter& writer, std::uint16_t id, std::uint8_t layer, std::uint16_t length,
                                     bool continuation, bool more);
