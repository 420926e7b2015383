#pragma once
// Coders of the compressed block maps of the metadata stream: tag 55
// (motion maps, one flag per block, as run lengths) and tag 53
// (block-tracking polar maps: run lengths of the active flag, then the
// Huffman-coded prediction residuals of angle and magnitude). A tag is a
// header (written once) followed by maps, each after its own u32 time.
// Both coders hold fixed tables for 128 x 128 blocks and never allocate.

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/layer_tag_records.h"
#include "common/share/vcd/metadata/map_tag_header.h"

#include <cstdint>
#include <span>

inline constexpr std::uint32_t VCD_MAP_MAX_CELLS = VCD_MAP_MAX_SIDE * VCD_MAP_MAX_SIDE;

// What both coders keep of a map: the tag header's size and extents, and
// the runs of set (active) and unset cells in row-major order.
struct VCDMapCoderRuns : VCDMapHeader {
    VCDMapCoderRuns() : VCDMapHeader{} {}

    std::uint16_t runs[VCD_MAP_MAX_CELLS] = {};  // run lengths minus 1
    std::uint32_t activeCount = 0;               // cells set
    std::uint16_t runCount = 0;
};

class C_VCDMotionMapCoder : public VCDMapCoderRuns {
public:
    virtual ~C_VCDMotionMapCoder() = default;

    // The tag header (map_tag_header.h). False (and logged) when the map is
    // wider or taller than 128.
    [[nodiscard]] bool decodeHeader(BitReader& reader);
    [[nodiscard]] bool encodeHeader(BitWriter& writer) const;
    // One map. The map's width and height must be the coder's.
    // rowsSet: the rows of map from the top that may hold a cell other than
    // 0 (the others are known to be 0); only they are cleared first.
    [[nodiscard]] bool decode(BitReader& reader, VCDMotionMap& map, std::uint32_t rowsSet = VCD_MAP_MAX_SIDE);
    // Takes the map's header and chooses the group widths; the estimated
    // size of the coded map in bytes, -1 when the map is larger than 128.
    std::int32_t prepare(const VCDMotionMap& map);
    // Writes one map with the coder's header (set by prepare or decodeHeader).
    [[nodiscard]] bool encode(BitWriter& writer, const VCDMotionMap& map);

    std::uint8_t groupBitsA = 0;
    std::uint8_t groupBitsB = 0;

private:
    std::uint32_t costA = 0;
    std::uint32_t costB = 0;
};

class C_VCDBlockTrackingMapPolarCoder : public VCDMapCoderRuns {
public:
    virtual ~C_VCDBlockTrackingMapPolarCoder() = default;

    // The tag header (map_tag_header.h), the 4-bit magnitude and angle
    // widths and the 14-bit value. False (and logged) when the map is wider
    // or taller than 128.
    [[nodiscard]] bool decodeHeader(BitReader& reader);
    [[nodiscard]] bool encodeHeader(BitWriter& writer) const;
    // One map; alarm bits are left as they were. rowsSet: the rows of map
    // from the top that may hold a cell other than 0 (the others are known
    // to be 0); only they are cleared first.
    [[nodiscard]] bool decode(BitReader& reader, VCDPolarMap& map, std::uint32_t rowsSet = VCD_POLAR_MAP_ROWS);
    // The same with the angles left 0, for readers of the magnitudes and
    // active flags alone (which angles do not change).
    [[nodiscard]] bool decodeMagnitudes(BitReader& reader, VCDPolarMap& map,
                                        std::uint32_t rowsSet = VCD_POLAR_MAP_ROWS);
    // Runs, defaults and residuals of the map (a cell is active when its
    // magnitude is not 0); the estimated size in bytes, -1 when the map is
    // larger than 128.
    std::int32_t prepare(const VCDPolarMap& map);
    [[nodiscard]] bool encode(BitWriter& writer, const VCDPolarMap& map);

    // Prediction of a cell from its finished neighbours up-left, up,
    // up-right and left whose magnitude is not 0; the defaults without such.
    static void predict(const VCDPolarMap& map, std::uint32_t row, std::uint32_t column, std::uint8_t defaultAngle,
                        std::uint8_t defaultMagnitude, std::uint8_t& angle, std::uint8_t& magnitude);

    std::uint8_t angleResiduals[VCD_MAP_MAX_CELLS] = {};
    std::uint8_t magnitudeResiduals[VCD_MAP_MAX_CELLS] = {};
    std::uint8_t runBits = 0;
    std::uint8_t defaultAngle = 0;
    std::uint8_t defaultMagnitude = 0;
    // From the tag header; every decoded map gets them.
    std::uint8_t magnitudeBits = 2;
    std::uint8_t angleBits = 5;
    std::uint16_t polarValue = 0;

private:
    template <bool Angles>
    [[nodiscard]] bool decodeMap(BitReader& reader, VCDPolarMap& map, std::uint32_t rowsSet);

    bool firstActive = false;
    std::uint32_t runCost = 0;
};

// The run part of a polar map alone: the active flags into map (bit 7 of
// each cell), activeCount into the coder. An empty map only takes the
// coder's header. False, with nothing read, for a coder wider or taller
// than 128.
[[nodiscard]] bool decodePolarMapRuns(BitReader& reader, C_VCDBlockTrackingMapPolarCoder& coder, VCDPolarMap& map);

// Maps a block mask onto another grid. Both start with the six grid bytes
// (columns, rows, block width and height, grid offsets) and go on with one
// bit per block, row by row, most significant bit first; the target's grid
// bytes are set by the caller. Blocks outside the source grid are set.
// False, with the target unchanged, when a grid's bits do not fit its span.
[[nodiscard]] bool regridBlockMask(std::span<const std::uint8_t> source, std::span<std::uint8_t> target);
