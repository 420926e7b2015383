#include "common/SceneDescription/base/qx_mutex.h"

#include "common/foundation/tracked_memory_testing.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace QXBA;

std::int32_t valueOf(const CMutex& mutex) {
    std::int32_t v = -99;
    EXPECT_EQ(getSemaphoreValue(&mutex.semaphore(), v), 0);
    return v;
}

TEST(QXMutex, StartsFreeWithCountOne) {
    CMutex mutex;
    ASSERT_TRUE(mutex.isValid());
    EXPECT_EQ(valueOf(mutex), 1);
    EXPECT_TRUE(mutex.lock());
    EXPECT_EQ(valueOf(mutex), 0);
    EXPECT_FALSE(mutex.tryLock());  // not re-entrant
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(mutex.tryLock());
    EXPECT_TRUE(mutex.unlock());
    EXPECT_EQ(valueOf(mutex), 1);
}

TEST(QXMutex, ExcludesOtherThreads) {
    CMutex mutex;
    ASSERT_TRUE(mutex.isValid());
    long shared = 0;
    constexpr int threads = 4, rounds = 5000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                mutex.lock();
                long seen = shared;
                std::this_thread::yield();
                shared = seen + 1;
                mutex.unlock();
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(shared, long{threads} * rounds);
}

TEST(QXMutex, WithoutSemaphoresEveryOperationFailsAtOnce) {
    trackedAllocHook::reset();
    std::unique_ptr<CMutex> mutex;
    {
        TrackedAllocFailure failing(1);  // the guard cannot be made
        mutex = std::make_unique<CMutex>();
    }
    EXPECT_FALSE(mutex->isValid());
    EXPECT_FALSE(mutex->lock());
    EXPECT_FALSE(mutex->tryLock());
    EXPECT_FALSE(mutex->unlock());
    mutex.reset();
    auto counts = trackedAllocHook::counts();
    EXPECT_EQ(counts.allocations, counts.frees);
    trackedAllocHook::reset();
}

TEST(QXMutex, DeletedThroughTheLockInterfaceClosesItsSemaphores) {
    trackedAllocHook::reset();
    std::unique_ptr<CLock> lock = std::make_unique<CMutex>();
    EXPECT_TRUE(lock->lock());
    EXPECT_TRUE(lock->unlock());
    lock.reset();
    auto counts = trackedAllocHook::counts();
    EXPECT_EQ(counts.allocations, 2u);
    EXPECT_EQ(counts.frees, 2u);
    trackedAllocHook::reset();
}

}  // namespace
