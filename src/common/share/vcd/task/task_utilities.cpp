#include "common/share/vcd/task/task_utilities.h"

#include <cstring>

std::uint32_t unfragmentedSize(std::uint32_t length, std::uint32_t chunk, std::uint32_t gap) {
    if (length == 0 || chunk == 0) return 0;
    const std::uint64_t period = std::uint64_t{chunk} + gap;
    const std::uint64_t rest = length % period;
    return static_cast<std::uint32_t>(length / period * chunk + (rest < chunk ? rest : chunk));
}

std::int32_t removeFragmentGaps(const std::uint8_t* source, std::uint32_t length, std::uint8_t* destination,
                                std::uint32_t chunk, std::uint32_t gap) {
    const std::uint32_t n = unfragmentedSize(length, chunk, gap);
    if (n == 0) return chunk == 0 ? static_cast<std::int32_t>(length > INT32_MAX ? INT32_MAX : length) : 0;
    if (source == nullptr || destination == nullptr) return static_cast<std::int32_t>(n > INT32_MAX ? INT32_MAX : n);
    const std::uint32_t chunks = (n + chunk - 1) / chunk;
    auto size = [&](std::uint32_t i) { return i + 1 < chunks ? chunk : n - i * chunk; };
    auto from = [&](std::uint32_t i) { return source + std::uint64_t{i} * (std::uint64_t{chunk} + gap); };
    auto to = [&](std::uint32_t i) { return destination + std::uint64_t{i} * chunk; };

    // A chunk's shift (to - from) shrinks with its index. The chunks that
    // move up never land on the source of one that moves down, so they go
    // first, from the last one back; then those that move down, first one
    // on.
    std::uint32_t firstDown = chunks;
    for (std::uint32_t i = 0; i < chunks; ++i) {
        if (reinterpret_cast<std::uintptr_t>(to(i)) <= reinterpret_cast<std::uintptr_t>(from(i))) {
            firstDown = i;
            break;
        }
    }
    for (std::uint32_t i = firstDown; i-- > 0;) std::memmove(to(i), from(i), size(i));
    for (std::uint32_t i = firstDown; i < chunks; ++i) {
        if (to(i) != from(i)) std::memmove(to(i), from(i), size(i));
    }
    return 0;
}

std::uint32_t utf16ToUtf8(char* buffer, std::uint32_t capacity, const char16_t* units, bool swapBytes) {
    if (buffer == nullptr || units == nullptr || capacity == 0) return 0;
    auto* out = reinterpret_cast<unsigned char*>(buffer);
    std::uint32_t n = 0;
    for (; *units != 0 && capacity - n >= 4; ++units) {
        char16_t u = *units;
        if (swapBytes) u = static_cast<char16_t>((u >> 8) | (u << 8));
        if (u < 0x80) {
            out[n++] = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            out[n++] = static_cast<unsigned char>(0xC0 | (u >> 6));
            out[n++] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            out[n++] = static_cast<unsigned char>(0xE0 | (u >> 12));
            out[n++] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            out[n++] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
    }
    out[n] = 0;
    return n;
}
