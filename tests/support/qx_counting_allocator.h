#pragma once
// An allocator for the scene description's allocator hook that counts the
// blocks it holds and refuses every block while asked to.

#include <cstdint>

#include "common/SceneDescription/base/qx_memory_allocator.h"

namespace testsupport {

class CountingAllocator : public QXBA::CMemoryAllocator {
public:
    void* allocate(std::uint32_t size, const char* name, std::uint32_t flags) override {
        if (failing) return nullptr;
        ++live;
        return inner.allocate(size, name, flags);
    }
    void release(void* block) override {
        --live;
        inner.release(block);
    }
    int live = 0;
    bool failing = false;
    QXBA::CMemoryAllocator_QXBA inner;
};

}  // namespace testsupport
