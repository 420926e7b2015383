/*
 * Holds a process-wide switch for the vector paths. It starts at what the processor supports and
 * can be turned off and on again, but never on where support is absent.
 */
#include "common/share/vcd/metadata/vector_paths.h"

#include "common/share/vcd/metadata/vector_paths_testing.h"

#include <atomic>

namespace vcdVectorPaths {
namespace {

bool supported() {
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

// A function-local static is initialized on first use, so the switch is valid however early on()
// is called.
std::atomic<bool>& switched() {
    static std::atomic<bool> value{supported()};
    return value;
}

}  // namespace

bool on() { return switched().load(std::memory_order_relaxed); }

bool available() {
    static const bool value = supported();
    return value;
}

void enable(bool value) { switched().store(value && available(), std::memory_order_relaxed); }

}  // namespace vcdVectorPaths
