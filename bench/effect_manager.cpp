// The effect manager over a long session: one alarm a second, each shown
// for five seconds, so effects overlap; per add and per colour query at the
// newest time, with the time line kept to its last hour.
#include "common/overlay/effect_manager/effect_manager.h"

#include <benchmark/benchmark.h>

#include "bench_setup.h"

namespace {

EffectObjColor* alarmAt(std::uint32_t i) {
    auto* e = new EffectObjColor;
    e->set(i % 7, Time64{i} * kTicksPerSecond, Time64{i + 5} * kTicksPerSecond, 2, Effect::kObjectColorCode);
    e->setObject(i % 50, 1 + i % 15);
    return e;
}

void fill(EffectManager& m, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) require(m.add(alarmAt(i)));
}

// Items: effects added.
void BM_AddSession(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        EffectManager m;
        fill(m, n);
        benchmark::DoNotOptimize(m.segments().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddSession)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Items: colour queries at the newest time.
void BM_ObjectColour(benchmark::State& state) {
    EffectManager m;
    const auto n = static_cast<std::uint32_t>(state.range(0));
    fill(m, n);
    m.setCurrentTime(Time64{n} * kTicksPerSecond);
    std::uint32_t id = 0;
    for (auto _ : state) {
        std::uint32_t argb = 0;
        std::uint8_t level = 0;
        benchmark::DoNotOptimize(m.objectColor(id++ % 60, &argb, &level));
        benchmark::DoNotOptimize(m.alarmEventMask(0));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["segments"] = static_cast<double>(m.segments().size());
    state.counters["owned"] = static_cast<double>(m.ownedCount());
}
BENCHMARK(BM_ObjectColour)->Arg(10000)->Arg(100000);

}  // namespace
