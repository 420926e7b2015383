#pragma once
// The bytes of a configuration container in use.

#include <cstdint>

// The version word plus every tag (a 4-byte header, or 6 bytes for the long
// length form, and its payload) before the end tag, which is not counted; 4
// when the version word is 0. The walk ends at the end tag or where the
// buffer ends. -1 when size is below 4, and -1, after logging the offset the
// tags reach, when a tag's header or payload runs past size.
std::int32_t usedTagLength(const std::uint8_t* buffer, std::uint32_t size);
