#pragma once
// The one seam through which the analytics code takes and gives back heap
// memory. Every call names the caller's source file and line. Tests count
// and fail allocations (common/foundation/tracked_memory_testing.h).

#include <cstddef>
#include <cstdint>
#include <new>

// Gives a block aligned to `alignment` (0 means the default of malloc), or
// null when memory runs out or the alignment is not a power of two.
void* trackedAlloc(const char* source, int line, std::size_t size, std::size_t alignment);
// As trackedAlloc, with every byte of the block zero. A large block comes
// as fresh pages, which cost nothing until they are first touched.
void* trackedAllocZeroed(const char* source, int line, std::size_t size, std::size_t alignment);
void trackedFree(const char* source, int line, void* block);
// The calls of trackedAlloc that gave no block since the program started:
// a caller that failed can tell whether memory ran out meanwhile.
std::uint64_t trackedAllocFailures();

// An object in tracked memory: null when the allocation fails. T's
// constructor must not throw. The cast is std::forward without <utility>.
template <typename T, typename... Args>
T* createTracked(const char* source, int line, Args&&... args) {
    void* block = trackedAlloc(source, line, sizeof(T), alignof(T));
    return block == nullptr ? nullptr : ::new (block) T(static_cast<Args&&>(args)...);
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
