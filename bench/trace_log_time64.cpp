// The per-message cost of the trace-log check once the answer is known, and
// the per-packet time helpers: RTP mapping, formatting and parsing.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "common/foundation/time64.h"
#include "common/foundation/trace_log_testing.h"
#include "platform/win32/base/registry_testing.h"

namespace {

void traceLogCheck(benchmark::State& state) {
    plat::win32::testing::registry().clear();
    traceLogTest::reset();
    traceLogEnabled();  // the first call reads the registry
    for (auto _ : state) benchmark::DoNotOptimize(traceLogEnabled());
}
BENCHMARK(traceLogCheck);

void rtpMapping(benchmark::State& state) {
    RtpTimeReference reference{1, 0xFFFF0000};
    std::uint32_t rtp = 0xFFFFF000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rtpTimeToTime64(rtp, 0xFFFFFF00, reference));
        rtp += 3600;
    }
}
BENCHMARK(rtpMapping);

void formatFixed(benchmark::State& state) {
    char text[32];
    Time64 t = 108071896230000;
    for (auto _ : state) {
        formatTime64(t, text, sizeof text);
        benchmark::DoNotOptimize(text);
        t += 3003;
    }
}
BENCHMARK(formatFixed);

void parseAbsolute(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(parseTime64("2038-01-19T03:14:07.123456"));
}
BENCHMARK(parseAbsolute);

}  // namespace
