// EMD solves per second at the colour detector's sizes: reference rows of
// 1 to 6 (5 colours and the outlier row) against object histograms of 8 to
// 192 non-zero bins, with the detector's colour-distance costs; and the
// detector's whole distance per object histogram. Counters: pivots per solve
// (mean) and the most pivots of one solve.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "common/share/vcd/detectors/colour_detector.h"
#include "common/share/vcd/detectors/emd_solver.h"

namespace {

// Times simplexEMD on its own and then through C_VCDHSVDetector::distance, on inputs built before
// the timed loops. problems() draws random weights and bins, normalised() brings both sides to one
// total, and BM_SimplexEMD loads each problem into a single reused solver before solving it. The
// detector benchmark lends a solver to the detector, configures a fixed reference and measures
// distances to random histograms. Both loops cycle through problemCount inputs, drawn from fixed
// seeds.
constexpr int problemCount = 64;

struct Problem {
    std::uint32_t s, t;
    std::vector<std::uint32_t> supplies, demands;
    std::vector<std::int32_t> costs;
};

// Scales the weights to sum to exactly 32767, carrying each division's remainder into the next
// weight; the starting half unit makes it round. Weights 1, 1, 1 become 10922, 10923, 10922. The
// total must not be zero, since it is the divisor; the callers draw weights from 1 up.
std::vector<std::uint32_t> normalised(std::vector<std::uint32_t> w) {
    std::uint64_t total = 0;
    for (auto v : w) total += v;
    std::uint64_t acc = total * 50;
    for (auto& v : w) {
        acc += std::uint64_t{v} * 3276700;
        const std::uint64_t e = acc / (total * 100);
        acc -= total * e * 100;
        v = static_cast<std::uint32_t>(e);
    }
    return w;
}

// Random reference bins and object bins, costed as the detector costs them.
std::vector<Problem> problems(std::uint32_t s, std::uint32_t t) {
    std::mt19937 rng(s * 1000 + t);
    std::vector<Problem> out;
    for (int k = 0; k < problemCount; ++k) {
        Problem p{s, t, {}, {}, {}};
        std::vector<std::uint32_t> bins(hsvBinCount);
        for (std::uint32_t b = 0; b < hsvBinCount; ++b) bins[b] = b;
        // A shuffled list of all bins gives distinct bins within each side, so s and t must not
        // exceed hsvBinCount. Both sides read it from the start, so bin i is the same on each.
        std::shuffle(bins.begin(), bins.end(), rng);
        std::vector<std::uint32_t> sw(s), tw(t);
        for (auto& w : sw) w = 1 + rng() % 100;
        for (auto& w : tw) w = 1 + rng() % 255;
        p.supplies = normalised(sw);
        p.demands = normalised(tw);
        for (std::uint32_t i = 0; i < s; ++i) {
            for (std::uint32_t j = 0; j < t; ++j) {
                // Distances become integers by scaling and truncation, capped at 65535: 0.5 gives
                // 32767. They are stored row by row, the cost of (i, j) at i * t + j, which the
                // benchmark relies on when it loads them.
                const double c = static_cast<double>(colorDistance(bins[i], bins[j])) * 65535.0;
                p.costs.push_back(static_cast<std::int32_t>(std::min(65535.0, c)));
            }
        }
        out.push_back(std::move(p));
    }
    return out;
}

void BM_SimplexEMD(benchmark::State& state) {
    const auto s = static_cast<std::uint32_t>(state.range(0));
    const auto t = static_cast<std::uint32_t>(state.range(1));
    const auto set = problems(s, t);
    auto emd = std::make_unique<simplexEMD>();
    std::uint64_t solves = 0, pivots = 0;
    std::uint32_t most = 0;
    std::size_t k = 0;
    for (auto _ : state) {
        const Problem& p = set[k++ % set.size()];
        // Loading the problem is inside the timed loop, so the figures cover setup as well as
        // solve().
        benchmark::DoNotOptimize(emd->initialise(p.s, p.t));
        for (std::uint32_t i = 0; i < p.s; ++i) emd->setSupply(i, p.supplies[i]);
        for (std::uint32_t j = 0; j < p.t; ++j) emd->setDemand(j, p.demands[j]);
        for (std::uint32_t i = 0; i < p.s; ++i) {
            for (std::uint32_t j = 0; j < p.t; ++j) emd->setCost(i, j, p.costs[i * p.t + j]);
        }
        benchmark::DoNotOptimize(emd->solve(0, 2147483647));
        ++solves;
        pivots += emd->pivots();
        most = std::max(most, emd->pivots());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(solves));
    state.counters["pivots"] = static_cast<double>(pivots) / static_cast<double>(solves);
    state.counters["most_pivots"] = most;
}
BENCHMARK(BM_SimplexEMD)->ArgsProduct({{1, 3, 6}, {8, 48, 192}});

// The colour detector's distance: five reference colours with an outlier
// share against object histograms of n non-zero bins.
void BM_ColourDetectorDistance(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    std::mt19937 rng(7);
    auto emd = std::make_unique<simplexEMD>();
    auto detector = std::make_unique<C_VCDHSVDetector>();
    // The detector gets a raw pointer, so emd keeps ownership; declared first, it is destroyed
    // after the detector.
    detector->setWorkArea(emd.get());
    std::uint8_t reference[hsvBinCount] = {};
    reference[15] = 40;
    reference[31] = 30;
    reference[74] = 20;
    reference[120] = 10;
    reference[1] = 5;
    if (!detector->configure(1, 8000, 1000, reference)) {
        state.SkipWithError("configure failed");
        return;
    }
    std::vector<std::vector<std::uint8_t>> histograms;
    for (int k = 0; k < problemCount; ++k) {
        std::vector<std::uint8_t> h(hsvBinCount, 0);
        std::vector<std::uint32_t> bins(hsvBinCount);
        for (std::uint32_t b = 0; b < hsvBinCount; ++b) bins[b] = b;
        std::shuffle(bins.begin(), bins.end(), rng);
        // The first n shuffled bins get values from 1 to 255, so exactly n bins are non-zero.
        for (std::uint32_t i = 0; i < n; ++i) h[bins[i]] = static_cast<std::uint8_t>(1 + rng() % 255);
        histograms.push_back(std::move(h));
    }
    std::size_t k = 0;
    for (auto _ : state) {
        // distance() takes a reference to a whole array; each vector holds exactly hsvBinCount
        // bytes, which the cast depends on.
        const auto& h = *reinterpret_cast<const std::uint8_t(*)[hsvBinCount]>(histograms[k++ % histograms.size()].data());
        benchmark::DoNotOptimize(detector->distance(h));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ColourDetectorDistance)->Arg(8)->Arg(48)->Arg(192);

}  // namespace
