#pragma once
// The QX base library's semaphore: a counting semaphore with a binary guard
// semaphore beside it, and a mirror of the count that changes only while the
// guard is held. Every operation gives 0 on success and -1 on failure, for a
// null record, or for a pair that was never created or is closed.

#include <cstdint>

class CountingSemaphore;

struct QXSemaphore {
    CountingSemaphore* countHandle = nullptr;
    CountingSemaphore* guardHandle = nullptr;
    std::int32_t count = 0;
};

namespace QXBA {

// Both semaphores have the maximum count 0x7FFFFFFF; the guard starts at 1.
// When either cannot be made, neither is kept. The record must not hold an
// open pair.
[[nodiscard]] int createSemaphorePair(QXSemaphore* sem, std::int32_t initialCount);
// Closes both semaphores and clears both handles.
int closeSemaphorePair(QXSemaphore* sem);
[[nodiscard]] int getSemaphoreValue(const QXSemaphore* sem, std::int32_t& out);
// -1, and the count unchanged, when the count is already at its maximum.
int postSemaphore(QXSemaphore* sem);
// A time-out leaves the count unchanged and gives -1.
[[nodiscard]] int timedWaitSemaphore(QXSemaphore* sem, std::uint32_t milliseconds);
[[nodiscard]] int tryWaitSemaphore(QXSemaphore* sem);
// Waits without a time limit.
int waitSemaphore(QXSemaphore* sem);

}  // namespace QXBA
