#include "common/foundation/counting_semaphore.h"

#include "common/foundation/tracked_memory.h"

#include <chrono>
#include <new>

namespace {
constexpr const char* source = "src/common/foundation/counting_semaphore";
}

CountingSemaphore::CountingSemaphore(std::int32_t initialCount) : semaphore_(initialCount), units_(initialCount) {}

CountingSemaphore* CountingSemaphore::create(std::int32_t initialCount) {
    if (initialCount < 0) return nullptr;
    void* block = trackedAlloc(source, __LINE__, sizeof(CountingSemaphore), alignof(CountingSemaphore));
    if (block == nullptr) return nullptr;
    return new (block) CountingSemaphore(initialCount);
}

void CountingSemaphore::destroy(CountingSemaphore* semaphore) {
    if (semaphore == nullptr) return;
    semaphore->~CountingSemaphore();
    trackedFree(source, __LINE__, semaphore);
}

void CountingSemaphore::acquire() {
    semaphore_.acquire();
    units_.fetch_sub(1);
}

bool CountingSemaphore::tryAcquire() {
    if (!semaphore_.try_acquire()) return false;
    units_.fetch_sub(1);
    return true;
}

bool CountingSemaphore::tryAcquireFor(std::uint32_t milliseconds) {
    if (milliseconds == 0) return tryAcquire();
    if (!semaphore_.try_acquire_for(std::chrono::milliseconds(milliseconds))) return false;
    units_.fetch_sub(1);
    return true;
}

bool CountingSemaphore::release() {
    std::int64_t units = units_.load();
    do {
        if (units >= maxCount) return false;
    } while (!units_.compare_exchange_weak(units, units + 1));
    semaphore_.release();
    return true;
}
