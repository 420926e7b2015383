#include "common/foundation/counting_semaphore.h"

#include "common/foundation/tracked_memory.h"

#include <chrono>
#include <new>

namespace {
constexpr const char* source = "src/common/foundation/counting_semaphore";
}

CountingSemaphore::CountingSemaphore(std::int32_t initialCount) : count_(initialCount) {}

CountingSemaphore* CountingSemaphore::create(std::int32_t initialCount) {
    if (initialCount < 0) return nullptr;
    return createTracked<CountingSemaphore>(source, __LINE__, initialCount);
}

void CountingSemaphore::destroy(CountingSemaphore* semaphore) {
    destroyTracked(source, __LINE__, semaphore);
}

void CountingSemaphore::acquire() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

bool CountingSemaphore::tryAcquire() {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return false;
    --count_;
    return true;
}

bool CountingSemaphore::tryAcquireFor(std::uint32_t milliseconds) {
    std::unique_lock lock(mutex_);
    if (!available_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return count_ > 0; }))
        return false;
    --count_;
    return true;
}

bool CountingSemaphore::release() {
    {
        std::lock_guard lock(mutex_);
        if (count_ >= maxCount) return false;
        ++count_;
    }
    available_.notify_one();
    return true;
}
