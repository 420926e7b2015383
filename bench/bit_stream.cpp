// Reading and writing bit fields of mixed widths over a 64 KiB buffer, in
// fields per second, beside plain copies of the same buffer (see copyWords).

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kBufferSize = 64 * 1024;

std::vector<std::uint8_t> randomBytes() {
    std::vector<std::uint8_t> bytes(kBufferSize);
    std::mt19937 rng(7);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    return bytes;
}

// Widths that fill the buffer exactly. Random widths 1 to 32 defeat branch
// prediction; the repeating pattern resembles a tag's fixed record layout.
std::vector<std::uint32_t> widths(bool random) {
    static const std::uint32_t pattern[] = {4, 4, 8, 12, 16, 1, 1, 3, 7, 32, 10, 10, 5, 11, 24, 2};
    std::vector<std::uint32_t> out;
    std::mt19937 rng(11);
    std::uint64_t bits = 0;
    for (std::size_t i = 0;; ++i) {
        std::uint32_t n = random ? 1 + rng() % 32 : pattern[i % std::size(pattern)];
        if (bits + n > std::uint64_t{kBufferSize} * 8) n = static_cast<std::uint32_t>(kBufferSize * 8 - bits);
        if (n == 0) break;
        out.push_back(n);
        bits += n;
    }
    return out;
}

void report(benchmark::State& state, std::size_t fields) {
    state.counters["fields"] = benchmark::Counter(
        static_cast<double>(fields) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBufferSize);
}

void readBits(benchmark::State& state) {
    const auto bytes = randomBytes();
    const auto n = widths(state.range(0) != 0);
    for (auto _ : state) {
        BitReader r(bytes.data(), kBufferSize);
        std::uint32_t sum = 0;
        for (std::uint32_t width : n) {
            std::uint32_t v;
            if (!r.readBits(v, width)) break;
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state, n.size());
}
BENCHMARK(readBits)->ArgName("random")->Arg(0)->Arg(1);

void readSignedBits(benchmark::State& state) {
    const auto bytes = randomBytes();
    const auto n = widths(state.range(0) != 0);
    for (auto _ : state) {
        BitReader r(bytes.data(), kBufferSize);
        std::int32_t sum = 0;
        for (std::uint32_t width : n) {
            std::int32_t v;
            if (!r.readSignedBits(v, width)) break;
            sum ^= v;
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state, n.size());
}
BENCHMARK(readSignedBits)->ArgName("random")->Arg(0)->Arg(1);

void putBits(benchmark::State& state) {
    auto buffer = randomBytes();
    const auto values = randomBytes();
    const auto n = widths(state.range(0) != 0);
    for (auto _ : state) {
        BitWriter w(buffer.data(), kBufferSize);
        std::size_t i = 0;
        for (std::uint32_t width : n) {
            std::uint32_t v;
            std::memcpy(&v, values.data() + (i++ & 0x3FFF) * 4, 4);
            if (!w.putBitsMasked(v, width)) break;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    report(state, n.size());
}
BENCHMARK(putBits)->ArgName("random")->Arg(0)->Arg(1);

// Fields of a typical record: header bits, then aligned byte fields.
void mixedRecord(benchmark::State& state) {
    auto buffer = randomBytes();
    constexpr std::size_t kRecord = 16;  // bytes per record below
    const std::size_t records = kBufferSize / kRecord;
    for (auto _ : state) {
        BitWriter w(buffer.data(), kBufferSize);
        for (std::size_t i = 0; i < records; ++i) {
            const auto x = static_cast<std::uint32_t>(i);
            if (!(w.putBits(x & 0xF, 4) && w.putBits(x & 0xFFF, 12) && w.putBool((x & 1) != 0) &&
                  w.putBits(x & 0x7F, 7) && w.putU8(static_cast<std::uint8_t>(x)) &&
                  w.putU16(static_cast<std::uint16_t>(x)) && w.putU32(x) &&
                  w.putVarLength(x & 0x7FFF) && w.putVarLength(x | 0x8000))) {
                break;
            }
        }
        BitReader r(buffer.data(), w.byteLength());
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < records; ++i) {
            std::uint32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
            bool flag = false;
            std::uint8_t g = 0;
            std::uint16_t h = 0;
            // Callers chain their reads and give up on the first refusal.
            if (!(r.readBits(a, 4) && r.readBits(b, 12) && r.readBool(flag) && r.readBits(c, 7) &&
                  r.readU8(g) && r.readU16(h) && r.readU32(d) && r.readVarLength(e) &&
                  r.readVarLength(f))) {
                break;
            }
            sum += a + b + c + d + e + f + g + h + (flag ? 1 : 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    // Nine fields written and nine read per record.
    report(state, records * 18);
}
BENCHMARK(mixedRecord);

// Yardsticks for the figures above, each copying the same 64 KiB:
// - copyWords: a loop of 8-byte loads and stores, the memory traffic of the
//   readers; the empty asm statement keeps the value in a register, so the
//   compiler can neither turn the loop into a memcpy call nor vectorise it,
//   and the figure does not depend on the C library;
// - memcpyPieces: memcpy in 1 KiB pieces, a size glibc copies with its
//   vector loop on every machine;
// - memcpyBuffer: one memcpy of 64 KiB. glibc chooses the copy for that size
//   by machine (on some, rep movsb, which can be several times slower), so
//   this one says more about the machine than about the readers.
void copyWords(benchmark::State& state) {
    const auto bytes = randomBytes();
    std::vector<std::uint8_t> copy(kBufferSize);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kBufferSize; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            asm volatile("" : "+r"(word));
            std::memcpy(copy.data() + i, &word, 8);
        }
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(copyWords);

void memcpyPieces(benchmark::State& state) {
    constexpr std::uint32_t kPiece = 1024;
    const auto bytes = randomBytes();
    std::vector<std::uint8_t> copy(kBufferSize);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kBufferSize; i += kPiece) {
            std::memcpy(copy.data() + i, bytes.data() + i, kPiece);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(memcpyPieces);

void memcpyBuffer(benchmark::State& state) {
    const auto bytes = randomBytes();
    std::vector<std::uint8_t> copy(kBufferSize);
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), kBufferSize);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(memcpyBuffer);

}  // namespace
