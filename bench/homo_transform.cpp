// Points mapped per second by the pan/tilt/zoom transform: a 16-point zone
// polygon (half of it inside the new view, so the clipping works) through a
// prepared homography, and the cost of an uncached prepare.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "bench_setup.h"
#include "common/share/vcd/geometry/homo_transform.h"

namespace {

constexpr std::uint32_t zonePoints = 16;

struct Zone {
    std::int32_t xs[zonePoints];
    std::int32_t ys[zonePoints];
    Zone() {
        for (std::uint32_t i = 0; i < zonePoints; ++i) {
            const double a = 2.0 * 3.141592653589793 * i / zonePoints;
            xs[i] = static_cast<std::int32_t>(0x4000 + 0x3000 * std::cos(a));
            ys[i] = static_cast<std::int32_t>(0x4000 + 0x3000 * std::sin(a));
        }
    }
};

void BM_ApplyZone(benchmark::State& state) {
    HomoTransform transform;
    require(transform.prepare(704, 576, {0, 500, 100, 0}, {1500, 800, 150, 0}));
    const Zone zone;
    std::int32_t outX[PTZ_TransformIfc::maxPoints], outY[PTZ_TransformIfc::maxPoints];
    std::uint8_t count = 0;
    for (auto _ : state) {
        const bool ok = transform.apply(zone.xs, zone.ys, zonePoints, outX, outY, count, true);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(outX[0]);
    }
    state.counters["outPoints"] = count;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * zonePoints);
}
BENCHMARK(BM_ApplyZone);

void BM_PrepareUncached(benchmark::State& state) {
    HomoTransform transform;
    std::uint16_t pan = 0;
    for (auto _ : state) {
        pan = static_cast<std::uint16_t>((pan + 1) % 36000);
        benchmark::DoNotOptimize(transform.prepare(704, 576, {0, 500, 100, 0}, {pan, 800, 150, 0}));
    }
}
BENCHMARK(BM_PrepareUncached);

}  // namespace
