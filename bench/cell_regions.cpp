// Motion maps of 128 x 128 cells at 5, 50 and 95 percent density: the cell
// grid's labelling, and the merger's regions with their outlines (also of a
// comb, whose teeth all join in the last row).
#include "common/overlay/cell_regions/cell_region_list.h"
#include "common/overlay/cells/cell_grid.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 128;

// The fixed seed gives the same map in every run, so timings can be compared. A draw from 0 to 99
// counts as active when it is below percent: with 5, the draws 0 to 4 do. Cells are stored row by
// row.
std::vector<std::uint8_t> randomCells(int percent) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> d(0, 99);
    std::vector<std::uint8_t> cells(kSide * kSide);
    for (auto& c : cells) c = d(random) < percent ? 1 : 0;
    return cells;
}

void BM_Labelling(benchmark::State& state) {
    const std::vector<std::uint8_t> source = randomCells(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> cells = source;
    CellGrid grid(0xFFFF0000, 0, 0, 0xFF999999);
    grid.setGeometry(0, 0, 1, 1, 0, 0);
    grid.setMinRegionSize(3);
    grid.setCells(kSide, kSide, kSide, cells.data());
    for (auto _ : state) {
        // Every labelling starts from the unlabelled cells, and this copy is timed with it. Both
        // vectors have the same size, so the assignment reuses the buffer and the pointer given to
        // setCells keeps pointing at the current cells.
        cells = source;
        grid.labelRegions();
        benchmark::DoNotOptimize(grid.hasRegion());
    }
}
BENCHMARK(BM_Labelling)->Arg(5)->Arg(50)->Arg(95)->Unit(benchmark::kMicrosecond);

std::unique_ptr<VCDMotionMap> mapOf(const std::vector<std::uint8_t>& cells) {
    auto m = std::make_unique<VCDMotionMap>();
    *m = VCDMotionMap{};
    m->width = kSide;
    m->height = kSide;
    m->extent1 = 4;
    m->extent2 = 3;
    // Row r starts at r * 128 in the flat vector, so row 2, column 5 comes from index 261.
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) m->cells[r][c] = cells[r * kSide + c];
    return m;
}

void BM_RegionBuild(benchmark::State& state) {
    auto m = mapOf(randomCells(static_cast<int>(state.range(0))));
    // One list serves all iterations, so each build after the first starts from a list that was
    // already filled.
    CellRegionList list;
    for (auto _ : state) {
        list.build(*m);
        benchmark::DoNotOptimize(list.count());
    }
    state.counters["regions"] = list.count();
}
BENCHMARK(BM_RegionBuild)->Arg(5)->Arg(50)->Arg(95)->Unit(benchmark::kMicrosecond);

void BM_RegionBuildComb(benchmark::State& state) {
    std::vector<std::uint8_t> cells(kSide * kSide, 0);
    // Teeth stand in the even columns 0 to 126, which makes 64 of them with an empty column
    // between neighbours.
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; c += 2) cells[r * kSide + c] = 1;
    // The full last row, indices 16256 to 16383, joins them. A scan from the top meets 64 separate
    // columns and learns only at the end that they are one region.
    for (int c = 0; c < kSide; ++c) cells[(kSide - 1) * kSide + c] = 1;
    auto m = mapOf(cells);
    CellRegionList list;
    for (auto _ : state) {
        list.build(*m);
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(BM_RegionBuildComb)->Unit(benchmark::kMicrosecond);

}  // namespace
