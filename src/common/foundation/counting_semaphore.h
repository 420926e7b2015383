#pragma once
// A counting semaphore with a maximum count of 0x7FFFFFFF, made on the
// tracked heap by a factory that reports a failed creation with null.

#include <atomic>
#include <cstdint>
#include <semaphore>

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
    bool tryAcquire();
    bool tryAcquireFor(std::uint32_t milliseconds);
    // False, and nothing released, when the count would pass maxCount.
    bool release();

private:
    explicit CountingSemaphore(std::int32_t initialCount);
    ~CountingSemaphore() = default;

    std::counting_semaphore<maxCount> semaphore_;
    // Released minus acquired units. It rises before a release reaches the
    // semaphore and falls after an acquire, so it never lies below the
    // semaphore's own counter and bounds it by maxCount.
    std::atomic<std::int64_t> units_;
};
