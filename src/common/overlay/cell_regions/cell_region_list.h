#pragma once
// Regions of a cell map (the motion map, 128 cells a row): runs of
// occupied cells are merged row by row into 4-connected regions, each with
// an outline polygon and an alarm flag (bit 7 of any of its cells).

#include <cstdint>
#include <vector>

#include "common/share/vcd/metadata/layer_tag_records.h"

// One outline point as the region drawers take it (20 bytes).
struct OutlinePoint {
    std::uint32_t reserved0 = 0;
    std::uint32_t reserved1 = 0;
    float x = 0;
    float y = 0;
    // The drawers do not join a point carrying it to the next one.
    std::uint32_t breakMark = 0;
};
static_assert(sizeof(OutlinePoint) == 20);

// Occupied cells [first, last] of one row with their corners.
struct CellRun {
    int row = 0;
    int first = 0;
    int last = 0;
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
};

struct CellRegion {
    std::uint32_t reserved = 0;
    std::uint8_t alarm = 0;
    std::vector<OutlinePoint> outline;
    // The runs of its last row and of the row before that.
    std::vector<CellRun> lastRuns;
    std::vector<CellRun> previousRuns;
    int lastRow = 0;
    std::uint32_t closed = 0;
};

class CellRegionList {
public:
    struct Box {
        float x0 = 0;
        float y0 = 0;
        float x1 = -1;
        float y1 = -1;
    };

    void clear();
    // Columns and rows beyond 128 are taken as 128.
    void build(const VCDMotionMap& record);
    int count() const { return static_cast<int>(regions_.size()); }
    std::uint8_t alarm(int i) const { return regions_[static_cast<std::size_t>(i)].alarm; }
    const OutlinePoint* outlineBegin(int i) const { return regions_[static_cast<std::size_t>(i)].outline.data(); }
    const OutlinePoint* outlineEnd(int i) const {
        const auto& o = regions_[static_cast<std::size_t>(i)].outline;
        return o.data() + o.size();
    }
    const CellRegion& region(int i) const { return regions_[static_cast<std::size_t>(i)]; }
    // The box of all runs of the last build; {0, 0, -1, -1} when none.
    const Box& bounds() const { return box_; }

private:
    void addRun(const CellRun& run, std::uint8_t alarm);
    static void extend(CellRegion& region, const CellRun& run);
    static void merge(CellRegion& into, CellRegion& from, const CellRun& run);

    std::vector<CellRegion> regions_;
    Box box_;
    CellRun run_;
    VCDMotionMap record_{};
};
