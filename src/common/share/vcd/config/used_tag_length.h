#pragma once
// The bytes of a configuration container in use.

#include <cstdint>

#include "common/foundation/big_endian.h"

// The size of the tag header at `tag` (4, or 6 for the long length form) and,
// when that header lies within the `left` bytes at tag, its payload length
// (`length` is untouched otherwise). Fewer than 4 bytes left give 4.
inline std::uint32_t kivConfigTagHeaderAt(const std::uint8_t* tag, std::uint64_t left, std::uint64_t& length) {
    if (left < 4) return 4;
    if ((tag[2] & 0x80) == 0) {
        length = bigEndian::load16(tag + 2);
        return 4;
    }
    if (left >= 6) length = bigEndian::load32(tag + 2) & 0x7FFFFFFFu;
    return 6;
}

// The version word plus every tag (a 4-byte header, or 6 bytes for the long
// length form, and its payload) before the end tag, which is not counted; 4
// when the version word is 0. The walk ends at the end tag or where the
// buffer ends, also where fewer bytes are left than a tag header takes. -1
// when size is below 4, and -1, after logging the offset the tags reach,
// when a tag's payload runs past size.
std::int32_t usedTagLength(const std::uint8_t* buffer, std::uint32_t size);
