#include "common/share/vcd/metadata/fragment_gaps.h"

#include <cstring>

std::uint32_t insertFragmentGaps(const std::uint8_t* source, std::uint32_t n, std::uint8_t* destination,
                                 std::uint32_t chunk, std::uint32_t gap) {
    if (n == 0) return 0;
    if (chunk == 0 || source == nullptr || destination == nullptr) return n;
    const std::uint32_t chunks = (n + chunk - 1) / chunk;
    auto length = [&](std::uint32_t i) { return i + 1 < chunks ? chunk : n - i * chunk; };
    auto from = [&](std::uint32_t i) { return source + std::uint64_t{i} * chunk; };
    auto to = [&](std::uint32_t i) { return destination + std::uint64_t{i} * (std::uint64_t{chunk} + gap); };

    // A chunk's shift (to - from) grows with its index: the chunks that move
    // up are moved from the last one down, then those that move down from the
    // first one up, so no chunk is overwritten before it has moved.
    std::uint32_t firstUp = chunks;
    for (std::uint32_t i = 0; i < chunks; ++i) {
        if (reinterpret_cast<std::uintptr_t>(to(i)) >= reinterpret_cast<std::uintptr_t>(from(i))) {
            firstUp = i;
            break;
        }
    }
    for (std::uint32_t i = chunks; i-- > firstUp;) {
        if (to(i) != from(i)) std::memmove(to(i), from(i), length(i));
    }
    for (std::uint32_t i = 0; i < firstUp; ++i) std::memmove(to(i), from(i), length(i));
    return 0;
}

std::uint32_t fragmentedSize(std::uint32_t n, std::uint32_t chunk, std::uint32_t gap) {
    if (n == 0 || chunk == 0) return 0;
    return n + gap * ((n + chunk - 1) / chunk - 1);
}
