/*
 * Converts motion vectors to one of 32 direction sectors plus a length class from 0 to 3, and
 * back. Sector 0 points to negative x, 8 to negative y, 16 to positive x and 24 to positive y.
 * polarMapToFlowMap packs both with the active flag into one byte per cell, and flowMapToPolarMap
 * unpacks them. The way back yields one typical vector per code, so exact lengths and angles are
 * lost.
 */
#include "common/share/vcd/metadata/direction_code.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Entry k is -1024 cos(k 11.25 degrees); reading 8 entries earlier gives the matching sine.
const std::int16_t vcdRotationTable[32] = {-1024, -1004, -946, -851, -724, -569, -392, -200, 0,    200,  392,
                                           569,   724,   851,  946,  1004, 1024, 1004, 946,  851,  724,  569,
                                           392,   200,   0,    -200, -392, -569, -724, -851, -946, -1004};

void directionToVector(std::uint8_t code, std::uint8_t lengthClass, std::int32_t& dx, std::int32_t& dy) {
    const std::uint32_t c = lengthClass & 3u;
    if (c == 0) {
        dx = 0;
        dy = 0;
        return;
    }
    // Sectors wrap with & 31: (code - 8) % 32 would index below the table.
    dx = vcdRotationTable[code & 31] >> (8 - c);
    // Classes 1, 2 and 3 shift by 7, 6 and 5, so 1024 becomes 8, 16 or 32. Negative entries round
    // down: -200 in class 1 gives -2, but 200 gives 1.
    dy = vcdRotationTable[(code - 8u) & 31u] >> (8 - c);
}

// A full turn is 256 units, rounded to sectors of 8: angle 0 gives sector 16 and angle 64 gives
// sector 8. The 64-bit sum keeps the + 4 from overflowing.
std::uint8_t directionSectorOfAngle(std::int32_t angle) {
    // Unsigned arithmetic: the C++ remainder of a negative value is negative.
    const std::uint32_t s = 0u - static_cast<std::uint32_t>((std::int64_t{angle} + 4) >> 3) - 16u;
    return static_cast<std::uint8_t>(s & 31u);
}

std::uint8_t vectorToDirection(std::int32_t dx, std::int32_t dy) {
    const double pi = 3.14159265358979323846;
    // The sum lies between 0.5 and 32.5, so the truncating cast rounds to the nearest sector; (5,
    // 5) gives 20.5 and thus sector 20.
    const double sector = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) / (2.0 * pi) * 32.0 + 16.0 + 0.5;
    // A vector pointing exactly left gives 32, which is sector 0.
    return static_cast<std::uint8_t>(static_cast<int>(sector) & 31);
}

void classifyVector(std::int16_t dx, std::int16_t dy, std::int32_t scale, std::uint8_t& code,
                    std::uint8_t& lengthClass) {
    // 32 bits and more: in 16 bits the square of a vector of length 256 wraps to "no motion".
    const std::int64_t d = std::int64_t{dx} * dx + std::int64_t{dy} * dy;
    const std::int64_t s2 = std::int64_t{scale} * scale;
    // Squares are compared to avoid a root: class 2 starts above scale and class 3 above 5/3 of
    // scale. With scale 12, length 12 is class 1, 13 and 20 are class 2, and 21 is class 3.
    lengthClass = static_cast<std::uint8_t>((d != 0 ? 1 : 0) + (s2 * 144 < d * 144 ? 1 : 0) + (s2 * 400 < d * 144 ? 1 : 0));
    if (dx == 0) {
        if (dy == 0) {
            code = 0;
            lengthClass = 0;
        } else {
            code = dy < 0 ? 8 : 24;
        }
        return;
    }
    code = vectorToDirection(dx, dy);
}

void polarMapToFlowMap(const VCDBlockTrackingMap& vectors, std::int32_t scale, VCDFlowMap& flow) {
    std::memset(flow.cells, 0, sizeof flow.cells);
    std::memset(flow.presence, 0, sizeof flow.presence);
    flow.width = std::min(vectors.width, VCD_MAP_MAX_SIDE);
    flow.height = std::min(vectors.height, VCD_MAP_MAX_SIDE);
    for (std::uint32_t r = 0; r < flow.height; ++r) {
        for (std::uint32_t c = 0; c < flow.width; ++c) {
            std::uint8_t code, lengthClass;
            classifyVector(vectors.dx[r][c], vectors.dy[r][c], scale, code, lengthClass);
            // Sector in bits 0 to 4, class in bits 5 and 6, active in bit 7: sector 20, class 2,
            // active gives 20 + 64 + 128 = 212.
            flow.cells[r][c] =
                static_cast<std::uint8_t>(code | lengthClass << 5 | (vectors.active[r][c] != 0 ? 0x80 : 0));
            // Cells without motion are marked present too.
            flow.presence[r][c / 8] = static_cast<std::uint8_t>(flow.presence[r][c / 8] | 1u << (c % 8));
        }
    }
}

void flowMapToPolarMap(const VCDFlowMap& flow, VCDBlockTrackingMap& vectors) {
    std::memset(vectors.active, 0, sizeof vectors.active);
    std::memset(vectors.dx, 0, sizeof vectors.dx);
    std::memset(vectors.dy, 0, sizeof vectors.dy);
    std::memset(vectors.value, 0, sizeof vectors.value);
    vectors.width = std::min(flow.width, VCD_MAP_MAX_SIDE);
    vectors.height = std::min(flow.height, VCD_MAP_MAX_SIDE);
    for (std::uint32_t r = 0; r < vectors.height; ++r) {
        for (std::uint32_t c = 0; c < vectors.width; ++c) {
            // Absent cells keep the zeros set above.
            if (((flow.presence[r][c / 8] >> (c % 8)) & 1) == 0) continue;
            const std::uint8_t cell = flow.cells[r][c];
            std::int32_t dx, dy;
            directionToVector(cell & 31, static_cast<std::uint8_t>((cell >> 5) & 3), dx, dy);
            vectors.dx[r][c] = static_cast<std::int16_t>(dx);
            vectors.dy[r][c] = static_cast<std::int16_t>(dy);
            vectors.active[r][c] = (cell & 0x80) != 0 ? 1 : 0;
        }
    }
}
