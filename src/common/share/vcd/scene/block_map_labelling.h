#pragma once
// Connected cells of the 128-column block maps (the motion map and the
// detectors' maps): cells hold 1 for active, 2..255 for labels, and 129
// marks a selected component. Cells are 4-connected and components never
// reach past the map's width and height: a cell in column 127 does not
// touch column 0 of the next row.

#include <cstdint>

struct VCDMotionMap;

inline constexpr std::uint32_t blockMapStride = 128;
inline constexpr std::uint32_t blockMapCells = blockMapStride * blockMapStride;
inline constexpr std::uint8_t blockMapActive = 1;
inline constexpr std::uint8_t blockMapFirstLabel = 2;
inline constexpr std::uint8_t blockMapSelected = 129;

// The cells of a map: rows of 128 bytes, of which the first `width` columns
// and `height` rows are used (each clamped to 128).
struct C_VCDBlockMapView {
    std::uint8_t* cells;
    std::uint32_t width;
    std::uint32_t height;
};
C_VCDBlockMapView blockMapView(VCDMotionMap& map);

// Columns and rows a component covers.
struct C_VCDBlockBox {
    std::uint32_t minColumn;
    std::uint32_t minRow;
    std::uint32_t maxColumn;
    std::uint32_t maxRow;
};

// Sets every cell of the component at `start` whose value equals the start
// cell's to `label`, and gives the number of cells changed (0 when the start
// lies outside the map or already holds `label`); box, when given, receives
// the cells' extent.
std::uint16_t fillComponent(const C_VCDBlockMapView& map, std::uint32_t column, std::uint32_t row, std::uint8_t label,
                            C_VCDBlockBox* box = nullptr);

// Labels every component of active cells, in row then column order of their
// first cell, with 2, 3, ... 255, then 2 again ("label wrap detected\n" to
// the trace log each time). Gives the size of the largest component.
std::uint16_t labelComponents(const C_VCDBlockMapView& map);

// Labels the map, then marks with 129 in `out` (when given) the cells of
// every component whose size lies in [minimum, maximum]. True when any
// component did.
[[nodiscard]] bool selectComponentsBySize(const C_VCDBlockMapView& map, std::uint32_t minimum, std::uint32_t maximum,
                                          const C_VCDBlockMapView* out);

// Every active cell becomes 129 in the map and in `out` (when given). True
// when there was any.
[[nodiscard]] bool selectAll(const C_VCDBlockMapView& map, const C_VCDBlockMapView* out);
