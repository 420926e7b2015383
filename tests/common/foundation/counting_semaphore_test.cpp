#include "common/foundation/counting_semaphore.h"

#include "common/foundation/tracked_memory_testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

struct Destroy {
    void operator()(CountingSemaphore* s) const { CountingSemaphore::destroy(s); }
};
using Owned = std::unique_ptr<CountingSemaphore, Destroy>;

TEST(CountingSemaphore, CreationReportsFailure) {
    struct Case {
        const char* what;
        std::int32_t initial;
        bool failAllocation;
        bool made;
    };
    const Case cases[] = {
        {"zero", 0, false, true},
        {"maximum", CountingSemaphore::maxCount, false, true},
        {"negative", -1, false, false},
        {"no memory", 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trackedAllocHook::reset();
        Owned s;
        {
            std::optional<TrackedAllocFailure> failing;
            if (c.failAllocation) failing.emplace(0);
            s.reset(CountingSemaphore::create(c.initial));
        }
        EXPECT_EQ(s != nullptr, c.made);
    }
    trackedAllocHook::reset();
}

TEST(CountingSemaphore, CountsUnitsAndRefusesToPassTheMaximum) {
    Owned s(CountingSemaphore::create(2));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->tryAcquire());
    EXPECT_TRUE(s->tryAcquireFor(0));
    EXPECT_FALSE(s->tryAcquire());
    EXPECT_TRUE(s->release());
    EXPECT_TRUE(s->tryAcquire());

    Owned full(CountingSemaphore::create(CountingSemaphore::maxCount));
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->release());
    full->acquire();
    EXPECT_TRUE(full->release());
    EXPECT_FALSE(full->release());
}

TEST(CountingSemaphore, TimedAcquireGivesUpOrTakesALaterRelease) {
    Owned s(CountingSemaphore::create(0));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->tryAcquireFor(10));
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        s->release();
    });
    EXPECT_TRUE(s->tryAcquireFor(60000));
    poster.join();
}

TEST(CountingSemaphore, AcquireWaitsForARelease) {
    Owned s(CountingSemaphore::create(0));
    ASSERT_TRUE(s);
    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        s->acquire();
        acquired = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(acquired);
    s->release();
    waiter.join();
    EXPECT_TRUE(acquired);
    EXPECT_FALSE(s->tryAcquire());
}

}  // namespace
