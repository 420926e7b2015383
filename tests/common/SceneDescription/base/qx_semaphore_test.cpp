#include "common/SceneDescription/base/qx_semaphore.h"

#include "common/foundation/tracked_memory_testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace QXBA;

std::int32_t valueOf(const QXSemaphore& sem) {
    std::int32_t v = -99;
    EXPECT_EQ(getSemaphoreValue(&sem, v), 0);
    return v;
}

// A pair that is closed at the end of the test whatever happened.
struct Pair : QXSemaphore {
    ~Pair() { closeSemaphorePair(this); }
};

TEST(QXSemaphore, NullRecordFailsEveryOperation) {
    std::int32_t v = 5;
    EXPECT_EQ(createSemaphorePair(nullptr, 1), -1);
    EXPECT_EQ(closeSemaphorePair(nullptr), -1);
    EXPECT_EQ(getSemaphoreValue(nullptr, v), -1);
    EXPECT_EQ(postSemaphore(nullptr), -1);
    EXPECT_EQ(timedWaitSemaphore(nullptr, 10), -1);
    EXPECT_EQ(tryWaitSemaphore(nullptr), -1);
    EXPECT_EQ(waitSemaphore(nullptr), -1);
    EXPECT_EQ(v, 5);
}

TEST(QXSemaphore, WaitsAndPostsKeepTheMirroredCount) {
    Pair sem;
    ASSERT_EQ(createSemaphorePair(&sem, 3), 0);
    EXPECT_EQ(valueOf(sem), 3);
    EXPECT_EQ(waitSemaphore(&sem), 0);
    EXPECT_EQ(tryWaitSemaphore(&sem), 0);
    EXPECT_EQ(timedWaitSemaphore(&sem, 1000), 0);
    EXPECT_EQ(valueOf(sem), 0);
    EXPECT_EQ(tryWaitSemaphore(&sem), -1);
    EXPECT_EQ(valueOf(sem), 0);
    EXPECT_EQ(postSemaphore(&sem), 0);
    EXPECT_EQ(postSemaphore(&sem), 0);
    EXPECT_EQ(valueOf(sem), 2);
}

TEST(QXSemaphore, TimeOutLeavesTheCountAlone) {
    Pair sem;
    ASSERT_EQ(createSemaphorePair(&sem, 0), 0);
    EXPECT_EQ(timedWaitSemaphore(&sem, 10), -1);
    EXPECT_EQ(valueOf(sem), 0);
}

TEST(QXSemaphore, PostAtTheMaximumFails) {
    Pair sem;
    ASSERT_EQ(createSemaphorePair(&sem, 0x7FFFFFFF), 0);
    EXPECT_EQ(postSemaphore(&sem), -1);
    EXPECT_EQ(valueOf(sem), 0x7FFFFFFF);
}

TEST(QXSemaphore, FailedCreationKeepsNothing) {
    struct Case {
        const char* what;
        std::int32_t initial;
        std::int64_t successes;  // allocations allowed before failing; -1: none fail
    };
    const Case cases[] = {
        {"negative count", -1, -1},
        {"first semaphore", 1, 0},
        {"guard", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trackedAllocHook::reset();
        trackedAllocHook::failAfter(c.successes);
        Pair sem;
        EXPECT_EQ(createSemaphorePair(&sem, c.initial), -1);
        trackedAllocHook::failAfter(-1);
        EXPECT_EQ(sem.countHandle, nullptr);
        EXPECT_EQ(sem.guardHandle, nullptr);
        auto counts = trackedAllocHook::counts();
        EXPECT_EQ(counts.allocations, counts.frees);
        // Reported, not waited on forever.
        EXPECT_EQ(waitSemaphore(&sem), -1);
        EXPECT_EQ(postSemaphore(&sem), -1);
        std::int32_t v = 0;
        EXPECT_EQ(getSemaphoreValue(&sem, v), -1);
    }
    trackedAllocHook::reset();
}

TEST(QXSemaphore, CloseClearsBothHandlesOnce) {
    trackedAllocHook::reset();
    Pair sem;
    ASSERT_EQ(createSemaphorePair(&sem, 1), 0);
    EXPECT_EQ(closeSemaphorePair(&sem), 0);
    EXPECT_EQ(sem.countHandle, nullptr);
    EXPECT_EQ(sem.guardHandle, nullptr);
    EXPECT_EQ(trackedAllocHook::counts().frees, 2u);
    EXPECT_EQ(closeSemaphorePair(&sem), -1);
    EXPECT_EQ(tryWaitSemaphore(&sem), -1);
}

TEST(QXSemaphore, WaitReturnsWhenAnotherThreadPosts) {
    Pair sem;
    ASSERT_EQ(createSemaphorePair(&sem, 0), 0);
    std::atomic<int> result{1};
    std::thread waiter([&] { result = waitSemaphore(&sem); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(postSemaphore(&sem), 0);
    waiter.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(valueOf(sem), 0);

    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        postSemaphore(&sem);
    });
    EXPECT_EQ(timedWaitSemaphore(&sem, 60000), 0);
    poster.join();
    EXPECT_EQ(valueOf(sem), 0);
}

TEST(QXSemaphore, CountStaysExactUnderConcurrentUse) {
    Pair sem;
    ASSERT_EQ(createSemaphorePair(&sem, 0), 0);
    constexpr int threads = 4, rounds = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                postSemaphore(&sem);
                postSemaphore(&sem);
                waitSemaphore(&sem);
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(valueOf(sem), threads * rounds);
}

}  // namespace
