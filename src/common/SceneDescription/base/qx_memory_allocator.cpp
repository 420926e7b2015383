#include "common/SceneDescription/base/qx_memory_allocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

namespace QXBA {

namespace {
// Null stands for the default allocator, which the load function may not
// have built yet.
std::atomic<CMemoryAllocator*> g_allocator{nullptr};
}  // namespace

void* CMemoryAllocator_QXBA::allocate(std::uint32_t size, const char*, std::uint32_t) {
    std::size_t rounded = (std::size_t{size} + (alignment - 1)) & ~std::size_t{alignment - 1};
    if (rounded == 0) rounded = alignment;
    return std::aligned_alloc(alignment, rounded);
}

void CMemoryAllocator_QXBA::release(void* block) { std::free(block); }

GlobalObject<CMutex>& qxAllocatorLockObject() {
    static GlobalObject<CMutex> object;
    return object;
}

CMutex& qxAllocatorLock() { return qxAllocatorLockObject().get(); }

GlobalObject<CMemoryAllocator_QXBA>& qxDefaultAllocatorObject() {
    static GlobalObject<CMemoryAllocator_QXBA> object;
    return object;
}

CMemoryAllocator_QXBA& qxDefaultAllocator() { return qxDefaultAllocatorObject().get(); }

void setQXAllocator(CMemoryAllocator* allocator) { g_allocator.store(allocator); }

CMemoryAllocator& qxAllocator() {
    CMemoryAllocator* allocator = g_allocator.load();
    return allocator != nullptr ? *allocator : qxDefaultAllocator();
}

void* qxAlloc(std::uint32_t size, const char* name, std::uint32_t flags) {
    CMutex& lock = qxAllocatorLock();
    if (!lock.lock()) return nullptr;
    void* block = qxAllocator().allocate(size, name, flags);
    lock.unlock();
    return block;
}

void qxFree(void* block) {
    CMutex& lock = qxAllocatorLock();
    // A lock whose semaphores could not be made must not keep the block from
    // going back.
    bool locked = lock.lock();
    qxAllocator().release(block);
    if (locked) lock.unlock();
}

}  // namespace QXBA
