#pragma once
// Records of the configuration tags that carry block masks, polygon and
// zone lists, the flag-guarded parameter blocks and the large image and blob
// tags, with their payload readers and writers over BitReader/BitWriter
// (no id check; the decoder and encoder add the tag framing).
//
// A reader that returns false leaves its reader and its record as they
// were, including the heap blocks the record owns; a list read that fails
// gives back every block it took. A successful read replaces the record:
// guarded fields that the payload leaves out become 0, and the blocks the
// record owned before are released. A writer that returns false leaves its
// writer where it was (bytes behind the position may have changed).
//
// Records that own heap blocks (polygon and attributed-polygon lists, the
// cells of tag 0x8101, the entries of tag 0x8102) hold them on the tracked
// heap under KIVConfigRecordSource; each has its release function.

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/share/vcd/config/config_payload_blocks.h"
#include "common/share/vcd/metadata/kavrel_format.h"

// Tag 8.
struct SettingsBlockBasedVMD {
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t byte4;
    std::uint16_t word6;
    std::uint16_t word8;
    KIVConfigBlockMask blockMask;
};

// Tag 26; the wire's reserved u32 is dropped on reading and written as 0.
struct SettingsCrowdAnalysis {
    std::uint16_t width;
    std::uint16_t height;
    KIVConfigBlockMask blockMask;
};

// Block analysis, tags 1 and 18. Tag 1 carries no grid size, byte104 or
// levels: its bits follow the record's columns x rows as the caller set
// them (from the analysis format's block grid).
struct KIVConfigTag18 {
    static constexpr std::uint32_t maxName = 255;
    // As for block masks: at most 4095 bits (the largest format grid,
    // 38 x 28, takes 1064).
    static constexpr std::uint32_t maxBits = KIVConfigBlockMask::maxBits;
    static constexpr std::uint8_t defaultLevels[4] = {5, 5, 5, 6};

    std::uint8_t nameLength;
    std::uint8_t name[maxName];
    std::uint8_t byte100;
    std::uint16_t word102;
    std::uint8_t byte104;
    std::uint8_t columns;
    std::uint8_t rows;
    std::uint8_t levels[4];
    std::uint8_t bits[maxBits / 8];  // bit i is bit 7 - i % 8 of byte i / 8

    std::uint32_t bitCount() const { return std::uint32_t{columns} * rows; }
    bool bit(std::uint32_t i) const { return i < maxBits && ((bits[i / 8] >> (7 - i % 8)) & 1) != 0; }
    bool hasDefaultLevels() const;
};

struct KIVConfigTag64 {
    std::uint16_t first;
    std::uint16_t second;
    std::uint16_t third;
    std::uint16_t fourth;
    bool hasSecondPair;  // both optional words were present
};

// Parameter block of tags 65 and 85. Tag 65 carries flag0..flag6, mode,
// a0..a2, b, c and d; tag 85 all but d.
struct KIVConfigTag65 {
    static constexpr std::uint32_t maxPoints = 64;
    static constexpr std::uint32_t maxValues = 16;

    bool flag0, flag1, flag2, flag3, flag4;
    std::uint32_t mode;  // 3 bits
    std::uint32_t a0, a1, a2;
    std::uint32_t b0, b1;
    std::int32_t c0, c1;
    std::int32_t d0, d1;
    std::uint16_t pointCount;  // 0..64
    std::uint16_t word32;
    KIVConfigPoint points[maxPoints];
    bool flag5, flag6, flag7, flag8, flag9;
    std::uint8_t valueCount;  // 0..16
    std::int32_t values[maxValues];
    std::uint32_t e0, e1;
    std::uint32_t f;
    std::uint32_t g;
};

// Parameter block of tags 66 and 86.
struct KIVConfigTag66 {
    bool flagA, flagB, flagC;
    std::uint32_t a;
    std::int32_t a1, a2, a3;
    std::uint32_t b;
    std::uint64_t b1, b2;
    std::int32_t b3;
    std::uint32_t ca0, ca1;  // with flagC and flagA
    std::uint32_t cb0, cb1;  // with flagC and flagB
};

struct KIVConfigTag76 {
    bool flag0;  // guards no value
    bool flag1;
    std::uint8_t mode;  // 3 bits, with flag1
    bool flag3;
    std::uint32_t value0, value1;
    bool flag4;
    std::uint32_t value2;
    bool flag5;
    std::int32_t value3, value4;
    bool flag6;
    std::int32_t value5, value6;
    bool flag7;  // guards no value
    bool flag8;
    std::uint8_t subMode;  // 4 bits, with flag8
    std::uint32_t value7, value8;
};

struct KIVConfigTag69 {
    bool flag0, flag1, flag2;
    bool hasRect;
    std::uint16_t word4;
    std::uint16_t rect[5];
};

struct KIVConfigTag71 {
    bool flag0, flag1;
};

// Tag 77, and the inner part of tag 78: polygons or a block mask.
struct MaskingAreas {
    bool usePolygons;
    bool hasRef;
    KIVConfigBlockMask blockMask;  // kept as it was when polygons are read
    KIVConfigPolygonList polygons;  // released when the mask form is read
    std::uint16_t refX;
    std::uint16_t refY;
};

// The header that tags 73 and 78 begin with.
struct KIVConfigNamedHeader {
    static constexpr std::uint32_t maxName = 255;

    std::uint8_t nameLength;
    std::uint8_t name[maxName];
    std::uint8_t byte100;
    std::uint16_t word102;
    std::uint8_t byte104;
};

struct KIVConfigTag73 {
    KIVConfigNamedHeader header;
    KIVConfigPolygonList polygons;
};

struct KIVConfigTag78 {
    KIVConfigNamedHeader header;
    MaskingAreas areas;
};

// One entry of tags 81 and 0xFF11: a zone of 3 to 16 points with its items.
// An item is a byte c followed by c & 15 bytes; the items lie one after
// the other in a room of 64 bytes.
struct KIVConfigAttributedPolygon {
    static constexpr std::uint32_t maxPoints = 16;
    static constexpr std::uint32_t maxItemBytes = 64;

    std::uint8_t kind;  // 4 bits
    std::uint8_t pointCountMinus3;
    KIVConfigPoint points[maxPoints];
    std::uint8_t itemCount;  // 4 bits
    std::uint8_t items[maxItemBytes];

    std::uint32_t pointCount() const { return std::uint32_t{pointCountMinus3} + 3; }
};

// The bytes that the entry's itemCount items take in its room, or a value
// above maxItemBytes when they run past it.
std::uint32_t kivConfigAttributedItemBytes(const KIVConfigAttributedPolygon& entry);

// Tags 81 and 0xFF11 (RofoZones): up to 16 entries, owned (tracked heap).
struct KIVConfigAttributedPolygonList {
    static constexpr std::uint32_t maxEntries = 16;

    std::uint8_t count;
    KIVConfigAttributedPolygon* entries[maxEntries];
};
using RofoZones = KIVConfigAttributedPolygonList;

// Tag 89: the ship-area outline and, in its polygon list, the No-ROFO zones.
struct ShipArea {
    static constexpr std::uint32_t maxPoints = 35;

    bool flag0;
    std::uint8_t value1;  // 7 bits
    std::uint8_t pointCountMinus3;
    KIVConfigPoint points[maxPoints];
    KIVConfigPolygonList polygons;
    std::uint16_t word118;

    std::uint32_t pointCount() const { return std::uint32_t{pointCountMinus3} + 3; }
};

struct KIVConfigTag93 {
    std::uint8_t first;
    KIVConfigPolygonList polygons;
};

// Tag 0xFF10: the vanishing lines of the calibration page, one segment per
// line, and values guarded by bits 7..3 of the presence byte.
struct CalibrationLines {
    static constexpr std::uint32_t maxSegments = 3;

    std::uint8_t presence;
    std::uint32_t p7;
    std::int32_t p6;
    std::uint32_t p5;
    std::int32_t p4a, p4b;
    std::int32_t p3a, p3b;  // a reference point in 1/32768 of the frame
    std::uint8_t segmentCount;  // 0..3
    KIVConfigPoint starts[maxSegments];
    KIVConfigPoint ends[maxSegments];
};

// Tag 0x8101: an image with its grid; the header is the tag's extra word.
// cells, when flag4 is set and flag5 clear, holds (gridWidth x gridHeight)
// / 2 values on the tracked heap.
struct KIVConfigTag8101 {
    static constexpr std::uint16_t maxWord18 = 0x8000;  // also word1A

    std::uint32_t header;
    bool flag0, flag1, flag2, flag3, flag4, flag5;
    std::int32_t hOffset;  // with hWord0, hWord1: flag3
    std::uint16_t hWord0;
    std::uint16_t hWord1;
    std::uint16_t word14, word16, word18, word1A;
    std::uint16_t gridWidth;
    std::uint16_t gridHeight;
    std::int32_t base;  // flag4
    std::uint32_t cellCount;
    std::uint16_t* cells;

    bool hasCells() const { return flag4 && !flag5; }
    std::uint32_t gridCellCount() const { return std::uint32_t{gridWidth} * gridHeight / 2; }
};

// One entry of tag 0x8102; data holds length bytes on the tracked heap
// (null when length is 0).
struct KIVConfigBlobEntry {
    std::uint16_t length;
    std::uint8_t* data;
    bool flag;
};

// Tag 0x8102: the entry array and every entry's data are owned.
struct KIVConfigTag8102 {
    std::uint32_t header;
    std::uint16_t word14;
    std::uint16_t word16;
    std::uint16_t count;
    std::uint8_t byte18;
    KIVConfigBlobEntry* entries;
};

[[nodiscard]] bool decodeKIVConfigSettingsBlockBasedVMD(BitReader& reader, SettingsBlockBasedVMD& record);
// The mask is written without a reference pair: only tag 67 carries one.
[[nodiscard]] bool encodeKIVConfigSettingsBlockBasedVMD(BitWriter& writer, const SettingsBlockBasedVMD& record);
[[nodiscard]] bool decodeKIVConfigSettingsCrowdAnalysis(BitReader& reader, SettingsCrowdAnalysis& record);
[[nodiscard]] bool encodeKIVConfigSettingsCrowdAnalysis(BitWriter& writer, const SettingsCrowdAnalysis& record);

// Tag 18: levels 5, 5, 5, 6 when fewer than 4 bytes follow the bits.
// Refused when columns x rows exceeds 4095.
[[nodiscard]] bool decodeKIVConfigTag18(BitReader& reader, KIVConfigTag18& record);
// Levels only when they differ from 5, 5, 5, 6.
[[nodiscard]] bool encodeKIVConfigTag18(BitWriter& writer, const KIVConfigTag18& record);
// Tag 1: the record's columns x rows bits (refused above 4095); byte104,
// the grid size and the levels keep their values.
[[nodiscard]] bool decodeKIVConfigTag1(BitReader& reader, KIVConfigTag18& record);
[[nodiscard]] bool encodeKIVConfigTag1(BitWriter& writer, const KIVConfigTag18& record);

// The optional pair counts only when both of its words are there.
[[nodiscard]] bool decodeKIVConfigTag64(BitReader& reader, KIVConfigTag64& record);
[[nodiscard]] bool encodeKIVConfigTag64(BitWriter& writer, const KIVConfigTag64& record);
[[nodiscard]] bool decodeKIVConfigTag65(BitReader& reader, KIVConfigTag65& record);
[[nodiscard]] bool encodeKIVConfigTag65(BitWriter& writer, const KIVConfigTag65& record);
// More than 16 values or 64 points are refused, reading and writing.
[[nodiscard]] bool decodeKIVConfigTag85(BitReader& reader, KIVConfigTag65& record);
[[nodiscard]] bool encodeKIVConfigTag85(BitWriter& writer, const KIVConfigTag65& record);
// Tags 66 and 86.
[[nodiscard]] bool decodeKIVConfigTag66(BitReader& reader, KIVConfigTag66& record);
[[nodiscard]] bool encodeKIVConfigTag66(BitWriter& writer, const KIVConfigTag66& record);
[[nodiscard]] bool decodeKIVConfigTag76(BitReader& reader, KIVConfigTag76& record);
[[nodiscard]] bool encodeKIVConfigTag76(BitWriter& writer, const KIVConfigTag76& record);
// The rectangle is all there (hasRect) or not at all; its first word
// without the other four fails the read.
[[nodiscard]] bool decodeKIVConfigTag69(BitReader& reader, KIVConfigTag69& record);
[[nodiscard]] bool encodeKIVConfigTag69(BitWriter& writer, const KIVConfigTag69& record);
[[nodiscard]] bool decodeKIVConfigTag71(BitReader& reader, KIVConfigTag71& record);
[[nodiscard]] bool encodeKIVConfigTag71(BitWriter& writer, const KIVConfigTag71& record);

[[nodiscard]] bool decodeKIVConfigMaskingAreas(BitReader& reader, MaskingAreas& record);
// Lowers polygon entries' counts to 13 in the record, as polygon lists do.
[[nodiscard]] bool encodeKIVConfigMaskingAreas(BitWriter& writer, MaskingAreas& record);
void releaseKIVConfigMaskingAreas(MaskingAreas& record);
[[nodiscard]] bool decodeKIVConfigNamedHeader(BitReader& reader, KIVConfigNamedHeader& header);
[[nodiscard]] bool encodeKIVConfigNamedHeader(BitWriter& writer, const KIVConfigNamedHeader& header);
[[nodiscard]] bool decodeKIVConfigTag73(BitReader& reader, KIVConfigTag73& record);
[[nodiscard]] bool encodeKIVConfigTag73(BitWriter& writer, KIVConfigTag73& record);
[[nodiscard]] bool decodeKIVConfigTag78(BitReader& reader, KIVConfigTag78& record);
[[nodiscard]] bool encodeKIVConfigTag78(BitWriter& writer, KIVConfigTag78& record);

// Every point of an entry is read and the first 16 kept (the count is
// lowered to 13); items that run past 64 bytes fail the entry and with it
// the list, and so does a 17th entry.
[[nodiscard]] bool decodeKIVConfigAttributedPolygonList(BitReader& reader, KIVConfigAttributedPolygonList& list);
// At most 16 points per entry; an entry whose items run past 64 bytes is
// written with item count 0 and no items. A missing entry fails the write.
[[nodiscard]] bool encodeKIVConfigAttributedPolygonList(BitWriter& writer, const KIVConfigAttributedPolygonList& list);
void releaseKIVConfigAttributedPolygonList(KIVConfigAttributedPolygonList& list);

// The first 35 outline points are kept (the count lowered to 32). A
// malformed polygon list empties the record's list, with word118 0, and the
// read succeeds; a list that cannot be allocated fails the read.
[[nodiscard]] bool decodeKIVConfigShipArea(BitReader& reader, ShipArea& record);
// At most 35 outline points.
[[nodiscard]] bool encodeKIVConfigShipArea(BitWriter& writer, ShipArea& record);
void releaseKIVConfigShipArea(ShipArea& record);
// Zeroes flag0, value1, the point count, the 35 points, the polygon list's
// count and entry pointers, and word118 before first use; the padding behind
// the point count is left alone, and nothing is allocated or released.
void initTaskTable(ShipArea& record);
[[nodiscard]] bool decodeKIVConfigTag93(BitReader& reader, KIVConfigTag93& record);
[[nodiscard]] bool encodeKIVConfigTag93(BitWriter& writer, KIVConfigTag93& record);

// More than 3 segments are refused, reading and writing.
[[nodiscard]] bool decodeKIVConfigCalibrationLines(BitReader& reader, CalibrationLines& record);
[[nodiscard]] bool encodeKIVConfigCalibrationLines(BitWriter& writer, const CalibrationLines& record);

// word18 and word1A are lowered to 0x8000; cells whose bytes are not all
// in the payload fail the read.
[[nodiscard]] bool decodeKIVConfigTag8101(BitReader& reader, KIVConfigTag8101& record);
// Fails when the record's cellCount differs from the grid's.
[[nodiscard]] bool encodeKIVConfigTag8101(BitWriter& writer, const KIVConfigTag8101& record);
void releaseKIVConfigTag8101(KIVConfigTag8101& record);
// A count whose entries cannot all be in the payload is refused before
// anything is allocated.
[[nodiscard]] bool decodeKIVConfigTag8102(BitReader& reader, KIVConfigTag8102& record);
// Fails on a missing entry array or entry data.
[[nodiscard]] bool encodeKIVConfigTag8102(BitWriter& writer, const KIVConfigTag8102& record);
void releaseKIVConfigTag8102(KIVConfigTag8102& record);

// Maps a block mask onto the block grid of `format` (blocks outside the old
// grid are set) and gives it that grid's six header bytes; the reference
// pair is kept. False, with the mask unchanged, for a grid of more than
// 4095 blocks.
[[nodiscard]] bool regridKIVConfigBlockMask(KIVConfigBlockMask& mask, const KavrelFormat& format);
// The same for the bits and grid size of a tag-18 record.
[[nodiscard]] bool regridKIVConfigTag18(KIVConfigTag18& record, const KavrelFormat& format);
