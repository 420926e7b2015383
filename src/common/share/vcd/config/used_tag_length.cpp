#include "common/share/vcd/config/used_tag_length.h"

#include <cstdint>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log.h"

namespace {

std::int32_t exceeds(std::uint64_t total) {
    if (traceLogEnabled()) traceLogPrintf("Length exceeds buffer size%u\n", static_cast<unsigned>(total));
    return -1;
}

}  // namespace

std::int32_t usedTagLength(const std::uint8_t* buffer, std::uint32_t size) {
    if (buffer == nullptr || size < 4) return -1;
    if (bigEndian::load32(buffer) == 0) return 4;
    std::uint64_t position = 4;
    while (position < size) {
        // Fewer bytes left than a tag header takes end the walk, as they end
        // the decoder's: the tags before are whole. Nothing beyond size is
        // read.
        const std::uint64_t left = size - position;
        const std::uint8_t* tag = buffer + position;
        std::uint64_t length = 0;
        const std::uint32_t header = kivConfigTagHeaderAt(tag, left, length);
        if (left < header) break;
        if (bigEndian::load16(tag) == 0 && length == 0) break;
        position += header + length;
        if (position > size) return exceeds(position);
    }
    if (position > INT32_MAX) return -1;
    return static_cast<std::int32_t>(position);
}
