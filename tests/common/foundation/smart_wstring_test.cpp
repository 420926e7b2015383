/*
 * Exercises the 16-bit string class through its public calls, covering storage, sharing, editing,
 * searching, number conversion and the byte form read and written through BitReader and BitWriter.
 * Storage is checked from two sides: the string reports mode, capacity and use count, while
 * trackedAllocHook and RecordingManager record what was really requested and released. The
 * allocation counters are shared by the whole process, so the fixture clears them around each
 * test, and some tests clear them again before the step they measure. Failed allocations are
 * simulated by a local TrackedAllocFailure or by the stringsweep tables at the end, which pair a
 * starting string with an operation and its expected text.
 */
#include "common/foundation/smart_wstring.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/string_sweep.h"
#include "common/foundation/tracked_memory_testing.h"
#include "support/recording_memory_manager.h"

namespace {

// Copies by the reported length instead of stopping at a zero unit, so a wrong length or a stray
// zero inside the text shows up in the comparison.
std::u16string text(const smart_wstring& s) { return std::u16string(s.c_str(), s.length()); }

// Counts up to the first zero unit, so a text with an embedded zero cannot be built this way; such
// a text must go to fromText with its own count.
smart_wstring wide(const char16_t* units) {
    return smart_wstring::fromText(units, static_cast<std::uint32_t>(std::char_traits<char16_t>::length(units)));
}

using testsupport::RecordingManager;

// Resetting on both sides keeps counts left by one test out of the next. allocations() and frees()
// therefore count from the latest reset, which may be one made inside the test body.
class SmartWstring : public ::testing::Test {
protected:
    void SetUp() override { trackedAllocHook::reset(); }
    void TearDown() override { trackedAllocHook::reset(); }
    static std::uint64_t allocations() { return trackedAllocHook::counts().allocations; }
    static std::uint64_t frees() { return trackedAllocHook::counts().frees; }
};

// Inline room is six units plus a terminator. The expected heap sizes follow 2 * (length + 1) + 4
// bytes: seven units need 16 + 4 = 20, and twenty units need 42 + 4 = 46.
TEST_F(SmartWstring, SixUnitsStayInlineSevenTakeAHeapBlock) {
    struct Case {
        const char16_t* units;
        smart_wstring::Mode mode;
        std::size_t blockSize;  // 0: no allocation
    };
    const Case cases[] = {
        {u"", smart_wstring::Inline, 0},
        {u"a", smart_wstring::Inline, 0},
        {u"abcdef", smart_wstring::Inline, 0},
        {u"abcdefg", smart_wstring::Heap, 20},
        {u"abcdefghijklmnopqrst", smart_wstring::Heap, 46},
    };
    for (const Case& c : cases) {
        // c is a reference into the array, so the pointer difference is the index of the case.
        // Looping by value would make this subtraction meaningless.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        trackedAllocHook::reset();
        {
            // The string lives in its own block so that its destructor has run before the frees
            // are compared with the allocations below.
            smart_wstring s = wide(c.units);
            EXPECT_EQ(s.mode(), c.mode);
            EXPECT_EQ(text(s), c.units);
            EXPECT_EQ(s.c_str()[s.length()], 0);
            if (c.blockSize == 0) {
                EXPECT_EQ(allocations(), 0u);
            } else {
                // An ASSERT, because the record read by lastAlloc() describes this string only if
                // exactly one allocation took place since the reset.
                ASSERT_EQ(allocations(), 1u);
                auto call = trackedAllocHook::lastAlloc();
                // The source name and line recorded with the allocation are compared as fixed
                // values, as is the line of the free below, so changing what the string class
                // passes to the tracked allocator breaks these checks.
                EXPECT_STREQ(call.source, "src/common/share/rule_engine/smartmptr");
                EXPECT_EQ(call.line, 167);
                EXPECT_EQ(call.size, c.blockSize);
                EXPECT_EQ(s.capacity(), s.length());
                EXPECT_EQ(s.useCount(), 1u);
            }
        }
        EXPECT_EQ(frees(), allocations());
        if (c.blockSize != 0) {
            EXPECT_EQ(trackedAllocHook::lastFree().line, 147);
        }
    }
}

TEST_F(SmartWstring, FullInlineTextIsTerminatedBySpareAndModeBytes) {
    smart_wstring s = wide(u"123456");
    std::array<unsigned char, 16> bytes;
    // Looks at the raw object: six units fill bytes 0 to 11, and bytes 12 and 13 must both be zero
    // because c_str() readers take them as the terminating unit. Byte 14 holds 6, the length.
    // Reordering the fields of the record breaks this test even if the public calls still work.
    std::memcpy(bytes.data(), &s, 16);
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(bytes[13], 0);
    EXPECT_EQ(bytes[14], 6);
    EXPECT_EQ(std::char_traits<char16_t>::length(s.c_str()), 6u);
}

// For room of ten units the heap block is 2 * 11 + 4 = 26 bytes, while the managed block is 2 * 11
// + 12 = 34, eight bytes more. Six units fit the record itself, so that reserve leaves the mode
// Inline.
TEST_F(SmartWstring, ReserveTakesBlocksOfTheWideSizes) {
    smart_wstring inlineOne;
    inlineOne.reserve(6);
    EXPECT_EQ(inlineOne.mode(), smart_wstring::Inline);
    smart_wstring heap;
    heap.reserve(10);
    EXPECT_EQ(heap.mode(), smart_wstring::Heap);
    EXPECT_EQ(trackedAllocHook::lastAlloc().size, 26u);
    // Declared outside the inner block so that it outlives both strings that use its memory, and
    // so that its release count can be read after they are gone. Two strings share the block, yet
    // one release is expected.
    RecordingManager manager;
    {
        smart_wstring managed;
        managed.reserve(10, &manager);
        EXPECT_EQ(managed.mode(), smart_wstring::Managed);
        EXPECT_EQ(managed.manager(), &manager);
        EXPECT_EQ(managed.capacity(), 10u);
        ASSERT_EQ(manager.sizes, std::vector<std::uint32_t>{34});
        smart_wstring copy = managed;
        EXPECT_EQ(managed.useCount(), 2u);
    }
    EXPECT_EQ(manager.releases, 1);
}

TEST_F(SmartWstring, ManagedBlockAtAnOddAddressIsRefused) {
    std::array<std::uint8_t, 64> arena{};
    HeapBuffer buffer(arena.data(), 64, 1);
    smart_wstring s;
    // The units are two bytes wide, so a block at an odd address would leave them misaligned. The
    // reservation has to be dropped, leaving an empty Inline string instead of a Managed one.
    s.reserve(10, &buffer);
    EXPECT_EQ(s.mode(), smart_wstring::Inline);
    EXPECT_EQ(s.length(), 0u);
}

TEST_F(SmartWstring, CopiesShareHeapBlocksAndFreeThemOnce) {
    {
        smart_wstring a = wide(u"a longer wide text");
        smart_wstring b = a;
        EXPECT_EQ(a.c_str(), b.c_str());
        EXPECT_EQ(a.useCount(), 2u);
        {
            smart_wstring c;
            c = b;
            EXPECT_EQ(a.useCount(), 3u);
        }
        EXPECT_EQ(a.useCount(), 2u);
        // Drops one of the two references. The text must survive through b, whose count falls from
        // 2 to 1.
        a = smart_wstring();
        EXPECT_EQ(text(b), u"a longer wide text");
        EXPECT_EQ(b.useCount(), 1u);
        const smart_wstring& self = b;
        // Self-assignment with a count of 1 is the delicate case: releasing the old block before
        // taking the new reference would free the very text being assigned.
        b = self;
        EXPECT_EQ(b.useCount(), 1u);
    }
    EXPECT_EQ(allocations(), 1u);
    EXPECT_EQ(frees(), 1u);
}

TEST_F(SmartWstring, CopyOfBorrowedTextOwnsItsUnits) {
    struct Case {
        const char16_t* units;
        smart_wstring::Mode copyMode;
    };
    const Case cases[] = {{u"short", smart_wstring::Inline}, {u"borrowed and long", smart_wstring::Heap}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        std::array<char16_t, 32> buffer{};
        std::char_traits<char16_t>::copy(buffer.data(), c.units, std::char_traits<char16_t>::length(c.units) + 1);
        // Borrowing without a size gives capacity 0, which marks the text as one that cannot be
        // written through the string.
        smart_wstring b = smart_wstring::borrow(buffer.data());
        EXPECT_EQ(b.mode(), smart_wstring::Borrowed);
        EXPECT_EQ(b.capacity(), 0u);
        smart_wstring copy = b;
        // Overwrites the whole source, terminator included, to prove that the copy has its own
        // units. From here on b refers to unterminated text and must not be read as a string.
        buffer.fill(u'x');
        EXPECT_EQ(copy.mode(), c.copyMode);
        EXPECT_EQ(text(copy), c.units);
    }
    char16_t buffer[8];
    // Borrowing with a size makes the buffer writable. Eight units give a capacity of 7, one being
    // kept for the terminator, and the first unit is zeroed, which is why the buffer may start
    // uninitialised.
    smart_wstring over = smart_wstring::borrow(buffer, 8);
    EXPECT_EQ(over.capacity(), 7u);
    EXPECT_EQ(over.length(), 0u);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(SmartWstring, ConcatenationIsNeverManaged) {
    RecordingManager manager;
    smart_wstring managed;
    managed.reserve(8, &manager);
    ASSERT_TRUE(managed.appendFormat(u"%s", u"managed"));
    smart_wstring heap = wide(u"heap text");
    // The sum has 7 + 9 = 16 units and so needs a block, but it comes from the heap although the
    // left side is Managed. The manager still having one recorded size confirms that it was not
    // asked.
    smart_wstring sum = managed + heap;
    EXPECT_EQ(sum.mode(), smart_wstring::Heap);
    EXPECT_EQ(text(sum), u"managedheap text");
    EXPECT_EQ(manager.sizes.size(), 1u);
    EXPECT_EQ((wide(u"ab") + wide(u"cd")).mode(), smart_wstring::Inline);
    // An empty side gives a copy of the other, sharing its block.
    smart_wstring copy = smart_wstring() + heap;
    EXPECT_EQ(copy.c_str(), heap.c_str());
    EXPECT_EQ((heap + smart_wstring()).c_str(), heap.c_str());
    // ... except a Managed one: the sum gets its own storage, whichever side
    // is empty, and the arena is not asked again.
    for (bool managedLeft : {true, false}) {
        SCOPED_TRACE(managedLeft);
        smart_wstring alone = managedLeft ? managed + smart_wstring() : smart_wstring() + managed;
        EXPECT_EQ(alone.mode(), smart_wstring::Heap);
        EXPECT_NE(alone.c_str(), managed.c_str());
        EXPECT_EQ(text(alone), u"managed");
        EXPECT_EQ(managed.useCount(), 1u);
    }
    EXPECT_EQ(manager.sizes.size(), 1u);

    smart_wstring grown = wide(u"x");
    // Parses as result = (grown += ...), so this checks both the changed left side and the value
    // that the operator returns.
    smart_wstring result = grown += wide(u"yz");
    EXPECT_EQ(text(grown), u"xyz");
    EXPECT_EQ(text(result), u"xyz");
}

TEST_F(SmartWstring, TextsBeyond65535UnitsAreRefused) {
    std::u16string big(40000, u'a');
    smart_wstring half = smart_wstring::fromText(big.data(), 40000);
    ASSERT_EQ(half.length(), 40000u);
    // 40000 + 40000 = 80000 units exceed the limit. The plus operator answers with an empty
    // string, whereas += below keeps the left side as it was, still sharing its block with half.
    EXPECT_EQ((half + half).length(), 0u);
    smart_wstring kept = half;
    kept += half;
    EXPECT_EQ(kept.length(), 40000u);
    EXPECT_EQ(kept.c_str(), half.c_str());
    std::u16string tooBig(65536, u'b');
    EXPECT_EQ(smart_wstring::fromText(tooBig.data(), 65536).length(), 0u);
    std::string utf8(65536, 'c');
    EXPECT_EQ(smart_wstring::fromUtf8(utf8.c_str()).length(), 0u);
    // Removing one byte brings the text to exactly 65535 units, the largest accepted length, so
    // both sides of the limit are tested.
    utf8.pop_back();
    EXPECT_EQ(smart_wstring::fromUtf8(utf8.c_str()).length(), 65535u);
}

TEST_F(SmartWstring, FromUtf8) {
    struct Case {
        const char* bytes;
        std::uint32_t count;  // 0: zero-terminated form
        std::u16string expected;
    };
    // The counted form accepts bytes with or without a closing zero: eight bytes of "counted"
    // include the terminator and give seven units, while three bytes of "count" give "cou". The
    // literal holding \xFF is split because b is a hex digit and would otherwise be read as part
    // of the escape.
    const Case cases[] = {
        {"plain", 0, u"plain"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", 0, u"\u00E9t\u00E9 \u20AC \U0001F600"},
        {"", 0, u""},
        {"counted\0", 8, u"counted"},
        {"count", 3, u"cou"},          // bytes without their terminator
        {"a\xFF" "b", 0, u"a\uFFFDb"},  // invalid bytes become U+FFFD
        {"long enough for heap", 0, u"long enough for heap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        smart_wstring s = c.count == 0 ? smart_wstring::fromUtf8(c.bytes) : smart_wstring::fromUtf8(c.bytes, c.count);
        EXPECT_EQ(text(s), c.expected);
        EXPECT_EQ(s.c_str()[s.length()], 0);
    }
    EXPECT_EQ(smart_wstring::fromUtf8(nullptr).length(), 0u);
    EXPECT_EQ(smart_wstring::fromUtf8("x", 0).length(), 0u);
    // Allocations fail from here to the end of the test. The twenty-unit text comes back empty,
    // but "short" still converts because five units fit the record and need no block.
    TrackedAllocFailure failing;
    EXPECT_EQ(smart_wstring::fromUtf8("long enough for heap").length(), 0u);
    EXPECT_EQ(text(smart_wstring::fromUtf8("short")), u"short");
}

TEST_F(SmartWstring, NumbersToText) {
    EXPECT_EQ(text(smart_wstring::fromInt(INT_MIN)), u"-2147483648");
    EXPECT_EQ(text(smart_wstring::fromInt(0)), u"0");
    EXPECT_EQ(text(smart_wstring::fromUInt(4294967295u)), u"4294967295");
    EXPECT_EQ(smart_wstring::fromInt(12).mode(), smart_wstring::Inline);
    struct Case {
        float x;
        int decimals;
        char separator;
        const char16_t* expected;
    };
    // -0.25 is exact in binary, so rounding it to one decimal is a true tie, and the expected
    // digit is 2, not 3. The separator is passed in by the caller, so the result does not hang on
    // a locale.
    const Case cases[] = {
        {1234.5f, 2, ',', u"1234,50"},
        {1234.5f, 2, '.', u"1234.50"},
        {-0.25f, 1, ',', u"-0,2"},
        {3.0f, 0, ',', u"3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(text(smart_wstring::fromFloat(c.x, c.decimals, c.separator)), c.expected);
    }
}

TEST_F(SmartWstring, AppendFormatWritesOnlyIntoFreeRoom) {
    struct Case {
        const char16_t* start;
        const char16_t* format;
        int value;
        bool ok;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"abcde", u"%d", 1, false, u"abcde"},   // room 1
        {u"abcd", u"%d", 12, true, u"abcd12"},   // exactly fills the record
        {u"abcd", u"%d", 123, false, u"abcd"},   // longer than the room
        {u"", u"%d!", 12345, true, u"12345!"},
        {u"ab", u"", 0, false, u"ab"},           // an empty text is a failure
        {u"ab", u"%y", 0, false, u"ab"},         // a format error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        smart_wstring s = wide(c.start);
        // Inline room is six minus the current length, and an append that does not fit does not
        // move the text to the heap. A failed call must leave text, mode and terminator untouched,
        // even if formatting had already begun.
        EXPECT_EQ(s.appendFormat(c.format, c.value), c.ok);
        EXPECT_EQ(text(s), c.expected);
        EXPECT_EQ(s.mode(), smart_wstring::Inline);
        EXPECT_EQ(s.c_str()[s.length()], 0);
    }
    smart_wstring heap;
    heap.reserve(20);
    // In these formats %s takes 16-bit text and %S takes narrow text; swapping them would misread
    // the argument.
    EXPECT_TRUE(heap.appendFormat(u"%s=%d", u"x", 5));
    EXPECT_TRUE(heap.appendFormat(u", %S", "narrow"));
    EXPECT_EQ(text(heap), u"x=5, narrow");
    EXPECT_EQ(heap.capacity(), 20u);
    // The text is now 11 units of 20, which leaves room for 9. The new text has 14, so it is
    // refused whole and not cut to fit.
    EXPECT_FALSE(heap.appendFormat(u"%s", u"more than nine"));
    EXPECT_EQ(text(heap), u"x=5, narrow");

    smart_wstring constant = smart_wstring::borrow(u"const");
    EXPECT_FALSE(constant.appendFormat(u"%d", 1));
    char16_t buffer[8] = {};
    smart_wstring over = smart_wstring::borrow(buffer, 8);
    EXPECT_TRUE(over.appendFormat(u"%d", 42));
    EXPECT_EQ(std::u16string(buffer), u"42");
    // The unchanged pointer shows that the number was written into the caller's buffer and not
    // into a block of the string's own.
    EXPECT_EQ(over.c_str(), buffer);
}

TEST_F(SmartWstring, AppendFormatNeverShowsThroughAnotherCopy) {
    smart_wstring a;
    a.reserve(20);
    ASSERT_TRUE(a.appendFormat(u"abc"));
    smart_wstring b = a;
    ASSERT_EQ(a.useCount(), 2u);
    // The block has free room, but a shares it, so b must move to its own block of the same
    // capacity before writing. Writing in place would overwrite the terminator that a relies on at
    // index 3, which is checked below along with the counts.
    EXPECT_TRUE(b.appendFormat(u"def"));
    EXPECT_EQ(text(a), u"abc");
    EXPECT_EQ(a.c_str()[3], 0);
    EXPECT_EQ(text(b), u"abcdef");
    EXPECT_EQ(a.useCount(), 1u);
    EXPECT_EQ(b.useCount(), 1u);
    EXPECT_EQ(b.capacity(), 20u);
    // Without storage of its own the shared string cannot be changed.
    smart_wstring c = a;
    TrackedAllocFailure failing;
    EXPECT_FALSE(c.appendFormat(u"x"));
    EXPECT_EQ(text(a), u"abc");
    EXPECT_EQ(text(c), u"abc");
}

TEST_F(SmartWstring, ToBoolAndToFloat) {
    struct Case {
        const char16_t* units;
        bool value;
    };
    // Leading blanks are not skipped here, so " 1" is false, unlike toFloat below, which accepts a
    // blank in front of its number.
    const Case cases[] = {{u"1", true}, {u"T", true}, {u"true", true}, {u"0", false},
                          {u"false", false}, {u"", false}, {u" 1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(wide(c.units).toBool(), c.value);
    }
    // Parsing takes the exponent and stops at the first unit that does not belong: 2.5e1 is 25 and
    // the x is ignored. Text with no number, like a null pointer, gives 0.
    EXPECT_EQ(wide(u" 2.5e1x").toFloat(), 25.0f);
    EXPECT_EQ(wide(u"none").toFloat(), 0.0f);
    EXPECT_EQ(wcsToFloat(u"-0.125"), -0.125f);
    EXPECT_EQ(wcsToFloat(nullptr), 0.0f);
}

TEST_F(SmartWstring, ClearTextBlanksOnlyThisCopy) {
    smart_wstring a = wide(u"shared heap text");
    smart_wstring b = a;
    // The block is shared, so b gets a blank one of its own with the same capacity of 16, and a
    // keeps both its text and the sole reference to the old block.
    EXPECT_TRUE(b.clearText());
    EXPECT_EQ(b.length(), 0u);
    EXPECT_EQ(b.capacity(), 16u);
    EXPECT_EQ(text(a), u"shared heap text");
    EXPECT_EQ(a.useCount(), 1u);
    EXPECT_TRUE(a.clearText());
    EXPECT_EQ(a.capacity(), 16u);
    // Reads all 17 units, terminator included: clearing has to wipe the stored text and not merely
    // set the length to zero.
    for (std::uint32_t i = 0; i <= 16; ++i) EXPECT_EQ(a.c_str()[i], 0);

    char16_t buffer[4] = {u'a', u'b', 0, u'z'};
    smart_wstring over = smart_wstring::borrow(buffer, 4);
    EXPECT_TRUE(over.clearText());
    // The z stood behind the old terminator, so a zero here shows that the whole borrowed buffer
    // is wiped and not just the visible text.
    EXPECT_EQ(buffer[3], 0);
    // A constant text is let go of, never written.
    static const char16_t constant[] = u"constant";
    smart_wstring c = smart_wstring::borrow(constant);
    EXPECT_TRUE(c.clearText());
    EXPECT_EQ(c.length(), 0u);
    EXPECT_EQ(constant[0], u'c');
}

TEST_F(SmartWstring, CompareAndSearch) {
    // When one text is the start of the other, the result is the other length minus this one:
    // "abc" against "ab" gives 2 - 3 = -1, and "ab" against "abcd" gives 4 - 2 = 2. The longer
    // text thus compares as negative, the reverse of strcmp. Texts of equal length give -1, 0 or 1
    // by their first differing unit.
    EXPECT_EQ(wide(u"abc").compare(wide(u"ab")), -1);
    EXPECT_EQ(wide(u"ab").compare(wide(u"abcd")), 2);
    EXPECT_EQ(wide(u"abd").compare(wide(u"abc")), 1);
    EXPECT_EQ(wide(u"abc").compare(wide(u"abd")), -1);
    EXPECT_EQ(wide(u"abc").compare(wide(u"abc")), 0);
    EXPECT_EQ(wide(u"\uFFFF").compare(wide(u"a")), 1);  // unsigned units

    smart_wstring abc = wide(u"abc");
    EXPECT_EQ(abc.find(u'c', 0), 2u);
    EXPECT_EQ(abc.find(wide(u"c"), 0), 2u);
    // A miss is reported as the length of the text, here 3, and a start past the end gives the
    // same. Callers must compare with length() and not with a negative or maximum value. An empty
    // needle is found at the start position itself.
    EXPECT_EQ(abc.find(u'x', 0), 3u);
    EXPECT_EQ(abc.find(u'a', 5), 3u);
    EXPECT_EQ(abc.find(wide(u""), 1), 1u);
    EXPECT_EQ(abc.find(wide(u"abcd"), 0), 3u);
    EXPECT_EQ(abc.find(wide(u"bc"), 2), 3u);
    EXPECT_EQ(wide(u"abcbc").find(wide(u"bc"), 2), 3u);

    smart_wstring nested = wide(u"(a(b)c)d)");
    // The search begins on the opening unit and counts nesting. From 0 the inner pair closes at 4
    // and the outer one at 6; from 2 only the inner pair is followed, giving 4. Quotes open and
    // close with the same unit, so they cannot nest and the next quote ends the stretch.
    EXPECT_EQ(nested.findClosing(u')', 0), 6u);
    EXPECT_EQ(nested.findClosing(u')', 2), 4u);
    EXPECT_EQ(wide(u"\"ab\"c\"").findClosing(u'"', 0), 3u);
    EXPECT_EQ(wide(u"(ab").findClosing(u')', 0), 3u);
    EXPECT_EQ(nested.findClosing(u')', 9), 9u);

    smart_wstring s = wide(u"key = value");
    EXPECT_EQ(s.findFirstOf(wide(u" ="), 0), 3u);
    // No unit belongs to an empty set, so findFirstOf misses and returns the length, 11, while
    // findFirstNotOf below stops at its start position. A start of 12 lies past the end and also
    // comes back as 11.
    EXPECT_EQ(s.findFirstOf(wide(u""), 0), 11u);
    EXPECT_EQ(s.findFirstOf(wide(u"x"), 0), 11u);
    EXPECT_EQ(s.findFirstNotOf(wide(u" ="), 3), 6u);
    EXPECT_EQ(s.findFirstNotOf(wide(u""), 2), 2u);
    EXPECT_EQ(s.findFirstNotOf(wide(u"key =valu"), 0), 11u);
    EXPECT_EQ(s.findFirstNotOf(wide(u""), 12), 11u);
}

TEST_F(SmartWstring, SubstrDoesNotClip) {
    smart_wstring abc = wide(u"abc");
    // The second argument is an end index, not a count: 1 to 3 gives two units. An end beyond the
    // length, or before the start, gives an empty string instead of a shortened one.
    EXPECT_EQ(text(abc.substr(1, 3)), u"bc");
    EXPECT_EQ(abc.substr(1, 9).length(), 0u);
    EXPECT_EQ(abc.substr(2, 1).length(), 0u);
    EXPECT_EQ(text(abc.substr(0, 3)), u"abc");
    EXPECT_EQ(smart_wstring().substr(0, 0).length(), 0u);
    RecordingManager manager;
    smart_wstring managed;
    managed.reserve(12, &manager);
    ASSERT_TRUE(managed.appendFormat(u"managed text"));
    // Ten units are too many for the record, so the piece needs a block, and it takes that from
    // the manager of its source. This differs from concatenation, which leaves the manager alone.
    smart_wstring cut = managed.substr(0, 10);
    EXPECT_EQ(cut.mode(), smart_wstring::Managed);
    EXPECT_EQ(cut.manager(), &manager);
    EXPECT_EQ(text(cut), u"managed te");
}

TEST_F(SmartWstring, MatchesInPlainModes) {
    smart_wstring s = wide(u"red car");
    // Mode 0 demands equal texts and mode 2 accepts the query anywhere inside, so an empty query
    // matches any text there. The modes listed in the loop below are refused even when both texts
    // are identical.
    EXPECT_TRUE(s.matches(wide(u"red car"), 0));
    EXPECT_FALSE(s.matches(wide(u"red"), 0));
    EXPECT_TRUE(s.matches(wide(u"d c"), 2));
    EXPECT_FALSE(s.matches(wide(u"blue"), 2));
    EXPECT_TRUE(s.matches(wide(u""), 2));
    EXPECT_TRUE(smart_wstring().matches(smart_wstring(), 2));
    for (int mode : {1, 3, 4, 5, 7, -1}) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(s.matches(wide(u"red car"), mode));
    }
}

TEST_F(SmartWstring, MatchesSearchExpressions) {
    struct Case {
        const char16_t* text;
        const char16_t* query;
        bool result;
    };
    // A bare or quoted term must occur in the text, a term after a minus must not, and a term
    // after an equals sign must be the whole text. Equals terms are alternatives: ="red car" =bus
    // passes because one of them fits, but =red =car fails because neither does. A bare term that
    // is found does not make up for that, so red =car fails too.
    const Case cases[] = {
        {u"red car", u"car -blue", true},
        {u"red car", u"car -red", false},
        {u"red car", u"\"red car\"", true},
        {u"red car", u"=car", false},
        {u"red car", u"", true},
        {u"car", u"=car", true},
        {u"red car", u"=\"red car\"", true},
        {u"red car", u"=\"red car\" =bus", true},
        {u"red car", u"=red =car", false},
        {u"red car", u"red =car", false},
        {u"red car", u"-\"red car\"", false},
        {u"red car", u"car -\"blue car\"", true},
        {u"red car", u"+car", true},
        {u"red car", u"car-red", false},     // a word runs to the next space
        {u"red car", u"\"car", false},       // no closing quote: one plain stretch
        {u"a   b", u"   ", true},            // no terms: the query must occur
        {u"red car", u"- = +", false},       // no terms, and the query is not in the text
        {u"red car", u"ca\"red\"", true},    // the stretch loses its last unit
        {u"red car", u"cart\"red\"", true},  // ... so "car" is required, not "cart"
        {u"red car", u"x \"\"", false},      // the empty phrase is found, "x" is not
        {u"red car", u"\"\"", true},
        {u"red car", u"\"red\"\"car\"", true},
        {u"red car", u"\"red\" -\"bus\" =\"red car\"", true},
        {u"red car", u"\"red\" -\"car\"", false},
    };
    for (const Case& c : cases) {
        // Builds the trace label by narrowing each unit to a char, which keeps the text intact
        // only while the queries in the table are plain ASCII.
        SCOPED_TRACE(std::string(c.query, c.query + std::char_traits<char16_t>::length(c.query)));
        EXPECT_EQ(wide(c.text).matches(wide(c.query), 6), c.result);
    }
}

TEST_F(SmartWstring, WritesTheSerialisedForm) {
    std::array<std::uint8_t, 16> bytes{};
    BitWriter writer(bytes.data(), 16);
    EXPECT_TRUE(wide(u"Hi").writeTo(writer));
    // The form is a four-byte count followed by two bytes per unit, high byte first and without a
    // terminator: 4 + 2 * 2 = 8 bytes.
    EXPECT_EQ(writer.bytePosition(), 8u);
    const std::array<std::uint8_t, 8> expected = {0, 0, 0, 2, 0, 0x48, 0, 0x69};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));

    BitWriter small(bytes.data(), 7);
    EXPECT_FALSE(wide(u"Hi").writeTo(small));
    // The count and the first unit fit in seven bytes but the second does not, so writing stops at
    // 6. A failed write leaves its partial output behind, and the caller has to discard it.
    EXPECT_EQ(small.bytePosition(), 6u);
    BitWriter tiny(bytes.data(), 3);
    EXPECT_FALSE(wide(u"Hi").writeTo(tiny));
    BitWriter exact(bytes.data(), 4);
    EXPECT_TRUE(smart_wstring().writeTo(exact));
}

TEST_F(SmartWstring, ReadsTheSerialisedForm) {
    const std::array<std::uint8_t, 8> bytes = {0, 0, 0, 2, 0, 0x48, 0, 0x69};
    BitReader reader(bytes.data(), 8);
    smart_wstring s = wide(u"previous text");
    EXPECT_TRUE(s.readFrom(reader));
    EXPECT_EQ(text(s), u"Hi");
    EXPECT_EQ(s.length(), 2u);
    EXPECT_EQ(reader.bytesLeft(), 0u);

    const std::array<std::uint8_t, 4> none = {0, 0, 0, 0};
    BitReader empty(none.data(), 4);
    EXPECT_TRUE(s.readFrom(empty));
    EXPECT_EQ(s.length(), 0u);

    BitReader shortCount(bytes.data(), 3);
    s = wide(u"kept");
    // Three bytes cannot hold the count. The read fails before the string is touched, so the old
    // text stays.
    EXPECT_FALSE(s.readFrom(shortCount));
    EXPECT_EQ(text(s), u"kept");
}

TEST_F(SmartWstring, RefusesACountLargerThanTheDataLeft) {
    struct Case {
        std::uint32_t count;
        std::uint32_t unitBytes;
    };
    const Case cases[] = {
        {3, 4},           // one unit short
        {2, 3},           // half a unit short
        {0xFFFFFFFF, 8},  // a count that wraps 16 bits
        {0x00010001, 8},  // 65537 would be taken as 1
        {65536, 131072},  // enough bytes, but beyond the length field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The data is filled with a nonzero byte, so if a bad count were accepted the units read
        // would differ visibly from the old text.
        std::vector<std::uint8_t> bytes(4 + c.unitBytes, 0x41);
        bigEndian::store32(bytes.data(), c.count);
        BitReader reader(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        smart_wstring s = wide(u"unchanged");
        // The starting text is itself long enough for a heap block, so the counters are cleared
        // after it is built. Zero allocations then show that the count is checked against the data
        // before any storage is requested.
        trackedAllocHook::reset();
        EXPECT_FALSE(s.readFrom(reader));
        EXPECT_EQ(text(s), u"unchanged");
        EXPECT_EQ(allocations(), 0u);
    }
    // The largest count that fits the field and the data is read.
    std::vector<std::uint8_t> bytes(4 + 131070, 0);
    // The count bytes become 00 00 FF FF, that is 65535, which matches the 131070 bytes of unit
    // data exactly.
    bytes[2] = 0xFF;
    bytes[3] = 0xFF;
    BitReader reader(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    smart_wstring s;
    EXPECT_TRUE(s.readFrom(reader));
    EXPECT_EQ(s.length(), 65535u);
}

TEST_F(SmartWstring, ReadWithoutStorageGivesTheEmptyString) {
    std::vector<std::uint8_t> bytes(4 + 20, 0x20);
    bytes[0] = bytes[1] = bytes[2] = 0;
    bytes[3] = 10;
    BitReader reader(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    smart_wstring s = wide(u"old");
    TrackedAllocFailure failing;
    // The count of 10 is valid and its 20 bytes are present, so the read gets as far as asking for
    // a block. Failing at that point costs the old text, unlike a bad count, which leaves it in
    // place.
    EXPECT_FALSE(s.readFrom(reader));
    EXPECT_EQ(s.length(), 0u);
}

TEST_F(SmartWstring, SerialisedFormRoundTrips) {
    std::u16string thousand(1000, u'\u00E9');
    // The lengths fall on both sides of the inline limit, and the surrogate pair and U+FFFF check
    // that units pass through as they are, without being validated or replaced.
    const std::u16string texts[] = {u"", u"x", u"abcdef", u"abcdefg", u"\U0001F600 \uFFFF x", thousand};
    for (const std::u16string& t : texts) {
        SCOPED_TRACE(t.size());
        // Sized to the exact serialised length, so bytesLeft() being zero after the write proves
        // that nothing beyond the count and the units was produced.
        std::vector<std::uint8_t> bytes(4 + 2 * t.size());
        BitWriter writer(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        smart_wstring original = smart_wstring::fromText(t.data(), static_cast<std::uint32_t>(t.size()));
        ASSERT_TRUE(original.writeTo(writer));
        EXPECT_EQ(writer.bytesLeft(), 0u);
        BitReader reader(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        smart_wstring back;
        ASSERT_TRUE(back.readFrom(reader));
        EXPECT_EQ(text(back), t);
        EXPECT_EQ(back.compare(original), 0);
    }
}

// ---- Out of memory -----------------------------------------------------------

smart_wstring inlineUnits() { return wide(u"short"); }
smart_wstring heapUnits() { return wide(u"heap units of twenty"); }
// Empty when its own allocation fails.
smart_wstring heapWithRoom() {
    smart_wstring s;
    s.reserve(30);
    // The capacity is compared because it shows whether the block was obtained; without it the
    // string would still be Inline, with too little room for the text.
    if (s.capacity() != 30 || !s.appendFormat(u"room for more")) return {};
    return s;
}
smart_wstring borrowedUnits() { return smart_wstring::borrow(u"borrowed units"); }
smart_wstring nothing() { return {}; }

TEST_F(SmartWstring, EditsWithoutMemoryLeaveTheTextAsItWas) {
    using Edit = stringsweep::Edit<smart_wstring>;
    const std::vector<Edit> edits = {
        {"+=", inlineUnits, u"short",
         [](smart_wstring& s) {
             s += smart_wstring::borrow(u" and a longer tail");
             // += returns no success flag, so the edit counts as done when the length has moved
             // away from the 5 units of "short". The next entry does the same with the 14 units of
             // its constant.
             return s.length() != 5;
         },
         u"short and a longer tail"},
        {"+= to a constant", borrowedUnits, u"borrowed units",
         [](smart_wstring& s) {
             s += smart_wstring::borrow(u"!");
             return s.length() != 14;
         },
         u"borrowed units!"},
        {"appendFormat", heapWithRoom, u"room for more",
         [](smart_wstring& s) { return s.appendFormat(u" %d %S", 42, "narrow"); }, u"room for more 42 narrow"},
    };
    stringsweep::sweepEdits(edits);
}

TEST_F(SmartWstring, BuildsWithoutMemoryAreEmpty) {
    using Build = stringsweep::Build<smart_wstring>;
    // Apart from the read, each operation returns its string directly, so failure can only be seen
    // as an empty result. The expected texts are all longer than six units, since a shorter one
    // would be built inline and would not need the allocation under test.
    const std::vector<Build> builds = {
        {"fromUtf8", nothing, u"",
         [](const smart_wstring&) { return smart_wstring::fromUtf8("UTF-8 text: \xC3\xA4 \xE2\x82\xAC"); },
         u"UTF-8 text: \u00e4 \u20ac"},
        {"fromText", nothing, u"",
         [](const smart_wstring&) { return smart_wstring::fromText(u"sixteen units...", 16); }, u"sixteen units..."},
        {"fromFloat", nothing, u"",
         [](const smart_wstring&) { return smart_wstring::fromFloat(1234567.5f, 3, ','); }, u"1234567,500"},
        {"copy of a constant", borrowedUnits, u"borrowed units",
         [](const smart_wstring& s) { return smart_wstring(s); }, u"borrowed units"},
        {"substr", heapUnits, u"heap units of twenty", [](const smart_wstring& s) { return s.substr(5, 19); },
         u"units of twent"},
        {"+", heapUnits, u"heap units of twenty",
         [](const smart_wstring& s) { return s + smart_wstring::borrow(u"!"); }, u"heap units of twenty!"},
        {"+ of an empty right", borrowedUnits, u"borrowed units",
         [](const smart_wstring& s) { return s + smart_wstring(); }, u"borrowed units"},
        {"readFrom", nothing, u"",
         [](const smart_wstring&) {
             // A count of 8 and eight units, 4 + 16 = 20 bytes, so the read itself is valid and
             // needs a block for "read bac".
             const std::uint8_t bytes[] = {0, 0, 0, 8, 0, 'r', 0, 'e', 0, 'a', 0, 'd', 0, ' ', 0, 'b', 0, 'a', 0, 'c'};
             BitReader reader(bytes, sizeof bytes);
             smart_wstring s = wide(u"old");
             // readFrom reports failure through its return value, which is turned into an empty
             // string here to fit the form the other builds share.
             return s.readFrom(reader) ? s : smart_wstring();
         },
         u"read bac"},
    };
    stringsweep::sweepBuilds(builds);
}

}  // namespace
