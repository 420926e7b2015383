#pragma once
// Chains the lines of a status dump into one text buffer: each line is
// formatted at the position the previous ones reached, with the room that
// is left. The formatter decides where a line goes; with traceLogVsprintf a
// line goes to the open trace log instead and counts as one character.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "common/foundation/trace_log.h"

class DumpWriter {
public:
    using Formatter = int (*)(char* buffer, std::size_t capacity, const char* format, std::va_list args);

    DumpWriter(char* text, std::uint32_t capacity, Formatter formatter = &traceLogVsprintf)
        : text_(text), capacity_(text != nullptr ? capacity : 0), formatter_(formatter) {
        if (capacity_ != 0) text_[0] = '\0';
    }

    void line(const char* format, ...) GUNWALE_PRINTF(2, 3) {
        if (used_ + 1 >= capacity_) return;
        std::va_list args;
        va_start(args, format);
        const int n = formatter_(text_ + used_, capacity_ - used_, format, args);
        va_end(args);
        advance(n);
    }
    // Where a nested dump writes, with the room it has; advance by what it
    // reports.
    char* position() const { return capacity_ != 0 ? text_ + used_ : nullptr; }
    std::uint32_t remaining() const { return capacity_ - used_; }
    void advance(std::int64_t n) {
        if (n <= 0) return;
        const std::uint64_t room = remaining() == 0 ? 0 : remaining() - 1;
        used_ += static_cast<std::uint32_t>(static_cast<std::uint64_t>(n) < room ? n : room);
    }
    std::uint32_t used() const { return used_; }

private:
    char* text_;
    std::uint32_t capacity_;
    Formatter formatter_;
    std::uint32_t used_ = 0;
};
