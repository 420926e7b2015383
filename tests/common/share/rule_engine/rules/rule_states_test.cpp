/*
 * Checks how rule states turn a condition into calls on the world behind them, how counter states
 * write numbers, and how a frame condition stands in for a condition tree. The earlier tests set
 * answers in a fake geometry, evaluate one state or counter and compare the calls the fake
 * recorded. The frame condition tests run on a C_VCDWorldState: one compares the laid-out
 * condition with its tree for a set of object ids, the other drives two equal worlds through the
 * same steps. Nodes refer to their operands by raw pointer, so each test keeps the operands alive
 * while the tree is used.
 */
#include "common/share/rule_engine/rules/rule_states.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/rule_engine/rules/rule_conditions.h"
#include "common/share/vcd/scene/world_state_fakes.h"
#include "fake_geometry.h"

namespace {

class RuleStatesTest : public testing::Test {
protected:
    // The reset comes before the capture so that lines left by an earlier test cannot show up in
    // the exact log comparisons.
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
    }
    void TearDown() override { traceLogTest::reset(); }

    FakeGeometry g;
};

// The state number is the low part of the id, so 0x800004 reports state 4. Object 7 lies outside
// area 1 and still gets a call, with false: negative answers are reported too. Both calls carry
// the first delay, 4500, whatever the answer, and 9000 appears in neither.
TEST_F(RuleStatesTest, ObjectStateAsksAboutEveryCurrentObject) {
    g.addObject(7);
    g.addObject(8, false);  // not current
    g.addObject(9);
    g.inside = {{1, 9}};
    // "inside area 1" of the probe's object.
    C_EventAttributeNode probeObject(1, 0);
    // The attribute node reads the object id from the first event, so the answer can differ per
    // object only if the state evaluates its condition with a probe event that carries the id of
    // the object in question.
    C_InsideArea inside(1, &g, &probeObject);
    C_StateObject state(0x800004, &inside);
    state.setDelays(4500, 9000);
    state.evaluate(&g);
    const std::vector<FakeGeometry::ObjectStateCall> expected = {{7, 4, false, 4500}, {9, 4, true, 4500}};
    EXPECT_EQ(g.objectStateCalls, expected);
    EXPECT_TRUE(g.simpleStateCalls.empty());
}

// A simple state belongs to no object, so one evaluation gives one call. It carries number 3 from
// 0x810003, the condition's answer and, unlike the object state call, both delays.
TEST_F(RuleStatesTest, SimpleStateHandsItsResultAndDelays) {
    struct Case {
        std::uint32_t motion;
        bool on;
    };
    const Case cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        // The fake keeps adding to its record, so without this clear the second case would also
        // see the call of the first.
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
    // The size check is an ASSERT because the next line reads the first record.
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
    // Names run from the most derived class to the base, so the first one is what className() must
    // return. The last member is a class from the other family, which isA() has to refuse although
    // both families share C_State.
    const Case cases[] = {
        {&object, {C_StateObject_className, C_State_className}, C_StateSimple_className},
        {&objectExternal, {C_StateObjectExternal_className, C_StateObject_className, C_State_className},
         C_StateSimpleExternal_className},
        {&simple, {C_StateSimple_className, C_State_className}, C_StateObject_className},
        {&simpleExternal, {C_StateSimpleExternal_className, C_StateSimple_className, C_State_className},
         C_StateObjectExternal_className},
    };
    for (const Case& c : cases) {
        // Both sides are const char*, so this compares addresses: className() has to return the
        // shared constant itself, and equal text elsewhere would fail.
        EXPECT_EQ(c.state->className(), c.names[0]);
        for (const char* n : c.names) EXPECT_TRUE(c.state->isA(n)) << n;
        EXPECT_FALSE(c.state->isA(c.notA));
    }
    EXPECT_EQ(objectExternal.stateNumber(), 2u);
}

// A number node whose result is set once in the constructor. Its evaluate() does nothing, so type,
// value and the invalid mark reach the counter exactly as the case gives them.
struct FixedNumber : C_NumNode {
    FixedNumber(std::uint32_t type, std::uint32_t v, bool bad) {
        basicType = type;
        value = v;
        invalid = bad ? 1 : 0;
    }
    void evaluate(C_Event*, C_Event*) override {}
};

// Only a valid unsigned result is stored as it is. A signed 3, a float or an invalid 17 is logged
// as an error and replaced by 0, and that 0 is still written to the counter, so every case here
// expects exactly one write.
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
    // Starts the log afresh so that the last case's error line does not mix with the next one. A
    // counter without a node differs from one with a bad result: it writes nothing at all and logs
    // its own message.
    traceLogTest::reset();
    traceLogTest::capture();
    g.counterWrites.clear();
    C_CounterState empty(6, nullptr);
    empty.ProcessCounter(&g);
    EXPECT_TRUE(g.counterWrites.empty());
    EXPECT_EQ(traceLogTest::captured(), "ERROR C_CounterExpr::ProcessCounter 6 cannot create node\n");
}

// Feeds the counter from a real expression. The first pass gives 10 - 4 = 6; after counter 1 drops
// to 2, the second would be 2 - 4, and the counter is written as 0 instead of a wrapped unsigned
// number. The nodes are reused, so the second pass must read the geometry again.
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

// A frame condition laid out for the world state answers as its tree does
// for a probe event of each object id (and of ids without an object),
// whichever leaves, operands and object nodes it has.
TEST(FrameCondition, AnswersAsTheTreeForEveryObject) {
    World world;
    ASSERT_TRUE(world.ready());
    C_VCDWorldState& ws = *world.ws;
    C_VCDGeometryComponentIfc* g = &ws;
    // The order of these two calls matters: each area takes 24 bytes of an object's state block,
    // so area 2 starts at 0 and area 5 at 24, which the writes below rely on.
    ASSERT_NE(ws.addArea(FakeArea({2, 24, 0})), nullptr);
    ASSERT_NE(ws.addArea(FakeArea({5, 24, 0})), nullptr);
    struct Object {
        std::uint32_t id;
        bool inside2, inside5;
        std::uint32_t classMask, classValue, subclass;
    };
    // The four objects cover each combination of the two areas: only 2, only 5, both and neither.
    // Objects 3 and 8 share a class but differ in subclass, 3 against 7, so the range 2 to 4 can
    // tell them apart.
    for (const Object& o : {Object{3, true, false, 1, 1, 3}, Object{4, false, true, 2, 2, 0},
                            Object{6, true, true, 0, 0, 0}, Object{8, false, false, 1, 1, 7}}) {
        C_VCDObjectState* r = world.objectAt(o.id, 1000);
        ASSERT_NE(r, nullptr);
        std::uint8_t* block = ws.stateBlock(r);
        block[C_VCDAreaDetectorIfc::reportedSideOffset] = o.inside2 ? 1 : 0xFF;  // area 2's slice, then area 5's
        block[24 + C_VCDAreaDetectorIfc::reportedSideOffset] = o.inside5 ? 1 : 0xFF;
        r->classMask = o.classMask;
        r->classValue = o.classValue;
        r->subclassValue = static_cast<std::uint16_t>(o.subclass);
    }

    // The nodes live in one list; each case's tree is built from them.
    std::vector<std::unique_ptr<C_CondNode>> conditions;
    // These vectors own the nodes while trees hold plain pointers. Growth moves only the
    // unique_ptr objects, not the nodes, so pointers handed out earlier stay valid.
    std::vector<std::unique_ptr<C_NumNode>> numbers;
    auto attribute = [&](std::uint32_t reference, std::uint32_t which) {
        numbers.push_back(std::make_unique<C_EventAttributeNode>(reference, which));
        return numbers.back().get();
    };
    auto keep = [&](C_CondNode* n) {
        conditions.emplace_back(n);
        return n;
    };
    auto inside = [&](std::uint32_t area, C_NumNode* object, C_VCDGeometryComponentIfc* geometry) {
        return keep(new C_InsideArea(area, geometry, object));
    };
    auto hasClass = [&](std::uint32_t mask) { return keep(new C_HasClassExpr(mask, g, attribute(1, 0))); };
    auto both = [&](C_CondNode* l, C_CondNode* r) { return keep(new C_AndCondNode(l, r)); };
    auto either = [&](C_CondNode* l, C_CondNode* r) { return keep(new C_OrCondNode(l, r)); };
    auto negated = [&](C_CondNode* n) { return keep(new C_NotCondNode(n)); };

    // 32 leaves: classes alternating with area sides under or and and.
    C_CondNode* widest = hasClass(4);
    // Adds 31 leaves to the first one. Odd steps add an and with area 5, since 2 + 3 * 1 = 5; even
    // steps add an or with a class mask that cycles through 4, 2 and 1 for i = 2, 4 and 6.
    for (int i = 1; i < 32; ++i) {
        widest = i % 2 == 0 ? either(widest, hasClass(1u << (i % 3))) : both(widest, inside(2 + 3 * (i % 2), attribute(1, 0), g));
    }
    struct Case {
        const char* what;
        C_CondNode* tree;
    };
    // Besides plain trees, the list holds nodes with a missing operand, object node, geometry or
    // detector. Most of these sit under a not, where a leaf that answers false turns into a
    // visible true.
    const Case cases[] = {
        {"inside", inside(2, attribute(1, 0), g)},
        {"inside and class", both(inside(5, attribute(1, 0), g), hasClass(2))},
        {"not inside or class", either(negated(inside(2, attribute(1, 0), g)), hasClass(1))},
        {"class 0 matches no class", hasClass(0)},
        {"subclass range", keep(new C_HasSubclassRangeExpr(1, 2, 4, g, attribute(1, 0)))},
        {"subclass range of another class", keep(new C_HasSubclassRangeExpr(2, 0, 4, g, attribute(1, 0)))},
        {"about the probe's value", inside(2, attribute(1, 1), g)},
        {"about the second event", negated(inside(2, attribute(2, 0), g))},
        {"without object node", negated(inside(2, nullptr, g))},
        {"without geometry", negated(inside(2, attribute(1, 0), nullptr))},
        {"an area without detector", negated(inside(7, attribute(1, 0), g))},
        {"and without right operand", both(hasClass(1), nullptr)},
        {"or without left operand", either(nullptr, hasClass(1))},
        {"not without operand", negated(nullptr)},
        {"nested", either(both(inside(2, attribute(1, 0), g), negated(inside(5, attribute(1, 0), g))),
                          both(hasClass(2), negated(hasClass(1))))},
        {"not over and and or", negated(both(either(hasClass(2), inside(2, attribute(1, 0), g)),
                                             negated(either(negated(inside(5, attribute(1, 0), g)), hasClass(0)))))},
        {"as many leaves as fit", widest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(conditionHoldsForTheFrame(c.tree));
        C_FrameCondition frame;
        ASSERT_TRUE(frame.build(c.tree, &ws));
        // Ids 9 and 0 have no object in the world, so the laid-out condition must also agree with
        // the tree when there is nothing to look up.
        for (const std::uint32_t id : {3u, 4u, 6u, 8u, 9u, 0u}) {
            C_EventKIV probe;
            probe.objectId = id;
            EXPECT_EQ(frame.holds(ws, id), c.tree->evaluate(&probe, nullptr) != 0) << "object " << id;
        }
    }

    // Trees it cannot lay out: the tree is asked instead.
    FakeGeometry other;
    // One leaf and 32 more make 33, one above the widest tree accepted above, so the two cases
    // together fix the limit at 32.
    C_CondNode* deep = hasClass(1);
    for (int i = 0; i < 32; ++i) deep = both(deep, hasClass(2));  // 33 leaves
    C_NumNode* constant = numbers.emplace_back(std::make_unique<C_EventAttributeNode>(1, 0)).get();
    // The first entry reads an area from a geometry other than the world state given to build(),
    // unlike the null geometry above, which is accepted. After a refusal ready() must stay false,
    // so that a caller can tell that it has to ask the tree.
    const Case refused[] = {
        {"another geometry", both(hasClass(1), inside(2, attribute(1, 0), &other))},
        {"a leaf of another kind", either(hasClass(1), keep(new C_ObjectStateExpr(1, g, constant)))},
        {"more leaves than fit", deep},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        C_FrameCondition frame;
        EXPECT_FALSE(frame.build(c.tree, &ws));
        EXPECT_FALSE(frame.ready());
    }
    // Even a tree of one plain leaf is refused when there is no world state to lay it out for.
    C_FrameCondition frame;
    EXPECT_FALSE(frame.build(hasClass(1), nullptr));
}

// A pass with the recorded answers that finds the objects as the last pass
// left them only counts them again; whatever changes the objects, the
// time or the world state in between, each pass ends as the full walk.
TEST(FrameCondition, APassThatRestsEndsAsTheFullWalk) {
    // One complete setup. The state points to the condition and the condition to the attribute
    // node of the same Side, so a Side has to stay where it was built.
    struct Side {
        World world;
        C_EventAttributeNode object{1, 0};
        C_HasClassExpr condition{1, nullptr, &object};
        C_StateObject state{kObjectStateEventBase + 3, &condition};
        std::unique_ptr<C_StateAnswers> answers = std::make_unique<C_StateAnswers>();
    };
    Side sides[2];  // the second never rests
    for (Side& side : sides) {
        ASSERT_TRUE(side.world.ready());
        // The geometry is known only once the world exists. Assigning to the member keeps its
        // address, so the pointer inside the state stays good. This has to precede build(), which
        // refuses a geometry that is not its world state.
        side.condition = C_HasClassExpr(1, side.world.ws.get(), &side.object);
        side.state.setDelays(200, 0);
        ASSERT_TRUE(side.answers->frame.build(&side.condition, side.world.ws.get()));
    }
    sides[0].answers->mayRest = true;
    auto object = [](Side& side, std::uint32_t id, std::uint32_t time, std::uint32_t classMask) {
        C_VCDObjectState* o = side.world.objectAt(id, time);
        ASSERT_NE(o, nullptr);
        o->classMask = classMask;
    };
    struct Step {
        const char* what;
        std::function<void(Side&)> change;
        bool sameFrame;
    };
    // With a delay of 200, the move from 1000 to 1250 lets it run out for objects 3 and 5, while 4
    // has another class. Later steps pass sameFrame as true even where an object, the time or the
    // whole world state has changed, so a pass must notice these changes without help from that
    // flag.
    const Step steps[] = {
        {"first frame",
         [&](Side& s) {
             s.world.ws->setTime(1000, 0, {});
             object(s, 3, 1000, 1);
             object(s, 4, 1000, 2);
             object(s, 5, 1000, 1);
         },
         false},
        {"asked again", [](Side&) {}, true},
        {"the delay passes",
         [&](Side& s) {
             s.world.ws->setTime(1250, 0, {});
             for (const std::uint32_t id : {3u, 4u, 5u}) object(s, id, 1250, id == 4 ? 2 : 1);
         },
         false},
        {"asked again after the change", [](Side&) {}, true},
        {"once more", [](Side&) {}, true},
        {"a new object", [&](Side& s) { object(s, 6, 1250, 1); }, true},
        {"an object goes", [](Side& s) { EXPECT_TRUE(s.world.ws->releaseObject(3)); }, true},
        {"the time moves on", [](Side& s) { s.world.ws->setTime(1900, 0, {}); }, true},
        {"a point brings an object back", [&](Side& s) { object(s, 5, 1900, 1); }, true},
        {"reset", [](Side& s) { s.world.ws->reset(); }, true},
        {"after the reset", [](Side&) {}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (Side& side : sides) {
            step.change(side);
            // Clearing before each pass makes the count below that of one pass, which shows
            // whether a resting pass still counted its objects.
            side.world.ws->clearDebouncedFrameCounts();
            C_VCDWorldState& ws = *side.world.ws;
            side.state.evaluate(ws, *side.answers, step.sameFrame);
        }
        C_VCDWorldState& rests = *sides[0].world.ws;
        C_VCDWorldState& walks = *sides[1].world.ws;
        EXPECT_EQ(rests.debouncedFrameCount(3), walks.debouncedFrameCount(3));
        EXPECT_EQ(sides[0].world.events.events.size(), sides[1].world.events.events.size());
        for (const std::uint32_t id : {3u, 4u, 5u, 6u}) {
            const C_VCDObjectState* a = rests.getObject(id);
            const C_VCDObjectState* b = walks.getObject(id);
            // An object must exist in both worlds or in neither; after that, one null check is
            // enough for both pointers.
            ASSERT_EQ(a == nullptr, b == nullptr) << "object " << id;
            if (a == nullptr) continue;
            EXPECT_EQ(a->alarmWord, b->alarmWord) << "object " << id;
            // Slot 2 belongs to state 3, as slots count from 0 and state numbers from 1.
            EXPECT_EQ(a->debounceStart[2], b->debounceStart[2]) << "object " << id;
        }
    }
    // The last step changes nothing, so the first side must have come to rest by then. Without
    // this check the test would also pass if both sides did the full walk each time.
    EXPECT_TRUE(sides[0].answers->resting);
}

}  // namespace
