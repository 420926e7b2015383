#include "common/foundation/tracked_memory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/foundation/tracked_memory_testing.h"

namespace {
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_failures{0};
std::atomic<std::uint64_t> g_frees{0};
std::atomic<std::uint64_t> g_failedEver{0};
// Allocations still allowed before failing; negative: never fail.
std::atomic<std::int64_t> g_budget{-1};
std::atomic<bool> g_failOnce{false};

struct CallRecord {
    std::atomic<const char*> source{nullptr};
    std::atomic<int> line{0};
    std::atomic<std::size_t> size{0};
    std::atomic<std::size_t> alignment{0};

    void store(const char* s, int l, std::size_t n, std::size_t a) {
        source.store(s, std::memory_order_relaxed);
        line.store(l, std::memory_order_relaxed);
        size.store(n, std::memory_order_relaxed);
        alignment.store(a, std::memory_order_relaxed);
    }
    trackedAllocHook::Call load() const {
        return {source.load(), line.load(), size.load(), alignment.load()};
    }
};
CallRecord g_lastAlloc;
CallRecord g_lastFree;

// aligned_alloc wants a size that is a multiple of the alignment.
void* allocateAligned(std::size_t size, std::size_t alignment) {
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    if (size > SIZE_MAX - (alignment - 1)) return nullptr;
    return std::aligned_alloc(alignment, (size + alignment - 1) & ~(alignment - 1));
}

bool shouldFail() {
    std::int64_t budget = g_budget.load(std::memory_order_relaxed);
    while (budget >= 0) {
        if (budget == 0) {
            if (g_failOnce.exchange(false)) g_budget.store(-1);
            return true;
        }
        if (g_budget.compare_exchange_weak(budget, budget - 1)) return false;
    }
    return false;
}

void* allocateTracked(const char* source, int line, std::size_t size, std::size_t alignment, bool zeroed) {
    g_lastAlloc.store(source, line, size, alignment);
    if ((alignment & (alignment - 1)) != 0 || shouldFail()) {
        g_failures.fetch_add(1, std::memory_order_relaxed);
        g_failedEver.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    void* block = nullptr;
    if (zeroed && alignment <= alignof(std::max_align_t)) {
        block = std::calloc(size == 0 ? 1 : size, 1);
    } else {
        block = allocateAligned(size, alignment);
        if (zeroed && block != nullptr) std::memset(block, 0, size);
    }
    if (block == nullptr) {
        g_failures.fetch_add(1, std::memory_order_relaxed);
        g_failedEver.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}
}  // namespace

void* trackedAlloc(const char* source, int line, std::size_t size, std::size_t alignment) {
    return allocateTracked(source, line, size, alignment, false);
}

void* trackedAllocZeroed(const char* source, int line, std::size_t size, std::size_t alignment) {
    return allocateTracked(source, line, size, alignment, true);
}

std::uint64_t trackedAllocFailures() { return g_failedEver.load(std::memory_order_relaxed); }

void trackedFree(const char* source, int line, void* block) {
    if (block == nullptr) return;
    g_lastFree.store(source, line, 0, 0);
    g_frees.fetch_add(1, std::memory_order_relaxed);
    std::free(block);
}

void* HeapBuffer::allocate(std::uint32_t size) {
    if (size > size_ - used_) return nullptr;
    void* piece = block_ + used_;
    used_ += size;
    return piece;
}

namespace trackedAllocHook {
Counts counts() {
    return {g_allocations.load(), g_failures.load(), g_frees.load()};
}

Call lastAlloc() {
    return g_lastAlloc.load();
}

Call lastFree() {
    return g_lastFree.load();
}

void reset() {
    g_allocations = 0;
    g_failures = 0;
    g_frees = 0;
    g_failOnce = false;
    g_budget = -1;
    g_lastAlloc.store(nullptr, 0, 0, 0);
    g_lastFree.store(nullptr, 0, 0, 0);
}

void failAfter(std::int64_t successes) {
    g_failOnce = false;
    g_budget = successes < 0 ? -1 : successes;
}

void failOnce(std::int64_t successes) {
    g_failOnce = true;
    g_budget = successes < 0 ? -1 : successes;
}
}  // namespace trackedAllocHook
