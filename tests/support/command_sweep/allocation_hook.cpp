// Linked into the sweeps' copy of the gunwale command (gunwale_allocation_sweep):
// before main runs, GUNWALE_FAIL_ALLOCATION ("once N" or "from N") makes the
// tracked allocation after N successful ones fail, alone or with every later
// one; at exit, the numbers of tracked allocations made and failed go to the
// file GUNWALE_ALLOCATION_COUNTS names, as "allocations A failures F\n".
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/foundation/tracked_memory.h"
#include "common/foundation/tracked_memory_testing.h"

namespace {

class AllocationHook {
public:
    AllocationHook() {
        trackedAllocHook::reset();
        const char* request = std::getenv("GUNWALE_FAIL_ALLOCATION");
        if (request == nullptr) return;
        char mode[8] = {};
        long long successes = -1;
        if (std::sscanf(request, "%7s %lld", mode, &successes) != 2 || successes < 0) return;
        if (std::strcmp(mode, "once") == 0) trackedAllocHook::failOnce(successes);
        if (std::strcmp(mode, "from") == 0) trackedAllocHook::failAfter(successes);
    }
    ~AllocationHook() {
        const char* path = std::getenv("GUNWALE_ALLOCATION_COUNTS");
        if (path == nullptr) return;
        if (std::FILE* file = std::fopen(path, "w")) {
            const trackedAllocHook::Counts counts = trackedAllocHook::counts();
            std::fprintf(file, "allocations %" PRIu64 " failures %" PRIu64 "\n", counts.allocations, counts.failures);
            std::fclose(file);
        }
    }
};

AllocationHook g_hook;

}  // namespace
