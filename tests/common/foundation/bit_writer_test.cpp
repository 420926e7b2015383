/*
 * Checks BitWriter, a cursor that stores bit fields and big-endian bytes into a borrowed buffer,
 * and the rounding scale functions scaleRoundedU16 and scaleRoundedI32. The writer tests start
 * from known non-trivial content where it matters, write through the cursor and compare the whole
 * block, so a stray change outside the field shows up. Some results are also read back with
 * BitReader, which ties the two classes to one format. Bit writes merge into the current byte,
 * while byte stores ignore the bit offset and overwrite that byte, so mixed use needs padToByte
 * first.
 */
#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A heap block of exactly the given bytes, so that a store past the end is
// caught by AddressSanitizer.
struct ExactBuffer {
    // Being in an unnamed namespace, this type can share its name with a differently built one in
    // another test file without breaking the one-definition rule.
    explicit ExactBuffer(const Bytes& bytes)
        : size(static_cast<std::uint32_t>(bytes.size())),
          block(std::make_unique<std::uint8_t[]>(bytes.size() + (bytes.empty() ? 1 : 0))) {
        if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    }
    // Returns a snapshot of the whole block, including bytes beyond the capacity a writer was
    // given, so a test can see that those were left alone.
    Bytes bytes() const { return Bytes(block.get(), block.get() + size); }
    std::uint32_t size;
    std::unique_ptr<std::uint8_t[]> block;
};

// The capacity is passed separately so that it can be smaller than the block, which makes a store
// past it visible in the bytes. bitPos counts from the start of the buffer, and moving there
// changes no content.
BitWriter writerAt(ExactBuffer& buffer, std::uint32_t capacity, std::uint32_t bitPos) {
    BitWriter w(buffer.block.get(), capacity);
    EXPECT_TRUE(w.skipBits(bitPos));
    return w;
}

TEST(BitWriter, PutBitsMergesIntoExistingBytes) {
    struct Case {
        const char* name;
        Bytes initial;
        std::uint32_t capacity;  // bytes beyond it must stay as they are
        std::uint32_t skip;
        std::uint32_t value, n;
        bool ok;
        Bytes expected;
        std::uint32_t bitPosAfter;
    };
    // For 32 bits at bit 3 over 0xFF bytes, the first byte keeps its top three 1s and takes 10101
    // from 0xABCDEF12, giving 0xF5; the last takes the remaining 010 and keeps five 1s, giving
    // 0x5F. In the row with capacity 1, bit 4 plus 5 bits needs 9 of 8 bits, so the write is
    // refused although the block has a second byte.
    const Case cases[] = {
        {"2 bits filling a byte", {0xFC, 0x5A}, 2, 6, 3, 2, true, {0xFF, 0x5A}, 8},
        {"3 zero bits keep the low five", {0xFF}, 1, 0, 0, 3, true, {0x1F}, 3},
        {"inside a byte", {0x81}, 1, 2, 0x1F, 5, true, {0xBF}, 7},
        {"32 bits at bit 3 keep both ends",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         5, 3, 0xABCDEF12, 32, true, {0xF5, 0x79, 0xBD, 0xE2, 0x5F}, 35},
        {"32 bits aligned", {0, 0, 0, 0, 0x77}, 5, 0, 0xDEADBEEF, 32, true,
         {0xDE, 0xAD, 0xBE, 0xEF, 0x77}, 32},
        {"only the low n bits are written", {0x00}, 1, 2, 0xFF, 4, true, {0x3C}, 6},
        {"field ending on a boundary leaves the next byte", {0x00, 0x00, 0xEE}, 3, 4, 0xFFF, 12,
         true, {0x0F, 0xFF, 0xEE}, 16},
        {"zero bits", {0xA5}, 1, 3, 0xFFFFFFFF, 0, true, {0xA5}, 3},
        {"33 bits refused", {0, 0, 0, 0, 0}, 5, 0, 1, 33, false, {0, 0, 0, 0, 0}, 0},
        {"one bit too many", {0x11, 0x22}, 2, 5, 0, 12, false, {0x11, 0x22}, 5},
        {"no room past the capacity", {0x11, 0x22}, 1, 4, 0, 5, false, {0x11, 0x22}, 4},
        {"exactly the room left", {0x11, 0x22}, 2, 5, 0, 11, true, {0x10, 0x00}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExactBuffer buffer(c.initial);
        BitWriter w = writerAt(buffer, c.capacity, c.skip);
        EXPECT_EQ(w.putBits(c.value, c.n), c.ok);
        // The comparison covers the whole block. For a refused write it proves that no leading
        // part of the field was stored.
        EXPECT_EQ(buffer.bytes(), c.expected);
        EXPECT_EQ(w.bitPosition(), c.bitPosAfter);

        // Unchecked and masked forms write the same bits when there is room.
        if (c.ok) {
            // Each form gets a fresh copy of the initial bytes; on the first buffer the field is
            // already in place and a missing write would go unnoticed.
            ExactBuffer again(c.initial);
            BitWriter u = writerAt(again, c.capacity, c.skip);
            u.putBitsUnchecked(c.value, c.n);
            EXPECT_EQ(again.bytes(), c.expected);
            EXPECT_EQ(u.bitPosition(), c.bitPosAfter);

            ExactBuffer masked(c.initial);
            BitWriter m = writerAt(masked, c.capacity, c.skip);
            EXPECT_TRUE(m.putBitsMasked(c.value, c.n));
            EXPECT_EQ(masked.bytes(), c.expected);
        }
    }
}

// Every width at every bit offset over earlier content: exactly the field's
// bits change, whatever byte they fall in.
TEST(BitWriter, EveryWidthAtEveryOffset) {
    Bytes original(11);
    // The multiplication comes before the xor and the cast keeps the low 8 bits: the first byte is
    // 0x5B * 3 = 0x111, xor 0xA6, cut to 0xB7.
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(0x5B * (i + 3) ^ 0xA6);
    const std::uint32_t totalBits = static_cast<std::uint32_t>(original.size()) * 8;
    const std::uint32_t value = 0xB38F0E6D;
    for (std::uint32_t start = 0; start <= totalBits; ++start) {
        for (std::uint32_t n = 0; n <= 33; ++n) {
            SCOPED_TRACE(testing::Message() << "start " << start << " n " << n);
            // A new buffer for each width keeps one write from hiding the effect of another.
            ExactBuffer buffer(original);
            BitWriter w = writerAt(buffer, buffer.size, start);
            const bool ok = n <= 32 && start + n <= totalBits;
            ASSERT_EQ(w.putBits(value, n), ok);
            // The model starts as the original content, so a refused write is expected to change
            // nothing.
            Bytes expected = original;
            if (ok) {
                for (std::uint32_t i = 0; i < n; ++i) {
                    const std::uint32_t at = start + i;
                    // Bit positions run from the top of each byte: position 10 is in byte 1 with
                    // the mask 0x20.
                    const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (at % 8));
                    // The low n bits of value are written with the highest of them first, so bit i
                    // of the field is value bit n - 1 - i. Clearing matters as much as setting,
                    // because the earlier content may hold a 1 there.
                    if ((value >> (n - 1 - i)) & 1) expected[at / 8] |= mask;
                    else expected[at / 8] &= static_cast<std::uint8_t>(~mask);
                }
            }
            // ASSERT stops at the first mismatch, which keeps one defect from being reported for
            // thousands of combinations.
            ASSERT_EQ(buffer.bytes(), expected);
            EXPECT_EQ(w.bitPosition(), ok ? start + n : start);
        }
    }
}

TEST(BitWriter, PutBoolAndPadToByte) {
    struct Case {
        const char* name;
        std::uint8_t initial;
        std::uint32_t value, n;  // written first
        bool ones;
        std::uint8_t expected;
        std::uint32_t byteLengthBefore;
    };
    // After the bits 101, padding with ones gives 1011 1111 = 0xBF and padding with zeros gives
    // 1010 0000 = 0xA0. The rows on a boundary must leave the byte alone, whichever fill is
    // chosen.
    const Case cases[] = {
        {"ones after 3 bits", 0x00, 0x5, 3, true, 0xBF, 1},
        {"zeros after 3 bits", 0xFF, 0x5, 3, false, 0xA0, 1},
        {"ones after 7 bits", 0x00, 0x0, 7, true, 0x01, 1},
        {"nothing at a boundary", 0x5A, 0, 0, true, 0x5A, 0},
        {"nothing after a full byte", 0x00, 0xC3, 8, false, 0xC3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second byte is a guard: padding fills the current byte and must not spill into the
        // next.
        ExactBuffer buffer({c.initial, 0x99});
        BitWriter w(buffer.block.get(), 2);
        ASSERT_TRUE(w.putBits(c.value, c.n));
        EXPECT_EQ(w.byteLength(), c.byteLengthBefore);
        // Unlike alignToByte of the reader, padToByte also returns true when there is nothing to
        // fill.
        EXPECT_TRUE(w.padToByte(c.ones));
        EXPECT_TRUE(w.isByteAligned());
        EXPECT_EQ(buffer.block[0], c.expected);
        EXPECT_EQ(buffer.block[1], 0x99);
        // A partly written byte already counts in byteLength, so filling it up does not change the
        // length.
        EXPECT_EQ(w.byteLength(), c.byteLengthBefore);
    }

    ExactBuffer buffer({0x00});
    BitWriter w(buffer.block.get(), 1);
    EXPECT_TRUE(w.putBool(true));
    EXPECT_TRUE(w.putBool(false));
    EXPECT_TRUE(w.putBool(true));
    EXPECT_EQ(buffer.block[0], 0xA0);
    EXPECT_EQ(w.bitsLeft(), 5u);
    // The three bits 101 leave five free, yet no whole byte, since the byte already started counts
    // as used.
    EXPECT_EQ(w.bytesLeft(), 0u);
}

// Stores check bytePos + n <= capacity and ignore bitPos; skipBytes counts a
// partly written byte as used.
TEST(BitWriter, ByteOperationRoomChecks) {
    enum Op { U8, U16, U32, UInt3, Bytes3, Skip2, VarShort, VarLong };
    struct Case {
        const char* name;
        Op op;
        std::uint32_t capacity, bytePos, bitPos;
        bool ok;
        Bytes expected;  // whole buffer of 4 bytes, initially 11 22 33 44
        std::uint32_t bytePosAfter;
    };
    // At byte 2, bit 3 of 4, putU16 succeeds because 2 + 2 fits and the bit offset is not looked
    // at, while skipBytes(2) is refused because only one untouched byte is left. The putU8 row at
    // byte 1, bit 4 replaces the whole byte, including the four bits before the cursor.
    const Case cases[] = {
        {"u8 last byte", U8, 4, 3, 0, true, {0x11, 0x22, 0x33, 0xA1}, 4},
        {"u8 at capacity", U8, 3, 3, 0, false, {0x11, 0x22, 0x33, 0x44}, 3},
        {"u8 over a partly written byte", U8, 4, 1, 4, true, {0x11, 0xA1, 0x33, 0x44}, 2},
        {"u16 exactly two bytes", U16, 4, 2, 0, true, {0x11, 0x22, 0xA1, 0xA2}, 4},
        {"u16 exactly two bytes, bitPos set", U16, 4, 2, 3, true, {0x11, 0x22, 0xA1, 0xA2}, 4},
        {"u16 one byte", U16, 3, 2, 0, false, {0x11, 0x22, 0x33, 0x44}, 2},
        {"u32 exactly four", U32, 4, 0, 5, true, {0xA1, 0xA2, 0xA3, 0xA4}, 4},
        {"u32 three", U32, 4, 1, 0, false, {0x11, 0x22, 0x33, 0x44}, 1},
        {"uint 3 bytes", UInt3, 4, 1, 6, true, {0x11, 0xA2, 0xA3, 0xA4}, 4},
        {"uint 3 bytes, two left", UInt3, 3, 1, 0, false, {0x11, 0x22, 0x33, 0x44}, 1},
        {"bytes 3", Bytes3, 4, 1, 1, true, {0x11, 0xB1, 0xB2, 0xB3}, 4},
        {"bytes 3, two left", Bytes3, 4, 2, 0, false, {0x11, 0x22, 0x33, 0x44}, 2},
        {"skip 2", Skip2, 4, 2, 0, true, {0x11, 0x22, 0x33, 0x44}, 4},
        {"skip 2, bitPos set", Skip2, 4, 2, 3, false, {0x11, 0x22, 0x33, 0x44}, 2},
        {"varlength short", VarShort, 4, 2, 2, true, {0x11, 0x22, 0x12, 0x34}, 4},
        {"varlength short, one left", VarShort, 3, 2, 0, false, {0x11, 0x22, 0x33, 0x44}, 2},
        {"varlength long", VarLong, 4, 0, 0, true, {0x80, 0x01, 0x00, 0x00}, 4},
        {"varlength long, three left", VarLong, 4, 1, 0, false, {0x11, 0x22, 0x33, 0x44}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExactBuffer buffer({0x11, 0x22, 0x33, 0x44});
        // writerAt takes one bit count, so byte and bit offset are combined here.
        BitWriter w = writerAt(buffer, c.capacity, c.bytePos * 8 + c.bitPos);
        const std::uint8_t source[3] = {0xB1, 0xB2, 0xB3};
        bool ok = false;
        switch (c.op) {
            case U8: ok = w.putU8(0xA1); break;
            case U16: ok = w.putU16(0xA1A2); break;
            case U32: ok = w.putU32(0xA1A2A3A4); break;
            // The value has 0xFF above its low three bytes. With a width of 3 that byte has to be
            // dropped, leaving A2 A3 A4.
            case UInt3: ok = w.putUIntBytes(0xFFA2A3A4, 3); break;
            case Bytes3: ok = w.putBytes(source, 3); break;
            case Skip2: ok = w.skipBytes(2); break;
            case VarShort: ok = w.putVarLength(0x1234); break;
            case VarLong: ok = w.putVarLength(0x10000); break;
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(buffer.bytes(), c.expected);
        EXPECT_EQ(w.bytePosition(), c.bytePosAfter);
        // Before the end of the capacity, the bit offset outlives a byte store: putU8 at byte 1,
        // bit 4 ends at byte 2, bit 4.
        if (c.bytePosAfter < c.capacity) {
            EXPECT_EQ(w.bitPosition() % 8, c.bitPos);
        }
    }
}

// A store that covers the partly written last byte leaves the cursor at the
// end: byteLength never counts a byte beyond the capacity.
TEST(BitWriter, StoreOverPartlyWrittenLastByteEndsAtEnd) {
    ExactBuffer buffer({0, 0, 0, 0});
    BitWriter w(buffer.block.get(), 4);
    ASSERT_TRUE(w.skipBits(2 * 8 + 3));
    // Only byte 3 is untouched, so skipping two bytes fails, while the store in the next step may
    // start in the partly written byte 2.
    EXPECT_FALSE(w.skipBytes(2));
    ASSERT_TRUE(w.putU16(0xBEEF));
    // Keeping the offset of 3 bits would put the cursor at bit 35 of 32. It ends at 32 instead, so
    // the counts below come out as 0 and not as a wrapped number.
    EXPECT_EQ(w.bitPosition(), 32u);
    EXPECT_EQ(w.byteLength(), 4u);
    EXPECT_EQ(w.bitsLeft(), 0u);
    EXPECT_EQ(w.bytesLeft(), 0u);
    EXPECT_FALSE(w.putBool(true));
    EXPECT_TRUE(w.padToByte(true));
    EXPECT_EQ(buffer.bytes(), (Bytes{0, 0, 0xBE, 0xEF}));
}

TEST(BitWriter, PutVarLengthForms) {
    struct Case {
        std::uint32_t value;
        bool ok;
        Bytes expected;
    };
    // The first bit marks the form, which leaves 15 or 31 bits for the value. 0x7FFF is the last
    // value of the two byte form; 0x8000 is written as 80 00 80 00. From 0x80000000 on the value
    // would collide with the mark, so it is refused. The empty expected bytes then also demand a
    // byteLength of 0.
    const Case cases[] = {
        {0, true, {0x00, 0x00}},
        {0x7FFF, true, {0x7F, 0xFF}},
        {0x8000, true, {0x80, 0x00, 0x80, 0x00}},
        {0x7FFFFFFF, true, {0xFF, 0xFF, 0xFF, 0xFF}},
        {0x80000000, false, {}},
        {0xFFFFFFFF, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ExactBuffer buffer({0xEE, 0xEE, 0xEE, 0xEE});
        BitWriter w(buffer.block.get(), 4);
        EXPECT_EQ(w.putVarLength(c.value), c.ok);
        EXPECT_EQ(w.byteLength(), c.expected.size());
        Bytes written(buffer.block.get(), buffer.block.get() + c.expected.size());
        EXPECT_EQ(written, c.expected);
        if (c.ok) {
            // The reader gets just the bytes written, so it would fail if the length form it sees
            // needed more than the writer produced.
            BitReader r(buffer.block.get(), w.byteLength());
            std::uint32_t back = 0;
            ASSERT_TRUE(r.readVarLength(back));
            EXPECT_EQ(back, c.value);
        }
    }
}

TEST(BitWriter, PutU64StopsHalfWay) {
    ExactBuffer full({0, 0, 0, 0, 0, 0, 0, 0});
    BitWriter w(full.block.get(), 8);
    ASSERT_TRUE(w.putU64(0x0102030405060708u));
    EXPECT_EQ(full.bytes(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

    ExactBuffer seven({0, 0, 0, 0, 0, 0, 0});
    // init points the same writer at another buffer and starts it from the beginning, which is why
    // byteLength is 4 after the half that fits.
    w.init(seven.block.get(), 7);
    EXPECT_FALSE(w.putU64(0x0102030405060708u));
    EXPECT_EQ(w.byteLength(), 4u);  // the high half stays written
    // The low half does not fit into the three bytes left and is refused as a whole, so these
    // bytes stay 0.
    EXPECT_EQ(seven.bytes(), (Bytes{1, 2, 3, 4, 0, 0, 0}));

    ExactBuffer three({0, 0, 0});
    w.init(three.block.get(), 3);
    EXPECT_FALSE(w.putU64(1));
    EXPECT_EQ(w.byteLength(), 0u);
}

TEST(BitWriter, UIntBytesWidthsAndSource) {
    for (std::uint32_t n = 0; n <= 5; ++n) {
        SCOPED_TRACE(n);
        ExactBuffer buffer({0, 0, 0, 0, 0});
        BitWriter w(buffer.block.get(), 5);
        // The buffer has five bytes, so a width of 5 is refused for exceeding the 32-bit value and
        // not for lack of room.
        const bool ok = n >= 1 && n <= 4;
        EXPECT_EQ(w.putUIntBytes(0x12345678, n), ok);
        EXPECT_EQ(w.byteLength(), ok ? n : 0u);
        std::uint32_t back = 0;
        BitReader r(buffer.block.get(), 5);
        if (ok) {
            ASSERT_TRUE(r.readUIntBytes(back, n));
            // The low n bytes are kept, so a width of 2 gives 0x5678. Width 4 is handled apart
            // because shifting a 32-bit number by 32 is undefined.
            EXPECT_EQ(back, 0x12345678u & (n == 4 ? 0xFFFFFFFFu : (1u << (8 * n)) - 1));
        }
    }
    ExactBuffer buffer({0, 0});
    BitWriter w(buffer.block.get(), 2);
    // A null source is refused although a byte of room exists. A count of 0, as in the next call,
    // succeeds and writes nothing.
    EXPECT_FALSE(w.putBytes(nullptr, 1));
    const std::uint8_t two[2] = {7, 8};
    EXPECT_TRUE(w.putBytes(two, 0));
    EXPECT_TRUE(w.putBytes(two, 2));
    EXPECT_FALSE(w.putBytes(two, 1));
    EXPECT_EQ(buffer.bytes(), (Bytes{7, 8}));
}

TEST(BitWriter, CountsAndSkips) {
    ExactBuffer buffer({0xAA, 0xAA, 0xAA});
    BitWriter w(buffer.block.get(), 3);
    EXPECT_EQ(w.bitsLeft(), 24u);
    EXPECT_EQ(w.bytesLeft(), 3u);
    EXPECT_EQ(w.byteLength(), 0u);
    ASSERT_TRUE(w.skipBits(9));
    // After 9 bits, byteLength is 2 and bytesLeft is 1: the byte that was started belongs to the
    // written side, so the two still add up to the capacity.
    EXPECT_EQ(w.bitsLeft(), 15u);
    EXPECT_EQ(w.bytesLeft(), 1u);
    EXPECT_EQ(w.byteLength(), 2u);
    EXPECT_FALSE(w.skipBits(16));
    EXPECT_EQ(w.bitPosition(), 9u);
    ASSERT_TRUE(w.skipBits(15));
    EXPECT_EQ(w.byteLength(), 3u);
    EXPECT_EQ(buffer.bytes(), (Bytes{0xAA, 0xAA, 0xAA}));  // skipping writes nothing
    // rewind moves the cursor only; the bytes stay, and a following write would merge into them.
    w.rewind();
    EXPECT_EQ(w.bitPosition(), 0u);
    EXPECT_EQ(buffer.bytes(), (Bytes{0xAA, 0xAA, 0xAA}));
    w.clear();
    EXPECT_EQ(w.data(), nullptr);
    EXPECT_EQ(w.capacity(), 0u);
    EXPECT_FALSE(w.putBool(true));
    // Writing zero bits needs no room, so it succeeds even with no buffer attached.
    EXPECT_TRUE(w.putBits(0, 0));
}

// A nested record is written through a copy moved past its reserved length
// field and rebased; the outer writer then steps over what the copy wrote.
TEST(BitWriter, NestedRecordThroughRebasedCopy) {
    ExactBuffer buffer(Bytes(16, 0xEE));
    BitWriter outer(buffer.block.get(), 16);
    ASSERT_TRUE(outer.putU8(0x42));

    // The copy shares the buffer but has its own cursor, so outer still stands at byte 1, where
    // the length field belongs.
    BitWriter inner = outer;
    ASSERT_TRUE(inner.skipBytes(2));
    // Three bytes are dropped: the one outer wrote and the two reserved ones. From here on the
    // copy's byteLength counts the payload alone, and the capacity shrinks from 16 to 13.
    EXPECT_EQ(inner.rebase(), 3u);
    EXPECT_EQ(inner.data(), buffer.block.get() + 3);
    EXPECT_EQ(inner.capacity(), 13u);
    ASSERT_TRUE(inner.putBits(0x5, 3));
    ASSERT_TRUE(inner.putBits(0x1FF, 9));
    // 101 and nine 1s make twelve bits; four zeros complete the second byte. The payload is BF F0,
    // and without the padding outer would go on after a byte whose low bits still hold earlier
    // content.
    ASSERT_TRUE(inner.padToByte(false));
    const std::uint32_t payload = inner.byteLength();
    EXPECT_EQ(payload, 2u);

    // A second copy of outer fills in the length once it is known. The payload lies behind the two
    // length bytes, so it is not touched.
    BitWriter length = outer;
    ASSERT_TRUE(length.putU16(static_cast<std::uint16_t>(payload)));
    // outer wrote neither the length nor the payload, so it has to step over both, 4 bytes, before
    // the next record byte goes to byte 5.
    ASSERT_TRUE(outer.skipBytes(2 + payload));
    ASSERT_TRUE(outer.putU8(0x43));
    EXPECT_EQ(outer.byteLength(), 6u);
    EXPECT_EQ(Bytes(buffer.block.get(), buffer.block.get() + 7),
              (Bytes{0x42, 0x00, 0x02, 0xBF, 0xF0, 0x43, 0xEE}));
    EXPECT_EQ(outer.current(), buffer.block.get() + 6);
}

// Random mixed fields are written over random earlier content, then read
// back; skipped bits and every byte after the last field keep the content.
TEST(BitWriter, RandomRoundTripOverExistingContent) {
    // The order matters: U8 to Var have to stay in one run, because a store is drawn from that
    // range, and KindCount has to stay last, because it gives the number of kinds.
    enum Kind { Bits, Signed, Bool, Skip, Pad, U8, U16, U32, U64, UInt, Raw, Var, KindCount };
    // The record of one accepted write, replayed by the read loop. n is a bit count for Bits,
    // Signed, Skip and Pad and a byte count for UInt. value may hold more bits than were written,
    // so the reading side cuts it down; raw is filled for Raw alone.
    struct Field {
        Kind kind;
        std::uint32_t n;
        std::uint64_t value;
        Bytes raw;
    };
    // The fixed seed makes the engine give the same sequence on each run, so a failing round can
    // be repeated with the same standard library.
    std::mt19937 rng(20240611);
    auto uniform = [&rng](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // A capacity of 0 is included; then the operations of zero length are the ones that can
        // succeed.
        const std::uint32_t capacity = uniform(0, 96);
        Bytes original(capacity);
        for (auto& b : original) b = static_cast<std::uint8_t>(uniform(0, 255));
        ExactBuffer buffer(original);
        BitWriter w(buffer.block.get(), capacity);

        std::vector<Field> fields;
        // Each round writes until an operation is refused, so the boundary at the end of the
        // buffer is tried with many kinds of fields and offsets.
        for (;;) {
            Field f{static_cast<Kind>(uniform(0, KindCount - 1)), 0, 0, {}};
            // The first draw is widened to 64 bits before the shift, so that its bits end up in
            // the upper half instead of being lost.
            const std::uint64_t wide = (std::uint64_t{rng()} << 32) | rng();
            // Remembers the cursor so that a refused operation can be checked for movement.
            const BitWriter before = w;
            bool ok = false;
            switch (f.kind) {
                case Bits:
                    f.n = uniform(0, 32);
                    f.value = f.n == 32 ? wide & 0xFFFFFFFF : wide & ((1ull << f.n) - 1);
                    // putBits gets the value already cut to n bits and putBitsMasked gets it
                    // uncut. Both must store the same field, so the read side needs no
                    // distinction.
                    ok = uniform(0, 1) != 0 ? w.putBits(static_cast<std::uint32_t>(f.value), f.n)
                                            : w.putBitsMasked(static_cast<std::uint32_t>(wide), f.n);
                    break;
                case Signed:
                    // The width starts at 1 because the read side shifts by 32 - n, and a shift by
                    // 32 is undefined.
                    f.n = uniform(1, 32);
                    f.value = wide;
                    ok = w.putBitsMasked(static_cast<std::uint32_t>(wide), f.n);
                    break;
                case Bool:
                    f.value = wide & 1;
                    ok = w.putBool(f.value != 0);
                    break;
                case Skip:
                    // Up to 40 bits, more than one readBits call can take, which is why the read
                    // side works in chunks.
                    f.n = uniform(0, 40);
                    ok = w.skipBits(f.n);
                    break;
                case Pad:
                    f.value = wide & 1;
                    // The number of padding bits has to be taken before the call, which moves the
                    // cursor to the boundary. At bit 13 it is 3.
                    f.n = w.isByteAligned() ? 0 : 8 - w.bitPosition() % 8;
                    ok = w.padToByte(f.value != 0);
                    break;
                case U8:
                case U16:
                case U32:
                case U64:
                case UInt:
                case Raw:
                case Var:
                    // Stores ignore bitPos, so a partly written byte is padded first.
                    f.kind = Pad;
                    f.value = wide & 1;
                    f.n = w.isByteAligned() ? 0 : 8 - w.bitPosition() % 8;
                    // With a partly written byte, the drawn store is dropped and the padding is
                    // recorded in its place. A later turn of the loop may draw a store again, now
                    // on a boundary.
                    if (f.n != 0) {
                        ok = w.padToByte(f.value != 0);
                        break;
                    }
                    // The kind was overwritten with Pad above, so it is drawn again among the byte
                    // stores.
                    f.kind = static_cast<Kind>(uniform(U8, Var));
                    f.value = wide;
                    switch (f.kind) {
                        case U8: ok = w.putU8(static_cast<std::uint8_t>(wide)); break;
                        case U16: ok = w.putU16(static_cast<std::uint16_t>(wide)); break;
                        case U32: ok = w.putU32(static_cast<std::uint32_t>(wide)); break;
                        case U64: ok = w.putU64(wide); break;
                        case UInt:
                            f.n = uniform(1, 4);
                            ok = w.putUIntBytes(static_cast<std::uint32_t>(wide), f.n);
                            break;
                        case Raw:
                            f.raw.resize(uniform(0, 9));
                            for (auto& b : f.raw) b = static_cast<std::uint8_t>(rng());
                            ok = w.putBytes(f.raw.data(), static_cast<std::uint32_t>(f.raw.size()));
                            break;
                        default:
                            // Half of the draws stay within the two byte form and the others go up
                            // to 31 bits. Neither can be refused for its value, so a failure here
                            // means lack of room.
                            f.value = uniform(0, 1) != 0 ? wide & 0x7FFF : wide & 0x7FFFFFFF;
                            ok = w.putVarLength(static_cast<std::uint32_t>(f.value));
                            break;
                    }
                    break;
                case KindCount: break;
            }
            if (!ok) {
                // A refused operation moved nothing; putU64 may keep its high half.
                const std::uint32_t moved = w.bitPosition() - before.bitPosition();
                EXPECT_TRUE(moved == 0 || (f.kind == U64 && moved == 32)) << f.kind;
                // The four bytes that putU64 kept are the upper half in big-endian order, so they
                // are recorded as a U32 field. Without it the read side would end 32 bits short of
                // the writer.
                if (moved == 32) fields.push_back(Field{U32, 0, f.value >> 32, {}});
                break;
            }
            fields.push_back(f);
        }
        // Everything after the last written bit keeps the earlier content.
        const Bytes written = buffer.bytes();
        ASSERT_EQ(written.size(), original.size());
        // Starts at the first byte not touched at all. A partly written last byte is shared with
        // the fields and is checked after the read loop.
        for (std::uint32_t i = w.byteLength(); i < capacity; ++i) EXPECT_EQ(written[i], original[i]);

        // The reader is limited to the written length, so it cannot run on into the remaining
        // earlier content unnoticed.
        BitReader r(buffer.block.get(), w.byteLength());
        // Reads the untouched original in step with the written buffer, to know what skipped bits
        // held.
        BitReader before(original.data(), capacity);
        for (const Field& f : fields) {
            SCOPED_TRACE(f.kind);
            std::uint32_t v32 = 0;
            std::uint64_t v64 = 0;
            switch (f.kind) {
                case Bits:
                    ASSERT_TRUE(r.readBits(v32, f.n));
                    EXPECT_EQ(v32, f.value);
                    break;
                case Signed: {
                    std::int32_t s = 0;
                    ASSERT_TRUE(r.readSignedBits(s, f.n));
                    const std::uint32_t shift = 32 - f.n;
                    // Shifting left brings the field's first bit to the sign position, and the
                    // signed shift back spreads it. With n = 4 and the bits 1000, the shift by 28
                    // gives 0x80000000 and then -8.
                    const std::int32_t expected =
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(f.value) << shift) >> shift;
                    EXPECT_EQ(s, expected);
                    break;
                }
                case Bool: {
                    bool b = false;
                    ASSERT_TRUE(r.readBool(b));
                    EXPECT_EQ(b, f.value != 0);
                    break;
                }
                case Skip:
                case Pad: {
                    // Skipped bits hold the earlier content; padding holds ones or zeros.
                    ASSERT_TRUE(before.skipBits(r.bitPosition() - before.bitPosition()));
                    // The cursor over the original moves only for Skip and Pad, so it was first
                    // brought up to the reader's position. A skip of 40 bits is then compared as
                    // 32 and 8, since one read takes at most 32.
                    for (std::uint32_t left = f.n; left > 0;) {
                        const std::uint32_t chunk = left > 32 ? 32 : left;
                        std::uint32_t got = 0;
                        std::uint32_t was = 0;
                        ASSERT_TRUE(before.readBits(was, chunk));
                        ASSERT_TRUE(r.readBits(got, chunk));
                        // A full chunk is handled apart because shifting a 32-bit 1 by 32 is
                        // undefined.
                        const std::uint32_t ones = chunk == 32 ? 0xFFFFFFFF : (1u << chunk) - 1;
                        EXPECT_EQ(got, f.kind == Skip ? was : (f.value != 0 ? ones : 0u));
                        left -= chunk;
                    }
                    break;
                }
                case U8: {
                    std::uint8_t b = 0;
                    ASSERT_TRUE(r.readU8(b));
                    EXPECT_EQ(b, static_cast<std::uint8_t>(f.value));
                    break;
                }
                case U16: {
                    std::uint16_t h = 0;
                    ASSERT_TRUE(r.readU16(h));
                    EXPECT_EQ(h, static_cast<std::uint16_t>(f.value));
                    break;
                }
                case U32:
                    ASSERT_TRUE(r.readU32(v32));
                    EXPECT_EQ(v32, static_cast<std::uint32_t>(f.value));
                    break;
                case U64:
                    ASSERT_TRUE(r.readU64(v64));
                    EXPECT_EQ(v64, f.value);
                    break;
                case UInt:
                    ASSERT_TRUE(r.readUIntBytes(v32, f.n));
                    // The 64-bit 1 allows a width of 4 bytes, where the shift is 32. For n = 2 the
                    // mask is 0xFFFF.
                    EXPECT_EQ(v32, static_cast<std::uint32_t>(f.value & ((1ull << (8 * f.n)) - 1)));
                    break;
                case Raw: {
                    Bytes back(f.raw.size());
                    ASSERT_TRUE(r.readBytes(back.data(), static_cast<std::uint32_t>(back.size())));
                    EXPECT_EQ(back, f.raw);
                    break;
                }
                case Var:
                    ASSERT_TRUE(r.readVarLength(v32));
                    EXPECT_EQ(v32, f.value);
                    break;
                case KindCount: break;
            }
        }
        // Equal positions show that the recorded fields account for every bit the writer moved
        // over, the kept half of a putU64 included.
        EXPECT_EQ(r.bitPosition(), w.bitPosition());
        // The rest of a partly written last byte keeps the earlier content.
        if (!w.isByteAligned()) {
            std::uint32_t got = 0;
            std::uint32_t was = 0;
            // With the writer at bit 13, three bits of byte 1 are left. The reader can still take
            // them, as its limit counts the partly written byte in full.
            const std::uint32_t rest = 8 - w.bitPosition() % 8;
            ASSERT_TRUE(before.skipBits(r.bitPosition() - before.bitPosition()));
            ASSERT_TRUE(before.readBits(was, rest));
            ASSERT_TRUE(r.readBits(got, rest));
            EXPECT_EQ(got, was);
        }
    }
}

TEST(ScaleRounded, U16Table) {
    struct Case {
        std::uint16_t value, from, to, expected;
    };
    // The results follow (value * to + from / 2) / from in whole numbers: 3 from 2 to 1 gives (3 +
    // 1) / 2 = 2, and 176 from 352 to 720 gives 126896 / 352, cut to 360. Results above 65535 are
    // held at 65535, and a source range of 0 gives 0 instead of a division by zero.
    const Case cases[] = {
        {3, 2, 1, 2},           // half rounds up
        {1, 3, 1, 0},
        {2, 3, 1, 1},
        {176, 352, 720, 360},
        {352, 352, 720, 720},
        {0, 5, 7, 0},
        {1000, 1, 0, 0},
        {65535, 65535, 65535, 65535},  // the product needs more than 32 bits
        {40000, 65535, 65535, 40000},
        {65535, 65535, 1, 1},
        {65535, 2, 3, 65535},  // 98303 saturates
        {65535, 1, 65535, 65535},
        {1234, 0, 100, 0},  // no range to scale from
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.from << " " << c.to);
        // The result is both returned and stored. No row expects 7, so a store left out would be
        // noticed even where the result is 0.
        std::uint16_t out = 7;
        EXPECT_EQ(scaleRoundedU16(c.value, out, c.from, c.to), c.expected);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(ScaleRounded, I32Table) {
    struct Case {
        std::int32_t value;
        std::uint16_t from, to;
        std::int32_t expected;
    };
    // Half of from is added whatever the sign, so negative values are not the mirror image of
    // positive ones: 16384 gives 360, but -16384 gives (-11796480 + 16384) / 32768, cut to -359.
    // For the same reason INT32_MIN scaled by equal ranges comes out one higher. 100000 * 32768 is
    // beyond 32 bits signed and is held at the limit of its sign.
    const Case cases[] = {
        {16384, 32768, 720, 360},
        {-16384, 32768, 720, -359},  // rounding toward zero after adding half
        {-3, 4, 1, 0},
        {-6, 4, 1, -1},
        {-5, 2, 1, -2},
        {100000, 1, 32768, INT32_MAX},
        {-100000, 1, 32768, INT32_MIN},
        {INT32_MAX, 65535, 65535, INT32_MAX},
        {INT32_MIN, 65535, 65535, INT32_MIN + 1},
        {65536, 65535, 65535, 65536},
        {-42, 0, 10, 0},  // no range to scale from
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.from << " " << c.to);
        std::int32_t out = 7;
        EXPECT_EQ(scaleRoundedI32(c.value, out, c.from, c.to), c.expected);
        EXPECT_EQ(out, c.expected);
    }
}

}  // namespace
