/*
 * Checks the header that opens a map tag, a precision followed by six fields of equal width, in
 * both directions and at its limits. Headers are written with writeMapTagHeader, compared with
 * bits packed independently by coded, and read back with readMapTagHeader. Further tests cover
 * refused writes, input cut short, the byte-aligned form, and the limit of 128 on the sides
 * together with its log message.
 */
#include "common/share/vcd/metadata/map_tag_header.h"

#include "common/foundation/trace_log_testing.h"
#include "support/vcd_packet_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Compares raw bytes, so the tests give every header a full set of values or clear it first.
bool operator==(const VCDMapHeader& a, const VCDMapHeader& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The header as the stream codes it: P, then the six fields of 4P + 4 bits.
Bytes coded(std::uint32_t precisionBits, std::uint32_t precision, const VCDMapHeader& h) {
    // The precision is the number of hex digits less one: 0 gives 4-bit fields and 3 gives 16-bit
    // fields. A 3-bit precision reaches 7, which gives the full 32 bits.
    const std::uint32_t w = 4 * precision + 4;
    return vcdtest::BitPacker()
        .bits(precision, precisionBits)
        .bits(h.width, w)
        .bits(h.height, w)
        .bits(h.extent1, w)
        .bits(h.extent2, w)
        .bits(h.extent3, w)
        .bits(h.extent4, w)
        .take();
}

TEST(MapTagHeader, WritesTheNarrowestPrecisionAndReadsItBack) {
    struct Case {
        const char* what;
        std::uint32_t precisionBits;
        VCDMapHeader header;
        std::uint32_t precision;  // the one the writer must choose
    };
    // The largest field sets the width for all six. In the third case 0x10 alone needs two digits,
    // so the precision is 1 and the header takes 2 + 6 * 8 = 50 bits.
    const Case cases[] = {
        {"all zero", VCD_MAP_PRECISION_BITS, {0, 0, 0, 0, 0, 0}, 0},
        {"one digit", VCD_MAP_PRECISION_BITS, {15, 1, 2, 3, 4, 5}, 0},
        {"two digits from the last field", VCD_MAP_PRECISION_BITS, {1, 1, 0, 0, 0, 0x10}, 1},
        {"three digits", VCD_MAP_PRECISION_BITS, {128, 128, 0x100, 0, 0, 0}, 2},
        {"four digits, the widest of 2 bits", VCD_MAP_PRECISION_BITS, {1, 2, 3, 0xFFFF, 5, 6}, 3},
        {"tag 3 with five digits", VCD_MOTION_MAP_PRECISION_BITS, {128, 1, 0x10000, 0, 0, 0}, 4},
        {"tag 3 with eight digits", VCD_MOTION_MAP_PRECISION_BITS, {1, 1, 0, 0, 0, 0xFFFFFFFF}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t buffer[32] = {};
        BitWriter w(buffer, sizeof buffer);
        ASSERT_TRUE(writeMapTagHeader(w, c.precisionBits, c.header));
        EXPECT_EQ(w.bitPosition(), c.precisionBits + 6 * (4 * c.precision + 4));
        const Bytes expected = coded(c.precisionBits, c.precision, c.header);
        EXPECT_EQ(Bytes(buffer, buffer + w.byteLength()), expected);

        BitReader r(buffer, w.byteLength());
        VCDMapHeader back{};
        std::uint32_t fields = 0;
        ASSERT_TRUE(readMapTagHeader(r, c.precisionBits, back, &fields));
        EXPECT_EQ(fields, 6u);
        EXPECT_TRUE(back == c.header);
        // The reader stops right behind the last field, as the writer does; neither moves on to a
        // byte boundary.
        EXPECT_EQ(r.bitPosition(), w.bitPosition());
    }
}

TEST(MapTagHeader, WriteRefusalsWriteNothing) {
    struct Case {
        const char* what;
        std::uint32_t precisionBits;
        VCDMapHeader header;
        std::uint32_t room;  // bytes
    };
    // In the first case 0x10000 has five digits and would need precision 4, which 2 bits cannot
    // hold. Eight digits take 3 + 6 * 32 = 195 bits, while 24 bytes offer 192.
    const Case cases[] = {
        {"a value above 16 bits behind a 2-bit precision", VCD_MAP_PRECISION_BITS, {1, 1, 0x10000, 0, 0, 0}, 32},
        {"one bit short", VCD_MAP_PRECISION_BITS, {1, 1, 1, 1, 1, 1}, 3},  // 26 bits needed
        {"no room for eight digits", VCD_MOTION_MAP_PRECISION_BITS, {0xFFFFFFFF, 0, 0, 0, 0, 0}, 24},
        {"a precision field of 0 bits", 0, {1, 1, 1, 1, 1, 1}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t buffer[32];
        std::memset(buffer, 0xA5, sizeof buffer);
        BitWriter w(buffer, c.room);
        ASSERT_TRUE(w.putBits(1, 3));  // a field before the header keeps its bits
        EXPECT_FALSE(writeMapTagHeader(w, c.precisionBits, c.header));
        EXPECT_EQ(w.bitPosition(), 3u);
        // 0xA5 is 10100101. Putting 001 into its top three bits gives 00100101, which is 0x25, so
        // the refused header has changed none of the bits after them.
        EXPECT_EQ(buffer[0], 0x25);
        for (std::uint32_t i = 1; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0xA5) << i;
    }
}

TEST(MapTagHeader, ReadCutShortKeepsWhatItRead) {
    // 2-bit precision 1: fields of 8 bits.
    const VCDMapHeader header{200, 7, 1, 2, 3, 4};
    const Bytes bytes = coded(VCD_MAP_PRECISION_BITS, 1, header);
    ASSERT_EQ(bytes.size(), 7u);
    for (std::uint32_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        BitReader r(bytes.data(), length);
        // The 9s mark fields that were not read, and the 99 shows whether the count is stored even
        // when no field was read.
        VCDMapHeader back{9, 9, 9, 9, 9, 9};
        std::uint32_t fields = 99;
        EXPECT_FALSE(readMapTagHeader(r, VCD_MAP_PRECISION_BITS, back, &fields));
        // Two bits go to the precision and each whole 8 bits after it make a field: 2 bytes give
        // 14 / 8 = 1 and 6 bytes give 46 / 8 = 5. Length 0 is handled apart because the unsigned 0
        // - 2 would wrap.
        const std::uint32_t expected = length == 0 ? 0 : (8 * length - 2) / 8;
        EXPECT_EQ(fields, expected);
        const std::uint32_t in[6] = {header.width, header.height, header.extent1,
                                     header.extent2, header.extent3, header.extent4};
        const std::uint32_t out[6] = {back.width, back.height, back.extent1, back.extent2, back.extent3, back.extent4};
        for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(out[i], i < expected ? in[i] : 9u) << i;
    }
}

TEST(MapTagHeader, AlignedFormHasAByteBoundaryAfterThePrecision) {
    const VCDMapHeader header{100, 90, 8, 8, 0, 0x1234};
    // Precision 3 gives 16-bit fields. With the 6 bits skipped after it, the header takes 1 + 12 =
    // 13 bytes.
    const Bytes bytes = vcdtest::BitPacker()
                            .bits(3, 2)
                            .align()
                            .bits(100, 16)
                            .bits(90, 16)
                            .bits(8, 16)
                            .bits(8, 16)
                            .bits(0, 16)
                            .bits(0x1234, 16)
                            .take();
    BitReader r(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    VCDMapHeader back{};
    ASSERT_TRUE(readAlignedMapTagHeader(r, back));
    EXPECT_TRUE(back == header);
    EXPECT_EQ(r.bytesLeft(), 0u);

    // Without the last byte only half of extent4 is there, and the read must fail.
    BitReader cut(bytes.data(), static_cast<std::uint32_t>(bytes.size() - 1));
    EXPECT_FALSE(readAlignedMapTagHeader(cut, back));
}

TEST(MapTagHeader, SidesUpTo128FitAndOthersAreLogged) {
    struct Case {
        std::uint32_t width, height;
        bool fits;
    };
    // 128 is still allowed and 129 is not, on either side. A map without cells fits as well.
    const Case cases[] = {{0, 0, true}, {128, 128, true}, {129, 1, false}, {1, 129, false}, {0xFFFF, 0xFFFF, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const VCDMapHeader header{c.width, c.height, 0, 0, 0, 0};
        EXPECT_EQ(mapSidesFit(header), c.fits);
        traceLogTest::reset();
        traceLogTest::capture();
        // checkMapSides gives the same answer as mapSidesFit and, on a refusal, also logs the
        // caller's format with width and height filled in, in that order.
        EXPECT_EQ(checkMapSides(header, "map %u by %u\n"), c.fits);
        const std::string expected =
            c.fits ? "" : "map " + std::to_string(c.width) + " by " + std::to_string(c.height) + "\n";
        EXPECT_EQ(traceLogTest::captured(), expected);
        traceLogTest::reset();
    }
}

}  // namespace
