/*
 * Times an MD5 digest and a keyed HMAC-MD5 over in-memory buffers, with the input built before the
 * timed loop so that its cost stays out of the reported bytes per second.
 */
#include "common/foundation/md5.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Sizes: one block, a whole configuration tag buffer, and a long run.
void BM_Md5Digest(benchmark::State& state) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)));
    // Multiplying by the odd number 31 and keeping the low byte gives a pattern that repeats only
    // every 256 bytes; i = 9 gives 279, stored as 23.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31);
    std::array<std::uint8_t, md5DigestSize> digest{};
    for (auto _ : state) {
        md5Digest(data.data(), data.size(), digest);
        // Makes the digest count as used, so the call above cannot be dropped as dead work.
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5Digest)->Arg(64)->Arg(2028)->Arg(1 << 20);

void BM_HmacMd5(benchmark::State& state) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)), 0x5a);
    const std::uint8_t key[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    std::array<std::uint8_t, md5DigestSize> mac{};
    for (auto _ : state) {
        hmacMd5(data.data(), data.size(), key, sizeof key, mac);
        benchmark::DoNotOptimize(mac);
    }
    // Counts message bytes only; the 20 key bytes are not included in the rate.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_HmacMd5)->Arg(64)->Arg(2028);

}  // namespace
