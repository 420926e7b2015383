#pragma once
// The storage that smart_string (bytes) and smart_wstring (16-bit units)
// share: a 16-byte record that keeps short texts inside itself and longer
// ones in a reference-counted block, the four storage modes, copying,
// release and growth.
//
// Record layout (bytes): 0..7 text pointer, 8..9 capacity, 10..11 grow step,
// 12 spare, 13 mode, 14..15 length. In mode Inline bytes 0..12 hold the
// characters (13 bytes, or 6 units whose terminator is the spare and mode
// bytes); the mode byte (0) terminates a full inline text.
//
// Heap block:    [u32 count][units][0]                 block size (capacity + 1) units + 4 bytes
// Managed block: [MemoryManager*][u32 count][units][0] block size (capacity + 1) units + 12 bytes
// The text pointer addresses the first unit in both.
//
// Reference counts are plain integers: a string and the copies sharing its
// block belong to one thread at a time.
//
// A text never exceeds 65535 units; an operation that would go beyond fails
// and leaves the string as it was.

#include <cstdint>
#include <cstring>

#include "common/foundation/tracked_memory.h"

template <typename Unit, std::uint32_t InlineUnits>
class SmartStringCore {
    static_assert(InlineUnits * sizeof(Unit) <= 13 && (InlineUnits + 1) * sizeof(Unit) <= 14);

public:
    enum Mode : std::uint8_t { Inline = 0, Borrowed = 1, Heap = 2, Managed = 3 };

    static constexpr std::uint32_t maxLength = 65535;
    static constexpr std::uint32_t inlineCapacity = InlineUnits;

    // The label under which string blocks are taken from and given back to
    // the tracked heap.
    static constexpr const char* allocSource = "src/common/share/rule_engine/smartmptr";
    static constexpr int allocLine = 167;
    static constexpr int freeLine = 147;

    // Drops this record's reference without touching the record; only right
    // before the record is overwritten (reserve does not release).
    void release();

    // Makes this record an empty string with room for n units without
    // releasing what it held. Managed in `manager` when one is given and
    // n > inlineCapacity. A failed allocation leaves the record all zero.
    void reserve(std::uint32_t n, MemoryManager* manager = nullptr) { (void)reserveStorage(n, manager); }
    // Added to the capacity by the next growth only.
    void setGrowStep(std::uint16_t step) {
        if (mode() != Inline) setField16(10, step);
    }

    const Unit* c_str() const {
        return mode() == Inline ? reinterpret_cast<const Unit*>(rec_) : textPointer();
    }
    std::uint32_t length() const { return field16(14); }
    bool empty() const { return length() == 0; }
    Mode mode() const { return static_cast<Mode>(rec_[13]); }
    // Units the storage holds without the terminator.
    std::uint32_t capacity() const { return mode() == Inline ? inlineCapacity : field16(8); }
    std::uint16_t growStep() const { return mode() == Inline ? 0 : field16(10); }
    // References to the block (modes Heap and Managed), else 0.
    std::uint32_t useCount() const;
    // The manager of a Managed string, else null.
    MemoryManager* manager() const;

    // Every unit set to zero and the length to 0; the storage is kept unless
    // it is shared, in which case the string first takes storage of its own
    // (or, when none can be had, becomes the empty string). True.
    [[nodiscard]] bool clearText();

    // Comparison and search; positions are unit indexes and "none" is the
    // length. Units compare as unsigned numbers.
    // Lengths differ: other.length - this.length; else the first differing
    // unit decides (-1 smaller, 1 larger); 0 when equal.
    int compare(const SmartStringCore& other) const;
    // First position >= from holding the unit.
    std::uint32_t find(Unit unit, std::uint32_t from = 0) const;
    // First position p >= from where the needle stands (p <= length - needle
    // length); an empty needle gives from when from <= length.
    std::uint32_t find(const SmartStringCore& needle, std::uint32_t from = 0) const;
    // The unit at from opens; the position of the closing unit that balances
    // it (a closing unit is tested first, so equal units give the next one).
    std::uint32_t findClosing(Unit closing, std::uint32_t from) const;
    // First position >= from whose unit is (not) in the set. An empty set
    // finds nothing with findFirstOf and gives from (from < length) with
    // findFirstNotOf.
    std::uint32_t findFirstOf(const SmartStringCore& set, std::uint32_t from = 0) const;
    std::uint32_t findFirstNotOf(const SmartStringCore& set, std::uint32_t from = 0) const;

protected:
    SmartStringCore() noexcept : rec_{} {}
    // A Borrowed source is copied into storage of the copy's own (Inline when
    // it fits, else Heap); Heap and Managed blocks are shared.
    SmartStringCore(const SmartStringCore& other) noexcept : rec_{} { copyFrom(other); }
    SmartStringCore(SmartStringCore&& other) noexcept;
    SmartStringCore& operator=(const SmartStringCore& other) noexcept;
    SmartStringCore& operator=(SmartStringCore&& other) noexcept;
    // Releases the storage and leaves the record all zero.
    ~SmartStringCore() {
        release();
        std::memset(rec_, 0, sizeof rec_);
    }

    // Borrowed over a constant text (capacity 0) or over a writable buffer of
    // `size` units (capacity size - 1, text emptied); this record must be all
    // zero. A constant text longer than 65535 units leaves it empty.
    void borrowConstant(const Unit* text);
    void borrowBuffer(Unit* buffer, std::uint32_t size);
    // This record (all zero) becomes a copy of n units of text, empty for a
    // null text, n = 0, n > 65535 or when no storage can be had.
    void assignText(const Unit* text, std::uint32_t n, MemoryManager* manager);
    // This record (all zero) becomes left followed by right in storage from
    // `manager` (or Inline or Heap); an empty side gives a copy of the other.
    void assignConcatenation(const SmartStringCore& left, const SmartStringCore& right, MemoryManager* manager);

    // Room for length + extra units in storage of this string's own (a shared
    // block is left to the other copies); false when the storage could not
    // be obtained or the text would exceed 65535 units.
    [[nodiscard]] bool grow(std::uint32_t extra);
    // Storage of this string's own with the same capacity and grow step,
    // before a change in place; false when it could not be obtained.
    [[nodiscard]] bool unshare();

    std::uint16_t field16(int at) const {
        std::uint16_t v;
        std::memcpy(&v, rec_ + at, 2);
        return v;
    }
    void setField16(int at, std::uint32_t v) {
        std::uint16_t w = static_cast<std::uint16_t>(v);
        std::memcpy(rec_ + at, &w, 2);
    }
    Unit* textPointer() const {
        Unit* p;
        std::memcpy(&p, rec_, sizeof p);
        return p;
    }
    void setTextPointer(Unit* p) { std::memcpy(rec_, &p, sizeof p); }
    void setMode(Mode m) { rec_[13] = m; }
    void setLength(std::uint32_t n) { setField16(14, n); }
    Unit* data() { return mode() == Inline ? reinterpret_cast<Unit*>(rec_) : textPointer(); }
    void terminate() { data()[length()] = 0; }
    [[nodiscard]] bool sharedBlock() const { return useCount() > 1; }

    // reserve that reports whether the storage was obtained.
    [[nodiscard]] bool reserveStorage(std::uint32_t n, MemoryManager* manager);
    // Moves the text into fresh storage of `capacity` units (from this
    // string's manager when Managed).
    [[nodiscard]] bool moveTo(std::uint32_t capacity);
    // Takes over other's record and leaves other all zero.
    void takeOver(SmartStringCore& other);
    void copyFrom(const SmartStringCore& other);

    alignas(8) unsigned char rec_[16];
};

extern template class SmartStringCore<char, 13>;
extern template class SmartStringCore<char16_t, 6>;
