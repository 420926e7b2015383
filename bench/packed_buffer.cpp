/*
 * Measures zipBuffer and unzipBuffer on generated text of three sizes. Both benchmarks take their
 * input from the same deterministic generator, so runs see equal bytes, and both give the packed
 * buffer a margin over the input size. The unpack benchmark packs once before its timed loop and
 * then unpacks the same bytes each time. A failed call ends the run with an error instead of a
 * rate.
 */
#include "common/share/unzip/packed_buffer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Script-like text: words of a small vocabulary picked by a generator.
std::vector<std::uint8_t> scriptText(std::size_t n) {
    static const char* const words[] = {"Field", "Line", "Alarm", "Person", " := ", "(", ")", ";\n", " ", "0.5"};
    std::vector<std::uint8_t> out;
    std::uint32_t x = 7;
    while (out.size() < n) {
        // The top byte picks the word: the first step gives 7 * 69069 + 1 = 483484, whose top byte
        // is 0, so the text starts with "Field".
        x = x * 69069u + 1u;
        for (const char* w = words[(x >> 24) % 10]; *w != 0; ++w) out.push_back(static_cast<std::uint8_t>(*w));
    }
    // The last word may run past n; this trims the text to the exact size.
    out.resize(n);
    return out;
}

std::uint32_t room(std::size_t n) { return static_cast<std::uint32_t>(n + n / 8 + 64); }

// Sizes: a stored property history, a packed script, 64 KiB.
void BM_ZipBuffer(benchmark::State& state) {
    const std::vector<std::uint8_t> plain = scriptText(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> packed(room(plain.size()));
    for (auto _ : state) {
        // Goes in as the buffer's capacity and comes back as the packed size, so it has to be set
        // again for each call.
        std::uint32_t length = static_cast<std::uint32_t>(packed.size());
        if (zipBuffer(packed.data(), &length, plain.data(), static_cast<std::uint32_t>(plain.size())) != 1) {
            state.SkipWithError("zipBuffer failed");
            break;
        }
        benchmark::DoNotOptimize(packed.data());
        state.counters["packed"] = length;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ZipBuffer)->Arg(1024)->Arg(2000)->Arg(64 << 10);

// Bytes per second of unpacked output.
void BM_UnzipBuffer(benchmark::State& state) {
    const std::vector<std::uint8_t> plain = scriptText(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> packed(room(plain.size()));
    std::uint32_t packedLength = static_cast<std::uint32_t>(packed.size());
    if (zipBuffer(packed.data(), &packedLength, plain.data(), static_cast<std::uint32_t>(plain.size())) != 1) {
        state.SkipWithError("zipBuffer failed");
        return;
    }
    std::vector<std::uint8_t> out(plain.size());
    for (auto _ : state) {
        std::uint32_t length = static_cast<std::uint32_t>(out.size());
        if (unzipBuffer(packed.data(), packedLength, out.data(), &length) == 0) {
            state.SkipWithError("unzipBuffer failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_UnzipBuffer)->Arg(1024)->Arg(2000)->Arg(64 << 10);

}  // namespace
