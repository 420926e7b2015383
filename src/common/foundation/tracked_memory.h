#pragma once
// The one seam through which the analytics code takes and gives back heap
// memory. Every call names the caller's source file and line.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// Gives a block aligned to `alignment` (0 means the default of malloc), or
// null when memory runs out or the alignment is not a power of two.
void* trackedAlloc(const char* source, int line, std::size_t size, std::size_t alignment);
void trackedFree(const char* source, int line, void* block);
// The calls of trackedAlloc that gave no block since the program started:
// a caller that failed can tell whether memory ran out meanwhile.
std::uint64_t trackedAllocFailures();

// An object in tracked memory: null when the allocation fails. T's
// constructor must not throw.
template <typename T, typename... Args>
T* createTracked(const char* source, int line, Args&&... args) {
    void* block = trackedAlloc(source, line, sizeof(T), alignof(T));
    return block == nullptr ? nullptr : ::new (block) T(std::forward<Args>(args)...);
}

template <typename T>
void destroyTracked(const char* source, int line, T* object) {
    if (object == nullptr) return;
    object->~T();
    trackedFree(source, line, object);
}

// An allocator object: a Managed smart string records its manager in its
// block and gives the block back to it.
class MemoryManager {
public:
    virtual void* allocate(std::uint32_t size) = 0;
    virtual void release(void* block) = 0;

protected:
    ~MemoryManager() = default;
};

// Bump allocator over one caller-owned block; release does nothing.
class HeapBuffer : public MemoryManager {
public:
    HeapBuffer(std::uint8_t* block, std::uint32_t size, std::uint32_t used)
        : block_(block), size_(size), used_(used) {}
    HeapBuffer(const HeapBuffer&) = delete;
    HeapBuffer& operator=(const HeapBuffer&) = delete;
    ~HeapBuffer() { used_ = 0; }

    void* allocate(std::uint32_t size) override;
    void release(void*) override {}

    std::uint8_t* block() const { return block_; }
    std::uint32_t size() const { return size_; }
    std::uint32_t used() const { return used_; }

private:
    std::uint8_t* block_;
    std::uint32_t size_;
    std::uint32_t used_;
};

// Test hook: counts allocations and fails them on demand.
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

// Fails allocations for the lifetime of the guard (tests).
class TrackedAllocFailure {
public:
    explicit TrackedAllocFailure(std::int64_t successes = 0) { trackedAllocHook::failAfter(successes); }
    ~TrackedAllocFailure() { trackedAllocHook::failAfter(-1); }
    TrackedAllocFailure(const TrackedAllocFailure&) = delete;
    TrackedAllocFailure& operator=(const TrackedAllocFailure&) = delete;
};
