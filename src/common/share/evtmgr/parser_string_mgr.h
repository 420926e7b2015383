#pragma once
// The identifier texts of a compilation: consecutive terminated texts in up
// to 50 tracked buffers of 1024 bytes (one text's length plus 1 when that is
// longer). Equal texts are stored once. Everything is freed by release or
// the destructor.

#include <cstddef>
#include <cstdint>

class C_ParserStringMgr {
public:
    static constexpr std::uint32_t maxBuffers = 50;
    static constexpr std::uint32_t bufferSize = 1024;

    C_ParserStringMgr() = default;
    C_ParserStringMgr(const C_ParserStringMgr&) = delete;
    C_ParserStringMgr& operator=(const C_ParserStringMgr&) = delete;
    ~C_ParserStringMgr() { release(); }

    // The stored copy of text; null after its message when no buffer can be
    // had.
    const char* intern(const char* text);
    void release();

    std::uint32_t bufferCount() const { return count_; }
    // The last intern failed because no buffer could be allocated.
    bool allocationFailed() const { return allocationFailed_; }
    // Bytes held in all buffers, terminators included.
    std::size_t usedBytes() const;

private:
    struct Buffer {
        char* data;
        std::uint32_t size;
        std::uint32_t used;
    };
    Buffer buffers_[maxBuffers] = {};
    std::uint32_t count_ = 0;
    bool allocationFailed_ = false;
};
