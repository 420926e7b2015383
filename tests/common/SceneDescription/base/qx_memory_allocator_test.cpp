#include "common/SceneDescription/base/qx_memory_allocator.h"

#include "common/foundation/tracked_memory_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace QXBA;

// Not thread-safe on purpose: the hook's lock must serialise its callers.
class RecordingAllocator : public CMemoryAllocator {
public:
    void* allocate(std::uint32_t size, const char* name, std::uint32_t flags) override {
        lockHeldDuringCall = !qxAllocatorLock().tryLock();
        if (!lockHeldDuringCall) qxAllocatorLock().unlock();
        lastSize = size;
        lastName = name != nullptr ? name : "";
        lastFlags = flags;
        ++allocations;
        return answer;
    }
    void release(void* block) override {
        lastReleased = block;
        ++releases;
    }

    void* answer = nullptr;
    bool lockHeldDuringCall = false;
    std::uint32_t lastSize = 0;
    std::string lastName;
    std::uint32_t lastFlags = 0;
    void* lastReleased = nullptr;
    long allocations = 0;
    long releases = 0;
};

// Puts the default allocator back whatever the test did.
struct QXAllocatorHook : ::testing::Test {
    ~QXAllocatorHook() override { setQXAllocator(nullptr); }
};

bool aligned64(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 64 == 0; }

TEST(QXMemoryAllocator, DefaultGivesWholeBlocksOf64AlignedBytes) {
    CMemoryAllocator_QXBA allocator;
    for (std::uint32_t size : {0u, 1u, 63u, 64u, 65u, 1000u}) {
        SCOPED_TRACE(size);
        auto* block = static_cast<unsigned char*>(allocator.allocate(size, "src/test : line 1", 0));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(aligned64(block));
        // The block is size rounded up to 64 bytes: all of it is usable.
        std::memset(block, 0xA5, size == 0 ? 64 : (size + 63) / 64 * 64);
        allocator.release(block);
    }
}

TEST_F(QXAllocatorHook, HookUsesTheDefaultAllocatorUntilReplaced) {
    EXPECT_EQ(&qxAllocator(), &qxDefaultAllocator());
    void* block = qxAlloc(100, "src/common/SceneDescription/base/test : line 7", 0);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(aligned64(block));
    qxFree(block);
}

TEST_F(QXAllocatorHook, HookPassesEverythingThroughUnderTheLock) {
    RecordingAllocator recording;
    int storage = 0;
    recording.answer = &storage;
    setQXAllocator(&recording);
    EXPECT_EQ(&qxAllocator(), &recording);

    EXPECT_EQ(qxAlloc(48, "src/a.cpp : line 12", 0x5), &storage);
    EXPECT_TRUE(recording.lockHeldDuringCall);
    EXPECT_EQ(recording.lastSize, 48u);
    EXPECT_EQ(recording.lastName, "src/a.cpp : line 12");
    EXPECT_EQ(recording.lastFlags, 0x5u);

    recording.answer = nullptr;  // out of memory passes through as null
    EXPECT_EQ(qxAlloc(8, "src/a.cpp : line 13", 0), nullptr);

    qxFree(&storage);
    EXPECT_EQ(recording.lastReleased, &storage);
    // The lock is free again after each call.
    EXPECT_TRUE(qxAllocatorLock().tryLock());
    qxAllocatorLock().unlock();

    setQXAllocator(nullptr);
    EXPECT_EQ(&qxAllocator(), &qxDefaultAllocator());
}

TEST_F(QXAllocatorHook, CallsFromManyThreadsAreSerialised) {
    RecordingAllocator recording;
    setQXAllocator(&recording);
    constexpr int threads = 4, rounds = 3000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([] {
            for (int i = 0; i < rounds; ++i) {
                qxAlloc(16, "src/t : line 1", 0);
                qxFree(nullptr);
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(recording.allocations, long{threads} * rounds);
    EXPECT_EQ(recording.releases, long{threads} * rounds);
}

TEST_F(QXAllocatorHook, LockThatCouldNotBeCreatedFailsAllocationsButNotReleases) {
    RecordingAllocator recording;
    int storage = 0;
    recording.answer = &storage;
    setQXAllocator(&recording);
    qxAllocatorLockObject().destroy();
    {
        TrackedAllocFailure failing;
        qxAllocatorLockObject().build();
    }
    ASSERT_FALSE(qxAllocatorLock().isValid());
    EXPECT_EQ(qxAlloc(16, "src/t : line 2", 0), nullptr);  // reported, no endless wait
    EXPECT_EQ(recording.allocations, 0);
    qxFree(&storage);
    EXPECT_EQ(recording.releases, 1);

    qxAllocatorLockObject().destroy();
    EXPECT_TRUE(qxAllocatorLock().isValid());
    EXPECT_EQ(qxAlloc(16, "src/t : line 3", 0), &storage);
    trackedAllocHook::reset();
}

}  // namespace
