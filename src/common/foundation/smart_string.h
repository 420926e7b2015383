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

#include "common/foundation/smart_string_core.h"
#include "common/foundation/tracked_memory.h"
#include "platform/win32/base/locale_handle.h"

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
    [[nodiscard]] bool append(const char* text, std::uint32_t n);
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

    // ---- Conversions from text --------------------------------------------
    bool toBool() const;
    // strtol base 10, saturated to 32 bits.
    std::int32_t toInt() const;
    // strtoul with base 0 (or the given base) on a 32-bit unsigned long.
    std::uint32_t toULong() const;
    std::uint32_t toULong(int base) const;
    std::uint64_t toUInt64() const;
    // strtod; with a locale handle, the locale-bound form.
    double toDouble(_locale_t locale = nullptr) const;
    float toFloat(_locale_t locale = nullptr) const;
    bool isDigits() const;
    bool isNumber() const;

    // ---- Conversions to text ----------------------------------------------
    static smart_string fromInt(std::int32_t value);
    // 2 x bytes upper-case hexadecimal digits (bytes 1 to 4).
    static smart_string fromHex(std::uint32_t value, std::uint32_t bytes);
    // Fixed point with `decimals` decimals; the decimal mark printed is
    // `separator` whatever the C library prints; leading blanks dropped.
    static smart_string fromFloat(float x, int decimals, char separator);
    static smart_string fromFloatFormat(float x, const char* format, char separator);
    // ',' printed by the format becomes '.'; leading blanks dropped.
    static smart_string fromDouble(double x, const char* format);

    // ---- Appending ----------------------------------------------------------
    // printf-style; false on a format error or when the string cannot grow
    // (text unchanged). The arguments must not point into this string.
    [[nodiscard]] bool appendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    [[nodiscard]] bool appendFormatV(const char* format, std::va_list args);
    // UTF-16 appended as UTF-8, each unit on its own (1 to 3 bytes). Reads
    // up to a zero unit, at most count units (count 0: 65535).
    [[nodiscard]] bool appendUtf16(const char16_t* text);
    [[nodiscard]] bool appendUtf16(const char16_t* text, std::uint32_t count);

    // ---- Search and comparison (positions; "not found" is the length) ------
    // find (character or smart_string needle), findClosing, findFirstOf,
    // findFirstNotOf, compare and clearText are the core's.
    using SmartStringCore::find;
    using SmartStringCore::findFirstNotOf;
    using SmartStringCore::findFirstOf;
    std::uint32_t find(const char* needle, std::uint32_t from = 0) const;
    std::uint32_t rfind(char c, std::uint32_t from = maxLength) const;
    std::uint32_t rfind(const smart_string& needle, std::uint32_t from = maxLength) const;
    std::uint32_t rfind(const char* needle, std::uint32_t from = maxLength) const;
    std::uint32_t findFirstOf(const char* set, std::uint32_t from = 0) const;
    std::uint32_t findFirstNotOf(const char* set, std::uint32_t from = 0) const;
    std::uint32_t count(char c, std::uint32_t from, std::uint32_t to) const;
    bool endsWith(const smart_string& suffix) const;
    bool endsWith(const char* suffix) const;
    // Searches [start, end) (end 0: to the length) for the pattern; on a
    // match sets start and end (0 for an empty match). The language ('^',
    // '\\', '.', '$', sets, '?', '*', '+') is described at its definition.
    [[nodiscard]] bool matchPattern(const char* pattern, std::uint32_t& start, std::uint32_t& end) const;
    // Copies the text and its terminator; false (nothing copied) unless
    // length < size.
    [[nodiscard]] bool copyTo(char* buffer, std::uint32_t size) const;

    // ---- Substrings and edits ---------------------------------------------
    // Results cut from this text live in its manager when it is Managed.
    smart_string substr(std::uint32_t from, std::uint32_t to) const;
    smart_string substrFrom(std::uint32_t from) const;
    smart_string afterLast(const smart_string& needle) const;
    smart_string afterLast(const char* needle) const;
    // The text before the first occurrence of the needle; the whole text
    // when there is none.
    smart_string before(const smart_string& needle) const;
    smart_string before(const char* needle) const;
    // text[0, from) + replacement + text[to, length); false and no change
    // when the range is invalid or the result cannot be made.
    [[nodiscard]] bool replace(std::uint32_t from, std::uint32_t to, const smart_string& replacement);
    // A copy with every occurrence of `what` replaced by `with`, located from
    // the end backwards; occurrences never overlap each other or replaced
    // text.
    smart_string replaceAll(const smart_string& what, const smart_string& with) const;
    smart_string toLower() const;
    smart_string toUpper() const;
    // & < > " ' become entities; C0 controls other than TAB, LF and CR are
    // dropped; bytes from 0x80 on are kept (the text is UTF-8).
    smart_string xmlEscape() const;
    // The entities of xmlEscape (and "&sect;") decoded once, left to right.
    smart_string xmlUnescape() const;

private:
    static smart_string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static smart_string formattedV(const char* format, std::va_list args);
    void dropLeadingBlanks();
    void replaceChars(const char* from, char to);
};

static_assert(sizeof(smart_string) == 16);

// UTF-8 to UTF-16, one unit per sequence (the low 16 bits of its value, no
// surrogate pairs). Stores at most capacity - 1 units and always terminates
// the output. Returns the number of units stored.
std::uint32_t utf8ToUtf16(const char* text, char16_t* out, std::uint32_t capacity);

// The characters of length bytes of UTF-8: the bytes that start one (a
// byte 0x80..0xBF starts none).
std::size_t utf8Characters(const char* text, std::size_t length);
