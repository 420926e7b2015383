#include "common/share/vcd/metadata/tag_header_writer.h"

#include <gtest/gtest.h>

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

TEST(WriterFragment, FitsTheReaderBufferWithItsHeaderAndOnePacket) {
    EXPECT_EQ(VCD_MAX_WRITER_FRAGMENT + VCD_TAG_HEADER_SIZE + VCD_RTP_MAX_PAYLOAD, VCD_READER_BUFFER_SIZE);
}

}  // namespace
