#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "support/out_of_memory.h"

namespace {

class ParserAllocEvlTest : public ::testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
        trackedAllocHook::reset();
        C_ParserAllocEvl::s_DeleteOwnMalloc();
    }
    void TearDown() override {
        C_ParserAllocEvl::s_DeleteOwnMalloc();
        traceLogTest::reset();
        trackedAllocHook::reset();
    }

    static std::string statistics() {
        char text[256];
        C_ParserAllocEvl::s_PrintStatistics(text, sizeof(text));
        return text;
    }
};

TEST_F(ParserAllocEvlTest, NothingWithoutTheHeap) {
    EXPECT_FALSE(C_ParserAllocEvl::s_Statistics().created);
    EXPECT_EQ(C_ParserAllocEvl::s_Malloc(8), nullptr);
    EXPECT_EQ(C_ParserAllocEvl::s_Realloc(nullptr, 8), nullptr);
    EXPECT_EQ(statistics(), "\nStatistics of C_ParserMemAlloc\n=============================\n\n\tnot created\n");
}

TEST_F(ParserAllocEvlTest, SizesChooseThePool) {
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    struct Case {
        std::size_t size;
        bool big;
        bool granted;
    };
    const Case cases[] = {
        {0, false, true},      {1, false, true},     {100, false, true},
        {101, true, true},     {16392, true, true},  {16393, true, false},
        {32770, true, false},  {std::size_t{1} << 33, true, false},
    };
    for (const Case& c : cases) {
        const C_ParserAllocEvl::Statistics before = C_ParserAllocEvl::s_Statistics();
        void* block = C_ParserAllocEvl::s_Malloc(c.size);
        EXPECT_EQ(block != nullptr, c.granted) << c.size;
        const C_ParserAllocEvl::Statistics after = C_ParserAllocEvl::s_Statistics();
        EXPECT_EQ(after.bigUsed - before.bigUsed, c.granted && c.big ? 1u : 0u) << c.size;
        EXPECT_EQ(after.smallUsed - before.smallUsed, c.granted && !c.big ? 1u : 0u) << c.size;
        C_ParserAllocEvl::s_Free(block);
    }
}

TEST_F(ParserAllocEvlTest, StatisticsCountFreeUsedAndMost) {
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    EXPECT_EQ(statistics(),
              "\nStatistics of C_ParserMemAlloc\n=============================\n\n"
              "\tbig   buffer (free / used / max): 8 / 0 / 0\n"
              "\tsmall buffer (free / used / max): 20 / 0 / 0\n");
    std::vector<void*> small;
    for (int i = 0; i < 20; ++i) small.push_back(C_ParserAllocEvl::s_Malloc(50));
    EXPECT_EQ(C_ParserAllocEvl::s_Malloc(50), nullptr);
    void* big = C_ParserAllocEvl::s_Malloc(1000);
    for (int i = 0; i < 5; ++i) C_ParserAllocEvl::s_Free(small[i]);
    EXPECT_EQ(statistics(),
              "\nStatistics of C_ParserMemAlloc\n=============================\n\n"
              "\tbig   buffer (free / used / max): 7 / 1 / 1\n"
              "\tsmall buffer (free / used / max): 5 / 15 / 20\n");
    for (int i = 5; i < 20; ++i) C_ParserAllocEvl::s_Free(small[i]);
    C_ParserAllocEvl::s_Free(big);
    const C_ParserAllocEvl::Statistics s = C_ParserAllocEvl::s_Statistics();
    EXPECT_EQ(s.bigUsed + s.smallUsed, 0u);
    // A second creation keeps the heap it has.
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    EXPECT_EQ(C_ParserAllocEvl::s_Statistics().smallMax, 20u);
}

TEST_F(ParserAllocEvlTest, ReallocKeepsOrMovesTheContents) {
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    struct Case {
        std::size_t from;
        std::size_t to;
        bool sameBlock;
        std::size_t kept;  // leading bytes that must survive
    };
    const Case cases[] = {
        {8, 100, true, 8},          // within the small pool
        {50, 300, false, 104},      // small to big: the whole small block
        {16386, 32770, false, 0},   // beyond the big blocks: refused
        {200, 16392, true, 200},    // within the big pool
        {5000, 60, false, 60},      // big to small: what fits
    };
    for (const Case& c : cases) {
        auto* block = static_cast<unsigned char*>(C_ParserAllocEvl::s_Malloc(c.from));
        ASSERT_NE(block, nullptr);
        const std::size_t filled = c.from <= 100 ? 104 : 16392;
        for (std::size_t i = 0; i < filled; ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);
        auto* moved = static_cast<unsigned char*>(C_ParserAllocEvl::s_Realloc(block, c.to));
        if (c.kept == 0) {
            // Refused: the old block is given back as well.
            EXPECT_EQ(moved, nullptr);
        } else {
            ASSERT_NE(moved, nullptr);
            EXPECT_EQ(moved == block, c.sameBlock) << c.from << " -> " << c.to;
            for (std::size_t i = 0; i < c.kept; ++i) {
                ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 7 + 1)) << c.from << " -> " << c.to << " at " << i;
            }
            C_ParserAllocEvl::s_Free(moved);
        }
        const C_ParserAllocEvl::Statistics s = C_ParserAllocEvl::s_Statistics();
        EXPECT_EQ(s.bigUsed + s.smallUsed, 0u) << c.from << " -> " << c.to;
    }
    // A move to a full pool fails and gives the old block back too.
    std::vector<void*> big;
    for (int i = 0; i < 8; ++i) big.push_back(C_ParserAllocEvl::s_Malloc(200));
    void* small = C_ParserAllocEvl::s_Malloc(10);
    EXPECT_EQ(C_ParserAllocEvl::s_Realloc(small, 300), nullptr);
    EXPECT_EQ(C_ParserAllocEvl::s_Statistics().smallUsed, 0u);
    for (void* b : big) C_ParserAllocEvl::s_Free(b);
}

TEST_F(ParserAllocEvlTest, ForeignBlocksAreReportedAndLeftAlone) {
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    auto* block = static_cast<unsigned char*>(C_ParserAllocEvl::s_Malloc(10));
    int local = 0;
    char expected[96];
    std::snprintf(expected, sizeof(expected), "ParserOwnAlloc::returnBuffer failed for buf 0x%08x\n",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&local)));
    struct Case {
        void* pointer;
        std::string log;
    };
    char interior[96];
    std::snprintf(interior, sizeof(interior), "ParserOwnAlloc::returnBuffer failed for buf 0x%08x\n",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(block + 8)));
    const Case cases[] = {{&local, expected}, {block + 8, interior}, {nullptr, ""}};
    for (const Case& c : cases) {
        traceLogTest::reset();
        traceLogTest::capture();
        C_ParserAllocEvl::s_Free(c.pointer);
        EXPECT_EQ(traceLogTest::captured(), c.log);
        EXPECT_EQ(C_ParserAllocEvl::s_Statistics().smallUsed, 1u);
    }
    traceLogTest::reset();
    traceLogTest::capture();
    EXPECT_EQ(C_ParserAllocEvl::s_Realloc(&local, 50), nullptr);
    EXPECT_EQ(traceLogTest::captured(), expected);
    C_ParserAllocEvl::s_Free(block);
    // A block given back twice is foreign the second time.
    traceLogTest::reset();
    traceLogTest::capture();
    C_ParserAllocEvl::s_Free(block);
    EXPECT_NE(traceLogTest::captured(), "");
    EXPECT_EQ(C_ParserAllocEvl::s_Statistics().smallFree, 20u);
}

TEST_F(ParserAllocEvlTest, CreationSurvivesEveryAllocationFailure) {
    EXPECT_TRUE(oom::sweep([] {
        const bool created = C_ParserAllocEvl::s_CreatedOwnMalloc();
        const C_ParserAllocEvl::Statistics s = C_ParserAllocEvl::s_Statistics();
        // Either both pools or no heap at all.
        EXPECT_EQ(s.created, created);
        if (created) {
            EXPECT_EQ(s.bigFree, 8u);
            EXPECT_EQ(s.smallFree, 20u);
        }
        C_ParserAllocEvl::s_DeleteOwnMalloc();
        return created;
    }));
}

}  // namespace
