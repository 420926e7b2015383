#include "common/share/vcd/tag_header_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(WriteVCDTagHeader, WritesTheHeaderWord) {
    struct Case {
        std::uint16_t id;
        std::uint8_t layer;
        std::uint16_t length;
        bool continuation;
        bool more;
        Bytes expected;
    };
    const Case cases[] = {
        {1, 0, 6, false, false, {0x00, 0x01, 0x00, 0x06}},
        {6, 0, 255, false, true, {0x40, 0x06, 0x00, 0xFF}},
        {6, 1, 32, true, false, {0x80, 0x06, 0x10, 0x20}},
        {6, 0, 16, true, true, {0xC0, 0x06, 0x00, 0x10}},
        {0x3FFF, 15, 4095, false, false, {0x3F, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Bytes out(4);
        BitWriter w(out.data(), 4);
        ASSERT_TRUE(writeVCDTagHeader(w, c.id, c.layer, c.length, c.continuation, c.more));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(WriteVCDTagHeader, RefusesFieldsThatWouldBeCut) {
    struct Case {
        const char* what;
        std::uint16_t id;
        std::uint8_t layer;
        std::uint16_t length;
        std::uint32_t room;
    };
    const Case cases[] = {
        {"length 4096", 1, 0, 4096, 4},
        {"id 0x4000", 0x4000, 0, 1, 4},
        {"layer 16", 1, 16, 1, 4},
        {"3 bytes of room", 1, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out(4, 0xAA);
        BitWriter w(out.data(), c.room);
        EXPECT_FALSE(writeVCDTagHeader(w, c.id, c.layer, c.length, false, false));
        EXPECT_EQ(w.bytePosition(), 0u);
        EXPECT_EQ(out, Bytes(4, 0xAA));
    }
}

// What insertFragmentGaps must produce, built without overlap.
Bytes spread(const Bytes& source, std::uint32_t chunk, std::uint32_t gap) {
    Bytes out;
    for (std::size_t i = 0; i < source.size(); i += chunk) {
        if (i != 0) out.insert(out.end(), gap, 0xEE);
        const std::size_t n = std::min<std::size_t>(chunk, source.size() - i);
        out.insert(out.end(), source.begin() + i, source.begin() + i + n);
    }
    return out;
}

TEST(InsertFragmentGaps, SpreadsOverlappingRangesInBothDirections) {
    struct Case {
        std::uint32_t source;  // offsets in one buffer
        std::uint32_t destination;
        std::uint32_t n;
        std::uint32_t chunk;
        std::uint32_t gap;
    };
    const Case cases[] = {
        {20, 20, 30, 7, 4},   // in place: the first chunk stays
        {20, 21, 30, 7, 4},   // one byte up
        {20, 40, 30, 7, 4},   // up, partly overlapping
        {20, 19, 30, 7, 4},   // one byte down: later chunks still move up
        {20, 8, 30, 7, 4},    // down by more than all gaps
        {20, 10, 30, 7, 4},   // down, the gaps overtake the shift
        {0, 100, 30, 7, 4},   // apart
        {20, 22, 28, 7, 2},   // whole chunks only
        {20, 20, 5, 7, 4},    // shorter than a chunk
        {20, 24, 130, 63, 2}, // sub-tag pieces
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.destination << " n " << c.n);
        Bytes buffer(256, 0xEE);
        Bytes source(c.n);
        std::iota(source.begin(), source.end(), std::uint8_t{1});
        std::memcpy(buffer.data() + c.source, source.data(), c.n);
        ASSERT_EQ(insertFragmentGaps(buffer.data() + c.source, c.n, buffer.data() + c.destination, c.chunk, c.gap),
                  0u);
        const Bytes expected = spread(source, c.chunk, c.gap);
        // Only the chunks are compared: the gaps keep whatever lay there.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (i % (c.chunk + c.gap) >= c.chunk) continue;
            ASSERT_EQ(buffer[c.destination + i], expected[i]) << "at " << i;
        }
    }
}

TEST(InsertFragmentGaps, ReportsWhatCannotBePlaced) {
    std::uint8_t a[8] = {};
    std::uint8_t b[16] = {};
    EXPECT_EQ(insertFragmentGaps(a, 0, b, 0, 4), 0u);
    EXPECT_EQ(insertFragmentGaps(a, 8, b, 0, 4), 8u);
    EXPECT_EQ(insertFragmentGaps(nullptr, 8, b, 4, 4), 8u);
    EXPECT_EQ(insertFragmentGaps(a, 8, nullptr, 4, 4), 8u);
}

TEST(FragmentedSize, CountsOneGapBetweenChunks) {
    EXPECT_EQ(fragmentedSize(0, 4095, 4), 0u);
    EXPECT_EQ(fragmentedSize(1, 4095, 4), 1u);
    EXPECT_EQ(fragmentedSize(4095, 4095, 4), 4095u);
    EXPECT_EQ(fragmentedSize(4096, 4095, 4), 4100u);
    EXPECT_EQ(fragmentedSize(130, 63, 2), 134u);
    EXPECT_EQ(fragmentedSize(10, 0, 4), 0u);
    // No wrap in 32 bits.
    EXPECT_EQ(fragmentedSize(0xFFFFFFFFu, 1, 4), 0xFFFFFFFFull + 4 * (0xFFFFFFFFull - 1));
}

TEST(WriterFragment, FitsTheReaderBufferWithItsHeaderAndOnePacket) {
    EXPECT_EQ(VCD_MAX_WRITER_FRAGMENT + VCD_TAG_HEADER_SIZE + VCD_RTP_MAX_PAYLOAD, VCD_READER_BUFFER_SIZE);
}

}  // namespace
