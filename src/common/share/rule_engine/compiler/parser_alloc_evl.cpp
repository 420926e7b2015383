/*
 * Hands out the scanner's memory from the two block pools of one shared heap, choosing a pool by
 * size when a block is taken and by address when it comes back. s_CreatedOwnMalloc must have
 * published the heap pointer before s_Malloc can give anything, and s_DeleteOwnMalloc takes it
 * away again. s_Realloc and s_Free look for a block's owner first, so an address from neither pool
 * is reported instead of entering a free list.
 */
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/metadata/static_list_allocator.h"

namespace {
constexpr const char* kSource = "src/common/share/rule_engine/parser_alloc_evl";

// The pointer is read by parses (under the parse lock); creation and
// deletion, which may also come from outside that lock, are serialised by
// the state's own lock.
struct HeapState {
    std::atomic<C_ParserMemAlloc*> heap{nullptr};
    std::recursive_mutex lock;
    bool creating = false;
};

// The function-local static is built on first use, so a call made while other statics are still
// being constructed finds a working lock.
HeapState& state() {
    static HeapState heapState;
    return heapState;
}

// The choice goes by size alone. A request of 100 bytes fails when the small pool is used up, even
// while large blocks are free.
C_VCDStaticListAllocator2* poolFor(C_ParserMemAlloc& heap, std::size_t size) {
    if (size <= C_ParserMemAlloc::kSmallSize) return &heap.smallPool();
    if (size <= heap.largePool().itemSize()) return &heap.largePool();
    return nullptr;
}

C_VCDStaticListAllocator2* ownerOf(C_ParserMemAlloc& heap, const void* block) {
    if (heap.smallPool().owns(block)) return &heap.smallPool();
    if (heap.largePool().owns(block)) return &heap.largePool();
    return nullptr;
}

void reportForeign(const void* block) {
    if (traceLogEnabled())
        traceLogPrintf("ParserOwnAlloc::returnBuffer failed for buf 0x%08x\n",
                       static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(block)));
}
}  // namespace

bool C_ParserAllocEvl::s_CreatedOwnMalloc() {
    HeapState& s = state();
    if (s.heap.load(std::memory_order_acquire) != nullptr) return true;
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // The second look under the lock catches a heap another thread has just published. The lock is
    // recursive, so a nested call from the creating thread gets this far; creating then stops it
    // from building a second heap.
    if (s.heap.load(std::memory_order_relaxed) != nullptr || s.creating) return true;
    s.creating = true;
    C_ParserMemAlloc* heap = createTracked<C_ParserMemAlloc>(kSource, __LINE__);
    // A pool that could not get its storage shows another capacity. Such a heap is destroyed as a
    // whole and null is published, so a later call tries again.
    const bool complete = heap != nullptr && heap->smallPool().capacity() == C_ParserMemAlloc::kSmallCount &&
                          heap->largePool().capacity() == C_ParserMemAlloc::kLargeCount;
    if (!complete) {
        destroyTracked(kSource, __LINE__, heap);
        heap = nullptr;
    }
    s.heap.store(heap, std::memory_order_release);
    s.creating = false;
    return complete;
}

void C_ParserAllocEvl::s_DeleteOwnMalloc() {
    HeapState& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // The pointer becomes null before the heap is destroyed, so a later s_Malloc returns null and
    // a later s_Free reports its block.
    destroyTracked(kSource, __LINE__, s.heap.exchange(nullptr));
}

void* C_ParserAllocEvl::s_Malloc(std::size_t size) {
    C_ParserMemAlloc* heap = state().heap;
    if (heap == nullptr) return nullptr;
    C_VCDStaticListAllocator2* pool = poolFor(*heap, size);
    return pool == nullptr ? nullptr : pool->allocate();
}

void* C_ParserAllocEvl::s_Realloc(void* block, std::size_t size) {
    if (block == nullptr) return s_Malloc(size);
    C_ParserMemAlloc* heap = state().heap;
    if (heap == nullptr) return nullptr;
    C_VCDStaticListAllocator2* owner = ownerOf(*heap, block);
    if (owner == nullptr) {
        reportForeign(block);
        return nullptr;
    }
    C_VCDStaticListAllocator2* target = poolFor(*heap, size);
    if (target == owner) return block;
    void* moved = target == nullptr ? nullptr : target->allocate();
    // The length in use is not known, so growing copies the whole old block, while shrinking to 40
    // bytes copies 40.
    if (moved != nullptr) std::memcpy(moved, block, std::min<std::size_t>(owner->itemSize(), size));
    owner->free(block);
    return moved;
}

void C_ParserAllocEvl::s_Free(void* block) {
    if (block == nullptr) return;
    C_ParserMemAlloc* heap = state().heap;
    C_VCDStaticListAllocator2* owner = heap == nullptr ? nullptr : ownerOf(*heap, block);
    if (owner == nullptr) {
        reportForeign(block);
        return;
    }
    owner->free(block);
}

C_ParserAllocEvl::Statistics C_ParserAllocEvl::s_Statistics() {
    Statistics stats{};
    C_ParserMemAlloc* heap = state().heap;
    if (heap == nullptr) return stats;
    stats.created = true;
    const C_VCDStaticListAllocator2& big = heap->largePool();
    const C_VCDStaticListAllocator2& small = heap->smallPool();
    stats.bigFree = big.freeCount();
    stats.bigUsed = big.capacity() - big.freeCount();
    stats.bigMax = big.maxUsed();
    stats.smallFree = small.freeCount();
    stats.smallUsed = small.capacity() - small.freeCount();
    stats.smallMax = small.maxUsed();
    return stats;
}

int C_ParserAllocEvl::s_PrintStatistics(char* text, std::size_t size) {
    static constexpr const char* kTitle = "\nStatistics of C_ParserMemAlloc\n=============================\n\n";
    const Statistics s = s_Statistics();
    if (!s.created) return formatToBuffer(text, size, "%s\tnot created\n", kTitle);
    return formatToBuffer(text, size,
                          "%s\tbig   buffer (free / used / max): %u / %u / %u\n"
                          "\tsmall buffer (free / used / max): %u / %u / %u\n",
                          kTitle, s.bigFree, s.bigUsed, s.bigMax, s.smallFree, s.smallUsed, s.smallMax);
}
