/*
 * Checks BitReader, a cursor over a borrowed byte buffer that takes bit fields from the most
 * significant bit down and whole bytes in big-endian order. The tests copy their input into an
 * ExactBuffer, take a reader from it, move it with skipBits where needed, and then compare return
 * value, output and cursor. The readers point into the buffer's block, so the buffer has to
 * outlive them. The contract running through the cases is that a refused read returns false and
 * moves nothing; readU64 differs, because it works in two halves and may keep the first.
 */
#include "common/foundation/bit_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A heap copy of exactly the given bytes, so that a read past the end is
// caught by AddressSanitizer.
struct ExactBuffer {
    // An empty vector still gets a block of one byte, so the pointer handed to a reader is valid,
    // while size stays 0 and tells the reader that there is nothing to read.
    explicit ExactBuffer(const Bytes& bytes)
        : size(static_cast<std::uint32_t>(bytes.size())),
          block(std::make_unique<std::uint8_t[]>(bytes.size() + (bytes.empty() ? 1 : 0))) {
        // data() of an empty vector may be null, and memcpy must not be given a null pointer even
        // for a length of 0.
        if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    }
    // The reader borrows the block and does not keep it alive, so it must not be used after this
    // ExactBuffer is gone.
    BitReader reader() const { return BitReader(block.get(), size); }
    std::uint32_t size;
    std::unique_ptr<std::uint8_t[]> block;
};

// Puts a reader at byte `bytePos`, bit `bitPos`.
BitReader readerAt(const ExactBuffer& buffer, std::uint32_t bytePos, std::uint32_t bitPos) {
    BitReader r = buffer.reader();
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one. A position at the very end is allowed: byte 4, bit 0 of a 4 byte
    // buffer skips all 32 bits.
    EXPECT_TRUE(r.skipBits(bytePos * 8 + bitPos));
    return r;
}

// bytePosition counts whole bytes, whereas bitPosition counts all bits from the start of the
// buffer, so byte 4, bit 3 has to report 35 and not 3.
void expectCursor(const BitReader& r, std::uint32_t bytePos, std::uint32_t bitPos) {
    EXPECT_EQ(r.bytePosition(), bytePos);
    EXPECT_EQ(r.bitPosition(), bytePos * 8 + bitPos);
}

TEST(BitReader, ReadsFieldsAcrossByteBoundariesUntilEmpty) {
    ExactBuffer buffer({0xA5, 0x0F, 0xF0});
    BitReader r = buffer.reader();
    std::uint32_t v = 0;
    // The buffer is 1010 0101 0000 1111 1111 0000 in binary. Four bits give 0xA, the next eight
    // straddle the first two bytes and give 0x50, and the last twelve give 0xFF0, which uses up
    // all 24 bits.
    ASSERT_TRUE(r.readBits(v, 4));
    EXPECT_EQ(v, 0xAu);
    ASSERT_TRUE(r.readBits(v, 8));
    EXPECT_EQ(v, 0x50u);
    ASSERT_TRUE(r.readBits(v, 12));
    EXPECT_EQ(v, 0xFF0u);
    EXPECT_EQ(r.bitsLeft(), 0u);
    EXPECT_EQ(r.bytesLeft(), 0u);
    bool b = false;
    EXPECT_FALSE(r.readBool(b));
    expectCursor(r, 3, 0);
}

TEST(BitReader, ReadBitsTable) {
    // One read per row: skip bits are passed over first, then n bits are read. For a refused row,
    // value is not compared and the cursor columns repeat the starting position.
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint32_t skip;  // bits skipped first
        std::uint32_t n;
        bool ok;
        std::uint32_t value;
        std::uint32_t bytePos, bitPos;  // cursor afterwards
    };
    // In the first row 0xB6 is 1011 0110, so skipping one bit and taking three gives 011, or 3. A
    // 32-bit field that does not start on a byte boundary touches five bytes: from bit 3 of 12 34
    // 56 78 9A it is the 40-bit number shifted right by 5 and cut to 32 bits, 0x91A2B3C4. The rows
    // at bit 7 check that the fifth byte is really required.
    const Case cases[] = {
        {"inside one byte", {0xB6}, 1, 3, true, 0x3, 0, 4},
        {"ends exactly at byte end", {0xB6, 0x00}, 5, 3, true, 0x6, 1, 0},
        {"whole byte", {0xB6}, 0, 8, true, 0xB6, 1, 0},
        {"32 bits at bit 3 over 5 bytes", {0x12, 0x34, 0x56, 0x78, 0x9A}, 3, 32, true,
         0x91A2B3C4, 4, 3},
        {"32 bits aligned", {0xDE, 0xAD, 0xBE, 0xEF}, 0, 32, true, 0xDEADBEEF, 4, 0},
        {"32 bits at bit 7 need 5 bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, 7, 32, true,
         0xFFFFFFFF, 4, 7},
        {"32 bits at bit 7 with 4 bytes refused", {0xFF, 0xFF, 0xFF, 0xFF}, 7, 32, false, 0, 0, 7},
        {"17 bits over three bytes", {0x0F, 0xFF, 0xE0}, 4, 17, true, 0x1FFFC, 2, 5},
        {"zero bits", {0x55}, 3, 0, true, 0, 0, 3},
        {"zero bits at the end", {0x55}, 8, 0, true, 0, 1, 0},
        {"33 bits refused", {0, 0, 0, 0, 0}, 0, 33, false, 0, 0, 0},
        {"one bit too many", {0xFF, 0xFF}, 3, 14, false, 0, 0, 3},
        {"exactly the bits left", {0xFF, 0xFF}, 3, 13, true, 0x1FFF, 2, 0},
        {"empty buffer", {}, 0, 1, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExactBuffer buffer(c.bytes);
        BitReader r = readerAt(buffer, c.skip / 8, c.skip % 8);
        // The marker differs from every value in the table, so it shows both that an accepted read
        // stores its result, even for zero bits, and that a refused one leaves the output alone.
        std::uint32_t v = 0xCCCCCCCC;
        EXPECT_EQ(r.readBits(v, c.n), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        } else {
            EXPECT_EQ(v, 0xCCCCCCCCu);
        }
        expectCursor(r, c.bytePos, c.bitPos);
    }
}

// Every width at every bit offset of a buffer, near its start and its end,
// against the bits taken one by one.
TEST(BitReader, EveryWidthAtEveryOffset) {
    Bytes bytes(13);
    // The multiplication binds before the xor and the cast keeps the low 8 bits, so the first byte
    // is 0x9E ^ 0x35 = 0xAB. Varied bytes make a read from a wrong offset likely to show.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x9E * (i + 1) ^ 0x35);
    ExactBuffer buffer(bytes);
    const std::uint32_t totalBits = buffer.size * 8;
    // Reference for a single bit, with bit 0 being the top bit of byte 0. Bit 9, for example, is
    // in byte 1 and is shifted down by 6.
    auto bit = [&](std::uint32_t i) { return (bytes[i / 8] >> (7 - i % 8)) & 1u; };
    // The end position is included on purpose: there a width of 0 must still succeed and every
    // other width must fail.
    for (std::uint32_t start = 0; start <= totalBits; ++start) {
        for (std::uint32_t n = 0; n <= 33; ++n) {
            SCOPED_TRACE(testing::Message() << "start " << start << " n " << n);
            BitReader r = readerAt(buffer, start / 8, start % 8);
            std::uint32_t v = 0xCCCCCCCC;
            // Both limits count: a field has at most 32 bits and has to end inside the buffer.
            // From bit 100 of these 104 bits a width of 4 passes and 5 does not.
            const bool ok = n <= 32 && start + n <= totalBits;
            ASSERT_EQ(r.readBits(v, n), ok);
            if (!ok) {
                EXPECT_EQ(r.bitPosition(), start);
                continue;
            }
            std::uint32_t expected = 0;
            // Appending each bit at the low end builds the field with its first bit as the most
            // significant one, without relying on the reader under test.
            for (std::uint32_t i = 0; i < n; ++i) expected = (expected << 1) | bit(start + i);
            ASSERT_EQ(v, expected);
            EXPECT_EQ(r.bitPosition(), start + n);
            EXPECT_EQ(r.bitsLeft(), totalBits - start - n);
        }
    }
}

// The buffer holds 24 bits, so 9 bits into an 8-bit output and 17 bits into a 16-bit output would
// fit the data. They must be refused for the width of the output, before the cursor moves.
TEST(BitReader, NarrowReadsRefuseWideFieldsBeforeReading) {
    ExactBuffer buffer({0xAB, 0xCD, 0xEF});
    struct Case {
        std::uint32_t n;
        bool ok8, ok16;
    };
    const Case cases[] = {{0, true, true}, {8, true, true},  {9, false, true},
                          {16, false, true}, {17, false, false}, {33, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        BitReader r8 = buffer.reader();
        std::uint8_t v8 = 0x11;
        EXPECT_EQ(r8.readBits(v8, c.n), c.ok8);
        EXPECT_EQ(r8.bitPosition(), c.ok8 ? c.n : 0u);
        if (c.ok8) {
            // The expected value is the top n bits of the leading bytes, moved down to bit 0. In
            // the 16-bit check below, n = 9 gives 0xABCD >> 7 = 0x157.
            EXPECT_EQ(v8, c.n == 0 ? 0u : 0xABu >> (8 - c.n));
        } else {
            EXPECT_EQ(v8, 0x11u);
        }

        BitReader r16 = buffer.reader();
        std::uint16_t v16 = 0x1111;
        EXPECT_EQ(r16.readBits(v16, c.n), c.ok16);
        EXPECT_EQ(r16.bitPosition(), c.ok16 ? c.n : 0u);
        if (c.ok16) {
            EXPECT_EQ(v16, c.n == 0 ? 0u : 0xABCDu >> (16 - c.n));
        } else {
            EXPECT_EQ(v16, 0x1111u);
        }
    }
}

TEST(BitReader, ReadSignedBitsTable) {
    struct Case {
        Bytes bytes;
        std::uint32_t n;
        std::int32_t value;
    };
    // The first bit of the field is its sign. Four bits 1000 are -8 and 0111 are 7, and a single 1
    // bit is -1. With 31 bits of 80 00 00 00 the sign has the weight of bit 30, hence -(1 << 30).
    // A field of zero bits reads as 0.
    const Case cases[] = {
        {{0xF0}, 4, -1},
        {{0x70}, 4, 7},
        {{0x80}, 4, -8},
        {{0x80}, 1, -1},
        {{0x00}, 1, 0},
        {{0x55}, 0, 0},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 32, -1},
        {{0x80, 0x00, 0x00, 0x00}, 32, INT32_MIN},
        {{0x7F, 0xFF, 0xFF, 0xFF}, 32, INT32_MAX},
        {{0x80, 0x00, 0x00, 0x00}, 31, -(1 << 30)},
        {{0xFF, 0xFE}, 16, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " first=" << int(c.bytes[0]));
        ExactBuffer buffer(c.bytes);
        BitReader r = buffer.reader();
        // A non-zero start value shows that the zero-width row really stores 0.
        std::int32_t v = 12345;
        ASSERT_TRUE(r.readSignedBits(v, c.n));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(r.bitPosition(), c.n);
    }
    ExactBuffer one({0xFF});
    BitReader r = one.reader();
    std::int32_t v = 5;
    // Nine bits are more than the one byte holds, and 33 are also more than a field may have.
    // Neither call may change v or the cursor, which the two checks after them confirm together.
    EXPECT_FALSE(r.readSignedBits(v, 9));
    EXPECT_FALSE(r.readSignedBits(v, 33));
    EXPECT_EQ(v, 5);
    EXPECT_EQ(r.bitPosition(), 0u);
}

TEST(BitReader, ReadBoolStepsThroughBytes) {
    ExactBuffer buffer({0xA0, 0x01});
    BitReader r = buffer.reader();
    std::uint32_t ones = 0;
    for (int i = 0; i < 16; ++i) {
        bool b = false;
        ASSERT_TRUE(r.readBool(b));
        // Sixteen single reads are put back together with the first one on top, so they must
        // rebuild the two bytes as 0xA001. This also takes the cursor over the byte boundary at
        // bit 8.
        ones = (ones << 1) | (b ? 1 : 0);
    }
    EXPECT_EQ(ones, 0xA001u);
    // Starting from true makes it visible if a refused read stored false.
    bool b = true;
    EXPECT_FALSE(r.readBool(b));
    EXPECT_TRUE(b);
}

// The byte operations' room checks differ: some count the partly read byte
// as used, others only need bytePos inside the buffer.
TEST(BitReader, ByteOperationRoomChecks) {
    // The digit in UInt3, Bytes3 and Skip2 is the byte count passed to the call. VarLen2 and
    // VarLen4 make the same call and differ in the input bytes, which select the short or the long
    // form.
    enum Op { U8, U16, U32, UInt3, Bytes3, Skip2, Peek32, VarLen2, VarLen4 };
    struct Case {
        const char* name;
        Op op;
        std::uint32_t size, bytePos, bitPos;
        bool ok;
        std::uint32_t value;
        std::uint32_t bytePosAfter;
    };
    // The pairs of rows show the two kinds of check. At byte 2, bit 5 of 4, readU16 is refused
    // because only byte 3 counts as left; at byte 1, bit 1 two bytes are left, so it passes, but
    // it then reads from byte 1 itself and gives 0x0203. peekU32 at bit 6 of byte 0 passes, since
    // it looks at the byte position alone.
    const Case cases[] = {
        {"u8 last byte aligned", U8, 4, 3, 0, true, 0x04, 4},
        {"u8 at end", U8, 4, 4, 0, false, 0, 4},
        {"u8 partly read byte", U8, 4, 2, 5, true, 0x03, 3},
        {"u16 exactly two bytes", U16, 4, 2, 0, true, 0x0304, 4},
        {"u16 two bytes, first partly read", U16, 4, 2, 5, false, 0, 2},
        {"u16 three bytes, first partly read, reads at bytePos", U16, 4, 1, 1, true, 0x0203, 3},
        {"u16 one byte", U16, 4, 3, 0, false, 0, 3},
        {"u32 exactly four", U32, 4, 0, 0, true, 0x01020304, 4},
        {"u32 four, first partly read", U32, 4, 0, 1, false, 0, 0},
        {"uint 3 bytes", UInt3, 4, 1, 0, true, 0x020304, 4},
        {"uint 3 bytes, first partly read", UInt3, 4, 1, 2, false, 0, 1},
        {"bytes 3", Bytes3, 4, 1, 0, true, 0x020304, 4},
        {"bytes 3, first partly read", Bytes3, 4, 1, 7, false, 0, 1},
        {"skip 2", Skip2, 4, 2, 0, true, 0, 4},
        {"skip 2, first partly read", Skip2, 4, 2, 3, false, 0, 2},
        {"peek exactly four", Peek32, 4, 0, 0, true, 0x01020304, 0},
        {"peek ignores bitPos", Peek32, 4, 0, 6, true, 0x01020304, 0},
        {"peek three", Peek32, 4, 1, 0, false, 0, 1},
        {"varlength 2 bytes", VarLen2, 4, 2, 0, true, 0x1234, 4},
        {"varlength 2 bytes, first partly read", VarLen2, 4, 2, 4, false, 0, 2},
        {"varlength at end", VarLen2, 4, 4, 0, false, 0, 4},
        {"varlength 4 bytes", VarLen4, 4, 0, 0, true, 0x00010000, 4},
        {"varlength 4 bytes, first partly read", VarLen4, 4, 0, 4, false, 0, 0},
        {"varlength long form with 2 bytes", VarLen4, 2, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = {0x01, 0x02, 0x03, 0x04};
        // The short form sits at byte 2 because its rows start there. The long form starts at byte
        // 0, and its set top bit marks the form and is not part of the value 0x00010000.
        if (c.op == VarLen2) bytes = {0x00, 0x00, 0x12, 0x34};
        if (c.op == VarLen4) bytes = {0x80, 0x01, 0x00, 0x00};
        // Cutting to the row's size after choosing the bytes leaves 80 01 for the last row: a long
        // form whose second half is absent.
        bytes.resize(c.size);
        ExactBuffer buffer(bytes);
        BitReader r = readerAt(buffer, c.bytePos, c.bitPos);
        std::uint32_t value = 0;
        bool ok = false;
        switch (c.op) {
            case U8: {
                std::uint8_t v = 0;
                ok = r.readU8(v);
                value = v;
                break;
            }
            case U16: {
                std::uint16_t v = 0;
                ok = r.readU16(v);
                value = v;
                break;
            }
            case U32: ok = r.readU32(value); break;
            case UInt3: ok = r.readUIntBytes(value, 3); break;
            case Bytes3: {
                std::uint8_t out[3] = {};
                ok = r.readBytes(out, 3);
                // The three bytes are joined in big-endian order, so the result can be compared
                // with the same number readUIntBytes gives.
                value = (out[0] << 16) | (out[1] << 8) | out[2];
                break;
            }
            case Skip2: ok = r.skipBytes(2); break;
            case Peek32: ok = r.peekU32(value); break;
            case VarLen2:
            case VarLen4: ok = r.readVarLength(value); break;
        }
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(r.bytePosition(), c.bytePosAfter);
        // Byte operations leave bitPos alone, except at the very end.
        if (c.bytePosAfter < c.size) {
            EXPECT_EQ(r.bitPosition() % 8, c.bitPos);
        }
    }
}

TEST(BitReader, UIntBytesWidthsAndLimits) {
    ExactBuffer buffer({0x81, 0x82, 0x83, 0x84, 0x85});
    // Indexed by the width n. The first entry is a filler, as a width of 0 is refused, and index 5
    // is not reached because ok is false there.
    const std::uint32_t expected[] = {0, 0x81, 0x8182, 0x818283, 0x81828384};
    for (std::uint32_t n = 0; n <= 5; ++n) {
        SCOPED_TRACE(n);
        BitReader r = buffer.reader();
        std::uint32_t v = 7;
        // Five bytes are available, so a width of 5 is refused for exceeding 32 bits and not for
        // lack of room.
        const bool ok = n >= 1 && n <= 4;
        EXPECT_EQ(r.readUIntBytes(v, n), ok);
        EXPECT_EQ(v, ok ? expected[n] : 7u);
        EXPECT_EQ(r.bytePosition(), ok ? n : 0u);
    }
}

TEST(BitReader, ReadBytesNeedsDestination) {
    ExactBuffer buffer({1, 2, 3});
    BitReader r = buffer.reader();
    // A null destination is refused even though two bytes are there to copy.
    EXPECT_FALSE(r.readBytes(nullptr, 2));
    EXPECT_EQ(r.bytePosition(), 0u);
    std::uint8_t out[4] = {9, 9, 9, 9};
    // Asking for more than is left copies nothing at all, not even the three bytes that exist, so
    // out keeps its 9s.
    EXPECT_FALSE(r.readBytes(out, 4));
    EXPECT_EQ(out[0], 9);
    EXPECT_TRUE(r.readBytes(out, 0));
    EXPECT_TRUE(r.readBytes(out, 3));
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(r.bytesLeft(), 0u);
}

TEST(BitReader, ReadVarLengthForms) {
    struct Case {
        Bytes bytes;
        bool ok;
        std::uint32_t value, consumed;
    };
    // The top bit of the first byte selects the form. When clear, two bytes hold a value up to
    // 0x7FFF and a following 0xAA stays unread; when set, four bytes hold 31 bits, so four 0xFF
    // bytes give 0x7FFFFFFF. A truncated form consumes nothing.
    const Case cases[] = {
        {{0x12, 0x34}, true, 0x1234, 2},
        {{0x7F, 0xFF, 0xAA}, true, 0x7FFF, 2},
        {{0x80, 0x01, 0x00, 0x00}, true, 0x10000, 4},
        {{0xFF, 0xFF, 0xFF, 0xFF}, true, 0x7FFFFFFF, 4},
        {{0x80, 0x01}, false, 0, 0},
        {{0x80, 0x01, 0x00}, false, 0, 0},
        {{0x12}, false, 0, 0},
        {{}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.bytes.size());
        ExactBuffer buffer(c.bytes);
        BitReader r = buffer.reader();
        std::uint32_t v = 0;
        EXPECT_EQ(r.readVarLength(v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
        EXPECT_EQ(r.bytePosition(), c.consumed);
    }
}

TEST(BitReader, ReadU64StopsHalfWay) {
    ExactBuffer full({1, 2, 3, 4, 5, 6, 7, 8});
    BitReader r = full.reader();
    std::uint64_t v = 0;
    ASSERT_TRUE(r.readU64(v));
    EXPECT_EQ(v, 0x0102030405060708u);

    // Seven bytes are enough for the first half of four but not for the second. The output must
    // keep its old value, so a caller that gets false cannot assume the cursor is where it was.
    ExactBuffer seven({1, 2, 3, 4, 5, 6, 7});
    r = seven.reader();
    v = 99;
    EXPECT_FALSE(r.readU64(v));
    EXPECT_EQ(v, 99u);
    EXPECT_EQ(r.bytePosition(), 4u);  // the high half stays consumed

    // Here the first half already fails, so nothing is consumed.
    ExactBuffer three({1, 2, 3});
    r = three.reader();
    EXPECT_FALSE(r.readU64(v));
    EXPECT_EQ(r.bytePosition(), 0u);
}

TEST(BitReader, PeekDoesNotMove) {
    ExactBuffer buffer({0xCA, 0xFE, 0xBA, 0xBE});
    BitReader r = buffer.reader();
    std::uint32_t v = 0;
    ASSERT_TRUE(r.peekU32(v));
    EXPECT_EQ(v, 0xCAFEBABEu);
    expectCursor(r, 0, 0);
    ASSERT_TRUE(r.readU32(v));
    EXPECT_FALSE(r.peekU32(v));
}

TEST(BitReader, SkipBitsAndCounts) {
    ExactBuffer buffer({0, 0, 0});
    BitReader r = buffer.reader();
    EXPECT_EQ(r.bitsLeft(), 24u);
    EXPECT_EQ(r.bytesLeft(), 3u);
    ASSERT_TRUE(r.skipBits(5));
    EXPECT_EQ(r.bitsLeft(), 19u);
    EXPECT_EQ(r.bytesLeft(), 2u);  // a partly read byte counts as used
    EXPECT_FALSE(r.isByteAligned());
    // 20 bits are one more than the 19 left; the skip is refused as a whole and does not stop at
    // the end.
    EXPECT_FALSE(r.skipBits(20));
    expectCursor(r, 0, 5);
    ASSERT_TRUE(r.skipBits(19));
    expectCursor(r, 3, 0);
    EXPECT_TRUE(r.skipBits(0));
    EXPECT_FALSE(r.skipBits(1));
}

TEST(BitReader, AlignToByte) {
    ExactBuffer buffer({0, 0});
    BitReader r = buffer.reader();
    // False means that the cursor was already on a boundary and did not move; true means that the
    // rest of a byte was dropped.
    EXPECT_FALSE(r.alignToByte());
    expectCursor(r, 0, 0);
    ASSERT_TRUE(r.skipBits(1));
    EXPECT_TRUE(r.alignToByte());
    expectCursor(r, 1, 0);
    EXPECT_TRUE(r.isByteAligned());
}

TEST(BitReader, RebaseDropsConsumedBytesAndKeepsBitPos) {
    ExactBuffer buffer({1, 2, 3, 4, 5});
    BitReader r = buffer.reader();
    ASSERT_TRUE(r.skipBits(2 * 8 + 3));
    // rebase makes the current byte the new start and returns how many bytes it dropped. Two of
    // five bytes go, so the size becomes 3, while the offset of 3 bits inside the current byte
    // survives.
    EXPECT_EQ(r.rebase(), 2u);
    EXPECT_EQ(r.data(), buffer.block.get() + 2);
    EXPECT_EQ(r.current(), r.data());
    EXPECT_EQ(r.size(), 3u);
    expectCursor(r, 0, 3);
    std::uint8_t b = 0;
    ASSERT_TRUE(r.readU8(b));
    EXPECT_EQ(b, 3);
    // rewind returns to the rebased start, not to the original one, so the following rebase finds
    // nothing to drop and the size stays 3.
    r.rewind();
    expectCursor(r, 0, 0);
    EXPECT_EQ(r.rebase(), 0u);
    EXPECT_EQ(r.size(), 3u);
}

TEST(BitReader, SetSizeLimitsLaterReads) {
    ExactBuffer buffer({1, 2, 3, 4});
    BitReader r = buffer.reader();
    r.setSize(2);
    std::uint16_t v = 0;
    ASSERT_TRUE(r.readU16(v));
    EXPECT_FALSE(r.readU16(v));
    // The limit can be raised again and reading continues from byte 2. The new size still lies
    // within the 4 byte block.
    r.setSize(4);
    ASSERT_TRUE(r.readU16(v));
    EXPECT_EQ(v, 0x0304);
}

// setSize below the position breaks the cursor's invariant: asserted where
// asserts are on; without them the cursor still reads nothing beyond.
TEST(BitReader, SetSizeBelowThePosition) {
    struct Case {
        std::uint32_t bytePos;
        std::uint32_t bitPos;
        std::uint32_t size;
        bool keepsPosition;
    };
    const Case cases[] = {
        {4, 0, 4, true},
        {1, 1, 2, true},   // the partly read byte stays inside
        {1, 1, 1, false},  // the partly read byte falls outside
        {4, 0, 1, false},
    };
    ExactBuffer buffer({1, 2, 3, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytePos << "." << c.bitPos << " size " << c.size);
        BitReader r = readerAt(buffer, c.bytePos, c.bitPos);
        if (c.keepsPosition) {
            r.setSize(c.size);
            EXPECT_EQ(r.size(), c.size);
            continue;
        }
#ifdef NDEBUG
        r.setSize(c.size);
        // The position is now beyond the size, and an unsigned size minus position would wrap to a
        // huge count. The counts have to come out as 0 so that later reads are refused.
        EXPECT_EQ(r.bitsLeft(), 0u);
        EXPECT_EQ(r.bytesLeft(), 0u);
        std::uint32_t w = 0;
        EXPECT_FALSE(r.readBits(w, 1));
#else
        // EXPECT_DEATH runs the call in a child process, so the failing assert does not end the
        // test program. Its message must match one of the two patterns.
        EXPECT_DEATH(r.setSize(c.size), "checkPosition|Assertion");
#endif
    }
}

TEST(BitReader, ClearAndInit) {
    ExactBuffer buffer({1});
    BitReader r = buffer.reader();
    ASSERT_TRUE(r.skipBits(3));
    r.clear();
    EXPECT_EQ(r.data(), nullptr);
    EXPECT_EQ(r.size(), 0u);
    expectCursor(r, 0, 0);
    std::uint32_t v = 0;
    EXPECT_FALSE(r.readBits(v, 1));
    // A zero-bit read needs no data, so it succeeds even on a cleared reader with a null pointer.
    EXPECT_TRUE(r.readBits(v, 0));
    // clear only detached the reader; the block still belongs to buffer and can be attached again.
    r.init(buffer.block.get(), 1);
    ASSERT_TRUE(r.readBits(v, 8));
    EXPECT_EQ(v, 1u);
}

TEST(BitReader, CopiesAreIndependentCursors) {
    ExactBuffer buffer({0x12, 0x34});
    BitReader a = buffer.reader();
    std::uint32_t v = 0;
    ASSERT_TRUE(a.readBits(v, 4));
    // The copy starts at bit 4 and shares the bytes but not the position. Its read of 0x23 leaves
    // the first reader at bit 4, where the next four bits are 0x2.
    BitReader b = a;
    ASSERT_TRUE(b.readBits(v, 8));
    EXPECT_EQ(v, 0x23u);
    EXPECT_EQ(a.bitPosition(), 4u);
    ASSERT_TRUE(a.readBits(v, 4));
    EXPECT_EQ(v, 0x2u);
}

// readU8 may take the partly read last byte; the cursor then stands at the
// end, so the counts and alignToByte stay inside the buffer.
TEST(BitReader, ReadU8OfPartlyReadLastByteEndsAtEnd) {
    ExactBuffer buffer({0xAB, 0xCD});
    BitReader r = buffer.reader();
    ASSERT_TRUE(r.skipBits(8 + 3));
    std::uint8_t b = 0;
    ASSERT_TRUE(r.readU8(b));
    EXPECT_EQ(b, 0xCD);
    // Advancing by one byte with the bit offset kept would give bit 19 of 16. The offset is
    // dropped at the end, so the position is exactly 16.
    expectCursor(r, 2, 0);
    EXPECT_EQ(r.bitsLeft(), 0u);
    EXPECT_EQ(r.bytesLeft(), 0u);
    EXPECT_FALSE(r.alignToByte());
    EXPECT_EQ(r.rebase(), 2u);
    EXPECT_EQ(r.size(), 0u);
    EXPECT_FALSE(r.readU8(b));
}

}  // namespace
