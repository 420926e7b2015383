#pragma once
// Locks of the QX base library: the abstract lock and the mutex built on a
// semaphore pair with count 1. The mutex is not re-entrant: a thread that
// locks it twice waits for itself.

#include "common/SceneDescription/base/qx_semaphore.h"

namespace QXBA {

class CLock {
public:
    virtual ~CLock() = default;
    // False when the lock could not be taken or given back (a lock whose
    // semaphores could not be made).
    virtual bool lock() = 0;
    [[nodiscard]] virtual bool tryLock() = 0;
    virtual bool unlock() = 0;
};

class CMutex : public CLock {
public:
    CMutex();
    ~CMutex() override;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    bool lock() override;
    [[nodiscard]] bool tryLock() override;
    bool unlock() override;

    // False when its semaphore pair could not be created; every operation
    // then fails at once instead of waiting.
    bool isValid() const { return valid_; }
    const QXSemaphore& semaphore() const { return semaphore_; }

private:
    QXSemaphore semaphore_;
    bool valid_;
};

}  // namespace QXBA
