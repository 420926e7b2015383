// The process-wide parse lock: its reference-counted life, the release hook,
// the idle wait and exclusion between threads.
#include "common/evl/script_parser_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

std::vector<bool> hookCalls;
void recordRelease(bool last) { hookCalls.push_back(last); }

TEST(ParseLockLife, TheFirstAcquireMakesItAndTheLastReleaseDeletesIt) {
    ASSERT_EQ(scriptParserMutex(), nullptr);
    hookCalls.clear();
    setScriptParserReleaseHook(recordRelease);
    acquireScriptParserLock();
    lock::MutexI* made = scriptParserMutex();
    ASSERT_NE(made, nullptr);
    acquireScriptParserLock();
    EXPECT_EQ(scriptParserMutex(), made);
    releaseScriptParserLock();
    EXPECT_EQ(scriptParserMutex(), made);
    releaseScriptParserLock();
    EXPECT_EQ(scriptParserMutex(), nullptr);
    // Every release frees the compiler's state; the last one says it is.
    EXPECT_EQ(hookCalls, (std::vector<bool>{false, true}));
    // A release without an acquire changes nothing but runs the hook.
    releaseScriptParserLock();
    EXPECT_EQ(scriptParserMutex(), nullptr);
    EXPECT_EQ(hookCalls.size(), 3u);
    setScriptParserReleaseHook(nullptr);
    // Without the lock the idle wait returns at once.
    waitScriptParserIdle();
}

TEST(ParseLockThreads, TheIdleWaitReturnsOnlyOnceTheParseHasEnded) {
    acquireScriptParserLock();
    std::promise<void> holding;
    std::promise<void> release;
    std::atomic<bool> ended{false};
    std::thread parse([&] {
        lock::ScopedLock guard(scriptParserMutex());
        holding.set_value();
        release.get_future().wait();
        ended = true;
    });
    holding.get_future().wait();
    std::thread waiter([&] {
        waitScriptParserIdle();
        EXPECT_TRUE(ended.load());
    });
    release.set_value();
    waiter.join();
    parse.join();
    releaseScriptParserLock();
}

TEST(ParseLockThreads, OneHolderAtATimeAndReentrant) {
    acquireScriptParserLock();
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    int shared = 0;  // changed only under the lock
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < kRounds; ++i) {
                lock::ScopedLock outer(scriptParserMutex());
                lock::ScopedLock inner(scriptParserMutex());
                const int seen = shared;
                std::this_thread::yield();
                shared = seen + 1;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(shared, kThreads * kRounds);
    releaseScriptParserLock();
}

}  // namespace
