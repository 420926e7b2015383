#pragma once
// Memory of the QX base library: the abstract allocator, the default one
// (64-byte aligned blocks from the C runtime), and the process-wide hook
// through which every allocation of the library passes under one lock, so
// an allocator need not be thread-safe itself.

#include "common/SceneDescription/base/qx_mutex.h"
#include "common/foundation/global_object.h"

#include <cstdint>

namespace QXBA {

class CMemoryAllocator {
public:
    virtual ~CMemoryAllocator() = default;
    // `name` is the caller's source path, " : line " and the line number.
    virtual void* allocate(std::uint32_t size, const char* name, std::uint32_t flags) = 0;
    virtual void release(void* block) = 0;
};

class CMemoryAllocator_QXBA final : public CMemoryAllocator {
public:
    static constexpr std::uint32_t alignment = 64;

    // A block of size rounded up to 64 bytes (at least 64), aligned to 64;
    // name and flags are not used. Null when no memory is left.
    void* allocate(std::uint32_t size, const char* name, std::uint32_t flags) override;
    void release(void* block) override;
};

// Program-wide objects, built by the library's load function (or at first use).
CMutex& qxAllocatorLock();
GlobalObject<CMutex>& qxAllocatorLockObject();
CMemoryAllocator_QXBA& qxDefaultAllocator();
GlobalObject<CMemoryAllocator_QXBA>& qxDefaultAllocatorObject();

// Replaces the allocator behind the hook (no lock: for start-up); null
// returns to the default allocator.
void setQXAllocator(CMemoryAllocator* allocator);
CMemoryAllocator& qxAllocator();

// The current allocator's allocate under the allocator lock; null when it
// gives null or when the lock cannot be taken.
void* qxAlloc(std::uint32_t size, const char* name, std::uint32_t flags);
// The current allocator's release under the allocator lock.
void qxFree(void* block);

}  // namespace QXBA
