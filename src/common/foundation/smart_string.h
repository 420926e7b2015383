#pragma once
// The text value every subsystem passes around: a 16-byte record that keeps
// up to 13 characters inside itself and longer texts in a reference-counted
// block, so copies are cheap and strings can be handed out by value.
//
// Record layout (bytes): 0..7 text pointer, 8..9 capacity, 10..11 grow step,
// 12 spare, 13 mode, 14..15 length. In mode Inline bytes 0..12 hold the
// characters and the mode byte (0) terminates a 13-character text.
//
// Heap block:    [u32 count][characters][0]                 capacity + 5 bytes
// Managed block: [MemoryManager*][u32 count][characters][0] capacity + 13 bytes
// The text pointer addresses the first character in both.
//
// Reference counts are plain integers: a string and the copies sharing its
// block belong to one thread at a time.
//
// A text never exceeds 65535 characters; an operation that would go beyond
// fails and leaves the string as it was. A change in place (append,
// appendFormat, appendUtf16, clearText) first gives the string a block of its
// own when the block is shared with other copies.

#include "common/foundation/tracked_memory.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

class smart_string {
public:
    enum Mode : std::uint8_t { Inline = 0, Borrowed = 1, Heap = 2, Managed = 3 };

    static constexpr std::uint32_t maxLength = 65535;
    static constexpr std::uint32_t inlineCapacity = 13;

    // The label under which string blocks are taken from and given back to
    // the tracked heap.
    static constexpr const char* allocSource = "src/common/share/rule_engine/smartmptr";
    static constexpr int allocLine = 167;
    static constexpr int freeLine = 147;

    smart_string() noexcept : rec_{} {}
    // A Borrowed source is copied into storage of the copy's own (Inline up
    // to 13 characters, else Heap); Heap and Managed blocks are shared.
    smart_string(const smart_string& other) noexcept;
    smart_string(smart_string&& other) noexcept;
    smart_string& operator=(const smart_string& other) noexcept;
    smart_string& operator=(smart_string&& other) noexcept;
    // Releases the storage and leaves the record all zero.
    ~smart_string();

    // Drops this record's reference without touching the record; only right
    // before the record is overwritten (reserve does not release).
    void release();

    // A string over a constant text (capacity 0) that is never written.
    static smart_string borrow(const char* text);
    // A string over the caller's writable buffer (capacity size - 1); appends
    // write into the buffer while the text fits.
    static smart_string borrow(char* buffer, std::uint32_t size);

    // Makes this record an empty string with room for n characters without
    // releasing what it held. Managed in `manager` when one is given and
    // n > 13. A failed allocation leaves the record all zero.
    void reserve(std::uint32_t n, MemoryManager* manager = nullptr);
    // Room for length + extra characters in storage of this string's own
    // (a shared block is left to the other copies); false when the storage
    // could not be obtained or the text would exceed 65535 characters.
    bool grow(std::uint32_t extra);
    // Appends n bytes (they may lie inside this string); false and no change
    // when growing failed.
    bool append(const char* text, std::uint32_t n);
    smart_string& append(const smart_string& other);
    // Added to the capacity by the next growth only.
    void setGrowStep(std::uint16_t step);

    const char* c_str() const {
        return mode() == Inline ? reinterpret_cast<const char*>(rec_) : textPointer();
    }
    std::uint32_t length() const { return field16(14); }
    bool empty() const { return length() == 0; }
    Mode mode() const { return static_cast<Mode>(rec_[13]); }
    // Characters the storage holds without the terminator.
    std::uint32_t capacity() const { return mode() == Inline ? inlineCapacity : field16(8); }
    std::uint16_t growStep() const { return mode() == Inline ? 0 : field16(10); }
    // References to the block (modes Heap and Managed), else 0.
    std::uint32_t useCount() const;
    // The manager of a Managed string, else null.
    MemoryManager* manager() const;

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

private:
    std::uint16_t field16(int at) const {
        std::uint16_t v;
        std::memcpy(&v, rec_ + at, 2);
        return v;
    }
    void setField16(int at, std::uint32_t v) {
        std::uint16_t w = static_cast<std::uint16_t>(v);
        std::memcpy(rec_ + at, &w, 2);
    }
    char* textPointer() const {
        char* p;
        std::memcpy(&p, rec_, sizeof p);
        return p;
    }
    void setTextPointer(char* p) { std::memcpy(rec_, &p, sizeof p); }
    void setMode(Mode m) { rec_[13] = m; }
    void setLength(std::uint32_t n) { setField16(14, n); }
    char* data() { return mode() == Inline ? reinterpret_cast<char*>(rec_) : textPointer(); }
    void terminate() { data()[length()] = 0; }
    bool sharedBlock() const { return useCount() > 1; }

    // reserve that reports whether the storage was obtained.
    bool reserveStorage(std::uint32_t n, MemoryManager* manager);
    // Moves the text into fresh storage of `capacity` characters (from this
    // string's manager when Managed).
    bool moveTo(std::uint32_t capacity);
    // Takes over other's record and leaves other all zero.
    void takeOver(smart_string& other);
    void copyFrom(const smart_string& other);

    alignas(8) unsigned char rec_[16];
};

static_assert(sizeof(smart_string) == 16);
