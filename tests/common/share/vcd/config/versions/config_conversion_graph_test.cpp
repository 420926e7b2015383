#include "common/share/vcd/config/versions/config_conversion_graph.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log_testing.h"

// The graph over hand-made nodes and edges: fake checkers and steps write
// what they are asked to do into one journal.
namespace {

using Journal = std::vector<std::string>;

std::string entry(const char* what, std::uint32_t a, std::uint32_t b = 0) {
    char text[64];
    if (b == 0) {
        std::snprintf(text, sizeof text, "%s %08x", what, a);
    } else {
        std::snprintf(text, sizeof text, "%s %08x>%08x", what, a, b);
    }
    return text;
}

// Each check and step also changes part 3, so a test sees whether the
// changes reached the configuration.
void touch(C_KIVConfigChameleon& view) {
    if (C_KIVSplitConfig* split = view.split()) ++split->part3.buffer[100];
}

class FakeChecker : public C_KIVConfigVersionManager {
public:
    FakeChecker(Journal& journal, std::uint32_t version) : journal_(journal), version_(version) {}
    bool check(C_KIVConfigChameleon& view) override {
        journal_.push_back(entry("check", version_));
        touch(view);
        return passes;
    }
    bool setDeviceCapabilities(std::uint32_t capabilities) override {
        this->capabilities = capabilities;
        return false;
    }

    bool passes = true;
    std::uint32_t capabilities = 0;

private:
    Journal& journal_;
    std::uint32_t version_;
};

class FakeStep : public C_KIVDefaultConfigVersionManager {
public:
    FakeStep(Journal& journal, std::uint32_t from, std::uint32_t to)
        : C_KIVDefaultConfigVersionManager(from, to), journal_(journal) {}
    bool convert(C_KIVConfigChameleon& view) override {
        journal_.push_back(entry("convert", sourceVersion, targetVersion));
        touch(view);
        if (!writesVersion) return passes;
        return C_KIVDefaultConfigVersionManager::convert(view) && passes;
    }

    bool passes = true;
    bool writesVersion = true;

private:
    Journal& journal_;
};

// Accepts no pair at all.
class RefusingStep : public C_KIVConfigVersionManager {};

struct Configuration {
    C_KIVSplitConfig split;
    C_KIVConfigChameleon view{&split};

    explicit Configuration(std::uint32_t version) {
        bigEndian::store32(split.part1.buffer, version);
        split.part1.buffer[8] = 0x5A;
    }
    std::uint32_t version() const { return bigEndian::load32(split.part1.buffer); }
    bool same(const Configuration& other) const {
        return std::memcmp(split.part1.buffer, other.split.part1.buffer, KIVConfigPartSize) == 0 &&
               std::memcmp(split.part2.buffer, other.split.part2.buffer, KIVConfigPartSize) == 0 &&
               std::memcmp(split.part3.buffer, other.split.part3.buffer, KIVConfigPartSize) == 0;
    }
};

class ConversionGraph : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
    }
    void TearDown() override { traceLogTest::reset(); }

    std::string log() {
        std::string text = traceLogTest::captured();
        traceLogTest::reset();
        traceLogTest::capture();
        return text;
    }

    FakeChecker& checker(std::uint32_t version) {
        checkers_.push_back(std::make_unique<FakeChecker>(journal, version));
        return *checkers_.back();
    }
    FakeStep& step(std::uint32_t from, std::uint32_t to) {
        steps_.push_back(std::make_unique<FakeStep>(journal, from, to));
        return *steps_.back();
    }
    void edge(std::uint32_t from, std::uint32_t to) { ASSERT_TRUE(graph.addConverter(from, to, &step(from, to))); }
    void node(std::uint32_t version) { ASSERT_TRUE(graph.addConversionNode(version, &checker(version))); }

    std::vector<std::uint32_t> versions() const {
        std::uint32_t out[KIVConversionGraph_MaxNumberOfNodes];
        const std::uint32_t n = graph.getVersions(out, KIVConversionGraph_MaxNumberOfNodes);
        return std::vector<std::uint32_t>(out, out + n);
    }

    // Two ways from 0x00010001 to 0x00070001, registered as the graph data
    // does: the search walks the edge through 0x00060001 first and the one
    // through 0x00010003 last, which decides.
    void buildTwoWays() {
        edge(0x00010001, 0x00020001);
        edge(0x00010001, 0x00010002);
        edge(0x00010002, 0x00010003);
        edge(0x00020001, 0x00030001);
        edge(0x00010003, 0x00070001);
        edge(0x00030001, 0x00060001);
        edge(0x00060001, 0x00070001);
        edge(0x00070001, 0x00070002);
        for (std::uint32_t v : {0x00010001u, 0x00020001u, 0x00010002u, 0x00010003u, 0x00030001u, 0x00070001u,
                                0x00060001u, 0x00070002u}) {
            node(v);
        }
        journal.clear();
    }

    C_KIVConversionGraph graph;
    Journal journal;

private:
    std::vector<std::unique_ptr<FakeChecker>> checkers_;
    std::vector<std::unique_ptr<FakeStep>> steps_;
};

TEST_F(ConversionGraph, NodesAppearInOrderOfFirstMentionAndEdgesListNewestFirst) {
    edge(3, 4);
    edge(1, 4);
    FakeStep& own = step(2, 4);
    EXPECT_TRUE(graph.addConverter(&own));
    node(5);
    ASSERT_EQ(graph.nodeCount(), 5u);
    const std::uint32_t order[] = {3, 4, 1, 2, 5};
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(graph.node(i).version, order[i]);
    EXPECT_EQ(graph.edgeCount(), 3u);
    const ConversionEdge* e = graph.findNode(4)->incoming;
    std::vector<std::uint32_t> sources;
    for (; e != nullptr; e = e->nextIncoming) sources.push_back(e->source->version);
    EXPECT_EQ(sources, (std::vector<std::uint32_t>{2, 1, 3}));
    EXPECT_EQ(graph.findNode(4)->checker, nullptr);
    EXPECT_EQ(log(), "");
}

TEST_F(ConversionGraph, AddConversionNodeOnAKnownVersionOnlyReplacesItsChecker) {
    edge(1, 2);
    FakeChecker& first = checker(2);
    FakeChecker& second = checker(2);
    EXPECT_TRUE(graph.addConversionNode(2, &first));
    EXPECT_TRUE(graph.addConversionNode(2, &second));
    EXPECT_EQ(graph.nodeCount(), 2u);
    EXPECT_EQ(graph.findNode(2)->checker, &second);
    EXPECT_NE(graph.findNode(2)->incoming, nullptr);
}

TEST_F(ConversionGraph, RefusedConvertersAreLogged) {
    RefusingStep refusing;
    FakeStep& other = step(1, 2);
    struct Case {
        const char* name;
        C_KIVConfigVersionManager* converter;
        std::uint32_t from;
        std::uint32_t to;
        const char* log;
    };
    const Case cases[] = {
        {"null", nullptr, 1, 2, "WARNING: COULD NOT CREATE addConverter\n"},
        {"refuses every pair", &refusing, 1, 2, "findConversionPath from 00000001 to 00000002 failed\n"},
        {"another pair", &other, 1, 3, "findConversionPath from 00000001 to 00000003 failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(graph.addConverter(c.from, c.to, c.converter));
        EXPECT_EQ(log(), c.log);
    }
    EXPECT_FALSE(graph.addConverter(nullptr));
    EXPECT_EQ(log(), "");
    EXPECT_EQ(graph.nodeCount(), 0u);
    EXPECT_EQ(graph.edgeCount(), 0u);
}

TEST_F(ConversionGraph, HoldsAtMostEightyEdges) {
    for (std::uint32_t v = 1; v < 80; ++v) edge(v, v + 1);
    edge(1, 80);
    EXPECT_EQ(graph.edgeCount(), 80u);
    EXPECT_FALSE(graph.addConverter(2, 80, &step(2, 80)));
    EXPECT_EQ(log(), "m_usedEdges[80] >= KIVConversionGraph_MaxNumberOfEdges \n");
    EXPECT_EQ(graph.edgeCount(), 80u);
}

TEST_F(ConversionGraph, HoldsAtMostEightyNodes) {
    for (std::uint32_t v = 1; v <= 80; ++v) node(v);
    EXPECT_FALSE(graph.addConversionNode(81, &checker(81)));
    EXPECT_EQ(log(), "addConversionNode with version 00000051 FAILED\n");
    struct Case {
        const char* name;
        std::uint32_t from;
        std::uint32_t to;
        const char* log;
    };
    const Case cases[] = {
        {"target new", 1, 90,
         "addConversionNode with version 0000005a FAILED\ninputNode = 1, outputNode = 0 ; addConversionNode FAILED \n"},
        {"source new", 91, 1,
         "addConversionNode with version 0000005b FAILED\ninputNode = 0, outputNode = 1 ; addConversionNode FAILED \n"},
        {"both new", 92, 93,
         "addConversionNode with version 0000005c FAILED\naddConversionNode with version 0000005d FAILED\n"
         "inputNode = 0, outputNode = 0 ; addConversionNode FAILED \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(graph.addConverter(c.from, c.to, &step(c.from, c.to)));
        EXPECT_EQ(log(), c.log);
    }
    EXPECT_EQ(graph.nodeCount(), 80u);
    EXPECT_EQ(graph.edgeCount(), 0u);
}

// Of two ways the edge walked last decides, and every version reached is
// checked after its step.
TEST_F(ConversionGraph, ConvertsAlongThePathTheSearchMarked) {
    buildTwoWays();
    struct Case {
        std::uint32_t from;
        std::uint32_t to;
        Journal journal;
    };
    const Case cases[] = {
        {0x00010001, 0x00070001,
         {"check 00010001", "convert 00010001>00010002", "check 00010002", "convert 00010002>00010003",
          "check 00010003", "convert 00010003>00070001", "check 00070001"}},
        {0x00020001, 0x00070002,
         {"check 00020001", "convert 00020001>00030001", "check 00030001", "convert 00030001>00060001",
          "check 00060001", "convert 00060001>00070001", "check 00070001", "convert 00070001>00070002",
          "check 00070002"}},
        {0x00070001, 0x00070001, {"check 00070001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(entry("path", c.from, c.to));
        ASSERT_TRUE(graph.findConversionPath(c.from, c.to));
        const ConversionEdge* planned[8];
        const std::uint32_t steps = graph.plannedSteps(c.from, planned, 8);
        EXPECT_EQ(steps, (c.journal.size() - 1) / 2);
        Configuration configuration(c.from);
        journal.clear();
        EXPECT_TRUE(graph.convert(configuration.view));
        EXPECT_EQ(journal, c.journal);
        EXPECT_EQ(configuration.version(), c.to);
        EXPECT_EQ(std::size_t{configuration.split.part3.buffer[100]}, c.journal.size());
        EXPECT_EQ(log(), "");
    }
    EXPECT_FALSE(graph.findConversionPath(0x00070002, 0x00010001));
}

// The edges decide which checker runs next, whatever version word a step
// writes.
TEST_F(ConversionGraph, FollowsTheEdgesNotTheVersionWord) {
    edge(1, 2);
    FakeStep& silent = step(2, 3);
    silent.writesVersion = false;
    ASSERT_TRUE(graph.addConverter(&silent));
    node(1);
    node(2);
    node(3);
    ASSERT_TRUE(graph.findConversionPath(1, 3));
    Configuration configuration(1);
    journal.clear();
    EXPECT_TRUE(graph.convert(configuration.view));
    EXPECT_EQ(journal, (Journal{"check 00000001", "convert 00000001>00000002", "check 00000002",
                                "convert 00000002>00000003", "check 00000003"}));
    EXPECT_EQ(configuration.version(), 2u);
}

// A failed conversion leaves the configuration as it was, changes made by
// the steps and checks before the failure included.
TEST_F(ConversionGraph, FailedConversionLeavesTheConfigurationAsItWas) {
    struct Case {
        const char* name;
        int failingChecker;  // index in 1, 2, 3; 0 none
        int failingStep;     // 1 for 1->2, 2 for 2->3; 0 none
        std::size_t journalLength;
        const char* log;
        // Where it stopped: the versions and the edge index (-1 none).
        KIVConversionStop stop;
        std::uint32_t source;
        std::uint32_t target;
        int edge;
    };
    const Case cases[] = {
        {"first check", 1, 0, 1, "configuration check failed for version 00000001\n", KIVConversionStop::StartCheck,
         1, 1, -1},
        {"first step", 0, 1, 2, "", KIVConversionStop::Step, 1, 2, 0},
        {"check after a step", 2, 0, 3, "", KIVConversionStop::StepCheck, 1, 2, 0},
        {"last step", 0, 2, 4, "", KIVConversionStop::Step, 2, 3, 1},
        {"last check", 3, 0, 5, "", KIVConversionStop::StepCheck, 2, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_KIVConversionGraph local;
        FakeStep first(journal, 1, 2);
        FakeStep second(journal, 2, 3);
        FakeChecker checkers[] = {{journal, 1}, {journal, 2}, {journal, 3}};
        ASSERT_TRUE(local.addConverter(&first));
        ASSERT_TRUE(local.addConverter(&second));
        for (std::uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(local.addConversionNode(i + 1, &checkers[i]));
        if (c.failingChecker != 0) checkers[c.failingChecker - 1].passes = false;
        if (c.failingStep == 1) first.passes = false;
        if (c.failingStep == 2) second.passes = false;
        ASSERT_TRUE(local.findConversionPath(1, 3));
        Configuration configuration(1);
        const Configuration before(1);
        journal.clear();
        EXPECT_FALSE(local.convert(configuration.view));
        EXPECT_EQ(journal.size(), c.journalLength);
        EXPECT_TRUE(configuration.same(before));
        EXPECT_EQ(log(), c.log);
        const KIVConversionFailure& failure = local.lastFailure();
        EXPECT_EQ(failure.stop, c.stop);
        EXPECT_EQ(failure.source, c.source);
        EXPECT_EQ(failure.target, c.target);
        EXPECT_EQ(failure.edge, c.edge < 0 ? nullptr : &local.edge(static_cast<std::uint32_t>(c.edge)));
        const C_KIVConfigVersionManager* refuser = nullptr;
        if (c.failingChecker != 0) refuser = &checkers[c.failingChecker - 1];
        if (c.failingStep != 0) refuser = c.failingStep == 1 ? &first : &second;
        EXPECT_EQ(failure.refusedBy, refuser);
        // A conversion that succeeds clears it.
        checkers[0].passes = checkers[1].passes = checkers[2].passes = first.passes = second.passes = true;
        Configuration again(1);
        EXPECT_TRUE(local.convert(again.view));
        EXPECT_EQ(local.lastFailure().stop, KIVConversionStop::None);
        log();
    }
}

TEST_F(ConversionGraph, ConvertWithoutAPathOrNodeFails) {
    buildTwoWays();
    struct Case {
        const char* name;
        std::uint32_t version;
        const char* log;
        KIVConversionStop stop;
    };
    const Case cases[] = {
        {"known version, no search yet", 0x00010001, "no conversion path exists from version 00010001\n",
         KIVConversionStop::NoPath},
        {"unknown version", 0x00050001, "no conversion node for version 00050001 found\n", KIVConversionStop::NoNode},
        {"the bound itself is converted", 0xFF000000, "no conversion node for version ff000000 found\n",
         KIVConversionStop::NoNode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configuration configuration(c.version);
        const Configuration before(c.version);
        EXPECT_FALSE(graph.convert(configuration.view));
        EXPECT_EQ(log(), c.log);
        EXPECT_EQ(graph.lastFailure().stop, c.stop);
        EXPECT_EQ(graph.lastFailure().source, c.version);
        EXPECT_TRUE(journal.empty());
        EXPECT_TRUE(configuration.same(before));
    }
    // Not reached by the latest search.
    ASSERT_TRUE(graph.findConversionPathTo(0x00010003));
    Configuration other(0x00020001);
    EXPECT_FALSE(graph.convert(other.view));
    EXPECT_EQ(log(), "no conversion path exists from version 00020001\n");
}

TEST_F(ConversionGraph, VersionsAboveTheBoundPassUntouched) {
    buildTwoWays();
    for (std::uint32_t version : {0xFF000001u, 0xFFFFFFFFu}) {
        Configuration configuration(version);
        const Configuration before(version);
        EXPECT_TRUE(graph.convert(configuration.view));
        EXPECT_TRUE(configuration.same(before));
    }
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log(), "");
}

TEST_F(ConversionGraph, FailedSearchesKeepTheMarksOfTheLatestOne) {
    buildTwoWays();
    ASSERT_TRUE(graph.findConversionPathTo(0x00010003));
    const std::vector<std::uint32_t> marked{0x00010001, 0x00010002, 0x00010003};
    EXPECT_EQ(versions(), marked);
    EXPECT_EQ(graph.getVersionCount(), 3u);
    EXPECT_FALSE(graph.findConversionPath(0x00090001, 0x00070001));
    EXPECT_FALSE(graph.findConversionPath(0x00010001, 0x00090001));
    EXPECT_FALSE(graph.findConversionPathTo(0x00090001));
    EXPECT_EQ(versions(), marked);
    // A search that finds no way still marks.
    EXPECT_FALSE(graph.findConversionPath(0x00070002, 0x00030001));
    EXPECT_EQ(versions(), (std::vector<std::uint32_t>{0x00010001, 0x00020001, 0x00030001}));
}

TEST_F(ConversionGraph, GetVersionsWritesAtMostItsCapacity) {
    buildTwoWays();
    ASSERT_TRUE(graph.findConversionPathTo(0x00070001));
    EXPECT_EQ(graph.getVersionCount(), 7u);
    std::uint32_t out[4] = {};
    EXPECT_EQ(graph.getVersions(out, 3), 3u);
    EXPECT_EQ(out[0], 0x00010001u);
    EXPECT_EQ(out[1], 0x00020001u);
    EXPECT_EQ(out[2], 0x00010002u);
    EXPECT_EQ(out[3], 0u);
    EXPECT_EQ(graph.getVersions(out, 0), 0u);
}

// Two resolution-independent versions of one family that no edges join:
// the step between them rewrites the version word, with a check before and
// after. Edges that join them are taken as for any other pair.
class ResolutionIndependentGraph : public ConversionGraph {
protected:
    void SetUp() override {
        ConversionGraph::SetUp();
        edge(0x000E0F01, 0x000E0F02);
        edge(0x000A0302, 0x000A0F04);
        node(0x000E0F01);
        node(0x000E0F02);
        node(0x000A0F04);
        node(0x000A0F05);
        graph.setResolutionIndependentManager(&independent);
        journal.clear();
    }

    C_KIVResolutionIndependentManager independent;
};

TEST_F(ResolutionIndependentGraph, ConvertsWithinAFamilyWithoutTheGraph) {
    ASSERT_TRUE(graph.findConversionPathTo(0x000A0F04));
    const std::vector<std::uint32_t> marked = versions();
    struct Case {
        std::uint32_t from;
        std::uint32_t to;
        Journal journal;
    };
    const Case cases[] = {
        {0x000A0F04, 0x000A0F05, {"check 000a0f04", "check 000a0f05"}},
        // No node for the target: nothing checks it.
        {0x000A0F05, 0x000A0F07, {"check 000a0f05"}},
        // Backwards too: the target's checker does the rest.
        {0x000E0F02, 0x000E0F01, {"check 000e0f02", "check 000e0f01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(entry("path", c.from, c.to));
        ASSERT_TRUE(graph.findConversionPath(c.from, c.to));
        EXPECT_EQ(independent.getSourceVersion(), c.from);
        EXPECT_EQ(independent.getTargetVersion(), c.to);
        EXPECT_EQ(versions(), marked);
        Configuration configuration(c.from);
        journal.clear();
        EXPECT_TRUE(graph.convert(configuration.view));
        EXPECT_EQ(journal, c.journal);
        EXPECT_EQ(configuration.version(), c.to);
    }
}

// The steps of such a pair re-encode what the later version keeps in other
// tags: a rewritten version word alone would let its checker drop them.
TEST_F(ResolutionIndependentGraph, APairThatEdgesJoinConvertsAlongThem) {
    ASSERT_TRUE(graph.findConversionPathTo(0x000A0F04));
    ASSERT_TRUE(graph.findConversionPath(0x000E0F01, 0x000E0F02));
    EXPECT_EQ(independent.getSourceVersion(), 0u);
    EXPECT_EQ(independent.getTargetVersion(), 0u);
    Configuration configuration(0x000E0F01);
    journal.clear();
    EXPECT_TRUE(graph.convert(configuration.view));
    EXPECT_EQ(journal, (Journal{"check 000e0f01", "convert 000e0f01>000e0f02", "check 000e0f02"}));
    EXPECT_EQ(configuration.version(), 0x000E0F02u);
}

TEST_F(ResolutionIndependentGraph, OtherPairsAndSearchesUseTheGraph) {
    // Another family, a fixed-size variant, and no node for a version.
    EXPECT_FALSE(graph.findConversionPath(0x000E0F01, 0x000A0F04));
    EXPECT_FALSE(graph.findConversionPath(0x000A0F04, 0x000A0302));
    EXPECT_EQ(independent.getSourceVersion(), 0u);
    EXPECT_TRUE(graph.findConversionPath(0x000A0302, 0x000A0F04));

    // A plain search clears the pair, so the marks decide again.
    ASSERT_TRUE(graph.findConversionPath(0x000A0F04, 0x000A0F05));
    EXPECT_EQ(independent.getSourceVersion(), 0x000A0F04u);
    ASSERT_TRUE(graph.findConversionPathTo(0x000E0F02));
    EXPECT_EQ(independent.getSourceVersion(), 0u);
    EXPECT_EQ(independent.getTargetVersion(), 0u);
    Configuration cleared(0x000A0F04);
    EXPECT_FALSE(graph.convert(cleared.view));
    EXPECT_EQ(log(), "no conversion path exists from version 000a0f04\n");

    ASSERT_TRUE(graph.findConversionPath(0x000E0F01, 0x000E0F02));
    ASSERT_TRUE(graph.findConversionPath(0x000A0302, 0x000A0F04));
    Configuration unmarked(0x000E0F01);
    EXPECT_FALSE(graph.convert(unmarked.view));
    EXPECT_EQ(log(), "no conversion path exists from version 000e0f01\n");
}

TEST_F(ResolutionIndependentGraph, FailedChecksLeaveTheConfigurationAsItWas) {
    FakeChecker failing(journal, 0);
    failing.passes = false;
    struct Case {
        const char* name;
        std::uint32_t failingNode;
        const char* log;
    };
    const Case cases[] = {
        {"source", 0x000E0F01, "configuration check failed for version 000e0f01\n"},
        {"target", 0x000E0F02, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_KIVConfigVersionManager* kept = graph.findNode(c.failingNode)->checker;
        ASSERT_TRUE(graph.addConversionNode(c.failingNode, &failing));
        ASSERT_TRUE(graph.findConversionPath(0x000E0F01, 0x000E0F02));
        Configuration configuration(0x000E0F01);
        const Configuration before(0x000E0F01);
        EXPECT_FALSE(graph.convert(configuration.view));
        EXPECT_TRUE(configuration.same(before));
        EXPECT_EQ(log(), c.log);
        ASSERT_TRUE(graph.addConversionNode(c.failingNode, kept));
    }
}

TEST_F(ConversionGraph, ChecksWithTheCheckerOfTheConfigurationsVersion) {
    edge(1, 2);
    FakeChecker& second = checker(2);
    ASSERT_TRUE(graph.addConversionNode(2, &second));
    Configuration two(2);
    EXPECT_TRUE(graph.check(two.view));
    second.passes = false;
    EXPECT_FALSE(graph.check(two.view));
    EXPECT_EQ(journal, (Journal{"check 00000002", "check 00000002"}));
    EXPECT_EQ(log(), "");
    for (std::uint32_t version : {1u, 3u}) {
        Configuration configuration(version);
        EXPECT_FALSE(graph.check(configuration.view));
    }
    EXPECT_EQ(log(), "no conversion node for version 00000001 found\nno conversion node for version 00000003 found\n");
}

TEST_F(ConversionGraph, HandsDeviceCapabilitiesToTheCheckersUpToOneThatIsMissing) {
    FakeChecker& first = checker(1);
    FakeChecker& second = checker(2);
    FakeChecker& fourth = checker(4);
    ASSERT_TRUE(graph.addConversionNode(1, &first));
    ASSERT_TRUE(graph.addConversionNode(2, &second));
    edge(3, 4);
    ASSERT_TRUE(graph.addConversionNode(4, &fourth));
    // The checkers' own answers (false) do not matter.
    EXPECT_FALSE(graph.setDeviceCapabilities(0x00010000));
    EXPECT_EQ(log(), "setDeviceCapabilities failed: no node for 2 found\n");
    EXPECT_EQ(first.capabilities, 0x00010000u);
    EXPECT_EQ(second.capabilities, 0x00010000u);
    EXPECT_EQ(fourth.capabilities, 0u);
    ASSERT_TRUE(graph.addConversionNode(3, &checker(3)));
    EXPECT_TRUE(graph.setDeviceCapabilities(0x00020000));
    EXPECT_EQ(fourth.capabilities, 0x00020000u);
}

TEST(ConfigVersionManager, BaseAndGenericStepAnswers) {
    C_KIVDefaultConfigVersionManager step(0x00070002, 0x00070003);
    EXPECT_TRUE(step.findConversionPath(0x00070002, 0x00070003));
    EXPECT_FALSE(step.findConversionPath(0x00070002, 0x00070004));
    EXPECT_FALSE(step.findConversionPath(0x00070001, 0x00070003));
    EXPECT_TRUE(step.findConversionPathTo(0x00070003));
    EXPECT_FALSE(step.findConversionPathTo(0x00070002));
    EXPECT_FALSE(step.setDeviceCapabilities(0));
    EXPECT_EQ(step.getVersionCount(), 1u);
    std::uint32_t out[2] = {};
    EXPECT_EQ(step.getVersions(out, 0), 0u);
    EXPECT_EQ(step.getVersions(out, 2), 1u);
    EXPECT_EQ(out[0], 0x00070003u);

    // Only the version word of part 1 changes.
    Configuration configuration(0x00070002);
    Configuration expected(0x00070003);
    EXPECT_FALSE(step.check(configuration.view));
    EXPECT_TRUE(step.convert(configuration.view));
    EXPECT_TRUE(configuration.same(expected));
    C_KIVConfigChameleon empty;
    EXPECT_FALSE(step.convert(empty));

    C_KIVResolutionIndependentManager independent;
    struct Case {
        std::uint32_t from;
        std::uint32_t to;
        bool accepted;
    };
    const Case cases[] = {
        {0x000A0F09, 0x000A0F0A, true},  {0x000A0F0A, 0x000A0F06, true}, {0x000A0F09, 0x000E0F02, false},
        {0x000A0309, 0x000A0F0A, false}, {0x000A0F09, 0x000A0E0A, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(entry("pair", c.from, c.to));
        independent.resetVersions();
        EXPECT_EQ(independent.findConversionPath(c.from, c.to), c.accepted);
        EXPECT_EQ(independent.getSourceVersion(), c.accepted ? c.from : 0u);
        EXPECT_EQ(independent.getTargetVersion(), c.accepted ? c.to : 0u);
    }
    independent.resetVersions();
    EXPECT_FALSE(independent.findConversionPathTo(0x000A0302));
    EXPECT_TRUE(independent.findConversionPathTo(0x000A0F05));
    EXPECT_EQ(independent.getSourceVersion(), 0u);
    EXPECT_EQ(independent.getTargetVersion(), 0x000A0F05u);
}

}  // namespace
