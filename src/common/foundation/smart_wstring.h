#pragma once
// The 16-bit (UTF-16) twin of smart_string, for texts that go to the user
// interface and the help viewers: the same 16-byte record (SmartStringCore)
// with units in place of bytes. Inline holds 6 units (the spare and mode
// bytes terminate a full one); a Heap block is 2 * capacity + 6 bytes, a
// Managed one 2 * capacity + 14. A wide string is built whole and replaced:
// there is no growth and no append, only appendFormat into spare room.
//
// Serialised form (BitWriter/BitReader): u32 count, then count u16 units,
// all big-endian, no terminator.

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/smart_string_core.h"

class smart_wstring : public SmartStringCore<char16_t, 6> {
public:
    smart_wstring() noexcept = default;
    smart_wstring(const smart_wstring& other) noexcept = default;
    smart_wstring(smart_wstring&& other) noexcept = default;
    smart_wstring& operator=(const smart_wstring& other) noexcept = default;
    smart_wstring& operator=(smart_wstring&& other) noexcept = default;
    ~smart_wstring() = default;

    // Over a constant text (capacity 0), such as a wide literal.
    static smart_wstring borrow(const char16_t* text);
    // Over the caller's writable buffer of `size` units (capacity size - 1).
    static smart_wstring borrow(char16_t* buffer, std::uint32_t size);

    // UTF-8 to UTF-16 (invalid sequences become U+FFFD); empty for a null
    // text, on failure and beyond 65535 units.
    static smart_wstring fromUtf8(const char* text);
    // The same for `count` bytes, which cover the terminating zero byte.
    static smart_wstring fromUtf8(const char* bytes, std::uint32_t count);
    // n units of text, terminated; empty for a null text, n = 0 or n > 65535.
    static smart_wstring fromText(const char16_t* text, std::uint32_t n);
    static smart_wstring fromInt(std::int32_t value);    // "%d"
    static smart_wstring fromUInt(std::uint32_t value);  // "%u"
    // smart_string::fromFloat (fixed point with `decimals` decimals, every
    // ',' and '.' replaced by the separator, leading blanks dropped) in UTF-16.
    static smart_wstring fromFloat(float x, int decimals, char separator);

    // Appends the formatted text (the 16-bit printf, wide_format.h) into the
    // spare room of the storage, never growing: false when the room is below
    // 2 units, the storage is a constant text, the text does not fit, the
    // format is bad or the text is empty; the string is then unchanged. A
    // shared block is first replaced by one of this string's own.
    [[nodiscard]] bool appendFormat(const char16_t* format, ...);

    // True when the first unit is '1', 'T' or 't'.
    bool toBool() const;
    // wcstod of the text, narrowed to float.
    float toFloat() const;

    // Positions from <= p < to; empty unless the text is non-empty and
    // from <= to <= length. Managed in this string's manager when it is
    // Managed.
    smart_wstring substr(std::uint32_t from, std::uint32_t to) const;

    // Mode 0: the text equals the query. Mode 2: the query occurs in it.
    // Mode 6: the query is a search expression: words and double-quoted
    // phrases, each required, or excluded with a '-' before it, or, with a
    // '=' before it, one of the texts the whole text must equal. Other modes:
    // false.
    bool matches(const smart_wstring& query, int mode) const;

    // Writes the serialised form; stops at the first write that fails and
    // gives the result of the last write.
    [[nodiscard]] bool writeTo(BitWriter& writer) const;
    // Reads the serialised form into this string. A count the remaining bytes
    // cannot hold (or above 65535) is refused and the string left as it was.
    // False when the count or a unit could not be read (the units read so far
    // are kept) or no storage could be had (the string is then empty).
    [[nodiscard]] bool readFrom(BitReader& reader);

    // This text followed by the right one, Inline or Heap whatever the
    // operands are (an empty side gives a copy of the other, sharing its
    // Heap block; a Managed one is copied). Empty on failure.
    smart_wstring operator+(const smart_wstring& right) const;
    // This string becomes this + right; a failed concatenation leaves it as
    // it was. Returns a copy of the new value.
    smart_wstring operator+=(const smart_wstring& right);
};

static_assert(sizeof(smart_wstring) == 16);

// wcstod of a zero-terminated 16-bit text, narrowed to float; 0 for null.
float wcsToFloat(const char16_t* text);
