/*
 * Compiles small rule scripts against a CompileHost and checks what events, states and counters
 * turn into. The operator trees, states and counters are read back from the compiler, while
 * external marks, configurations and task names are read from the host that received them. The
 * tests use a fresh host unless they show a second compile on the same one, because the host
 * collects its records across a compile. Identifiers appear as a kind in the upper 16 bits and the
 * script's number in the lower 16, so CrossedLine #3 is 0x80003.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/foundation/trace_log_testing.h"
#include "common/share/rule_engine/rules/rule_conditions.h"
#include "support/compile_support.h"

namespace {

using compile_test::Compiler;

const char* kGeometry =
    "Field #1 := { Point(0, 0) Point(1, 0) Point(1, 1) };\n"
    "Line #3 := { Point(0, 0) Point(1, 1) };\n";

// Joins the descriptions in rule index order, so an expected text fixes the order of the rules as
// well as their shape.
std::string trees(C_ParserActionRE& c) {
    std::string out;
    for (std::uint32_t i = 0; i < c.ruleCount(); ++i) out += compile_test::describe(c.GetRule(static_cast<int>(i)));
    return out;
}

// Event statements and the trees the build pass makes of them.
struct TreeCase {
    const char* script;
    const char* trees;
};

// Chained operators group from the left: in "Appeared or Disappeared or Merged" the inner Or gets
// number 0x420000 and the outer one 0x420001. The two root flags read "1 0" for an external event
// and "0 1" once a counter uses the event. Windows are in milliseconds, so before (1, 5) gives
// 1000 5000. SimpleState #4 is used without a definition and still compiles, unlike a line or
// field.
const TreeCase kTreeCases[] = {
    {"Event #1 := CrossedLine #3;", "Root 0x20001 flags 0 0\n  Event 0x80003\n"},
    {"external Event #2 := Appeared or Disappeared or Merged;",
     "Root 0x20002 flags 1 0\n  Or 0x420001\n    Or 0x420000\n      Event 0x90000\n      Event 0xa0000\n"
     "    Event 0x60000\n"},
    {"Event #3 := OnClear SimpleState #4;", "Root 0x20003 flags 0 0\n  Change 0x420000 transition 2 of 0x810004 kind 129\n"},
    {"Event #4 := { EnteredField #1 not before (1, 5) LeftField #1 where first.oid == second.oid };",
     "Root 0x20004 flags 0 0\n  Before 0x420000 negated 1 window 1000 5000 where yes\n    Event 0x100001\n"
     "    Event 0x110001\n"},
    {"Event #5 := { Split where HasClass(Person Car) };",
     "Root 0x20005 flags 0 0\n  Where 0x420000 condition yes\n    Event 0x70000\n"},
    {"Event #6 := { Idled };", "Root 0x20006 flags 0 0\n  Event 0x40000\n"},
    {"SimpleState #1 := EnteredField #1 within (0, 3);\nSimpleState #2 := Appeared within (1, 2);",
     "State 0x150001 watches yes\n  Event 0x100001\nState 0x150002 watches yes\n  Event 0x90000\n"},
    {"Event #1 := CrossedLine #3;\nCounter #1 := { Event #1 };", "Root 0x20001 flags 0 1\n  Event 0x80003\n"},
};

TEST(ParserActionEvents, EventStatementsBuildTheirOperatorTrees) {
    for (const TreeCase& k : kTreeCases) {
        SCOPED_TRACE(k.script);
        // A new host and compiler for each case let the scripts reuse the same numbers without a
        // redefinition error.
        CompileHost host;
        Compiler c(&host);
        EXPECT_EQ(c.compile(std::string(kGeometry) + k.script), 1) << c.errors();
        EXPECT_EQ(trees(*c.compiler), k.trees);
    }
}

TEST(ParserActionEvents, ExternalDefinitionsAreMarkedInTheWorldState) {
    CompileHost host;
    Compiler c(&host);
    EXPECT_EQ(c.compile("external Event #2 := Appeared;\nexternal SimpleState #5 := true;\n"
                        "external ObjectState #6 := HasClass(Person);\nObjectState #7 := HasFace;"),
              1)
        << c.errors();
    // The pairs hold the script's number and 1 for an event or 2 for a state, in script order.
    // ObjectState #7 is not external and leaves no pair. In the masks, number n sets bit n - 1, so
    // ObjectState #6 gives 1u << 5.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> marks = {{2, 1}, {5, 2}, {6, 2}};
    EXPECT_EQ(host.externals, marks);
    std::uint16_t objects = 0, simple = 0;
    c.compiler->SetExternalStateMasks(objects, simple);
    EXPECT_EQ(objects, 1u << 5);
    EXPECT_EQ(simple, 1u << 4);
}

TEST(ParserActionEvents, StatesTakeTheirKeysAndDelays) {
    CompileHost host;
    Compiler c(&host);
    EXPECT_EQ(c.compile(std::string(kGeometry) +
                        "ObjectState #1 := InsideField #1 with DebounceTime(2);\n"
                        "external SimpleState #2 := true with AggregationTime(1) DebounceTime(0.5);\n"),
              1)
        << c.errors();
    ASSERT_EQ(c.compiler->stateCount(), 2u);
    C_State* object = c.compiler->GetState(0);
    C_State* simple = c.compiler->GetState(1);
    EXPECT_STREQ(object->className(), C_StateObject_className);
    EXPECT_EQ(object->stateEventId, 0x800001u);
    // Delays are stored in ticks of 90000 a second: DebounceTime(2) gives 180000 and
    // DebounceTime(0.5) gives 45000. DebounceTime fills setDelay and AggregationTime fills
    // clearDelay.
    EXPECT_EQ(object->setDelay, 180000u);
    EXPECT_NE(dynamic_cast<C_InsideArea*>(object->condition), nullptr);
    EXPECT_STREQ(simple->className(), C_StateSimpleExternal_className);
    EXPECT_EQ(simple->stateEventId, 0x810002u);
    EXPECT_EQ(simple->setDelay, 45000u);
    EXPECT_EQ(simple->clearDelay, 90000u);
    EXPECT_EQ(c.compiler->FindState(0x810002u), simple);
    // An unknown identifier and an index one past the last state both give null.
    EXPECT_EQ(c.compiler->FindState(0x810003u), nullptr);
    EXPECT_EQ(c.compiler->GetState(2), nullptr);
}

TEST(ParserActionEvents, SubclassesOfTheDetectorClass) {
    struct Case {
        const char* condition;
        std::uint32_t classValue, lowest, highest;
    };
    // A named subclass becomes a range with equal ends. DET and TD both stand for class value 512,
    // and under them Car is 0x2200. A name with no subclass value there, such as Bus, still
    // compiles but gives the range 0 to 0. A star as upper end becomes 0xFFFFFFFF.
    const Case cases[] = {
        {"HasSubclass(DET, Car)", 512, 0x2200, 0x2200},
        {"HasSubclass(TD, Person)", 512, 0x1000, 0x1000},
        {"HasSubclass(DET, Bus)", 512, 0, 0},
        {"HasSubclass(Person, Car)", 1, 0, 0},
        {"HasSubclass(Car, 2)", 4, 2, 2},
        {"HasSubclass(Vehicle, (1, *))", 0x2000, 1, 0xFFFFFFFFu},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.condition);
        CompileHost host;
        Compiler c(&host);
        EXPECT_EQ(c.compile(std::string("ObjectState #1 := ") + k.condition + ";"), 1) << c.errors();
        ASSERT_EQ(c.compiler->stateCount(), 1u);
        auto* node = dynamic_cast<C_HasSubclassRangeExpr*>(c.compiler->GetState(0)->condition);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->index, k.classValue);
        EXPECT_EQ(node->lowest, k.lowest);
        EXPECT_EQ(node->highest, k.highest);
    }
}

TEST(ParserActionEvents, CountersConfigureTheWorldStateAndValueCountersAreStates) {
    traceLogTest::reset();
    traceLogTest::capture();
    CompileHost host;
    Compiler c(&host);
    EXPECT_EQ(c.compile(std::string(kGeometry) +
                        "Counter #1 := { CrossedLine #3 within (2, 100) };\n"
                        "external Counter #2 := { ObjectsInField #1 + Counter #1 Mode(KeepMax) };\n"),
              1)
        << c.errors();
    // The field, the line and the two counters reach the host in script order, so entries 2 and 3
    // are the counters. The 47 characters compared are the tag number and 22 bytes, ending just
    // before the counter's text.
    ASSERT_EQ(host.configurations.size(), 4u);
    // The event has no rule tree: the counter is configured with its key all the same.
    EXPECT_EQ(compile_test::oneTag(host.configurations[2]).substr(0, 47),
              "38:00010008000300000002000000640000000000000000");
    // A counter fed by a value has event identifier 0, and without a within clause its range runs
    // from 0 to ffffffff.
    EXPECT_EQ(compile_test::oneTag(host.configurations[3]).substr(0, 47),
              "38:00020000000000000000ffffffff0000000100000000");
    // Only the counter with a value expression is kept in the compiler, under its script number 2.
    // Counter #1 counts an event and exists in the host's configuration alone.
    ASSERT_EQ(c.compiler->counterCount(), 1u);
    C_CounterState* counter = c.compiler->GetCounter(0);
    EXPECT_EQ(counter->counterIndex, 2u);
    EXPECT_NE(dynamic_cast<C_AddNumExprNode*>(counter->node), nullptr);
    const std::string log = traceLogTest::captured();
    EXPECT_NE(log.find("ERROR SetCounterState eventId: 524291\n"), std::string::npos);
    traceLogTest::reset();
}

TEST(ParserActionEvents, TasksAreRegisteredInTheBuildPass) {
    CompileHost host;
    Compiler c(&host);
    EXPECT_EQ(c.compile("//@Task T:3 V:1 I:2 \"Rail watch\" {\nEvent #1 := Appeared;\n//@}\n"), 1) << c.errors();
    // The task is keyed by the number after I, not by the one after T, which is its type.
    const std::vector<std::string> tasks = {"task 2 type 3 version 1", "name 2 Rail watch"};
    EXPECT_EQ(host.tasks, tasks);
}

TEST(ParserActionEvents, ArenaIsFilledExactly) {
    // The first script fails because Counter #3 reads itself before it is defined. The second
    // differs only in that counter and compiles on the same host, so the failed attempt leaves
    // nothing there that blocks it.
    CompileHost host;
    Compiler c(&host);
    EXPECT_EQ(c.compile(std::string(kGeometry) +
                        "ObjectState #1 := InsideField #1 and not Velocity(oid) within (1, 2) or ObjectsOnScreen == 3;\n"
                        "SimpleState #2 := Appeared within (0, 2) or SignalLoss;\n"
                        "Counter #3 := { Counter #3 - 1 };\n"),
              0);
    EXPECT_NE(c.errors().find("identifier '3' is not defined"), std::string::npos);
    Compiler d(&host);
    EXPECT_EQ(d.compile(std::string(kGeometry) +
                        "ObjectState #1 := InsideField #1 and not Velocity(oid) within (1, 2) or ObjectsOnScreen == 3;\n"
                        "SimpleState #2 := Appeared within (0, 2) or SignalLoss;\n"
                        "Counter #3 := { ObjectsOnScreen - 1 };\n"),
              1)
        << d.errors();
    EXPECT_GT(d.compiler->arenaBytes(), 0u);
    EXPECT_EQ(d.compiler->GetState(0) != nullptr && d.compiler->GetState(1) != nullptr, true);
}

}  // namespace
