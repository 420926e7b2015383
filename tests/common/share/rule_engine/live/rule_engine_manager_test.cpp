/*
 * Feeds a rule engine manager with hand-built configuration containers, where tag 17 carries a
 * script as plain text or as gzip bytes, and checks what each one leaves behind. The fixture keeps
 * one world state, one manager, one recording sink and one error buffer, so that a test can
 * compare the result, the text, the engine and the stored copy after a call. Two of the tests
 * prove that an engine works by sending it an event and counting what reaches the sink. The others
 * cover refused or failing input, the size limit of the stored copy, and configuring while memory
 * allocations fail.
 */
#include "common/share/rule_engine/live/rule_engine_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/engine/rule_engine.h"
#include "common/share/unzip/packed_buffer.h"
#include "common/share/vcd/world/world_state.h"
#include "common/share/rule_engine/rules/fake_geometry.h"
#include "support/config_blob_builder.h"
#include "support/out_of_memory.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;

// Stands as four bytes in front of the first tag, so the first tag header starts at offset 4.
constexpr std::uint32_t kVersion = 0x08000110;
// Sent as an event's type to make the script's Appeared fire.
constexpr std::uint32_t kAppeared = 0x90000;
// One appeared event must give exactly one entry in the sink: Event #2 reports it, and the
// ObjectState, which is not external, adds nothing.
const std::string kScript = "external Event #2 := Appeared;\nObjectState #1 := true;\n";

// Script tag payload: language, 16-bit level, encoding, then the rest.
Bytes scriptPayload(std::uint8_t language, std::uint8_t encoding, const Bytes& rest) {
    // The level 16 is written high byte first as 0 and 16, so the header is four bytes long and
    // the script starts right behind the encoding.
    Bytes out{language, 0, 16, encoding};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Gzip's own header and trailer can make a short script longer than its text, hence the 256 spare
// bytes. zipBuffer takes the room through length and returns the used size there, to which the
// buffer is then cut.
Bytes gzip(const std::string& s) {
    Bytes out(s.size() + 256);
    std::uint32_t length = static_cast<std::uint32_t>(out.size());
    EXPECT_EQ(zipBuffer(out.data(), &length, s.data(), static_cast<std::uint32_t>(s.size())), 1);
    out.resize(length);
    return out;
}

// Encoding 1: announced size (big-endian), then the packed bytes.
Bytes packedRest(std::uint16_t announced, const Bytes& packed) {
    // A size of 300 becomes the bytes 1 and 44. The size is passed apart from the packed bytes so
    // that a test can announce a wrong one.
    Bytes out{static_cast<std::uint8_t>(announced >> 8), static_cast<std::uint8_t>(announced)};
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

// Adds 12 bytes to the payload: four for the version, four for the script tag's header and four
// for the end tag.
Bytes withScript(const Bytes& payload) { return ContainerBuilder(kVersion).tag(17, payload).end().bytes(); }

// Starts each test with a valid world state, a created manager without a configuration and an
// empty trace capture, and resets the log afterwards so that no text reaches the next test.
class RuleEngineManagerTest : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
        ASSERT_TRUE(worldState.valid());
        ASSERT_TRUE(manager.create());
    }
    void TearDown() override { traceLogTest::reset(); }

    bool configure(const Bytes& config) {
        // Cleared before each call, so that an empty text after a success cannot be a leftover and
        // a text after a failure must be new.
        std::memset(error, 0, sizeof error);
        const Bytes before = config;
        const bool ok = manager.configure(config.data(), static_cast<std::int32_t>(config.size()), &worldState, &sink,
                                          error, sizeof error);
        EXPECT_EQ(config, before) << "the caller's configuration was written";
        return ok;
    }

    C_SingleCBEventSource<C_VCDWorldState> worldState;
    C_VCDRuleEngineManager manager;
    EventLog sink;
    // Larger than the 255 characters a compiler text may have, so the length check on a failing
    // script measures the text's own limit and not this buffer's.
    char error[300] = {};
};

// All cases run through the same manager, so each one also replaces the engine and the stored copy
// that the case before it left.
TEST_F(RuleEngineManagerTest, ScriptsCompileFromPlainAndPackedTagsAndSendToTheSink) {
    struct Case {
        const char* name;
        Bytes config;
        std::uint32_t rules;  // of the engine made
    };
    // A packed script that announces size 0 and a container with only its end tag both succeed:
    // they give a ready engine that has no rules and sends nothing.
    const Case cases[] = {
        {"plain", withScript(scriptPayload(1, 0, text(kScript))), 1},
        {"language 2", withScript(scriptPayload(2, 0, text(kScript))), 1},
        {"packed", withScript(scriptPayload(1, 1, packedRest(kScript.size(), gzip(kScript)))), 1},
        {"packed, announced size 0", withScript(scriptPayload(1, 1, packedRest(0, {}))), 0},
        {"empty configuration", ContainerBuilder(kVersion).end().bytes(), 0},
        {"script behind other tags",
         ContainerBuilder(kVersion).tag(200, {1, 2, 3}).tag(17, scriptPayload(1, 0, text(kScript))).end().bytes(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the events of earlier cases would add up, and the exact count below would
        // fail from the second case on.
        sink.events.clear();
        ASSERT_TRUE(configure(c.config)) << error;
        EXPECT_STREQ(error, "");
        ASSERT_NE(manager.ruleEngine(), nullptr);
        EXPECT_TRUE(manager.ruleEngine()->ready());
        // Only zero against nonzero is compared here, because the case's number is the expected
        // count of sink events and need not equal the engine's own rule count.
        EXPECT_EQ(manager.ruleEngine()->ruleCount() != 0, c.rules != 0);
        C_EventKIV e = kivEvent(kAppeared, 90, 7);
        manager.processEvent(&e);
        EXPECT_EQ(sink.events.size(), c.rules);
        // The stored copy is the effective configuration behind tag 254.
        const C_VCDTagPacket2048& tag = manager.configurationTag();
        // The four extra bytes are the header of the storing tag, so the configuration itself
        // begins at offset 4.
        ASSERT_EQ(tag.length(), c.config.size() + 4);
        EXPECT_EQ(tag.tagId(), 254);
        EXPECT_EQ(Bytes(tag.data() + 4, tag.data() + tag.length()), c.config);
    }
}

// Every case first installs a working engine. A null engine afterwards therefore shows that the
// failed call removed the old one, not that there was none to begin with.
TEST_F(RuleEngineManagerTest, FailuresWriteTheirTextAndLeaveNoEngine) {
    const Bytes plain = scriptPayload(1, 0, text(kScript));
    struct Case {
        const char* name;
        Bytes config;
        const char* expected;
    };
    // The two wrong sizes fail at different steps. Announcing 5 bytes too many lets the unzip
    // finish and the size comparison fail, while 5 too few already makes the unzip fail, hence the
    // different texts.
    const Case cases[] = {
        {"language 3", withScript(scriptPayload(3, 0, text(kScript))), "wrong script language\n"},
        {"language 0", withScript(scriptPayload(0, 0, text(kScript))), "wrong script language\n"},
        {"encoding 2", withScript(scriptPayload(1, 2, text(kScript))), "unknown encoding of script\n"},
        {"short script header", withScript({1, 0, 16}), "invalid script tag\n"},
        {"packed without its size", withScript(scriptPayload(1, 1, {0})), "invalid script tag\n"},
        {"not gzip", withScript(scriptPayload(1, 1, packedRest(20, text("plain text, not packed")))),
         "error in unzipping script\n"},
        {"announced size too large",
         withScript(scriptPayload(1, 1, packedRest(kScript.size() + 5, gzip(kScript)))),
         "unzipped size differs from expected size\n"},
        {"announced size too small",
         withScript(scriptPayload(1, 1, packedRest(kScript.size() - 5, gzip(kScript)))),
         "error in unzipping script\n"},
        {"two script tags", ContainerBuilder(kVersion).tag(17, plain).tag(17, plain).end().bytes(),
         "double configuration of rule engine\n"},
        {"world state refuses a tag", ContainerBuilder(kVersion).tag(75, {1}).tag(17, plain).end().bytes(),
         "error in configuration of worldState\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(configure(withScript(plain)));
        ASSERT_NE(manager.ruleEngine(), nullptr);
        EXPECT_FALSE(configure(c.config));
        EXPECT_EQ(manager.ruleEngine(), nullptr);
        if (c.expected != nullptr) {
            EXPECT_STREQ(error, c.expected);
        } else {
            EXPECT_NE(error[0], '\0');
        }
    }
}

// A container that is well formed but whose script does not compile is still kept as the stored
// configuration, which is what lets reconfigure repeat the same failure later.
TEST_F(RuleEngineManagerTest, AFailingScriptGivesTheCompilersTextAndIsStillStored) {
    const Bytes config = withScript(scriptPayload(1, 0, text("external Event #1 := NoSuchEvent ;;")));
    EXPECT_FALSE(configure(config));
    EXPECT_EQ(manager.ruleEngine(), nullptr);
    EXPECT_NE(error[0], '\0');
    EXPECT_LT(std::strlen(error), 256u);
    EXPECT_TRUE(manager.scriptSeen());
    EXPECT_EQ(Bytes(manager.configurationTag().data() + 4,
                    manager.configurationTag().data() + manager.configurationTag().length()),
              config);
    // Reconfiguring the stored copy fails the same way and leaves it as it was.
    char again[300] = {};
    // A second buffer keeps the first text, so that both can be compared.
    EXPECT_FALSE(manager.reconfigure(again, sizeof again));
    EXPECT_STREQ(again, error);
    EXPECT_EQ(manager.configurationTag().length(), config.size() + 4);
}

// The effective length is the offset just behind the first empty tag, and 0 if the walk over the
// tags does not reach one. Configuring must accept exactly those containers whose length is not 0.
TEST_F(RuleEngineManagerTest, TheEffectiveLengthEndsAtTheFirstEmptyTag) {
    struct Case {
        const char* name;
        Bytes config;
        std::uint32_t effective;  // 0: refused
    };
    const Bytes endOnly = ContainerBuilder(kVersion).end().bytes();
    Bytes trailing = ContainerBuilder(kVersion).tag(200, {1, 2}).end().bytes();
    trailing.insert(trailing.end(), {9, 9, 9, 9, 9});
    // The end tag alone gives 4 + 4 = 8. With the two-byte tag 200 it is 4 + (4 + 2) + 4 = 14, and
    // the five bytes behind the end tag do not count. In the last case a header claims 40 bytes
    // while only 5 follow it.
    const Case cases[] = {
        {"end tag only", endOnly, 8},
        {"bytes after the end tag", trailing, 14},
        {"tags end at the length without an end tag", ContainerBuilder(kVersion).tag(200, {1, 2}).bytes(), 0},
        {"a header cut short", ContainerBuilder(kVersion).tag(200, {1, 2}).raw({0, 0}).bytes(), 0},
        {"fewer than 8 bytes", Bytes{0, 0, 0, 0, 0, 0, 0}, 0},
        {"a tag longer than the rest", ContainerBuilder(kVersion).raw({0, 200, 0, 40, 1}).end().bytes(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(C_VCDRuleEngineManager::effectiveLength(c.config.data(), static_cast<std::uint32_t>(c.config.size())),
                  c.effective);
        // The capture starts afresh for each case, since the message of an earlier refusal would
        // otherwise satisfy the search.
        traceLogTest::reset();
        traceLogTest::capture();
        // Filling with x tells an untouched buffer from one that got an empty text.
        std::memset(error, 'x', sizeof error);
        const bool ok = manager.configure(c.config.data(), static_cast<std::int32_t>(c.config.size()), &worldState,
                                          &sink, error, sizeof error);
        EXPECT_EQ(ok, c.effective != 0);
        if (c.effective == 0) {
            EXPECT_NE(traceLogTest::captured().find("C_VCDRuleEngineManager::configureThreadSave invalid script\n"),
                      std::string::npos);
            EXPECT_EQ(error[0], 'x') << "nothing is written for a refused configuration";
        } else {
            EXPECT_EQ(manager.configurationTag().length(), c.effective + 4);
        }
    }
}

// The storing tag has 2048 bytes, of which its own header takes 4. So 2044 is the last length that
// fits, and 2045 is refused with a text.
TEST_F(RuleEngineManagerTest, TheStoredCopyHoldsAtMost2044Bytes) {
    for (const std::uint32_t effective : {2044u, 2045u}) {
        SCOPED_TRACE(effective);
        // version, filler tag header, filler, end tag
        const Bytes config = ContainerBuilder(kVersion).tag(200, Bytes(effective - 12, 0x55)).end().bytes();
        // For 2044 the filler is 2032 bytes long, and the version and two tag headers add the
        // other 12.
        ASSERT_EQ(config.size(), effective);
        const bool ok = configure(config);
        EXPECT_EQ(ok, effective == 2044);
        EXPECT_STREQ(error, ok ? "" : "inconsistency between configuration tags and size\n");
    }
}

TEST_F(RuleEngineManagerTest, ErrorTextsAreCutToTheirBuffer) {
    const Bytes config = withScript(scriptPayload(3, 0, text(kScript)));
    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_FALSE(manager.configure(config.data(), static_cast<std::int32_t>(config.size()), &worldState, &sink, small,
                                   sizeof small));
    // Eight bytes hold seven characters and the closing null. The buffer was full of x before, so
    // a missing null would show up as a longer string here.
    EXPECT_EQ(std::string(small), "wrong s");
    // No buffer at all is fine too.
    EXPECT_FALSE(manager.configure(config.data(), static_cast<std::int32_t>(config.size()), &worldState, &sink));
}

// A null world state, a null sink and a negative length are turned down before the running engine
// is touched, unlike a bad script, which costs the old engine.
TEST_F(RuleEngineManagerTest, RefusedArgumentsChangeNothing) {
    const Bytes config = withScript(scriptPayload(1, 0, text(kScript)));
    ASSERT_TRUE(configure(config));
    C_RuleEngine* engine = manager.ruleEngine();
    const std::int32_t n = static_cast<std::int32_t>(config.size());
    EXPECT_FALSE(manager.configure(config.data(), n, nullptr, &sink));
    EXPECT_FALSE(manager.configure(config.data(), n, &worldState, nullptr));
    EXPECT_FALSE(manager.configure(config.data(), -1, &worldState, &sink));
    EXPECT_EQ(manager.ruleEngine(), engine);
}

TEST_F(RuleEngineManagerTest, ReconfigureRebuildsFromTheStoredCopy) {
    const Bytes config = withScript(scriptPayload(1, 1, packedRest(kScript.size(), gzip(kScript))));
    ASSERT_TRUE(configure(config));
    // A mark planted in the stored tag. It has to survive the rebuild, which reads the stored
    // bytes and must not write them anew.
    manager.configurationTag().time = 1234;
    C_RuleEngine* first = manager.ruleEngine();
    // Only checked for null and not compared with the later engine, because a new engine may be
    // given the same address.
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(manager.reconfigure());
    ASSERT_NE(manager.ruleEngine(), nullptr);
    EXPECT_EQ(manager.configurationTag().time, 1234u) << "a reconfiguration copied the configuration again";
    EXPECT_EQ(manager.configurationTag().length(), config.size() + 4);
    sink.events.clear();
    C_EventKIV e = kivEvent(kAppeared, 90, 3);
    manager.processEvent(&e);
    EXPECT_EQ(sink.events.size(), 1u);
    // From here on there is no engine, and each of the forwarding calls must simply do nothing, so
    // the sink stays at one event.
    manager.dropRuleEngine();
    EXPECT_EQ(manager.ruleEngine(), nullptr);
    manager.processEvent(&e);
    manager.updateStates();
    manager.updateCounters();
    manager.resetRules();
    EXPECT_EQ(sink.events.size(), 1u);
}

// The flag says that a script tag was met, not that its script was accepted: the refused language
// 3 sets it as well.
TEST_F(RuleEngineManagerTest, OnlyAScriptTagSetsTheWorldStatesScriptFlag) {
    ASSERT_TRUE(configure(ContainerBuilder(kVersion).tag(200, {1}).end().bytes()));
    EXPECT_FALSE(manager.scriptSeen());
    EXPECT_EQ(manager.ruleEngine(), nullptr) << "tags without a script make no engine";
    EXPECT_EQ(worldState.scriptFlag(), 0);
    EXPECT_FALSE(configure(withScript(scriptPayload(3, 0, text(kScript)))));
    EXPECT_TRUE(manager.scriptSeen());
    EXPECT_EQ(worldState.scriptFlag(), 1);
}

TEST(RuleEngineManagerMemory, ConfiguringAPackedScriptFreesEverythingOnEveryFailure) {
    traceLogTest::reset();
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());  // the process-wide parser heap stays
    const Bytes config = withScript(scriptPayload(1, 1, packedRest(kScript.size(), gzip(kScript))));
    // Everything the body makes is local, so each run starts from nothing and destroys all of it
    // at its end. It returns false when a step failed for want of memory and true once the whole
    // configuration worked. The script is packed beforehand, so that work is not part of the runs.
    EXPECT_TRUE(oom::sweep([&] {
        C_SingleCBEventSource<C_VCDWorldState> worldState;
        if (!worldState.valid()) return false;
        C_VCDRuleEngineManager manager;
        if (!manager.create()) return false;
        EventLog sink;
        char error[256] = {};
        const bool ok = manager.configure(config.data(), static_cast<std::int32_t>(config.size()), &worldState, &sink,
                                          error, sizeof error);
        EXPECT_EQ(manager.ruleEngine() != nullptr, ok) << "a failure leaves no engine";
        return ok;
    }));
}

}  // namespace
