#pragma once
// The payloads of the camera-calibration blob's tags as fixed records, with
// one reader and one writer per payload form over any BitReader/BitWriter.
// Every number is big-endian, every bool one bit, most significant first;
// "align" skips (reading) or zero-pads (writing) to the next byte.
//
// A reader either fills the whole record and moves the reader past what it
// read, or fails and leaves both as they were (the record is never left
// half filled). A successful read sets the fields its payload lacks to 0.
// A writer either writes the whole payload and moves the writer past it, or
// fails and leaves the writer's position as it was.

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"

namespace calibTag {
inline constexpr std::uint16_t keyedTriple = 0x1000;
inline constexpr std::uint16_t coordinateSystem = 0x1001;
inline constexpr std::uint16_t surroundingModel = 0x1002;
inline constexpr std::uint16_t dataPoints = 0x1020;
inline constexpr std::uint16_t keyedU32Pair = 0x1021;
inline constexpr std::uint16_t keyedValue = 0x1022;
inline constexpr std::uint16_t keyedI32Pair = 0x1023;
inline constexpr std::uint16_t elements = 0x1040;
inline constexpr std::uint16_t elementsB = 0x1041;
inline constexpr std::uint16_t sixBytes = 0x1044;
inline constexpr std::uint16_t guardedValues = 0x1045;
inline constexpr std::uint16_t dataPointsB = 0x1060;
inline constexpr std::uint16_t keyedU32PairB = 0x1061;
inline constexpr std::uint16_t keyedValueB = 0x1062;
inline constexpr std::uint16_t keyedI32PairB = 0x1063;
inline constexpr std::uint16_t valuePair = 0x1064;
inline constexpr std::uint16_t valuePairB = 0x1065;
inline constexpr std::uint16_t keyedBlocks = 0x1100;
}  // namespace calibTag

// 0x1000: byte keyA; i32 valueA; byte keyB; i32 valueB; byte keyC; i32 valueC.
struct CalibKeyedTriple {
    std::uint8_t keyA, keyB, keyC;
    std::int32_t valueA, valueB, valueC;
};

// 0x1001: byte lead; byte system; system 1: u32 x, y, z; system 2: u64 a,
// u64 b, u32 c; system 0: nothing more.
struct CalibCoordinateSystem {
    std::uint8_t lead, system;
    std::uint32_t x, y, z;
    std::uint64_t a, b;
    std::uint32_t c;
};

// 0x1002: byte model; model 0: byte m1, u32 m4; model 1: byte m1, u32 m4,
// byte m8, i32 m12, byte m9, i32 m16.
struct CalibSurroundingModel {
    std::uint8_t model, m1;
    std::uint32_t m4;
    std::uint8_t m8, m9;
    std::int32_t m12, m16;
};

// 0x1020, 0x1060: byte lead; bools hasPoints, hasK, hasExtra; align; with
// points: u16 count, u16 word, count x (u16 x, u16 y); with k: byte kCount,
// kCount x u32; with extra: byte extra.
struct CalibDataPoints {
    static constexpr std::uint32_t maxPoints = 128;
    static constexpr std::uint32_t maxK = 16;
    std::uint8_t lead;
    bool hasPoints, hasK, hasExtra;
    std::uint16_t count, word;
    std::uint16_t x[maxPoints], y[maxPoints];
    std::uint8_t extra;
    std::uint8_t kCount;
    std::uint32_t k[maxK];
};

// 0x1021, 0x1061: byte key; u32 valueA; u32 valueB.
struct CalibKeyedU32Pair {
    std::uint8_t key;
    std::uint32_t valueA, valueB;
};

// 0x1022, 0x1062: byte key; i32 value.
struct CalibKeyedValue {
    std::uint8_t key;
    std::int32_t value;
};

// 0x1023, 0x1063: byte key; i32 valueA; i32 valueB.
struct CalibKeyedI32Pair {
    std::uint8_t key;
    std::int32_t valueA, valueB;
};

// One calibration element: byte kind; byte size; kinds 1..3 (size 20): two
// points and u32 value; kind 4 (size 24): three points, value 0x40000000;
// kind 5 (size 28): three points and u32 value. A point is u32 x, u32 y.
struct CalibElement {
    static constexpr std::int32_t kind4Value = 0x40000000;
    std::uint8_t kind;
    std::uint32_t x[3], y[3];
    std::int32_t value;
};

// 0x1040, 0x1041: byte count, then the elements; the record keeps 16.
struct CalibElementList {
    static constexpr std::uint32_t maxElements = 16;
    std::uint8_t count;
    CalibElement elements[maxElements];
};

// 0x1044: six bytes carried as they are.
struct CalibSixBytes {
    std::uint8_t bytes[6];
};

// 0x1045: bools hasA, hasB; align; with A: i32 a; with B: i32 bFirst,
// i32 bSecond.
struct CalibGuardedValues {
    bool hasA, hasB;
    std::int32_t a, bFirst, bSecond;
};

// 0x1064, 0x1065: i32 valueA; i32 valueB.
struct CalibValuePair {
    std::int32_t valueA, valueB;
};

// 0x1100: byte count; count x (byte key; byte n; n bytes). The record keeps
// at most 10 entries and owns their blocks (tracked memory); it releases
// them when it is destroyed or read into again.
struct CalibKeyedBlock {
    std::uint8_t key;
    std::uint8_t n;
    std::uint8_t* bytes;  // n bytes, null when n is 0
};

class CalibKeyedBlocks {
public:
    static constexpr std::uint32_t maxEntries = 10;

    CalibKeyedBlocks() = default;
    CalibKeyedBlocks(const CalibKeyedBlocks&) = delete;
    CalibKeyedBlocks& operator=(const CalibKeyedBlocks&) = delete;
    ~CalibKeyedBlocks() { release(); }

    // Gives the blocks back; count becomes 0.
    void release();
    // Releases what the record holds and takes over other's entries.
    void takeFrom(CalibKeyedBlocks& other);
    // A block of n bytes for entry i (i < maxEntries), copied from bytes;
    // false when memory runs out (the entry is then left as it was).
    [[nodiscard]] bool setEntry(std::uint32_t i, std::uint8_t key, const std::uint8_t* bytes, std::uint8_t n);

    std::uint8_t count = 0;
    CalibKeyedBlock entries[maxEntries] = {};
};

// ---- Readers ------------------------------------------------------------
[[nodiscard]] bool readCalibKeyedTriple(BitReader& reader, CalibKeyedTriple& record);
[[nodiscard]] bool readCalibCoordinateSystem(BitReader& reader, CalibCoordinateSystem& record);
[[nodiscard]] bool readCalibSurroundingModel(BitReader& reader, CalibSurroundingModel& record);
[[nodiscard]] bool readCalibDataPoints(BitReader& reader, CalibDataPoints& record);
[[nodiscard]] bool readCalibKeyedU32Pair(BitReader& reader, CalibKeyedU32Pair& record);
[[nodiscard]] bool readCalibKeyedValue(BitReader& reader, CalibKeyedValue& record);
[[nodiscard]] bool readCalibKeyedI32Pair(BitReader& reader, CalibKeyedI32Pair& record);
[[nodiscard]] bool readCalibPoint(BitReader& reader, std::uint32_t& x, std::uint32_t& y);
[[nodiscard]] bool readCalibElement(BitReader& reader, CalibElement& record);
[[nodiscard]] bool readCalibElementList(BitReader& reader, CalibElementList& record);
[[nodiscard]] bool readCalibSixBytes(BitReader& reader, CalibSixBytes& record);
[[nodiscard]] bool readCalibGuardedValues(BitReader& reader, CalibGuardedValues& record);
[[nodiscard]] bool readCalibValuePair(BitReader& reader, CalibValuePair& record);
// On success the record's previous blocks are released and replaced.
[[nodiscard]] bool readCalibKeyedBlocks(BitReader& reader, CalibKeyedBlocks& record);

// ---- Writers ------------------------------------------------------------
[[nodiscard]] bool writeCalibKeyedTriple(BitWriter& writer, const CalibKeyedTriple& record);
[[nodiscard]] bool writeCalibCoordinateSystem(BitWriter& writer, const CalibCoordinateSystem& record);
[[nodiscard]] bool writeCalibSurroundingModel(BitWriter& writer, const CalibSurroundingModel& record);
[[nodiscard]] bool writeCalibDataPoints(BitWriter& writer, const CalibDataPoints& record);
[[nodiscard]] bool writeCalibKeyedU32Pair(BitWriter& writer, const CalibKeyedU32Pair& record);
[[nodiscard]] bool writeCalibKeyedValue(BitWriter& writer, const CalibKeyedValue& record);
[[nodiscard]] bool writeCalibKeyedI32Pair(BitWriter& writer, const CalibKeyedI32Pair& record);
[[nodiscard]] bool writeCalibPoint(BitWriter& writer, std::uint32_t x, std::uint32_t y);
// Kinds outside 1..5 are refused.
[[nodiscard]] bool writeCalibElement(BitWriter& writer, const CalibElement& record);
// A count above 16 is refused.
[[nodiscard]] bool writeCalibElementList(BitWriter& writer, const CalibElementList& record);
[[nodiscard]] bool writeCalibSixBytes(BitWriter& writer, const CalibSixBytes& record);
[[nodiscard]] bool writeCalibGuardedValues(BitWriter& writer, const CalibGuardedValues& record);
[[nodiscard]] bool writeCalibValuePair(BitWriter& writer, const CalibValuePair& record);
// A count above 10, or an entry with bytes missing, is refused.
[[nodiscard]] bool writeCalibKeyedBlocks(BitWriter& writer, const CalibKeyedBlocks& record);

// u16 id, u16 length, then length bytes skipped (left for the payload).
[[nodiscard]] bool writeCalibTagHeader(BitWriter& writer, std::uint16_t id, std::uint16_t length);
