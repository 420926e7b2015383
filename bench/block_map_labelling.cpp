// Labelling a full 128 x 128 block map, as the world state does with the
// motion map at every frame end: random maps of several densities (many
// small regions to one region filling most of the map), a checkerboard (the
// most components, with label wraps) and a map that is all active (one fill
// over every cell). Each iteration labels a fresh copy of the map; the copy
// is timed with it (16 KiB, small beside the labelling).

#include "common/share/vcd/scene/block_map_labelling.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/share/vcd/metadata/layer_tag_records.h"

namespace {

VCDMotionMap mapOf(int percent) {
    VCDMotionMap map{};
    map.width = 128;
    map.height = 128;
    std::mt19937 rng(static_cast<unsigned>(percent));
    for (auto& row : map.cells) {
        for (auto& cell : row) cell = static_cast<int>(rng() % 100) < percent ? 1 : 0;
    }
    return map;
}

void label(benchmark::State& state, const VCDMotionMap& source) {
    VCDMotionMap map = source;
    std::uint64_t cells = 0;
    for (auto _ : state) {
        std::memcpy(map.cells, source.cells, sizeof map.cells);
        benchmark::DoNotOptimize(labelComponents(blockMapView(map)));
        cells += blockMapCells;
    }
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
}

void BM_LabelRandom(benchmark::State& state) { label(state, mapOf(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_LabelRandom)->Arg(10)->Arg(30)->Arg(50)->Arg(60)->Arg(80);

void BM_LabelCheckerboard(benchmark::State& state) {
    VCDMotionMap map{};
    map.width = 128;
    map.height = 128;
    for (std::uint32_t r = 0; r < 128; ++r) {
        for (std::uint32_t c = 0; c < 128; ++c) map.cells[r][c] = (r + c) % 2 == 0 ? 1 : 0;
    }
    label(state, map);
}
BENCHMARK(BM_LabelCheckerboard);

void BM_LabelAllActive(benchmark::State& state) { label(state, mapOf(100)); }
BENCHMARK(BM_LabelAllActive);

void BM_SelectBySize(benchmark::State& state) {
    const VCDMotionMap source = mapOf(50);
    VCDMotionMap map = source;
    VCDMotionMap out{};
    out.width = 128;
    out.height = 128;
    const C_VCDBlockMapView outView = blockMapView(out);
    for (auto _ : state) {
        std::memcpy(map.cells, source.cells, sizeof map.cells);
        benchmark::DoNotOptimize(selectComponentsBySize(blockMapView(map), 10, 1000, &outView));
    }
}
BENCHMARK(BM_SelectBySize);

}  // namespace
