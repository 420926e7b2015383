// Trajectory points decoded (read plus the post-read steps) and encoded per
// second, over 200-point trajectories without and with dropped points.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench_setup.h"
#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/list_allocator.h"
#include "common/share/vcd/metadata/trajectory_coding.h"
#include "common/share/vcd/metadata/trajectory_writer.h"

namespace {

using Allocator = C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint>;

// A moving box with motion on most points; every point but the first
// claims `skipped` dropped points.
void fill(C_VCDTrajectory& t, std::uint8_t skipped) {
    // The fixed seed gives the same points in every run. The draws do not depend on skipped, so
    // both benchmark arguments get the same boxes and differ only in times and skipped counts.
    std::mt19937 rng(5);
    // Yields -range to range: step(6) takes the remainder by 13, 0 to 12, and subtracts 6. The
    // cast to int comes before the subtraction, which would otherwise wrap in unsigned arithmetic.
    auto step = [&](int range) { return static_cast<int>(rng() % (2 * range + 1)) - range; };
    C_VCDTrajectoryControlPoint p;
    p.left = 100;
    p.top = 50;
    for (int i = 0; i < 200; ++i) {
        // Dropped points widen the spacing: 3600 between points for skipped 0, 3600 * 21 = 75600
        // for skipped 20.
        p.time = static_cast<std::uint32_t>(i * 3600 * (skipped + 1));
        // p lives outside the loop, so left and top wander from their previous values, while right
        // and bottom are set anew from them. The width stays within 38 to 42 and the height within
        // 88 to 92.
        p.left = static_cast<std::int16_t>(p.left + step(6));
        p.top = static_cast<std::int16_t>(p.top + step(4));
        p.right = static_cast<std::int16_t>(p.left + 40 + step(2));
        p.bottom = static_cast<std::int16_t>(p.top + 90 + step(2));
        p.centerX = static_cast<std::int16_t>((p.left + p.right) / 2 + step(1));
        p.centerY = static_cast<std::int16_t>((p.top + p.bottom) / 2 + step(1));
        p.hasMotion = rng() % 4 != 0;
        p.motionX = static_cast<std::int16_t>(step(60));
        p.motionY = static_cast<std::int16_t>(step(60));
        // The first point has no predecessor, so nothing can have been dropped before it.
        p.skipped = i == 0 ? 0 : skipped;
        require(t.points.push_back(p));
    }
}

std::vector<std::uint8_t> payload(Allocator& allocator, std::uint8_t skipped) {
    C_VCDTrajectory t(&allocator);
    fill(t, skipped);
    std::vector<std::uint8_t> out(1 << 16);
    BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
    if (!writeTrajectory(w, t)) out.clear();
    out.resize(w.byteLength());
    return out;
}

// Tag 6 as the stream dump and the stored-metadata reader take it.
void BM_DecodeTrajectory(benchmark::State& state) {
    const auto skipped = static_cast<std::uint8_t>(state.range(0));
    // Declared before the trajectory that is given its address, so it is destroyed after it.
    Allocator allocator;
    const auto bytes = payload(allocator, skipped);
    C_VCDTrajectory t(&allocator);
    std::uint64_t points = 0;
    for (auto _ : state) {
        // A new reader starts at the first byte again, while t is reused from one iteration to the
        // next.
        BitReader r(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        benchmark::DoNotOptimize(readTrajectory(r, t, false));
        t.rescaleTime();
        benchmark::DoNotOptimize(t.interpolateDeltas());
        t.setPrecision(4);
        // Counted after the post-read steps, from what the trajectory then holds.
        points += t.points.count;
        benchmark::DoNotOptimize(t.points.tail);
    }
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    state.counters["payload bytes"] = static_cast<double>(bytes.size());
    t.reset();
}
BENCHMARK(BM_DecodeTrajectory)->Arg(0)->Arg(20);

void BM_EncodeTrajectory(benchmark::State& state) {
    const auto skipped = static_cast<std::uint8_t>(state.range(0));
    Allocator allocator;
    C_VCDTrajectory t(&allocator);
    // Filled once outside the loop, so only the writing is timed.
    fill(t, skipped);
    std::vector<std::uint8_t> out(1 << 16);
    std::uint64_t points = 0;
    for (auto _ : state) {
        BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
        benchmark::DoNotOptimize(writeTrajectory(w, t));
        points += t.points.count;
    }
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    t.reset();
}
BENCHMARK(BM_EncodeTrajectory)->Arg(0)->Arg(20);

}  // namespace
