/*
 * Checks a printf family that formats UTF-16 text with wide-format rules, and the matching reader
 * of floating-point numbers. Most cases go through the helper wide, which formats into a large
 * buffer and returns the text or an error mark. The later tests call the other entry points
 * directly, because they differ in what they do when the text does not fit and in which decimal
 * point they write.
 */
#include "common/foundation/wide_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/foundation/tracked_memory_testing.h"
#include "platform/win32/base/locale_testing.h"

namespace {

// The whole text through the vsnprintf form, or "<error>".
std::u16string wide(const char16_t* format, ...) {
    char16_t buffer[512];
    std::va_list args;
    va_start(args, format);
    // A negative result is an error; otherwise it is the full length wanted, which may exceed the
    // buffer. The checks below therefore make sure that nothing was cut before the text is
    // compared.
    int n = formatWide(buffer, 512, format, args);
    va_end(args);
    if (n < 0) return u"<error>";
    EXPECT_LT(n, 512);
    EXPECT_EQ(std::char_traits<char16_t>::length(buffer), static_cast<std::size_t>(n));
    return std::u16string(buffer, static_cast<std::size_t>(n));
}

// Passes the size on unchanged and returns the raw result, since the cases turn on exact fits and
// on what lies behind them.
int legacy(char16_t* buffer, std::size_t units, const char16_t* format, ...) {
    std::va_list args;
    va_start(args, format);
    int n = formatWideLegacy(buffer, units, format, args);
    va_end(args);
    return n;
}

TEST(WideFormat, StringConversionsFollowTheWideMeaning) {
    // Without a prefix, %s takes UTF-16 and %S takes narrow text. A prefix overrides the letter: h
    // means narrow, l and w mean wide, for both cases of the letter.
    EXPECT_EQ(wide(u"[%s]", u"wide"), u"[wide]");
    EXPECT_EQ(wide(u"[%S]", "narrow"), u"[narrow]");
    EXPECT_EQ(wide(u"[%hs|%ls|%ws]", "h", u"l", u"w"), u"[h|l|w]");
    EXPECT_EQ(wide(u"[%hS|%lS|%wS]", "h", u"l", u"w"), u"[h|l|w]");
    // UTF-8 becomes UTF-16, four-byte sequences as surrogate pairs.
    EXPECT_EQ(wide(u"%S", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"\u00E9\u20AC\U0001F600");
    EXPECT_EQ(wide(u"%S:%S\n", "text", "stamp"), u"text:stamp\n");
    EXPECT_EQ(wide(u"%s|%S", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
              u"(null)|(null)");
    EXPECT_EQ(wide(u"[%S]", ""), u"[]");
}

TEST(WideFormat, CharacterConversions) {
    EXPECT_EQ(wide(u"%c%c", u'\u20AC', u'a'), u"\u20ACa");
    // The same rule holds for characters: %C and %hc take a narrow one, %lc a wide one.
    EXPECT_EQ(wide(u"%C%hc%lc", 'N', 'h', u'\u00E9'), u"Nh\u00E9");
    // A lone byte of a multi-byte sequence is not a character.
    EXPECT_EQ(wide(u"%C", 0xE9), u"\uFFFD");
    EXPECT_EQ(wide(u"[%3c|%-3c]", u'x', u'y'), u"[  x|y  ]");
}

TEST(WideFormat, WidthAndPrecisionOfStrings) {
    struct Case {
        const char16_t* format;
        bool star;  // the format takes a '*' argument first
        int starValue;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"[%5s]", false, 0, u"[   ab]"},
        {u"[%-5s]", false, 0, u"[ab   ]"},
        {u"[%.1s]", false, 0, u"[a]"},
        {u"[%.0s]", false, 0, u"[]"},
        {u"[%1s]", false, 0, u"[ab]"},
        {u"[%*s]", true, 4, u"[  ab]"},
        {u"[%*s]", true, -4, u"[ab  ]"},
        {u"[%.*s]", true, 1, u"[a]"},
        {u"[%.*s]", true, -1, u"[ab]"},  // a negative precision counts as none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // A '*' takes its int before the string, so the star rows need one argument more; leaving
        // it out would shift the list.
        EXPECT_EQ(c.star ? wide(c.format, c.starValue, u"ab") : wide(c.format, u"ab"), c.expected);
    }
    // Precision counts output units of a narrow text and never splits a pair.
    EXPECT_EQ(wide(u"[%.2S]", "\xC3\xA9\xC3\xA9\xC3\xA9"), u"[\u00E9\u00E9]");
    // The character needs two units, so with room for one it is left out whole instead of leaving
    // half a surrogate pair.
    EXPECT_EQ(wide(u"[%.1S]", "\xF0\x9F\x98\x80"), u"[]");
    EXPECT_EQ(wide(u"[%.2S]", "\xF0\x9F\x98\x80z"), u"[\U0001F600]");
    // Invalid bytes: the cut text is the start of the whole conversion.
    EXPECT_EQ(wide(u"%S", "\xE0\x80\x80z"), u"\uFFFD\uFFFD\uFFFDz");
    // Each of the three bytes becomes its own replacement character, and the precision counts
    // those: two are kept, the third and the z are dropped.
    EXPECT_EQ(wide(u"[%.2S]", "\xE0\x80\x80z"), u"[\uFFFD\uFFFD]");
    EXPECT_EQ(wide(u"[%.3S]", "\xF4\x90\x80\x80z"), u"[\uFFFD\uFFFD\uFFFD]");
    // With a precision the array need not be terminated.
    const char16_t unterminated[3] = {u'x', u'y', u'z'};
    // No terminator follows the array, so the conversion must stop reading once the precision is
    // reached.
    EXPECT_EQ(wide(u"%.3s", unterminated), u"xyz");
    const char narrowUnterminated[2] = {'p', 'q'};
    EXPECT_EQ(wide(u"%.1S", narrowUnterminated), u"p");
}

TEST(WideFormat, Integers) {
    EXPECT_EQ(wide(u"%d %i %u", INT_MIN, 42, 4294967295u), u"-2147483648 42 4294967295");
    EXPECT_EQ(wide(u"%x %X %o %#x", 0xabcu, 0xabcu, 8u, 255u), u"abc ABC 10 0xff");
    EXPECT_EQ(wide(u"[%5d|%-5d|%05d|%+d|% d|%.3d]", 42, 42, 42, 42, 42, 7), u"[   42|42   |00042|+42| 42|007]");
    // 'l' is 32 bits, as in the 64-bit Windows model.
    EXPECT_EQ(wide(u"%ld %lu %lx", -5, 4000000000u, 0xFFFFFFFFu), u"-5 4000000000 ffffffff");
    EXPECT_EQ(wide(u"%lld %llu", -9000000000LL, 18446744073709551615ULL), u"-9000000000 18446744073709551615");
    // I64 and I32 are the Microsoft size prefixes, and a bare I, as in %Iu below, is
    // pointer-sized.
    EXPECT_EQ(wide(u"%I64d %I64u %I32d", -9000000000LL, 9000000000ULL, -7), u"-9000000000 9000000000 -7");
    EXPECT_EQ(wide(u"%zu %Iu %td %jd", std::size_t{1} << 40, std::size_t{5}, std::ptrdiff_t{-3}, std::intmax_t{-4}),
              u"1099511627776 5 -3 -4");
    // The short forms keep the low bits only: 70000 - 65536 = 4464, and 300 - 256 = 44.
    EXPECT_EQ(wide(u"%hd %hu %hhd %hhu", 70000, 70000, 300, 300), u"4464 4464 44 44");
    // Pointers are padded to sixteen hex digits and have no 0x in front.
    EXPECT_EQ(wide(u"%p", reinterpret_cast<void*>(0x1234)), u"0000000000001234");
    EXPECT_EQ(wide(u"100%%"), u"100%");
}

TEST(WideFormat, FloatingPoint) {
    // 2.25 is exact in binary and so a true tie at one decimal; it goes to the even digit, 2.2. In
    // the same way 2.5 without decimals gives 2 below.
    EXPECT_EQ(wide(u"%f %.2f %8.3f %-8.1f|", 1.5, 1234.5, 3.14159, 2.25), u"1.500000 1234.50    3.142 2.2     |");
    EXPECT_EQ(wide(u"%e %E %g %G", 12345.678, 0.00012, 0.0001, 1e20), u"1.234568e+04 1.200000E-04 0.0001 1E+20");
    EXPECT_EQ(wide(u"%lf %Lf", 0.5, static_cast<long double>(0.25)), u"0.500000 0.250000");
    EXPECT_EQ(wide(u"%.0f %a", 2.5, 1.0), u"2 0x1p+0");
}

TEST(WideFormat, RefusesWhatItCannotFormat) {
    int written = 0;
    // %n would store through a pointer argument. It is refused, and the zero below proves that
    // nothing was stored.
    EXPECT_EQ(wide(u"%n", &written), u"<error>");
    EXPECT_EQ(written, 0);
    EXPECT_EQ(wide(u"%y", 1), u"<error>");
    EXPECT_EQ(wide(u"trailing %"), u"<error>");
    EXPECT_EQ(wide(u"%wd", 1), u"<error>");
    EXPECT_EQ(wide(u"%Ls", u"x"), u"<error>");
    EXPECT_EQ(wide(u"%hf", 1.0), u"<error>");
    // The width does not fit an int, so it is an error and is not wrapped to some smaller number.
    EXPECT_EQ(wide(u"%99999999999d", 1), u"<error>");
    char16_t buffer[4];
    std::va_list none{};
    EXPECT_EQ(formatWide(buffer, 4, nullptr, none), -1);
}

TEST(WideFormat, CutsLikeVsnprintf) {
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The result is the length of "abc123", while only three units and the terminator are placed.
    // A result at or above the size thus tells the caller that text was cut.
    EXPECT_EQ(formatWidePrintf(buffer, 4, u"%s%d", u"abc", 123), 6);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(buffer[4], u'#');
    // No room at all: only the length.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(formatWidePrintf(buffer, 0, u"abc"), 3);
    EXPECT_EQ(buffer[0], u'#');
    // A null buffer is accepted when the size is 0, which allows measuring a text first.
    EXPECT_EQ(formatWidePrintf(nullptr, 0, u"%d", 12345), 5);
    // A long field goes through a heap buffer and is still exact.
    char16_t big[400];
    EXPECT_EQ(formatWidePrintf(big, 400, u"%300d", 7), 300);
    EXPECT_EQ(big[0], u' ');
    EXPECT_EQ(big[299], u'7');
    EXPECT_EQ(big[300], 0);
    // ... and reports a failed heap buffer as an error.
    TrackedAllocFailure failing;
    // The failure guard lives to the end of the test, so this check has to stay last.
    EXPECT_EQ(formatWidePrintf(big, 400, u"%300d", 7), -1);
}

TEST(WideFormat, LegacyFormRefusesLongerTexts) {
    char16_t buffer[6];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(legacy(buffer, 5, u"%s", u"ab"), 2);
    EXPECT_EQ(std::u16string(buffer), u"ab");
    // An exact fit is written without a terminator.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The legacy result differs from vsnprintf: three units into room for three succeed without a
    // terminator, and one unit more gives -1, not the length. Callers cannot rely on a terminator
    // when the result equals the size.
    EXPECT_EQ(legacy(buffer, 3, u"%d", 123), 3);
    EXPECT_EQ(buffer[2], u'3');
    EXPECT_EQ(buffer[3], u'#');
    EXPECT_EQ(legacy(buffer, 3, u"%d", 1234), -1);
    EXPECT_EQ(legacy(buffer, 3, u"%q"), -1);
    EXPECT_EQ(legacy(buffer, 3, u""), 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST(WideFormat, UserLocaleDecidesTheDecimalPointForTheCallOnly) {
    using plat::win32::testing::ScopedNumericLocaleProvider;
    using plat::win32::testing::tableProvider;
    char16_t buffer[32];
    {
        ScopedNumericLocaleProvider provider(tableProvider({{"", ','}}));
        // Only the formatted number gets the comma; the dot inside the string argument stays. The
        // length is 7 + 1 + 1 + 1 + 3 = 13.
        EXPECT_EQ(swprintfUserLocale(buffer, 32, u"%.2f|%d|%s", 1234.5, 7, u"a.b"), 13);
        EXPECT_EQ(std::u16string(buffer), u"1234,50|7|a.b");
        EXPECT_EQ(swprintfUserLocale(buffer, 32, u"%g", 0.25), 4);
        EXPECT_EQ(std::u16string(buffer), u"0,25");
        // The thread's own formatting is untouched afterwards.
        EXPECT_EQ(wide(u"%.1f", 1.5), u"1.5");
        // Too long: cut, terminated, and reported.
        EXPECT_EQ(swprintfUserLocale(buffer, 5, u"%.3f", 3.14159), -1);
        // The whole text would be "3,142"; room for five units holds four of them and the
        // terminator.
        EXPECT_EQ(std::u16string(buffer), u"3,14");
        EXPECT_EQ(swprintfUserLocale(buffer, 32, u"%n", nullptr), -1);
        // Unlike the vsnprintf form, no room at all is an error here and not a way to measure.
        EXPECT_EQ(swprintfUserLocale(buffer, 0, u"x"), -1);
    }
    {
        // No user locale to be had: the conventions stay as they are.
        ScopedNumericLocaleProvider provider(tableProvider({}));
        EXPECT_EQ(swprintfUserLocale(buffer, 32, u"%.1f", 2.5), 3);
        EXPECT_EQ(std::u16string(buffer), u"2.5");
    }
}

TEST(WideFormat, Wcstod16ReadsTheNumberAndGivesItsEnd) {
    // The used count is in units from the start of the text, skipped blanks included: two blanks
    // and "3.25" make 6. With no number it is 0, so the end pointer goes back to the very start.
    struct Case {
        const char16_t* text;
        double value;
        std::size_t used;
    };
    const Case cases[] = {
        {u"  3.25xyz", 3.25, 6},
        {u"-1e3", -1000.0, 4},
        {u"0x10", 16.0, 4},
        {u"abc", 0.0, 0},
        {u"", 0.0, 0},
        {u"12\u00B3", 12.0, 2},   // a non-ASCII unit ends the number
        {u"7 8", 7.0, 1},
        {u"\u00A05", 0.0, 0},     // only ASCII blanks are skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const char16_t* end = nullptr;
        EXPECT_EQ(wcstod16(c.text, &end), c.value);
        EXPECT_EQ(end, c.text + c.used);
    }
    EXPECT_TRUE(std::isinf(wcstod16(u"inf", nullptr)));
    // Three hundred leading zeros make the text 303 units long; it must be read to its end and not
    // cut at some fixed length.
    std::u16string digits(300, u'0');
    digits += u"1.5";
    const char16_t* end = nullptr;
    EXPECT_EQ(wcstod16(digits.c_str(), &end), 1.5);
    EXPECT_EQ(end, digits.c_str() + digits.size());
}

}  // namespace
