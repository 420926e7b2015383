// Colour conversions of ColorConvert: RGB to bin and bin to RGB, per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "common/share/vcd/colordb/color_convert.h"

namespace {

void BM_RgbToBin(benchmark::State& state) {
    const ColorConvert convert;
    std::uint32_t rgb = 0;
    for (auto _ : state) {
        // A linear congruential step that relies on unsigned wrap-around modulo 2^32. It varies
        // the colour cheaply, without a table whose loads would be timed too; the three channels
        // are the low 24 bits.
        rgb = rgb * 1664525u + 1013904223u;
        benchmark::DoNotOptimize(convert.rgbToBin(static_cast<std::uint8_t>(rgb >> 16),
                                                  static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RgbToBin);

void BM_BinToRgb(benchmark::State& state) {
    const ColorConvert convert;
    std::uint32_t bin = 0;
    std::uint8_t r, g, b;
    for (auto _ : state) {
        // 37 and 192 share no factor, so all 192 bins come up before one repeats, in jumps: 37,
        // 74, 111, 148, 185, 30.
        bin = (bin + 37) % 192;
        benchmark::DoNotOptimize(convert.binToRgb(bin, state.range(0) != 0, r, g, b));
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BinToRgb)->Arg(0)->Arg(1);

}  // namespace
