#pragma once
// The 32-sector direction codes of flow maps: a byte with the sector in
// bits 0-4, the length class (0 = no motion, 1..3) in bits 5-6 and a flag in
// bit 7, and their conversion to and from fixed-point vectors.

#include "common/share/vcd/metadata/layer_tag_records.h"

#include <cstdint>

// round(1024 x cos(2 pi (k - 16) / 32)): T[16] = 1024, T[0] = -1024.
extern const std::int16_t vcdRotationTable[32];

// The vector of a sector and length class: lengths 8, 16 and 32 for the
// classes 1 to 3, (0, 0) for class 0.
void directionToVector(std::uint8_t code, std::uint8_t lengthClass, std::int32_t& dx, std::int32_t& dy);
// The sector of a flow direction given in 1/256 of a turn:
// (-((angle + 4) >> 3) - 16) taken modulo 32 as & 31, never negative.
std::uint8_t directionSectorOfAngle(std::int32_t angle);
// Tolerance in sectors of a tolerance in 1/256 of a turn.
inline std::int32_t sectorsOfTolerance(std::int32_t tolerance) { return (tolerance + 4) >> 3; }
// The sector of a vector (0..31).
std::uint8_t vectorToDirection(std::int32_t dx, std::int32_t dy);
// Sector and length class of a vector against the speed scale s: class 1
// when it moves at all, 2 above s, 3 above 5/3 s.
void classifyVector(std::int16_t dx, std::int16_t dy, std::int32_t scale, std::uint8_t& code,
                    std::uint8_t& lengthClass);

// A block map in direction codes: one code byte per block, 128 a row, and a
// presence bit per block (bit c % 8 of presence[r][c / 8]) for the blocks the
// map covers.
struct VCDFlowMap {
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t cells[VCD_MAP_MAX_SIDE][VCD_MAP_MAX_SIDE];
    std::uint8_t presence[VCD_MAP_MAX_SIDE][VCD_MAP_MAX_SIDE / 8];
};

// Every block of the vector map becomes code | class << 5 | active << 7.
void polarMapToFlowMap(const VCDBlockTrackingMap& vectors, std::int32_t scale, VCDFlowMap& flow);
// The inverse for the blocks present. With scale 12 it gives back the vectors
// of directionToVector for length classes 2 and 3; class 1 (length 8) is too
// coarse for some sectors, which may come back as a neighbouring one.
void flowMapToPolarMap(const VCDFlowMap& flow, VCDBlockTrackingMap& vectors);
