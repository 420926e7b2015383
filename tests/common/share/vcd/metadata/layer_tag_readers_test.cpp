/*
 * Checks the tag payload readers by packing known values bit by bit, decoding them and comparing
 * the fields that come out. Most payloads travel inside an RTP packet through a real decoder,
 * which OneTag leaves standing on that single tag so that a member reader can be called on it.
 * Entry formats and maps too big for one tag go straight to the free reader functions through a
 * BitReader. Helper builders write the map and box layouts, so a layout change has to be made in
 * the builder as well as in the reader. The trace log is shared global state, and the fixture
 * clears it around each test so that its text can be compared exactly.
 */
#include "common/share/vcd/metadata/layer_tag_readers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "support/vcd_packet_builder.h"

namespace {

using vcdtest::BitPacker;
using vcdtest::Bytes;
using vcdtest::PacketBuilder;

// The reader is given just a pointer and a length, so callers here keep the Bytes in a named local
// that outlives it. Passing a temporary would leave the reader pointing at freed memory.
BitReader over(const Bytes& b) { return BitReader(b.data(), static_cast<std::uint32_t>(b.size())); }

// Starts capturing before the test body runs and resets afterwards, so messages from one test
// don't show up in the next. Comparing log() with an empty string therefore proves that a refusal
// was silent.
class TagReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
    }
    void TearDown() override { traceLogTest::reset(); }
    std::string log() const { return traceLogTest::captured(); }
};

// A decoder holding one tag, current and complete.
class OneTag {
public:
    // The output buffer has to be attached before the packet is decoded, since the decoder is left
    // holding the tag afterwards. The check is an EXPECT because a gtest ASSERT returns from the
    // function, which a constructor does not allow.
    OneTag(std::uint16_t id, const Bytes& payload, std::uint8_t layer = 0) {
        BitWriter w;
        w.init(buffer_.data(), static_cast<std::uint32_t>(buffer_.size()));
        decoder_.attachBuffer(w);
        const Bytes packet = PacketBuilder(vcdtest::RtpHeader{}).tag(id, payload, layer).bytes();
        decoder_.decodePacket(packet.data(), static_cast<std::uint32_t>(packet.size()));
        EXPECT_TRUE(decoder_.hasTag());
    }
    C_VCDLayerDecoder& operator*() { return decoder_; }
    C_VCDLayerDecoder* operator->() { return &decoder_; }

private:
    // Declared before decoder_, so it is built first and destroyed last; the decoder is given a
    // pointer into this storage. 8000 bytes is room enough for the largest payload sent through
    // OneTag, the 4006 bytes in AlarmEventExt.
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(8000);
    C_VCDLayerDecoder_RTP decoder_;
};

// The payload is a 16-bit counter followed by either two or four 32-bit words, and the length
// alone tells the time reader which form it has.
TEST_F(TagReaderTest, LayerInfo) {
    const Bytes raw = BitPacker().u16(7).u32(1000).u32(100).take();
    std::uint16_t counter = 0;
    std::uint32_t a = 0, b = 0;
    BitReader r = over(raw);
    ASSERT_TRUE(decodeLayerInfo(r, counter, a, b));
    EXPECT_EQ(counter, 7);
    EXPECT_EQ(a, 1000u);
    EXPECT_EQ(b, 100u);

    // In the two-word form the first word is the end and the second is a span to subtract: 1000 -
    // 100 gives a start of 900. Both high words become the fixed value 0xFFC00000. The reader is
    // made anew because the call above used up the first one.
    VCDTimeWords start{}, end{};
    r = over(raw);
    ASSERT_TRUE(decodeLayerInfoTimes(r, counter, start, end));
    EXPECT_EQ(start.high, 0xFFC00000u);
    EXPECT_EQ(start.low, 900u);
    EXPECT_EQ(end.high, 0xFFC00000u);
    EXPECT_EQ(end.low, 1000u);

    // With sixteen bytes behind the counter the words are taken as they are, in the order start
    // high, start low, end high, end low, with no subtraction.
    const Bytes sixteen = BitPacker().u16(1).u32(1).u32(2).u32(3).u32(4).take();
    r = over(sixteen);
    ASSERT_TRUE(decodeLayerInfoTimes(r, counter, start, end));
    EXPECT_EQ(start.high, 1u);
    EXPECT_EQ(start.low, 2u);
    EXPECT_EQ(end.high, 3u);
    EXPECT_EQ(end.low, 4u);

    // The loop value is the number of bytes behind the counter. 8 and 16 are the accepted lengths
    // above; the lengths here lie below, between and beyond them, so a longer payload is refused
    // and not cut down.
    for (std::size_t rest : {0u, 4u, 12u, 20u}) {
        SCOPED_TRACE(rest);
        Bytes other = BitPacker().u16(1).take();
        other.resize(2 + rest);
        r = over(other);
        EXPECT_FALSE(decodeLayerInfoTimes(r, counter, start, end));
    }
    OneTag t(VCD_LayerInfoTag, raw);
    EXPECT_TRUE(t->decodeLayerInfo(counter, a, b));
    EXPECT_TRUE(t->decodeLayerInfoTimes(counter, start, end));
}

TEST_F(TagReaderTest, FrameInfoWithOptionalFourthValue) {
    // The fourth value starts at 99 so that the later 0 proves the extended reader writes it even
    // when the payload ends after three values. Otherwise a caller would keep an old number.
    std::uint16_t skip, w, h, fourth = 99;
    OneTag six(VCD_FrameInfoTag, {0, 1, 0, 176, 0, 144});
    ASSERT_TRUE(six->decodeFrameInfo(skip, w, h));
    EXPECT_EQ(skip, 1);
    EXPECT_EQ(w, 176);
    EXPECT_EQ(h, 144);
    ASSERT_TRUE(six->decodeFrameInfoExt(skip, w, h, fourth));
    EXPECT_EQ(fourth, 0);
    OneTag eight(VCD_FrameInfoTag, {0, 1, 0, 176, 0, 144, 0x12, 0x34});
    ASSERT_TRUE(eight->decodeFrameInfoExt(skip, w, h, fourth));
    EXPECT_EQ(fourth, 0x1234);
    // Five bytes end in the middle of the third value, and both readers must fail; only the fourth
    // value may be absent.
    OneTag five(VCD_FrameInfoTag, {0, 1, 0, 176, 0});
    EXPECT_FALSE(five->decodeFrameInfo(skip, w, h));
    EXPECT_FALSE(five->decodeFrameInfoExt(skip, w, h, fourth));
}

// The first bit on the wire is mask bit 0, the reverse of the usual order within a byte: 0x80
// gives 0x1 and 0x01 gives 0x80. Past 32 bits the position wraps and bits are ORed in, so a later
// zero does not clear an earlier one.
TEST_F(TagReaderTest, BitMasksWrapAt32) {
    struct Case {
        Bytes payload;
        std::uint32_t mask;
    };
    const Case cases[] = {
        {{}, 0},
        {{0x80}, 0x1},
        {{0x01}, 0x80},
        {{0x80, 0x00, 0x00, 0x01}, 0x80000001u},
        // The last 8 bits land on mask bits 0 to 7 again.
        {{0x80, 0x00, 0x00, 0x01, 0xC0}, 0x80000003u},
        {{0x00, 0x00, 0x00, 0x00, 0x01}, 0x80},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.payload.size() << " bytes");
        // A non-zero start value shows that the mask is cleared first; the empty payload must
        // succeed and yield 0.
        std::uint32_t mask = 0xDEAD;
        BitReader r = over(c.payload);
        ASSERT_TRUE(decodeAlarmFlags(r, mask));
        EXPECT_EQ(mask, c.mask);
        // The whole payload is consumed, even the bytes beyond the first 32 bits.
        EXPECT_EQ(r.bitsLeft(), 0u);
        OneTag flags(VCD_AlarmFlagsTag, c.payload);
        ASSERT_TRUE(flags->decodeAlarmFlags(mask));
        EXPECT_EQ(mask, c.mask);
        // Both tags share the same payload format, so this refusal can come only from the tag id.
        EXPECT_FALSE(flags->decodeEventState(mask));
        OneTag state(VCD_EventStateTag, c.payload);
        ASSERT_TRUE(state->decodeEventState(mask));
        EXPECT_EQ(mask, c.mask);
    }
}

// A 32-bit id is followed by up to sixteen task bits, first bit lowest: 0xA0 sets bits 0 and 2,
// which is 5. Unlike the 32-bit masks these do not wrap, so the 0xFF in a third task byte is
// ignored. Missing task bits count as 0, but a payload too short for the id fails.
TEST_F(TagReaderTest, ObjectStateTakesSixteenTaskBits) {
    struct Case {
        Bytes payload;
        bool ok;
        std::uint16_t mask;
    };
    const Case cases[] = {
        {{0, 0, 0, 5}, true, 0},
        {{0, 0, 0, 5, 0x80, 0x01}, true, 0x8001},
        {{0, 0, 0, 5, 0xA0, 0x00}, true, 0x0005},
        {{0, 0, 0, 5, 0x00, 0x00, 0xFF}, true, 0},
        {{0, 0, 0, 5, 0x40}, true, 0x0002},
        {{0, 0, 5}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.payload.size() << " bytes");
        OneTag t(VCD_ObjectStateTag, c.payload);
        std::uint32_t id = 0;
        // Preset to all ones so that the payload without task bits has to clear it to pass.
        std::uint16_t mask = 0xFFFF;
        ASSERT_EQ(t->decodeObjectState(id, mask), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(id, 5u);
        EXPECT_EQ(mask, c.mask);
    }
}

// Builds the header as one form bit, three precision bits and six fields of 4 * precision + 4
// bits. Precision 0 gives 4-bit fields, which just hold the 14 used here, and precision 7 gives
// 32-bit fields. The width and height must fit the chosen field size.
Bytes motionMap(bool longTerm, std::uint32_t precision, std::uint32_t w, std::uint32_t h,
                const std::vector<std::uint8_t>& cells) {
    BitPacker p;
    p.bit(longTerm).bits(precision, 3);
    const std::uint32_t n = 4 * precision + 4;
    for (std::uint32_t v : {w, h, 11u, 12u, 13u, 14u}) p.bits(v, n);
    // The padding matters in the long-term form: with precision 7 the header is 4 + 6 * 32 = 196
    // bits, so four bits are skipped before the first cell. Short-term cells follow the header
    // directly.
    if (longTerm) {
        p.align();
        for (std::uint8_t c : cells) p.bits(c, 8);
    } else {
        for (std::uint8_t c : cells) p.bit(c != 0);
    }
    return p.take();
}

TEST_F(TagReaderTest, MotionMap) {
    auto map = std::make_unique<VCDMotionMap>();
    // The fill pattern makes untouched memory recognisable. The reader writes cells inside the
    // declared width and height and leaves the others alone, so callers must not read beyond those
    // sizes.
    std::memset(map.get(), 0xAA, sizeof(VCDMotionMap));
    // Short-term: one bit per cell, 3 x 2.
    OneTag bits(VCD_MotionMapTag, motionMap(false, 0, 3, 2, {1, 0, 1, 0, 1, 1}));
    ASSERT_TRUE(bits->decodeMotionMap(*map));
    EXPECT_EQ(map->width, 3u);
    EXPECT_EQ(map->height, 2u);
    EXPECT_EQ(map->extent1, 11u);
    EXPECT_EQ(map->extent4, 14u);
    EXPECT_EQ(map->longTerm, 0);
    EXPECT_EQ((std::vector<std::uint8_t>{map->cells[0][0], map->cells[0][1], map->cells[0][2]}),
              (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_EQ((std::vector<std::uint8_t>{map->cells[1][0], map->cells[1][1], map->cells[1][2]}),
              (std::vector<std::uint8_t>{0, 1, 1}));
    EXPECT_EQ(map->cells[0][3], 0xAA);  // outside the map
    EXPECT_EQ(map->cells[2][0], 0xAA);

    // Long-term: one byte per cell behind a byte boundary; 32-bit fields.
    OneTag bytes(VCD_MotionMapTag, motionMap(true, 7, 2, 1, {200, 7}));
    ASSERT_TRUE(bytes->decodeMotionMap(*map));
    EXPECT_EQ(map->longTerm, 1);
    EXPECT_EQ(map->cells[0][0], 200);
    EXPECT_EQ(map->cells[0][1], 7);

    // 128 is the largest side accepted. Precision 1 gives 8-bit fields, enough for 128, and the
    // last cell is checked to show that the full area is filled.
    std::vector<std::uint8_t> full(128 * 128, 1);
    OneTag biggest(VCD_MotionMapTag, motionMap(false, 1, 128, 128, full));
    EXPECT_TRUE(biggest->decodeMotionMap(*map));
    EXPECT_EQ(map->cells[127][127], 1);
    EXPECT_EQ(log(), "");

    // One column too many is refused and traced with the sizes, although all 129 cells are in the
    // payload.
    OneTag wide(VCD_MotionMapTag, motionMap(false, 2, 129, 1, std::vector<std::uint8_t>(129, 1)));
    EXPECT_FALSE(wide->decodeMotionMap(*map));
    EXPECT_EQ(log(), "motion map dimensions are incorrect X: 129, Y: 1\n");

    // The header promises 3 x 2 = 6 cell bytes but four follow, so the read fails for lack of data
    // and not because of its dimensions.
    OneTag cut(VCD_MotionMapTag, motionMap(true, 0, 3, 2, {1, 2, 3, 4}));
    EXPECT_FALSE(cut->decodeMotionMap(*map));
}

// One reader serves two tag ids with the same twelve-byte layout of three 32-bit words. Eight
// bytes are too few, so the last word is not optional.
TEST_F(TagReaderTest, SyncInfoHasTwoIds) {
    const Bytes payload = BitPacker().u32(90000).u32(0x12).u32(0x34).take();
    for (std::uint16_t id : {VCD_SyncInfoTag, VCD_SyncInfo2Tag}) {
        SCOPED_TRACE(id);
        OneTag t(id, payload);
        std::uint32_t rtp = 0, hi = 0, lo = 0;
        ASSERT_TRUE(t->decodeSyncInfo(rtp, hi, lo));
        EXPECT_EQ(rtp, 90000u);
        EXPECT_EQ(hi, 0x12u);
        EXPECT_EQ(lo, 0x34u);
    }
    OneTag shortTag(VCD_SyncInfoTag, {0, 0, 0, 1, 0, 0, 0, 2});
    std::uint32_t rtp, hi, lo;
    EXPECT_FALSE(shortTag->decodeSyncInfo(rtp, hi, lo));
}

TEST_F(TagReaderTest, TransparentDataGivesTheOpaqueBytes) {
    OneTag t(VCD_TransparentDataTag, BitPacker().u32(0xA1B2C3D4).u16(0x55).bytes({9, 8, 7}).take());
    std::uint32_t v1 = 0;
    std::uint16_t v2 = 0;
    // Receives the part behind the fixed six bytes as a reader of its own: nine payload bytes
    // leave three. It is sized to the opaque data, so its index 0 is the first byte after v2.
    BitReader data;
    ASSERT_TRUE(t->decodeTransparentData(v1, v2, data));
    EXPECT_EQ(v1, 0xA1B2C3D4u);
    EXPECT_EQ(v2, 0x55);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data.data()[0], 9);
    EXPECT_EQ(data.data()[2], 7);
    OneTag cut(VCD_TransparentDataTag, {0, 0, 0, 1, 0});
    EXPECT_FALSE(cut->decodeTransparentData(v1, v2, data));
}

// The payload has no count; it is a run of five-byte entries, each a 32-bit object id and a value
// byte. The toggle mask flips bit value % 32 for each entry: 35 % 32 is 3, the same bit as the
// first entry, which leaves just bit 4.
TEST_F(TagReaderTest, AlarmChanges) {
    VCDAlarmChanges changes{};
    OneTag t(VCD_AlarmChangesTag, BitPacker().u32(10).u8(3).u32(11).u8(35).u32(12).u8(4).take());
    ASSERT_TRUE(t->decodeAlarmChanges(changes));
    EXPECT_EQ(changes.count, 3u);
    EXPECT_EQ(changes.objectIds[1], 11u);
    EXPECT_EQ(changes.values[1], 35);
    // 3 and 35 both toggle bit 3 and cancel.
    EXPECT_EQ(changes.toggleMask, 1u << 4);

    // Builds both sides of the limit in one pass: 128 entries fit the arrays, and 129 are refused
    // as a whole instead of being cut to 128.
    BitPacker most, tooMany;
    for (std::uint32_t i = 0; i < 129; ++i) {
        if (i < 128) most.u32(i).u8(static_cast<std::uint8_t>(i));
        tooMany.u32(i).u8(static_cast<std::uint8_t>(i));
    }
    OneTag full(VCD_AlarmChangesTag, most.take());
    EXPECT_TRUE(full->decodeAlarmChanges(changes));
    EXPECT_EQ(changes.count, 128u);
    OneTag over128(VCD_AlarmChangesTag, tooMany.take());
    EXPECT_FALSE(over128->decodeAlarmChanges(changes));
    // Seven bytes are one full entry and two stray bytes. The remainder makes the call fail rather
    // than return the one good entry.
    OneTag partial(VCD_AlarmChangesTag, {0, 0, 0, 1, 2, 0, 0});
    EXPECT_FALSE(partial->decodeAlarmChanges(changes));
}

TEST_F(TagReaderTest, Events) {
    std::uint32_t a = 0, b = 0, c = 0, d = 0;
    OneTag system(VCD_SystemEventTag, BitPacker().u32(1).u32(2).u32(3).take());
    ASSERT_TRUE(system->decodeSystemEvent(a, b, c));
    EXPECT_EQ(std::vector<std::uint32_t>({a, b, c}), std::vector<std::uint32_t>({1, 2, 3}));
    OneTag one(VCD_StdEvent1Tag, BitPacker().u32(4).u32(5).u32(6).take());
    ASSERT_TRUE(one->decodeStdEvent1(a, b, c));
    EXPECT_EQ(std::vector<std::uint32_t>({a, b, c}), std::vector<std::uint32_t>({4, 5, 6}));
    // The first event form holds three words and the second holds four, under different ids.
    // Neither reader accepts the other's tag as a shortened or extended form.
    EXPECT_FALSE(one->decodeStdEvent2(a, b, c, d));
    OneTag two(VCD_StdEvent2Tag, BitPacker().u32(7).u32(8).u32(9).u32(10).take());
    ASSERT_TRUE(two->decodeStdEvent2(a, b, c, d));
    EXPECT_EQ(std::vector<std::uint32_t>({a, b, c, d}), std::vector<std::uint32_t>({7, 8, 9, 10}));
    OneTag cut(VCD_StdEvent2Tag, BitPacker().u32(7).u32(8).u32(9).take());
    EXPECT_FALSE(cut->decodeStdEvent2(a, b, c, d));
}

TEST_F(TagReaderTest, Counters) {
    VCDCounters counters{};
    // A count byte of 0 with nothing behind it is a valid, empty list.
    OneTag none(VCD_CounterTag, {0});
    ASSERT_TRUE(none->decodeCounter(counters));
    EXPECT_EQ(counters.count, 0);
    OneTag two(VCD_CounterTag, BitPacker().u8(2).u8(7).u32(700).u8(9).u32(900).take());
    ASSERT_TRUE(two->decodeCounter(counters));
    EXPECT_EQ(counters.count, 2);
    EXPECT_EQ(counters.counterIds[1], 9);
    EXPECT_EQ(counters.values[1], 900u);
    // All 33 entries of five bytes are really present, so it is the count itself that gets
    // refused, before missing data could be the reason.
    Bytes thirtyThree(1 + 33 * 5, 0);
    thirtyThree[0] = 33;
    OneTag tooMany(VCD_CounterTag, thirtyThree);
    EXPECT_FALSE(tooMany->decodeCounter(counters));
    // The second entry has its id but no value. The count ends at 1 although the call fails, so it
    // covers the entries read completely; a caller must go by the return value to know that the
    // list is partial.
    OneTag cut(VCD_CounterTag, BitPacker().u8(2).u8(7).u32(700).u8(9).take());
    EXPECT_FALSE(cut->decodeCounter(counters));
    EXPECT_EQ(counters.count, 1);
}

// A one-byte id may be followed by a 16-byte digest or by nothing. A missing digest is a success
// with a zeroed buffer, while ten bytes are neither form and fail.
TEST_F(TagReaderTest, ConfigInfoAndHash) {
    Bytes withDigest = {3};
    for (int i = 0; i < 16; ++i) withDigest.push_back(static_cast<std::uint8_t>(0xA0 + i));
    Bytes tenAfter(11, 1);
    struct Case {
        Bytes payload;
        bool ok;
        std::uint8_t firstDigestByte;
    };
    const Case cases[] = {{{3}, true, 0}, {withDigest, true, 0xA0}, {tenAfter, false, 0}, {{}, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload.size());
        for (std::uint16_t id : {VCD_ConfigInfoTag, VCD_ConfigHashTag}) {
            OneTag t(id, c.payload);
            std::uint8_t tagId = 0;
            std::uint8_t digest[16];
            // The 0x77 fill shows that the digest buffer is cleared on failure too, so neither old
            // content nor part of a digest remains in it.
            std::memset(digest, 0x77, sizeof digest);
            const bool ok = id == VCD_ConfigInfoTag ? t->decodeConfigInfo(tagId, digest)
                                                    : t->decodeConfigHash(tagId, digest);
            EXPECT_EQ(ok, c.ok);
            if (c.ok) {
                EXPECT_EQ(tagId, 3);
            }
            if (!c.payload.empty()) {
                EXPECT_EQ(digest[0], c.firstDigestByte);
            }
            // The full digest counts up from 0xA0, so its last byte is 0xA0 + 15 = 0xAF. In the
            // other cases the end of the buffer must be zero, the empty payload included.
            EXPECT_EQ(digest[15], c.firstDigestByte == 0 ? 0 : 0xAF);
        }
    }
    // Without a digest buffer ConfigInfo reads the id only; ConfigHash fails.
    OneTag info(VCD_ConfigInfoTag, tenAfter);
    std::uint8_t id = 0;
    EXPECT_TRUE(info->decodeConfigInfo(id, nullptr));
    EXPECT_EQ(id, 1);
    OneTag hash(VCD_ConfigHashTag, {3});
    EXPECT_FALSE(hash->decodeConfigHash(id, nullptr));
}

// Two precision bits of 1 select 8-bit size fields, and the header of 50 bits is padded to 56.
// Each cell then takes 32 bits: an active bit, two signed 9-bit offsets and a 13-bit value. The
// offsets are two's complement, so 0x1FF is 511 - 512 = -1 and 0x100 is 256 - 512 = -256.
TEST_F(TagReaderTest, BlockTrackingMap) {
    auto map = std::make_unique<VCDBlockTrackingMap>();
    BitPacker p;
    p.bits(1, 2);
    for (std::uint32_t v : {2u, 1u, 1u, 2u, 3u, 4u}) p.bits(v, 8);
    p.align();
    p.bit(true).bits(0x1FF, 9).bits(0x0FF, 9).bits(0x1FFF, 13);  // dx -1, dy 255
    p.bit(false).bits(0x100, 9).bits(0x001, 9).bits(5, 13);      // dx -256, dy 1
    OneTag t(VCD_BlockTrackingMapTag, p.take());
    ASSERT_TRUE(t->decodeBlockTrackingMap(*map));
    EXPECT_EQ(map->width, 2u);
    EXPECT_EQ(map->height, 1u);
    EXPECT_EQ(map->extent4, 4u);
    EXPECT_EQ(map->active[0][0], 1);
    EXPECT_EQ(map->dx[0][0], -1);
    EXPECT_EQ(map->dy[0][0], 255);
    EXPECT_EQ(map->value[0][0], 0x1FFF);
    // An inactive cell still carries its offsets and value, and the reader stores them. This
    // differs from the polar map, where an inactive cell is a single bit.
    EXPECT_EQ(map->active[0][1], 0);
    EXPECT_EQ(map->dx[0][1], -256);
    EXPECT_EQ(map->dy[0][1], 1);
    EXPECT_EQ(map->value[0][1], 5);

    BitPacker tall;
    tall.bits(1, 2);
    for (std::uint32_t v : {1u, 129u, 0u, 0u, 0u, 0u}) tall.bits(v, 8);
    OneTag bad(VCD_BlockTrackingMapTag, tall.take());
    EXPECT_FALSE(bad->decodeBlockTrackingMap(*map));
    EXPECT_EQ(log(), "block tracking map dimensions are incorrect X: 1, Y: 129\n");
}

TEST_F(TagReaderTest, AlarmEvent) {
    // Packs eight fixed bytes and then the name as 16-bit units, with no length field; the name
    // runs to the end of the payload.
    auto payload = [](std::size_t units) {
        BitPacker p;
        p.u32(123456).u16(0xE001).bit(true).bit(false).bit(true).bit(true).bits(5, 4).u8(0x42);
        for (std::size_t i = 0; i < units; ++i) p.u16(static_cast<std::uint16_t>('a' + i));
        return p.take();
    };
    VCDAlarmEvent event{};
    OneTag t(VCD_AlarmEventTag, payload(3));
    ASSERT_TRUE(t->decodeAlarmEvent(event));
    EXPECT_EQ(event.timestamp, 123456u);
    EXPECT_EQ(event.alarmId, 1);
    EXPECT_EQ(event.isState, 1);
    EXPECT_EQ(event.deleted, 0);
    EXPECT_EQ(event.stateValue, 1);
    EXPECT_EQ(event.moreInfo, 1);
    // The sub id joins two places: the top three bits of 0xE001 give 7, and the four bits behind
    // the flags give 5, so 7 * 16 + 5 = 117. Those top bits must not leak into alarmId, which is
    // 1.
    EXPECT_EQ(event.subId, (7 << 4) + 5);
    EXPECT_EQ(event.auxByte, 0x42);
    EXPECT_EQ(event.name[0], 'a');
    EXPECT_EQ(event.name[2], 'c');
    EXPECT_EQ(event.name[3], 0);

    // Forty units do not fit the 32-unit name. The call succeeds, keeps the first 31 and uses the
    // last place for the terminator.
    OneTag longName(VCD_AlarmEventTag, payload(40));
    ASSERT_TRUE(longName->decodeAlarmEvent(event));
    EXPECT_EQ(event.name[30], 'a' + 30);
    EXPECT_EQ(event.name[31], 0);

    // Seven bytes stop one short of the fixed part, which fails; only the name may be shortened or
    // left out.
    OneTag cut(VCD_AlarmEventTag, {0, 0, 0, 1, 0xE0, 0x01, 0xFF});
    EXPECT_FALSE(cut->decodeAlarmEvent(event));
}

// The size argument counts 16-bit units and includes the terminator, so a size of 4 keeps three of
// the six letters.
TEST_F(TagReaderTest, ConfigNameStaysTerminated) {
    const Bytes six = BitPacker().u16('A').u16('B').u16('C').u16('D').u16('E').u16('F').take();
    OneTag t(VCD_ConfigNameTag, six);
    std::uint16_t name[4] = {9, 9, 9, 9};
    ASSERT_TRUE(t->decodeConfigName(name, 4));
    EXPECT_EQ(std::vector<std::uint16_t>(name, name + 4), (std::vector<std::uint16_t>{'A', 'B', 'C', 0}));
    // With a size of 0 there is no room even for a terminator, so nothing may be written, yet the
    // call still succeeds.
    std::uint16_t untouched[2] = {9, 9};
    ASSERT_TRUE(t->decodeConfigName(untouched, 0));
    EXPECT_EQ(untouched[0], 9);
    // The third byte is half a unit and is dropped. The terminator goes right behind the 'x',
    // replacing the 'B' left by the earlier call.
    OneTag odd(VCD_ConfigNameTag, {0, 'x', 0});
    ASSERT_TRUE(odd->decodeConfigName(name, 4));
    EXPECT_EQ(name[0], 'x');
    EXPECT_EQ(name[1], 0);
}

// Chooses 4-bit size fields, or 8-bit ones once a side exceeds 15, so the sizes used here are not
// cut off. The header then comes to 48 or 72 bits, both whole bytes. Cells vary in length, one bit
// when inactive and nine when active, so a cell can be found only by reading those before it.
Bytes polarMap(std::uint32_t magnitudeBits, std::uint32_t angleBits, std::uint32_t w, std::uint32_t h,
               const std::vector<int>& cells) {
    BitPacker p;
    const std::uint32_t precision = w > 15 || h > 15 ? 1 : 0;
    p.bits(precision, 2);
    for (std::uint32_t v : {w, h, 1u, 2u, 3u, 4u}) p.bits(v, 4 * precision + 4);
    p.bits(magnitudeBits, 4).bits(angleBits, 4).bits(0x2ABC, 14);
    p.align();
    // -1: inactive; otherwise alarm << 7 | magnitude << 5 | angle.
    for (int c : cells) {
        if (c < 0) {
            p.bit(false);
        } else {
            p.bit(true).bits(static_cast<std::uint32_t>(c), 8);
        }
    }
    return p.take();
}

TEST_F(TagReaderTest, BlockTrackingMapPolar) {
    auto map = std::make_unique<VCDPolarMap>();
    // All bits are set beforehand, so both cleared alarm bits and untouched rows can be told apart
    // from written ones.
    std::memset(map.get(), 0xFF, sizeof(VCDPolarMap));
    OneTag t(VCD_BlockTrackingMapPolarTag, polarMap(2, 5, 3, 1, {-1, 0x80 | (2 << 5) | 17, (1 << 5) | 3}));
    ASSERT_TRUE(t->decodeBlockTrackingMapPolar(*map));
    EXPECT_EQ(map->width, 3u);
    EXPECT_EQ(map->extent1, 1u);
    EXPECT_EQ(map->magnitudeBits, 2);
    EXPECT_EQ(map->angleBits, 5);
    EXPECT_EQ(map->polarValue, 0x2ABC);
    EXPECT_EQ(map->cells[0][0], 0);
    EXPECT_EQ(map->cells[0][1], 0x80 | (2 << 5) | 17);
    // The packed cell had its alarm bit clear, yet 0x80 is set in the result: in a stored cell the
    // top bit marks it as active. The alarm itself goes to alarmBits, one bit per column with the
    // lowest bit first, giving 0xFA for this row.
    EXPECT_EQ(map->cells[0][2], 0x80 | (1 << 5) | 3);
    // Alarm bits: cell 0 cleared (inactive), 1 set, 2 cleared; the rest kept.
    EXPECT_EQ(map->alarmBits[0][0], 0xFF & ~0x1 & ~0x4);
    EXPECT_EQ(map->cells[1][0], 0xFF);

    // The reader accepts 2 magnitude bits and 5 angle bits, which together with the marker fill
    // one stored byte. Other widths are refused without a trace, unlike sizes that are too large.
    OneTag wrongBits(VCD_BlockTrackingMapPolarTag, polarMap(3, 5, 1, 1, {-1}));
    EXPECT_FALSE(wrongBits->decodeBlockTrackingMapPolar(*map));
    OneTag wrongAngle(VCD_BlockTrackingMapPolarTag, polarMap(2, 4, 1, 1, {-1}));
    EXPECT_FALSE(wrongAngle->decodeBlockTrackingMapPolar(*map));
    EXPECT_EQ(log(), "");
    OneTag wide(VCD_BlockTrackingMapPolarTag, polarMap(2, 5, 129, 1, {}));
    EXPECT_FALSE(wide->decodeBlockTrackingMapPolar(*map));
    EXPECT_EQ(log(), "block tracking map polar dimensions are incorrect X: 129, Y: 1\n");
    // The header announces 81 cells and one is sent, so the reader runs out of bits and fails.
    OneTag cut(VCD_BlockTrackingMapPolarTag, polarMap(2, 5, 9, 9, {0x80}));
    EXPECT_FALSE(cut->decodeBlockTrackingMapPolar(*map));
}

// In the plain form a count byte is followed by one byte per entry, with the flag in the top bit
// and the level in the other seven: 0x85 is flag 1, level 5. A count of 4 is refused although all
// four bytes are there.
TEST_F(TagReaderTest, CrowdDensityForms) {
    VCDCrowdDensity crowd{};
    OneTag t(VCD_CrowdDensityTag, {2, 0x85, 0x02});
    ASSERT_TRUE(t->decodeCrowdDensity(crowd));
    EXPECT_EQ(crowd.count, 2);
    EXPECT_EQ(crowd.flags[0], 1);
    EXPECT_EQ(crowd.levels[0], 5);
    EXPECT_EQ(crowd.flags[1], 0);
    EXPECT_EQ(crowd.levels[1], 2);
    OneTag four(VCD_CrowdDensityTag, {4, 1, 2, 3, 4});
    EXPECT_FALSE(four->decodeCrowdDensity(crowd));

    // Tag 57: a cleared flag carries no level.
    const Bytes compressed = BitPacker().u32(1000).u8(2).bit(false).bit(true).bits(66, 7).u32(2000).u8(5).bit(true)
                                 .bits(1, 7).bit(true).bits(2, 7).bit(true).bits(3, 7).take();
    BitReader r = over(compressed);
    std::uint32_t time = 0;
    ASSERT_TRUE(decodeCompressedCrowdDensityEntry(r, time, crowd));
    EXPECT_EQ(time, 1000u);
    EXPECT_EQ(crowd.count, 2);
    EXPECT_EQ(crowd.flags[0], 0);
    EXPECT_EQ(crowd.levels[0], 0);
    EXPECT_EQ(crowd.flags[1], 1);
    EXPECT_EQ(crowd.levels[1], 66);
    // This entry announces 5 values but the result holds three, where the plain form would have
    // refused the count. The same reader carries on from the first entry, so entries must be read
    // in order; the third call finds too few bits for another head and ends the sequence.
    ASSERT_TRUE(decodeCompressedCrowdDensityEntry(r, time, crowd));
    EXPECT_EQ(time, 2000u);
    EXPECT_EQ(crowd.count, 3);
    EXPECT_EQ(crowd.levels[2], 3);
    EXPECT_FALSE(decodeCompressedCrowdDensityEntry(r, time, crowd));
}

// Both formats are plain runs of entries that callers read until the reader returns false. A face
// entry takes 20 bytes, a 32-bit time and 16 data bytes, so the five bytes after the first one are
// refused.
TEST_F(TagReaderTest, FacePropAndDeletedObjects) {
    BitPacker p;
    p.u32(5);
    for (int i = 0; i < 16; ++i) p.u8(static_cast<std::uint8_t>(i));
    p.u32(6).u8(1);
    const Bytes face = p.take();
    BitReader r = over(face);
    std::uint32_t time = 0;
    std::uint8_t data[16];
    ASSERT_TRUE(decodeFacePropEntry(r, time, data));
    EXPECT_EQ(time, 5u);
    EXPECT_EQ(data[15], 15);
    EXPECT_FALSE(decodeFacePropEntry(r, time, data));

    // Nine bytes hold two 32-bit ids and one stray byte. The leftover ends the loop and adds no
    // third id.
    const Bytes deleted = BitPacker().u32(1).u32(2).u8(9).take();
    r = over(deleted);
    std::vector<std::uint32_t> ids;
    std::uint32_t id;
    while (decodeDeletedObjectId(r, id)) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2}));
}

// Pan runs the other way round in the result, as 36000 minus the packed value: 9000 becomes 27000.
// Both 0 and 36000 give 0, so the result never shows a full turn as 36000 in these cases.
TEST_F(TagReaderTest, DomeInfoMirrorsPan) {
    struct Case {
        Bytes payload;
        bool ok;
        VCDDomeInfo expected;
    };
    // The first byte decides the layout: 0x80 announces pan, tilt and zoom, 0x40 announces a
    // 16-bit value, and the state byte comes last in either case. The accepted lengths are
    // therefore 8, 10, 4 and 2 bytes, and a payload that lacks the state byte fails.
    const Case cases[] = {
        {BitPacker().u8(0x80).u16(9000).u16(45).u16(3).u8(2).take(), true, {27000, 45, 3, 0x80, 0, 2}},
        {BitPacker().u8(0x80).u16(0).u16(45).u16(3).u8(2).take(), true, {0, 45, 3, 0x80, 0, 2}},
        {BitPacker().u8(0xC0).u16(36000).u16(1).u16(2).u16(0x1234).u8(7).take(), true, {0, 1, 2, 0xC0, 0x1234, 7}},
        {BitPacker().u8(0x40).u16(0x4321).u8(1).take(), true, {0, 0, 0, 0x40, 0x4321, 1}},
        {BitPacker().u8(0x00).u8(9).take(), true, {0, 0, 0, 0, 0, 9}},
        {BitPacker().u8(0x80).u16(1).u16(2).take(), false, {}},
        {BitPacker().u8(0x00).take(), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload.size());
        OneTag t(VCD_DomeInfoTag, c.payload);
        VCDDomeInfo info{};
        ASSERT_EQ(t->decodeDomeInfo(info), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(info.pan, c.expected.pan);
        EXPECT_EQ(info.tilt, c.expected.tilt);
        EXPECT_EQ(info.zoom, c.expected.zoom);
        EXPECT_EQ(info.domeFlags, c.expected.domeFlags);
        EXPECT_EQ(info.domeValue, c.expected.domeValue);
        EXPECT_EQ(info.domeState, c.expected.domeState);
    }
}

// Entries are ten bytes, an object id and three 16-bit values, with no count in front. Pan is
// mirrored as in the dome info tag. A 129th entry or an incomplete one fails the whole call.
TEST_F(TagReaderTest, DomePositionList) {
    VCDDomePositions positions{};
    OneTag t(VCD_DomePositionListTag,
             BitPacker().u32(1).u16(9000).u16(2).u16(3).u32(4).u16(0).u16(5).u16(6).take());
    ASSERT_TRUE(t->decodeDomePositionList(positions));
    EXPECT_EQ(positions.count, 2u);
    EXPECT_EQ(positions.objectIds[0], 1u);
    EXPECT_EQ(positions.positions[0].pan, 27000);
    EXPECT_EQ(positions.positions[0].zoom, 3);
    EXPECT_EQ(positions.positions[1].pan, 0);
    BitPacker tooMany;
    for (int i = 0; i < 129; ++i) tooMany.u32(1).u16(1).u16(1).u16(1);
    OneTag over128(VCD_DomePositionListTag, tooMany.take());
    EXPECT_FALSE(over128->decodeDomePositionList(positions));
    OneTag partial(VCD_DomePositionListTag, BitPacker().u32(1).u16(1).take());
    EXPECT_FALSE(partial->decodeDomePositionList(positions));
}

TEST_F(TagReaderTest, AlarmEventExt) {
    auto event = std::make_unique<VCDAlarmEventExt>();
    // The id keeps the low twelve bits of 0xF123. The seven bits beside the flag are all set to
    // show that they don't affect it.
    OneTag t(VCD_AlarmEventExtTag, BitPacker().u16(0xF123).bit(true).bits(0x7F, 7).u16(3).bytes({1, 2, 3}).take());
    ASSERT_TRUE(t->decodeAlarmEventExt(*event));
    EXPECT_EQ(event->alarmId, 0x123);
    EXPECT_EQ(event->flag, 1);
    EXPECT_EQ(event->length, 3);
    EXPECT_EQ(event->data[2], 3);
    // All 4001 data bytes are supplied, so the refusal comes from the length limit. The other
    // failure below is the opposite case: an allowed length of 4 with three bytes behind it.
    Bytes big = BitPacker().u16(1).u8(0).u16(4001).take();
    big.resize(big.size() + 4001);
    OneTag tooLong(VCD_AlarmEventExtTag, big);
    EXPECT_FALSE(tooLong->decodeAlarmEventExt(*event));
    OneTag cut(VCD_AlarmEventExtTag, BitPacker().u16(1).u8(0).u16(4).bytes({1, 2, 3}).take());
    EXPECT_FALSE(cut->decodeAlarmEventExt(*event));
}

// Takes the packer by value with the tag's header already in it and appends n boxes. A box is
// packed as a corner and a size, 5 wide and 7 high, and the readers turn that into two corners.
Bytes boxes(BitPacker p, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i)
        p.u16(static_cast<std::uint16_t>(i)).u16(static_cast<std::uint16_t>(10 * i)).u16(5).u16(7);
    return p.take();
}

void expectBoxes(const C_VCDBoxList& list, std::uint32_t n) {
    // The fatal check keeps the loop from indexing past a shorter list. It leaves this helper
    // only; the calling test goes on.
    ASSERT_EQ(list.count(), n);
    for (std::uint32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].x0, i);
        EXPECT_EQ(list[i].y0, 10 * i);
        EXPECT_EQ(list[i].x1, i + 5);
        EXPECT_EQ(list[i].y1, 10 * i + 7);
    }
}

TEST_F(TagReaderTest, DetectionBoxForms) {
    C_VCDBoxList list;
    // The second form has a one-byte count and then the boxes. Both the general reader and the
    // flame reader take it, while the smoke reader refuses the flame id.
    OneTag second(VCD_FlameDetectionInfo2Tag, boxes(BitPacker().u8(20), 20));
    ASSERT_TRUE(second->decodeDetectionInfo2(list));
    expectBoxes(list, 20);  // 16 inline, 4 in the overflow block
    ASSERT_TRUE(second->decodeFlameDetectionInfo(list));
    expectBoxes(list, 20);
    EXPECT_FALSE(second->decodeSmokeDetectionInfo(list));

    OneTag smoke2(VCD_SmokeDetectionInfo2Tag, boxes(BitPacker().u8(2), 2));
    ASSERT_TRUE(smoke2->decodeSmokeDetectionInfo(list));
    expectBoxes(list, 2);
    ASSERT_TRUE(smoke2->decodeDetectionInfo2(list));

    // The first flame form has 20 bytes to pass over and a 16-bit count. The 0xEE filler would
    // give wild coordinates if a reader started at the wrong offset.
    BitPacker flame;
    flame.bytes(Bytes(20, 0xEE)).u16(3);
    OneTag first(VCD_FlameDetectionInfoTag, boxes(flame, 3));
    ASSERT_TRUE(first->decodeFlameDetectionInfo(list));
    expectBoxes(list, 3);
    EXPECT_FALSE(first->decodeDetectionInfo2(list));

    // The 16-bit count can express 256, one more than the reader allows. The refusal must leave
    // the three boxes of the previous call in place, so the list may be replaced only after the
    // count is accepted.
    BitPacker tooMany;
    tooMany.bytes(Bytes(20, 0)).u16(256);
    OneTag over255(VCD_FlameDetectionInfoTag, boxes(tooMany, 256));
    EXPECT_FALSE(over255->decodeFlameDetectionInfo(list));
    expectBoxes(list, 3);

    BitPacker smoke;
    smoke.bit(true).bits(2, 4).bits(0, 3).bytes(Bytes(10, 0xEE));
    OneTag smoke1(VCD_SmokeDetectionInfoTag, boxes(smoke, 1));
    ASSERT_TRUE(smoke1->decodeSmokeDetectionInfo(list));
    expectBoxes(list, 1);
    // A clear first bit means that there is nothing to report. That is a success which empties the
    // list, unlike a failed read, which keeps it.
    OneTag noSmoke(VCD_SmokeDetectionInfoTag, {0x00});
    ASSERT_TRUE(noSmoke->decodeSmokeDetectionInfo(list));
    EXPECT_TRUE(list.empty());

    // Boxes missing from the payload leave the list as it was.
    expectBoxes(list, 0);
    OneTag cut(VCD_FlameDetectionInfo2Tag, boxes(BitPacker().u8(5), 4));
    // The list is filled with 20 boxes first so that the failed read, five announced and four
    // sent, has something to preserve.
    ASSERT_TRUE(second->decodeDetectionInfo2(list));
    EXPECT_FALSE(cut->decodeDetectionInfo2(list));
    expectBoxes(list, 20);

    // Sums are 16-bit.
    OneTag wrap(VCD_FlameDetectionInfo2Tag, BitPacker().u8(1).u16(65535).u16(2).u16(1).u16(0).take());
    // 65535 + 1 wraps to 0, so the right edge can end up smaller than the left one; y is 2 + 0 =
    // 2. Code using these boxes can't rely on x1 >= x0.
    ASSERT_TRUE(wrap->decodeDetectionInfo2(list));
    EXPECT_EQ(list[0].x1, 0);
    EXPECT_EQ(list[0].y1, 2);
}

TEST_F(TagReaderTest, BoxListAllocationFailureIsReported) {
    C_VCDBoxList list;
    OneTag t(VCD_FlameDetectionInfo2Tag, boxes(BitPacker().u8(20), 20));
    // Created after the tag so that setting up the decoder is not affected. Twenty boxes are
    // needed because the first 16 are stored inline and would not ask for memory; the failed call
    // must leave the list empty and valid.
    TrackedAllocFailure failing;
    EXPECT_FALSE(t->decodeDetectionInfo2(list));
    EXPECT_EQ(list.count(), 0u);
}

// The two precision bits are padded to a full byte, unlike in the other map builders. Cell i is i
// * 0x10101 cut to cellBits, which puts the number i in each byte of a small cell: cell 1 in 17
// bits reads back as 1, 1, 1.
Bytes cellMap(std::uint32_t precision, std::uint32_t w, std::uint32_t h, std::uint32_t mapValue, bool withValue,
              std::uint32_t cellBits, std::uint32_t cells) {
    BitPacker p;
    p.bits(precision, 2).align();
    for (std::uint32_t v : {w, h, 1u, 2u, 3u, 4u}) p.bits(v, 4 * precision + 4);
    if (withValue) p.bits(mapValue, 16);
    for (std::uint32_t i = 0; i < cells; ++i) p.bits(i * 0x10101u, cellBits);
    return p.take();
}

TEST_F(TagReaderTest, CellValueMap) {
    // There is room for 9021 cells at three bytes each, one more than the limit, so a map of 9021
    // cells can't be refused for lack of space. The fill value shows where writing stopped.
    std::vector<std::uint8_t> cells(3 * 9020 + 3, 0xCC);
    VCDCellMapHeader header{};
    std::uint16_t value = 0;
    OneTag t(VCD_CellValueMapTag, cellMap(1, 2, 1, 0xBEEF, true, 17, 2));
    ASSERT_TRUE(t->decodeCellValueMap(header, value, cells.data(), static_cast<std::uint32_t>(cells.size())));
    EXPECT_EQ(header.width, 2);
    EXPECT_EQ(header.height, 1);
    EXPECT_EQ(header.extent4, 4);
    EXPECT_EQ(value, 0xBEEF);
    // A 17-bit cell is spread over three bytes, so two cells fill six bytes and the seventh keeps
    // its fill. An array of five is then one byte short.
    EXPECT_EQ((Bytes(cells.begin(), cells.begin() + 7)), (Bytes{0, 0, 0, 1, 1, 1, 0xCC}));
    // Too small an array for the cells fails.
    EXPECT_FALSE(t->decodeCellValueMap(header, value, cells.data(), 5));

    struct Case {
        std::uint32_t w, h;
        bool ok;
    };
    // The limit is on the number of cells and not on a side: 97 * 93 is 9021, one too many, while
    // 65535 x 0 has no cells and passes. For 65535 x 65535 the byte count, three times the
    // product, no longer fits 32 bits, so the size must be checked before it is used.
    for (const Case& c : {Case{9020, 1, true}, Case{97, 93, false}, Case{65535, 65535, false}, Case{65535, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const std::uint32_t n = c.ok ? c.w * c.h : 0;
        // Larger than one tag: read through the free function.
        const Bytes payload = cellMap(3, c.w, c.h, 1, true, 17, n);
        BitReader r = over(payload);
        EXPECT_EQ(decodeCellValueMap(r, header, value, cells.data(), static_cast<std::uint32_t>(cells.size())), c.ok);
    }
    EXPECT_EQ(log(), "");
}

TEST_F(TagReaderTest, CellBitMap) {
    // One byte more than the 4320 cells allowed, so that 29 * 149 = 4321 is turned down by the
    // limit and not by the array size.
    std::vector<std::uint8_t> cells(4321, 0xCC);
    VCDCellMapHeader header{};
    OneTag t(VCD_CellBitMapTag, cellMap(0, 3, 1, 0, false, 1, 3));
    ASSERT_TRUE(t->decodeCellBitMap(header, cells.data(), static_cast<std::uint32_t>(cells.size())));
    // Each one-bit cell is widened to a byte of its own, so the array size needed equals the
    // number of cells.
    EXPECT_EQ((Bytes(cells.begin(), cells.begin() + 4)), (Bytes{0, 1, 0, 0xCC}));
    struct Case {
        std::uint32_t w, h;
        bool ok;
    };
    for (const Case& c : {Case{4320, 1, true}, Case{29, 149, false}, Case{65535, 65535, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const Bytes payload = cellMap(3, c.w, c.h, 0, false, 1, c.ok ? c.w * c.h : 0);
        BitReader r = over(payload);
        EXPECT_EQ(decodeCellBitMap(r, header, cells.data(), static_cast<std::uint32_t>(cells.size())), c.ok);
    }
    EXPECT_FALSE(t->decodeCellBitMap(header, cells.data(), 2));
}

// Cells are one byte each and the limit is again 9020. Two refusals differ in what they leave
// behind: an array that is too small is silent, while a map that is too large traces its sizes.
TEST_F(TagReaderTest, IlluminationMap) {
    std::vector<std::uint8_t> cells(9020, 0);
    VCDMapHeader header{};
    OneTag t(VCD_IlluminationMapTag, cellMap(0, 2, 2, 0, false, 8, 4));
    ASSERT_TRUE(t->decodeIlluminationMap(header, cells.data(), static_cast<std::uint32_t>(cells.size())));
    EXPECT_EQ(header.width, 2u);
    EXPECT_EQ(header.extent1, 1u);
    EXPECT_EQ((Bytes(cells.begin(), cells.begin() + 4)), (Bytes{0, 1, 2, 3}));
    EXPECT_FALSE(t->decodeIlluminationMap(header, cells.data(), 3));
    EXPECT_EQ(log(), "");
    // No cells are packed here, and the trace shows that the size check comes before any cell is
    // read.
    OneTag big(VCD_IlluminationMapTag, cellMap(2, 97, 93, 0, false, 8, 0));
    EXPECT_FALSE(big->decodeIlluminationMap(header, cells.data(), static_cast<std::uint32_t>(cells.size())));
    EXPECT_EQ(log(), "illumination map dimensions are incorrect X: 97, Y: 93\n");
    OneTag cut(VCD_IlluminationMapTag, cellMap(0, 2, 2, 0, false, 8, 3));
    EXPECT_FALSE(cut->decodeIlluminationMap(header, cells.data(), static_cast<std::uint32_t>(cells.size())));
}

TEST_F(TagReaderTest, SmallValueTags) {
    VCDStatusFlags flags{};
    OneTag status(VCD_StatusFlagsTag, {0xA0});
    ASSERT_TRUE(status->decodeStatusFlags(flags));
    // The four flags are the top four bits of the byte in wire order: 0xA0 is 1010 followed by
    // zeros.
    EXPECT_EQ(Bytes(flags.flags, flags.flags + 4), (Bytes{1, 0, 1, 0}));
    std::uint32_t v = 0;
    OneTag value(VCD_Value32Tag, {1, 2, 3, 4});
    ASSERT_TRUE(value->decodeValue32(v));
    EXPECT_EQ(v, 0x01020304u);
    OneTag stream(VCD_GOCStreamIdTag, {0, 0, 0, 9});
    ASSERT_TRUE(stream->decodeGOCStreamId(v));
    EXPECT_EQ(v, 9u);
    // The payload has the right length for this reader, so the tag id is what makes it fail.
    EXPECT_FALSE(stream->decodeValue32(v));
    OneTag cut(VCD_GOCStreamIdTag, {0, 0, 9});
    EXPECT_FALSE(cut->decodeGOCStreamId(v));
}

// Every reader refuses a tag of another id, reading nothing, and leaves the
// decoder as it was.
TEST_F(TagReaderTest, EveryReaderChecksTheId) {
    // Sixty-four zero bytes are more than the fixed-size readers need, so a reader that skipped
    // the id check would not be saved by running short of data.
    OneTag t(VCD_IgnoreTag, Bytes(64, 0));
    C_VCDLayerDecoder& d = *t;
    // The outputs are left uninitialised on purpose of the rule under test: a refused read fills
    // in nothing, so they must not be inspected afterwards.
    std::uint16_t u16a, u16b, u16c, u16d;
    std::uint32_t a, b, c, e;
    std::uint8_t id;
    std::uint8_t digest[16];
    std::uint16_t name[8];
    std::uint8_t cells[16];
    VCDTimeWords s, f;
    BitReader data;
    C_VCDBoxList list;
    VCDCellMapHeader cellHeader;
    VCDMapHeader mapHeader;
    auto motion = std::make_unique<VCDMotionMap>();
    auto tracking = std::make_unique<VCDBlockTrackingMap>();
    auto polar = std::make_unique<VCDPolarMap>();
    auto ext = std::make_unique<VCDAlarmEventExt>();
    VCDDomeInfo dome;
    VCDAlarmChanges changes;
    VCDDomePositions positions;
    VCDCrowdDensity crowd;
    VCDAlarmEvent event;
    VCDStatusFlags status;
    VCDCounters counters;
    // The calls are wrapped as closures over the locals so that one loop can run them all. A new
    // member reader has to be added here to be covered; a failure is identified by its position in
    // this list.
    const std::vector<std::function<bool()>> readers = {
        [&] { return d.decodeDomeInfo(dome); },
        [&] { return d.decodeLayerInfo(u16a, a, b); },
        [&] { return d.decodeLayerInfoTimes(u16a, s, f); },
        [&] { return d.decodeFrameInfo(u16a, u16b, u16c); },
        [&] { return d.decodeFrameInfoExt(u16a, u16b, u16c, u16d); },
        [&] { return d.decodeAlarmFlags(a); },
        [&] { return d.decodeMotionMap(*motion); },
        [&] { return d.decodeBlockTrackingMap(*tracking); },
        [&] { return d.decodeBlockTrackingMapPolar(*polar); },
        [&] { return d.decodeEventState(a); },
        [&] { return d.decodeSyncInfo(a, b, c); },
        [&] { return d.decodeAlarmChanges(changes); },
        [&] { return d.decodeDomePositionList(positions); },
        [&] { return d.decodeTransparentData(a, u16a, data); },
        [&] { return d.decodeSystemEvent(a, b, c); },
        [&] { return d.decodeStdEvent1(a, b, c); },
        [&] { return d.decodeStdEvent2(a, b, c, e); },
        [&] { return d.decodeCrowdDensity(crowd); },
        [&] { return d.decodeAlarmEvent(event); },
        [&] { return d.decodeAlarmEventExt(*ext); },
        [&] { return d.decodeConfigInfo(id, digest); },
        [&] { return d.decodeConfigHash(id, digest); },
        [&] { return d.decodeConfigName(name, 8); },
        [&] { return d.decodeCellValueMap(cellHeader, u16a, cells, sizeof cells); },
        [&] { return d.decodeCellBitMap(cellHeader, cells, sizeof cells); },
        [&] { return d.decodeStatusFlags(status); },
        [&] { return d.decodeCounter(counters); },
        [&] { return d.decodeFlameDetectionInfo(list); },
        [&] { return d.decodeSmokeDetectionInfo(list); },
        [&] { return d.decodeDetectionInfo2(list); },
        [&] { return d.decodeObjectState(a, u16a); },
        [&] { return d.decodeIlluminationMap(mapHeader, cells, sizeof cells); },
        [&] { return d.decodeValue32(a); },
        [&] { return d.decodeGOCStreamId(a); },
    };
    for (std::size_t i = 0; i < readers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(readers[i]());
    }
    // The tag must still be current with its full length, and a refusal must not set an error
    // flag. This lets a caller try one reader after another on the same tag.
    EXPECT_TRUE(d.hasTag());
    EXPECT_EQ(d.getTagId(), VCD_IgnoreTag);
    EXPECT_EQ(d.getTagLength(), 64u);
    EXPECT_EQ(d.getErrorFlags(), 0u);
}

// The first call consumes all six bytes, so the second works only because a member reader starts
// again at the beginning of the payload. Callers may therefore read a tag twice without decoding
// the packet again.
TEST_F(TagReaderTest, ATagCanBeReadAgain) {
    OneTag t(VCD_FrameInfoTag, {0, 1, 0, 2, 0, 3});
    std::uint16_t a, b, c;
    ASSERT_TRUE(t->decodeFrameInfo(a, b, c));
    ASSERT_TRUE(t->decodeFrameInfo(a, b, c));
    EXPECT_EQ(c, 3);
}

}  // namespace
