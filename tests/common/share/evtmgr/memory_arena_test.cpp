/*
 * Checks an arena that obtains one block and places objects in it one after another. The order is
 * fixed: construct with a size, call allocate, then create objects. create returns null when there
 * is no block or too little room left, so callers have to test its result. Failures also go to the
 * trace log, which the fixture resets around each test.
 */
#include "common/share/evtmgr/memory_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/foundation/trace_log_testing.h"
#include "support/out_of_memory.h"

namespace {

struct Object24 {
    explicit Object24(std::uint32_t v) : a(v) {}
    std::uint64_t a, b = 2, c = 3;
};
// Twelve bytes is not a multiple of the arena's 8-byte granule, so each of these objects takes up
// 16.
struct Object12 {
    Object12(std::uint32_t x, std::uint32_t y, std::uint32_t z) : v{x, y, z} {}
    std::uint32_t v[3];
};

class ArenaTest : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
    }
    void TearDown() override { traceLogTest::reset(); }
};

// A size of zero is reported by allocate itself, and later creates fail just as they do without a
// block.
TEST_F(ArenaTest, SizeZeroRefusesToAllocate) {
    C_MMgrConditions arena(0);
    EXPECT_EQ(arena.allocate(), 0);
    EXPECT_EQ(arena.block(), nullptr);
    EXPECT_EQ(traceLogTest::captured(), "WARNING: memory size is null!\n");
    EXPECT_EQ(arena.create<Object24>(1u), nullptr);
}

TEST_F(ArenaTest, FillsExactlyAndRefusesPastItsEnd) {
    struct Case {
        std::uint32_t size;
        int fitting;  // Object24s that fit
    };
    // Partial room does not count: 47 bytes hold one object and leave 23 unused, and 23 bytes hold
    // none.
    const Case cases[] = {{24, 1}, {48, 2}, {47, 1}, {23, 0}, {72, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        traceLogTest::reset();
        traceLogTest::capture();
        C_MMgrConditions arena(c.size);
        ASSERT_EQ(arena.allocate(), 1);
        const std::uint8_t* start = arena.block();
        for (int i = 0; i < c.fitting; ++i) {
            Object24* o = arena.create<Object24>(static_cast<std::uint32_t>(i));
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uint8_t*>(o), start + 24 * i);
            EXPECT_EQ(o->a, static_cast<std::uint64_t>(i));
        }
        EXPECT_EQ(arena.used(), 24u * static_cast<std::uint32_t>(c.fitting));
        EXPECT_EQ(traceLogTest::captured(), "");
        EXPECT_EQ(arena.create<Object24>(9u), nullptr);
        // A refused object must not move the fill mark.
        EXPECT_EQ(arena.used(), 24u * static_cast<std::uint32_t>(c.fitting));
        // Searching backwards from position 0 tests for a prefix, which leaves the line number in
        // the message out of the comparison.
        EXPECT_EQ(traceLogTest::captured().rfind("memory allocation error in file common/share/evtmgr/memory_arena.h "
                                                 "and line ",
                                                 0),
                  0u);
    }
}

TEST_F(ArenaTest, ObjectsTakeWholeGranules) {
    EXPECT_EQ(C_MMgrBase::objectBytes<Object12>(), 16u);
    C_MMgrConditions arena(32);
    ASSERT_EQ(arena.allocate(), 1);
    Object12* a = arena.create<Object12>(1u, 2u, 3u);
    Object12* b = arena.create<Object12>(4u, 5u, 6u);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(b) - reinterpret_cast<std::uint8_t*>(a), 16);
    EXPECT_EQ(b->v[2], 6u);
    EXPECT_EQ(arena.create<Object12>(7u, 8u, 9u), nullptr);
}

// The size given to the constructor reserves nothing by itself; without allocate, even 1024 bytes
// hold no object.
TEST_F(ArenaTest, NothingIsPlacedBeforeTheBlockExists) {
    C_MMgrConditions arena(1024);
    EXPECT_EQ(arena.create<Object24>(1u), nullptr);
    EXPECT_EQ(arena.used(), 0u);
}

TEST_F(ArenaTest, FailedAllocationReportsAndLeavesNoBlock) {
    // The body returns false when allocate fails, after checking that no block is left, and true
    // once an object has been placed. The arena is local, so each run starts with a new one.
    EXPECT_TRUE(oom::sweep([] {
        C_MMgrConditions arena(4096);
        if (arena.allocate() != 1) {
            EXPECT_EQ(arena.block(), nullptr);
            return false;
        }
        return arena.create<Object24>(5u) != nullptr;
    }));
    // The message of a failed allocation names the arena's source.
    EXPECT_NE(traceLogTest::captured().find("memory allocation error in file common/share/evtmgr/memory_arena.cpp"),
              std::string::npos);
}

}  // namespace
