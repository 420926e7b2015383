/*
 * Converts between UTF-8 and UTF-16, through Windows-style calls with caller buffers and through
 * helpers that return strings. Both routes share two generators, utf8Units and utf16Bytes, which
 * hand each output unit to a sink. The Windows-style calls run a generator twice, to count and
 * then to write, and report failure as 0 plus a last-error code. The string helpers run it once
 * and put U+FFFD in place of invalid input.
 */
#include "platform/win32/base/text_conversion.h"

#include "platform/win32/base/last_error.h"

#include <cstring>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[i] (i < n) and advances i. A sequence that
// is invalid yields nothing but advances over its maximal invalid subpart;
// `valid` tells which.
char32_t decodeUtf8(const unsigned char* text, std::size_t n, std::size_t& i, bool& valid) {
    // The lead byte is always consumed, so callers make progress even on invalid input.
    unsigned char lead = text[i++];
    valid = true;
    if (lead < 0x80) return lead;
    int trail;
    char32_t value;
    // Only the first trail byte has a narrower range for some leads; the loop below widens it to
    // 80..BF again after that byte.
    unsigned char low = 0x80, high = 0xBF;  // range of the first trail byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        valid = false;
        return kReplacement;
    }
    for (int k = 0; k < trail; ++k) {
        // The offending byte is not consumed and is decoded next as a lead. ED A0 80 thus gives
        // three replacements: A0 is above 9F, then A0 and 80 are no valid leads.
        if (i >= n || text[i] < low || text[i] > high) {
            valid = false;
            return kReplacement;
        }
        // Each trail byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (text[i++] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return value;
}

// Calls sink(unit) for every UTF-16 unit; false at the first invalid
// sequence when `strict`.
template <typename Sink>
bool utf8Units(const unsigned char* text, std::size_t n, bool strict, Sink&& sink) {
    std::size_t i = 0;
    while (i < n) {
        bool valid;
        char32_t c = decodeUtf8(text, n, i, valid);
        // The sink may already have received the units before the fault; convert copes because its
        // first pass only counts.
        if (!valid && strict) return false;
        if (c >= 0x10000) {
            // Splits the 20 bits left into two halves: U+1F600 leaves 0xF600 and gives D83D DE00.
            c -= 0x10000;
            sink(static_cast<char16_t>(0xD800 + (c >> 10)));
            sink(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            sink(static_cast<char16_t>(c));
        }
    }
    return true;
}

template <typename Sink>
bool utf16Bytes(const char16_t* text, std::size_t n, bool strict, Sink&& sink) {
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A high surrogate counts only with a low one right after it. Otherwise just this unit
            // is replaced, and the next is judged by itself.
            if (c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                if (strict) return false;
                c = kReplacement;
            }
        }
        // The ranges choose 1 to 4 bytes: U+20AC falls below 0x10000 and gives E2 82 AC.
        if (c < 0x80) {
            sink(static_cast<char>(c));
        } else if (c < 0x800) {
            sink(static_cast<char>(0xC0 | (c >> 6)));
            sink(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            sink(static_cast<char>(0xE0 | (c >> 12)));
            sink(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            sink(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            sink(static_cast<char>(0xF0 | (c >> 18)));
            sink(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            sink(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            sink(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

std::size_t length16(const char16_t* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Counts first, then writes: a result that does not fit writes nothing.
template <typename Unit, typename Convert>
int convert(int dstLen, Unit* dst, Convert&& run) {
    std::size_t needed = 0;
    // In strict mode invalid input is caught here, before dst is touched.
    if (!run([&](Unit) { ++needed; })) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // The count must fit the int result.
    if (needed > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A zero length asks for the size only, so dst may be null.
    if (dstLen == 0) return static_cast<int>(needed);
    if (needed > static_cast<std::size_t>(dstLen)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::size_t at = 0;
    // The same input and flags yield the same units again, so `at` ends at `needed` and stays
    // within dst.
    run([&](Unit u) { dst[at++] = u; });
    return static_cast<int>(needed);
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen) {
    if (codePage != CP_UTF8 || src == nullptr || srcLen == 0 || srcLen < -1 || dstLen < 0 ||
        (dstLen > 0 && dst == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminating zero is converted and counted too, so "abc" gives 4. With an
    // explicit length no zero is added.
    std::size_t n = srcLen == -1 ? std::strlen(src) + 1 : static_cast<std::size_t>(srcLen);
    auto* text = reinterpret_cast<const unsigned char*>(src);
    bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    return convert(dstLen, dst, [&](auto&& sink) { return utf8Units(text, n, strict, sink); });
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    // The default-character arguments must be null; a request for either is refused rather than
    // ignored.
    if (codePage != CP_UTF8 || src == nullptr || srcLen == 0 || srcLen < -1 || dstLen < 0 ||
        (dstLen > 0 && dst == nullptr) || defaultChar != nullptr || usedDefaultChar != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t n = srcLen == -1 ? length16(src) + 1 : static_cast<std::size_t>(srcLen);
    bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
    return convert(dstLen, dst, [&](auto&& sink) { return utf16Bytes(src, n, strict, sink); });
}

namespace plat {

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: each UTF-8 byte yields at most one unit, and a four-byte sequence
    // yields two.
    out.reserve(text.size());
    utf8Units(reinterpret_cast<const unsigned char*>(text.data()), text.size(), false,
              [&](char16_t u) { out.push_back(u); });
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Only a lower bound: one unit can become three bytes, so the string may still grow.
    out.reserve(text.size());
    utf16Bytes(text.data(), text.size(), false, [&](char c) { out.push_back(c); });
    return out;
}

}  // namespace plat
