#pragma once
// Records filled by the layer tag readers. Their layouts are shared with the
// stored-metadata and display code, so their sizes are fixed.

#include <cstdint>

#include "common/share/vcd/metadata/map_tag_header.h"

// A time as two 32-bit words; the first is printed as the high half.
struct VCDTimeWords {
    std::uint32_t high;
    std::uint32_t low;
};
static_assert(sizeof(VCDTimeWords) == 8);

// The map records start with the tag header's fields.

// Tag 3 (MotionMap). Cell (r, c) at cells[r][c]; cells outside the map keep
// what they held.
struct VCDMotionMap : VCDMapHeader {
    std::uint8_t longTerm;
    std::uint8_t cells[VCD_MAP_MAX_SIDE][VCD_MAP_MAX_SIDE];
};
static_assert(sizeof(VCDMotionMap) == 16412);

// Tag 49 (BlockTrackingMap).
struct VCDBlockTrackingMap : VCDMapHeader {
    std::uint8_t active[VCD_MAP_MAX_SIDE][VCD_MAP_MAX_SIDE];
    std::int16_t dx[VCD_MAP_MAX_SIDE][VCD_MAP_MAX_SIDE];
    std::int16_t dy[VCD_MAP_MAX_SIDE][VCD_MAP_MAX_SIDE];
    std::uint16_t value[VCD_MAP_MAX_SIDE][VCD_MAP_MAX_SIDE];
};
static_assert(sizeof(VCDBlockTrackingMap) == 24 + 16384 * 7);

// Tag 52 (BlockTrackingMapPolar). A cell byte holds bit 7 active, bits 5-6
// magnitude, bits 0-4 angle; the alarm flag of cell (r, c) is bit c % 8 of
// alarmBits[r][c / 8]. Room for 144 rows; the readers take at most 128.
inline constexpr std::uint32_t VCD_POLAR_MAP_ROWS = 144;
struct VCDPolarMap : VCDMapHeader {
    std::uint8_t cells[VCD_POLAR_MAP_ROWS][VCD_MAP_MAX_SIDE];
    std::uint8_t alarmBits[VCD_POLAR_MAP_ROWS][VCD_MAP_MAX_SIDE / 8];
    std::uint8_t magnitudeBits;
    std::uint8_t angleBits;
    std::uint16_t polarValue;
};
static_assert(sizeof(VCDPolarMap) == 20764);

// Header of tags 71 and 72 (CellValueMap, CellBitMap).
struct VCDCellMapHeader {
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t extent1;
    std::uint16_t extent2;
    std::uint16_t extent3;
    std::uint16_t extent4;
};
static_assert(sizeof(VCDCellMapHeader) == 12);
inline constexpr std::uint32_t VCD_CELL_VALUE_MAP_MAX_CELLS = 9020;
inline constexpr std::uint32_t VCD_CELL_BIT_MAP_MAX_CELLS = 4320;

// Tag 77 (IlluminationMap) gives its header as a VCDMapHeader.
inline constexpr std::uint32_t VCD_ILLUMINATION_MAP_MAX_CELLS = 9020;

// Tag 10 (AlarmChanges).
inline constexpr std::uint32_t VCD_MAX_LIST_ENTRIES = 128;
struct VCDAlarmChanges {
    std::uint32_t count;
    std::uint32_t objectIds[VCD_MAX_LIST_ENTRIES];
    std::uint8_t values[VCD_MAX_LIST_ENTRIES];
    std::uint32_t toggleMask;  // XOR over the entries of 1 << (value % 32)
};
static_assert(sizeof(VCDAlarmChanges) == 4 + 512 + 128 + 4);

// Tag 38 (Counter).
inline constexpr std::uint32_t VCD_MAX_COUNTERS = 32;
struct VCDCounters {
    std::uint8_t count;
    std::uint8_t counterIds[VCD_MAX_COUNTERS];
    std::uint32_t values[VCD_MAX_COUNTERS];
};
static_assert(sizeof(VCDCounters) == 164);

// Tag 50 (AlarmEvent). name is zero-terminated, at most 31 units.
inline constexpr std::uint32_t VCD_ALARM_NAME_UNITS = 32;
struct VCDAlarmEvent {
    std::uint32_t timestamp;
    std::uint16_t alarmId;
    std::uint8_t isState;
    std::uint8_t deleted;
    std::uint8_t stateValue;
    std::uint8_t moreInfo;
    std::uint8_t subId;
    std::uint8_t auxByte;
    std::uint16_t name[VCD_ALARM_NAME_UNITS];
};
static_assert(sizeof(VCDAlarmEvent) == 76);

// Tag 67 (AlarmEventExt).
inline constexpr std::uint32_t VCD_ALARM_EXT_MAX_DATA = 4000;
struct VCDAlarmEventExt {
    std::uint16_t alarmId;
    std::uint8_t flag;
    std::uint16_t length;
    std::uint8_t data[VCD_ALARM_EXT_MAX_DATA];
};
static_assert(sizeof(VCDAlarmEventExt) == 4006);

// Tags 56 and 57 (CrowdDensity, CompressedCrowdDensity).
inline constexpr std::uint32_t VCD_MAX_CROWD_LEVELS = 3;
struct VCDCrowdDensity {
    std::uint8_t count;
    std::uint8_t flags[VCD_MAX_CROWD_LEVELS];
    std::uint8_t levels[VCD_MAX_CROWD_LEVELS];
};
static_assert(sizeof(VCDCrowdDensity) == 7);

// Tag 58 (DomeInfo).
struct VCDDomeInfo {
    std::uint16_t pan;
    std::uint16_t tilt;
    std::uint16_t zoom;
    std::uint8_t domeFlags;
    std::uint16_t domeValue;
    std::uint8_t domeState;
};
static_assert(sizeof(VCDDomeInfo) == 12);

// Tag 79 (DomePositionList).
struct VCDDomePosition {
    std::uint16_t pan;
    std::uint16_t tilt;
    std::uint16_t zoom;
};
struct VCDDomePositions {
    std::uint32_t count;
    std::uint32_t objectIds[VCD_MAX_LIST_ENTRIES];
    VCDDomePosition positions[VCD_MAX_LIST_ENTRIES];
};
static_assert(sizeof(VCDDomePositions) == 4 + 512 + 768);

// Tag 76 (StatusFlags): four flags, one byte each.
struct VCDStatusFlags {
    std::uint8_t flags[4];
};
static_assert(sizeof(VCDStatusFlags) == 4);

inline constexpr std::uint32_t VCD_DIGEST_SIZE = 16;
