#include "common/share/vcd/used_tag_length.h"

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
        // A header that does not fit runs past the buffer like a payload
        // would: nothing beyond size is read.
        const std::uint64_t left = size - position;
        if (left < 4) return exceeds(position + 4);
        const std::uint8_t* tag = buffer + position;
        const std::uint16_t id = bigEndian::load16(tag);
        std::uint64_t header = 4;
        std::uint64_t length = bigEndian::load16(tag + 2);
        if ((tag[2] & 0x80) != 0) {
            header = 6;
            if (left < 6) return exceeds(position + 6);
            length = bigEndian::load32(tag + 2) & 0x7FFFFFFFu;
        }
        if (id == 0 && length == 0) break;
        position += header + length;
        if (position > size) return exceeds(position);
    }
    if (position > INT32_MAX) return -1;
    return static_cast<std::int32_t>(position);
}
