// The task module's utilities: fragment gaps taken out again (sizes against
// the metadata stream's fragmentedSize, data against insertFragmentGaps,
// overlapping buffers), and 16-bit text as UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/share/vcd/metadata/fragment_gaps.h"
#include "common/share/vcd/task/task_utilities.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks that taking fragment gaps out reverses putting them in, first for sizes and then for
// data, and that 16-bit text becomes UTF-8 within a given capacity. A gap follows a chunk only if
// more data comes: 20 bytes in chunks of 10 with gaps of 2 take 22, and 21 bytes take 25. A chunk
// size of 0 gives size 0.
TEST(TaskUtilities, UnfragmentedSizeInvertsFragmentedSize) {
    EXPECT_EQ(unfragmentedSize(22, 10, 2), 20u);
    EXPECT_EQ(unfragmentedSize(25, 10, 2), 21u);
    EXPECT_EQ(unfragmentedSize(0, 10, 2), 0u);
    EXPECT_EQ(unfragmentedSize(5, 0, 2), 0u);
    for (std::uint32_t chunk = 1; chunk <= 12; ++chunk) {
        for (std::uint32_t gap = 0; gap <= 5; ++gap) {
            for (std::uint32_t n = 0; n <= 200; ++n) {
                ASSERT_EQ(unfragmentedSize(fragmentedSize(n, chunk, gap), chunk, gap), n)
                    << n << " " << chunk << " " << gap;
            }
        }
    }
    // Multiplying the size by the gap before dividing would wrap here, as 2^30 * 4 = 2^32 no
    // longer fits into 32 bits.
    EXPECT_EQ(fragmentedSize(1u << 30, 1000, 4) - (1u << 30), 4u * ((1u << 30) / 1000));
    EXPECT_EQ(unfragmentedSize(fragmentedSize(1u << 30, 1000, 4), 1000, 4), 1u << 30);
}

// Lengths that end inside a gap count only the data bytes before it.
TEST(TaskUtilities, UnfragmentedSizeOfALengthEndingInAGap) {
    const struct {
        std::uint32_t length, chunk, gap, size;
    } cases[] = {{11, 10, 2, 10}, {12, 10, 2, 10}, {23, 10, 2, 20}, {24, 10, 2, 20}, {4, 1, 3, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(unfragmentedSize(c.length, c.chunk, c.gap), c.size) << c.length;
        Bytes from(c.length, 1);
        Bytes to(c.length, 0);
        EXPECT_EQ(removeFragmentGaps(from.data(), c.length, to.data(), c.chunk, c.gap), 0);
        // The source holds nothing but ones, gaps included, so the count of ones tells how many
        // bytes were copied: for length 23 it is 10 + 10, without the third gap byte.
        EXPECT_EQ(std::count(to.begin(), to.end(), 1), static_cast<std::ptrdiff_t>(c.size));
    }
}

// Steps of 7 give 256 different values before any repeats, so a byte that is lost, doubled or
// shifted shows up in the comparison.
Bytes payload(std::uint32_t n) {
    Bytes b(n);
    for (std::uint32_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

// Gaps inserted by the stream writer come out again: to a buffer of its
// own, in place, and into buffers that overlap the source on either side.
TEST(TaskUtilities, RemoveFragmentGapsUndoesInsertFragmentGaps) {
    const struct {
        std::uint32_t n, chunk, gap;
    } cases[] = {{0, 4, 2}, {1, 4, 2}, {20, 10, 2}, {21, 10, 2}, {100, 7, 3}, {64, 64, 4}, {65, 64, 4}, {50, 5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.chunk << " " << c.gap);
        const Bytes data = payload(c.n);
        const std::uint32_t length = fragmentedSize(c.n, c.chunk, c.gap);
        Bytes fragmented(length + 1, 0xEE);
        ASSERT_EQ(insertFragmentGaps(data.data(), c.n, fragmented.data(), c.chunk, c.gap), 0u);
        // Shifts of 1000 keep the buffers apart; the small ones make them overlap and 0 works in
        // place. With a shift of 1, a plain front-to-back copy would overwrite source bytes it has
        // not read yet.
        for (std::int64_t shift : {-1000, -7, -1, 0, 1, 3, 7, 1000}) {
            SCOPED_TRACE(shift);
            Bytes arena(length + 2200, 0xCC);
            std::uint8_t* source = arena.data() + 1100;
            std::memcpy(source, fragmented.data(), length);
            std::uint8_t* destination = source + shift;
            EXPECT_EQ(removeFragmentGaps(source, length, destination, c.chunk, c.gap), 0);
            EXPECT_EQ(Bytes(destination, destination + c.n), data);
        }
    }
}

// The result counts the data bytes not delivered. With null buffers that is 6, as 8 bytes in
// chunks of 4 hold one gap of 2; with chunk size 0 the whole length of 8 comes back.
TEST(TaskUtilities, RemoveFragmentGapsWithoutPlaceToWork) {
    std::uint8_t b[8] = {};
    EXPECT_EQ(removeFragmentGaps(b, 8, b, 0, 2), 8);
    EXPECT_EQ(removeFragmentGaps(nullptr, 8, b, 4, 2), 6);
    EXPECT_EQ(removeFragmentGaps(b, 8, nullptr, 4, 2), 6);
    EXPECT_EQ(removeFragmentGaps(nullptr, 0, nullptr, 4, 2), 0);
}

// The '#' behind the capacity must survive, and strlen has to agree with the returned length,
// which proves the terminator is in place.
std::string utf8(const char16_t* units, std::uint32_t capacity = 64, bool swap = false) {
    std::vector<char> out(capacity + 1, '#');
    const std::uint32_t n = utf16ToUtf8(out.data(), capacity, units, swap);
    EXPECT_EQ(out[capacity], '#');
    EXPECT_EQ(std::strlen(out.data()), n);
    return std::string(out.data(), n);
}

TEST(TaskUtilities, Utf16ToUtf8) {
    EXPECT_EQ(utf8(u"Bord"), "Bord");
    EXPECT_EQ(utf8(u"\u00FC\u07FF"), "\xC3\xBC\xDF\xBF");
    EXPECT_EQ(utf8(u"\u0800\u20AC\uFFFF"), "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF");
    EXPECT_EQ(utf8(u"\u007F\u0080"), "\x7F\xC2\x80");
    // Each half of a surrogate pair is encoded as a unit of its own.
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(utf8(pair), "\xED\xA0\xBD\xED\xB8\x80");
    const char16_t swapped[] = {0x4200, 0xFC00, 0xAC20, 0};
    EXPECT_EQ(utf8(swapped, 64, true), "B\xC3\xBC\xE2\x82\xAC");
}

TEST(TaskUtilities, Utf16ToUtf8StopsWhenFewerThanFourBytesRemain) {
    const struct {
        std::uint32_t capacity;
        const char* text;
    } cases[] = {{1, ""}, {3, ""}, {4, "a"}, {5, "ab"}, {6, "abc"}, {7, "abcd"}, {8, "abcde"}};
    // A unit is converted only while at least four bytes remain, enough for a three-byte sequence
    // and the terminator. Capacity 5 thus holds "ab": after two characters 3 bytes are left. For
    // the same reason the second three-byte character below needs capacity 7, not 6.
    for (const auto& c : cases) EXPECT_EQ(utf8(u"abcdef", c.capacity), c.text) << c.capacity;
    EXPECT_EQ(utf8(u"\u20AC\u20AC", 6), "\xE2\x82\xAC");
    EXPECT_EQ(utf8(u"\u20AC\u20AC", 7), "\xE2\x82\xAC\xE2\x82\xAC");
    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(utf16ToUtf8(nullptr, 4, u"a", false), 0u);
    EXPECT_EQ(utf16ToUtf8(buffer, 4, nullptr, false), 0u);
    EXPECT_EQ(utf16ToUtf8(buffer, 0, u"a", false), 0u);
    // Neither the null text nor the zero capacity may touch the buffer, not even to write a
    // terminator.
    EXPECT_EQ(buffer[0], '#');
}

}  // namespace
