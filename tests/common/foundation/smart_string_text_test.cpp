/*
 * Checks what smart_string does with its text: conversion to and from numbers and UTF-16,
 * formatted appending, searching, pattern matching, cutting, replacing and XML escaping. Most
 * tests walk a table of inputs and expected results, building strings with S() and reading them
 * back with text(). Edits change the string in place and return false with the old text kept when
 * they cannot finish, while building operations return a new string, empty on failure. The tests
 * near the end repeat both kinds under allocation failure through stringsweep and oom::sweep.
 */
#include "common/foundation/smart_string.h"
#include "platform/win32/base/locale_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/string_sweep.h"
#include "common/foundation/tracked_memory_testing.h"
#include "support/out_of_memory.h"

namespace {

// Passes the length explicitly, so a std::string of 65530 characters or one with high bytes
// arrives without being measured by its terminator.
smart_string S(const std::string& t) {
    return smart_string::fromText(t.data(), static_cast<std::uint32_t>(t.size()));
}

std::string text(const smart_string& s) {
    return std::string(s.c_str(), s.length());
}

// The allocation hook is static, so its counters are cleared around each test to keep one test's
// blocks out of the next one's counts.
class TextOps : public ::testing::Test {
protected:
    void SetUp() override { trackedAllocHook::reset(); }
    void TearDown() override { trackedAllocHook::reset(); }
};

// ---- Conversions from text --------------------------------------------------

TEST_F(TextOps, ToBoolAndDigitTests) {
    // isDigits wants digits alone, while isNumber also takes points and commas in any arrangement,
    // so "1.2.3" passes. Neither takes a sign or a leading blank, and both refuse the empty text.
    // toBool is no test for a non-zero number: "-1" and "yes" are false, "T" and "true" are true.
    struct Case {
        const char* t;
        bool b, digits, number;
    };
    const Case cases[] = {
        {"", false, false, false},   {"1", true, true, true},     {"T", true, false, false},
        {"true", true, false, false}, {"0", false, true, true},   {"yes", false, false, false},
        {"12,5", true, false, true}, {"1.2.3", true, false, true}, {"-1", false, false, false},
        {" 1", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        smart_string s = S(c.t);
        EXPECT_EQ(s.toBool(), c.b);
        EXPECT_EQ(s.isDigits(), c.digits);
        EXPECT_EQ(s.isNumber(), c.number);
    }
}

TEST_F(TextOps, IntegerConversionsOn32BitLongs) {
    // The unsigned results are those of a 32-bit long, whatever size long has where the test runs.
    // For "-17" that is 2^32 - 17 = 0xFFFFFFEF.
    struct Case {
        const char* t;
        std::int32_t i;
        std::uint32_t ul;
        std::uint64_t u64;
    };
    // toInt reads decimal only, so "010" is 10 and "0x1F" stops after the 0. The unsigned
    // conversions follow the prefix and give 8 and 31. Values out of range are clamped and do not
    // wrap: "99999999999" becomes INT32_MAX and 0xFFFFFFFF, while 64 bits hold it exactly. Text
    // after the digits is ignored, and a text without a number gives 0.
    const Case cases[] = {
        {"", 0, 0, 0},
        {"  42xyz", 42, 42, 42},
        {"-17", -17, 0xFFFFFFEFu, 0xFFFFFFFFFFFFFFEFull},
        {"+8", 8, 8, 8},
        {"0x1F", 0, 31, 31},
        {"010", 10, 8, 8},
        {"abc", 0, 0, 0},
        {"99999999999", INT32_MAX, 0xFFFFFFFFu, 99999999999ull},
        {"-99999999999", INT32_MIN, 0xFFFFFFFFu, static_cast<std::uint64_t>(-99999999999ll)},
        {"4294967295", INT32_MAX, 0xFFFFFFFFu, 4294967295ull},
        {"--5", 0, 0, 0},
        {"- 5", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        smart_string s = S(c.t);
        EXPECT_EQ(s.toInt(), c.i);
        EXPECT_EQ(s.toULong(), c.ul);
        EXPECT_EQ(s.toUInt64(), c.u64);
    }
    // With an explicit base no prefix is needed: "777" in base 8 is 448 + 56 + 7 = 511. Base 1 is
    // not a valid base and gives 0.
    EXPECT_EQ(S("ff").toULong(16), 255u);
    EXPECT_EQ(S("777").toULong(8), 511u);
    EXPECT_EQ(S("12").toULong(1), 0u);
}

TEST_F(TextOps, ToDoubleWithPointAndComma) {
    namespace seam = plat::win32::testing;
    // Supplies a locale named "de" with a decimal comma from a table, so the test does not depend
    // on the locales installed. It has to be in place before the locale is created.
    seam::ScopedNumericLocaleProvider scoped(seam::tableProvider({{"de", ','}}));
    _locale_t de = plat::win32::createNumericLocale("de");
    ASSERT_NE(de, nullptr);
    struct Case {
        const char* t;
        _locale_t locale;
        double value;
    };
    // Reading stops at the first character that does not belong to the number. A comma therefore
    // ends "1,5" at 1.0 without a locale, and a point ends "1.5" at 1.0 under "de".
    const Case cases[] = {
        {"1.5", nullptr, 1.5},  {"1,5", nullptr, 1.0}, {"1,5", de, 1.5},  {"1.5", de, 1.0},
        {"-0,25", de, -0.25},   {"abc", de, 0.0},      {" 3e2", nullptr, 300.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_DOUBLE_EQ(S(c.t).toDouble(c.locale), c.value);
        EXPECT_FLOAT_EQ(S(c.t).toFloat(c.locale), static_cast<float>(c.value));
    }
    plat::win32::freeNumericLocale(de);
}

// ---- Conversions to text ------------------------------------------------------

TEST_F(TextOps, NumbersToText) {
    // The strings are built while the table is initialized, so the loop below just compares
    // finished texts.
    struct Case {
        smart_string s;
        const char* expected;
    };
    // The second argument of fromHex counts bytes: each gives two digits, padded with zeros, and
    // higher bytes are dropped, so 0x12345678 with 3 gives "345678". Padding blanks from a width
    // are removed: "%8.3f" of 3.5 yields "3,500". Exact ties round to even, so 2.25 with one digit
    // is "2,2". The separator is exchanged throughout the printed text, which is why the comma in
    // "%g," comes out as a point.
    const Case cases[] = {
        {smart_string::fromInt(0), "0"},
        {smart_string::fromInt(-2147483647 - 1), "-2147483648"},
        {smart_string::fromHex(0xA5, 1), "A5"},
        {smart_string::fromHex(0x1F, 2), "001F"},
        {smart_string::fromHex(0xDEADBEEF, 4), "DEADBEEF"},
        {smart_string::fromHex(0x12345678, 3), "345678"},
        {smart_string::fromFloat(1234.5f, 2, ','), "1234,50"},
        {smart_string::fromFloat(1234.5f, 2, '.'), "1234.50"},
        {smart_string::fromFloat(-0.5f, 0, ','), "-0"},
        {smart_string::fromFloat(2.25f, 1, ','), "2,2"},
        {smart_string::fromFloatFormat(3.5f, "%8.3f", ','), "3,500"},
        {smart_string::fromFloatFormat(1.0f, "%.2f%%", ','), "1,00%"},
        {smart_string::fromDouble(0.125, "%6.3f"), "0.125"},
        {smart_string::fromDouble(1.5, "%g,"), "1.5."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(text(c.s), c.expected);
    }
}

// The lengths grow past ever larger limits: 3.0e30 with two decimals has 31 + 3 = 34 characters,
// 1e70 has 71 + 7 = 78 and 1e300 has 301 + 7 = 308. Comparing with the library's own output shows
// that no digit was lost on the way.
TEST_F(TextOps, NumberFormattingNeverCutsDigits) {
    smart_string big = smart_string::fromFloat(3.0e30f, 2, '.');
    char expected[128];
    std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(3.0e30f));
    EXPECT_EQ(text(big), expected);
    EXPECT_GT(big.length(), 31u);
    smart_string huge = smart_string::fromDouble(1e70, "%f");
    std::snprintf(expected, sizeof expected, "%f", 1e70);
    EXPECT_EQ(text(huge), expected);
    EXPECT_GT(huge.length(), 63u);
    // Beyond the stack buffer of the formatter: formatted again on the heap.
    smart_string vast = smart_string::fromDouble(1e300, "%f");
    char whole[512];
    std::snprintf(whole, sizeof whole, "%f", 1e300);
    EXPECT_EQ(text(vast), whole);
    EXPECT_GT(vast.length(), 300u);
}

TEST_F(TextOps, FromFloatUsesCallerSeparatorWhateverTheLocalePrints) {
    // Conversion does not depend on a locale set for the thread.
    locale_t de = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    // newlocale returns null when this locale is not installed. The checks then run under the
    // current locale, and there is nothing to restore.
    locale_t previous = de != nullptr ? uselocale(de) : nullptr;
    EXPECT_EQ(text(smart_string::fromFloat(0.5f, 1, '.')), "0.5");
    EXPECT_EQ(text(smart_string::fromFloat(0.5f, 1, ',')), "0,5");
    if (de != nullptr) {
        // The earlier locale goes back first, because a locale must not be freed while the thread
        // still uses it.
        uselocale(previous);
        freelocale(de);
    }
}

// ---- Appending ---------------------------------------------------------------------

TEST_F(TextOps, AppendFormatGrowsOutOfInline) {
    smart_string s = S("abc");
    // The result has 12 characters, which Inline could hold, yet the string moves to the heap: the
    // formatter is offered less room than the storage has and takes a new block once the output
    // does not fit that offer.
    ASSERT_TRUE(s.appendFormat("%d", 123456789));
    EXPECT_EQ(text(s), "abc123456789");
    EXPECT_EQ(s.mode(), smart_string::Heap);
    // Fits the room offered (two less than the storage has): stays put.
    smart_string t = S("ab");
    ASSERT_TRUE(t.appendFormat("%s", "cdefghij"));
    EXPECT_EQ(t.mode(), smart_string::Inline);
    EXPECT_EQ(text(t), "abcdefghij");
}

// The first text is printed straight into the caller's 16 bytes. The second brings the length to 3
// + 13 = 16, one more than fits beside the terminator, so the string moves out. A constant has no
// room at all and is left before anything is written.
TEST_F(TextOps, AppendFormatIntoBorrowedBufferAndConstant) {
    char buffer[16];
    smart_string b = smart_string::borrow(buffer, sizeof buffer);
    ASSERT_TRUE(b.appendFormat("%s=%d", "x", 5));
    EXPECT_EQ(b.mode(), smart_string::Borrowed);
    EXPECT_STREQ(buffer, "x=5");
    ASSERT_TRUE(b.appendFormat("%s", "0123456789abc"));
    EXPECT_EQ(b.mode(), smart_string::Heap);
    EXPECT_EQ(text(b), "x=50123456789abc");
    static const char constant[] = "const";
    smart_string c = smart_string::borrow(constant);
    ASSERT_TRUE(c.appendFormat("%c", '!'));
    EXPECT_STREQ(constant, "const");
    EXPECT_EQ(text(c), "const!");
}

// A failed format may already have printed part of its output behind the old text. The terminator
// is checked at the old length because it has to be put back there, not only the length kept.
TEST_F(TextOps, AppendFormatFailuresKeepText) {
    smart_string s = S("0123456789");
    {
        TrackedAllocFailure failing;
        EXPECT_FALSE(s.appendFormat("%s", "a text too long for the room"));
    }
    EXPECT_EQ(text(s), "0123456789");
    EXPECT_EQ(s.c_str()[10], '\0');
    std::string big(65530, 'b');
    smart_string large = S(big);
    // 65530 + 10 = 65540 characters would pass the limit of 65535, so none of the ten is kept.
    EXPECT_FALSE(large.appendFormat("%s", "0123456789"));
    EXPECT_EQ(large.length(), 65530u);
    EXPECT_EQ(large.c_str()[65530], '\0');
    // Up to the limit exactly is fine.
    ASSERT_TRUE(large.appendFormat("%s", "01234"));
    EXPECT_EQ(large.length(), 65535u);
}

// Formatting writes in place, so a shared block has to be left before the first character is
// printed. The new block keeps the capacity of 100.
TEST_F(TextOps, AppendFormatOnSharedBlockLeavesCopies) {
    smart_string a;
    a.reserve(100);
    EXPECT_TRUE(a.append("shared", 6));
    smart_string b = a;
    ASSERT_TRUE(a.appendFormat(" %d", 42));
    EXPECT_EQ(text(a), "shared 42");
    EXPECT_STREQ(b.c_str(), "shared");
    EXPECT_EQ(a.capacity(), 100u);
}

// Each 16-bit unit is encoded by itself into one to three bytes, with the steps at 0x80 and 0x800.
// Surrogates are not joined: U+1F600 arrives as D83D DE00 and becomes two groups of three bytes,
// not one of four.
TEST_F(TextOps, AppendUtf16EncodesEachUnit) {
    struct Case {
        const char* name;
        std::u16string units;
        std::string bytes;
    };
    const Case cases[] = {
        {"euro", u"\u20AC", "\xE2\x82\xAC"},
        {"boundaries", u"\u007F\u0080\u07FF\u0800", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80"},
        {"pair kept apart", u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smart_string s = S("x");
        ASSERT_TRUE(s.appendUtf16(c.units.c_str()));
        EXPECT_EQ(text(s), "x" + c.bytes);
    }
    smart_string s;
    const char16_t units[] = u"abc\0def";
    // The count is an upper bound and a zero unit ends the text earlier. With 2 units "ab" is
    // added; with 7 the zero at index 3 stops it after "abc".
    ASSERT_TRUE(s.appendUtf16(units, 2));
    EXPECT_EQ(text(s), "ab");
    ASSERT_TRUE(s.appendUtf16(units, 7));
    EXPECT_EQ(text(s), "ababc");
    {
        TrackedAllocFailure failing;
        // Five euro signs take 15 bytes, which no longer fit Inline behind the 5 present, so the
        // append needs a block and fails without a trace.
        EXPECT_FALSE(s.appendUtf16(u"\u20AC\u20AC\u20AC\u20AC\u20AC"));
    }
    EXPECT_EQ(text(s), "ababc");
    // Shared blocks are left alone.
    smart_string a;
    a.reserve(40);
    EXPECT_TRUE(a.append("shared", 6));
    smart_string b = a;
    EXPECT_TRUE(a.appendUtf16(u"!"));
    EXPECT_STREQ(b.c_str(), "shared");
}

// The capacity counts the terminator, so 3 units hold "ab" and 1 holds just the terminator. The
// returned number leaves the terminator out.
TEST_F(TextOps, Utf8ToUtf16) {
    struct Case {
        const char* name;
        const char* in;
        std::uint32_t capacity;
        std::u16string out;
    };
    // A text cut in the middle of a sequence ends before that sequence, and stray continuation
    // bytes are skipped. Four-byte sequences are decoded and then cut to 16 bits: 0x1F600 becomes
    // 0xF600. One literal is split before the "b" because b is a hex digit and would be read as
    // part of the escape.
    const Case cases[] = {
        {"capacity", "abcd", 3, u"ab"},
        {"capacity one", "abcd", 1, u""},
        {"two and three bytes", "\xC3\xA7\xE2\x82\xAC", 8, u"\u00E7\u20AC"},
        {"four bytes keep low 16 bits", "\xF0\x9F\x98\x80", 8, u"\xF600"},
        {"stray continuation skipped", "a\x80\xBF" "b", 8, u"ab"},
        {"cut by the terminator", "a\xE2\x82", 8, u"a"},
        {"five-byte lead gives nothing", "\xF8\x88\x80\x80\x80z", 8, u"z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One unit longer than the largest capacity in the table, so the mark just beyond the
        // capacity can be read in each case.
        std::array<char16_t, 9> out;
        out.fill(u'#');
        std::uint32_t n = utf8ToUtf16(c.in, out.data(), c.capacity);
        EXPECT_EQ(std::u16string(out.data(), n), c.out);
        EXPECT_EQ(out[n], u'\0');
        EXPECT_EQ(out[c.capacity], u'#');  // never beyond capacity
    }
}

// ---- Search and comparison -------------------------------------------------------

TEST_F(TextOps, FindFamily) {
    smart_string s = S("abcabc");
    // A search that finds nothing returns the length of the searched text; there is no special
    // value for it. Starting beyond the end gives the same result, so S("abc").find('x', 5) is 3.
    struct Case {
        const char* name;
        std::uint32_t got, expected;
    };
    // The position given to rfind is the last one at which a match may start: "bc" stands at 1 and
    // 4 in "abcabc", so from 3 the answer is 1. findClosing starts on the opening character and
    // counts nesting, except when both characters are the same, where the next one closes. count
    // takes a half-open range clipped to the length, so 1 to 3 leaves out the 'a' at 3.
    const Case cases[] = {
        {"find char", s.find('c'), 2},
        {"find char from", s.find('c', 3), 5},
        {"find char beyond", S("abc").find('x', 5), 3},
        {"find char none", s.find('z'), 6},
        {"find needle", s.find("ca"), 2},
        {"find needle from", s.find(S("abc"), 1), 3},
        {"find empty needle", s.find("", 4), 4},
        {"find long needle", S("ab").find("abc"), 2},
        {"rfind char", s.rfind('a'), 3},
        {"rfind char from", s.rfind('a', 2), 0},
        {"rfind needle", s.rfind("bc"), 4},
        {"rfind needle from", s.rfind("bc", 3), 1},
        {"rfind long needle", S("ab").rfind("abcdef"), 2},
        {"rfind none", s.rfind("x"), 6},
        {"first of", s.findFirstOf("xc"), 2},
        {"first of empty set", s.findFirstOf(""), 6},
        {"first of beyond", s.findFirstOf("a", 7), 6},
        {"first not of", s.findFirstNotOf("ab"), 2},
        {"first not of empty set", s.findFirstNotOf("", 2), 2},
        {"first not of none", S("aaa").findFirstNotOf("a"), 3},
        {"first not of beyond", s.findFirstNotOf("a", 9), 6},
        {"closing", S("(a(b)c)d").findClosing(')', 0), 6},
        {"closing inner", S("(a(b)c)d").findClosing(')', 2), 4},
        {"closing same chars", S("'ab'c'").findClosing('\'', 0), 3},
        {"closing none", S("(a(b)").findClosing(')', 0), 5},
        {"closing beyond", S("()").findClosing(')', 2), 2},
        {"count", s.count('a', 0, 6), 2},
        {"count part", s.count('a', 1, 3), 0},
        {"count to beyond length", s.count('c', 0, 100), 2},
        {"count from beyond", s.count('a', 6, 9), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST_F(TextOps, SearchArgumentsAreNotCopied) {
    smart_string s = S("a text that is long enough");
    smart_string needle = S("long enough for the heap");
    // Clears the blocks made for the two strings above, so that what is counted comes from the
    // searches alone.
    trackedAllocHook::reset();
    s.find(needle);
    s.rfind(needle);
    s.findFirstOf(needle);
    s.endsWith(needle);
    EXPECT_EQ(trackedAllocHook::counts().allocations, 0u);
}

TEST_F(TextOps, EndsWithAndCompare) {
    EXPECT_TRUE(S("file.evl").endsWith(".evl"));
    EXPECT_TRUE(S("file.evl").endsWith(""));
    EXPECT_FALSE(S("evl").endsWith("a.evl"));
    EXPECT_FALSE(S("file.evl").endsWith(S(".EVL")));
    // The first differing byte decides and gives 1 or -1, compared as unsigned, so 0xFF is above
    // 'a'. When one text begins with the other, the result is the second length minus the first:
    // "abc" against "ab" gives 2 - 3 = -1, and "ab" against "abcd" gives 4 - 2 = 2.
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"abc", "ab", -1}, {"ab", "abcd", 2}, {"abd", "abc", 1}, {"abc", "abd", -1},
        {"abc", "abc", 0}, {"", "", 0},       {"\xFF", "a", 1},  {"a", "\xFF", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(S(c.a).compare(S(c.b)), c.expected);
    }
}

// The size covers the terminator, so 3 characters need 4 bytes. With less room nothing is written,
// not even a shortened text, and a null target is refused.
TEST_F(TextOps, CopyToNeedsRoomForTheTerminator) {
    smart_string s = S("abc");
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_FALSE(s.copyTo(buffer, 3));
    EXPECT_EQ(buffer[0], '#');
    EXPECT_FALSE(s.copyTo(nullptr, 8));
    EXPECT_TRUE(s.copyTo(buffer, 4));
    EXPECT_STREQ(buffer, "abc");
}

// ---- Pattern matching ---------------------------------------------------------------

struct PatternCase {
    const char* name;
    const char* pattern;
    std::string text;
    // Where the search begins and the limit it must not pass. An end of 0 means no limit, and a
    // limit beyond the text counts as its length.
    std::uint32_t start, end;  // in
    bool matched;
    // Bounds of the match, with the end one past its last character. They are read only when
    // matched is true.
    std::uint32_t outStart, outEnd;
};

// matchPattern takes both positions by reference and uses them for input and output. A failed
// match must leave them untouched, so the expected values then are the ones passed in.
void checkPatterns(const std::vector<PatternCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        smart_string s = S(c.text);
        std::uint32_t start = c.start, end = c.end;
        EXPECT_EQ(s.matchPattern(c.pattern, start, end), c.matched);
        EXPECT_EQ(start, c.matched ? c.outStart : c.start);
        EXPECT_EQ(end, c.matched ? c.outEnd : c.end);
    }
}

TEST_F(TextOps, MatchPatternElements) {
    // Repetition is greedy and never gives characters back, so "a*ab" fails on "aaab": the star
    // has taken every a. A "$" that does not stand at the limit ends the whole search, so "b$"
    // fails on "abab" at the first b without trying the second. "*" and "+" with nothing before
    // them are literal, as is a "$" inside the pattern. An empty match succeeds with start and end
    // equal, but an empty pattern fails.
    checkPatterns({
        {"digits after slash", "/[0123456789]+", "a/12/b", 0, 0, true, 1, 4},
        {"anchored fails", "^abc", "xabc", 0, 0, false, 0, 0},
        {"anchored at start", "^abc", "xabc", 1, 0, true, 1, 4},
        {"unanchored", "abc", "xabc", 0, 0, true, 1, 4},
        {"star", "ab*c", "abbbc", 0, 0, true, 0, 5},
        {"star none", "ab*c", "ac", 0, 0, true, 0, 2},
        {"plus needs one", "ab+c", "ac", 0, 0, false, 0, 0},
        {"plus", "ab+c", "xabbc", 0, 0, true, 1, 5},
        {"optional present", "ab?c", "abc", 0, 0, true, 0, 3},
        {"optional absent", "ab?c", "ac", 0, 0, true, 0, 2},
        {"negated set keeps caret out", "[^x]*x", "a^bx", 0, 0, true, 0, 4},
        {"set once", "[abc]d", "zcd", 0, 0, true, 1, 3},
        {"negated set once", "[^abc]", "abcd", 0, 0, true, 3, 4},
        {"empty set consumes nothing", "a[]b", "ab", 0, 0, true, 0, 2},
        {"empty set repeated", "a[]*b", "ab", 0, 0, true, 0, 2},
        {"unclosed set fails", "a[bc", "abc", 0, 0, false, 0, 0},
        {"dot needs a character", "ab.", "ab", 0, 0, false, 0, 0},
        {"dot", "a.c", "xa-c", 0, 0, true, 1, 4},
        {"dot star runs to limit", "a.*", "xabc", 0, 0, true, 1, 4},
        {"dollar at end", "bc$", "abc", 0, 0, true, 1, 3},
        {"dollar fails without retry", "b$", "abab", 0, 0, false, 0, 0},
        {"dollar inside is literal", "a$b", "xa$b", 0, 0, true, 1, 4},
        {"escaped star", "\\*/", "a*/", 0, 0, true, 1, 3},
        {"escaped question mark", "a\\?", "a?", 0, 0, true, 0, 2},
        {"escaped then repeated", "\\.+", "x...", 0, 0, true, 1, 4},
        {"backslash at end ends", "ab\\", "abz", 0, 0, true, 0, 2},
        {"leading star is literal", "*a", "x*a", 0, 0, true, 1, 3},
        {"plus after caret is literal", "^+a", "+a", 0, 0, true, 0, 2},
        {"greedy never gives back", "a*ab", "aaab", 0, 0, false, 0, 0},
        {"empty match gives end 0", "x*", "abc", 0, 0, true, 0, 0},
        {"empty pattern", "", "abc", 0, 0, false, 0, 0},
        {"start beyond length", "a", "abc", 4, 0, false, 4, 0},
        {"limit from end", "c", "abcabc", 0, 3, true, 2, 3},
        {"limit excludes", "c", "abcabc", 3, 5, false, 3, 5},
        {"dollar at the limit", "b$", "abab", 0, 2, true, 1, 2},
        {"limit beyond length is the length", "c$", "abc", 0, 9, true, 2, 3},
        {"start past limit", "a*", "aaaa", 3, 2, false, 3, 2},
    });
}

TEST_F(TextOps, MatchPatternCallerPatterns) {
    // Blanks between the fields are required, while the name in quotes may be empty. The set
    // before the newline accepts a carriage return, so both kinds of line end match.
    const char* task = "//@Task[ \t]+T:[0123456789]+[ \t]+V:[0123456789]+[ \t]+I:[0123456789]+[ \t]+\"[^\"]*\"[ \t]*{[\r\t]*\n";
    const char* open = "^[ \r\t\n]*/\\*[ \r\t\n]*";
    const char* close = "[ \r\t\n]*\\*/[ \r\t\n]*$";
    const char* rules = "[ \t\n\r]*<Rules>";
    const std::string header = "//@Task T:1 V:2 I:3 \"name\" {\n";
    const std::string tabbed = "//@Task\tT:12\tV:3 I:45\t\"a b\"\t{\r\n";
    // The last two rows show how to continue a search: the first match in the path is "/3" at 11
    // to 13, and passing 13 as the next start finds "/7" at 18 to 20.
    checkPatterns({
        {"task header", task, header, 0, 0, true, 0, static_cast<std::uint32_t>(header.size())},
        {"task header after text", task, "x\n" + header + "body", 0, 0, true, 2,
         2 + static_cast<std::uint32_t>(header.size())},
        {"task header tabs and CR", task, tabbed, 0, 0, true, 0, static_cast<std::uint32_t>(tabbed.size())},
        {"task header empty name", task, "//@Task T:1 V:2 I:3 \"\"{\n", 0, 0, true, 0, 24},
        {"task header without number", task, "//@Task T: V:2 I:3 \"n\" {\n", 0, 0, false, 0, 0},
        {"task header without newline", task, "//@Task T:1 V:2 I:3 \"n\" {", 0, 0, false, 0, 0},
        {"comment open", open, " \n/* x", 0, 0, true, 0, 5},
        {"comment open not at start", open, "x /* y", 0, 0, false, 0, 0},
        {"comment close", close, "y */ \n", 0, 0, true, 1, 6},
        {"comment close not last", close, "y */ z", 0, 0, false, 0, 0},
        {"rules root", rules, "<?xml?>\n <Rules>", 0, 0, true, 7, 16},
        {"rules absent", rules, "<Rule>", 0, 0, false, 0, 0},
        {"path id", "/[0123456789]+", "/Rules/Task/3/Name", 0, 0, true, 11, 13},
        {"path id from", "/[0123456789]+", "/Rules/Task/3/Name/7", 13, 0, true, 18, 20},
    });
}

// ---- Substrings and edits ------------------------------------------------------------

TEST_F(TextOps, Substrings) {
    // Ranges are half-open and are clipped to the text, so a reversed or empty range gives an
    // empty string. The two splitting calls differ when the separator is missing: before returns
    // the whole text, afterLast returns nothing.
    smart_string s = S("hello world");
    struct Case {
        const char* name;
        smart_string got;
        const char* expected;
    };
    const Case cases[] = {
        {"substr", s.substr(0, 5), "hello"},
        {"substr clips to", s.substr(6, 99), "world"},
        {"substr empty range", s.substr(3, 3), ""},
        {"substr from after to", s.substr(5, 3), ""},
        {"substr of empty", S("").substr(0, 3), ""},
        {"substrFrom", s.substrFrom(6), "world"},
        {"substrFrom at length", s.substrFrom(11), ""},
        {"afterLast", S("a/b/c.txt").afterLast("/"), "c.txt"},
        {"afterLast string", S("a::b::c").afterLast(S("::")), "c"},
        {"afterLast nothing after", S("a/b/").afterLast("/"), ""},
        {"afterLast none", S("abc").afterLast("/"), ""},
        {"before first", S("key=value=x").before("="), "key"},
        {"before none gives all", S("keyvalue").before(S("=")), "keyvalue"},
        {"before at start", S("=x").before("="), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.got), c.expected);
    }
}

// Each part is longer than 13 characters and so needs a block, which must come from the manager of
// the string it was cut from. toUpper does not follow this rule and takes its block from the heap.
TEST_F(TextOps, CutResultsStayInTheManager) {
    std::array<std::uint8_t, 512> arena{};
    HeapBuffer buffer(arena.data(), arena.size(), 0);
    smart_string s = smart_string::fromText("a managed text to cut apart", 27, &buffer);
    smart_string parts[] = {
        s.substr(2, 22), s.substrFrom(2), s.afterLast("m"), s.replaceAll(S("t"), S("T")),
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(text(p));
        EXPECT_EQ(p.mode(), smart_string::Managed);
        EXPECT_EQ(p.manager(), &buffer);
    }
    ASSERT_TRUE(s.replace(0, 1, S("one")));
    EXPECT_EQ(s.manager(), &buffer);
    EXPECT_EQ(text(s), "one managed text to cut apart");
    EXPECT_EQ(s.toUpper().mode(), smart_string::Heap);
}

TEST_F(TextOps, Replace) {
    struct Case {
        const char* start;
        std::uint32_t from, to;
        const char* with;
        bool ok;
        const char* expected;
    };
    // The range must satisfy from <= to <= length. From 5 to 5 in "hello" is therefore valid and
    // inserts at the end, while 6 to 6 is refused; a refusal leaves the text as it was.
    const Case cases[] = {
        {"hello world", 0, 5, "bye", true, "bye world"},
        {"hello", 5, 5, "!", true, "hello!"},
        {"hello", 1, 4, "", true, "ho"},
        {"hello", 2, 1, "x", false, "hello"},
        {"hello", 6, 6, "x", false, "hello"},
        {"hello", 0, 6, "x", false, "hello"},
        {"ab", 0, 2, "", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        smart_string s = S(c.start);
        EXPECT_EQ(s.replace(c.from, c.to, S(c.with)), c.ok);
        EXPECT_EQ(text(s), c.expected);
    }
    smart_string self = S("abc");
    // The replacement is the string being edited, so its text has to be read before it changes:
    // "a" + "abc" + "c" gives "aabcc".
    ASSERT_TRUE(self.replace(1, 2, self));
    EXPECT_EQ(text(self), "aabcc");
    smart_string s = S("keep this text, it is long");
    TrackedAllocFailure failing;
    // Old and new piece have the same length, yet the call needs memory, because the result is put
    // together apart from the old text. That is also what keeps the old text intact on failure.
    EXPECT_FALSE(s.replace(0, 4, S("hold")));
    EXPECT_EQ(text(s), "keep this text, it is long");
}

TEST_F(TextOps, ReplaceAll) {
    struct Case {
        const char* start;
        const char* what;
        const char* with;
        const char* expected;
    };
    // Matches are taken from the end: in "aaa" the last "aa" starts at 1, which leaves "ab". In
    // "aab" the replacement forms a new "ab", which is not replaced again. An empty search text
    // matches nothing.
    const Case cases[] = {
        {"a.b.c", ".", "::", "a::b::c"},
        {"aaa", "aa", "b", "ab"},  // located from the end
        {"aab", "ab", "b", "ab"},  // replaced text is not searched again
        {"xyz", "q", "r", "xyz"},
        {"abab", "ab", "", ""},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"ab", "abc", "x", "ab"},
        {"\\path\\to\\file", "\\", "/", "/path/to/file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.what);
        EXPECT_EQ(text(S(c.start).replaceAll(S(c.what), S(c.with))), c.expected);
    }
    // Doubling 40000 characters would give 80000, above the limit of 65535, so the result is empty
    // and not cut short.
    std::string many(40000, 'a');
    EXPECT_TRUE(S(many).replaceAll(S("a"), S("bb")).empty());
}

TEST_F(TextOps, ClearText) {
    smart_string inline_ = S("short");
    EXPECT_TRUE(inline_.clearText());
    EXPECT_EQ(inline_.length(), 0u);
    EXPECT_STREQ(inline_.c_str(), "");
    char buffer[16];
    smart_string borrowed = smart_string::borrow(buffer, sizeof buffer);
    EXPECT_TRUE(borrowed.append("secret", 6));
    EXPECT_TRUE(borrowed.clearText());
    // The characters themselves are overwritten with zeros. Setting only the first byte or the
    // length would leave "ecret" readable in the caller's buffer.
    EXPECT_EQ(std::count(buffer, buffer + 6, 0), 6);
    EXPECT_EQ(borrowed.mode(), smart_string::Borrowed);
    static const char constant[] = "constant";
    smart_string c = smart_string::borrow(constant);
    // A constant cannot be overwritten, so the string lets go of it and the constant keeps its
    // text.
    EXPECT_TRUE(c.clearText());
    EXPECT_STREQ(constant, "constant");
    EXPECT_STREQ(c.c_str(), "");
    smart_string a;
    a.reserve(50);
    EXPECT_TRUE(a.append("shared text", 11));
    smart_string b = a;
    const char* shared = b.c_str();
    // Overwriting the shared block would wipe the copy's text as well. So a takes an empty block
    // with the same capacity of 50, and b remains the only holder of the old one.
    EXPECT_TRUE(a.clearText());
    EXPECT_EQ(a.length(), 0u);
    EXPECT_EQ(a.capacity(), 50u);
    EXPECT_EQ(text(b), "shared text");
    EXPECT_EQ(b.c_str(), shared);
    EXPECT_EQ(b.useCount(), 1u);
}

// Only ASCII letters change. The two bytes of the UTF-8 character pass through both conversions
// unaltered, and the source string is not modified.
TEST_F(TextOps, CaseConversion) {
    smart_string s = S("MiXeD 123 \xC3\x84");
    EXPECT_EQ(text(s.toLower()), "mixed 123 \xC3\x84");
    EXPECT_EQ(text(s.toUpper()), "MIXED 123 \xC3\x84");
    EXPECT_EQ(text(s), "MiXeD 123 \xC3\x84");
}

TEST_F(TextOps, XmlEscaping) {
    struct Case {
        const char* name;
        std::string plain;
        std::string escaped;
    };
    // Each row is checked in both directions, so escaping must be undone exactly. A text that
    // already looks like an entity has its "&" escaped again; otherwise "&lt;" would come back as
    // "<".
    const Case cases[] = {
        {"markup", "a<b&c", "a&lt;b&amp;c"},
        {"quotes", "\"it's\" > x", "&quot;it&apos;s&quot; &gt; x"},
        {"utf8 kept", "\xC2\xA7 \xC3\xA7", "\xC2\xA7 \xC3\xA7"},
        {"entity text escaped again", "&lt;", "&amp;lt;"},
        {"whitespace controls kept", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"plain", "nothing to do", "nothing to do"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(S(c.plain).xmlEscape()), c.escaped);
        EXPECT_EQ(text(S(c.escaped).xmlUnescape()), c.plain);
    }
}

// Of the characters 1 to 31 only tab, line feed and carriage return are allowed in XML 1.0. The
// others are removed and leave no replacement behind.
TEST_F(TextOps, XmlEscapeDropsForbiddenControls) {
    std::string controls;
    for (int c = 1; c < 0x20; ++c) controls += static_cast<char>(c);
    EXPECT_EQ(text(S("a" + controls + "b").xmlEscape()), "a\t\n\rb");
}

TEST_F(TextOps, XmlUnescapeDecodesOnceLeftToRight) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Decoded text is not looked at again, so "&amp;lt;" gives "&lt;" and not "<". "&sect;" is
    // understood although escaping never produces it, and an unknown or unfinished entity stays as
    // it stands. The expected "\xC2\xA7" is split from the "1", which would otherwise extend the
    // hex escape.
    const Case cases[] = {
        {"&amp;lt;", "&lt;"},
        {"&amp;amp;", "&amp;"},
        {"&sect;1", "\xC2\xA7" "1"},
        {"&unknown; & &am", "&unknown; & &am"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(text(S(c.in).xmlUnescape()), c.out);
    }
}

// Covers the bytes 1 to 255, leaving out 0 because it ends a text. Escaping drops 28 of the 31
// control characters, so 227 bytes have to come back in their old order.
TEST_F(TextOps, XmlRoundTripOfEveryByte) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    std::string expected;
    for (char c : all) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 || c == '\t' || c == '\n' || c == '\r') expected += c;
    }
    EXPECT_EQ(text(S(all).xmlEscape().xmlUnescape()), expected);
}

// Each result would be longer than 13 characters and needs a block. This includes xmlUnescape,
// which finds no entity here: its result is built anew and does not share the block of s.
TEST_F(TextOps, BuildingOperationsFailToEmpty) {
    smart_string s = S("a text that needs the heap <&>");
    TrackedAllocFailure failing;
    EXPECT_TRUE(s.xmlEscape().empty());
    EXPECT_TRUE(s.xmlUnescape().empty());
    EXPECT_TRUE(s.toLower().empty());
    EXPECT_TRUE(s.substr(0, 20).empty());
    EXPECT_TRUE(s.replaceAll(S("a"), S("b")).empty());
    EXPECT_TRUE(smart_string::fromDouble(1e70, "%f").empty());
}

using namespace stringsweep::starters;

// ---- Out of memory -----------------------------------------------------------

smart_string nothing() { return {}; }

// Gives the expected text from the C library, so long numbers need not be written out. The 512
// bytes are enough for 1e300, which prints as 308 characters.
std::string printed(const char* format, double x, char separator = '.') {
    char text[512];
    std::snprintf(text, sizeof text, format, x);
    std::string s = text;
    // Exchanges each point, which is right for a format that prints a single number.
    std::replace(s.begin(), s.end(), '.', separator);
    return s;
}

TEST_F(TextOps, EditsWithoutMemoryLeaveTheTextAsItWas) {
    using Edit = stringsweep::Edit<smart_string>;
    // The rows start from each kind of storage: Inline, heap with and without room, a constant and
    // a caller's buffer. Rows that fit the room they have can succeed without memory; the others
    // have to obtain a block before they touch the text.
    const std::vector<Edit> edits = {
        {"appendFormat out of Inline", inlineText, "short",
         [](smart_string& s) { return s.appendFormat(" %s %d", "formatted", 12345); }, "short formatted 12345"},
        {"appendFormat into room", heapWithRoom, "room for more",
         [](smart_string& s) { return s.appendFormat("%d", 7); }, "room for more7"},
        {"appendFormat beyond the room", heapText, "heap text of twenty!",
         [](smart_string& s) { return s.appendFormat("%s", " and a formatted tail"); },
         "heap text of twenty! and a formatted tail"},
        {"appendFormat to a constant", borrowedConstant, "a constant text",
         [](smart_string& s) { return s.appendFormat("%c", '!'); }, "a constant text!"},
        {"appendFormat into a buffer", borrowedBuffer, "in a borrowed buffer",
         [](smart_string& s) { return s.appendFormat("%d", 42); }, "in a borrowed buffer42"},
        {"appendFormat beyond a buffer", borrowedBuffer, "in a borrowed buffer",
         [](smart_string& s) { return s.appendFormat("%s", " and more than it holds"); },
         "in a borrowed buffer and more than it holds"},
        {"appendUtf16 out of Inline", inlineText, "short",
         [](smart_string& s) { return s.appendUtf16(u" with \u00e4 and \u20ac"); },
         "short with \xC3\xA4 and \xE2\x82\xAC"},
        {"appendUtf16 into room", heapWithRoom, "room for more",
         [](smart_string& s) { return s.appendUtf16(u"\u00e4", 1); }, "room for more\xC3\xA4"},
        {"replace", heapText, "heap text of twenty!",
         [](smart_string& s) { return s.replace(0, 4, smart_string::borrow("HEAP")); }, "HEAP text of twenty!"},
        {"replace of a constant", borrowedConstant, "a constant text",
         [](smart_string& s) { return s.replace(2, 10, smart_string::borrow("borrowed")); }, "a borrowed text"},
    };
    stringsweep::sweepEdits(edits);
}

TEST_F(TextOps, OperationsWithoutMemoryGiveTheEmptyString) {
    using Build = stringsweep::Build<smart_string>;
    // Operations that ignore their source start from an empty string. Where a borrowed constant is
    // the source, even a result equal to it, as from before or toLower, must be an owned copy of
    // 15 characters and so needs a block.
    const std::vector<Build> builds = {
        {"fromDouble on the stack", nothing, "",
         [](const smart_string&) { return smart_string::fromDouble(1e20, "%f"); }, printed("%f", 1e20)},
        {"fromDouble beyond the stack", nothing, "",
         [](const smart_string&) { return smart_string::fromDouble(1e300, "%f"); }, printed("%f", 1e300)},
        {"fromFloat", nothing, "",
         [](const smart_string&) { return smart_string::fromFloat(3.0e30f, 2, ','); },
         printed("%.2f", static_cast<double>(3.0e30f), ',')},
        {"substr", heapText, "heap text of twenty!", [](const smart_string& s) { return s.substr(0, 19); },
         "heap text of twenty"},
        {"substrFrom", heapText, "heap text of twenty!", [](const smart_string& s) { return s.substrFrom(2); },
         "ap text of twenty!"},
        {"afterLast", heapText, "heap text of twenty!", [](const smart_string& s) { return s.afterLast("heap "); },
         "text of twenty!"},
        {"before", heapText, "heap text of twenty!", [](const smart_string& s) { return s.before("!"); },
         "heap text of twenty"},
        {"before nothing found", borrowedConstant, "a constant text",
         [](const smart_string& s) { return s.before("none"); }, "a constant text"},
        {"replaceAll", heapText, "heap text of twenty!",
         [](const smart_string& s) { return s.replaceAll(smart_string::borrow("t"), smart_string::borrow("T")); },
         "heap TexT of TwenTy!"},
        {"toLower", borrowedConstant, "a constant text", [](const smart_string& s) { return s.toLower(); },
         "a constant text"},
        {"toUpper", heapText, "heap text of twenty!", [](const smart_string& s) { return s.toUpper(); },
         "HEAP TEXT OF TWENTY!"},
        {"xmlEscape", [] { return smart_string::fromText("<a&b>", 5); }, "<a&b>",
         [](const smart_string& s) { return s.xmlEscape(); }, "&lt;a&amp;b&gt;"},
        {"xmlEscape of nothing to escape", borrowedConstant, "a constant text",
         [](const smart_string& s) { return s.xmlEscape(); }, "a constant text"},
        {"xmlUnescape", [] { return smart_string::fromText("&lt;a&amp;b&gt;", 15); }, "&lt;a&amp;b&gt;",
         [](const smart_string& s) { return s.xmlUnescape(); }, "<a&b>"},
    };
    stringsweep::sweepBuilds(builds);
}

TEST_F(TextOps, ClearTextOfASharedBlockWithoutMemory) {
    // The copy keeps the text; this string is blank either way, in storage of
    // its own when it can have it, else as the empty Inline string.
    EXPECT_TRUE(oom::sweep(
        [] {
            // The starting string needs a block too and is empty when that is refused. Returning
            // false reports a run that did not get as far as the clearing.
            smart_string a = heapWithRoom();
            if (a.empty()) return false;
            // Sharing the block takes no memory, so the next request for memory comes from
            // clearText.
            smart_string b = a;
            EXPECT_TRUE(a.clearText());
            EXPECT_TRUE(a.empty());
            EXPECT_EQ(text(b), "room for more");
            // The old block has lost one holder in either outcome, whether a found new storage or
            // fell back to Inline.
            EXPECT_EQ(b.useCount(), 1u);
            return true;
        },
        {.mayRecover = true}));
}

}  // namespace
