// Live chains compiling their scripts while syntax checks run on other
// threads: every parse goes through the process-wide parse lock, so each
// compile and each check gives what it gives alone.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/evl/script_content.h"
#include "common/evl/script_parser_lock.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "common/share/rule_engine/engine/rule_engine.h"
#include "common/share/rule_engine/live/rule_engine_manager.h"
#include "live_wrapper_support.h"

namespace {

using namespace livetest;

// Passed events (numbered process-wide), a route and a task: the compiler
// uses all of its process-wide state.
const std::string kChainScript =
    "Resolution := { Min(0, 0) Max(704, 576) };\n"
    "Field #1 := { Point(352, 0) Point(704, 0) Point(704, 576) Point(352, 576) };\n"
    "Route #1 := { Point(10, 10) Distance(20) Point(300, 10) Distance(20) };\n"
    "external Event #1 := EnteredField #1;\n"
    "external SimpleState #1 := EnteredField #1 within (0, 3) or LeftField #1 within (0, 2);\n"
    "external ObjectState #1 := InsideField #1;\n"
    "external Counter #1 := { ObjectsInField #1 };\n";

// The field and the line are the two geometries and the header line is the one task that every
// check must find again.
const std::string kCheckedScript =
    "//@Task T:1 V:1 I:3 \"Watch\" {\n"
    "Field #2 := { Point(0, 0) Point(100, 0) Point(100, 100) };\n"
    "Line #1 := { Point(0, 0) Point(50, 50) };\n"
    "SimpleState #2 := EnteredField #2 within (0, 4);\n"
    "ObjectState #3 := InsideField #2 and Velocity == 3 + 1;\n"
    "//@}\n";

// Each check has its own callback on its own thread's stack, so a plain int is enough for the
// count. Details of an error are not counted.
class CountingCallback final : public SyntaxCheckerCallback {
public:
    void onSyntaxError(std::int32_t, std::int32_t, const char*) override { ++errors; }
    void onErrorDetail(std::int32_t, std::int32_t, const char*) override {}
    int errors = 0;
};

// Plain numbers rather than pointers, because the engine they describe is gone when the chain is
// destroyed.
struct ChainResult {
    bool configured;
    std::uint32_t rules;
    std::uint32_t states;
};

// Builds and destroys a whole chain in each call, so that setting up and tearing down also overlap
// with the parses of other threads.
ChainResult runChain(const Bytes& config) {
    C_VCDRuleEngineChain chain;
    if (!chain.valid() || !chain.configure(config.data(), static_cast<std::int32_t>(config.size()))) {
        return {false, 0, 0};
    }
    const C_RuleEngine* engine = chain.wrapper()->manager()->ruleEngine();
    // A chain without an engine or compiler still counts as configured, with zero rules; the test
    // excludes this by asking for more than 0.
    if (engine == nullptr || engine->compiler() == nullptr) return {true, 0, 0};
    return {true, engine->ruleCount(), engine->compiler()->stateCount()};
}

TEST(ParseLockThreads, ChainsAndChecksRunOnSeveralThreadsAtOnce) {
    // Held for the whole test, so the mutex exists however the chains on the threads come and go.
    // The matching release at the end must then be the last one.
    acquireScriptParserLock();
    // Remembers whether this call installed the checker, since only then may the test uninstall
    // it.
    const bool installed = installSyntaxChecker();
    const Bytes config = scriptConfig(kChainScript);
    // A run before any thread starts gives the numbers that all later runs must repeat.
    const ChainResult alone = runChain(config);
    ASSERT_TRUE(alone.configured);
    ASSERT_GT(alone.rules, 0u);

    constexpr int kThreads = 3;
    constexpr int kRounds = 12;
    // The threads only count deviations; the checks themselves wait until every thread has been
    // joined.
    std::atomic<int> wrongChains{0};
    std::atomic<int> wrongChecks{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                const ChainResult r = runChain(config);
                if (!r.configured || r.rules != alone.rules || r.states != alone.states) ++wrongChains;
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                CountingCallback callback;
                ScriptContent model(176, 144, &callback);
                // The model and its callback are new in each round, so nothing from an earlier
                // parse can make up for a failed one.
                const int result = model.parse(kCheckedScript.c_str(), false);
                if (result != 0 || callback.errors != 0 || model.geometryCount != 2 || model.taskCount != 1) {
                    ++wrongChecks;
                }
            }
        });
    }
    // The idle wait returns between parses, whoever runs them.
    waitScriptParserIdle();
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrongChains.load(), 0);
    EXPECT_EQ(wrongChecks.load(), 0);

    releaseScriptParserLock();
    EXPECT_EQ(scriptParserMutex(), nullptr);
    // The last release freed the parser heap; the next compile makes it again.
    EXPECT_FALSE(C_ParserAllocEvl::s_Statistics().created);
    EXPECT_TRUE(runChain(config).configured);
    if (installed) uninstallSyntaxChecker();
}

}  // namespace
