#pragma once
// The lock family: a re-entrant mutex behind a two-operation interface, a
// scoped guard, a heap factory pair and a do-nothing pair for code paths
// that need the shape of a lock but no locking.

#include <mutex>

namespace lock {

class MutexI {
public:
    // Blocks until the calling thread owns the mutex (no time-out).
    virtual void lock() = 0;
    // Gives up one level of ownership.
    virtual void unlock() = 0;

protected:
    // Not deleted through the interface: owners delete the concrete type.
    ~MutexI() = default;
};

// Re-entrant: the owner may lock again and releases the mutex with as many
// unlocks as locks.
class Mutex final : public MutexI {
public:
    Mutex() = default;
    ~Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() override { mutex_.lock(); }
    void unlock() override { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds the mutex (which may be null) until unlock or the end of its scope,
// and releases it exactly once.
class ScopedLock {
public:
    explicit ScopedLock(MutexI* mutex) : locked_(true), mutex_(mutex) {
        if (mutex_ != nullptr) mutex_->lock();
    }
    ~ScopedLock() { unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    void unlock() {
        if (!locked_) return;
        if (mutex_ != nullptr) mutex_->unlock();
        locked_ = false;
    }

private:
    bool locked_;
    MutexI* mutex_;
};

}  // namespace lock

// A new heap mutex, or null when none can be made.
lock::MutexI* createMutex();
// Destroys a mutex made by createMutex; null is ignored.
void deleteMutex(lock::MutexI* mutex);

int noLockEnter(void* lockArgument);
void noLockLeave(void* lockArgument);
