// Shared payload blocks of the configuration tags: interval times, block
// masks and polygon lists.
#include <gtest/gtest.h>

#include <vector>

#include "common/share/vcd/config/config_payload_blocks.h"
#include "support/config_blob_builder.h"
#include "support/out_of_memory.h"

namespace {

using configtest::Bytes;

// The wire counts steps of 1/256 s and the record 90 kHz ticks, so one step is 90000 / 256 =
// 351.5625 ticks, rounded to nearest: 1 gives 352, and 2 gives 703 from 703.125.
TEST(ConfigPayloadBlocks, IntervalTimes) {
    struct Case {
        std::uint16_t wire;
        std::uint32_t ticks;
    };
    for (const Case c : std::vector<Case>{{0, 0}, {1, 352}, {2, 703}, {255, 89648}, {256, 90000}, {257, 90352},
                                          {65535, 23039648}}) {
        EXPECT_EQ(intervalTimeToTicks(c.wire), c.ticks) << c.wire;
    }
    struct Back {
        std::uint32_t ticks;
        std::uint16_t wire;
    };
    // The way back rounds too: 175 / 351.5625 is just under one half and gives 0, 176 is just over
    // and gives 1. 23039999 would round to 65536, which sixteen bits cannot hold.
    for (const Back c : std::vector<Back>{{90000, 256}, {450000, 1280}, {351, 1}, {1, 0}, {175, 0}, {176, 1},
                                          // 256 s and more keep the largest value instead of wrapping
                                          {23039999, 65535}, {27000000, 65535}, {0xFFFFFFFF, 65535}}) {
        EXPECT_EQ(intervalTimeFromTicks(c.ticks), c.wire) << c.ticks;
    }
    // A step is far wider than the half tick that rounding can lose, so each wire value survives
    // the trip. The counter has 32 bits because a 16-bit one would wrap at 0xFFFF and never end
    // the loop.
    for (std::uint32_t t = 0; t <= 0xFFFF; ++t) {
        ASSERT_EQ(intervalTimeFromTicks(intervalTimeToTicks(static_cast<std::uint16_t>(t))), t);
    }
    std::uint8_t buffer[2] = {0x01, 0x00};
    BitReader r(buffer, 2);
    std::uint32_t ticks = 0;
    ASSERT_TRUE(decodeKIVConfigIntervalTime(r, ticks));
    EXPECT_EQ(ticks, 90000u);
    BitWriter w(buffer, 2);
    // 450000 ticks are 5 s, and 5 * 256 = 1280 = 0x0500, written high byte first over the two
    // bytes read above.
    ASSERT_TRUE(encodeKIVConfigIntervalTime(w, 450000));
    EXPECT_EQ(buffer[0], 0x05);
    EXPECT_EQ(buffer[1], 0x00);
}

// Six header bytes, then the bits rounded up to whole bytes: 63 x 65 is 4095 bits in 512 bytes.
// The product is taken in 32 bits.
Bytes maskBytes(std::uint8_t columns, std::uint8_t rows, std::uint8_t fill) {
    Bytes b = {columns, rows, 1, 2, 3, 4};
    b.insert(b.end(), (std::uint32_t{columns} * rows + 7) / 8, fill);
    return b;
}

TEST(ConfigPayloadBlocks, BlockMaskSizes) {
    struct Case {
        std::uint8_t columns, rows;
        bool ok;
    };
    // The product is limited, not the sides: 64 x 64 = 4096 blocks are refused, while 63 x 65 =
    // 4095 pass although one side is longer. An empty 0 x 0 grid is valid and has no bit bytes.
    for (const Case c : std::vector<Case>{{64, 64, false}, {63, 65, true}, {255, 255, false}, {0, 0, true},
                                          {38, 28, true}, {1, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        const Bytes b = maskBytes(c.columns, c.rows, 0xFF);
        BitReader r(b.data(), static_cast<std::uint32_t>(b.size()));
        KIVConfigBlockMask mask{};
        // A value no case uses, so a refused mask that still touched the record would show.
        mask.columns = 9;
        EXPECT_EQ(decodeKIVConfigBlockMask(r, mask, false), c.ok);
        if (!c.ok) {
            EXPECT_EQ(mask.columns, 9);
            EXPECT_EQ(r.bytePosition(), 0u);
            continue;
        }
        EXPECT_EQ(r.bytePosition(), b.size());
        const std::uint32_t n = std::uint32_t{c.columns} * c.rows;
        // The test for 0 comes first because n - 1 would wrap to a huge index on an empty grid.
        EXPECT_TRUE(n == 0 || mask.bit(n - 1));
        EXPECT_FALSE(mask.bit(n));  // padding bits stay clear
        // Four bytes more than the input leave room for a reference pair, so a writer that added
        // one would fail the comparison and not run out of space.
        std::vector<std::uint8_t> out(b.size() + 4);
        BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
        ASSERT_TRUE(encodeKIVConfigBlockMask(w, mask));
        Bytes expected = b;  // the padding is written as 0 bits
        // Keeps the n % 8 leading bits of the last byte: 4095 % 8 = 7 gives 0xFE, and a single
        // block gives 0x80.
        if (n % 8 != 0) expected.back() = static_cast<std::uint8_t>(0xFF00u >> (n % 8));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + w.byteLength()), expected);
    }
    // Short of bits.
    Bytes cut = maskBytes(10, 10, 0);
    // 100 blocks need 13 bytes; the 12 left hold 96 bits.
    cut.pop_back();
    BitReader r(cut.data(), static_cast<std::uint32_t>(cut.size()));
    KIVConfigBlockMask mask{};
    EXPECT_FALSE(decodeKIVConfigBlockMask(r, mask, false));
}

TEST(ConfigPayloadBlocks, BlockMaskBitOrderAndReference) {
    // 5 x 3 grid: bit i = row * 5 + column, most significant bit first.
    const Bytes b = {5, 3, 0x10, 0x10, 0, 0, 0b10000100, 0b00000010, 0x01, 0x60, 0x01, 0x20};
    KIVConfigBlockMask mask{};
    BitReader r(b.data(), static_cast<std::uint32_t>(b.size()));
    // With true the reader also looks for the reference pair behind the bits: six header bytes and
    // two bytes for 15 blocks put it at offset 8.
    ASSERT_TRUE(decodeKIVConfigBlockMask(r, mask, true));
    EXPECT_TRUE(mask.bit(0));
    EXPECT_TRUE(mask.bit(5));   // row 1, column 0
    EXPECT_TRUE(mask.bit(14));  // row 2, column 4
    EXPECT_FALSE(mask.bit(1));
    EXPECT_EQ(mask.refWidth, 0x160);
    EXPECT_EQ(mask.refHeight, 0x120);

    // Without the reference pair, or with fewer than 4 bytes behind the bits.
    BitReader plain(b.data(), static_cast<std::uint32_t>(b.size()));
    // The record still holds the pair from the first read, so this also shows that a read without
    // it sets the values back to 0.
    ASSERT_TRUE(decodeKIVConfigBlockMask(plain, mask, false));
    EXPECT_EQ(mask.refWidth, 0);
    EXPECT_EQ(plain.bytePosition(), 8u);
    // Three bytes behind the bits are too few for the pair; the mask is still accepted and the
    // pair becomes 0.
    BitReader three(b.data(), static_cast<std::uint32_t>(b.size() - 1));
    ASSERT_TRUE(decodeKIVConfigBlockMask(three, mask, true));
    EXPECT_EQ(mask.refWidth, 0);

    // The pair is written only when both values are set.
    std::uint8_t out[32];
    // 12 bytes are 6 for the header, 2 for the bits and 4 for the pair. One value without the
    // other gives the 8-byte form.
    for (const auto& [width, height, size] : std::vector<std::tuple<int, int, std::uint32_t>>{
             {0x160, 0x120, 12}, {0x160, 0, 8}, {0, 0x120, 8}}) {
        mask.refWidth = static_cast<std::uint16_t>(width);
        mask.refHeight = static_cast<std::uint16_t>(height);
        BitWriter w(out, sizeof out);
        ASSERT_TRUE(encodeKIVConfigBlockMask(w, mask));
        EXPECT_EQ(w.byteLength(), size);
    }
    // The first byte goes from 10000100 to 01000100: the two leading bits change and bit 5 must
    // stay set.
    mask.setBit(1, true);
    mask.setBit(0, false);
    EXPECT_EQ(mask.bits[0], 0b01000100);
}

// Two header bytes, then pcm3 + 3 points of four bytes. The first byte carries two flags above a
// six-bit count, the second a flag and the spare bits 0x15. Point i is (i, 0x100 + i), which makes
// a misplaced point visible.
Bytes polygonBytes(std::uint8_t pcm3, bool flagA = true) {
    Bytes b = {static_cast<std::uint8_t>((flagA ? 0x80 : 0) | 0x40 | pcm3), 0x80 | 0x15};
    for (std::uint32_t i = 0; i < pcm3 + 3u; ++i) {
        b.insert(b.end(), {0, static_cast<std::uint8_t>(i), 1, static_cast<std::uint8_t>(i)});
    }
    return b;
}

TEST(ConfigPayloadBlocks, PolygonEntry) {
    struct Case {
        std::uint8_t pcm3;
        std::uint8_t kept;
    };
    // A record holds at most 16 points, so 13 is the largest count kept. The wire can announce up
    // to 63 + 3 = 66; the surplus is read and dropped, which leaves the reader at the end of the
    // entry.
    for (const Case c : std::vector<Case>{{0, 0}, {13, 13}, {14, 13}, {17, 13}, {63, 13}}) {
        SCOPED_TRACE(int(c.pcm3));
        const Bytes b = polygonBytes(c.pcm3);
        BitReader r(b.data(), static_cast<std::uint32_t>(b.size()));
        KIVConfigPolygonEntry e{};
        ASSERT_TRUE(decodeKIVConfigPolygonEntry(r, e));
        EXPECT_EQ(r.bytePosition(), b.size());  // every point is read
        EXPECT_EQ(e.pointCountMinus3, c.kept);
        EXPECT_TRUE(e.flagA);
        EXPECT_TRUE(e.flagB);
        EXPECT_TRUE(e.flagC);
        EXPECT_EQ(e.spare, 0);
        EXPECT_EQ(e.points[c.kept + 2].x, c.kept + 2);
        EXPECT_EQ(e.points[c.kept + 2].y, 0x100 + c.kept + 2);
        Bytes out(b.size());
        BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
        ASSERT_TRUE(encodeKIVConfigPolygonEntry(w, e));
        out.resize(w.byteLength());
        // The spare bits are not kept: the writer writes the record's 0.
        Bytes expected = polygonBytes(c.kept);
        expected[1] = 0x80;
        EXPECT_EQ(out, expected);
    }
    // The writer lowers a count above 13 in the record first.
    KIVConfigPolygonEntry e{};
    // The writer changes the caller's record here: 20 would mean 23 points, it becomes 13, and 16
    // points are written.
    e.pointCountMinus3 = 20;
    std::uint8_t out[128];
    BitWriter w(out, sizeof out);
    ASSERT_TRUE(encodeKIVConfigPolygonEntry(w, e));
    EXPECT_EQ(e.pointCountMinus3, 13);
    EXPECT_EQ(w.byteLength(), 2u + 16u * 4u);
    // A point missing.
    Bytes cut = polygonBytes(2);
    // Five points need 22 bytes and 21 are left, so the last coordinate is incomplete and the
    // reader goes back to its start.
    cut.pop_back();
    BitReader r(cut.data(), static_cast<std::uint32_t>(cut.size()));
    EXPECT_FALSE(decodeKIVConfigPolygonEntry(r, e));
    EXPECT_EQ(r.bytePosition(), 0u);
}

// The announced count and the entries present are separate, so a list can promise more than it
// carries. i % 14 keeps the counts at 13 or less, so no entry is shortened on reading.
Bytes listBytes(std::uint8_t count, std::uint8_t entries) {
    Bytes b = {count};
    for (std::uint8_t i = 0; i < entries; ++i) {
        const Bytes p = polygonBytes(i % 14, i % 2 == 0);
        b.insert(b.end(), p.begin(), p.end());
    }
    return b;
}

TEST(ConfigPayloadBlocks, PolygonList) {
    for (std::uint8_t count : {0, 1, 16}) {
        SCOPED_TRACE(int(count));
        const Bytes b = listBytes(count, count);
        BitReader r(b.data(), static_cast<std::uint32_t>(b.size()));
        KIVConfigPolygonList list{};
        ASSERT_TRUE(decodeKIVConfigPolygonList(r, list));
        EXPECT_EQ(list.count, count);
        Bytes out(b.size() + 1);
        BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
        ASSERT_TRUE(encodeKIVConfigPolygonList(w, list));
        out.resize(w.byteLength());
        // Spare bits are written as 0; the test entries carry 0x15 there.
        Bytes expected = b;
        // Walks the entries by their length, starting behind the count byte. Entry 0 has three
        // points and takes 14 bytes, so entry 1 starts at 15; at + 1 is the second header byte of
        // an entry.
        for (std::size_t at = 1, i = 0; i < count; ++i) {
            expected[at + 1] &= 0x80;
            at += 2 + ((i % 14) + 3) * 4;
        }
        EXPECT_EQ(out, expected);
        releaseKIVConfigPolygonList(list);
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.entries[0], nullptr);
    }

    // The 17th entry is refused, and so is a list cut short; the record
    // keeps what it held.
    const Bytes one = listBytes(1, 1);
    KIVConfigPolygonList list{};
    BitReader r1(one.data(), static_cast<std::uint32_t>(one.size()));
    ASSERT_TRUE(decodeKIVConfigPolygonList(r1, list));
    // The first list carries all 17 entries, so its count alone is refused; the second announces
    // five and carries four.
    for (const Bytes& bad : {listBytes(17, 17), listBytes(5, 4)}) {
        BitReader r(bad.data(), static_cast<std::uint32_t>(bad.size()));
        EXPECT_FALSE(decodeKIVConfigPolygonList(r, list));
        EXPECT_EQ(r.bytePosition(), 0u);
        ASSERT_EQ(list.count, 1);
        EXPECT_NE(list.entries[0], nullptr);
    }
    // A missing entry fails the write.
    KIVConfigPolygonEntry* kept = list.entries[0];
    list.entries[0] = nullptr;
    std::uint8_t out[128];
    BitWriter w(out, sizeof out);
    EXPECT_FALSE(encodeKIVConfigPolygonList(w, list));
    EXPECT_EQ(w.bytePosition(), 0u);
    // The pointer goes back before the release, otherwise the entry would no longer be reachable
    // from the list and would leak.
    list.entries[0] = kept;
    releaseKIVConfigPolygonList(list);
}

TEST(ConfigPayloadBlocks, PolygonListOutOfMemory) {
    const Bytes before = listBytes(2, 2);
    const Bytes b = listBytes(16, 16);
    // The list holds two entries before the large read. If that read fails, both must still be
    // there and the reader must be back at 0; a partly replaced list would break the count.
    EXPECT_TRUE(oom::sweep([&] {
        KIVConfigPolygonList list{};
        BitReader r0(before.data(), static_cast<std::uint32_t>(before.size()));
        if (!decodeKIVConfigPolygonList(r0, list)) return false;
        BitReader r(b.data(), static_cast<std::uint32_t>(b.size()));
        const bool ok = decodeKIVConfigPolygonList(r, list);
        EXPECT_EQ(list.count, ok ? 16 : 2);
        EXPECT_EQ(r.bytePosition(), ok ? b.size() : 0u);
        releaseKIVConfigPolygonList(list);
        return ok;
    }));
}

}  // namespace
