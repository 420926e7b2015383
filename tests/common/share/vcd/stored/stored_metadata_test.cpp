/*
 * Feeds hand-built byte strings to the readers of the stored form and checks the values they
 * return, how far they advance and what they refuse. Most tests walk a table of cases, and
 * malformed input sits beside valid input so that partial results are pinned down too. BitPacker
 * writes the big-endian fields and loose bits; stored numbers and property records are spelled out
 * byte by byte. The history tests share two helpers, one that puts the head before the records and
 * one that drains a history into a list. The map header test also captures the trace log, because
 * a refused map is reported there.
 */
#include "common/share/vcd/stored/stored_metadata.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/metadata/map_coder.h"
#include "support/vcd_packet_builder.h"

namespace {

using vcdtest::BitPacker;
using vcdtest::Bytes;

// A stored number holds seven bits a byte, lowest group first, with the top bit announcing another
// byte. E5 8E 26 gives 101 + 14 * 128 + 38 * 16384 = 624485.
TEST(StoredVarUInt, ReadsLittleEndianGroupsAndRefusesWhatDoesNotFit) {
    struct Case {
        Bytes bytes;
        bool ok;
        std::uint32_t value;
        std::uint32_t consumed;
    };
    // The fifth byte has room for only four value bits, since 4 * 7 + 4 = 32, so 0x0F is the
    // largest that fits there and 0x10 is refused.
    const Case cases[] = {
        {{0x00}, true, 0, 1},
        {{0x7F}, true, 127, 1},
        {{0x80, 0x01}, true, 128, 2},
        {{0xE5, 0x8E, 0x26}, true, 624485, 3},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, true, 0xFFFFFFFFu, 5},
        // Bits beyond 32 in the fifth byte, and a sixth byte.
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x10}, false, 0, 5},
        {{0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, false, 0, 5},
        // Ends while more is announced.
        {{0x80}, false, 0, 1},
        {{}, false, 0, 0},
    };
    for (const Case& c : cases) {
        BitReader r(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
        std::uint32_t value = 0xDEADBEEF;
        // The result is compared only on success, but the position is compared on failure as well:
        // a number that runs on past five bytes leaves the reader after the fifth, and a cut-off
        // one leaves it at the end.
        EXPECT_EQ(readStoredVarUInt(r, value), c.ok) << c.bytes.size();
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(r.bytePosition(), c.consumed);
    }
}

// The head is eight bytes, object id then start time, both big-endian. Each record follows as
// type, length, payload and the step to the next record.
Bytes history(std::uint32_t object, std::uint32_t start, const Bytes& records) {
    return BitPacker().u32(object).u32(start).bytes(records).take();
}

struct Expected {
    std::uint8_t type;
    std::uint32_t length;
    std::uint32_t time;
};

// Returns an empty list and leaves `malformed` as the caller set it when the head cannot be
// opened. Otherwise the flag is read after the last record, since a bad record only shows once the
// walk reaches it.
std::vector<Expected> walk(const Bytes& data, bool& malformed) {
    StoredPropertyHistory h;
    std::vector<Expected> out;
    if (!h.open(data.data(), static_cast<std::uint32_t>(data.size()))) return out;
    StoredPropertyRecord r;
    while (h.next(r)) out.push_back({r.type, r.length, r.time});
    malformed = h.malformed();
    return out;
}

// A step is in milliseconds and the clock runs at 90 ticks each, so a step of 10 after a record at
// 1000 puts the next one at 1000 + 10 * 90 = 1900. The step belongs to the record after it; the
// first record takes the start time itself.
TEST(StoredPropertyHistory, RecordTimesRunOnByTheirStepsInMilliseconds) {
    struct Case {
        const char* name;
        Bytes records;
        std::vector<Expected> expected;
        bool malformed;
    };
    // The sums are 32-bit and wrap: 0xFFFFFFFF * 90 is -90 modulo 2^32, so the record after that
    // step lands at 910. A malformed history keeps the records already given, so callers must look
    // at both the list and the flag.
    const std::vector<Case> cases = {
        {"steps 10, 0, 5",
         {6, 2, 50, 1, 10, 22, 2, 0, 9, 0, 24, 2, 3, 0x80, 5},
         {{6, 2, 1000}, {22, 2, 1900}, {24, 2, 1900}},
         false},
        {"a length past the end ends it, the records before stay",
         {6, 2, 50, 1, 1, 8, 40, 1, 2, 3},
         {{6, 2, 1000}},
         true},
        {"a length of more than five bytes ends it", {6, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, {}, true},
        {"a cut-off step still gives its record", {23, 2, 1, 2, 0x80}, {{23, 2, 1000}}, true},
        {"a large step wraps the clock", {6, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 6, 0}, {{6, 0, 1000}, {6, 0, 1000 + 0xFFFFFFFFu * 90}}, true},
        {"no records", {}, {}, false},
    };
    for (const Case& c : cases) {
        bool malformed = false;
        const auto got = walk(history(7, 1000, c.records), malformed);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, c.expected[i].type) << c.name;
            EXPECT_EQ(got[i].length, c.expected[i].length) << c.name;
            EXPECT_EQ(got[i].time, c.expected[i].time) << c.name << " record " << i;
        }
        EXPECT_EQ(malformed, c.malformed) << c.name;
    }
    StoredPropertyHistory h;
    // Seven bytes, one short of the id and start time.
    const Bytes shortHead = {0, 0, 0, 7, 0, 0, 3};
    EXPECT_FALSE(h.open(shortHead.data(), 7));
}

TEST(StoredPropertyHistory, PayloadPointsIntoTheHistory) {
    // The payload is not copied, so `data` has to outlive the history and its records. It starts
    // at offset 10: eight bytes of head, one of type and one of length.
    const Bytes data = history(0x01020304, 5, {26, 3, 0xAA, 0xBB, 0xCC, 0});
    StoredPropertyHistory h;
    ASSERT_TRUE(h.open(data.data(), static_cast<std::uint32_t>(data.size())));
    EXPECT_EQ(h.objectId(), 0x01020304u);
    StoredPropertyRecord r;
    ASSERT_TRUE(h.next(r));
    EXPECT_EQ(r.payload, data.data() + 10);
    EXPECT_EQ(r.payload[2], 0xCC);
}

TEST(StoredPropertyRecords, CapacitiesClassBitsAndPayloads) {
    // Types without a stored payload, such as 7 and 255, have capacity 0.
    const std::pair<std::uint8_t, std::uint32_t> capacities[] = {{6, 4}, {8, 84}, {20, 33}, {22, 4},
                                                                 {23, 12}, {24, 4}, {26, 9}, {7, 0}, {255, 0}};
    for (auto [type, capacity] : capacities) EXPECT_EQ(storedPropertyCapacity(type), capacity) << int{type};

    // Class code n selects bit n - 1, so 32 reaches the top bit. Codes 0 and 33 have no bit, and
    // the refused call must leave the output alone, which the 0x55 shows.
    const std::pair<std::uint8_t, std::uint32_t> classes[] = {{1, 1}, {2, 2}, {32, 0x80000000u}};
    for (auto [code, mask] : classes) {
        std::uint32_t got = 0;
        EXPECT_TRUE(storedClassMask(code, got));
        EXPECT_EQ(got, mask);
    }
    for (std::uint8_t code : {0, 33, 255}) {
        std::uint32_t got = 0x55;
        EXPECT_FALSE(storedClassMask(code, got)) << int{code};
        EXPECT_EQ(got, 0x55u);
    }
    // Code 0 gets bit 8 for itself, one above the bit 7 that the largest code, 255, gives.
    EXPECT_EQ(storedDetectorClassMask(0), 1u << 8);
    EXPECT_EQ(storedDetectorClassMask(24), 1u);
    EXPECT_EQ(storedDetectorClassMask(255), 1u << 7);

    std::uint8_t source = 0, flags = 0;
    // The record is exactly two bytes; lengths 1 and 3 are both refused. The flag is the top bit
    // of the second byte, moved down to bit 0.
    const std::uint8_t video[3] = {9, 0x80, 0};
    EXPECT_TRUE(readStoredVideoSource(video, 2, source, flags));
    EXPECT_EQ(source, 9);
    EXPECT_EQ(flags, 1);
    EXPECT_FALSE(readStoredVideoSource(video, 3, source, flags));
    EXPECT_FALSE(readStoredVideoSource(video, 1, source, flags));

    StoredViewedArea area{};
    // Values are 16-bit big-endian and may stop early: four bytes fill the first two and leave the
    // third marked absent. A single byte holds no whole value and is refused.
    const std::uint8_t sizes[6] = {0, 1, 0, 2, 0, 3};
    ASSERT_TRUE(readStoredViewedArea(sizes, 4, area));
    EXPECT_TRUE(area.present[1]);
    EXPECT_FALSE(area.present[2]);
    EXPECT_EQ(area.values[1], 2);
    EXPECT_FALSE(readStoredViewedArea(sizes, 1, area));

    StoredDetectorInfo info{};
    // A big-endian value in bytes 0 to 3, the class in byte 4 and the confidence in bytes 5 to 8.
    // Class byte 247 reads as kStoredNoDetectorClass.
    const std::uint8_t detector[9] = {0, 0, 1, 0, 247, 0, 0, 0, 200};
    ASSERT_TRUE(readStoredDetectorInfo(detector, 9, info));
    EXPECT_EQ(info.value, 256u);
    EXPECT_EQ(info.detectorClass, kStoredNoDetectorClass);
    EXPECT_EQ(info.confidence, 200u);
    EXPECT_FALSE(readStoredDetectorInfo(detector, 8, info));

    StoredGlobalPosition position{};
    // Two flag bits come straight before three 32-bit values, 98 bits in all, which take 13 bytes.
    // With one byte fewer only 96 bits remain and the last value is cut. The first flag bit
    // becomes bit 0 of `flags`.
    const Bytes both = BitPacker().bit(true).bit(false).u32(1).u32(2).u32(3).take();
    ASSERT_TRUE(readStoredGlobalPosition(both.data(), static_cast<std::uint32_t>(both.size()), position));
    EXPECT_EQ(position.flags, 1);
    EXPECT_EQ(position.values[2], 3u);
    EXPECT_FALSE(readStoredGlobalPosition(both.data(), static_cast<std::uint32_t>(both.size()) - 1, position));
}

// Each entry flips one bit of a word that starts at zero. Bits 0 and 3 at time 100 give 0x9;
// flipping bit 0 again at 200 leaves 0x8. An ignored bit makes no change, so a time with nothing
// else yields no word.
TEST(StoredAlarmWords, TogglesFromAClearWordAndGroupEqualTimes) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint8_t>> entries;
        std::vector<StoredAlarmWord> words;
    };
    const std::vector<Case> cases = {
        {"equal times form one change", {{100, 0}, {100, 3}, {200, 0}}, {{100, 0x9}, {200, 0x8}}},
        {"bit 31", {{5, 31}}, {{5, 0x80000000u}}},
        {"bits beyond 31 are ignored", {{5, 32}, {5, 200}, {6, 1}}, {{6, 0x2}}},
        {"only ignored bits", {{5, 40}}, {}},
        {"empty", {}, {}},
        {"a bit toggled back", {{1, 4}, {2, 4}}, {{1, 0x10}, {2, 0}}},
    };
    for (const Case& c : cases) {
        VCDAlarmChanges changes{};
        // The list keeps the time in `objectIds` and the bit number in `values`.
        for (const auto& [time, bit] : c.entries) {
            changes.objectIds[changes.count] = time;
            changes.values[changes.count++] = bit;
        }
        // Each word needs at least one entry, so a buffer as long as the list can be is enough.
        StoredAlarmWord words[VCD_MAX_LIST_ENTRIES];
        const std::uint32_t n = storedAlarmWords(changes, words);
        ASSERT_EQ(n, c.words.size()) << c.name;
        for (std::uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(words[i].time, c.words[i].time) << c.name;
            EXPECT_EQ(words[i].word, c.words[i].word) << c.name;
        }
    }
}

// Time and object id are required, eight bytes together, and six bytes do not open. Two bytes left
// after partner 9 are too few for an id and end the list without an error.
TEST(StoredPartnerList, OnePartnerPerIdAndACutIdEndsTheList) {
    struct Case {
        Bytes payload;
        bool opens;
        std::vector<std::uint32_t> partners;
    };
    const Case cases[] = {
        {BitPacker().u32(500).u32(7).u32(9).u32(12).take(), true, {9, 12}},
        {BitPacker().u32(500).u32(7).u32(9).u16(1).take(), true, {9}},
        {BitPacker().u32(500).u32(7).take(), true, {}},
        {BitPacker().u32(500).u16(7).take(), false, {}},
    };
    for (const Case& c : cases) {
        StoredPartnerList list;
        ASSERT_EQ(list.open(BitReader(c.payload.data(), static_cast<std::uint32_t>(c.payload.size()))), c.opens);
        if (!c.opens) continue;
        EXPECT_EQ(list.time(), 500u);
        EXPECT_EQ(list.objectId(), 7u);
        std::vector<std::uint32_t> got;
        std::uint32_t p = 0;
        while (list.next(p)) got.push_back(p);
        EXPECT_EQ(got, c.partners);
    }
}

// An entry is a presence bit, followed by a 7-bit level only when the bit is set. In the first
// case 40 + 8 + 1 + 8 = 57 bits are read, and the reader then moves up to the byte boundary at 8.
// The count stays 5 although three entries are read.
TEST(StoredCrowdRecord, ReadsAtMostThreeEntriesAndPads) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
        VCDCrowdDensity crowd;
        std::uint32_t consumed;
    };
    const Case cases[] = {
        {"count 5 reads three", BitPacker().u32(77).u8(5).bit(true).bits(100, 7).bit(false).bit(true).bits(3, 7).u8(0xEE).take(),
         true, {5, {1, 0, 1}, {100, 0, 3}}, 8},
        {"count 0", BitPacker().u32(77).u8(0).take(), true, {0, {0, 0, 0}, {0, 0, 0}}, 5},
        {"count 1, absent", BitPacker().u32(77).u8(1).bit(false).take(), true, {1, {0, 0, 0}, {0, 0, 0}}, 6},
        {"level cut off", BitPacker().u32(77).u8(2).bit(true).take(), false, {}, 0},
        {"no count", BitPacker().u32(77).take(), false, {}, 0},
    };
    for (const Case& c : cases) {
        BitReader r(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
        std::uint32_t time = 0;
        VCDCrowdDensity crowd{};
        ASSERT_EQ(readStoredCrowdRecord(r, time, crowd), c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(time, 77u);
        // Comparing the whole struct also requires the entries that were absent or not read to be
        // zero.
        EXPECT_EQ(std::memcmp(&crowd, &c.crowd, sizeof crowd), 0) << c.name;
        EXPECT_EQ(r.bytePosition(), c.consumed) << c.name;
    }
}

TEST(StoredHeadRecord, LittleEndianIdAndByteDifference) {
    // After the big-endian time come 16 record bytes. The id is little-endian here, unlike the
    // time, and the value is byte 9 minus byte 10: 10 - 30 = -20.
    const Bytes bytes = BitPacker().u32(9).bytes({0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0, 0, 10, 30, 0, 0, 0, 0, 0}).take();
    BitReader r(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::uint32_t time = 0;
    std::uint8_t record[kStoredHeadRecordSize];
    ASSERT_TRUE(readStoredHeadRecord(r, time, record));
    EXPECT_EQ(time, 9u);
    EXPECT_EQ(storedHeadObjectId(record), 0x01020304u);
    EXPECT_EQ(storedHeadValue(record), -20);
    // One missing byte voids the record, even though the id and both difference bytes are still
    // there.
    BitReader cut(bytes.data(), static_cast<std::uint32_t>(bytes.size()) - 1);
    EXPECT_FALSE(readStoredHeadRecord(cut, time, record));
}

// The map lists' header: a 2-bit k and fields of 4k + 4 bits; the polar
// list adds two 4-bit and a 14-bit value.
TEST(StoredMapHeader, FieldWidthFollowsKAndOversizeMapsVoidTheList) {
    struct Case {
        std::uint32_t k;
        std::uint32_t columns;
        std::uint32_t rows;
        bool ok;
    };
    // With k = 0 the fields have 4 bits and 15 is the largest number they hold; k = 3 gives 16
    // bits. A side of 128 is accepted in either direction, while 129 columns or 300 rows are
    // refused.
    const Case cases[] = {{0, 15, 9, true}, {1, 128, 36, true}, {2, 44, 128, true},
                          {3, 128, 128, true}, {3, 129, 36, false}, {3, 44, 300, false}};
    traceLogTest::capture();
    for (const Case& c : cases) {
        const std::uint32_t w = 4 * c.k + 4;
        BitPacker motion;
        motion.bits(c.k, 2).bits(c.columns, w).bits(c.rows, w).bits(1, w).bits(2, w).bits(3, w).bits(4, w).align();
        const Bytes m = motion.take();
        auto coder = std::make_unique<C_VCDMotionMapCoder>();
        BitReader r(m.data(), static_cast<std::uint32_t>(m.size()));
        ASSERT_EQ(coder->decodeHeader(r), c.ok) << c.k << " " << c.columns;
        if (c.ok) {
            EXPECT_EQ(coder->width, c.columns);
            EXPECT_EQ(coder->height, c.rows);
            EXPECT_EQ(coder->extent4, 4u);
            // The reader must end on the byte boundary after the header: for k = 0 that is 2 + 6 *
            // 4 = 26 bits, rounded up to 4 bytes.
            EXPECT_EQ(r.bytePosition(), m.size());
        }
        BitPacker polar;
        polar.bits(c.k, 2).bits(c.columns, w).bits(c.rows, w).bits(1, w).bits(2, w).bits(3, w).bits(4, w);
        polar.bits(3, 4).bits(6, 4).bits(0x2ABC, 14).align();
        const Bytes p = polar.take();
        auto polarCoder = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
        BitReader pr(p.data(), static_cast<std::uint32_t>(p.size()));
        ASSERT_EQ(polarCoder->decodeHeader(pr), c.ok);
        if (c.ok) {
            EXPECT_EQ(polarCoder->magnitudeBits, 3);
            EXPECT_EQ(polarCoder->angleBits, 6);
            EXPECT_EQ(polarCoder->polarValue, 0x2ABC);
        }
    }
    const std::string log = traceLogTest::captured();
    // The search is for the exact text, its capitals included, so rewording the trace message
    // breaks this test.
    EXPECT_NE(log.find("CAnnot instantiate C_VCDMotionMapCoder(129,36,...)\n"), std::string::npos);
    EXPECT_NE(log.find("CAnnot instantiate C_VCDBlockTrackingMapPolarCoder(44,300,...)\n"), std::string::npos);
    traceLogTest::reset();
}

}  // namespace
