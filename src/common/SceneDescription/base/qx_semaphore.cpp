/*
 * Pairs a counting semaphore, which does the waiting, with a guard that protects a readable mirror
 * of the count. Operations take or give the counter first and then adjust the mirror under the
 * guard, so a thread blocked on the counter does not hold the guard.
 */
#include "common/SceneDescription/base/qx_semaphore.h"

#include "common/foundation/counting_semaphore.h"

namespace QXBA {

namespace {

bool isOpen(const QXSemaphore* sem) {
    return sem != nullptr && sem->countHandle != nullptr && sem->guardHandle != nullptr;
}

void adjustCount(QXSemaphore* sem, std::int32_t delta) {
    sem->guardHandle->acquire();
    sem->count += delta;
    sem->guardHandle->release();
}

}  // namespace

int createSemaphorePair(QXSemaphore* sem, std::int32_t initialCount) {
    if (sem == nullptr) return -1;
    CountingSemaphore* counter = CountingSemaphore::create(initialCount);
    CountingSemaphore* guard = CountingSemaphore::create(1);
    // Both or neither: a half-made pair is given back and the handles are nulled, so later
    // operations fail at isOpen.
    if (counter == nullptr || guard == nullptr) {
        CountingSemaphore::destroy(counter);
        CountingSemaphore::destroy(guard);
        sem->countHandle = nullptr;
        sem->guardHandle = nullptr;
        sem->count = 0;
        return -1;
    }
    sem->countHandle = counter;
    sem->guardHandle = guard;
    sem->count = initialCount;
    return 0;
}

// A second close finds both handles null and gives -1. The mirror keeps its last value.
int closeSemaphorePair(QXSemaphore* sem) {
    if (sem == nullptr || (sem->countHandle == nullptr && sem->guardHandle == nullptr)) return -1;
    CountingSemaphore::destroy(sem->countHandle);
    CountingSemaphore::destroy(sem->guardHandle);
    sem->countHandle = nullptr;
    sem->guardHandle = nullptr;
    return 0;
}

int getSemaphoreValue(const QXSemaphore* sem, std::int32_t& out) {
    if (!isOpen(sem)) return -1;
    sem->guardHandle->acquire();
    out = sem->count;
    sem->guardHandle->release();
    return 0;
}

int postSemaphore(QXSemaphore* sem) {
    if (!isOpen(sem)) return -1;
    // The mirror is raised after the counter has accepted the release, so a refused post leaves it
    // alone. It can trail the counter briefly.
    if (!sem->countHandle->release()) return -1;
    adjustCount(sem, +1);
    return 0;
}

int timedWaitSemaphore(QXSemaphore* sem, std::uint32_t milliseconds) {
    if (!isOpen(sem)) return -1;
    if (!sem->countHandle->tryAcquireFor(milliseconds)) return -1;
    adjustCount(sem, -1);
    return 0;
}

int tryWaitSemaphore(QXSemaphore* sem) { return timedWaitSemaphore(sem, 0); }

int waitSemaphore(QXSemaphore* sem) {
    // A pair that was never created is reported instead of waited on forever.
    if (!isOpen(sem)) return -1;
    sem->countHandle->acquire();
    adjustCount(sem, -1);
    return 0;
}

}  // namespace QXBA
