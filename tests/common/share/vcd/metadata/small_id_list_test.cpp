#include "common/share/vcd/metadata/small_id_list.h"

#include <gtest/gtest.h>

#include <utility>

#include "common/foundation/tracked_memory_testing.h"
#include "support/out_of_memory.h"

namespace {

void fill(SmallIdList& list, std::uint32_t count) {
    ASSERT_TRUE(list.resize(count));
    for (std::uint32_t i = 0; i < count; ++i)
        list[i] = VCDBox{static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i + 1),
                         static_cast<std::uint16_t>(i + 2), static_cast<std::uint16_t>(i + 3)};
}

void expectFilled(const SmallIdList& list, std::uint32_t count) {
    ASSERT_EQ(list.count(), count);
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(list[i].x0, i);
        EXPECT_EQ(list[i].y1, i + 3);
    }
}

class SmallIdListTest : public ::testing::Test {
protected:
    void SetUp() override { trackedAllocHook::reset(); }
    void TearDown() override { trackedAllocHook::reset(); }
};

TEST_F(SmallIdListTest, OverflowBlockOnlyBeyondSixteen) {
    SmallIdList list;
    EXPECT_TRUE(list.empty());
    ASSERT_TRUE(list.resize(16));
    EXPECT_EQ(trackedAllocHook::counts().allocations, 0u);
    ASSERT_TRUE(list.resize(20));
    EXPECT_EQ(trackedAllocHook::counts().allocations, 1u);
    // The overflow entries start zeroed.
    for (std::uint32_t i = 16; i < 20; ++i) EXPECT_EQ(list[i].x0 | list[i].y0 | list[i].x1 | list[i].y1, 0);
    // Setting the count again releases the old block.
    ASSERT_TRUE(list.resize(3));
    EXPECT_EQ(trackedAllocHook::counts().frees, 1u);
    ASSERT_TRUE(list.resize(255));
    EXPECT_EQ(list.count(), 255u);
    EXPECT_FALSE(list.resize(256));
    EXPECT_EQ(list.count(), 255u);
}

// A reader refills the same list with every tag: a block that is large
// enough is kept, its entries zeroed again.
TEST_F(SmallIdListTest, RefillingKeepsALargeEnoughBlock) {
    SmallIdList list;
    fill(list, 40);
    ASSERT_TRUE(list.resize(20));
    for (std::uint32_t i = 16; i < 20; ++i) EXPECT_EQ(list[i].x0 | list[i].y0 | list[i].x1 | list[i].y1, 0);
    fill(list, 40);
    EXPECT_EQ(trackedAllocHook::counts().allocations, 1u);
    EXPECT_EQ(trackedAllocHook::counts().frees, 0u);
    // A larger count needs a larger block.
    fill(list, 41);
    EXPECT_EQ(trackedAllocHook::counts().allocations, 2u);
    EXPECT_EQ(trackedAllocHook::counts().frees, 1u);
    // The block moves with the list.
    SmallIdList moved(std::move(list));
    fill(moved, 30);
    SmallIdList assigned;
    assigned = std::move(moved);
    fill(assigned, 41);
    EXPECT_EQ(trackedAllocHook::counts().allocations, 2u);
    ASSERT_TRUE(assigned.resize(16));
    EXPECT_EQ(trackedAllocHook::counts().frees, 2u);
    // A copy into a list whose block is large enough allocates nothing.
    SmallIdList source;
    fill(source, 30);
    SmallIdList target;
    fill(target, 40);
    target = source;
    expectFilled(target, 30);
    EXPECT_EQ(trackedAllocHook::counts().allocations, 4u);
}

TEST_F(SmallIdListTest, AllocationFailureLeavesAnEmptyList) {
    SmallIdList list;
    fill(list, 5);
    TrackedAllocFailure failing;
    EXPECT_FALSE(list.resize(17));
    EXPECT_EQ(list.count(), 0u);
    EXPECT_TRUE(list.resize(16));
}

TEST_F(SmallIdListTest, CopiesIncludeTheOverflow) {
    for (std::uint32_t n : {0u, 5u, 16u, 17u, 40u}) {
        SCOPED_TRACE(n);
        SmallIdList source;
        fill(source, n);
        SmallIdList copy(source);
        expectFilled(copy, n);
        SmallIdList assigned;
        fill(assigned, 30);
        assigned = source;
        expectFilled(assigned, n);
        if (n > 16) {
            EXPECT_NE(&copy[16], &source[16]);
        }
        SmallIdList target;
        EXPECT_TRUE(SmallIdList::assign(target, source));
        expectFilled(target, n);
        const SmallIdList& alias = assigned;
        assigned = alias;
        expectFilled(assigned, n);
    }
}

TEST_F(SmallIdListTest, FailedCopyIsEmpty) {
    SmallIdList source;
    fill(source, 20);
    SmallIdList target;
    TrackedAllocFailure failing;
    EXPECT_FALSE(SmallIdList::assign(target, source));
    EXPECT_EQ(target.count(), 0u);
    SmallIdList copy(source);
    EXPECT_EQ(copy.count(), 0u);
}

// Growth, refill and copies with each allocation failing in turn: a failed
// resize or copy leaves an empty list, and nothing leaks.
TEST_F(SmallIdListTest, OutOfMemorySweep) {
    EXPECT_TRUE(oom::sweep([] {
        SmallIdList list;
        for (std::uint32_t count : {10u, 17u, 40u, 30u, 255u}) {
            if (!list.resize(count)) {
                EXPECT_EQ(list.count(), 0u);
                return false;
            }
            for (std::uint32_t i = 0; i < count; ++i) list[i] = VCDBox{1, 2, 3, static_cast<std::uint16_t>(i)};
        }
        SmallIdList copy(list);
        if (copy.count() != list.count()) {
            EXPECT_EQ(copy.count(), 0u);
            return false;
        }
        SmallIdList assigned;
        if (!SmallIdList::assign(assigned, copy)) {
            EXPECT_EQ(assigned.count(), 0u);
            return false;
        }
        return assigned.count() == 255 && assigned[254].y1 == 254;
    }));
}

TEST_F(SmallIdListTest, MovesHandOverTheBlock) {
    SmallIdList source;
    fill(source, 20);
    SmallIdList moved(std::move(source));
    expectFilled(moved, 20);
    EXPECT_EQ(source.count(), 0u);
    SmallIdList other;
    other = std::move(moved);
    expectFilled(other, 20);
    EXPECT_EQ(trackedAllocHook::counts().allocations, 1u);
}

TEST_F(SmallIdListTest, DestructionReleasesTheBlock) {
    {
        SmallIdList list;
        fill(list, 18);
    }
    EXPECT_EQ(trackedAllocHook::counts().allocations, 1u);
    EXPECT_EQ(trackedAllocHook::counts().frees, 1u);
}

}  // namespace
