/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, through the Win32 calls and
 * through plat::utf8ToUtf16 and plat::utf16ToUtf8, which must agree on each table row. The Win32
 * calls run in two steps: a null buffer asks for the count, then a buffer of exactly that size is
 * filled. Where an error code is checked, the last error is reset first, so the value read comes
 * from the call under test.
 */
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The second call must fill exactly the number of units the first one reported. A count of 0 skips
// it and gives an empty string. The length is passed explicitly, so a zero inside bytes is
// converted like any other character and no terminator is counted.
std::u16string toWide(const std::string& bytes, DWORD flags = 0) {
    int n = MultiByteToWideChar(CP_UTF8, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    if (n > 0) {
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
    }
    return out;
}

TEST(MultiByteToWideChar, ValidAndInvalidSequences) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string units;
    };
    // Replacement goes by the longest prefix that could still have become a character, not by the
    // byte. E2 82 at the end is such a prefix, so its two bytes give one U+FFFD. E0 80 can start
    // no valid sequence, so E0, 80 and AF give one each.
    const Case cases[] = {
        {"ascii", "abc", u"abc"},
        {"two bytes", "\xC3\xA7", u"\u00E7"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"four bytes as a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"stray trail", "a\x80z", u"a\uFFFDz"},
        {"bad lead C0", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"overlong E0", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"surrogate code point", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above 10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F5 lead", "\xF5\x80", u"\uFFFD\uFFFD"},
        {"truncated at end", "ab\xE2\x82", u"ab\uFFFD"},
        {"truncated before ascii", "\xF0\x9F\x98z", u"\uFFFDz"},
        {"embedded zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toWide(c.bytes), c.units);
        // The layer's own form agrees.
        EXPECT_EQ(plat::utf8ToUtf16(c.bytes), c.units);
    }
}

TEST(MultiByteToWideChar, CountsAndBuffers) {
    // -1 converts and counts the terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, nullptr, 0), 3);
    // Filled with x so that the comparison as a zero-terminated string proves the terminator was
    // written at index 2.
    char16_t out[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, out, 4), 3);
    EXPECT_EQ(std::u16string(out), u"h\u00E9");
    // Too small a buffer.
    SetLastError(ERROR_SUCCESS);
    // Three letters and the terminator need 4 units, one more than the buffer has.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, out, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Another code page, or bad arguments.
    struct Bad {
        UINT codePage;
        LPCSTR src;
        int srcLen;
        LPWSTR dst;
        int dstLen;
    };
    // Each row breaks one rule: the code page, a null source, a source length of 0 or below -1, a
    // null destination with a non-zero size, a negative size.
    const Bad bad[] = {
        {1252, "abc", -1, out, 4},
        {CP_UTF8, nullptr, -1, out, 4},
        {CP_UTF8, "abc", 0, out, 4},
        {CP_UTF8, "abc", -2, out, 4},
        {CP_UTF8, "abc", 3, nullptr, 4},
        {CP_UTF8, "abc", 3, out, -1},
    };
    for (const auto& b : bad) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(MultiByteToWideChar(b.codePage, 0, b.src, b.srcLen, b.dst, b.dstLen), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(MultiByteToWideChar, StrictFlagRefusesInvalidInput) {
    SetLastError(ERROR_SUCCESS);
    // The sizing call already fails, so a caller learns of bad input before allocating. Without
    // the flag the same stray 80 would become U+FFFD.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\x80", 2, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3\xA7", 2, nullptr, 0), 1);
}

TEST(WideCharToMultiByte, PairsAndUnpairedSurrogates) {
    struct Case {
        const char* name;
        std::u16string units;
        std::string bytes;
    };
    const Case cases[] = {
        {"ascii", u"abc", "abc"},
        {"boundaries", u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high", std::u16string(1, char16_t(0xD800)) + u"a", "\xEF\xBF\xBD" "a"},
        {"lone low", std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD"},
        {"reversed pair", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int n = WideCharToMultiByte(CP_UTF8, 0, c.units.data(), static_cast<int>(c.units.size()), nullptr, 0,
                                    nullptr, nullptr);
        std::string out(static_cast<std::size_t>(n), '\0');
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, c.units.data(), static_cast<int>(c.units.size()), out.data(), n,
                                      nullptr, nullptr),
                  n);
        EXPECT_EQ(out, c.bytes);
        EXPECT_EQ(plat::utf16ToUtf8(c.units), c.bytes);
    }
}

TEST(WideCharToMultiByte, CountsAndErrors) {
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, nullptr, 0, nullptr, nullptr), 4);
    char out[4];
    SetLastError(ERROR_SUCCESS);
    // The three bytes of U+20AC would fit, but the terminator makes it 4.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, out, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    BOOL used = FALSE;
    SetLastError(ERROR_SUCCESS);
    // For CP_UTF8 the used-default pointer must be null, so passing one is an error even though
    // the text itself converts.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", -1, out, 4, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The closing 0 is what lets the length -1 find the end.
    const char16_t lone[] = {0xD800, 0};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, out, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(TextConversion, RoundTripOfValidText) {
    // Mixes sequences of one to four bytes. Only valid text can survive the round trip, since
    // replacement by U+FFFD loses the original bytes.
    const std::string text = "Grüße, 20 € und 😀 — ok";
    EXPECT_EQ(plat::utf16ToUtf8(plat::utf8ToUtf16(text)), text);
}

}  // namespace
