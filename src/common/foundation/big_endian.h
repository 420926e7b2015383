#pragma once
// Big-endian loads and stores that touch exactly the bytes they name.

#include <bit>
#include <cstdint>
#include <cstring>

namespace bigEndian {

inline std::uint16_t load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap16(v);
    return v;
}

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return v;
}

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

inline void store16(std::uint8_t* p, std::uint16_t v) {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap16(v);
    std::memcpy(p, &v, 2);
}

inline void store32(std::uint8_t* p, std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

// The k bytes at p (1 <= k <= 5) as one big-endian value. Overlapping loads
// cover every length with a single branch and never reach past p[k - 1].
inline std::uint64_t loadN(const std::uint8_t* p, std::uint32_t k) {
    if (k >= 4) {
        return (std::uint64_t{load32(p)} << (8 * (k - 4))) | load32(p + k - 4);
    }
    return (std::uint64_t{p[0]} << (8 * (k - 1))) |
           (std::uint64_t{p[k >> 1]} << (8 * (k - 1 - (k >> 1)))) | p[k - 1];
}

// Stores the low 8k bits of v as k big-endian bytes (1 <= k <= 5); the
// overlapping stores write the same value twice, never past p[k - 1].
inline void storeN(std::uint8_t* p, std::uint32_t k, std::uint64_t v) {
    if (k >= 4) {
        store32(p + k - 4, static_cast<std::uint32_t>(v));
        store32(p, static_cast<std::uint32_t>(v >> (8 * (k - 4))));
        return;
    }
    p[k - 1] = static_cast<std::uint8_t>(v);
    p[k >> 1] = static_cast<std::uint8_t>(v >> (8 * (k - 1 - (k >> 1))));
    p[0] = static_cast<std::uint8_t>(v >> (8 * (k - 1)));
}

}  // namespace bigEndian
