#include "common/share/rule_engine/rules/operator_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/rule_engine/rules/rule_conditions.h"
#include "common/share/rule_engine/rules/rule_states.h"
#include "fake_geometry.h"
#include "support/out_of_memory.h"

namespace {

// What a generated rule should be: its class, output id and inputs.
struct Expected {
    const char* className;
    std::uint32_t output, input0, input1;
    bool operator==(const Expected&) const = default;
};

std::vector<Expected> actual(C_Rule* const* table, std::uint32_t n) {
    std::vector<Expected> out;
    for (std::uint32_t i = 0; i < n; ++i) {
        out.push_back({table[i]->className(), table[i]->outputId, table[i]->inputId(0), table[i]->inputId(1)});
    }
    return out;
}

// Builds random trees and, beside each, the rules it must generate in
// table order; passed-event rules come from the compiler's arena.
class TreeMaker {
public:
    TreeMaker(std::uint32_t seed, C_MMgrRuleStates& states, FakeGeometry& g) : random_(seed), states_(states), g_(g) {}

    C_Node* root() {
        const std::uint32_t id = 0x20000 + pick(16);
        const std::size_t at = expected.size();
        expected.push_back({});
        C_Node* child = node(0);
        expected[at] = {C_RuleExternal_className, id, child->id, 0};
        return newOperatorNode<C_RootNode>(id, child, pick(2));
    }

    std::vector<Expected> expected;
    std::uint32_t leaves = 0;

private:
    std::uint32_t pick(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random_); }
    std::uint32_t intermediate() { return next_++; }

    C_Node* node(int depth) {
        const std::uint32_t kind = depth >= 4 ? pick(2) : pick(6);
        const std::size_t at = expected.size();
        switch (kind) {
        case 0: {
            ++leaves;
            return newOperatorNode<C_BasicEvent>(0x10000 + pick(8));
        }
        case 1: {
            const std::uint32_t id = intermediate();
            const std::uint32_t state = (pick(2) != 0 ? kObjectStateEventBase : kSimpleStateEventBase) + 1 + pick(16);
            expected.push_back({C_RuleChangingState_className, id, state, 0});
            return newOperatorNode<C_ChangingState>(id, pick(3), state,
                                                    state >= kSimpleStateEventBase ? kStateKindSimple : kStateKindObject,
                                                    &g_);
        }
        case 2: {
            const std::uint32_t id = intermediate();
            expected.push_back({});
            C_Node* left = node(depth + 1);
            C_Node* right = node(depth + 1);
            expected[at] = {C_RuleOr_className, id, left->id, right->id};
            return newOperatorNode<C_OrNode>(id, left, right);
        }
        case 3: {
            const std::uint32_t id = intermediate();
            expected.push_back({});
            C_Node* child = node(depth + 1);
            expected[at] = {C_RuleCondition_className, id, child->id, 0};
            return newOperatorNode<C_WhereNode>(id, child, &where_);
        }
        case 4: {
            const std::uint32_t id = intermediate();
            expected.push_back({});
            C_Node* a = node(depth + 1);
            C_Node* b = node(depth + 1);
            expected[at] = {C_RuleBefore_className, id, a->id, b->id};
            return newOperatorNode<C_BeforeNode>(id, a, b, pick(2) != 0 ? &where_ : nullptr, pick(2), pick(1000),
                                                 pick(5000), &g_);
        }
        default: {
            const std::uint32_t id = kPassedEventBase + pick(32);
            C_PassedEventNode* passed = states_.create<C_PassedEventNode>(
                id, &g_, C_TypedRange{C_TypedNumber::ofUnsigned(0), C_TypedNumber::ofUnsigned(5)});
            expected.push_back({C_Rule_className, id, id, 0});
            C_Node* child = node(depth + 1);
            return newOperatorNode<C_StateNode>(id, child, passed);
        }
        }
    }

    std::mt19937 random_;
    C_MMgrRuleStates& states_;
    FakeGeometry& g_;
    C_BoolCondNode where_{1};
    std::uint32_t next_ = kIntermediateEventBase;
};

class OperatorTreeTest : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
    }
    void TearDown() override { traceLogTest::reset(); }

    FakeGeometry g;
    EventLog internal, output;
};

TEST_F(OperatorTreeTest, SizesAgreeWithWhatGenerateWrites) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        const auto before = trackedAllocHook::counts();
        {
            C_MMgrRuleStates states(64 * C_MMgrBase::objectBytes<C_PassedEventNode>());
            ASSERT_EQ(states.allocate(), 1);
            TreeMaker maker(seed, states, g);
            C_Node* tree = maker.root();
            ASSERT_NE(tree, nullptr);
            const std::uint32_t count = tree->ruleCount();
            ASSERT_EQ(count, maker.expected.size());

            C_MMgrRules arena(tree->memorySize());
            ASSERT_EQ(arena.allocate(&internal, &output), 1);
            std::vector<C_Rule*> table(count + 1, nullptr);
            std::uint32_t counter = 0;
            tree->generate(table.data(), counter, count, &arena);
            EXPECT_EQ(counter, count);
            EXPECT_EQ(table[count], nullptr);
            EXPECT_EQ(arena.used() + C_BasicEvent::leafBytes * maker.leaves, tree->memorySize());
            EXPECT_EQ(actual(table.data(), counter), maker.expected);

            // Stopped at every smaller capacity, the table holds the prefix.
            for (std::uint32_t capacity : {0u, count / 2, count - 1}) {
                C_MMgrRules small(tree->memorySize());
                ASSERT_EQ(small.allocate(&internal, &output), 1);
                std::vector<C_Rule*> part(count + 1, nullptr);
                std::uint32_t n = 0;
                tree->generate(part.data(), n, capacity, &small);
                ASSERT_EQ(n, capacity);
                for (std::uint32_t i = capacity; i <= count; ++i) EXPECT_EQ(part[i], nullptr);
                const std::vector<Expected> prefix(maker.expected.begin(), maker.expected.begin() + capacity);
                EXPECT_EQ(actual(part.data(), n), prefix);
            }
            deleteOperatorTree(tree);
        }
        const auto after = trackedAllocHook::counts();
        EXPECT_EQ(after.allocations - before.allocations, after.frees - before.frees);
    }
    EXPECT_EQ(traceLogTest::captured(), "");
}

TEST_F(OperatorTreeTest, GenerationOrder) {
    C_BoolCondNode yes(1);
    struct Case {
        const char* name;
        std::function<C_Node*()> build;
        std::vector<Expected> rules;
        std::uint32_t bytes;
    };
    const std::uint32_t external = C_MMgrBase::objectBytes<C_RuleExternal>();
    const std::uint32_t before = C_MMgrBase::objectBytes<C_RuleBefore>();
    const std::uint32_t condition = C_MMgrBase::objectBytes<C_RuleCondition>();
    const std::uint32_t either = C_MMgrBase::objectBytes<C_RuleOr>();
    const std::uint32_t changing = C_MMgrBase::objectBytes<C_RuleChangingState>();
    const Case cases[] = {
        {"root over a leaf republishes the outside event",
         [] { return newOperatorNode<C_RootNode>(0x20001, newOperatorNode<C_BasicEvent>(0x10005), 1); },
         {{C_RuleExternal_className, 0x20001, 0x10005, 0}},
         external + 32},
        {"root over before",
         [&] {
             return newOperatorNode<C_RootNode>(
                 0x20002,
                 newOperatorNode<C_BeforeNode>(0x420000, newOperatorNode<C_BasicEvent>(0x10001),
                                               newOperatorNode<C_BasicEvent>(0x10002), &yes, 0, 0, 1000, &g),
                 1);
         },
         {{C_RuleExternal_className, 0x20002, 0x420000, 0}, {C_RuleBefore_className, 0x420000, 0x10001, 0x10002}},
         external + before + 64},
        {"root over where",
         [&] {
             return newOperatorNode<C_RootNode>(
                 0x20003, newOperatorNode<C_WhereNode>(0x420000, newOperatorNode<C_BasicEvent>(0x10001), &yes), 0);
         },
         {{C_RuleExternal_className, 0x20003, 0x420000, 0}, {C_RuleCondition_className, 0x420000, 0x10001, 0}},
         external + condition + 32},
        {"or over inner nodes: or, left subtree, right subtree",
         [&] {
             C_Node* left = newOperatorNode<C_WhereNode>(0x420001, newOperatorNode<C_BasicEvent>(0x10001), &yes);
             C_Node* right = newOperatorNode<C_ChangingState>(0x420002, 1, 0x800003, kStateKindObject, &g);
             return newOperatorNode<C_RootNode>(0x20004, newOperatorNode<C_OrNode>(0x420000, left, right), 1);
         },
         {{C_RuleExternal_className, 0x20004, 0x420000, 0},
          {C_RuleOr_className, 0x420000, 0x420001, 0x420002},
          {C_RuleCondition_className, 0x420001, 0x10001, 0},
          {C_RuleChangingState_className, 0x420002, 0x800003, 0}},
         external + either + condition + changing + 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_Node* tree = c.build();
        EXPECT_EQ(tree->memorySize(), c.bytes);
        EXPECT_EQ(tree->ruleCount(), c.rules.size());
        C_MMgrRules arena(tree->memorySize());
        ASSERT_EQ(arena.allocate(&internal, &output), 1);
        std::vector<C_Rule*> table(c.rules.size());
        std::uint32_t n = 0;
        tree->generate(table.data(), n, static_cast<std::uint32_t>(table.size()), &arena);
        EXPECT_EQ(actual(table.data(), n), c.rules);
        // Every rule reports to the internal sink; the external one to the output as well.
        for (C_Rule* r : table) {
            EXPECT_EQ(r->sinkAt(0), &internal);
            EXPECT_EQ(r->sinkAt(1), r->isA(C_RuleExternal_className) ? &output : nullptr);
        }
        deleteOperatorTree(tree);
    }
}

TEST_F(OperatorTreeTest, PassedEventCostsARuleButNoArenaBytes) {
    C_MMgrRuleStates states(C_MMgrBase::objectBytes<C_PassedEventNode>());
    ASSERT_EQ(states.allocate(), 1);
    C_PassedEventNode* passed = states.create<C_PassedEventNode>(
        kPassedEventBase + 1, &g, C_TypedRange{C_TypedNumber::ofUnsigned(0), C_TypedNumber::ofUnsigned(5)});
    ASSERT_NE(passed, nullptr);
    C_Node* tree = newOperatorNode<C_StateNode>(kPassedEventBase + 1, newOperatorNode<C_BasicEvent>(0x10001), passed);
    EXPECT_EQ(tree->memorySize(), 32u);
    EXPECT_EQ(tree->ruleCount(), 1u);
    C_MMgrRules arena(tree->memorySize());
    ASSERT_EQ(arena.allocate(&internal, &output), 1);
    C_Rule* table[1] = {};
    std::uint32_t n = 0;
    tree->generate(table, n, 1, &arena);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(table[0], static_cast<C_Rule*>(passed));
    EXPECT_EQ(arena.used(), 0u);
    deleteOperatorTree(tree);
}

TEST_F(OperatorTreeTest, RulesTheArenaRefusesAreLeftOut) {
    C_Node* tree = newOperatorNode<C_RootNode>(
        0x20001, newOperatorNode<C_WhereNode>(0x420000, newOperatorNode<C_BasicEvent>(0x10001), nullptr), 1);
    struct Case {
        std::uint32_t arenaSize;
        bool allocated;
        std::vector<Expected> rules;
    };
    const std::uint32_t external = C_MMgrBase::objectBytes<C_RuleExternal>();
    const Case cases[] = {
        {external, true, {{C_RuleExternal_className, 0x20001, 0x420000, 0}}},
        {external + 8, true, {{C_RuleExternal_className, 0x20001, 0x420000, 0}}},
        {tree->memorySize(), false, {}},  // no block: nothing, not even the before-rule factory writes
    };
    for (const Case& c : cases) {
        C_MMgrRules arena(c.arenaSize);
        if (c.allocated) {
            ASSERT_EQ(arena.allocate(&internal, &output), 1);
        }
        C_Rule* table[2] = {};
        std::uint32_t n = 0;
        tree->generate(table, n, 2, &arena);
        EXPECT_EQ(actual(table, n), c.rules);
    }
    C_MMgrRules unallocated(C_MMgrBase::objectBytes<C_RuleBefore>());
    EXPECT_EQ(unallocated.createRuleBefore(1, 2, 3, nullptr, 0, 0, 0, &g), nullptr);
    EXPECT_NE(traceLogTest::captured().find("memory allocation error in file common/share/rule_engine/rule_arena.cpp"),
              std::string::npos);
    deleteOperatorTree(tree);
}

TEST_F(OperatorTreeTest, GeneratingIntoAFreshArenaSurvivesFailedAllocations) {
    C_BoolCondNode yes(1);
    C_Node* tree = newOperatorNode<C_RootNode>(
        0x20002,
        newOperatorNode<C_BeforeNode>(0x420000, newOperatorNode<C_BasicEvent>(0x10001),
                                      newOperatorNode<C_BasicEvent>(0x10002), &yes, 0, 0, 1000, &g),
        1);
    EXPECT_TRUE(oom::sweep([&] {
        C_MMgrRules arena(tree->memorySize());
        if (arena.allocate(&internal, &output) != 1) return false;
        C_Rule* table[2] = {};
        std::uint32_t n = 0;
        tree->generate(table, n, 2, &arena);
        return n == 2;
    }));
    deleteOperatorTree(tree);
}

}  // namespace
