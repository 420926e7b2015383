#pragma once
// A counting semaphore with a maximum count of 0x7FFFFFFF, made on the
// tracked heap by a factory that reports a failed creation with null.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "common/foundation/tracked_memory.h"

class CountingSemaphore {
public:
    static constexpr std::int32_t maxCount = 0x7FFFFFFF;

    // Null when the initial count lies outside 0..maxCount or no memory is left.
    static CountingSemaphore* create(std::int32_t initialCount);
    // Null is ignored.
    static void destroy(CountingSemaphore* semaphore);

    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;

    // Waits without a time limit.
    void acquire();
    [[nodiscard]] bool tryAcquire();
    [[nodiscard]] bool tryAcquireFor(std::uint32_t milliseconds);
    // False, and nothing released, when the count would pass maxCount.
    bool release();

private:
    template <typename T, typename... Args>
    friend T* createTracked(const char*, int, Args&&...);
    template <typename T>
    friend void destroyTracked(const char*, int, T*);

    explicit CountingSemaphore(std::int32_t initialCount);
    ~CountingSemaphore() = default;

    // A mutex and condition variable rather than std::counting_semaphore,
    // whose implementation in the toolchain's library can miss a wake-up
    // under contention and leave a waiter asleep for good.
    std::mutex mutex_;
    std::condition_variable available_;
    std::int32_t count_;
};
