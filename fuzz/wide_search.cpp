// Converts two runs of arbitrary bytes from UTF-8 into wide strings and
// matches the one against the other in every mode. Input: one byte with the
// text's byte count, the text, then the query.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/foundation/smart_wstring.h"
#include "platform/win32/base/text_conversion.h"

namespace {

std::u16string units(const smart_wstring& s) { return std::u16string(s.c_str(), s.length()); }

// fromUtf8 of the bytes; the conversion must agree with the layer's own and
// survive the way back to UTF-8.
smart_wstring converted(const std::string& bytes) {
    if (bytes.empty()) return smart_wstring();
    smart_wstring s = smart_wstring::fromUtf8(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (s.c_str()[s.length()] != 0) std::abort();
    std::u16string expected = plat::utf8ToUtf16(bytes);
    if (!expected.empty() && expected.back() == 0) expected.pop_back();
    if (units(s) != expected) std::abort();
    int needed = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (needed != static_cast<int>(plat::utf8ToUtf16(bytes).size())) std::abort();
    // Invalid input became U+FFFD: what comes out is valid UTF-16.
    if (plat::utf8ToUtf16(plat::utf16ToUtf8(expected)) != expected) std::abort();
    return s;
}

bool plainWord(const std::u16string& q) {
    if (q.empty()) return false;
    for (char16_t c : q)
        if (c == u'"' || c == u' ' || c == u'-' || c == u'=' || c == u'+') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    std::size_t textBytes = data[0];
    ++data;
    --size;
    if (textBytes > size) textBytes = size;
    std::string textUtf8(reinterpret_cast<const char*>(data), textBytes);
    std::string queryUtf8(reinterpret_cast<const char*>(data + textBytes), size - textBytes);

    smart_wstring text = converted(textUtf8);
    smart_wstring query = converted(queryUtf8);
    std::u16string t = units(text);
    std::u16string q = units(query);

    if (text.matches(query, 0) != (t == q)) std::abort();
    bool occurs = t.find(q) != std::u16string::npos;
    if (text.matches(query, 2) != occurs) std::abort();
    bool search = text.matches(query, 6);
    if (plainWord(q) && search != occurs) std::abort();
    if (text.matches(query, 1) || text.matches(query, 3)) std::abort();
    return 0;
}
