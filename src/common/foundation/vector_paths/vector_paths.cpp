#include "common/foundation/vector_paths/vector_paths.h"

#include "common/foundation/vector_paths/vector_paths_testing.h"

#include <atomic>

#if GUNWALE_VECTOR_PATHS
#include <cpuid.h>
#endif

namespace vcdVectorPaths {
namespace {

bool avx512() {
#if GUNWALE_VECTOR_PATHS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

bool ssse3() {
#if GUNWALE_VECTOR_PATHS
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

bool lzcntBmi2() {
#if GUNWALE_VECTOR_PATHS
    __builtin_cpu_init();
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(0x80000001, &a, &b, &c, &d) && (c & bit_LZCNT) != 0 && __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

bool hasBitScans() {
    static const bool has = lzcntBmi2();
    return has;
}

bool hasAvx512() {
    static const bool has = avx512();
    return has;
}

bool hasShuffles() {
    static const bool has = ssse3();
    return has;
}

std::atomic<bool> switchedOff{false};
std::atomic<bool> avx512SwitchedOff{false};

bool switchedOn() { return !switchedOff.load(std::memory_order_relaxed); }

}  // namespace

bool on() { return hasAvx512() && switchedOn() && !avx512SwitchedOff.load(std::memory_order_relaxed); }

bool shuffles() { return hasShuffles() && switchedOn(); }

bool bitScans() { return hasBitScans() && switchedOn(); }

bool available() { return hasAvx512(); }

bool enabled() { return switchedOn(); }

void enable(bool value) { switchedOff.store(!value, std::memory_order_relaxed); }

bool avx512Enabled() { return !avx512SwitchedOff.load(std::memory_order_relaxed); }

void enableAvx512(bool value) { avx512SwitchedOff.store(!value, std::memory_order_relaxed); }

}  // namespace vcdVectorPaths
