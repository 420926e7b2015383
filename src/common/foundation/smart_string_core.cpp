/*
 * Implements copying, assignment, growth, release and searching for the 16-byte string record,
 * once for bytes and once for 16-bit units. Blocks are obtained in reserveStorage, which blanks
 * the record first, so growth, unsharing and copy assignment build the new text in a separate
 * record, release the old block and then take the new record over. Copies of Heap and Managed
 * strings share one block through the count in front of its text. Code that changes units must
 * first call unshare or grow, or the change shows up in the other copies.
 */
#include "common/foundation/smart_string_core.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// In both block kinds the count sits directly before the first unit, so loadCount and storeCount
// work without knowing the mode.
constexpr std::uint32_t kCountBytes = 4;
constexpr std::uint32_t kManagedHeader = 12;  // manager + count

// Blocks from a HeapBuffer need not be aligned: counts and manager
// addresses are read and written bytewise.
std::uint32_t loadCount(const void* text) {
    std::uint32_t count;
    std::memcpy(&count, static_cast<const unsigned char*>(text) - kCountBytes, 4);
    return count;
}

void storeCount(void* text, std::uint32_t count) {
    std::memcpy(static_cast<unsigned char*>(text) - kCountBytes, &count, 4);
}

// Valid for Managed blocks alone: a Heap block has just 4 bytes before its text, so this read
// would start in front of the allocation.
MemoryManager* loadManager(const void* text) {
    MemoryManager* manager;
    std::memcpy(&manager, static_cast<const unsigned char*>(text) - kManagedHeader, sizeof manager);
    return manager;
}

}  // namespace

template <typename Unit, std::uint32_t InlineUnits>
SmartStringCore<Unit, InlineUnits>::SmartStringCore(SmartStringCore&& other) noexcept : rec_{} {
    // A Borrowed record points at memory the string does not own, so even a move copies the text
    // out and leaves the source as it was. In the other modes the record itself moves and the
    // count stays unchanged.
    if (other.mode() == Borrowed) {
        copyFrom(other);
    } else {
        takeOver(other);
    }
}

// When the source is Borrowed and no storage can be had for its text, the temporary copy is empty
// and this string ends up empty too.
template <typename Unit, std::uint32_t InlineUnits>
SmartStringCore<Unit, InlineUnits>& SmartStringCore<Unit, InlineUnits>::operator=(
    const SmartStringCore& other) noexcept {
    if (this == &other) return *this;
    // Copy before releasing: the source may live in our own block.
    SmartStringCore copy(other);
    // The copy above has already raised the count. With two strings on one block the count goes 2,
    // 3, 2, so this release cannot free the text being assigned.
    release();
    std::memset(rec_, 0, sizeof rec_);
    takeOver(copy);
    return *this;
}

template <typename Unit, std::uint32_t InlineUnits>
SmartStringCore<Unit, InlineUnits>& SmartStringCore<Unit, InlineUnits>::operator=(SmartStringCore&& other) noexcept {
    if (this == &other) return *this;
    if (other.mode() == Borrowed) return *this = static_cast<const SmartStringCore&>(other);
    release();
    // The source still holds its own reference here, so a block shared by both strings survives
    // the release and its count drops from 2 to 1.
    std::memset(rec_, 0, sizeof rec_);
    takeOver(other);
    return *this;
}

template <typename Unit, std::uint32_t InlineUnits>
void SmartStringCore<Unit, InlineUnits>::copyFrom(const SmartStringCore& other) {
    // Called on an all-zero record.
    if (other.mode() == Borrowed) {
        std::uint32_t n = other.length();
        if (n == 0 || !reserveStorage(n, nullptr)) return;
        std::memcpy(data(), other.c_str(), n * sizeof(Unit));
        setLength(n);
        terminate();
        return;
    }
    // One copy carries the inline characters or the pointer, capacity and grow step, along with
    // mode and length. What remains is to count the new reference when there is a block.
    std::memcpy(rec_, other.rec_, sizeof rec_);
    // Relies on the order of Mode: Heap and Managed, the two modes with a counted block, have the
    // highest values.
    if (mode() >= Heap) {
        Unit* text = textPointer();
        storeCount(text, loadCount(text) + 1);
    }
}

template <typename Unit, std::uint32_t InlineUnits>
void SmartStringCore<Unit, InlineUnits>::takeOver(SmartStringCore& other) {
    // Overwrites this record blindly, so a block held here must be released first. The reference
    // changes hands without touching the count, and the zeroed source becomes an empty Inline
    // string whose destructor frees nothing.
    std::memcpy(rec_, other.rec_, sizeof rec_);
    std::memset(other.rec_, 0, sizeof other.rec_);
}

template <typename Unit, std::uint32_t InlineUnits>
void SmartStringCore<Unit, InlineUnits>::release() {
    Mode m = mode();
    if (m < Heap) return;
    auto* text = reinterpret_cast<unsigned char*>(textPointer());
    std::uint32_t count = loadCount(text) - 1;
    if (count != 0) {
        storeCount(text, count);
        return;
    }
    // The last reference is gone. The address handed back must be the start of the allocation, so
    // the header is subtracted again: 4 bytes for Heap, 12 for Managed.
    if (m == Heap) {
        trackedFree(allocSource, freeLine, text - kCountBytes);
    } else {
        // The manager's address is read from the block itself, so the manager has to outlive the
        // last string that uses one of its blocks.
        loadManager(text)->release(text - kManagedHeader);
    }
}

template <typename Unit, std::uint32_t InlineUnits>
std::uint32_t SmartStringCore<Unit, InlineUnits>::useCount() const {
    return mode() >= Heap ? loadCount(textPointer()) : 0;
}

template <typename Unit, std::uint32_t InlineUnits>
MemoryManager* SmartStringCore<Unit, InlineUnits>::manager() const {
    return mode() == Managed ? loadManager(textPointer()) : nullptr;
}

template <typename Unit, std::uint32_t InlineUnits>
void SmartStringCore<Unit, InlineUnits>::borrowConstant(const Unit* text) {
    if (text == nullptr) return;
    std::size_t n = 0;
    while (text[n] != 0) {
        // Gives up at the 65536th unit, so a stored length always fits the 16-bit field.
        if (++n > maxLength) return;
    }
    // The capacity bytes stay 0 from the blank record. That 0 makes grow move the text into other
    // storage before anything is appended.
    setTextPointer(const_cast<Unit*>(text));
    setMode(Borrowed);
    setLength(static_cast<std::uint32_t>(n));
}

template <typename Unit, std::uint32_t InlineUnits>
void SmartStringCore<Unit, InlineUnits>::borrowBuffer(Unit* buffer, std::uint32_t size) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = 0;
    setTextPointer(buffer);
    // One unit is kept back for the terminator: a buffer of 16 units gets capacity 15. Larger
    // sizes are capped because the field has 16 bits.
    setField16(8, size - 1 > maxLength ? maxLength : size - 1);
    setMode(Borrowed);
}

template <typename Unit, std::uint32_t InlineUnits>
bool SmartStringCore<Unit, InlineUnits>::reserveStorage(std::uint32_t n, MemoryManager* manager) {
    // Blanking first means that each failing return leaves a valid empty Inline string, and that a
    // small n needs no further work.
    std::memset(rec_, 0, sizeof rec_);
    if (n > maxLength) return false;
    if (n <= inlineCapacity) return true;
    // Includes the terminator. For n = 20 with 16-bit units this is 42 bytes, giving a Heap block
    // of 46 or a Managed block of 54.
    const std::uint32_t units = (n + 1) * sizeof(Unit);
    unsigned char* text;
    Mode m;
    if (manager != nullptr) {
        auto* block = static_cast<unsigned char*>(manager->allocate(units + kManagedHeader));
        if (block == nullptr) return false;
        // An arena may hand out odd addresses; 16-bit units cannot live there.
        if (reinterpret_cast<std::uintptr_t>(block) % alignof(Unit) != 0) {
            manager->release(block);
            return false;
        }
        std::memcpy(block, &manager, sizeof manager);
        text = block + kManagedHeader;
        m = Managed;
    } else {
        auto* block = static_cast<unsigned char*>(trackedAlloc(allocSource, allocLine, units + kCountBytes, 8));
        if (block == nullptr) return false;
        text = block + kCountBytes;
        m = Heap;
    }
    storeCount(text, 1);
    Unit* first = reinterpret_cast<Unit*>(text);
    // The length is still 0 from the blanking, so this terminator makes the new storage a valid
    // empty text at once.
    first[0] = 0;
    setTextPointer(first);
    setField16(8, n);
    setMode(m);
    return true;
}

template <typename Unit, std::uint32_t InlineUnits>
bool SmartStringCore<Unit, InlineUnits>::moveTo(std::uint32_t newCapacity) {
    SmartStringCore fresh;
    // newCapacity must not be below length(), or the copy below would overrun the new storage. On
    // failure this string has not been touched.
    if (!fresh.reserveStorage(newCapacity, manager())) return false;
    std::uint32_t n = length();
    std::memcpy(fresh.data(), c_str(), n * sizeof(Unit));
    fresh.setLength(n);
    fresh.terminate();
    // For a shared block this merely lowers the count, and the other copies keep reading the old
    // text.
    release();
    std::memset(rec_, 0, sizeof rec_);
    takeOver(fresh);
    return true;
}

template <typename Unit, std::uint32_t InlineUnits>
bool SmartStringCore<Unit, InlineUnits>::unshare() {
    if (!sharedBlock()) return true;
    // Keep the capacity and grow step; only the sharing ends.
    std::uint16_t step = growStep();
    if (!moveTo(capacity())) return false;
    // moveTo leaves a step of 0, which is why the value was read beforehand.
    setGrowStep(step);
    return true;
}

template <typename Unit, std::uint32_t InlineUnits>
bool SmartStringCore<Unit, InlineUnits>::grow(std::uint32_t extra) {
    std::uint32_t needed = length() + extra;
    if (needed > maxLength) return false;
    std::uint32_t room = capacity();
    // Enough room is not enough by itself: the caller is about to write, so a shared block must
    // still be separated.
    if (needed <= room) return unshare();
    if (mode() != Inline) {
        // With length and capacity 20, step 100 and extra 5, the new capacity is 120; with step 0
        // it is exactly the 25 needed.
        room += growStep();
        if (room > maxLength) room = maxLength;
    }
    return moveTo(room >= needed ? room : needed);
}

template <typename Unit, std::uint32_t InlineUnits>
void SmartStringCore<Unit, InlineUnits>::assignText(const Unit* text, std::uint32_t n, MemoryManager* manager) {
    // The text must lie outside this record, because reserveStorage blanks the record before the
    // units are copied.
    if (text == nullptr || n == 0 || !reserveStorage(n, manager)) return;
    std::memcpy(data(), text, n * sizeof(Unit));
    setLength(n);
    terminate();
}

template <typename Unit, std::uint32_t InlineUnits>
void SmartStringCore<Unit, InlineUnits>::assignConcatenation(const SmartStringCore& left,
                                                             const SmartStringCore& right, MemoryManager* manager) {
    std::uint32_t a = left.length();
    std::uint32_t b = right.length();
    // With one side empty the other side's block can be shared instead of copied, and `manager`
    // goes unused.
    if (a == 0) {
        copyFrom(right);
        return;
    }
    if (b == 0) {
        copyFrom(left);
        return;
    }
    if (!reserveStorage(a + b, manager)) return;
    std::memcpy(data(), left.c_str(), a * sizeof(Unit));
    std::memcpy(data() + a, right.c_str(), b * sizeof(Unit));
    setLength(a + b);
    terminate();
}

template <typename Unit, std::uint32_t InlineUnits>
bool SmartStringCore<Unit, InlineUnits>::clearText() {
    if (sharedBlock()) {
        // The other copies keep the text; this one gets blank storage.
        std::uint16_t step = growStep();
        SmartStringCore fresh;
        (void)fresh.reserveStorage(capacity(), manager());  // without memory: the inline room
        release();
        std::memset(rec_, 0, sizeof rec_);
        takeOver(fresh);
        setGrowStep(step);
    }
    if (mode() == Borrowed && capacity() == 0) {
        // A constant text is never written: the string lets go of it instead.
        std::memset(rec_, 0, sizeof rec_);
        return true;
    }
    // For an Inline text this clears bytes 0 to 13, mode byte included, which is harmless because
    // Inline is 0. The length field lies behind them and is reset separately.
    std::memset(data(), 0, (capacity() + 1) * sizeof(Unit));
    setLength(0);
    return true;
}

namespace {

template <typename Unit>
auto unsignedUnit(Unit u) {
    // Plain char may be signed; without the conversion a byte such as 0xE9 would sort before 'a'.
    return static_cast<std::make_unsigned_t<Unit>>(u);
}

template <typename Unit>
bool contains(const Unit* set, std::uint32_t n, Unit u) {
    for (std::uint32_t i = 0; i < n; ++i)
        if (set[i] == u) return true;
    return false;
}

}  // namespace

template <typename Unit, std::uint32_t InlineUnits>
int SmartStringCore<Unit, InlineUnits>::compare(const SmartStringCore& other) const {
    std::uint32_t n = length();
    std::uint32_t m = other.length();
    // Length outranks content, so this is not dictionary order: "b" compared with "aa" gives 1,
    // and "aa" with "b" gives -1.
    if (n != m) return static_cast<int>(m) - static_cast<int>(n);
    const Unit* a = c_str();
    const Unit* b = other.c_str();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return unsignedUnit(a[i]) < unsignedUnit(b[i]) ? -1 : 1;
    }
    return 0;
}

template <typename Unit, std::uint32_t InlineUnits>
std::uint32_t SmartStringCore<Unit, InlineUnits>::find(Unit unit, std::uint32_t from) const {
    std::uint32_t n = length();
    const Unit* text = c_str();
    for (std::uint32_t i = from; i < n; ++i)
        if (text[i] == unit) return i;
    return n;
}

template <typename Unit, std::uint32_t InlineUnits>
std::uint32_t SmartStringCore<Unit, InlineUnits>::find(const SmartStringCore& needle, std::uint32_t from) const {
    std::uint32_t n = length();
    std::uint32_t m = needle.length();
    // Also keeps n - m below from wrapping around.
    if (from > n || m > n) return n;
    const Unit* text = c_str();
    const Unit* units = needle.c_str();
    for (std::uint32_t p = from; p <= n - m; ++p) {
        if (std::memcmp(text + p, units, m * sizeof(Unit)) == 0) return p;
    }
    return n;
}

template <typename Unit, std::uint32_t InlineUnits>
std::uint32_t SmartStringCore<Unit, InlineUnits>::findClosing(Unit closing, std::uint32_t from) const {
    std::uint32_t n = length();
    if (from >= n) return n;
    const Unit* text = c_str();
    // Whatever unit stands at from counts as the opening one. In "(a(b)c)" from 0 with ')' the
    // depth rises at 2, falls at 4, and 6 is returned.
    Unit opening = text[from];
    std::uint32_t depth = 0;
    for (std::uint32_t i = from + 1; i < n; ++i) {
        if (text[i] == closing) {
            if (depth == 0) return i;
            --depth;
        } else if (text[i] == opening) {
            ++depth;
        }
    }
    return n;
}

template <typename Unit, std::uint32_t InlineUnits>
std::uint32_t SmartStringCore<Unit, InlineUnits>::findFirstOf(const SmartStringCore& set, std::uint32_t from) const {
    std::uint32_t n = length();
    const Unit* text = c_str();
    for (std::uint32_t i = from; i < n; ++i)
        if (contains(set.c_str(), set.length(), text[i])) return i;
    return n;
}

template <typename Unit, std::uint32_t InlineUnits>
std::uint32_t SmartStringCore<Unit, InlineUnits>::findFirstNotOf(const SmartStringCore& set,
                                                                std::uint32_t from) const {
    std::uint32_t n = length();
    const Unit* text = c_str();
    for (std::uint32_t i = from; i < n; ++i)
        if (!contains(set.c_str(), set.length(), text[i])) return i;
    return n;
}

// The member bodies are visible in this file alone, so another unit type or inline size needs its
// own line here and in the header.
template class SmartStringCore<char, 13>;
template class SmartStringCore<char16_t, 6>;
