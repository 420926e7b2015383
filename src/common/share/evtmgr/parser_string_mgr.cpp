/*
 * Stores each distinct text once and returns a pointer that stays valid until release, since a
 * buffer is never moved or grown. intern searches every buffer first and only then appends, so
 * equal texts share one address.
 */
#include "common/share/evtmgr/parser_string_mgr.h"

#include <cstring>

#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"

namespace {
constexpr const char* kSource = "common/share/evtmgr/parser_string_mgr.cpp";
}

const char* C_ParserStringMgr::intern(const char* text) {
    allocationFailed_ = false;
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text);
    for (std::uint32_t b = 0; b < count_; ++b) {
        // Texts lie back to back, so the next begins n + 1 bytes on: after "abc" at 0 comes offset
        // 4.
        for (std::uint32_t at = 0; at < buffers_[b].used;) {
            const char* stored = buffers_[b].data + at;
            const std::size_t n = std::strlen(stored);
            if (n == length && std::memcmp(stored, text, n) == 0) return stored;
            at += static_cast<std::uint32_t>(n + 1);
        }
    }
    Buffer* last = count_ > 0 ? &buffers_[count_ - 1] : nullptr;
    // Only the last buffer is tried for new text. With 1000 of 1024 bytes used, 23 characters plus
    // the terminator just fit, while 24 characters open another buffer.
    if (last == nullptr || last->size - last->used < length + 1) {
        if (count_ >= maxBuffers) {
            if (traceLogEnabled()) traceLogPrintf("Error C_ParserStringMgr: max number of buffer is reached\n");
            return nullptr;
        }
        const std::size_t size = length + 1 > bufferSize ? length + 1 : bufferSize;
        char* data = static_cast<char*>(trackedAlloc(kSource, __LINE__, size, 1));
        if (data == nullptr) {
            if (traceLogEnabled()) traceLogPrintf("memory allocation error in file %s and line %d\n", kSource, __LINE__);
            // Set only here, so a null result caused by the buffer limit leaves it false.
            allocationFailed_ = true;
            return nullptr;
        }
        buffers_[count_] = Buffer{data, static_cast<std::uint32_t>(size), 0};
        last = &buffers_[count_++];
    }
    char* stored = last->data + last->used;
    std::memcpy(stored, text, length + 1);
    last->used += static_cast<std::uint32_t>(length + 1);
    return stored;
}

void C_ParserStringMgr::release() {
    for (std::uint32_t b = 0; b < count_; ++b) trackedFree(kSource, __LINE__, buffers_[b].data);
    for (Buffer& b : buffers_) b = Buffer{};
    count_ = 0;
}

std::size_t C_ParserStringMgr::usedBytes() const {
    std::size_t n = 0;
    for (std::uint32_t b = 0; b < count_; ++b) n += buffers_[b].used;
    return n;
}
