#pragma once
// Out-of-memory sweep: runs an operation with its first, second, ... tracked
// allocation failing until a run passes with no allocation failing.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace oom {

struct SweepOptions {
    // The operation may survive a failed allocation (a fallback path) and
    // still report success; otherwise success after a failure is a fault.
    bool mayRecover = false;
    // Safety stop for an operation that never finishes without a failure.
    std::uint64_t maxRuns = 100000;
};

// `operation` does the whole job, including freeing whatever it made, and
// returns whether it succeeded. Each run checks that a failed run was caused
// by the injected failure, and that every block taken was given back. The
// operation checks itself that a failed run left its objects as they were.
// `runs`, when given, receives the number of runs made.
testing::AssertionResult sweep(const std::function<bool()>& operation, SweepOptions options = {},
                               std::uint64_t* runs = nullptr);

}  // namespace oom
