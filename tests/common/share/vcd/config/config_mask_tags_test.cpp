// Mask, zone and parameter-block tags: the default records, the edge cases
// of every layout, round trips through the codec table, count limits, and
// what failed reads and allocations leave behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/config/config_mask_tags.h"
#include "common/share/vcd/config/config_tag_codecs.h"
#include "support/config_blob_builder.h"
#include "support/config_tag_testing.h"
#include "support/out_of_memory.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;
using configtest::OneTag;

// Concatenates byte runs: cat({{1, 2}, fill(3, 0xFF)}).
Bytes cat(std::initializer_list<Bytes> parts) {
    // The parts are copied in order into a new vector, and an empty part adds nothing. That is why
    // callers may write b = cat({b, more}): the old b is read in full before the result replaces
    // it.
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The parentheses choose the count-and-value constructor, so fill(3, 0xFF) is FF FF FF; a braced
// list would ask for a vector holding the two arguments as bytes.
Bytes fill(std::size_t n, std::uint8_t value) { return Bytes(n, value); }

// Takes its argument by value, so the caller's bytes stay whole. The input must hold at least one
// byte, since pop_back on an empty vector is undefined.
Bytes withoutLastByte(Bytes b) {
    b.pop_back();
    return b;
}

// High byte first, as the payload words are laid out: u16(0x0258) gives 02 58. Bits above the low
// 16 are dropped by the casts.
Bytes u16(std::uint32_t v) { return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}; }

// High half first, so u32(0x01020304) gives 01 02 03 04.
Bytes u32(std::uint32_t v) { return cat({u16(v >> 16), u16(v & 0xFFFF)}); }

// A container of one tag (long length form from 32768 bytes on).
Bytes oneTag(std::uint32_t version, std::uint16_t id, const Bytes& payload) {
    // The short form has a 16-bit length whose top bit has to stay clear, which caps it at 0x7FFF
    // bytes. The long form sets that bit in a 32-bit length; WriterRules shows one as 80 00 80 15
    // for 0x8015 bytes.
    ContainerBuilder b(version);
    if (payload.size() >= 0x8000) {
        b.longTag(id, payload);
    } else {
        b.tag(id, payload);
    }
    return b.end().bytes();
}

// The container read with the codec table and written again with the typed
// writer of its tag.
struct Transcoded {
    // What the codec table said about the first tag of the container. The bytes are filled in
    // whatever this says, so a test should check both.
    KIVConfigTranscode outcome;
    Bytes bytes;
};

// Carries over the version and one tag, then closes the container. There is no loop over nextTag,
// so the blob should hold a single tag, as those from oneTag do.
Transcoded transcode(const Bytes& blob) {
    C_KIVConfigDecoder d;
    // A container that does not open is reported as NoCodec with no bytes, so a caller that
    // expects Written fails instead of comparing two empty results.
    if (!d.open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size())))) return {KIVConfigTranscode::NoCodec, {}};
    // The 64 spare bytes leave room for output longer than the input, which then shows up as a
    // mismatch. The 0xEE filling makes a byte that the writer counts but never sets stand out from
    // a plausible zero.
    Bytes out(blob.size() + 64, 0xEE);
    C_KIVConfigEncoder e(BitWriter(out.data(), static_cast<std::uint32_t>(out.size())));
    EXPECT_TRUE(e.begin(d.getVersion()));
    const KIVConfigTranscode t = transcodeKIVConfigTag(d, e);
    EXPECT_TRUE(e.finish());
    // The length is taken after finish, so whatever closes the container is part of the comparison
    // as well.
    out.resize(e.getWriter().byteLength());
    return {t, out};
}

// A payload written by `write` into a fresh buffer.
template <typename Write>
Bytes written(Write write, std::size_t capacity = 4096) {
    // Runs a free encode function on a bare BitWriter, so the result is the payload alone, without
    // tag id, length or container header.
    Bytes out(capacity, 0xEE);
    BitWriter w(out.data(), static_cast<std::uint32_t>(capacity));
    // A refusal comes back as an empty vector. WriterRules relies on this to see that a list with
    // a null entry is not written.
    if (!write(w)) return {};
    out.resize(w.byteLength());
    return out;
}

// Coordinates count upwards, so point i is (first + 2i, first + 2i + 1) and a test can tell from a
// value which point was read. pointsBytes(2, 10) holds (10, 11) and (12, 13), in eight bytes.
Bytes pointsBytes(std::uint32_t n, std::uint16_t first = 0) {
    Bytes b;
    for (std::uint32_t i = 0; i < n; ++i) b = cat({b, u16(first + 2 * i), u16(first + 2 * i + 1)});
    return b;
}

// A polygon-list entry of pcm3 + 3 points (flags A and C set, spare 0).
Bytes polygonEntry(std::uint8_t pcm3, std::uint16_t first = 0) {
    // The count shares its byte with a flag in the top bit, so pcm3 must stay below 0x80.
    // polygonEntry(0) is 80 80 and three points, 14 bytes in all.
    return cat({{static_cast<std::uint8_t>(0x80 | pcm3), 0x80}, pointsBytes(pcm3 + 3u, first)});
}

// Sizes cycle through pcm3 0 to 13, which is 3 to 16 points, so a list of 16 entries has every
// size that a record keeps in full. Each entry starts its coordinates 100 higher than the one
// before, which keeps neighbours apart. The count is one byte, so 255 is the most it can state.
Bytes polygonList(std::uint32_t count) {
    Bytes b = {static_cast<std::uint8_t>(count)};
    for (std::uint32_t i = 0; i < count; ++i) b = cat({b, polygonEntry(static_cast<std::uint8_t>(i % 14), 100 * i)});
    return b;
}

// An attributed polygon: pcm3, kind and items as given.
Bytes attributed(std::uint8_t pcm3, std::uint8_t kind, const std::vector<Bytes>& items) {
    // Kind and item count share the second byte, kind in the high half: kind 5 with two items is
    // 0x52. Both must stay below 16 or they run into each other.
    Bytes b = {pcm3, static_cast<std::uint8_t>(kind << 4 | items.size())};
    b = cat({b, pointsBytes(pcm3 + 3u)});
    // An item is a head byte with the length in its low half, then the data, so it can carry 15
    // bytes at most. {0xAB} becomes 31 AB, and an empty item still costs its head byte 0x30.
    for (const Bytes& item : items) b = cat({b, {static_cast<std::uint8_t>(0x30 | item.size())}, item});
    return b;
}

Bytes attributedList(std::uint32_t count) {
    Bytes b = {static_cast<std::uint8_t>(count)};
    for (std::uint32_t i = 0; i < count; ++i) {
        // The second item grows from 0 to 15 data bytes over the entries. With the heads, the
        // items take at most 4 + 16 = 20 bytes, well within the 64 that a record can hold, so only
        // the entry count can make such a list fail.
        b = cat({b, attributed(static_cast<std::uint8_t>(i % 14), 5, {{1, 2, 3}, fill(i % 16, 0x40)})});
    }
    return b;
}

// Default records of the version nodes (mask tags).
struct DefaultRecord {
    // Used for the failure trace and as the key of the lookup in DefaultRecordsDecode, so names
    // must be unique.
    const char* name;
    std::uint32_t version;
    std::uint16_t id;
    // The bytes behind the tag's id and length; oneTag or OneTag puts those around it.
    Bytes payload;
};

std::vector<DefaultRecord> defaultRecords() {
    // The bits follow the grid size, one per block, padded to whole bytes. D1 has 33 x 26 = 858
    // blocks: 107 bytes of FF and two bits, C0. D13 has 38 x 28 = 1064, exactly 133 bytes, so no
    // partial byte follows. In tag 18 four level bytes may come behind the bits; D8 and D10 leave
    // them out.
    return {
        {"D1", 0xB0C20004, 8, cat({{0x00, 0xB0, 0x00, 0x90, 0x5A, 0x00, 0x05, 0x00, 0x04, 0x21, 0x1A, 5, 5, 5, 6}, fill(107, 0xFF), {0xC0}})},
        {"D2", 0xB0C20104, 8, cat({{0x00, 0xB0, 0x00, 0x78, 0x5A, 0x00, 0x4B, 0x00, 0x04, 0x21, 0x16}, fill(4, 5), fill(90, 0xFF), {0xFC}})},
        {"D3", 0x00070003, 8, cat({{0x00, 0xB0, 0x00, 0x90, 0x5A, 0x00, 0x05, 0x00, 0x04, 0x14, 0x10}, fill(4, 8), fill(40, 0xFF)})},
        {"D4", 0x00070103, 8, cat({{0x00, 0xB0, 0x00, 0x78, 0x5A, 0x00, 0x05, 0x00, 0x04, 0x14, 0x0D}, fill(4, 8), fill(32, 0xFF), {0xF0}})},
        {"D6", 0xB0C20004, 1, cat({{0x01, 0x7A, 0x32, 0x02, 0x58}, fill(107, 0xFF), {0xC0}})},
        {"D7", 0x00070103, 18, cat({{0x02, 0x7A, 0x00, 0x32, 0x02, 0x58, 0x32, 0x14, 0x0D}, fill(32, 0xFF), {0xF0}, fill(4, 8)})},
        {"D8", 0xB0C20005, 18, cat({{0x02, 0x7A, 0x00, 0x32, 0x02, 0x58, 0x32, 0x21, 0x1A}, fill(107, 0xFF), {0xC0}})},
        {"D9", 0xB0C20105, 18, cat({{0x02, 0x7A, 0x00, 0x32, 0x02, 0x58, 0x32, 0x21, 0x16}, fill(90, 0xFF), {0xFC}, fill(4, 5)})},
        {"D10", 0x00070003, 18, cat({{0x02, 0x7A, 0x00, 0x32, 0x02, 0x58, 0x32, 0x14, 0x10}, fill(40, 0xFF)})},
        {"D11", 0x00070303, 18, cat({{0x02, 0x7A, 0x00, 0x32, 0x02, 0x58, 0x32, 0x26, 0x15}, fill(99, 0xFF), {0xFC, 8, 8, 8, 6}})},
        {"D12", 0x00080103, 26, cat({{0x00, 0xB0, 0x00, 0x78}, fill(4, 0), {0x14, 0x0D}, fill(4, 8), fill(32, 0xFF), {0xF0}})},
        {"D13", 0x00070403, 18, cat({{0x02, 0x4A, 0x00, 0x32, 0x02, 0x58, 0x32, 0x26, 0x1C}, fill(133, 0xFF), {8, 8, 8, 0x80}})},
        {"D18", 0x00080003, 26, cat({{0x00, 0xB0, 0x00, 0x90}, fill(4, 0), {0x14, 0x10}, fill(4, 8), fill(40, 0xFF)})},
    };
}

TEST(ConfigMaskTags, DefaultRecordsKeepTheirLengthsAndRoundTrip) {
    // Matched with the records by position, so a record added to defaultRecords needs its length
    // at the same index here. The size check below keeps lengths[i] in range.
    const std::vector<std::uint16_t> lengths = {123, 106, 55, 48, 113, 46, 117, 104, 49, 113, 47, 146, 54};
    const std::vector<DefaultRecord> records = defaultRecords();
    ASSERT_EQ(records.size(), lengths.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const DefaultRecord& r = records[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.payload.size(), lengths[i]);
        const Bytes blob = oneTag(r.version, r.id, r.payload);
        const Transcoded t = transcode(blob);
        EXPECT_EQ(t.outcome, KIVConfigTranscode::Written);
        // Comparing whole containers also covers the version, the tag id and the length field, not
        // only the payload.
        EXPECT_EQ(t.bytes, blob);
    }
}

TEST(ConfigMaskTags, DefaultRecordsDecode) {
    const std::vector<DefaultRecord> records = defaultRecords();
    // Returns a copy, not a reference. An unknown name gives an empty record with id 0 and no
    // payload, which the ASSERT on the decode that follows is there to catch.
    auto find = [&](const char* name) {
        for (const DefaultRecord& r : records) {
            if (std::string(r.name) == name) return r;
        }
        return DefaultRecord{};
    };
    // Block i is bit 7 - i % 8 of byte i / 8, the highest bit first. The generic parameter lets
    // the same check run on the bits of a block mask and of a tag 18 record.
    auto allSet = [](const auto& bits, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) {
            if (((bits[i / 8] >> (7 - i % 8)) & 1) == 0) return false;
        }
        // Looks at the bit right behind the last block. For 858 blocks that is the third bit of
        // byte 107. For 1064 it is the top bit of byte 133, which the payload does not supply, so
        // the array must be longer than the grid needs and be clear there.
        return ((bits[n / 8] >> (7 - n % 8)) & 1) == 0;  // padding stays clear
    };

    // What sets the four motion records apart: D2 alone has another word6, and D1 alone has a last
    // grid parameter that differs from its first.
    struct Motion {
        const char* name;
        std::uint16_t width, height, word6;
        std::uint8_t columns, rows, grid0, grid3;
    };
    for (const Motion m : std::vector<Motion>{{"D1", 176, 144, 5, 33, 26, 5, 6},
                                              {"D2", 176, 120, 0x4B, 33, 22, 5, 5},
                                              {"D3", 176, 144, 5, 20, 16, 8, 8},
                                              {"D4", 176, 120, 5, 20, 13, 8, 8}}) {
        SCOPED_TRACE(m.name);
        const DefaultRecord r = find(m.name);
        // OneTag takes id, payload, version, while oneTag above takes version, id, payload. Both
        // ids and versions are integers, so mixing up the two orders is easy to miss.
        OneTag t(r.id, r.payload, r.version);
        SettingsBlockBasedVMD vmd{};
        ASSERT_TRUE(t.decoder().decodeSettingsBlockBasedVMD(vmd));
        EXPECT_EQ(vmd.width, m.width);
        EXPECT_EQ(vmd.height, m.height);
        EXPECT_EQ(vmd.byte4, 0x5A);
        EXPECT_EQ(vmd.word6, m.word6);
        EXPECT_EQ(vmd.word8, 4);
        EXPECT_EQ(vmd.blockMask.columns, m.columns);
        EXPECT_EQ(vmd.blockMask.rows, m.rows);
        EXPECT_EQ(vmd.blockMask.gridParameters[0], m.grid0);
        EXPECT_EQ(vmd.blockMask.gridParameters[3], m.grid3);
        EXPECT_TRUE(allSet(vmd.blockMask.bits, vmd.blockMask.bitCount()));
        // The mask ends the payload, so a reader that used the wrong row or column count would
        // leave bytes over here.
        EXPECT_EQ(t.decoder().getTagReader().bytesLeft(), 0u);
    }

    // The levels are the expected values after reading, whether they came from the payload or from
    // the defaults.
    struct Analysis {
        const char* name;
        std::uint8_t nameLength, columns, rows;
        std::uint8_t levels[4];
    };
    // D8 and D10 end with their bits, so their 5, 5, 5, 6 are the defaults the reader fills in. D9
    // carries 5, 5, 5, 5 in its payload, which shows that stored levels win over the defaults.
    for (const Analysis a : std::vector<Analysis>{{"D7", 2, 20, 13, {8, 8, 8, 8}},
                                                  {"D8", 2, 33, 26, {5, 5, 5, 6}},
                                                  {"D9", 2, 33, 22, {5, 5, 5, 5}},
                                                  {"D10", 2, 20, 16, {5, 5, 5, 6}},
                                                  {"D11", 2, 38, 21, {8, 8, 8, 6}},
                                                  {"D13", 2, 38, 28, {8, 8, 8, 0x80}}}) {
        SCOPED_TRACE(a.name);
        const DefaultRecord r = find(a.name);
        OneTag t(r.id, r.payload, r.version);
        KIVConfigTag18 rec{};
        ASSERT_TRUE(t.decoder().decodeTag18(rec));
        EXPECT_EQ(rec.nameLength, a.nameLength);
        EXPECT_EQ(rec.byte100, 0x32);
        EXPECT_EQ(rec.word102, 0x0258);
        EXPECT_EQ(rec.byte104, 0x32);
        EXPECT_EQ(rec.columns, a.columns);
        EXPECT_EQ(rec.rows, a.rows);
        // Both arrays are copied into vectors because comparing the arrays directly would compare
        // their addresses.
        EXPECT_EQ(Bytes(rec.levels, rec.levels + 4), Bytes(a.levels, a.levels + 4));
        EXPECT_TRUE(allSet(rec.bits, rec.bitCount()));
    }
    {
        // D6 is tag 1: its grid comes from the caller (33 x 26 for 0xB0C20004).
        const DefaultRecord r = find("D6");
        OneTag t(r.id, r.payload, r.version);
        KIVConfigTag18 rec{};
        // Columns and rows must be set before the call, as the reader derives the number of bit
        // bytes from them: 858 bits take 108 bytes, which with the five bytes in front make D6's
        // 113.
        rec.columns = 33;
        rec.rows = 26;
        // A marker that differs from the 50 used elsewhere, so the check below can tell an
        // untouched field from one that was written.
        rec.byte104 = 7;
        std::memcpy(rec.levels, KIVConfigTag18::defaultLevels, 4);
        ASSERT_TRUE(t.decoder().decodeTag18(rec));
        EXPECT_EQ(rec.nameLength, 1);
        EXPECT_EQ(rec.name[0], 0x7A);
        EXPECT_EQ(rec.byte100, 0x32);
        EXPECT_EQ(rec.word102, 0x0258);
        EXPECT_EQ(rec.byte104, 7);  // tag 1 has none
        EXPECT_TRUE(allSet(rec.bits, 33 * 26));
        // Its layout-2 form is D8 but for the inserted byte104 50.
        Bytes out(256);
        C_KIVConfigEncoder e(BitWriter(out.data(), 256));
        // Three changes turn the record into D8: byte104 is set, and the name grows from the
        // single byte 7A to 7A 00. With columns and rows now stored too, 113 bytes become 117. The
        // levels are at their defaults, which the writer leaves out, as D8 does.
        rec.byte104 = 0x32;
        rec.nameLength = 2;
        rec.name[1] = 0;
        ASSERT_TRUE(e.writeTag18(rec));
        out.resize(e.getWriter().byteLength());
        // begin was not called on this encoder, so the output starts at the tag id and has no
        // version in front.
        EXPECT_EQ(out, cat({u16(18), u16(117), find("D8").payload}));
    }
    // Both records have 20 columns and a reserved 32-bit word of 0 between the height and the
    // mask; only the heights and row counts differ.
    for (const char* name : {"D12", "D18"}) {
        SCOPED_TRACE(name);
        const DefaultRecord r = find(name);
        OneTag t(r.id, r.payload, r.version);
        SettingsCrowdAnalysis crowd{};
        ASSERT_TRUE(t.decoder().decodeSettingsCrowdAnalysis(crowd));
        EXPECT_EQ(crowd.width, 176);
        EXPECT_EQ(crowd.height, std::string(name) == "D12" ? 120 : 144);
        EXPECT_EQ(crowd.blockMask.columns, 20);
        EXPECT_TRUE(allSet(crowd.blockMask.bits, crowd.blockMask.bitCount()));
    }
}

// bytes -> record -> bytes through the codec table, with the limits of each
// list and count.
TEST(ConfigMaskTags, TagsRoundTrip) {
    // 5 columns by 3 rows are 15 bits, so the lowest bit of the second byte is padding and has to
    // be 0 for the bytes to come back the same. 1, 2, 3, 4 are the four grid parameters.
    const Bytes mask = cat({{5, 3, 1, 2, 3, 4}, {0xA5, 0x40}});
    const Bytes name255 = cat({{255}, fill(255, 'n')});
    // Each payload is in the exact form the writer produces, with clear padding, a zero reserved
    // word and no stray tail, because input and output are compared byte for byte. Several sit
    // right at a limit: 63 x 65 is 4095 blocks, while ReadersRefuse has 64 x 64 = 4096 turned
    // down, and four items of 15 bytes with their heads fill the 64 item bytes.
    std::vector<std::pair<std::string, std::pair<std::uint16_t, Bytes>>> cases = {
        {"8", {8, cat({u16(352), u16(288), {7}, u16(1), u16(2), mask})}},
        {"26", {26, cat({u16(352), u16(288), u32(0), mask})}},
        {"18 name 255", {18, cat({name255, {1}, u16(2), {3, 4, 2}, {0xC0}, {1, 2, 3, 4}})}},
        {"18 grid 63 x 65", {18, cat({{0, 1}, u16(2), {3, 63, 65}, fill(511, 0xFF), {0xFE}})}},
        {"18 empty grid", {18, cat({{0, 1}, u16(2), {3, 0, 0}})}},
        {"64", {64, cat({u16(1), u16(2)})}},
        {"64 second pair", {64, cat({u16(1), u16(2), u16(3), u16(4)})}},
        {"65 no flags", {65, {0x00, 0x00}}},
        {"65 all", {65, cat({{0xFE, 0xA0}, u32(1), u32(2), u32(3), u32(4), u32(5), u32(0xFFFFFFFF), u32(7), u32(8), u32(9)})}},
        {"66 A", {66, cat({{0x80}, u32(1), u32(2), u32(3), u32(4)})}},
        {"66 all", {66, cat({{0xE0}, u32(1), u32(2), u32(3), u32(4), u32(5), u32(6), u32(7), u32(8), u32(9), u32(10),
                              u32(11), u32(12), u32(13), u32(14)})}},
        {"67 with pair", {67, cat({mask, u16(640), u16(480)})}},
        {"67 without pair", {67, mask}},
        {"68 16 entries", {68, polygonList(16)}},
        {"68 empty", {68, {0}}},
        {"69", {69, cat({{0xA0}, u16(9)})}},
        {"69 rect", {69, cat({{0xE0}, u16(9), u16(1), u16(2), u16(3), u16(4), u16(5)})}},
        {"71", {71, {0x40}}},
        {"73", {73, cat({{3, 'a', 'b', 'c', 1}, u16(2), {3}, polygonList(2)})}},
        {"76 none", {76, {0x00}}},
        {"76 all", {76, cat({{0xFF, 0xA0}, u32(1), u32(2), u32(3), u32(4), u32(5), u32(6), u32(7), {0x50}, u32(8), u32(9)})}},
        {"77 polygons", {77, cat({{0x80}, polygonList(3)})}},
        {"77 mask and ref", {77, cat({{0x40}, mask, u16(11), u16(12)})}},
        {"78", {78, cat({{0, 1}, u16(2), {3}, {0xC0}, polygonList(1), u16(5), u16(6)})}},
        {"81 16 entries", {81, attributedList(16)}},
        {"81 items of 64 bytes", {81, cat({{1}, attributed(0, 5, {fill(15, 1), fill(15, 2), fill(15, 3), fill(15, 4)})})}},
        {"85 no flags", {85, {0x00, 0x00, 0x00}}},
        {"85 all", {85, cat({{0xFF, 0xC0, 0xA0}, u32(1), u32(2), u32(3), u32(4), u32(5), u32(6), u32(7), {16},
                              [] { Bytes v; for (int i = 0; i < 16; ++i) v = cat({v, u32(0x80000000u + i)}); return v; }(),
                              u16(64), u16(0x1234), pointsBytes(64), u32(8), u32(9), u32(10), u32(11)})}},
        {"89", {89, cat({{0xC5, 2}, pointsBytes(5), polygonList(2), u16(0x118)})}},
        {"89 35 points", {89, cat({{0x00, 32}, pointsBytes(35), {0}, u16(0)})}},
        {"FF10 empty", {0xFF10, {0x00, 0x00}}},
        {"FF10 all", {0xFF10, cat({{0xF8}, u32(1), u32(2), u32(3), u32(4), u32(5), u32(6), u32(7), {3}, pointsBytes(6)})}},
        {"FF11 16 entries", {0xFF11, attributedList(16)}},
        {"8101", {0x8101, cat({u32(0xDEADBEEF), {0x08}, u16(1), u16(2), u16(0x8000), u16(4), u16(16), u16(8),
                                 u32(0xFFFFFFFE), [] { Bytes v; for (int i = 0; i < 64; ++i) v = cat({v, u16(i * 3)}); return v; }()})}},
        {"8101 hOffset, no cells", {0x8101, cat({u32(1), {0x1C}, u32(0xFFFFFFFF), u16(5), u16(6), u16(1), u16(2), u16(3), u16(4), u16(5),
                                                   u16(6), u32(7)})}},
        {"8101 long form", {0x8101, cat({u32(1), {0x08}, u16(1), u16(2), u16(3), u16(4), u16(256), u16(130), u32(0),
                                          fill(256 * 130, 0x5A)})}},
        {"8102", {0x8102, cat({u32(0x01020304), u16(5), u16(6), u16(3), {7}, {0x80}, u16(2), {9, 9}, {0x00}, u16(0), {0x80},
                                u16(300), fill(300, 0x33)})}},
        {"8102 255 entries", {0x8102, [] {
                                   // Built in a lambda that is called on the spot, as a loop
                                   // cannot stand inside the initializer. Each entry is a flag
                                   // byte, a 16-bit length and its data; alternating flags and a
                                   // different data byte per entry reveal entries that are swapped
                                   // or shifted.
                                   Bytes b = cat({u32(1), u16(2), u16(3), u16(255), {4}});
                                   for (int i = 0; i < 255; ++i) b = cat({b, {static_cast<std::uint8_t>(i % 2 ? 0x80 : 0)}, u16(1), {static_cast<std::uint8_t>(i)}});
                                   return b;
                               }()}},
    };
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        // oneTag switches to the long length form by size: the 256 x 130 grid has 33280 cell
        // bytes, above 0x8000, so that case also covers the long form.
        const Bytes blob = oneTag(0x000E0F02, c.first, c.second);
        const Transcoded t = transcode(blob);
        EXPECT_EQ(t.outcome, KIVConfigTranscode::Written);
        EXPECT_EQ(t.bytes, blob);
    }
}

// Tags 86 and 93 have writers only; their layouts read back through the
// free readers.
TEST(ConfigMaskTags, WriterOnlyTagsReadBack) {
    // The words count from 1 to 14, so every value in the record names its place in the payload.
    // b1 is put together from words 6 and 7, high half first.
    const Bytes p86 = cat({{0xE0}, u32(1), u32(2), u32(3), u32(4), u32(5), u32(6), u32(7), u32(8), u32(9), u32(10),
                           u32(11), u32(12), u32(13), u32(14)});
    // The decoder offers no reader for this tag, so the bare payload goes to the free reader of
    // tag 66, whose record and layout tag 86 shares.
    BitReader r86(p86.data(), static_cast<std::uint32_t>(p86.size()));
    KIVConfigTag66 t86{};
    ASSERT_TRUE(decodeKIVConfigTag66(r86, t86));
    EXPECT_EQ(t86.b1, 0x0000000600000007u);
    EXPECT_EQ(t86.cb0, 11u);  // flagB's pair comes before flagA's
    EXPECT_EQ(t86.ca1, 14u);
    Bytes out(128);
    C_KIVConfigEncoder e(BitWriter(out.data(), 128));
    ASSERT_TRUE(e.writeTag86(t86));
    out.resize(e.getWriter().byteLength());
    // No begin here either: the expected bytes are id, length and payload. The length is 1 + 14 *
    // 4 = 57.
    EXPECT_EQ(out, cat({u16(86), u16(p86.size()), p86}));

    const Bytes p93 = cat({{0x42}, polygonList(16)});
    BitReader r93(p93.data(), static_cast<std::uint32_t>(p93.size()));
    KIVConfigTag93 t93{};
    ASSERT_TRUE(decodeKIVConfigTag93(r93, t93));
    EXPECT_EQ(t93.first, 0x42);
    EXPECT_EQ(t93.polygons.count, 16);
    Bytes out93(1024);
    C_KIVConfigEncoder e93(BitWriter(out93.data(), 1024));
    ASSERT_TRUE(e93.writeTag93(t93));
    out93.resize(e93.getWriter().byteLength());
    EXPECT_EQ(out93, cat({u16(93), u16(p93.size()), p93}));
    // The read allocated the polygon entries and the record owns them. The release has to come
    // after writeTag93, which still reads them.
    releaseKIVConfigPolygonList(t93.polygons);
    EXPECT_FALSE(hasKIVConfigTagReader(86));
    EXPECT_FALSE(hasKIVConfigTagReader(93));
}

// Payloads that a reader refuses (each count one past its limit, 255, and
// payloads cut short); the codec table marks them.
TEST(ConfigMaskTags, ReadersRefuse) {
    const Bytes mask = cat({{5, 3, 1, 2, 3, 4}, {0xA5, 0x40}});
    // Where a count is too high, most payloads bring all the bytes that the count asks for, so it
    // is the limit and not a short payload that refuses them. 255 x 255 blocks, for example, need
    // 8129 bytes and get 8200. The largest 0x8101 grid, 65535 x 65535, has a product that fits 32
    // unsigned bits but not 32 signed ones.
    std::vector<std::pair<std::string, std::pair<std::uint16_t, Bytes>>> cases = {
        {"8 short mask", {8, cat({u16(1), u16(2), {7}, u16(1), u16(2), {5, 3, 1, 2, 3, 4}, {0xA5}})}},
        {"18 grid 64 x 64", {18, cat({{0, 1}, u16(2), {3, 64, 64}, fill(512, 0xFF)})}},
        {"18 grid 255 x 255", {18, cat({{0, 1}, u16(2), {3, 255, 255}, fill(8200, 0xFF)})}},
        {"18 name 255 cut short", {18, cat({{255}, fill(254, 'n')})}},
        {"26 no reserved word", {26, cat({u16(1), u16(2), u16(0)})}},
        {"64 one word", {64, u16(1)}},
        {"65 flag5 without values", {65, cat({{0x40, 0x00}, u32(1), u32(2)})}},
        {"66 flagB short", {66, cat({{0x40}, u32(1), u32(2)})}},
        {"67 grid 64 x 64", {67, cat({{64, 64, 0, 0, 0, 0}, fill(512, 0)})}},
        {"68 17 entries", {68, polygonList(17)}},
        {"68 255 entries", {68, polygonList(255)}},
        {"68 cut short", {68, withoutLastByte(polygonList(3))}},
        {"69 rect cut short", {69, cat({{0x10}, u16(9), u16(1)})}},
        {"71 empty", {71, {}}},
        {"73 17 entries", {73, cat({{0, 1}, u16(2), {3}, polygonList(17)})}},
        {"76 flag3 short", {76, cat({{0x80}, u32(1)})}},
        {"77 ref missing", {77, cat({{0x40}, mask, u16(11)})}},
        {"77 polygons 17", {77, cat({{0x80}, polygonList(17)})}},
        {"78 header only", {78, cat({{0, 1}, u16(2), {3}})}},
        {"81 17 entries", {81, attributedList(17)}},
        {"81 255 entries", {81, attributedList(255)}},
        {"81 items of 65 bytes", {81, cat({{1}, attributed(0, 5, {fill(15, 1), fill(15, 2), fill(15, 3), fill(15, 4), {}})})}},
        {"81 item cut short", {81, withoutLastByte(attributedList(1))}},
        {"85 17 values", {85, cat({{0x04, 0x00, 0x00}, {17}, fill(17 * 4, 0)})}},
        {"85 255 values", {85, cat({{0x04, 0x00, 0x00}, {255}, fill(255 * 4, 0)})}},
        {"85 65 points", {85, cat({{0x02, 0x00, 0x00}, u16(65), u16(0), pointsBytes(65)})}},
        {"89 points cut short", {89, cat({{0x80, 2}, pointsBytes(4)})}},
        {"FF10 4 segments", {0xFF10, cat({{0x00, 4}, pointsBytes(8)})}},
        {"FF10 255 segments", {0xFF10, cat({{0x00, 255}, pointsBytes(510)})}},
        {"FF10 p4 cut short", {0xFF10, cat({{0x10}, u32(1)})}},
        {"FF11 17 entries", {0xFF11, attributedList(17)}},
        {"8101 cells cut short", {0x8101, cat({u32(1), {0x08}, u16(1), u16(2), u16(3), u16(4), u16(4), u16(4), u32(0),
                                              fill(15, 0)})}},
        {"8101 cells of a 65535 x 65535 grid", {0x8101, cat({u32(1), {0x08}, u16(1), u16(2), u16(3), u16(4), u16(0xFFFF),
                                                           u16(0xFFFF), u32(0), fill(64, 0)})}},
        {"8102 255 entries, bytes for 2", {0x8102, cat({u32(1), u16(2), u16(3), u16(255), {4}, {0x80}, u16(0), {0x80}, u16(0)})}},
        {"8102 65535 entries", {0x8102, cat({u32(1), u16(2), u16(3), u16(0xFFFF), {4}, fill(300, 0)})}},
        {"8102 data cut short", {0x8102, cat({u32(1), u16(2), u16(3), u16(1), {4}, {0x80}, u16(5), {1, 2, 3, 4}})}},
    };
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        OneTag t(c.first, c.second, 0x000E0F02);
        // The container itself must open, so that the refusal below comes from the tag's reader.
        ASSERT_TRUE(t.opened());
        EXPECT_EQ(checkKIVConfigTag(t.decoder()), KIVConfigTagCheck::Refused);
    }
}

TEST(ConfigMaskTags, OptionalFields) {
    {
        // Tag 18: levels 5, 5, 5, 6 unless 4 bytes follow the bits.
        const Bytes head = cat({{0, 1}, u16(2), {3, 3, 3}, {0xFF, 0xFF}});
        // One or three bytes behind the bits are too few for the four levels, so they are ignored
        // and the defaults stay; they do not make the read fail.
        for (const std::size_t extra : {0u, 1u, 3u}) {
            OneTag t(18, cat({head, fill(extra, 9)}));
            KIVConfigTag18 rec{};
            ASSERT_TRUE(t.decoder().decodeTag18(rec));
            EXPECT_TRUE(rec.hasDefaultLevels()) << extra;
            // The payload sets all 16 bits, but 3 x 3 blocks use only nine. The reader clears the
            // other seven, which turns FF into 80.
            EXPECT_EQ(rec.bits[1], 0x80);  // the ninth bit, then the padding
        }
    }
    {
        struct Case {
            Bytes payload;
            bool hasSecondPair;
            std::uint16_t third;
        };
        // The second pair counts only when both of its words are there. With a single extra word
        // the read still succeeds, and third stays 0 instead of taking that word.
        for (const Case& c : std::vector<Case>{{cat({u16(1), u16(2)}), false, 0},
                                               {cat({u16(1), u16(2), u16(3)}), false, 0},
                                               {cat({u16(1), u16(2), u16(3), u16(4)}), true, 3}}) {
            OneTag t(64, c.payload);
            KIVConfigTag64 rec{};
            ASSERT_TRUE(t.decoder().decodeTag64(rec));
            EXPECT_EQ(rec.hasSecondPair, c.hasSecondPair);
            EXPECT_EQ(rec.third, c.third);
        }
    }
    {
        // Tag 69: the rectangle whole or not at all.
        struct Case {
            std::size_t size;
            bool ok;
            bool hasRect;
        };
        // One flag byte, one word and five rectangle words make 13 bytes. A prefix of 3 has no
        // rectangle, and one of 4 has a stray byte that is ignored. From 5 on a first rectangle
        // word is there, so anything short of all five is refused.
        const Bytes full = cat({{0xE0}, u16(9), u16(1), u16(2), u16(3), u16(4), u16(5)});
        for (const Case c : std::vector<Case>{{3, true, false}, {4, true, false}, {5, false, false}, {6, false, false},
                                              {12, false, false}, {13, true, true}}) {
            OneTag t(69, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.size)));
            KIVConfigTag69 rec{};
            EXPECT_EQ(t.decoder().decodeTag69(rec), c.ok) << c.size;
            EXPECT_EQ(rec.hasRect, c.hasRect) << c.size;
            if (c.hasRect) {
                EXPECT_EQ(rec.rect[4], 5);
            }
        }
    }
    {
        // Tag 77 in the mask form with a reference: mask, then refX, refY;
        // the mask form releases the polygons the record had.
        MaskingAreas rec{};
        // Gives the record two allocated polygons first, so that the next read has something to
        // release.
        OneTag first(77, cat({{0x80}, polygonList(2)}));
        ASSERT_TRUE(first.decoder().decodeTag77(rec));
        ASSERT_EQ(rec.polygons.count, 2);
        // The 0x40 bit announces the reference and the clear 0x80 bit the mask form. 640 and 480
        // look like a plausible size pair, so a reader that took them as the mask's own reference
        // pair would show up in refWidth.
        OneTag t(77, cat({{0x40}, {3, 1, 1, 2, 3, 4}, {0xA0}, u16(640), u16(480)}));
        ASSERT_TRUE(t.decoder().decodeTag77(rec));
        EXPECT_FALSE(rec.usePolygons);
        EXPECT_TRUE(rec.hasRef);
        EXPECT_EQ(rec.blockMask.columns, 3);
        EXPECT_EQ(rec.blockMask.bits[0], 0xA0);
        EXPECT_EQ(rec.blockMask.refWidth, 0);  // only tag 67 has the pair
        EXPECT_EQ(rec.refX, 640);
        EXPECT_EQ(rec.refY, 480);
        // The count and the pointer are both reset, so nothing is left to release at the end of
        // this block.
        EXPECT_EQ(rec.polygons.count, 0);
        EXPECT_EQ(rec.polygons.entries[0], nullptr);
    }
    {
        // Tag 0xFF10: the presence bits guard p7 .. p3b.
        OneTag empty(0xFF10, {0x00, 0x00});
        CalibrationLines rec{};
        // A value from before the read: a field whose presence bit is clear must become 0 and not
        // keep what the record held.
        rec.p7 = 9;
        ASSERT_TRUE(empty.decoder().decodeTagFF10(rec));
        EXPECT_EQ(rec.p7, 0u);
        // 0x48 announces p6 with one word and p3a with p3b as two. The first word is read as
        // signed, so FFFFFFF0 is -16. The points run start, end, start, end: (10, 11), (12, 13),
        // (14, 15), (16, 17), which makes starts[1] the third and ends[1] the fourth.
        OneTag t(0xFF10, cat({{0x48}, u32(0xFFFFFFF0), u32(100), u32(200), {2}, pointsBytes(4, 10)}));
        ASSERT_TRUE(t.decoder().decodeTagFF10(rec));
        EXPECT_EQ(rec.p6, -16);
        EXPECT_EQ(rec.p3a, 100);
        EXPECT_EQ(rec.p3b, 200);
        EXPECT_EQ(rec.segmentCount, 2);
        EXPECT_EQ(rec.starts[1].x, 14);  // segment i is starts[i], ends[i]
        EXPECT_EQ(rec.ends[1].y, 17);
    }
    {
        // Tag 0x8101: word18 and word1A above 0x8000 read as 0x8000; the
        // header is the extra word.
        const Bytes p = cat({u32(0xCAFEF00D), {0x00}, u16(1), u16(2), u16(0x9000), u16(0xFFFF), u16(3), u16(4)});
        OneTag t(0x8101, p);
        EXPECT_EQ(t.decoder().getTagExtra(), 0xCAFEF00Du);
        KIVConfigTag8101 rec{};
        ASSERT_TRUE(t.decoder().decodeTag8101(rec));
        EXPECT_EQ(rec.header, 0xCAFEF00Du);
        EXPECT_EQ(rec.word18, 0x8000);
        EXPECT_EQ(rec.word1A, 0x8000);
        // The flag for cells is clear, so the 3 x 4 grid alone allocates nothing.
        EXPECT_EQ(rec.cells, nullptr);
    }
}

TEST(ConfigMaskTags, PointCountsAreLowered) {
    {
        // An attributed polygon of 20 points keeps 16 and pcm3 13; all 20
        // are read, so the items behind them are found.
        OneTag t(0xFF11, cat({{1}, attributed(17, 5, {{0xAB}})}));
        RofoZones zones{};
        ASSERT_TRUE(t.decoder().decodeTagFF11(zones));
        ASSERT_EQ(zones.count, 1);
        const KIVConfigAttributedPolygon& z = *zones.entries[0];
        EXPECT_EQ(z.pointCountMinus3, 13);
        EXPECT_EQ(z.kind, 5);
        EXPECT_EQ(z.points[15].x, 30);
        EXPECT_EQ(z.itemCount, 1);
        // Items are kept with their head byte in front, so 31 AB takes two of the item bytes
        // although its data is one byte long.
        EXPECT_EQ(z.items[0], 0x31);
        EXPECT_EQ(z.items[1], 0xAB);
        EXPECT_EQ(kivConfigAttributedItemBytes(z), 2u);
        // Releases the first list before the record is used again for the second payload.
        releaseKIVConfigAttributedPolygonList(zones);
        // Bit 7 of the count byte is not part of the count: 0xFF is 127.
        OneTag wide(0xFF11, cat({{1, 0xFF, 0x50}, pointsBytes(130)}));
        ASSERT_TRUE(wide.decoder().decodeTagFF11(zones));
        EXPECT_EQ(zones.entries[0]->pointCountMinus3, 13);
        releaseKIVConfigAttributedPolygonList(zones);
    }
    {
        // Tag 89 with 40 points keeps 35 and pcm3 32; with 258 (pcm3 255) too.
        for (const std::uint8_t pcm3 : {std::uint8_t{37}, std::uint8_t{255}}) {
            // Here the whole second byte is the count, unlike in the attributed polygons: 255
            // really means 258 points. The list and the word behind the outline can only come out
            // right if all the surplus points are passed over. 0x81 splits into flag0 in the top
            // bit and value1 = 1.
            OneTag t(89, cat({{0x81, pcm3}, pointsBytes(pcm3 + 3u), polygonList(1), u16(7)}));
            ShipArea area{};
            ASSERT_TRUE(t.decoder().decodeTag89(area));
            EXPECT_TRUE(area.flag0);
            EXPECT_EQ(area.value1, 1);
            EXPECT_EQ(area.pointCountMinus3, 32);
            // Point 34 is the last one kept, and its y is 2 * 34 + 1 = 69.
            EXPECT_EQ(area.points[34].y, 69);
            EXPECT_EQ(area.polygons.count, 1);
            EXPECT_EQ(area.word118, 7);
            releaseKIVConfigShipArea(area);
        }
    }
}

// Tag 89's polygon list that does not read leaves the list empty and
// word118 0, and the ship area is read.
TEST(ConfigMaskTags, ShipAreaWithABrokenList) {
    struct Case {
        Bytes tail;
        std::uint8_t count;
    };
    // The tails are no list at all, a list over the limit, a list that stops inside its first
    // entry, and a whole list without the word behind it. The last one shows that a missing
    // word118 becomes 0 without costing the polygons that were read.
    for (const Case& c : std::vector<Case>{{{}, 0}, {polygonList(17), 0}, {{2, 0x80}, 0}, {cat({{1}, polygonEntry(2)}), 1}}) {
        const Bytes& tail = c.tail;
        ShipArea area{};
        // Fills the record with two polygons and a word of 9, so the zeros expected below must
        // come from the second read and cannot be left over from the initial state.
        OneTag before(89, cat({{0x00, 0}, pointsBytes(3), polygonList(2), u16(9)}));
        ASSERT_TRUE(before.decoder().decodeTag89(area));
        OneTag t(89, cat({{0x00, 1}, pointsBytes(4), tail}));
        ASSERT_TRUE(t.decoder().decodeTag89(area));
        EXPECT_EQ(area.pointCountMinus3, 1);
        EXPECT_EQ(area.polygons.count, c.count);
        EXPECT_EQ(area.word118, 0);
        releaseKIVConfigShipArea(area);
    }
}

TEST(ConfigMaskTags, FailedReadsLeaveRecordAndCursor) {
    // Each record holds a read value; the bad payload leaves it and the
    // payload cursor where they were.
    {
        // Tags 65 and 85 share this record type. The good payload stores one value, and the bad
        // one asks for 17, one over the limit.
        KIVConfigTag65 rec{};
        OneTag good(85, cat({{0x04, 0x00, 0x00}, {1}, u32(42)}));
        ASSERT_TRUE(good.decoder().decodeTag85(rec));
        OneTag bad(85, cat({{0x04, 0x00, 0x00}, {17}, fill(68, 0)}));
        EXPECT_FALSE(bad.decoder().decodeTag85(rec));
        EXPECT_EQ(rec.valueCount, 1);
        EXPECT_EQ(rec.values[0], 42);
        EXPECT_EQ(bad.decoder().getTagReader().bitPosition(), 0u);
    }
    {
        KIVConfigTag73 rec{};
        OneTag good(73, cat({{1, 'x', 1}, u16(2), {3}, polygonList(2)}));
        ASSERT_TRUE(good.decoder().decodeTag73(rec));
        // The header with the name "yz" is complete and only the list behind it fails. The record
        // must still show the old header, so nothing may be stored in it before the last part has
        // been read.
        OneTag bad(73, cat({{2, 'y', 'z', 1}, u16(2), {3}, polygonList(17)}));
        EXPECT_FALSE(bad.decoder().decodeTag73(rec));
        EXPECT_EQ(rec.header.nameLength, 1);
        EXPECT_EQ(rec.polygons.count, 2);
        EXPECT_NE(rec.polygons.entries[1], nullptr);
        releaseKIVConfigPolygonList(rec.polygons);
    }
    {
        KIVConfigTag78 rec{};
        OneTag good(78, cat({{0, 1}, u16(2), {3}, {0x80}, polygonList(1)}));
        ASSERT_TRUE(good.decoder().decodeTag78(rec));
        // All three polygons can be read here before the missing second reference word fails the
        // tag. The reader then has to give back the new polygons and leave the record's own one
        // alone.
        OneTag bad(78, cat({{0, 9}, u16(2), {3}, {0xC0}, polygonList(3), u16(1)}));
        EXPECT_FALSE(bad.decoder().decodeTag78(rec));
        EXPECT_EQ(rec.header.byte100, 1);
        EXPECT_EQ(rec.areas.polygons.count, 1);
        releaseKIVConfigMaskingAreas(rec.areas);
    }
    {
        RofoZones rec{};
        OneTag good(0xFF11, attributedList(3));
        ASSERT_TRUE(good.decoder().decodeTagFF11(rec));
        // The first entry is valid and the second has items of 4 * 16 + 1 = 65 bytes, so the
        // failure comes when part of the new list already exists.
        OneTag bad(0xFF11, cat({{2}, attributed(0, 1, {}), attributed(0, 1, {fill(15, 0), fill(15, 0), fill(15, 0), fill(15, 0), {}})}));
        EXPECT_FALSE(bad.decoder().decodeTagFF11(rec));
        EXPECT_EQ(rec.count, 3);
        EXPECT_EQ(rec.entries[2]->kind, 5);
        releaseKIVConfigAttributedPolygonList(rec);
        EXPECT_EQ(rec.count, 0);
    }
    {
        KIVConfigTag8101 rec{};
        // Cells are 16-bit values, but the grid counts bytes: 2 x 2 gives four bytes and thus two
        // cells, 5 and 7.
        OneTag good(0x8101, cat({u32(1), {0x08}, u16(1), u16(2), u16(3), u16(4), u16(2), u16(2), u32(0), u16(5), u16(7)}));
        ASSERT_TRUE(good.decoder().decodeTag8101(rec));
        ASSERT_EQ(rec.cellCount, 2u);
        // A 4 x 4 grid needs 16 bytes and gets 15. The two old cells must survive, so they cannot
        // be freed before the new ones are complete.
        OneTag bad(0x8101, cat({u32(1), {0x08}, u16(1), u16(2), u16(3), u16(4), u16(4), u16(4), u32(0), fill(15, 0)}));
        EXPECT_FALSE(bad.decoder().decodeTag8101(rec));
        EXPECT_EQ(rec.cellCount, 2u);
        EXPECT_EQ(rec.cells[1], 7);
        releaseKIVConfigTag8101(rec);
        EXPECT_EQ(rec.cells, nullptr);
    }
    {
        KIVConfigTag8102 rec{};
        OneTag good(0x8102, cat({u32(1), u16(2), u16(3), u16(1), {4}, {0x80}, u16(2), {5, 6}}));
        ASSERT_TRUE(good.decoder().decodeTag8102(rec));
        // The first entry is whole, the second states five bytes and has one. The old entry and
        // its data must outlive the attempt.
        OneTag bad(0x8102, cat({u32(1), u16(2), u16(3), u16(2), {4}, {0x80}, u16(1), {5}, {0x00}, u16(5), {1}}));
        EXPECT_FALSE(bad.decoder().decodeTag8102(rec));
        ASSERT_EQ(rec.count, 1);
        EXPECT_TRUE(rec.entries[0].flag);
        EXPECT_EQ(rec.entries[0].data[1], 6);
        releaseKIVConfigTag8102(rec);
        EXPECT_EQ(rec.entries, nullptr);
    }
}

TEST(ConfigMaskTags, IdChecks) {
    // The named readers and the non-virtual ones check the id; the slots
    // of tags 64 .. 81 read whatever payload is current.
    OneTag t(26, cat({u16(1), u16(2), u32(0), {1, 1, 0, 0, 0, 0, 0x80}}));
    SettingsBlockBasedVMD vmd{};
    EXPECT_FALSE(t.decoder().decodeSettingsBlockBasedVMD(vmd));
    KIVConfigTag76 t76{};
    EXPECT_FALSE(t.decoder().decodeTag76(t76));
    ShipArea area{};
    EXPECT_FALSE(t.decoder().decodeTag89(area));
    KIVConfigTag18 t18{};
    EXPECT_FALSE(t.decoder().decodeTag18(t18));
    // Four refusals in a row have not moved the cursor, which is what lets another reader start at
    // the beginning of the payload below.
    EXPECT_EQ(t.decoder().getTagReader().bitPosition(), 0u);
    KIVConfigTag64 t64{};
    ASSERT_TRUE(t.decoder().decodeTag64(t64));
    EXPECT_EQ(t64.second, 2);
    // and the next reader goes on behind it
    KIVConfigTag64 rest{};
    ASSERT_TRUE(t.decoder().decodeTag64(rest));
    // The payload has 15 bytes and the first read took eight, both pairs. This one starts at the
    // mask, whose columns and rows 1, 1 read as 0x0101. After its first pair three bytes are left,
    // one too few for a second pair.
    EXPECT_EQ(rest.first, 0x0101);
    EXPECT_FALSE(rest.hasSecondPair);
}

TEST(ConfigMaskTags, WriterRules) {
    Bytes out(1024, 0xEE);
    // Each encoder starts again at the front of the same buffer, so a result has to be compared
    // before the next one writes over it.
    auto encoder = [&] {
        C_KIVConfigEncoder e(BitWriter(out.data(), static_cast<std::uint32_t>(out.size())));
        return e;
    };
    {
        // A failing writer leaves the position where it was.
        C_KIVConfigEncoder e = encoder();
        // Writes the 4-byte version, which is why the position expected after all the refusals is
        // 4 and not 0.
        ASSERT_TRUE(e.begin(1));
        KIVConfigTag65 t85{};
        t85.valueCount = 17;
        EXPECT_FALSE(e.writeTag85(t85));
        // Back to an allowed count, so the next refusal can only come from the 65 points.
        t85.valueCount = 16;
        t85.pointCount = 65;
        EXPECT_FALSE(e.writeTag85(t85));
        CalibrationLines lines{};
        lines.segmentCount = 4;
        EXPECT_FALSE(e.writeTagFF10(lines));
        KIVConfigTag8101 image{};
        image.flag4 = true;
        image.gridWidth = 2;
        image.gridHeight = 2;
        // The flag and the 2 x 2 grid promise cell data while the pointer is null; the writer must
        // notice this before it reads through it.
        EXPECT_FALSE(e.writeTag8101(image));  // cells missing
        KIVConfigTag8102 blobs{};
        blobs.count = 1;
        EXPECT_FALSE(e.writeTag8102(blobs));
        EXPECT_EQ(e.getWriter().bytePosition(), 4u);
    }
    {
        // Tag 65 with all flags 0 is two bytes; the mode takes its 3 bits.
        KIVConfigTag65 rec{};
        EXPECT_EQ(written([&](BitWriter& w) { return encodeKIVConfigTag65(w, rec); }), (Bytes{0x00, 0x00}));
        // Mode 5 is 101 in the top three bits of the second byte, which gives A0. flag6 is the bit
        // of value 2 in the first byte.
        rec.mode = 5;
        rec.flag6 = true;
        EXPECT_EQ(written([&](BitWriter& w) { return encodeKIVConfigTag65(w, rec); }), (Bytes{0x02, 0xA0}));
    }
    {
        // Block masks carry the reference pair only in tag 67.
        SettingsBlockBasedVMD vmd{};
        vmd.blockMask.columns = 1;
        vmd.blockMask.rows = 1;
        vmd.blockMask.bits[0] = 0x80;
        vmd.blockMask.refWidth = 640;
        vmd.blockMask.refHeight = 480;
        const Bytes mask = {1, 1, 0, 0, 0, 0, 0x80};
        // Nine zero bytes for width, height, byte4, word6 and word8, then seven for the mask: two
        // sizes, four grid parameters and one byte of bits. The 640 and 480 set in the mask must
        // not appear.
        EXPECT_EQ(written([&](BitWriter& w) { return encodeKIVConfigSettingsBlockBasedVMD(w, vmd); }),
                  cat({fill(9, 0), mask}));
        MaskingAreas areas{};
        areas.blockMask = vmd.blockMask;
        areas.hasRef = true;
        areas.refX = 3;
        areas.refY = 4;
        EXPECT_EQ(written([&](BitWriter& w) { return encodeKIVConfigMaskingAreas(w, areas); }),
                  cat({{0x40}, mask, u16(3), u16(4)}));
        C_KIVConfigEncoder e = encoder();
        ASSERT_TRUE(e.writeTag67(vmd.blockMask));
        // The same mask is written with its pair here, so the length is 7 + 4 = 11.
        EXPECT_EQ(Bytes(out.begin(), out.begin() + e.getWriter().byteLength()), cat({u16(67), u16(11), mask, u16(640), u16(480)}));
    }
    {
        // Tag 26 writes its reserved word as 0.
        const Transcoded back = transcode(oneTag(1, 26, cat({u16(1), u16(2), u32(0x12345678), {1, 1, 0, 0, 0, 0, 0x80}})));
        EXPECT_EQ(back.bytes, oneTag(1, 26, cat({u16(1), u16(2), u32(0), {1, 1, 0, 0, 0, 0, 0x80}})));
    }
    {
        // Ship area: at most 35 outline points; polygon entries are lowered
        // to 13 in the record.
        ShipArea area{};
        area.pointCountMinus3 = 40;
        for (std::uint16_t i = 0; i < ShipArea::maxPoints; ++i) area.points[i] = {i, i};
        KIVConfigPolygonEntry entry{};
        entry.pointCountMinus3 = 20;
        area.polygons.count = 1;
        // The list borrows an entry from the stack. This area must not go through the release
        // functions, which are for entries that a read allocated.
        area.polygons.entries[0] = &entry;
        const Bytes b = written([&](BitWriter& w) { return encodeKIVConfigShipArea(w, area); });
        // Head 2, outline 35 * 4, list count 1, entry head 2, its 16 points 64, and word118 2: 211
        // bytes.
        EXPECT_EQ(b.size(), 2 + 35 * 4 + 1 + 2 + 16 * 4 + 2u);
        EXPECT_EQ(b[1], 32);
        // The writer lowers the count in the caller's entry as well as in the output, so encoding
        // can change the record it is given.
        EXPECT_EQ(entry.pointCountMinus3, 13);
    }
    {
        // Attributed polygons: items that run past 64 bytes are written with
        // item count 0; at most 16 points.
        KIVConfigAttributedPolygon zone{};
        zone.kind = 5;
        zone.pointCountMinus3 = 20;
        zone.itemCount = 5;
        // The low half of 0x0E gives 14 data bytes, so with its head each item takes 15 bytes. The
        // fifth head is at index 60, still inside the 64-byte array, but its data would reach 75.
        for (std::uint32_t i = 0; i < 5; ++i) zone.items[i * 15] = 0x0E;  // five items of 15 bytes: 75
        RofoZones zones{};
        zones.count = 1;
        zones.entries[0] = &zone;
        EXPECT_GT(kivConfigAttributedItemBytes(zone), KIVConfigAttributedPolygon::maxItemBytes);
        const Bytes b = written([&](BitWriter& w) { return encodeKIVConfigAttributedPolygonList(w, zones); });
        // The item count is the low half of the third byte: 0x50 keeps kind 5 and drops all the
        // items. The 64 zero bytes are the 16 points that are left of the 23 asked for.
        EXPECT_EQ(b, cat({{1, 13, 0x50}, fill(64, 0)}));
        zone.itemCount = 4;  // 60 bytes fit
        const Bytes fits = written([&](BitWriter& w) { return encodeKIVConfigAttributedPolygonList(w, zones); });
        EXPECT_EQ(fits.size(), 3 + 64 + 60u);
        EXPECT_EQ(fits[2], 0x54);
        zones.entries[0] = nullptr;
        EXPECT_TRUE(written([&](BitWriter& w) { return encodeKIVConfigAttributedPolygonList(w, zones); }).empty());
    }
    {
        // Tag 0x8101 goes behind a 6-byte gap: a short payload is moved back
        // behind a 4-byte header, a long one keeps the long length form.
        KIVConfigTag8101 image{};
        image.header = 0x01020304;
        C_KIVConfigEncoder e = encoder();
        ASSERT_TRUE(e.writeTag8101(image));
        // The payload is the 4-byte header word, the flag byte and six words, 17 bytes, and it
        // follows the id and length without a gap.
        EXPECT_EQ(Bytes(out.begin(), out.begin() + e.getWriter().byteLength()),
                  cat({u16(0x8101), u16(17), u32(0x01020304), fill(13, 0)}));
        // 128 x 256 bytes are 32768, so 16384 cells. The vector owns them and must outlive the
        // write; this image is not released either.
        std::vector<std::uint16_t> cells(16384, 0x0102);
        image.flag4 = true;
        image.gridWidth = 128;
        image.gridHeight = 256;
        image.cellCount = 16384;
        image.cells = cells.data();
        Bytes big(40000);
        C_KIVConfigEncoder eb(BitWriter(big.data(), static_cast<std::uint32_t>(big.size())));
        ASSERT_TRUE(eb.writeTag8101(image));
        EXPECT_EQ(eb.getWriter().byteLength(), 6 + 4 + 1 + 12 + 4 + 32768u);
        // The payload is 4 + 1 + 12 + 4 + 32768 = 32789 = 0x8015 bytes. The long form stores that
        // with the top bit of the 32-bit length set.
        EXPECT_EQ(Bytes(big.begin(), big.begin() + 6), (Bytes{0x81, 0x01, 0x80, 0x00, 0x80, 0x15}));
    }
}

TEST(ConfigMaskTags, Regrid) {
    // A 2 x 2 mask onto the 33 x 26 grid of 0xB0C20004: the old blocks keep
    // their bits, the new ones are set, and the header is the format's.
    KIVConfigBlockMask mask{};
    mask.columns = 2;
    mask.rows = 2;
    // Bits 0 and 3 are the diagonal of the small mask. On 33 columns the second row starts at bit
    // 33, so old bit 2 moves there and old bit 3 to 34. Copying the bytes as they are would put
    // them in the wrong places.
    mask.setBit(0, true);
    mask.setBit(3, true);
    mask.refWidth = 7;
    const KavrelFormat format(0xB0C20004);
    ASSERT_TRUE(regridKIVConfigBlockMask(mask, format));
    EXPECT_EQ(mask.columns, 33);
    EXPECT_EQ(mask.rows, 26);
    EXPECT_EQ(Bytes(mask.gridParameters, mask.gridParameters + 4), (Bytes{5, 5, 5, 6}));
    EXPECT_TRUE(mask.bit(0));
    EXPECT_FALSE(mask.bit(1));
    // Column 2 did not exist in the old mask, so this is a new block and is set, while block 1
    // beside it stays clear.
    EXPECT_TRUE(mask.bit(2));
    EXPECT_FALSE(mask.bit(33));
    EXPECT_TRUE(mask.bit(34));
    EXPECT_TRUE(mask.bit(33 * 26 - 1));
    EXPECT_FALSE(mask.bit(33 * 26));
    EXPECT_EQ(mask.refWidth, 7);

    // D3's 20 x 16 analysis bits onto a smaller grid (0x00070103, 20 x 14).
    KIVConfigTag18 rec{};
    rec.columns = 20;
    rec.rows = 16;
    std::memset(rec.bits, 0xFF, 40);
    rec.bits[0] = 0x7F;
    ASSERT_TRUE(regridKIVConfigTag18(rec, KavrelFormat(0x00070103)));
    EXPECT_EQ(rec.columns, 20);
    EXPECT_EQ(rec.rows, 14);
    EXPECT_FALSE(rec.bit(0));
    EXPECT_TRUE(rec.bit(279));
    // Block 280 was the first of row 14 and was set. With 14 rows it lies behind the grid, where
    // bits must be clear, so cutting rows has to clear their bits too.
    EXPECT_FALSE(rec.bit(280));
}

// Every allocating read gives back what it took when an allocation fails
// and keeps the record as it was.
TEST(ConfigMaskTags, ListReadsOutOfMemory) {
    struct Case {
        const char* name;
        std::uint16_t id;
        // Read into the record first. It gives different contents from the payload in each case,
        // so the record shows afterwards which of the two it holds.
        Bytes before;
        Bytes payload;
    };
    const std::vector<Case> cases = {
        {"68", 68, polygonList(1), polygonList(16)},
        {"73", 73, cat({{0, 1}, u16(2), {3}, polygonList(1)}), cat({{0, 1}, u16(2), {3}, polygonList(16)})},
        {"77", 77, cat({{0x80}, polygonList(1)}), cat({{0x80}, polygonList(16)})},
        {"78", 78, cat({{0, 1}, u16(2), {3}, {0x80}, polygonList(1)}), cat({{0, 1}, u16(2), {3}, {0x80}, polygonList(16)})},
        {"81", 81, attributedList(1), attributedList(16)},
        {"FF11", 0xFF11, attributedList(1), attributedList(16)},
        {"89", 89, cat({{0, 0}, pointsBytes(3), polygonList(1)}), cat({{0, 0}, pointsBytes(3), polygonList(16), u16(1)})},
        {"93", 93, cat({{1}, polygonList(1)}), cat({{2}, polygonList(16)})},
        {"8101", 0x8101, cat({u32(1), {0x08}, fill(8, 0), u16(1), u16(2), u32(0), u16(9)}),
         cat({u32(1), {0x08}, fill(8, 0), u16(4), u16(4), u32(0), fill(16, 1)})},
        {"8102", 0x8102, cat({u32(1), u16(2), u16(3), u16(1), {4}, {0x80}, u16(1), {9}}),
         cat({u32(1), u16(2), u16(3), u16(3), {4}, {0x80}, u16(1), {5}, {0x00}, u16(0), {0x80}, u16(2), {6, 7}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both containers are built ahead of the sweep, so the lambda works only with decoders and
        // records.
        const Bytes before = oneTag(1, c.id, c.before);
        const Bytes blob = oneTag(1, c.id, c.payload);
        EXPECT_TRUE(oom::sweep([&] {
            // The record holds what `before` gave it; a failed read keeps it.
            C_KIVConfigDecoder first;
            first.open(BitReader(before.data(), static_cast<std::uint32_t>(before.size())));
            C_KIVConfigDecoder d;
            d.open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size())));
            bool ok = false;
            bool kept = false;
            switch (c.id) {
            case 68: {
                KIVConfigPolygonList r{};
                // Without the first contents there is nothing to compare, and a read that failed
                // has left nothing in the record to release.
                if (!first.decodeTag68(r)) return false;
                ok = d.decodeTag68(r);
                // The count must match the outcome: 16 after success, the old 1 after failure. The
                // record owns its entries in both cases, so the release below runs either way.
                kept = ok ? r.count == 16 : r.count == 1;
                releaseKIVConfigPolygonList(r);
                break;
            }
            case 73: {
                KIVConfigTag73 r{};
                if (!first.decodeTag73(r)) return false;
                ok = d.decodeTag73(r);
                kept = r.polygons.count == (ok ? 16 : 1);
                releaseKIVConfigPolygonList(r.polygons);
                break;
            }
            case 77:
            case 78: {
                KIVConfigTag78 r{};
                // Tag 77 is the areas part of a tag 78 record, so one record serves both and the
                // header stays unused for 77.
                if (!(c.id == 77 ? first.decodeTag77(r.areas) : first.decodeTag78(r))) return false;
                ok = c.id == 77 ? d.decodeTag77(r.areas) : d.decodeTag78(r);
                kept = r.areas.polygons.count == (ok ? 16 : 1);
                releaseKIVConfigMaskingAreas(r.areas);
                break;
            }
            case 81:
            case 0xFF11: {
                RofoZones r{};
                if (!(c.id == 81 ? first.decodeTag81(r) : first.decodeTagFF11(r))) return false;
                ok = c.id == 81 ? d.decodeTag81(r) : d.decodeTagFF11(r);
                kept = r.count == (ok ? 16 : 1);
                releaseKIVConfigAttributedPolygonList(r);
                break;
            }
            case 89: {
                ShipArea r{};
                if (!first.decodeTag89(r)) return false;
                ok = d.decodeTag89(r);
                // A list that does not parse leaves a ship area without polygons and still counts
                // as read. Running out of memory must not look like that: the read has to fail and
                // keep the old polygon. The first payload ends without word118, hence the 0.
                kept = r.polygons.count == (ok ? 16 : 1) && r.word118 == (ok ? 1 : 0);
                releaseKIVConfigShipArea(r);
                break;
            }
            case 93: {
                // Written only: read through its free reader.
                KIVConfigTag93 r{};
                // Works on a local copy of the payload reader, because the free reader moves the
                // cursor of the reader it is given.
                BitReader p0 = first.getTagReader();
                if (!decodeKIVConfigTag93(p0, r)) return false;
                BitReader p = d.getTagReader();
                ok = decodeKIVConfigTag93(p, r);
                kept = ok ? r.first == 2 && r.polygons.count == 16 : r.first == 1 && r.polygons.count == 1;
                releaseKIVConfigPolygonList(r.polygons);
                break;
            }
            case 0x8101: {
                KIVConfigTag8101 r{};
                if (!first.decodeTag8101(r)) return false;
                ok = d.decodeTag8101(r);
                // The new 4 x 4 grid holds 16 bytes of 01, eight cells of 0x0101. The old 1 x 2
                // grid held the single cell 9.
                kept = ok ? r.cellCount == 8 && r.cells[7] == 0x0101 : r.cellCount == 1 && r.cells[0] == 9;
                releaseKIVConfigTag8101(r);
                break;
            }
            // Only 0x8102 gets here; a case added to the table with another id needs its own
            // branch. Its payload has an entry of length 0 in the middle, so the data 6, 7 of the
            // last entry must still be found behind it.
            default: {
                KIVConfigTag8102 r{};
                if (!first.decodeTag8102(r)) return false;
                ok = d.decodeTag8102(r);
                kept = ok ? r.count == 3 && r.entries[2].data[1] == 7 : r.count == 1 && r.entries[0].data[0] == 9;
                releaseKIVConfigTag8102(r);
                break;
            }
            }
            // Computed before the release, since the release empties the record it was taken from.
            EXPECT_TRUE(kept);
            return ok;
        }));
    }
}

// The codec table over a container of every allocating tag: reading and
// writing through it gives back every block under failing allocations.
TEST(ConfigMaskTags, TranscodeOutOfMemory) {
    const Bytes blob = ContainerBuilder(0x000E0F02)
                           .tag(68, polygonList(3))
                           .tag(73, cat({{0, 1}, u16(2), {3}, polygonList(2)}))
                           .tag(77, cat({{0x80}, polygonList(2)}))
                           .tag(78, cat({{0, 1}, u16(2), {3}, {0x80}, polygonList(2)}))
                           .tag(81, attributedList(2))
                           .tag(89, cat({{0, 0}, pointsBytes(3), polygonList(2), u16(1)}))
                           .tag(0xFF11, attributedList(3))
                           .tag(0x8101, cat({u32(1), {0x08}, fill(8, 0), u16(2), u16(2), u32(0), fill(4, 1)}))
                           .tag(0x8102, cat({u32(1), u16(2), u16(3), u16(1), {4}, {0x80}, u16(1), {9}}))
                           .end()
                           .bytes();
    EXPECT_TRUE(oom::sweep([&] {
        C_KIVConfigDecoder d;
        d.open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size())));
        Bytes out(blob.size() + 64);
        C_KIVConfigEncoder e(BitWriter(out.data(), static_cast<std::uint32_t>(out.size())));
        EXPECT_TRUE(e.begin(d.getVersion()));
        bool ok = true;
        // The transcoding stands to the left of && ok, so it runs for every tag even after one has
        // failed. The other way round, the first failure would skip all the later tags.
        for (; d.hasTag(); d.nextTag()) ok = transcodeKIVConfigTag(d, e) == KIVConfigTranscode::Written && ok;
        EXPECT_TRUE(e.finish());
        // The output can equal the input only if every tag was written; after a failed allocation
        // at least one is missing.
        if (ok) {
            EXPECT_EQ(Bytes(out.begin(), out.begin() + e.getWriter().byteLength()), blob);
        }
        return ok;
    }));
}

}  // namespace
