#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/vcd/metadata/list_allocator.h"
#include "common/share/vcd/metadata/static_list_allocator.h"
#include "support/out_of_memory.h"

namespace {

class AllocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
        trackedAllocHook::reset();
    }
    void TearDown() override {
        traceLogTest::reset();
        trackedAllocHook::reset();
    }
};

TEST_F(AllocatorTest, PoolHandsOutFromTheEndOfTheBlock) {
    C_VCDStaticListAllocator2 pool;
    ASSERT_TRUE(pool.init(100, 20, 8));
    EXPECT_EQ(pool.itemSize(), 104u);
    EXPECT_EQ(pool.capacity(), 20u);
    std::vector<void*> items;
    for (int i = 0; i < 20; ++i) {
        void* item = pool.allocate();
        ASSERT_NE(item, nullptr);
        // The link word of an item handed out is cleared.
        EXPECT_EQ(*static_cast<void**>(item), nullptr);
        items.push_back(item);
    }
    EXPECT_EQ(items[0], pool.block() + 19 * 104);
    EXPECT_EQ(items[19], pool.block());
    EXPECT_EQ(pool.allocate(), nullptr);
    EXPECT_EQ(traceLogTest::captured(), "ERROR: Allocator<104> is running out of items 0/20\n");
    EXPECT_EQ(pool.allocateUnchecked(), nullptr);

    pool.free(items[7]);
    EXPECT_EQ(pool.allocate(), items[7]);
    EXPECT_EQ(pool.maxUsed(), 20u);
    for (void* item : items) pool.free(item);
    EXPECT_EQ(pool.freeCount(), 20u);
    EXPECT_EQ(pool.maxUsed(), 20u);
}

TEST_F(AllocatorTest, PoolRefusesWhatItDidNotHandOut) {
    C_VCDStaticListAllocator2 pool;
    ASSERT_TRUE(pool.init(16, 4, 8));
    void* a = pool.allocate();
    std::uint8_t* block = const_cast<std::uint8_t*>(pool.block());
    std::uint8_t outside[16];
    struct Case {
        const char* what;
        void* pointer;
    };
    const Case cases[] = {
        {"one byte before the block", block - 1},
        {"inside an item", static_cast<std::uint8_t*>(a) + 8},
        {"past the block", block + 4 * 16},
        {"foreign", outside},
        {"never handed out", block},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        traceLogTest::reset();
        traceLogTest::capture();
        pool.free(c.pointer);
        EXPECT_EQ(traceLogTest::captured(), "ERROR in allocator::destroy!\n");
        EXPECT_EQ(pool.freeCount(), 3u);
    }
    pool.free(a);
    traceLogTest::reset();
    traceLogTest::capture();
    pool.free(a);  // twice
    EXPECT_EQ(traceLogTest::captured(), "ERROR in allocator::destroy!\n");
    EXPECT_EQ(pool.freeCount(), 4u);
    pool.free(nullptr);
    // Four distinct items after all that.
    std::set<void*> distinct;
    for (int i = 0; i < 4; ++i) distinct.insert(pool.allocate());
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_EQ(distinct.count(nullptr), 0u);
}

TEST_F(AllocatorTest, PoolSizesAndInit) {
    C_VCDStaticListAllocator2 pool;
    ASSERT_TRUE(pool.init(16, 2, 8));
    EXPECT_EQ(pool.allocateSized(16) != nullptr, true);
    EXPECT_EQ(pool.allocateSized(17), nullptr);
    EXPECT_TRUE(pool.init(0, 0, 8));
    EXPECT_EQ(pool.capacity(), 0u);
    EXPECT_EQ(pool.block(), nullptr);
    EXPECT_EQ(trackedAllocHook::counts().frees, 1u);
    ASSERT_TRUE(pool.init(1, 3, 4));
    EXPECT_EQ(pool.itemSize(), 8u);
    {
        TrackedAllocFailure failing;
        EXPECT_FALSE(pool.init(8, 3, 8));
    }
    EXPECT_EQ(pool.capacity(), 0u);
    traceLogTest::reset();
    traceLogTest::capture();
    EXPECT_EQ(pool.allocate(), nullptr);
    EXPECT_EQ(traceLogTest::captured(), "ERROR: Allocator<8> is running out of items 0/0\n");
}

TEST_F(AllocatorTest, ParserPoolPair) {
    C_ParserMemAlloc pair;
    EXPECT_EQ(pair.smallPool().itemSize(), 104u);
    EXPECT_EQ(pair.smallPool().capacity(), 20u);
    EXPECT_EQ(pair.largePool().itemSize(), 16392u);
    EXPECT_EQ(pair.largePool().capacity(), 8u);
    void* small = pair.allocate(100);
    void* large = pair.allocate(101);
    EXPECT_TRUE(pair.smallPool().owns(small));
    EXPECT_TRUE(pair.largePool().owns(large));
    EXPECT_EQ(pair.allocate(16393), nullptr);
    EXPECT_TRUE(pair.init());
    EXPECT_EQ(pair.smallPool().freeCount(), 20u);
    {
        TrackedAllocFailure failing(1);
        EXPECT_FALSE(pair.init());
    }
    {
        TrackedAllocFailure failing;
        C_ParserMemAlloc empty;
        EXPECT_EQ(empty.smallPool().capacity(), 0u);
        EXPECT_EQ(empty.largePool().capacity(), 0u);
        EXPECT_EQ(empty.allocate(10), nullptr);
    }
}

struct Point {
    int x;
};

TEST_F(AllocatorTest, DynamicAllocatorReusesItems) {
    C_VCDDynamicListAllocator<Point> allocator;
    auto* a = allocator.allocateItem();
    auto* b = allocator.allocateItem();
    EXPECT_EQ(allocator.createdCount(), 2u);
    EXPECT_TRUE(allocator.ownsItem(a));
    allocator.freeItem(a);
    allocator.freeItem(nullptr);
    EXPECT_EQ(allocator.freeCount(), 1u);
    EXPECT_EQ(allocator.allocateItem(), a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(allocator.createdCount(), 2u);
    allocator.freeItem(a);
    allocator.freeItem(b);
    {
        TrackedAllocFailure failing;
        auto* x = allocator.allocateItem();  // from the free list
        auto* y = allocator.allocateItem();
        EXPECT_NE(x, nullptr);
        EXPECT_NE(y, nullptr);
        EXPECT_EQ(allocator.allocateItem(), nullptr);  // the heap is "exhausted"
        allocator.freeItem(x);
        allocator.freeItem(y);
    }
}

TEST_F(AllocatorTest, ListClearReturnsItemsInOrder) {
    C_VCDDynamicListAllocator<Point> allocator;
    List<Point> list(&allocator);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(list.push_back(Point{i}));
    EXPECT_EQ(list.count, 3u);
    std::vector<C_VCDSingleLinkedItem<Point>*> items = {list.head, list.head->next, list.tail};
    list.clear();
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(allocator.freeCount(), 3u);
    // Freed in list order, so handed out again in reverse.
    EXPECT_EQ(allocator.allocateItem(), items[2]);
    EXPECT_EQ(allocator.allocateItem(), items[1]);
    EXPECT_EQ(allocator.allocateItem(), items[0]);
    for (auto* item : items) allocator.freeItem(item);
}

TEST_F(AllocatorTest, ListRepairsABrokenCount) {
    C_VCDDynamicListAllocator<Point> allocator;
    List<Point> list(&allocator);
    list.count = 2;
    list.clear();
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(traceLogTest::captured(), "ERROR List::pop_front\n");
    traceLogTest::reset();
    traceLogTest::capture();
    list.pop_front();
    EXPECT_EQ(traceLogTest::captured(), "ERROR List::pop_front call of empty list!\n");
    ASSERT_TRUE(list.push_back(Point{4}));
    list.pop_front();
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.tail, nullptr);
}

TEST_F(AllocatorTest, ListPushFailsWhenNoItemCanBeHad) {
    C_VCDDynamicListAllocator<Point> allocator;
    List<Point> list(&allocator);
    TrackedAllocFailure failing;
    EXPECT_FALSE(list.push_back(Point{1}));
    EXPECT_EQ(list.count, 0u);
}

}  // namespace

namespace {

// Every tracked allocation of the pools and the item allocator may fail: a
// failed set-up leaves an empty pool, a failed push leaves the list as it was,
// and nothing leaks.
TEST(AllocatorsOutOfMemory, Sweeps) {
    struct Case {
        const char* name;
        std::function<bool()> job;
    };
    const Case cases[] = {
        {"pool init and re-init",
         [] {
             C_VCDStaticListAllocator2 pool;
             for (std::uint32_t count : {10u, 30u}) {
                 if (!pool.init(24, count, 16)) {
                     EXPECT_EQ(pool.capacity(), 0u);
                     EXPECT_EQ(pool.block(), nullptr);
                     EXPECT_EQ(pool.allocate(), nullptr);
                     return false;
                 }
                 std::vector<void*> items;
                 for (std::uint32_t i = 0; i < count; ++i) items.push_back(pool.allocate());
                 for (void* item : items) {
                     EXPECT_TRUE(pool.owns(item));
                     pool.free(item);
                 }
             }
             return pool.freeCount() == 30;
         }},
        {"parser pool pair",
         [] {
             C_ParserMemAlloc pair;
             const bool built = pair.smallPool().capacity() == C_ParserMemAlloc::kSmallCount &&
                                pair.largePool().capacity() == C_ParserMemAlloc::kLargeCount;
             const bool again = pair.init();
             if (!again) {
                 // The pool that failed is empty and gives nothing.
                 const bool smallEmpty = pair.smallPool().capacity() == 0;
                 const bool largeEmpty = pair.largePool().capacity() == 0;
                 EXPECT_TRUE(smallEmpty || largeEmpty);
                 if (smallEmpty) {
                     EXPECT_EQ(pair.allocate(C_ParserMemAlloc::kSmallSize), nullptr);
                 }
                 if (largeEmpty) {
                     EXPECT_EQ(pair.allocate(C_ParserMemAlloc::kLargeSize), nullptr);
                 }
             }
             return built && again && pair.allocate(10) != nullptr;
         }},
        {"item allocator behind a list",
         [] {
             C_VCDDynamicListAllocator<Point> allocator;
             List<Point> list(&allocator);
             for (int round = 0; round < 3; ++round) {
                 for (int i = 0; i < 20; ++i) {
                     const std::uint32_t before = list.count;
                     if (!list.push_back(Point{i})) {
                         EXPECT_EQ(list.count, before);
                         return false;
                     }
                 }
                 for (int i = 0; i < 15; ++i) list.pop_front();
             }
             return list.count == 15 && allocator.createdCount() == 30;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(oom::sweep(c.job));
    }
}

}  // namespace
