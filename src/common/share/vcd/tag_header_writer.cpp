#include "common/share/vcd/tag_header_writer.h"

#include <cstring>

bool writeVCDTagHeader(BitWriter& writer, std::uint16_t id, std::uint8_t layer, std::uint16_t length,
                       bool continuation, bool more) {
    if (length > VCD_TAG_MAX_LENGTH || id > VCD_TAG_MAX_ID || layer > VCD_TAG_MAX_LAYER) return false;
    const std::uint32_t word = (continuation ? VCD_TAG_CONTINUATION : 0u) | (more ? VCD_TAG_MORE : 0u) |
                               (std::uint32_t{id} << 16) | (std::uint32_t{layer} << 12) | length;
    return writer.putU32(word);
}

std::uint32_t insertFragmentGaps(const void* source, std::uint32_t n, void* destination, std::uint32_t chunk,
                                 std::uint32_t gap) {
    if (n == 0) return 0;
    if (chunk == 0 || source == nullptr || destination == nullptr) return n;
    const auto* src = static_cast<const std::uint8_t*>(source);
    auto* dst = static_cast<std::uint8_t*>(destination);
    const std::uint32_t chunks = (n - 1) / chunk + 1;
    auto length = [&](std::uint32_t k) { return k + 1 < chunks ? chunk : n - k * chunk; };
    // Chunk k moves by (dst - src) + k * gap, which grows with k: a leading
    // run of chunks moves down (or stays) and is copied front to back, the
    // rest moves up and is copied back to front. Neither run then overwrites
    // a source chunk before it is moved.
    const auto offset = [&](std::uint32_t k) {
        return reinterpret_cast<std::intptr_t>(dst) - reinterpret_cast<std::intptr_t>(src) +
               static_cast<std::intptr_t>(std::uint64_t{k} * gap);
    };
    std::uint32_t firstUp = 0;
    while (firstUp < chunks && offset(firstUp) <= 0) ++firstUp;
    for (std::uint32_t k = 0; k < firstUp; ++k) {
        if (offset(k) == 0) continue;
        std::memmove(dst + std::uint64_t{k} * (chunk + gap), src + std::uint64_t{k} * chunk, length(k));
    }
    for (std::uint32_t k = chunks; k-- > firstUp;) {
        std::memmove(dst + std::uint64_t{k} * (chunk + gap), src + std::uint64_t{k} * chunk, length(k));
    }
    return 0;
}

std::uint64_t fragmentedSize(std::uint32_t n, std::uint32_t chunk, std::uint32_t gap) {
    if (n == 0 || chunk == 0) return 0;
    const std::uint64_t chunks = (std::uint64_t{n} - 1) / chunk + 1;
    return std::uint64_t{n} + std::uint64_t{gap} * (chunks - 1);
}
