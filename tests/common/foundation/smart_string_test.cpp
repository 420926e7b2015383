/*
 * Checks where smart_string keeps its text and when it asks for memory. A text lives inside the
 * object, in a counted heap block, in a counted block from a MemoryManager or in a caller's
 * buffer, and the tests move strings between these modes by reserving, appending, copying, moving
 * and concatenating. Heap requests are watched through trackedAllocHook, managed ones through a
 * RecordingManager or a HeapBuffer over a local array. While a TrackedAllocFailure object is in
 * scope, heap requests are refused. The last two tests pass tables of operations to stringsweep.
 */
#include "common/foundation/smart_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/string_sweep.h"
#include "common/foundation/tracked_memory_testing.h"
#include "support/recording_memory_manager.h"

namespace {

// Uses length() and not the terminator to find the end, so a wrong length shows in a comparison
// even where the terminator is in place.
std::string text(const smart_string& s) {
    return std::string(s.c_str(), s.length());
}

using testsupport::RecordingManager;

// The hook keeps its counters in static state, so they are reset on both sides of each test.
// Without that, a count such as allocations() would include blocks of an earlier test.
class SmartString : public ::testing::Test {
protected:
    void SetUp() override { trackedAllocHook::reset(); }
    void TearDown() override { trackedAllocHook::reset(); }
    static std::uint64_t allocations() { return trackedAllocHook::counts().allocations; }
    static std::uint64_t frees() { return trackedAllocHook::counts().frees; }
};

TEST_F(SmartString, EmptyStringIsAllZero) {
    smart_string s;
    std::array<unsigned char, 16> bytes{};
    // Compares the raw bytes, since the rule concerns the representation itself: mode, length and
    // text of an empty string are all stored as zero.
    std::memcpy(bytes.data(), &s, 16);
    EXPECT_EQ(bytes, (std::array<unsigned char, 16>{}));
    EXPECT_EQ(s.mode(), smart_string::Inline);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.length(), 0u);
}

// A heap block holds the text, its terminator and 4 further bytes, so 14 characters ask for 14 + 1
// + 4 = 19. A blockSize of 0 in the table means that no allocation may happen.
TEST_F(SmartString, InlineUpTo13CharactersHeapFrom14) {
    struct Case {
        const char* text;
        smart_string::Mode mode;
        std::size_t blockSize;
    };
    const Case cases[] = {
        {"a", smart_string::Inline, 0},
        {"abcdefghijklm", smart_string::Inline, 0},
        {"abcdefghijklmn", smart_string::Heap, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        trackedAllocHook::reset();
        {
            // The string lives in an inner scope so that its destructor has run before frees() is
            // read below.
            smart_string s = smart_string::fromText(c.text, std::strlen(c.text));
            EXPECT_EQ(s.mode(), c.mode);
            EXPECT_EQ(text(s), c.text);
            EXPECT_EQ(s.c_str()[s.length()], '\0');
            if (c.blockSize != 0) {
                // The hook reports the source name and line passed along with the request. They
                // are compared as fixed values, so changing them in the string class means
                // changing them here too.
                auto call = trackedAllocHook::lastAlloc();
                EXPECT_STREQ(call.source, "src/common/share/rule_engine/smartmptr");
                EXPECT_EQ(call.line, 167);
                EXPECT_EQ(call.size, c.blockSize);
                EXPECT_EQ(call.alignment, 8u);
                EXPECT_EQ(s.useCount(), 1u);
            } else {
                EXPECT_EQ(allocations(), 0u);
                // The 13th character is terminated by the mode byte itself.
                EXPECT_EQ(reinterpret_cast<const char*>(&s), s.c_str());
            }
        }
        EXPECT_EQ(frees(), c.blockSize != 0 ? 1u : 0u);
        if (c.blockSize != 0) {
            EXPECT_STREQ(trackedAllocHook::lastFree().source, "src/common/share/rule_engine/smartmptr");
            EXPECT_EQ(trackedAllocHook::lastFree().line, 147);
        }
    }
}

TEST_F(SmartString, CopiesShareHeapBlockAndFreeItOnce) {
    {
        // The optional allows the first holder to be destroyed before its copy. After a.reset()
        // the count falls from 2 to 1 and b can still read the text, so the block goes with its
        // last holder and not with its creator.
        std::optional<smart_string> a = smart_string::fromText("a text of twenty ch", 19);
        smart_string b(*a);
        EXPECT_EQ(a->c_str(), b.c_str());
        EXPECT_EQ(a->useCount(), 2u);
        {
            smart_string c;
            c = b;
            EXPECT_EQ(a->useCount(), 3u);
        }
        EXPECT_EQ(a->useCount(), 2u);
        a.reset();
        EXPECT_EQ(text(b), "a text of twenty ch");
        EXPECT_EQ(b.useCount(), 1u);
        EXPECT_EQ(frees(), 0u);
    }
    EXPECT_EQ(allocations(), 1u);
    EXPECT_EQ(frees(), 1u);
}

// The block has two holders, a and b. Self-assignment must neither drop the block before taking it
// again nor count it twice, so the count stays 2 after the copy assignment and after the move
// assignment.
TEST_F(SmartString, SelfAssignmentKeepsTextAndCount) {
    smart_string a = smart_string::fromText("shared heap text!", 17);
    smart_string b(a);
    smart_string& alias = a;
    a = alias;
    EXPECT_EQ(text(a), "shared heap text!");
    EXPECT_EQ(a.useCount(), 2u);
    a = std::move(alias);
    EXPECT_EQ(text(a), "shared heap text!");
    EXPECT_EQ(a.useCount(), 2u);
}

// A copy has to outlive the buffer its source borrows, so it takes the text into storage of its
// own: Inline for 5 characters, Heap for more than 13. Construction and assignment are both
// covered.
TEST_F(SmartString, CopyOfBorrowedOwnsItsText) {
    struct Case {
        const char* text;
        smart_string::Mode copyMode;
    };
    const Case cases[] = {
        {"short", smart_string::Inline},
        {"a borrowed text longer than 13", smart_string::Heap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[64];
        smart_string b = smart_string::borrow(buffer, sizeof buffer);
        ASSERT_TRUE(b.append(c.text, std::strlen(c.text)));
        EXPECT_EQ(b.mode(), smart_string::Borrowed);
        smart_string copy(b);
        smart_string assigned;
        assigned = b;
        // If either copy still pointed into the buffer, these characters would show up in its
        // text.
        std::memset(buffer, 'x', sizeof buffer - 1);
        EXPECT_EQ(copy.mode(), c.copyMode);
        EXPECT_EQ(text(copy), c.text);
        EXPECT_EQ(text(assigned), c.text);
    }
}

// The constant has 23 characters, too many for Inline, so the copy needs a block. When that is
// refused the copy is an empty Inline string; it does not fall back to pointing at the constant.
TEST_F(SmartString, CopyOfBorrowedFailsToEmpty) {
    smart_string b = smart_string::borrow("a constant text over 13");
    TrackedAllocFailure failing;
    smart_string copy(b);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.mode(), smart_string::Inline);
}

// A buffer of 1024 bytes gives room for 1023 characters, as one byte is kept for the terminator.
// Borrowing a writable buffer discards what it held by writing a terminator at its start.
TEST_F(SmartString, BorrowedBufferTakesAppendsUntilFull) {
    std::vector<char> buffer(1024, '#');
    smart_string s = smart_string::borrow(buffer.data(), 1024);
    EXPECT_EQ(s.capacity(), 1023u);
    EXPECT_EQ(buffer[0], '\0');
    for (int i = 0; i < 1023; ++i) ASSERT_TRUE(s.append("a", 1));
    EXPECT_EQ(s.mode(), smart_string::Borrowed);
    EXPECT_EQ(s.c_str(), buffer.data());
    EXPECT_EQ(allocations(), 0u);
    // Taken while the buffer is exactly full. The 1024th character moves the text to the heap, and
    // the caller's buffer must stay unchanged to the last byte.
    std::vector<char> before = buffer;
    ASSERT_TRUE(s.append("b", 1));
    EXPECT_EQ(s.mode(), smart_string::Heap);
    EXPECT_EQ(s.length(), 1024u);
    EXPECT_EQ(s.c_str()[1023], 'b');
    EXPECT_EQ(buffer, before);
}

// A borrowed constant reports capacity 0, so a non-empty append has to move the text before
// writing. With "!" it has 9 characters and goes Inline; 8 more make 17 and need a heap block.
// Appending nothing succeeds without a move.
TEST_F(SmartString, BorrowedConstantIsNeverWritten) {
    static const char constant[] = "constant";
    smart_string s = smart_string::borrow(constant);
    EXPECT_EQ(s.mode(), smart_string::Borrowed);
    EXPECT_EQ(s.capacity(), 0u);
    EXPECT_EQ(s.length(), 8u);
    EXPECT_TRUE(s.append("", 0));
    EXPECT_TRUE(s.append("!", 1));
    EXPECT_STREQ(constant, "constant");
    EXPECT_EQ(text(s), "constant!");
    EXPECT_EQ(s.mode(), smart_string::Inline);
    EXPECT_TRUE(s.append("and more", 8));
    EXPECT_EQ(s.mode(), smart_string::Heap);
    EXPECT_EQ(text(s), "constant!and more");
}

// Managed blocks cost 13 bytes beyond the text and heap blocks 5: room for 14 asks the manager for
// 27 bytes, room for 100 asks the heap for 105. Up to 13 characters need no block, so the manager
// is not asked at all.
TEST_F(SmartString, ReserveGivesRoomPerMode) {
    RecordingManager manager;
    smart_string s;
    s.reserve(13, &manager);
    EXPECT_EQ(s.mode(), smart_string::Inline);
    EXPECT_TRUE(manager.sizes.empty());
    s.reserve(14, &manager);
    EXPECT_EQ(s.mode(), smart_string::Managed);
    EXPECT_EQ(s.capacity(), 14u);
    EXPECT_EQ(s.manager(), &manager);
    ASSERT_EQ(manager.sizes.size(), 1u);
    EXPECT_EQ(manager.sizes[0], 27u);
    // Releasing gives the block back and returns the string to its empty state, so the next
    // reserve chooses its mode afresh.
    s.release();
    EXPECT_EQ(manager.releases, 1);
    s.reserve(100);
    EXPECT_EQ(s.mode(), smart_string::Heap);
    EXPECT_EQ(trackedAllocHook::lastAlloc().size, 105u);
    s.release();
    {
        TrackedAllocFailure failing;
        s.reserve(100);
    }
    // A refused reserve must leave the plain empty string behind, with no mode or capacity set for
    // a block that was never obtained.
    std::array<unsigned char, 16> bytes{};
    std::memcpy(bytes.data(), &s, 16);
    EXPECT_EQ(bytes, (std::array<unsigned char, 16>{}));
    // One more than the longest text allowed, so the request is dropped without an allocation. The
    // count of 1 comes from the successful reserve(100), because the manager's block does not pass
    // through the hook.
    s.reserve(65536);
    EXPECT_EQ(s.mode(), smart_string::Inline);
    EXPECT_EQ(allocations(), 1u);
}

// Shows the layout of a managed block: the manager's address at the start, the text at offset 12
// and a terminator after it. Twenty characters therefore use 12 + 20 + 1 = 33 bytes of the arena.
TEST_F(SmartString, ManagedBlocksComeFromHeapBuffer) {
    std::array<std::uint8_t, 256> arena{};
    HeapBuffer buffer(arena.data(), arena.size(), 0);
    {
        smart_string s = smart_string::fromText("managed text, 20 chr", 20, &buffer);
        EXPECT_EQ(s.mode(), smart_string::Managed);
        EXPECT_EQ(buffer.used(), 33u);
        MemoryManager* recorded;
        std::memcpy(&recorded, arena.data(), sizeof recorded);
        EXPECT_EQ(recorded, &buffer);
        EXPECT_EQ(s.c_str(), reinterpret_cast<const char*>(arena.data()) + 12);
        // A second piece lands unaligned; copies still share it.
        smart_string t = smart_string::fromText("odd-sized managed", 17, &buffer);
        smart_string u(t);
        EXPECT_EQ(t.useCount(), 2u);
        EXPECT_EQ(text(u), "odd-sized managed");
        // Growth stays in the arena; the old piece is left behind.
        ASSERT_TRUE(s.append("++", 2));
        EXPECT_EQ(s.mode(), smart_string::Managed);
        // The pieces for 20, 17 and 22 characters, each with its 13 extra bytes. The first one
        // still counts, although s has left it.
        EXPECT_EQ(buffer.used(), 33u + 30u + 35u);
        EXPECT_EQ(text(s), "managed text, 20 chr++");
    }
    EXPECT_EQ(allocations(), 0u);
}

// Three strings hold the block, and the manager sees a single release when the last of them goes.
// The manager must outlive its strings, hence the inner scope.
TEST_F(SmartString, ManagedStorageFreedOnceThroughItsManager) {
    RecordingManager manager;
    {
        smart_string a = smart_string::fromText("managed and shared", 18, &manager);
        smart_string b = a;
        smart_string c;
        c = b;
        EXPECT_EQ(a.useCount(), 3u);
    }
    EXPECT_EQ(manager.releases, 1);
}

// The step is added to the old capacity and then used up. The first append fits and leaves it
// pending; the second needs 26 characters where 20 fit, so the capacity becomes 20 + 100 = 120 and
// the step returns to 0. The next growth, to 26 + 95 = 121 characters, gets exactly the room it
// needs.
TEST_F(SmartString, GrowthFollowsGrowStepOnce) {
    smart_string s;
    s.reserve(20);
    s.setGrowStep(100);
    ASSERT_TRUE(s.append("0123456789", 10));
    EXPECT_EQ(s.capacity(), 20u);
    ASSERT_TRUE(s.append("0123456789abcdef", 16));
    EXPECT_EQ(s.capacity(), 120u);
    EXPECT_EQ(s.growStep(), 0u);
    std::string big(95, 'x');
    ASSERT_TRUE(s.append(big.c_str(), 95));
    EXPECT_EQ(s.capacity(), 121u);
    // A step on an Inline string has no effect.
    smart_string t = smart_string::fromText("abc", 3);
    t.setGrowStep(1024);
    ASSERT_TRUE(t.append("0123456789abcdef", 16));
    EXPECT_EQ(t.capacity(), 19u);
}

// The full step would give 65000 + 1024 = 66024, above the longest text allowed. The capacity
// stops at 65535 and the append still succeeds.
TEST_F(SmartString, GrowStepClampedAtLimit) {
    smart_string s;
    s.reserve(65000);
    std::string big(65000, 'y');
    ASSERT_TRUE(s.append(big.c_str(), 65000));
    s.setGrowStep(1024);
    ASSERT_TRUE(s.append("z", 1));
    EXPECT_EQ(s.capacity(), 65535u);
    EXPECT_EQ(s.length(), 65001u);
}

// Text that would pass the limit is refused whole, never cut. Here append and grow return false, +
// gives an empty string, and += leaves the left side alone and returns its old value. Growing by 0
// succeeds even at the limit.
TEST_F(SmartString, TextNeverExceeds65535) {
    std::string big(65535, 'q');
    smart_string s = smart_string::fromText(big.c_str(), 65535);
    ASSERT_EQ(s.length(), 65535u);
    EXPECT_FALSE(s.append("!", 1));
    EXPECT_EQ(s.length(), 65535u);
    EXPECT_FALSE(s.grow(1));
    EXPECT_TRUE(s.grow(0));
    smart_string one = smart_string::fromText("!", 1);
    EXPECT_TRUE((s + one).empty());
    EXPECT_TRUE((one + s).empty());
    smart_string kept = (s += one);
    EXPECT_EQ(s.length(), 65535u);
    EXPECT_EQ(kept.length(), 65535u);
    std::string over(65536, 'o');
    EXPECT_TRUE(smart_string::fromText(over.c_str(), 65536).empty());
    EXPECT_TRUE(smart_string::borrow(over.c_str()).empty());
}

// The left operand alone decides which manager supplies the result's block, so swapping the
// operands changes the mode from Managed to Heap. A sum that fits Inline needs no block from
// either.
TEST_F(SmartString, OperatorPlusFollowsTheLeftManager) {
    RecordingManager manager;
    smart_string managed = smart_string::fromText("left operand text", 17, &manager);
    smart_string heap = smart_string::fromText("right operand text", 18);
    smart_string a = managed + heap;
    EXPECT_EQ(a.mode(), smart_string::Managed);
    EXPECT_EQ(a.manager(), &manager);
    EXPECT_EQ(text(a), "left operand textright operand text");
    smart_string b = heap + managed;
    EXPECT_EQ(b.mode(), smart_string::Heap);
    EXPECT_EQ(text(b), "right operand textleft operand text");
    smart_string shortSum = smart_string::fromText("ab", 2) + smart_string::fromText("cd", 2);
    EXPECT_EQ(shortSum.mode(), smart_string::Inline);
    EXPECT_EQ(text(shortSum), "abcd");
}

// With nothing to join, the result is another holder of the existing block. That explains the
// count of 3 after a single allocation.
TEST_F(SmartString, OperatorPlusWithEmptySideSharesTheOther) {
    smart_string heap = smart_string::fromText("a shared heap text", 18);
    smart_string empty;
    smart_string a = empty + heap;
    EXPECT_EQ(a.c_str(), heap.c_str());
    smart_string b = heap + empty;
    EXPECT_EQ(b.c_str(), heap.c_str());
    EXPECT_EQ(heap.useCount(), 3u);
    EXPECT_EQ(allocations(), 1u);
}

// The value returned by += is a copy that shares the new block, so the count is 2. In s += s the
// source is the target's own block, and r holds it too: s has to move to a new block of 34
// characters while r keeps its 17.
TEST_F(SmartString, OperatorPlusEqualsReturnsNewValue) {
    smart_string s = smart_string::fromText("abc", 3);
    smart_string r = (s += smart_string::fromText("defghijklmnopq", 14));
    EXPECT_EQ(text(s), "abcdefghijklmnopq");
    EXPECT_EQ(r.c_str(), s.c_str());
    EXPECT_EQ(s.useCount(), 2u);
    s += s;
    EXPECT_EQ(text(s), "abcdefghijklmnopqabcdefghijklmnopq");
    EXPECT_EQ(text(r), "abcdefghijklmnopq");
}

// Failure has two outcomes: an operation that builds a new string gives an empty one, and an edit
// keeps the text it started from. The operands are made before the failure starts, because the
// second needs a heap block itself.
TEST_F(SmartString, AllocationFailuresKeepOrEmpty) {
    smart_string ten = smart_string::fromText("0123456789", 10);
    smart_string heap = smart_string::fromText("heap text of 17 c", 17);
    TrackedAllocFailure failing;
    EXPECT_TRUE(smart_string::fromText("01234567890123456789", 20).empty());
    EXPECT_FALSE(ten.append("01234567890123456789", 20));
    EXPECT_EQ(text(ten), "0123456789");
    EXPECT_FALSE(ten.grow(20));
    EXPECT_TRUE((heap + ten).empty());
    heap += ten;
    EXPECT_EQ(text(heap), "heap text of 17 c");
    RecordingManager manager;
    manager.failing = true;
    EXPECT_TRUE(smart_string::fromText("01234567890123456789", 20, &manager).empty());
}

// The block has room for the tail, but writing it there would overwrite the terminator b depends
// on. So a moves to a block of its own with the same capacity, 64, and each string ends up as the
// sole holder of its block.
TEST_F(SmartString, AppendToSharedBlockLeavesCopiesAlone) {
    smart_string a;
    a.reserve(64);
    ASSERT_TRUE(a.append("shared text", 11));
    smart_string b = a;
    ASSERT_TRUE(a.append(" + more", 7));
    EXPECT_EQ(text(a), "shared text + more");
    EXPECT_EQ(text(b), "shared text");
    EXPECT_STREQ(b.c_str(), "shared text");
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_EQ(a.capacity(), 64u);
    EXPECT_EQ(a.useCount(), 1u);
    EXPECT_EQ(b.useCount(), 1u);
    // The unshared copy keeps writing in place.
    ASSERT_TRUE(b.append("!", 1));
    EXPECT_EQ(text(b), "shared text!");
    EXPECT_EQ(b.useCount(), 1u);
}

// The source points into the string that is being changed, so its characters must be taken before
// the old storage is given up. Doubling "abcdefgh" gives 16 characters and leaves Inline, while
// appending its last 2 gives 10 and stays there.
TEST_F(SmartString, AppendOfItselfOrItsPart) {
    struct Case {
        const char* start;
        std::uint32_t offset, n;
        const char* expected;
    };
    const Case cases[] = {
        {"abc", 0, 3, "abcabc"},                       // Inline, stays Inline
        {"abcdefgh", 0, 8, "abcdefghabcdefgh"},        // Inline to Heap
        {"abcdefgh", 6, 2, "abcdefghgh"},              // a part
        {"a longer heap text", 2, 6, "a longer heap textlonger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        smart_string s = smart_string::fromText(c.start, std::strlen(c.start));
        ASSERT_TRUE(s.append(s.c_str() + c.offset, c.n));
        EXPECT_EQ(text(s), c.expected);
        smart_string t = smart_string::fromText(c.start, std::strlen(c.start));
        t.append(t);
        EXPECT_EQ(text(t), std::string(c.start) + c.start);
    }
    // Through a borrowed buffer that must move to the heap.
    char buffer[8];
    // Eight bytes hold 7 characters, so the second append, which brings the text to 10, reads its
    // source from the very buffer it is leaving.
    smart_string b = smart_string::borrow(buffer, sizeof buffer);
    ASSERT_TRUE(b.append("abcde", 5));
    ASSERT_TRUE(b.append(b.c_str(), 5));
    EXPECT_EQ(text(b), "abcdeabcde");
}

// A null pointer is refused when a length comes with it. With length 0 there is nothing to read,
// so the call succeeds and changes nothing.
TEST_F(SmartString, AppendOfNullTextFails) {
    smart_string s = smart_string::fromText("abc", 3);
    EXPECT_FALSE(s.append(nullptr, 2));
    EXPECT_TRUE(s.append(nullptr, 0));
    EXPECT_EQ(text(s), "abc");
}

// A heap block changes owner by handing over its pointer, which leaves the source empty and the
// count at 1. A borrowed text cannot be passed on like that, since the buffer belongs to the
// caller and may end first, so even a move copies it.
TEST_F(SmartString, MoveStealsBlocksButCopiesBorrowed) {
    smart_string a = smart_string::fromText("heap text to move", 17);
    const char* p = a.c_str();
    smart_string b(std::move(a));
    EXPECT_EQ(b.c_str(), p);
    EXPECT_EQ(b.useCount(), 1u);
    EXPECT_TRUE(a.empty());
    char buffer[32];
    smart_string borrowed = smart_string::borrow(buffer, sizeof buffer);
    EXPECT_TRUE(borrowed.append("in the buffer", 13));
    smart_string moved(std::move(borrowed));
    EXPECT_NE(moved.c_str(), buffer);
    EXPECT_EQ(text(moved), "in the buffer");
}

using namespace stringsweep::starters;

// ---- Out of memory -----------------------------------------------------------


TEST_F(SmartString, EditsWithoutMemoryLeaveTheStringAsItWas) {
    using Edit = stringsweep::Edit<smart_string>;
    // Each row holds a name, the function that makes the starting string, the text it starts with,
    // the edit and the text after success. The edit returns whether it succeeded, so a failed one
    // can be told from one that did its work.
    const std::vector<Edit> edits = {
        {"append out of Inline", inlineText, "short",
         [](smart_string& s) { return s.append(" and a longer tail", 18); }, "short and a longer tail"},
        {"append into room", heapWithRoom, "room for more",
         [](smart_string& s) { return s.append("!", 1); }, "room for more!"},
        {"append beyond the room", heapText, "heap text of twenty!",
         [](smart_string& s) { return s.append(" and on", 7); }, "heap text of twenty! and on"},
        {"append of its own part", heapText, "heap text of twenty!",
         [](smart_string& s) { return s.append(s.c_str() + 5, 4); }, "heap text of twenty!text"},
        {"append to a constant", borrowedConstant, "a constant text",
         [](smart_string& s) { return s.append("!", 1); }, "a constant text!"},
        {"append into a buffer", borrowedBuffer, "in a borrowed buffer",
         [](smart_string& s) { return s.append("!", 1); }, "in a borrowed buffer!"},
        {"append beyond a buffer", borrowedBuffer, "in a borrowed buffer",
         [](smart_string& s) { return s.append(" that overflows", 15); }, "in a borrowed buffer that overflows"},
        {"append of a string", inlineText, "short",
         [](smart_string& s) {
             // The result of append is not used here; success is read from the length, as "short"
             // has 5 characters.
             s.append(smart_string::borrow(" plus a borrowed text"));
             return s.length() != 5;
         },
         "short plus a borrowed text"},
        {"+=", heapText, "heap text of twenty!",
         [](smart_string& s) {
             // The operator returns a string and no success flag, so a length other than the
             // starting 20 shows that the text was added.
             s += smart_string::borrow(" more");
             return s.length() != 20;
         },
         "heap text of twenty! more"},
        {"grow", inlineText, "short", [](smart_string& s) { return s.grow(30) && s.capacity() >= 35; }, "short"},
        {"reserve", [] { return smart_string(); }, "",
         [](smart_string& s) {
             // There is no return value to test, so the capacity tells whether the room was
             // obtained.
             s.reserve(100);
             return s.capacity() == 100;
         },
         ""},
    };
    stringsweep::sweepEdits(edits);
}

TEST_F(SmartString, BuildsWithoutMemoryAreEmpty) {
    using Build = stringsweep::Build<smart_string>;
    // The rows are laid out like those of the edits, but the operation leaves its source alone and
    // returns a new string. The borrowed sources are longer than 13 characters, so an owned result
    // needs a block.
    const std::vector<Build> builds = {
        {"fromText", [] { return smart_string(); }, "",
         [](const smart_string&) { return smart_string::fromText("twenty characters..", 19); }, "twenty characters.."},
        {"copy of a constant", borrowedConstant, "a constant text",
         [](const smart_string& s) { return smart_string(s); }, "a constant text"},
        {"assignment of a buffer", borrowedBuffer, "in a borrowed buffer",
         [](const smart_string& s) {
             // The target starts with a text of its own, so a failed assignment that left "short"
             // in place would be noticed.
             smart_string copy = inlineText();
             copy = s;
             return copy;
         },
         "in a borrowed buffer"},
        {"+", heapText, "heap text of twenty!",
         [](const smart_string& s) { return s + smart_string::borrow("+tail"); }, "heap text of twenty!+tail"},
        {"+ of an empty left", [] { return smart_string(); }, "",
         [](const smart_string& s) { return s + smart_string::borrow("a constant right side"); },
         "a constant right side"},
    };
    stringsweep::sweepBuilds(builds);
}

}  // namespace
