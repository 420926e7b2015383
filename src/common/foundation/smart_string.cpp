#include "common/foundation/smart_string.h"

#include <cstdint>
#include <cstring>

namespace {

bool pointsInto(const char* p, const char* begin, std::uint32_t n) {
    auto a = reinterpret_cast<std::uintptr_t>(p);
    auto b = reinterpret_cast<std::uintptr_t>(begin);
    return a >= b && a <= b + n;
}

}  // namespace

smart_string smart_string::borrow(const char* text) {
    smart_string s;
    s.borrowConstant(text);
    return s;
}

smart_string smart_string::borrow(char* buffer, std::uint32_t size) {
    smart_string s;
    s.borrowBuffer(buffer, size);
    return s;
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
    (void)append(other.c_str(), other.length());  // the text stays as it was on failure
    return *this;
}

smart_string smart_string::fromText(const char* text, std::uint32_t n, MemoryManager* manager) {
    smart_string s;
    s.assignText(text, n, manager);
    return s;
}

smart_string smart_string::operator+(const smart_string& right) const {
    smart_string sum;
    sum.assignConcatenation(*this, right, manager());
    return sum;
}

smart_string smart_string::operator+=(const smart_string& right) {
    smart_string sum = *this + right;
    if (sum.empty() && length() + right.length() != 0) return *this;
    *this = static_cast<smart_string&&>(sum);
    return *this;
}
