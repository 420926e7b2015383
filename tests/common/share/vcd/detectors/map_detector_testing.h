#pragma once
// A world state for the map-based detectors: a 256 x 128 frame whose maps
// are grids of 16 x 8 blocks of 16 pixels, rectangular fields (real area
// detectors) with a trigger option and a debounce, and its time.

#include <cstdint>
#include <cstring>

#include "common/share/vcd/detectors/area_detector.h"
#include "detector_testing.h"
#include "common/share/vcd/scene/world_state_fakes.h"

namespace map_testing {

inline constexpr std::uint16_t kWidth = 256;
inline constexpr std::uint16_t kHeight = 128;
inline constexpr std::uint32_t kBlock = 16;
inline constexpr std::uint32_t kColumns = kWidth / kBlock;
inline constexpr std::uint32_t kRows = kHeight / kBlock;

struct MapScene {
    World world;
    // Only once ready() (the world state may be missing in a memory sweep).
    C_VCDWorldState& ws() { return *world.ws; }

    MapScene() {
        if (!world.ready()) return;
        ws().setResolution(kWidth, kHeight);
        setGrid(kColumns, kRows);
    }
    bool ready() const {
        return world.ready() && world.ws->objectMap().capacity() != 0 && world.ws->faceMap().capacity() != 0;
    }

    // Both maps get the grid; the cells are cleared.
    void setGrid(std::uint32_t columns, std::uint32_t rows, std::uint32_t block = kBlock) {
        for (VCDMapHeader* h : {static_cast<VCDMapHeader*>(motion()), static_cast<VCDMapHeader*>(flow())}) {
            h->width = columns;
            h->height = rows;
            h->extent1 = block;
            h->extent2 = block;
            h->extent3 = 0;
            h->extent4 = 0;
        }
        std::memset(motion()->cells, 0, sizeof motion()->cells);
        std::memset(flow()->cells, 0, sizeof flow()->cells);
        std::memset(flow()->alarmBits, 0, sizeof flow()->alarmBits);
    }

    VCDMotionMap* motion() { return ws().motionMapBuffer(); }
    VCDPolarMap* flow() { return ws().crowdMapBuffer(); }
    VCDCrowdDensity* crowd() { return ws().crowdRecord(); }
    void at(std::uint32_t time) { ws().setTime(time, 0, 0); }

    // A rectangular field from (left, top) to (right, bottom) in pixels,
    // with the trigger option as the area's mode and its debounce in 1/256 s.
    // Null when the world state refuses it.
    C_VCDAreaDetectorIfc* addField(std::uint16_t id, std::uint8_t mode, std::uint16_t debounce, std::int32_t left,
                                   std::int32_t top, std::int32_t right, std::int32_t bottom) {
        auto ux = [](std::int32_t px) { return static_cast<std::uint32_t>(px * 32768 / kWidth); };
        auto uy = [](std::int32_t px) { return static_cast<std::uint32_t>(px * 32768 / kHeight); };
        detector_testing::Payload p;
        p.u16(id).u16(debounce).u8(mode).u8(0).u8(4).u8(0);
        p.u32(ux(left)).u32(uy(top)).u32(ux(right)).u32(uy(top));
        p.u32(ux(right)).u32(uy(bottom)).u32(ux(left)).u32(uy(bottom));
        C_VCDRegionDetector area;
        if (!area.decodeSettings(p.data(), p.size())) return nullptr;
        C_VCDAreaDetectorIfc* copy = ws().addArea(area);
        if (copy != nullptr) copy->rescale(kWidth, kHeight, ptzPosition{}, nullptr, true);
        return copy;
    }

    // Marks the moving blocks of a rectangle of blocks in the motion map.
    void moveBlocks(std::uint32_t column, std::uint32_t row, std::uint32_t columns, std::uint32_t rows) {
        for (std::uint32_t r = row; r < row + rows; ++r) {
            for (std::uint32_t c = column; c < column + columns; ++c) motion()->cells[r][c] = 1;
        }
    }
};

// Ticks of a debounce given in 1/256 s.
inline std::uint32_t debounceTicks(std::uint16_t wire) { return (std::uint32_t{wire} * 5625 + 8) >> 4; }

}  // namespace map_testing
