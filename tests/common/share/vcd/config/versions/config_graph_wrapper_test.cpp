#include "common/share/vcd/config/versions/config_graph_wrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/tracked_memory_testing.h"
#include "config_parts.h"
#include "support/config_blob_builder.h"
#include "support/out_of_memory.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;
using configtest::fillPart;
using configtest::TagBytes;
using configtest::tagOfRecord;
using configtest::tagsOf;

struct WrapperDeleter {
    void operator()(C_KIVConversionGraph_Wrapper* wrapper) const { delete wrapper; }
};
using Wrapper = std::unique_ptr<C_KIVConversionGraph_Wrapper, WrapperDeleter>;

TEST(ConfigGraphWrapper, HoldsTheWholeGraph) {
    const Wrapper wrapper(createKIVConversionGraph_Wrapper());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(wrapper->complete());
    ASSERT_EQ(wrapper->nodeCount(), KIVVersionNodeCount);
    ASSERT_EQ(wrapper->edgeCount(), KIVConversionEdgeCount);
    std::set<const C_KIVConfigVersionManager*> checkers;
    for (std::uint32_t i = 0; i < KIVVersionNodeCount; ++i) {
        const KIVVersionNodeEntry& entry = kivVersionNodes()[i];
        const ConversionNode* node = wrapper->findNode(entry.version);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->checker, &wrapper->checker(i));
        EXPECT_EQ(wrapper->checker(i).rules(), entry.rules);
        checkers.insert(node->checker);
    }
    EXPECT_EQ(checkers.size(), KIVVersionNodeCount);
    std::set<const C_KIVConfigVersionManager*> steps;
    for (std::uint32_t i = 0; i < KIVConversionEdgeCount; ++i) {
        const ConversionEdge& edge = wrapper->edge(i);
        const KIVConversionEdgeEntry& entry = kivConversionEdges()[i];
        SCOPED_TRACE(entry.converter);
        EXPECT_STREQ(wrapper->converterName(edge), entry.converter);
        EXPECT_EQ(edge.source->version, entry.from);
        EXPECT_EQ(edge.target->version, entry.to);
        EXPECT_EQ(edge.converter->getSourceVersion(), entry.from);
        EXPECT_EQ(edge.converter->getTargetVersion(), entry.to);
        steps.insert(edge.converter);
    }
    EXPECT_EQ(steps.size(), KIVConversionEdgeCount);
    // Built, but no edge of the graph.
    EXPECT_EQ(steps.count(&wrapper->unregisteredStep()), 0u);
    EXPECT_EQ(wrapper->unregisteredStep().getSourceVersion(), 0x000A0F09u);
    EXPECT_EQ(wrapper->unregisteredStep().getTargetVersion(), 0x000A0F0Au);
    EXPECT_EQ(wrapper->resolutionIndependentManager(), &wrapper->resolutionIndependentStep());
    EXPECT_TRUE(wrapper->setDeviceCapabilities(0x00010000));
}

TEST(ConfigGraphWrapper, LivesInTrackedMemory) {
    trackedAllocHook::reset();
    C_KIVConversionGraph_Wrapper* wrapper = createKIVConversionGraph_Wrapper();
    ASSERT_NE(wrapper, nullptr);
    const trackedAllocHook::Call call = trackedAllocHook::lastAlloc();
    EXPECT_STREQ(call.source, "src/common/share/vcd/KIVConfigManager");
    EXPECT_EQ(call.alignment, 8u);
    EXPECT_EQ(call.size, sizeof(C_KIVConversionGraph_Wrapper));
    C_KIVConfigVersionManager* base = wrapper;
    delete base;
    EXPECT_EQ(trackedAllocHook::counts().frees, trackedAllocHook::counts().allocations);
    trackedAllocHook::reset();

    EXPECT_TRUE(oom::sweep([] {
        C_KIVConversionGraph_Wrapper* made = createKIVConversionGraph_Wrapper();
        if (made == nullptr) return false;
        delete made;
        return true;
    }));
}

struct Configuration {
    C_KIVSplitConfig split;
    C_KIVConfigChameleon view{&split};

    Configuration(const Bytes& part1, const Bytes& part2 = {}) {
        fillPart(split.part1, part1);
        if (!part2.empty()) fillPart(split.part2, part2);
    }
    std::uint32_t version() const { return bigEndian::load32(split.part1.buffer); }
};

const TagBytes& record(const char* name) {
    static std::vector<std::pair<std::string, TagBytes>> records;
    if (records.empty()) {
        for (const KIVDefaultTagRecord& r : kivDefaultTagRecords()) records.emplace_back(r.name, tagOfRecord(r.bytes));
    }
    for (const auto& [n, tag] : records) {
        if (n == name) return tag;
    }
    static const TagBytes none{};
    return none;
}

std::vector<std::uint16_t> ids(const std::vector<TagBytes>& tags) {
    std::vector<std::uint16_t> out;
    for (const TagBytes& t : tags) out.push_back(t.id);
    return out;
}

// Mob 1 to mob 2 goes through the resolution-independent step: mob 1's
// checker removes the script from part 1, the version word changes and
// mob 2's checker lets tag 31 stay.
TEST(ConfigGraphWrapper, ConvertsMob1ToMob2) {
    const Wrapper wrapper(createKIVConversionGraph_Wrapper());
    ASSERT_NE(wrapper, nullptr);
    const TagBytes script{17, {1, 0, 1, 0, 'a', 0}};
    Configuration configuration(
        ContainerBuilder(0x000E0F01).tag(37, {1}).tag(17, script.payload).tag(89, Bytes(4, 0)).end().bytes(),
        ContainerBuilder(0x08000110).tag(17, script.payload).end().bytes());
    ASSERT_TRUE(wrapper->findConversionPath(0x000E0F01, 0x000E0F02));
    ASSERT_TRUE(wrapper->convert(configuration.view));
    EXPECT_EQ(configuration.version(), 0x000E0F02u);
    EXPECT_EQ(ids(tagsOf(configuration.split.part1)), (std::vector<std::uint16_t>{37, 89}));
    EXPECT_EQ(tagsOf(configuration.split.part2), (std::vector<TagBytes>{script}));
}

// The oldest kavrel version to kavrel 4: 1.1 -> 1.2 -> 1.3 -> 4, each
// version reached passing its checker.
TEST(ConfigGraphWrapper, ConvertsKavrel11ToKavrel4) {
    const Wrapper wrapper(createKIVConversionGraph_Wrapper());
    ASSERT_NE(wrapper, nullptr);
    Configuration configuration(ContainerBuilder(0x00010001)
                                    .tag(0, record("D15").payload)
                                    .tag(1, record("D6").payload)
                                    .tag(15, {1, 2, 3, 4, 5})
                                    .end()
                                    .bytes());
    ASSERT_TRUE(wrapper->findConversionPath(0x00010001, 0x00070001));
    const ConversionEdge* planned[4];
    ASSERT_EQ(wrapper->plannedSteps(0x00010001, planned, 4), 3u);
    EXPECT_STREQ(wrapper->converterName(*planned[0]), "kavrel1_1_to_kavrel1_2");
    EXPECT_STREQ(wrapper->converterName(*planned[1]), "kavrel1_2_to_kavrel1_3");
    EXPECT_STREQ(wrapper->converterName(*planned[2]), "kavrel1_3_to_kavrel4");
    ASSERT_TRUE(wrapper->convert(configuration.view));
    EXPECT_EQ(configuration.version(), 0x00070001u);
    const std::vector<TagBytes> part1 = tagsOf(configuration.split.part1);
    const std::vector<std::uint16_t> part1Ids = ids(part1);
    for (std::uint16_t id : {0, 18, 9, 13, 24}) {
        EXPECT_EQ(std::count(part1Ids.begin(), part1Ids.end(), id), 1) << id;
    }
    EXPECT_EQ(std::count(part1Ids.begin(), part1Ids.end(), 1), 0);
    EXPECT_EQ(std::count(part1Ids.begin(), part1Ids.end(), 15), 0);
    // Kavrel 4 checks itself clean.
    C_KIVConfigChecker& kavrel4 = wrapper->checker(26);
    ASSERT_EQ(kivVersionNodes()[26].version, 0x00070001u);
    configtest::Findings findings;
    kavrel4.setReport(&findings);
    EXPECT_TRUE(kavrel4.check(configuration.view));
    EXPECT_EQ(findings.text, "");
    kavrel4.setReport(nullptr);
}

// A kavrel 4.5 configuration without a part 2 converts to kavrel 5.5 and
// 5.6: the checkers give part 2 a version word, which alone does not make
// it present, and no empty part 2 is left behind.
TEST(ConfigGraphWrapper, ConvertsKavrel45WithoutPart2) {
    const Wrapper wrapper(createKIVConversionGraph_Wrapper());
    ASSERT_NE(wrapper, nullptr);
    for (const std::uint32_t target : {0x000A0001u, 0x000A0002u}) {
        SCOPED_TRACE(target);
        Configuration configuration(
            ContainerBuilder(0x00070003).tag(0, record("D16").payload).tag(24, {0x0C, 0x11}).end().bytes());
        ASSERT_TRUE(wrapper->findConversionPath(0x00070003, target));
        ASSERT_TRUE(wrapper->convert(configuration.view));
        EXPECT_EQ(configuration.version(), target);
        const std::vector<std::uint16_t> part1Ids = ids(tagsOf(configuration.split.part1));
        EXPECT_EQ(std::count(part1Ids.begin(), part1Ids.end(), 36), 1);
        EXPECT_EQ(std::count(part1Ids.begin(), part1Ids.end(), 0), 0);
        EXPECT_TRUE(C_KIVContainer::isAbsent(&configuration.split.part2));
    }
    // A part 2 that holds a tag is present and converted with part 1.
    Configuration withPart2(ContainerBuilder(0x00070003).tag(0, record("D16").payload).end().bytes(),
                            ContainerBuilder(0x08000101).tag(0, record("D16").payload).end().bytes());
    ASSERT_TRUE(wrapper->findConversionPath(0x00070003, 0x000A0001));
    ASSERT_TRUE(wrapper->convert(withPart2.view));
    EXPECT_EQ(ids(tagsOf(withPart2.split.part2)), (std::vector<std::uint16_t>{36}));
}

}  // namespace
