#pragma once
// Script text formatted piece by piece into a caller's buffer. A piece that
// does not fit whole (with the terminator) marks the text as cut; later
// pieces are then dropped. What was placed stays terminated in the buffer.

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <climits>

#include "common/foundation/trace_log.h"

class TaskTextSink {
public:
    TaskTextSink(char* buffer, std::size_t capacity)
        : buffer_(buffer), capacity_(buffer == nullptr ? 0 : capacity < INT_MAX ? capacity : INT_MAX), cut_(capacity_ == 0) {
        if (capacity_ != 0) buffer_[0] = '\0';
    }

    GUNWALE_PRINTF(2, 3) bool put(const char* format, ...) {
        if (cut_) return false;
        std::va_list args;
        va_start(args, format);
        const std::size_t room = capacity_ - length_;
        const int n = std::vsnprintf(buffer_ + length_, room, format, args);
        va_end(args);
        if (n < 0 || static_cast<std::size_t>(n) >= room) {
            cut_ = true;
            if (n < 0) buffer_[length_] = '\0';
            else length_ = capacity_ - 1;
            return false;
        }
        length_ += static_cast<std::size_t>(n);
        return true;
    }

    [[nodiscard]] bool cut() const { return cut_; }
    std::size_t length() const { return length_; }
    // The text's length, or -1 when a piece did not fit.
    int result() const { return cut_ ? -1 : static_cast<int>(length_); }
    // Empties the text (the buffer holds "").
    void clear() {
        length_ = 0;
        if (capacity_ != 0) buffer_[0] = '\0';
    }

private:
    char* buffer_;
    std::size_t capacity_;
    std::size_t length_ = 0;
    bool cut_;
};
