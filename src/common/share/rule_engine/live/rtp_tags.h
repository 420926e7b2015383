#pragma once
// A walk over the whole tags of an RTP packet's payload, for the live
// wrapper's scans and in-place rewrites.

#include <cstdint>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/metadata/vcd_packet.h"
#include "common/share/vcd/metadata/vcd_tags.h"

// One tag in place: its header word, payload and payload length.
struct C_RTPTagView {
    std::uint8_t* start;  // the header
    std::uint32_t header;
    std::uint8_t* payload;
    std::uint32_t length;

    std::uint16_t id() const { return static_cast<std::uint16_t>((header >> 16) & VCD_TAG_MAX_ID); }
    std::uint32_t layer() const { return (header >> 12) & VCD_TAG_MAX_LAYER; }
    // Gives the tag another id, keeping its fragment bits, layer and length.
    void relabel(std::uint16_t newId) const {
        bigEndian::store32(start, (header & ~(VCD_TAG_MAX_ID << 16)) | (std::uint32_t{newId} << 16));
    }
};

// Calls visit(tag) for each whole tag until it answers false; stops too
// when fewer than 4 bytes remain or a tag's length exceeds the remainder.
// Returns the offset at which the walk stopped (the packet's length when it
// went through); 0 for a packet without payload.
template <typename Visit>
std::uint32_t forEachRtpTag(C_RTPPacket& packet, Visit&& visit) {
    std::uint32_t offset = 0;
    if (!packet.payloadOffset(offset)) return 0;
    return forEachRtpTagFrom(packet, offset, visit);
}

// forEachRtpTag from offset on, the payload's start the caller found.
template <typename Visit>
std::uint32_t forEachRtpTagFrom(C_RTPPacket& packet, std::uint32_t offset, Visit&& visit) {
    std::uint8_t* data = packet.data();
    const std::uint32_t end = packet.length();
    while (end - offset >= 4) {
        const std::uint32_t header = bigEndian::load32(data + offset);
        const std::uint32_t length = header & VCD_TAG_MAX_LENGTH;
        if (length > end - offset - 4) break;
        const C_RTPTagView tag{data + offset, header, data + offset + 4, length};
        offset += 4 + length;
        if (!visit(tag)) break;
    }
    return offset;
}
