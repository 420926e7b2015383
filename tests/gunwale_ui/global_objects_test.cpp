/*
 * Checks how the process-wide objects are built together, ended in reverse order and built again.
 * The fixture ends whatever exists and then installs a recorder, which notes each construction or
 * destruction with a snapshot of the objects alive at that moment. `owners()` holds the expected
 * order, and the tests compare the recorded events with it. Two of its entries live until the
 * process ends, so they are left out where destruction or existence is checked.
 */
#include "gunwale_ui/global_objects.h"

#include "common/SceneDescription/base/qx_memory_allocator.h"
#include "common/foundation/install_folder.h"
#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/rule_engine/rules/rule_engine_lock.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "common/share/vcd/metadata/dump/stream_dump_names.h"
#include "common/ui/style/style_lock.h"
#include "common/ui/text_fit/text_fit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The objects in their construction order, with whether each exists.
struct Owner {
    const char* name;
    std::function<bool()> built;  // empty: lives until the process ends
};

// The order is the expectation itself: a new global object needs its entry at the place where it
// is built, under the name the recorder reports.
const std::vector<Owner>& owners() {
    static const std::vector<Owner> list = {
        {"stream dump tables", [] { return streamDumpNamesObject().built(); }},
        {"install folder", [] { return installFolderObject().built(); }},
        {"text-fit checker", [] { return textFitCheckerObject().built(); }},
        {"registry roots", {}},
        {"style lock", [] { return styleLockObject().built(); }},
        {"QX base lock", [] { return QXBA::qxAllocatorLockObject().built(); }},
        {"QX base allocator", [] { return QXBA::qxDefaultAllocatorObject().built(); }},
        {"Huffman codes", {}},
        {"rule engine lock", [] { return ruleEngineLockObject().built(); }},
        {"script checker", syntaxCheckerInstalled},
    };
    return list;
}

struct Event {
    std::string name;
    bool built;
    std::vector<bool> alive;  // built() of every owner at that moment
};

class GlobalObjects : public ::testing::Test {
protected:
    void SetUp() override {
        destroyGlobalObjects();  // whatever earlier uses built lazily
        // Installed after the clean-up, so that the destructions above are not recorded.
        globalObjectsTest::setRecorder([this](std::string_view name, bool built) {
            Event e{std::string(name), built, {}};
            // An owner without a `built` function is entered as alive only to keep the positions
            // equal to those in `owners()`.
            for (const Owner& o : owners()) e.alive.push_back(o.built ? o.built() : true);
            events.push_back(std::move(e));
        });
    }
    void TearDown() override {
        // The recorder captures `this`, so it has to go before the fixture does.
        globalObjectsTest::setRecorder({});
        destroyGlobalObjects();
        trackedAllocHook::reset();
        traceLogTest::reset();
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Event& e : events) out.push_back(e.name + (e.built ? " +" : " -"));
        return out;
    }

    std::vector<Event> events;
};

TEST_F(GlobalObjects, BuiltInTableOrderAndEndedInReverse) {
    EXPECT_TRUE(buildGlobalObjects());
    const auto& list = owners();
    // Ten events, the two lasting objects included. Those give no event when built again, as the
    // next test shows, so this one needs a process that has not built them yet.
    ASSERT_EQ(events.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].name);
        EXPECT_EQ(events[i].name, list[i].name);
        EXPECT_TRUE(events[i].built);
        // Everything before this one exists already, nothing after it yet.
        for (std::size_t j = 0; j < list.size(); ++j) {
            if (list[j].built) {
                // The event comes after the construction, so the object itself counts as alive. At
                // event 4, the style lock, entries 0 to 4 exist and 5 to 9 do not, with the
                // lasting entries 3 and 7 skipped.
                EXPECT_EQ(events[i].alive[j], j <= i) << list[j].name;
            }
        }
    }

    events.clear();
    destroyGlobalObjects();
    std::vector<std::string> expected;
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i].built) expected.push_back(std::string(list[i].name) + " -");
    }
    EXPECT_EQ(names(), expected);
    for (const Event& e : events) {
        SCOPED_TRACE(e.name);
        std::size_t at = 0;
        while (list[at].name != e.name) ++at;
        // Everything after this one is gone already, everything before it still exists.
        for (std::size_t j = 0; j < list.size(); ++j) {
            if (list[j].built) {
                // The event comes after the destruction, so the object itself is already gone,
                // hence `<` and not `<=`.
                EXPECT_EQ(e.alive[j], j < at) << list[j].name;
            }
        }
    }
}

TEST_F(GlobalObjects, BuildingAndDestroyingTwiceIsSafe) {
    EXPECT_TRUE(buildGlobalObjects());
    // A marker: if the second build made the folder anew, this text would be lost.
    installFolder() = smart_string::fromText("/opt/gunwale/plugins", 20);
    events.clear();
    EXPECT_TRUE(buildGlobalObjects());
    EXPECT_TRUE(events.empty());
    EXPECT_STREQ(installFolder().c_str(), "/opt/gunwale/plugins");  // not rebuilt

    destroyGlobalObjects();
    events.clear();
    destroyGlobalObjects();
    EXPECT_TRUE(events.empty());

    // Loaded again: fresh objects.
    EXPECT_TRUE(buildGlobalObjects());
    // Objects that live until the process ends stay built.
    std::size_t endable = 0;
    for (const Owner& o : owners()) endable += o.built ? 1 : 0;
    // Eight of the ten entries can be ended, so the second load reports eight events.
    EXPECT_EQ(events.size(), endable);
    EXPECT_TRUE(installFolder().empty());
}

TEST_F(GlobalObjects, UnloadGivesBackEverythingTheyHeld) {
    trackedAllocHook::reset();
    EXPECT_TRUE(buildGlobalObjects());
    // At 30 characters the text gets a block of its own, the third allocation counted below.
    installFolder() = smart_string::fromText("/a/folder/longer/than/thirteen", 30);
    // The QX lock's two semaphores and the text's block.
    EXPECT_EQ(trackedAllocHook::counts().allocations, 3u);
    destroyGlobalObjects();
    EXPECT_EQ(trackedAllocHook::counts().frees, 3u);
}

TEST_F(GlobalObjects, LocksWorkOnceBuilt) {
    ASSERT_TRUE(buildGlobalObjects());
    {
        lock::ScopedLock guard(&styleLock());
        // The guard already holds the lock, so a lock that is not re-entrant would hang here.
        styleLock().lock();  // re-entrant
        styleLock().unlock();
    }
    EXPECT_TRUE(ruleEngineLock().try_lock());
    ruleEngineLock().unlock();
    void* block = QXBA::qxAlloc(256, "src/gunwale_ui/global_objects_test : line 1", 0);
    EXPECT_NE(block, nullptr);
    QXBA::qxFree(block);
}

TEST_F(GlobalObjects, AllocatorLockThatCannotBeCreatedIsReportedAndRetried) {
    traceLogTest::capture();
    {
        TrackedAllocFailure failing;  // only the lock's semaphores allocate
        // Building carries on past the failure: the retry below has only the lock left to add.
        EXPECT_FALSE(buildGlobalObjects());
    }
    EXPECT_NE(traceLogTest::captured().find("ERROR: the QX allocator lock could not be created\n"),
              std::string::npos);
    EXPECT_FALSE(QXBA::qxAllocatorLock().isValid());
    // Without its lock the allocator gives null instead of a block.
    EXPECT_EQ(QXBA::qxAlloc(16, "src/gunwale_ui/global_objects_test : line 2", 0), nullptr);

    events.clear();
    EXPECT_TRUE(buildGlobalObjects());
    EXPECT_EQ(names(), (std::vector<std::string>{"QX base lock +"}));
    void* block = QXBA::qxAlloc(16, "src/gunwale_ui/global_objects_test : line 3", 0);
    EXPECT_NE(block, nullptr);
    QXBA::qxFree(block);
}

}  // namespace
