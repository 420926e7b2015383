#pragma once
// Test seam of tracked memory: allocation counts and failures on demand.

#include <cstddef>
#include <cstdint>

#include "common/foundation/tracked_memory.h"

namespace trackedAllocHook {
struct Counts {
    std::uint64_t allocations;  // calls of trackedAlloc that returned a block
    std::uint64_t failures;     // calls that returned null
    std::uint64_t frees;        // calls of trackedFree with a block
};
Counts counts();
// The arguments of the latest trackedAlloc and trackedFree calls (fields are
// updated one by one; read them only while no other thread allocates).
struct Call {
    const char* source;
    int line;
    std::size_t size;       // trackedAlloc only
    std::size_t alignment;  // trackedAlloc only
};
Call lastAlloc();
Call lastFree();
// Resets the counters and stops failing.
void reset();
// After `successes` more allocations succeed, every later one fails; a
// negative value stops failing.
void failAfter(std::int64_t successes);
// Only the allocation after `successes` more fails; later ones succeed again.
void failOnce(std::int64_t successes);
}  // namespace trackedAllocHook

// Fails allocations for the lifetime of the guard.
class TrackedAllocFailure {
public:
    explicit TrackedAllocFailure(std::int64_t successes = 0) { trackedAllocHook::failAfter(successes); }
    ~TrackedAllocFailure() { trackedAllocHook::failAfter(-1); }
    TrackedAllocFailure(const TrackedAllocFailure&) = delete;
    TrackedAllocFailure& operator=(const TrackedAllocFailure&) = delete;
};
