#pragma once
// An arena for the run-time objects of a compiled script: one block, sized
// in advance, filled from the front and freed as a whole. Objects are never
// freed one by one and their destructors never run, so what is placed here
// must own no memory of its own.

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "common/foundation/trace_log.h"

class C_MMgrBase {
public:
    static constexpr std::uint32_t granule = 8;

    explicit C_MMgrBase(std::uint32_t size) : size_(size) {}
    C_MMgrBase(const C_MMgrBase&) = delete;
    C_MMgrBase& operator=(const C_MMgrBase&) = delete;
    virtual ~C_MMgrBase();

    // The bytes an object of class T takes in an arena; the counting pass
    // adds these up.
    template <typename T>
    static constexpr std::uint32_t objectBytes() {
        return static_cast<std::uint32_t>((sizeof(T) + granule - 1) / granule * granule);
    }

    // Takes the block: 1 on success, 0 for a size of 0 or a failed
    // allocation (each with its message). A second call keeps the block.
    [[nodiscard]] int allocate();

    // T constructed in place with args, or null (after the message) when the
    // block is missing or T does not fit.
    template <typename T, typename... Args>
    T* create(Args&&... args) {
        static_assert(alignof(T) <= granule, "arena objects are placed on 8-byte boundaries");
        void* place = take(objectBytes<T>(), "common/share/evtmgr/memory_arena.h", __LINE__);
        return place == nullptr ? nullptr : ::new (place) T(std::forward<Args>(args)...);
    }

    std::uint8_t* block() const { return block_; }
    std::uint32_t used() const { return used_; }
    std::uint32_t size() const { return size_; }

protected:
    // Room for bytes at next, or null after the message naming the
    // factory's source and line.
    void* take(std::uint32_t bytes, const char* source, int line);

private:
    std::uint8_t* block_ = nullptr;
    std::uint8_t* next_ = nullptr;
    std::uint32_t used_ = 0;
    std::uint32_t size_;
};

// The compiler's arenas for conditions and number nodes.
class C_MMgrConditions : public C_MMgrBase {
public:
    using C_MMgrBase::C_MMgrBase;
};
