#pragma once
// The text value every subsystem passes around: a 16-byte record that keeps
// up to 13 characters inside itself and longer texts in a reference-counted
// block, so copies are cheap and strings can be handed out by value. The
// record, its modes, sharing and growth are those of SmartStringCore.
//
// Heap block:    [u32 count][characters][0]                 capacity + 5 bytes
// Managed block: [MemoryManager*][u32 count][characters][0] capacity + 13 bytes
//
// A text never exceeds 65535 characters; an operation that would go beyond
// fails and leaves the string as it was. A change in place (append,
// appendFormat, appendUtf16, clearText) first gives the string a block of its
// own when the block is shared with other copies.

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "common/foundation/smart_string_core.h"
#include "common/foundation/tracked_memory.h"

class smart_string : public SmartStringCore<char, 13> {
public:
    smart_string() noexcept = default;
    // A Borrowed source is copied into storage of the copy's own (Inline up
    // to 13 characters, else Heap); Heap and Managed blocks are shared.
    smart_string(const smart_string& other) noexcept = default;
    smart_string(smart_string&& other) noexcept = default;
    smart_string& operator=(const smart_string& other) noexcept = default;
    smart_string& operator=(smart_string&& other) noexcept = default;
    // Releases the storage and leaves the record all zero.
    ~smart_string() = default;

    // A string over a constant text (capacity 0) that is never written.
    static smart_string borrow(const char* text);
    // A string over the caller's writable buffer (capacity size - 1); appends
    // write into the buffer while the text fits.
    static smart_string borrow(char* buffer, std::uint32_t size);

    // Room for length + extra characters in storage of this string's own
    // (a shared block is left to the other copies); false when the storage
    // could not be obtained or the text would exceed 65535 characters.
    using SmartStringCore::grow;
    // Appends n bytes (they may lie inside this string); false and no change
    // when growing failed.
    bool append(const char* text, std::uint32_t n);
    smart_string& append(const smart_string& other);

    // A copy of n bytes of text; empty for a null text, n = 0, n > 65535 or
    // when no storage can be had.
    static smart_string fromText(const char* text, std::uint32_t n, MemoryManager* manager = nullptr);

    // This text followed by the right one. An empty side gives a copy of the
    // other. Managed in this string's manager when this string is Managed;
    // the right operand's manager is never used. Empty on failure.
    smart_string operator+(const smart_string& right) const;
    // This string becomes this + right; a failed concatenation leaves it as
    // it was. Returns a copy of the new value.
    smart_string operator+=(const smart_string& right);
};

static_assert(sizeof(smart_string) == 16);
