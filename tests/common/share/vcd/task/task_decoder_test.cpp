// The task decoder's walk over a script's blocks, and the task and geometry
// decoders made in tracked memory.
#include <gtest/gtest.h>

#include <string>

#include "common/foundation/tracked_memory_testing.h"
#include "common/share/vcd/task/geo_decoder.h"
#include "common/share/vcd/task/task_decoder.h"
#include "support/out_of_memory.h"

namespace {

// Walks a script of four blocks, the third of them malformed, and checks the text pointer and the
// record after each step. The factory tests go through the interfaces instead, where create may
// return null when memory runs out and destroy has to follow a successful create. The third block
// fails because its line task has 1.a=5 without the s1: prefix.
const std::string kScript =
    "Resolution := {Min(0,0) Max(1,1)};\n"
    "//@Task T:1 V:0 I:1 \"a\" {\n//[1.b=1;]\nx;\n//@}\n"
    "//@Task T:2 V:0 I:2 \"b\" {\n//[1.a=s1:5;]\nx;\n//@}\n"
    "//@Task T:2 V:0 I:3 \"broken\" {\n//[1.a=5;]\nx;\n//@}\n"
    "//@Task T:6 V:0 I:4 \"d\" {\n//[1.a=id:6;]\nx;\n//@}\n";

TEST(TaskDecoder, WalksTheBlocksOneByOne) {
    C_KIVTaskDecoder d(kScript.c_str(), 77);
    EXPECT_EQ(d.value(), 77u);
    // A false from nextTask does not end the walk. The third step fails and leaves a zero record,
    // yet taskText still points at the bad block, and the fourth step goes on to id 4. The end
    // shows as a null taskText.
    const struct {
        bool parses;
        std::uint16_t id;
        std::uint16_t reference;
    } steps[] = {{true, 1, 0xFFFF}, {true, 2, 5}, {false, 0, 0}, {true, 4, 6}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(d.nextTask(), s.parses);
        ASSERT_NE(d.taskText(), nullptr);
        EXPECT_EQ(std::string(d.taskText(), 7), "//@Task");
        EXPECT_EQ(d.taskRecord().id, s.id);
        EXPECT_EQ(d.taskRecord().reference, s.reference);
    }
    EXPECT_FALSE(d.nextTask());
    EXPECT_EQ(d.taskText(), nullptr);
    EXPECT_FALSE(d.nextTask());
}

TEST(TaskDecoder, EmptyAndNullScripts) {
    C_KIVTaskDecoder none(nullptr, 0);
    EXPECT_FALSE(none.nextTask());
    C_KIVTaskDecoder empty("", 0);
    EXPECT_FALSE(empty.nextTask());
    C_KIVTaskDecoder text("no blocks here", 0);
    EXPECT_FALSE(text.nextTask());
    EXPECT_FALSE(text.nextTask());
}

TEST(TaskDecoder, FactoriesUnderMemoryFailures) {
    EXPECT_TRUE(oom::sweep([] {
        C_KIVTaskDecoderIfc* d = createKIVTaskDecoder(kScript.c_str(), 1);
        // A failed allocation has to surface as null, which the lambda turns into false before
        // anything is called on the decoder.
        if (d == nullptr) return false;
        const bool ok = d->nextTask() && d->taskRecord().id == 1;
        destroyKIVTaskDecoder(d);
        return ok;
    }));
    EXPECT_TRUE(oom::sweep([] {
        C_KIVGeoDecoderIfc* g = createKIVGeoDecoder();
        if (g == nullptr) return false;
        const bool ok = g->decode();
        destroyKIVGeoDecoder(g);
        return ok;
    }));
    destroyKIVTaskDecoder(nullptr);
    destroyKIVGeoDecoder(nullptr);
}

TEST(TaskDecoder, FactoriesNameTheModule) {
    trackedAllocHook::reset();
    C_KIVTaskDecoderIfc* d = createKIVTaskDecoder("", 0);
    ASSERT_NE(d, nullptr);
    // Read before the destroy call, so the allocation reported is the one the factory made.
    EXPECT_STREQ(trackedAllocHook::lastAlloc().source, "src/common/share/vcd/KIVGeoTaskDecoder");
    destroyKIVTaskDecoder(d);
    EXPECT_STREQ(trackedAllocHook::lastFree().source, "src/common/share/vcd/KIVGeoTaskDecoder");
}

}  // namespace
