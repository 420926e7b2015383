/*
 * Allocates the arena's single block and hands out room by moving a pointer forward; until
 * allocate has succeeded, take returns null.
 */
#include "common/share/evtmgr/memory_arena.h"

#include "common/foundation/tracked_memory.h"

namespace {
constexpr const char* kSource = "common/share/evtmgr/memory_arena.cpp";
}

C_MMgrBase::~C_MMgrBase() {
    if (block_ != nullptr) trackedFree(kSource, __LINE__, block_);
}

int C_MMgrBase::allocate() {
    if (size_ == 0) {
        if (traceLogEnabled()) traceLogPrintf("WARNING: memory size is null!\n");
        return 0;
    }
    // Resetting next_ and used_ on a repeat call would place new objects over existing ones.
    if (block_ != nullptr) return 1;
    block_ = static_cast<std::uint8_t*>(trackedAlloc(kSource, __LINE__, size_, granule));
    if (block_ == nullptr) {
        if (traceLogEnabled()) traceLogPrintf("memory allocation error in file %s and line %d\n", kSource, __LINE__);
        return 0;
    }
    next_ = block_;
    used_ = 0;
    return 1;
}

void* C_MMgrBase::take(std::uint32_t bytes, const char* source, int line) {
    // used_ never exceeds size_, so this subtraction cannot wrap, whereas used_ + bytes could.
    if (block_ == nullptr || bytes > size_ - used_) {
        if (traceLogEnabled()) traceLogPrintf("memory allocation error in file %s and line %d\n", source, line);
        return nullptr;
    }
    void* place = next_;
    next_ += bytes;
    used_ += bytes;
    return place;
}
