#pragma once
// The exchange form of a script text inside the camera configuration.
// Plain: data holds the text and its zero byte, size the text length (at most
// 1999). Packed: data holds the unpacked count (text and zero byte) as a
// big-endian u16, then a gzip member; size is the member length plus 2 (at
// most 2000).

#include <cstddef>
#include <cstdint>

struct PackedScript {
    static constexpr std::uint32_t dataSize = 2000;

    std::uint8_t format;  // 1 task script, 2 Rules XML, 0 none
    std::uint8_t reserved0;
    std::uint16_t languageLevel;
    std::uint8_t compressed;  // 0 plain, 1 packed
    std::uint8_t reserved1;
    std::uint16_t size;
    std::uint8_t data[dataSize];
};
static_assert(sizeof(PackedScript) == 2008);
static_assert(offsetof(PackedScript, format) == 0 && offsetof(PackedScript, reserved0) == 1);
static_assert(offsetof(PackedScript, languageLevel) == 2 && offsetof(PackedScript, compressed) == 4);
static_assert(offsetof(PackedScript, reserved1) == 5 && offsetof(PackedScript, size) == 6);
static_assert(offsetof(PackedScript, data) == 8);
