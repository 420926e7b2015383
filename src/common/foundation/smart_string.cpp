#include "common/foundation/smart_string.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint32_t kHeapOverhead = 5;     // count + terminator
constexpr std::uint32_t kManagedOverhead = 13; // manager + count + terminator
constexpr std::uint32_t kManagedHeader = 12;   // manager + count

// Blocks from a HeapBuffer need not be aligned: counts and manager
// addresses are read and written bytewise.
std::uint32_t loadCount(const char* text) {
    std::uint32_t count;
    std::memcpy(&count, text - 4, 4);
    return count;
}

void storeCount(char* text, std::uint32_t count) {
    std::memcpy(text - 4, &count, 4);
}

MemoryManager* loadManager(const char* text) {
    MemoryManager* manager;
    std::memcpy(&manager, text - kManagedHeader, sizeof manager);
    return manager;
}

bool pointsInto(const char* p, const char* begin, std::uint32_t n) {
    auto a = reinterpret_cast<std::uintptr_t>(p);
    auto b = reinterpret_cast<std::uintptr_t>(begin);
    return a >= b && a <= b + n;
}

}  // namespace

smart_string::smart_string(const smart_string& other) noexcept : rec_{} {
    copyFrom(other);
}

smart_string::smart_string(smart_string&& other) noexcept : rec_{} {
    if (other.mode() == Borrowed) {
        copyFrom(other);
    } else {
        takeOver(other);
    }
}

smart_string& smart_string::operator=(const smart_string& other) noexcept {
    if (this == &other) return *this;
    // Copy before releasing: the source may live in our own block.
    smart_string copy(other);
    release();
    std::memset(rec_, 0, sizeof rec_);
    takeOver(copy);
    return *this;
}

smart_string& smart_string::operator=(smart_string&& other) noexcept {
    if (this == &other) return *this;
    if (other.mode() == Borrowed) return *this = static_cast<const smart_string&>(other);
    release();
    std::memset(rec_, 0, sizeof rec_);
    takeOver(other);
    return *this;
}

smart_string::~smart_string() {
    release();
    std::memset(rec_, 0, sizeof rec_);
}

void smart_string::copyFrom(const smart_string& other) {
    // Called on an all-zero record.
    if (other.mode() == Borrowed) {
        std::uint32_t n = other.length();
        if (n == 0 || !reserveStorage(n, nullptr)) return;
        std::memcpy(data(), other.c_str(), n);
        setLength(n);
        terminate();
        return;
    }
    std::memcpy(rec_, other.rec_, sizeof rec_);
    if (mode() >= Heap) {
        char* text = textPointer();
        storeCount(text, loadCount(text) + 1);
    }
}

void smart_string::takeOver(smart_string& other) {
    std::memcpy(rec_, other.rec_, sizeof rec_);
    std::memset(other.rec_, 0, sizeof other.rec_);
}

void smart_string::release() {
    Mode m = mode();
    if (m < Heap) return;
    char* text = textPointer();
    std::uint32_t count = loadCount(text) - 1;
    if (count != 0) {
        storeCount(text, count);
        return;
    }
    if (m == Heap) {
        trackedFree(allocSource, freeLine, text - 4);
    } else {
        loadManager(text)->release(text - kManagedHeader);
    }
}

std::uint32_t smart_string::useCount() const {
    return mode() >= Heap ? loadCount(textPointer()) : 0;
}

MemoryManager* smart_string::manager() const {
    return mode() == Managed ? loadManager(textPointer()) : nullptr;
}

smart_string smart_string::borrow(const char* text) {
    smart_string s;
    if (text == nullptr) return s;
    std::size_t n = std::strlen(text);
    if (n > maxLength) return s;
    s.setTextPointer(const_cast<char*>(text));
    s.setMode(Borrowed);
    s.setLength(static_cast<std::uint32_t>(n));
    return s;
}

smart_string smart_string::borrow(char* buffer, std::uint32_t size) {
    smart_string s;
    if (buffer == nullptr || size == 0) return s;
    buffer[0] = 0;
    s.setTextPointer(buffer);
    s.setField16(8, size - 1 > maxLength ? maxLength : size - 1);
    s.setMode(Borrowed);
    return s;
}

void smart_string::reserve(std::uint32_t n, MemoryManager* manager) {
    reserveStorage(n, manager);
}

bool smart_string::reserveStorage(std::uint32_t n, MemoryManager* manager) {
    std::memset(rec_, 0, sizeof rec_);
    if (n > maxLength) return false;
    if (n <= inlineCapacity) return true;
    char* text;
    Mode m;
    if (manager != nullptr) {
        auto* block = static_cast<char*>(manager->allocate(n + kManagedOverhead));
        if (block == nullptr) return false;
        std::memcpy(block, &manager, sizeof manager);
        text = block + kManagedHeader;
        m = Managed;
    } else {
        auto* block = static_cast<char*>(trackedAlloc(allocSource, allocLine, n + kHeapOverhead, 8));
        if (block == nullptr) return false;
        text = block + 4;
        m = Heap;
    }
    storeCount(text, 1);
    text[0] = 0;
    setTextPointer(text);
    setField16(8, n);
    setMode(m);
    return true;
}

bool smart_string::moveTo(std::uint32_t newCapacity) {
    smart_string fresh;
    if (!fresh.reserveStorage(newCapacity, manager())) return false;
    std::uint32_t n = length();
    std::memcpy(fresh.data(), c_str(), n);
    fresh.setLength(n);
    fresh.terminate();
    release();
    std::memset(rec_, 0, sizeof rec_);
    takeOver(fresh);
    return true;
}

bool smart_string::grow(std::uint32_t extra) {
    std::uint32_t needed = length() + extra;
    if (needed > maxLength) return false;
    std::uint32_t room = capacity();
    if (needed <= room) {
        if (!sharedBlock()) return true;
        // Keep the capacity and grow step; only the sharing ends.
        std::uint16_t step = growStep();
        if (!moveTo(room)) return false;
        setGrowStep(step);
        return true;
    }
    if (mode() != Inline) {
        room += growStep();
        if (room > maxLength) room = maxLength;
    }
    return moveTo(room >= needed ? room : needed);
}

bool smart_string::append(const char* text, std::uint32_t n) {
    if (n == 0) return true;
    if (text == nullptr) return false;
    // The text may be (part of) our own, which growing can move.
    const char* base = c_str();
    bool own = pointsInto(text, base, length());
    std::uintptr_t offset = own ? reinterpret_cast<std::uintptr_t>(text) - reinterpret_cast<std::uintptr_t>(base) : 0;
    if (!grow(n)) return false;
    const char* source = own ? c_str() + offset : text;
    std::uint32_t len = length();
    std::memmove(data() + len, source, n);
    setLength(len + n);
    terminate();
    return true;
}

smart_string& smart_string::append(const smart_string& other) {
    append(other.c_str(), other.length());
    return *this;
}

void smart_string::setGrowStep(std::uint16_t step) {
    if (mode() != Inline) setField16(10, step);
}

smart_string smart_string::fromText(const char* text, std::uint32_t n, MemoryManager* manager) {
    smart_string s;
    if (text == nullptr || n == 0 || !s.reserveStorage(n, manager)) return s;
    std::memcpy(s.data(), text, n);
    s.setLength(n);
    s.terminate();
    return s;
}

smart_string smart_string::operator+(const smart_string& right) const {
    std::uint32_t left = length();
    std::uint32_t more = right.length();
    if (left == 0) return right;
    if (more == 0) return *this;
    smart_string sum;
    if (!sum.reserveStorage(left + more, manager())) return sum;
    std::memcpy(sum.data(), c_str(), left);
    std::memcpy(sum.data() + left, right.c_str(), more);
    sum.setLength(left + more);
    sum.terminate();
    return sum;
}

smart_string smart_string::operator+=(const smart_string& right) {
    smart_string sum = *this + right;
    if (sum.empty() && length() + right.length() != 0) return *this;
    *this = static_cast<smart_string&&>(sum);
    return *this;
}
