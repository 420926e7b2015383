// Fuzzes the text converters: the code-page calls, utf8ToUtf16,
// smart_string::appendUtf16 and the XML escaping pair. Input: one byte that
// chooses the utf8ToUtf16 capacity (1 to 256 units), then the text (read up
// to its first zero byte).
//
// Checks: no write beyond the output capacities; valid UTF-8 survives the
// round trip through UTF-16 unchanged, and the three decoders agree on it
// where their rules coincide (no four-byte sequences); xmlUnescape undoes
// xmlEscape except for the control characters the escape drops.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/foundation/smart_string.h"
#include "platform/win32/base/text_conversion.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool droppedByEscape(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

void checkUtf8ToUtf16(const std::string& text, std::uint32_t capacity, const std::u16string* exact) {
    // One unit more than the capacity, to see that it stays untouched.
    std::vector<char16_t> out(capacity + 1, u'\xBEEF');
    std::uint32_t stored = utf8ToUtf16(text.c_str(), out.data(), capacity);
    check(stored < capacity);
    check(out[stored] == 0);
    check(out[capacity] == u'\xBEEF');
    if (exact != nullptr && exact->size() < capacity) {
        check(stored == exact->size());
        check(std::u16string(out.data(), stored) == *exact);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::uint32_t capacity = 1u + data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.c_str();  // up to the first zero
    if (text.size() > 60000) return 0;
    const int n = static_cast<int>(text.size());

    // UTF-8 to UTF-16: counting and converting agree, a buffer one unit too
    // small is refused (and nothing is written beyond it).
    std::u16string units;
    bool valid = false;
    if (n > 0) {
        int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), n, nullptr, 0);
        check(needed > 0);
        units.assign(static_cast<std::size_t>(needed), u'\0');
        check(MultiByteToWideChar(CP_UTF8, 0, text.data(), n, units.data(), needed) == needed);
        check(plat::utf8ToUtf16(text) == units);
        if (needed > 1) {  // a room of 0 asks for the count
            std::u16string small(static_cast<std::size_t>(needed - 1), u'\0');
            check(MultiByteToWideChar(CP_UTF8, 0, text.data(), n, small.data(), needed - 1) == 0);
        }
        valid = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), n, nullptr, 0) == needed;
    }

    // Valid text comes back byte for byte.
    if (valid) {
        int bytes = WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()), nullptr, 0,
                                        nullptr, nullptr);
        std::string back(static_cast<std::size_t>(bytes), '\0');
        check(WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()), back.data(), bytes,
                                  nullptr, nullptr) == bytes);
        check(back == text);
    }

    // Without surrogate pairs the unit-by-unit coders agree with the code-page
    // calls on valid text.
    bool plane0 = valid;
    for (char16_t u : units) plane0 = plane0 && (u < 0xD800 || u > 0xDFFF);
    checkUtf8ToUtf16(text, capacity, plane0 ? &units : nullptr);
    if (plane0 && !units.empty()) {
        smart_string appended;
        check(appended.appendUtf16(units.c_str(), static_cast<std::uint32_t>(units.size())));
        check(std::string(appended.c_str(), appended.length()) == text);
    }

    // Escaping then unescaping gives the text back, less the dropped controls.
    smart_string s = smart_string::fromText(text.data(), static_cast<std::uint32_t>(text.size()));
    check(s.length() == text.size());
    smart_string escaped = s.xmlEscape();
    std::string expected;
    for (char c : text)
        if (!droppedByEscape(static_cast<unsigned char>(c))) expected += c;
    if (!expected.empty() && escaped.empty()) return 0;  // the escaped text would pass the length limit
    std::string e(escaped.c_str(), escaped.length());
    check(e.find_first_of("<>\"'") == std::string::npos);
    for (char c : e) check(!droppedByEscape(static_cast<unsigned char>(c)));
    smart_string back = escaped.xmlUnescape();
    check(std::string(back.c_str(), back.length()) == expected);
    return 0;
}
