/*
 * Runs the operation again and again, moving the injected failure one allocation further each
 * time, and judges each run by the hook's counts and the operation's own answer.
 */
#include "support/out_of_memory.h"

#include "common/foundation/tracked_memory_testing.h"

namespace oom {

testing::AssertionResult sweep(const std::function<bool()>& operation, SweepOptions options,
                               std::uint64_t* runs) {
    for (std::uint64_t n = 0; n < options.maxRuns; ++n) {
        if (runs != nullptr) *runs = n + 1;
        trackedAllocHook::reset();
        trackedAllocHook::failOnce(static_cast<std::int64_t>(n));
        const bool ok = operation();
        const trackedAllocHook::Counts counts = trackedAllocHook::counts();
        trackedAllocHook::reset();
        // Tested first, so a leak is reported whatever the operation returned.
        if (counts.allocations != counts.frees) {
            return testing::AssertionFailure()
                   << "run " << n + 1 << ": " << counts.allocations << " blocks taken, " << counts.frees
                   << " given back";
        }
        // The failure point lay past the last allocation: an operation that makes three fails at n
        // = 0, 1 and 2, and the run with n = 3 ends the sweep.
        if (counts.failures == 0) {
            if (ok) return testing::AssertionSuccess();
            return testing::AssertionFailure() << "run " << n + 1 << ": failed with no allocation failing";
        }
        if (ok && !options.mayRecover) {
            return testing::AssertionFailure()
                   << "run " << n + 1 << ": allocation " << n + 1 << " failed but the operation reported success";
        }
    }
    return testing::AssertionFailure() << "still allocating after " << options.maxRuns << " runs";
}

}  // namespace oom
