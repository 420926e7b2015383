#pragma once
// printf-style formatting without a size guess: short texts are formatted in
// a stack buffer, longer ones once more into a tracked heap block of their
// full size, so a text is never cut.

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "common/foundation/tracked_memory.h"

namespace format_text_detail {
inline constexpr const char* kSource = "src/common/foundation/format_text";
}

// Calls consume(const char* text, std::size_t length) with the whole text
// (terminated) and returns true; false, without calling it, when the format
// is invalid or the heap block cannot be had. `args` is used up.
template <std::size_t StackBytes = 256, typename Consume>
[[nodiscard]] bool formatText(Consume&& consume, const char* format, std::va_list args) {
    char text[StackBytes];
    std::va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    bool ok = false;
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof text) {
        consume(static_cast<const char*>(text), static_cast<std::size_t>(n));
        ok = true;
    } else if (n >= 0) {
        const std::size_t size = static_cast<std::size_t>(n) + 1;
        auto* heap = static_cast<char*>(trackedAlloc(format_text_detail::kSource, __LINE__, size, 1));
        if (heap != nullptr) {
            std::vsnprintf(heap, size, format, again);
            consume(static_cast<const char*>(heap), static_cast<std::size_t>(n));
            trackedFree(format_text_detail::kSource, __LINE__, heap);
            ok = true;
        }
    }
    va_end(again);
    return ok;
}

// formatText with the arguments given directly.
template <std::size_t StackBytes = 256, typename Consume>
__attribute__((format(printf, 2, 3))) bool formatTextArgs(Consume&& consume, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const bool ok = formatText<StackBytes>(consume, format, args);
    va_end(args);
    return ok;
}
