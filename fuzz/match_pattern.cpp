// Fuzzes smart_string::matchPattern. Input: one byte pattern length, one
// byte start, one byte end, the pattern, then the text.

#include "common/foundation/smart_string.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// Runs one match and judges it by what it did to start and end. A failed match must leave both
// untouched; a successful one must start no earlier than asked and stay within the limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    std::size_t patternLength = data[0];
    std::uint32_t start = data[1];
    std::uint32_t end = data[2];
    data += 3;
    size -= 3;
    if (patternLength > size) patternLength = size;
    std::string pattern(reinterpret_cast<const char*>(data), patternLength);
    pattern = pattern.c_str();  // up to the first zero
    auto textLength = static_cast<std::uint32_t>(size - patternLength);
    smart_string text = smart_string::fromText(reinterpret_cast<const char*>(data + patternLength), textLength);

    std::uint32_t inStart = start, inEnd = end;
    bool matched = text.matchPattern(pattern.c_str(), start, end);
    // An end of 0 or past the text means the text's length: for 10 characters, end 4 gives 4,
    // while 0 and 12 give 10.
    std::uint32_t limit = inEnd != 0 && inEnd < textLength ? inEnd : textLength;
    if (!matched) {
        if (start != inStart || end != inEnd) std::abort();
        return 0;
    }
    if (pattern.empty() || inStart > textLength) std::abort();
    if (start < inStart || start > limit) std::abort();
    // A returned end of 0 is accepted; any other must lie after start.
    if (end != 0 && (end <= start || end > limit)) std::abort();
    if (pattern[0] == '^' && start != inStart) std::abort();
    return 0;
}
