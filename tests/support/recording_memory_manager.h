#pragma once
// A MemoryManager for tests: hands out heap blocks, records the sizes asked
// for and the releases, can be told to fail, and frees what is left when it
// goes.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/foundation/tracked_memory.h"

namespace testsupport {

class RecordingManager : public MemoryManager {
public:
    RecordingManager() = default;
    RecordingManager(const RecordingManager&) = delete;
    RecordingManager& operator=(const RecordingManager&) = delete;
    ~RecordingManager() {
        for (void* b : live_) std::free(b);
    }
    void* allocate(std::uint32_t size) override {
        if (failing) return nullptr;
        sizes.push_back(size);
        void* b = std::malloc(size);
        live_.push_back(b);
        return b;
    }
    void release(void* block) override {
        ++releases;
        std::erase(live_, block);
        std::free(block);
    }
    bool failing = false;
    int releases = 0;
    std::vector<std::uint32_t> sizes;

private:
    std::vector<void*> live_;
};

}  // namespace testsupport
