#include "common/share/rule_engine/rules/rule_states.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/rule_engine/rules/rule_conditions.h"
#include "fake_geometry.h"

namespace {

class RuleStatesTest : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
    }
    void TearDown() override { traceLogTest::reset(); }

    FakeGeometry g;
};

TEST_F(RuleStatesTest, ObjectStateAsksAboutEveryCurrentObject) {
    g.addObject(7);
    g.addObject(8, false);  // not current
    g.addObject(9);
    g.inside = {{1, 9}};
    // "inside area 1" of the probe's object.
    C_EventAttributeNode probeObject(1, 0);
    C_InsideArea inside(1, &g, &probeObject);
    C_StateObject state(0x800004, &inside);
    state.setDelays(4500, 9000);
    state.evaluate(&g);
    const std::vector<FakeGeometry::ObjectStateCall> expected = {{7, 4, false, 4500}, {9, 4, true, 4500}};
    EXPECT_EQ(g.objectStateCalls, expected);
    EXPECT_TRUE(g.simpleStateCalls.empty());
}

TEST_F(RuleStatesTest, SimpleStateHandsItsResultAndDelays) {
    struct Case {
        std::uint32_t motion;
        bool on;
    };
    const Case cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        g.simpleStateCalls.clear();
        g.motion[2] = c.motion;
        C_DetectedMotion motion(2, &g);
        C_StateSimpleExternal state(0x810003, &motion);
        state.setDelays(100, 200);
        state.evaluate(&g);
        const std::vector<FakeGeometry::SimpleStateCall> expected = {{3, c.on, 100, 200}};
        EXPECT_EQ(g.simpleStateCalls, expected);
    }
    // Without a condition a state is false.
    C_StateSimple none(0x810005, nullptr);
    g.simpleStateCalls.clear();
    none.evaluate(&g);
    ASSERT_EQ(g.simpleStateCalls.size(), 1u);
    EXPECT_FALSE(g.simpleStateCalls[0].on);
}

TEST_F(RuleStatesTest, ClassNames) {
    C_StateObject object(0x800001, nullptr);
    C_StateObjectExternal objectExternal(0x800002, nullptr);
    C_StateSimple simple(0x810001, nullptr);
    C_StateSimpleExternal simpleExternal(0x810002, nullptr);
    struct Case {
        C_State* state;
        std::vector<const char*> names;
        const char* notA;
    };
    const Case cases[] = {
        {&object, {C_StateObject_className, C_State_className}, C_StateSimple_className},
        {&objectExternal, {C_StateObjectExternal_className, C_StateObject_className, C_State_className},
         C_StateSimpleExternal_className},
        {&simple, {C_StateSimple_className, C_State_className}, C_StateObject_className},
        {&simpleExternal, {C_StateSimpleExternal_className, C_StateSimple_className, C_State_className},
         C_StateObjectExternal_className},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.state->className(), c.names[0]);
        for (const char* n : c.names) EXPECT_TRUE(c.state->isA(n)) << n;
        EXPECT_FALSE(c.state->isA(c.notA));
    }
    EXPECT_EQ(objectExternal.stateNumber(), 2u);
}

struct FixedNumber : C_NumNode {
    FixedNumber(std::uint32_t type, std::uint32_t v, bool bad) {
        basicType = type;
        value = v;
        invalid = bad ? 1 : 0;
    }
    void evaluate(C_Event*, C_Event*) override {}
};

TEST_F(RuleStatesTest, Counter) {
    struct Case {
        const char* name;
        std::uint32_t type, value;
        bool invalid;
        std::uint32_t stored;
        const char* log;
    };
    const Case cases[] = {
        {"unsigned", kTypeUnsigned, 17, false, 17, ""},
        {"float", kTypeFloat, 0x40400000, false, 0, "ERROR C_CounterExpr::ProcessCounter 5\n"},
        {"signed", kTypeSigned, 3, false, 0, "ERROR C_CounterExpr::ProcessCounter 5\n"},
        {"invalid", kTypeUnsigned, 17, true, 0, "ERROR C_CounterExpr::ProcessCounter 5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traceLogTest::reset();
        traceLogTest::capture();
        g.counterWrites.clear();
        FixedNumber n(c.type, c.value, c.invalid);
        C_CounterState counter(5, &n);
        counter.ProcessCounter(&g);
        EXPECT_EQ(counter.lastValue, c.stored);
        const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {{5, c.stored}};
        EXPECT_EQ(g.counterWrites, expected);
        EXPECT_EQ(traceLogTest::captured(), c.log);
    }
    traceLogTest::reset();
    traceLogTest::capture();
    g.counterWrites.clear();
    C_CounterState empty(6, nullptr);
    empty.ProcessCounter(&g);
    EXPECT_TRUE(g.counterWrites.empty());
    EXPECT_EQ(traceLogTest::captured(), "ERROR C_CounterExpr::ProcessCounter 6 cannot create node\n");
}

TEST_F(RuleStatesTest, CounterOfAnExpression) {
    g.counters[1] = 10;
    g.inAreaCounts[2] = 4;
    C_CounterExpr a(1, &g);
    C_ObjectsInArea b(2, &g);
    C_SubtractNumExprNode difference(&a, &b);
    C_CounterState counter(3, &difference);
    counter.ProcessCounter(&g);
    g.counters[1] = 2;
    counter.ProcessCounter(&g);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {{3, 6}, {3, 0}};
    EXPECT_EQ(g.counterWrites, expected);
}

}  // namespace
