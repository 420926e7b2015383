#pragma once
// Building blocks that many configuration tag payloads share: points,
// interval times, binary angles, block masks and polygon lists.
//
// Every reader here leaves its reader and its record as they were when it
// returns false; every writer leaves its writer where it was.

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"

// Source under which configuration records take their heap blocks.
inline constexpr const char* KIVConfigRecordSource = "src/common/share/vcd/KIVConfig";

struct KIVConfigPoint {
    std::uint16_t x;
    std::uint16_t y;
};
static_assert(sizeof(KIVConfigPoint) == 4);

[[nodiscard]] bool decodeKIVConfigPoint(BitReader& reader, KIVConfigPoint& point);
[[nodiscard]] bool encodeKIVConfigPoint(BitWriter& writer, const KIVConfigPoint& point);

// Interval times travel as u16 in 1/256 s and are held as 90 kHz ticks.
std::uint32_t intervalTimeToTicks(std::uint16_t wire);
// Rounded to the nearest 1/256 s; times of 256 s and more give 65535
// instead of wrapping.
std::uint16_t intervalTimeFromTicks(std::uint32_t ticks);
[[nodiscard]] bool decodeKIVConfigIntervalTime(BitReader& reader, std::uint32_t& ticks);
[[nodiscard]] bool encodeKIVConfigIntervalTime(BitWriter& writer, std::uint32_t ticks);

// A binary angle: 2^32 is one full turn.
inline constexpr double KIVConfigBinaryAngleTurn = 4294967296.0;

// Block mask: columns, rows, four grid bytes carried unchanged, then one bit
// per block, row by row, padded to a byte.
struct KIVConfigBlockMask {
    static constexpr std::uint32_t maxBits = 4096;

    std::uint8_t columns;
    std::uint8_t rows;
    std::uint8_t gridParameters[4];
    std::uint8_t bits[maxBits / 8];  // bit i is bit 7 - i % 8 of byte i / 8
    std::uint16_t refWidth;
    std::uint16_t refHeight;

    std::uint32_t bitCount() const { return std::uint32_t{columns} * rows; }
    bool bit(std::uint32_t i) const { return i < maxBits && ((bits[i / 8] >> (7 - i % 8)) & 1) != 0; }
    void setBit(std::uint32_t i, bool on);
};
static_assert(sizeof(KIVConfigBlockMask) == 522);

// Refused when columns x rows exceeds 4095. The reference pair follows only
// where a tag has one (withReference) and only when 4 bytes remain; it is 0
// otherwise.
[[nodiscard]] bool decodeKIVConfigBlockMask(BitReader& reader, KIVConfigBlockMask& mask, bool withReference);
// The pair is written only when both of its values are non-zero.
[[nodiscard]] bool encodeKIVConfigBlockMask(BitWriter& writer, const KIVConfigBlockMask& mask);

// One polygon of a polygon list: 3 to 16 points.
struct KIVConfigPolygonEntry {
    static constexpr std::uint32_t maxPoints = 16;

    bool flagA;
    bool flagB;
    bool flagC;
    std::uint8_t pointCountMinus3;  // 6 bits on the wire
    std::uint8_t spare;             // 7 bits on the wire
    KIVConfigPoint points[maxPoints];

    std::uint32_t pointCount() const { return std::uint32_t{pointCountMinus3} + 3; }
};

// Every point of the payload is read; the first 16 are kept and the count
// is lowered to 13 when it was larger.
[[nodiscard]] bool decodeKIVConfigPolygonEntry(BitReader& reader, KIVConfigPolygonEntry& entry);
// Lowers the entry's count to 13 first when it is larger.
[[nodiscard]] bool encodeKIVConfigPolygonEntry(BitWriter& writer, KIVConfigPolygonEntry& entry);

// Count byte, then the entries; the list owns its entries (tracked heap).
struct KIVConfigPolygonList {
    static constexpr std::uint32_t maxEntries = 16;

    std::uint8_t count;
    KIVConfigPolygonEntry* entries[maxEntries];
};

// A list of more than 16 entries is refused. The list read replaces the
// record's entries, which are released; when the read fails (also when an
// entry cannot be allocated) the record keeps the entries it had.
[[nodiscard]] bool decodeKIVConfigPolygonList(BitReader& reader, KIVConfigPolygonList& list);
// A missing entry or more than 16 entries fail the write.
[[nodiscard]] bool encodeKIVConfigPolygonList(BitWriter& writer, KIVConfigPolygonList& list);
// Releases the entries, clears the pointers and the count.
void releaseKIVConfigPolygonList(KIVConfigPolygonList& list);
