#pragma once
// Rescaling of a value from one range to another with rounding:
// (value * to + from / 2) / from. The product is formed in 64 bits, so it
// cannot overflow, and the result saturates to the range of its type.
// A range of 0 cannot be scaled from: from == 0 gives 0.

#include <cstdint>

inline std::uint16_t scaleRoundedU16(std::uint16_t value, std::uint16_t& out,
                                     std::uint16_t from, std::uint16_t to) {
    std::int64_t r = 0;
    if (from != 0) r = (std::int64_t{value} * to + from / 2) / from;
    out = r > 0xFFFF ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(r);
    return out;
}

// Division truncates toward zero, so negative values keep the rounding of
// the 32-bit original (for example -3 scaled by 1/4 gives 0).
inline std::int32_t scaleRoundedI32(std::int32_t value, std::int32_t& out,
                                    std::uint16_t from, std::uint16_t to) {
    std::int64_t r = 0;
    if (from != 0) r = (std::int64_t{value} * to + from / 2) / from;
    if (r > INT32_MAX) r = INT32_MAX;
    if (r < INT32_MIN) r = INT32_MIN;
    out = static_cast<std::int32_t>(r);
    return out;
}
