/*
 * Exercises the scoped guard with a counting mutex, the real recursive mutex across two threads,
 * and the do-nothing lock functions. A replaced nothrow operator new, steered by one flag, lets
 * createMutex fail on demand. The replacement holds for the whole test program, so the flag must
 * be off except around the call under test.
 */
#include "common/foundation/lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <new>

namespace {

bool g_failNothrowNew = false;

}  // namespace

// Lets the tests make createMutex's allocation fail.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_failNothrowNew) return nullptr;
    try {
        // Goes through the ordinary operator new, so the memory still fits the matching delete;
        // its exception becomes the null that nothrow callers expect.
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

class CountingMutex : public lock::MutexI {
public:
    void lock() override { ++locks; }
    void unlock() override { ++unlocks; }
    int locks = 0;
    int unlocks = 0;
};

TEST(ScopedLock, LocksOnceAndUnlocksOnce) {
    struct Case {
        const char* name;
        bool early;
    };
    for (const Case& c : {Case{"scope end", false}, Case{"early unlock", true}}) {
        SCOPED_TRACE(c.name);
        CountingMutex mutex;
        {
            lock::ScopedLock guard(&mutex);
            EXPECT_EQ(mutex.locks, 1);
            if (c.early) {
                guard.unlock();
                EXPECT_EQ(mutex.unlocks, 1);
                // A second unlock, and the destructor after it, must leave the mutex alone.
                guard.unlock();
            }
        }
        EXPECT_EQ(mutex.locks, 1);
        EXPECT_EQ(mutex.unlocks, 1);
    }
}

TEST(ScopedLock, NullMutexIsAllowed) {
    lock::ScopedLock guard(nullptr);
    guard.unlock();
}

TEST(Mutex, ReentrantAndFreeAfterBalancedUnlocks) {
    lock::MutexI* mutex = createMutex();
    ASSERT_NE(mutex, nullptr);
    mutex->lock();
    mutex->lock();
    mutex->unlock();
    auto other = std::async(std::launch::async, [mutex] {
        lock::ScopedLock guard(mutex);
        return true;
    });
    // Still owned once: the other thread waits.
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Must come before get: the other thread still waits for this unlock, and get would block
    // forever.
    mutex->unlock();
    EXPECT_TRUE(other.get());
    deleteMutex(mutex);
}

TEST(Mutex, CreateGivesNullWhenAllocationFails) {
    g_failNothrowNew = true;
    lock::MutexI* mutex = createMutex();
    g_failNothrowNew = false;
    EXPECT_EQ(mutex, nullptr);
    // The null from a failed create may be handed straight to deleteMutex.
    deleteMutex(nullptr);
}

TEST(NoLock, DoesNothing) {
    int argument = 7;
    EXPECT_EQ(noLockEnter(&argument), 0);
    noLockLeave(&argument);
    EXPECT_EQ(argument, 7);
}

}  // namespace
