#pragma once
// The header the map tags share (3 MotionMap, 49 BlockTrackingMap, 52 and 53
// polar maps, 55 CompressedMotionMap, 71 and 72 cell maps, 77
// IlluminationMap): a precision P, then width, height and four extents of
// 4P + 4 bits each. Tag 3 gives P 3 bits, the others 2; tags 71, 72 and 77
// put a byte boundary between P and the fields.

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"

// The six fields; the map records start with them.
struct VCDMapHeader {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t extent1;
    std::uint32_t extent2;
    std::uint32_t extent3;
    std::uint32_t extent4;
};
static_assert(sizeof(VCDMapHeader) == 24);

// Width of P: tag 3, and every other map tag.
inline constexpr std::uint32_t VCD_MOTION_MAP_PRECISION_BITS = 3;
inline constexpr std::uint32_t VCD_MAP_PRECISION_BITS = 2;

// The largest width and height a map record holds.
inline constexpr std::uint32_t VCD_MAP_MAX_SIDE = 128;

// Reads P and the six fields. False when the data ends first; the fields
// read by then are set and the others keep their values. fieldsRead, when
// given, receives how many fields were read (0 when P itself is missing).
[[nodiscard]] bool readMapTagHeader(BitReader& reader, std::uint32_t precisionBits, VCDMapHeader& header,
                                    std::uint32_t* fieldsRead = nullptr);
// Tags 71, 72 and 77: P in 2 bits, a byte boundary, then the fields.
[[nodiscard]] bool readAlignedMapTagHeader(BitReader& reader, VCDMapHeader& header);

// Writes the smallest P whose fields hold every value, then the fields. False,
// writing nothing, when a value needs more than the widest field P can give
// (above 0xFFFF for a 2-bit P) or when the writer has no room. No padding.
[[nodiscard]] bool writeMapTagHeader(BitWriter& writer, std::uint32_t precisionBits, const VCDMapHeader& header);

// The one limit on a map's size: width and height at most 128.
bool mapSidesFit(const VCDMapHeader& header);
// As mapSidesFit, and a map that does not fit is logged: logFormat takes its
// width and height (two %u).
[[nodiscard]] bool checkMapSides(const VCDMapHeader& header, const char* logFormat);
