/*
 * Checks an allocator that cuts pieces from fixed storage, and the tracked heap functions with the
 * hook that counts their calls and makes chosen ones fail. The hook's counts and failure settings
 * are shared by the tests, so those comparing counts reset them first. A separate failure total
 * survives these resets and is compared by its growth. Blocks are given back with trackedFree, and
 * objects built by createTracked with destroyTracked.
 */
#include "common/foundation/tracked_memory_testing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Each piece starts where the previous one ended, with no padding: 60 bytes, then 40 at offset 60,
// which fills the 100.
TEST(HeapBuffer, HandsOutPiecesBackToBackUntilFull) {
    std::array<std::uint8_t, 100> storage{};
    HeapBuffer buffer(storage.data(), 100, 0);
    EXPECT_EQ(buffer.allocate(60), storage.data());
    EXPECT_EQ(buffer.allocate(40), storage.data() + 60);
    EXPECT_EQ(buffer.allocate(1), nullptr);
    EXPECT_EQ(buffer.used(), 100u);
    // A zero-sized piece at the end still fits.
    EXPECT_EQ(buffer.allocate(0), storage.data() + 100);
}

TEST(HeapBuffer, RefusedRequestLeavesRoomForSmallerOne) {
    std::array<std::uint8_t, 10> storage{};
    // The last argument is the amount already used, so 6 of the 10 bytes remain. The refused
    // request for 7 must not move that mark, or the following 6 would not fit.
    HeapBuffer buffer(storage.data(), 10, 4);
    EXPECT_EQ(buffer.allocate(7), nullptr);
    EXPECT_EQ(buffer.used(), 4u);
    EXPECT_EQ(buffer.allocate(6), storage.data() + 4);
}

TEST(TrackedMemory, NullFreeIsIgnored) {
    trackedAllocHook::reset();
    trackedFree("src/test", __LINE__, nullptr);
    EXPECT_EQ(trackedAllocHook::counts().frees, 0u);
}

TEST(TrackedMemory, HookCountsAndFailsOnDemand) {
    trackedAllocHook::reset();
    void* a = trackedAlloc("src/test", __LINE__, 16, 8);
    ASSERT_NE(a, nullptr);
    {
        // The argument is how many allocations still succeed; after that one, each allocation
        // fails until the guard leaves its scope.
        TrackedAllocFailure failing(1);
        void* b = trackedAlloc("src/test", __LINE__, 16, 8);
        EXPECT_NE(b, nullptr);
        EXPECT_EQ(trackedAlloc("src/test", __LINE__, 16, 8), nullptr);
        EXPECT_EQ(trackedAlloc("src/test", __LINE__, 16, 8), nullptr);
        trackedFree("src/test", __LINE__, b);
    }
    void* c = trackedAlloc("src/test", __LINE__, 16, 8);
    EXPECT_NE(c, nullptr);
    trackedFree("src/test", __LINE__, a);
    trackedFree("src/test", __LINE__, c);
    auto counts = trackedAllocHook::counts();
    // The three successes are a, b and c. Refused requests count as failures only, not as
    // allocations as well.
    EXPECT_EQ(counts.allocations, 3u);
    EXPECT_EQ(counts.failures, 2u);
    EXPECT_EQ(counts.frees, 3u);
}

TEST(TrackedMemory, FailOnceFailsOnlyTheChosenAllocation) {
    trackedAllocHook::reset();
    // The index counts from zero, so the third allocation fails and the fourth works again without
    // a reset.
    trackedAllocHook::failOnce(2);
    void* blocks[4];
    for (auto& b : blocks) b = trackedAlloc("src/test", __LINE__, 8, 8);
    EXPECT_NE(blocks[0], nullptr);
    EXPECT_NE(blocks[1], nullptr);
    EXPECT_EQ(blocks[2], nullptr);
    EXPECT_NE(blocks[3], nullptr);
    // blocks[2] is null here, which trackedFree accepts.
    for (auto* b : blocks) trackedFree("src/test", __LINE__, b);
    trackedAllocHook::reset();
}

TEST(TrackedMemory, FailuresSinceTheStartAreCountedWhateverTheHookResets) {
    // Earlier tests may have added to this total, so only the difference from here is checked.
    const std::uint64_t before = trackedAllocFailures();
    trackedAllocHook::reset();
    void* block = trackedAlloc("src/test", __LINE__, 8, 0);
    EXPECT_EQ(trackedAllocFailures(), before);
    {
        TrackedAllocFailure failure;
        EXPECT_EQ(trackedAlloc("src/test", __LINE__, 8, 0), nullptr);
    }
    EXPECT_EQ(trackedAlloc("src/test", __LINE__, 8, 3), nullptr);  // a bad alignment
    trackedAllocHook::reset();
    // One failure was forced and one came from the alignment; the reset just before must not take
    // either away.
    EXPECT_EQ(trackedAllocFailures(), before + 2);
    trackedFree("src/test", __LINE__, block);
}

}  // namespace

namespace {

TEST(TrackedMemory, HonoursTheAlignmentAskedFor) {
    for (std::size_t alignment : {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{16},
                                  std::size_t{64}, std::size_t{256}, std::size_t{4096}}) {
        for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{5000}}) {
            void* block = trackedAlloc("src/test", __LINE__, size, alignment);
            ASSERT_NE(block, nullptr) << alignment << " " << size;
            // Alignment 0 makes no particular demand, so there is nothing to divide by or check. A
            // size of 0 must still give a non-null block.
            if (alignment != 0) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u) << alignment;
            }
            trackedFree("src/test", __LINE__, block);
        }
    }
}

// Zeroed blocks: every byte zero even where a freed, dirtied block is
// handed out again, aligned as asked, and counted and failed as the others.
TEST(TrackedMemory, ZeroedBlocksAreZeroAlignedAndCounted) {
    for (std::size_t alignment : {std::size_t{0}, std::size_t{8}, std::size_t{64}, std::size_t{4096}}) {
        for (std::size_t size : {std::size_t{0}, std::size_t{24}, std::size_t{5000}, std::size_t{3u << 20}}) {
            void* dirty = trackedAlloc("src/test", __LINE__, size, alignment);
            ASSERT_NE(dirty, nullptr);
            // Leaves non-zero bytes in memory that the next allocation may get back, so a block
            // that was never cleared would show.
            std::memset(dirty, 0xAB, size);
            trackedFree("src/test", __LINE__, dirty);
            auto* block = static_cast<unsigned char*>(trackedAllocZeroed("src/test", __LINE__, size, alignment));
            ASSERT_NE(block, nullptr) << alignment << " " << size;
            if (alignment != 0) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u) << alignment;
            }
            // Counting first gives one failure message per block instead of one for each wrong
            // byte, of which there could be about three million.
            std::size_t nonZero = 0;
            for (std::size_t i = 0; i < size; ++i) nonZero += block[i] != 0 ? 1 : 0;
            EXPECT_EQ(nonZero, 0u) << alignment << " " << size;
            trackedFree("src/test", __LINE__, block);
        }
    }
    trackedAllocHook::reset();
    {
        TrackedAllocFailure failing(1);
        void* first = trackedAllocZeroed("src/test", __LINE__, 16, 0);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(trackedAllocZeroed("src/test", __LINE__, 16, 0), nullptr);
        trackedFree("src/test", __LINE__, first);
    }
    EXPECT_EQ(trackedAllocZeroed("src/test", __LINE__, 16, 24), nullptr);  // a bad alignment
    const auto counts = trackedAllocHook::counts();
    EXPECT_EQ(counts.allocations, 1u);
    EXPECT_EQ(counts.failures, 2u);
    trackedAllocHook::reset();
}

TEST(TrackedMemory, RefusesAnAlignmentThatIsNotAPowerOfTwo) {
    trackedAllocHook::reset();
    EXPECT_EQ(trackedAlloc("src/test", __LINE__, 16, 24), nullptr);
    EXPECT_EQ(trackedAllocHook::counts().failures, 1u);
    // SIZE_MAX has every bit set, so it is no power of two either; adding it to a size would also
    // overflow.
    EXPECT_EQ(trackedAlloc("src/test", __LINE__, 16, SIZE_MAX), nullptr);
    trackedAllocHook::reset();
}

// Its alignment is above what a plain heap allocation usually guarantees, so createTracked has to
// pass the type's own alignment on. The static counter shows whether the destructor ran.
struct alignas(64) CacheLine {
    explicit CacheLine(int v) : value(v) {}
    ~CacheLine() { ++destroyed; }
    int value;
    static inline int destroyed = 0;
};

TEST(TrackedMemory, CreateTrackedBuildsAlignedObjectsAndReportsFailure) {
    trackedAllocHook::reset();
    // Arguments after the file and line go to the constructor, so 42 becomes the value while 7 is
    // only the line.
    CacheLine* line = createTracked<CacheLine>("src/test", 7, 42);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->value, 42);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(line) % 64, 0u);
    EXPECT_EQ(trackedAllocHook::lastAlloc().alignment, 64u);
    CacheLine::destroyed = 0;
    destroyTracked("src/test", 8, line);
    EXPECT_EQ(CacheLine::destroyed, 1);
    EXPECT_EQ(trackedAllocHook::counts().frees, 1u);
    // The type must be spelled out because it cannot be deduced from nullptr. Destroying null does
    // nothing.
    destroyTracked<CacheLine>("src/test", 9, nullptr);
    {
        TrackedAllocFailure failing;
        EXPECT_EQ(createTracked<CacheLine>("src/test", 10, 1), nullptr);
    }
    trackedAllocHook::reset();
}

}  // namespace
