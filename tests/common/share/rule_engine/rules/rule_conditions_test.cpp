#include "common/share/rule_engine/rules/rule_conditions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/foundation/trace_log_testing.h"
#include "fake_geometry.h"

namespace {

C_TypedNumber u(std::uint32_t v) { return C_TypedNumber::ofUnsigned(v); }
C_TypedNumber s(std::int32_t v) { return C_TypedNumber::ofSigned(v); }
C_TypedNumber f(float v) { return C_TypedNumber::ofFloat(v); }
C_TypedNumber sym(std::uint32_t t) { return C_TypedNumber::symbol(t); }

class RuleConditionsTest : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
    }
    void TearDown() override { traceLogTest::reset(); }

    FakeGeometry g;
};

// A condition whose answer the test switches.
struct Switch : C_CondNode {
    int on = 0;
    int evaluate(C_Event*, C_Event*) override { return on; }
};

TEST_F(RuleConditionsTest, WorldStateLeaves) {
    C_VCDObjectState& o = g.addObject(7);
    g.addObject(8);
    o.alarmWord = 1u << 2;  // object state 3
    o.classMask = 0x4;
    o.classHistory = 0x6;
    o.classValue = 2;
    o.subclassValue = 40;
    g.motion[2] = 1;
    g.flow[3] = 5;
    g.crowd[4] = 1;
    g.simpleStates = 1u << 5;  // simple state 6
    g.alarmFlags = {255, 9};
    g.inside = {{1, 7}};
    g.loitering = {{2, 7}};
    g.groups = {{3, 7}};
    g.similarColours = {{0, 7}};  // colour detector 1

    C_ConstantNode seven(C_TypedNumber{kTypeObjectId, 7});
    C_ConstantNode eight(C_TypedNumber{kTypeObjectId, 8});
    C_ConstantNode missing(C_TypedNumber{kTypeObjectId, 99});
    C_EventAttributeNode fromEvent(1, 0);
    C_EventKIV event7 = kivEvent(1, 0, 7);

    using Make = std::function<std::unique_ptr<C_CondNode>(C_VCDGeometryComponentIfc*)>;
    struct Case {
        const char* name;
        Make make;
        int expected;
        C_Event* first = nullptr;
    };
    auto make = [](auto f) { return Make(f); };
    const Case cases[] = {
        {"motion detected", make([](auto* geo) { return std::make_unique<C_DetectedMotion>(2, geo); }), 1},
        {"no motion", make([](auto* geo) { return std::make_unique<C_DetectedMotion>(1, geo); }), 0},
        {"flow detected", make([](auto* geo) { return std::make_unique<C_DetectedFlow>(3, geo); }), 1},
        {"crowd alarm", make([](auto* geo) { return std::make_unique<C_EstimatedCrowdDensity>(4, geo); }), 1},
        {"no crowd alarm", make([](auto* geo) { return std::make_unique<C_EstimatedCrowdDensity>(3, geo); }), 0},
        {"simple state set", make([](auto* geo) { return std::make_unique<C_SimpleStateExpr>(6, geo); }), 1},
        {"simple state clear", make([](auto* geo) { return std::make_unique<C_SimpleStateExpr>(5, geo); }), 0},
        {"tamper any", make([](auto* geo) { return std::make_unique<C_TamperState>(255, geo); }), 1},
        {"tamper flag 9", make([](auto* geo) { return std::make_unique<C_TamperState>(9, geo); }), 1},
        {"tamper flag 8", make([](auto* geo) { return std::make_unique<C_TamperState>(8, geo); }), 0},
        {"inside area", make([&](auto* geo) { return std::make_unique<C_InsideArea>(1, geo, &seven); }), 1},
        {"inside another area", make([&](auto* geo) { return std::make_unique<C_InsideArea>(2, geo, &seven); }), 0},
        {"other object not inside", make([&](auto* geo) { return std::make_unique<C_InsideArea>(1, geo, &eight); }), 0},
        {"unknown object", make([&](auto* geo) { return std::make_unique<C_InsideArea>(1, geo, &missing); }), 0},
        {"object from the event", make([&](auto* geo) { return std::make_unique<C_InsideArea>(1, geo, &fromEvent); }),
         1, &event7},
        {"no event, invalid object", make([&](auto* geo) { return std::make_unique<C_InsideArea>(1, geo, &fromEvent); }),
         0},
        {"loitering", make([&](auto* geo) { return std::make_unique<C_Loitering>(2, geo, &seven); }), 1},
        {"group", make([&](auto* geo) { return std::make_unique<C_Group>(3, geo, &seven); }), 1},
        {"similar colour 1", make([&](auto* geo) { return std::make_unique<C_SimilarToColor>(1, geo, &seven); }), 1},
        {"similar colour 2", make([&](auto* geo) { return std::make_unique<C_SimilarToColor>(2, geo, &seven); }), 0},
        {"colour index 0", make([&](auto* geo) { return std::make_unique<C_SimilarToColor>(0, geo, &seven); }), 0},
        {"object state 3", make([&](auto* geo) { return std::make_unique<C_ObjectStateExpr>(3, geo, &seven); }), 1},
        {"object state 2", make([&](auto* geo) { return std::make_unique<C_ObjectStateExpr>(2, geo, &seven); }), 0},
        {"has class", make([&](auto* geo) { return std::make_unique<C_HasClassExpr>(0x5, geo, &seven); }), 1},
        {"has not class", make([&](auto* geo) { return std::make_unique<C_HasClassExpr>(0x2, geo, &seven); }), 0},
        {"had class", make([&](auto* geo) { return std::make_unique<C_HadClassExpr>(0x2, geo, &seven); }), 1},
        {"no class, mask 0", make([&](auto* geo) { return std::make_unique<C_HasClassExpr>(0, geo, &eight); }), 1},
        {"subclass in range",
         make([&](auto* geo) { return std::make_unique<C_HasSubclassRangeExpr>(2, 40, 40, geo, &seven); }), 1},
        {"subclass out of range",
         make([&](auto* geo) { return std::make_unique<C_HasSubclassRangeExpr>(2, 41, 50, geo, &seven); }), 0},
        {"subclass of another class",
         make([&](auto* geo) { return std::make_unique<C_HasSubclassRangeExpr>(3, 0, 100, geo, &seven); }), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.make(&g)->evaluate(c.first, nullptr), c.expected);
        EXPECT_EQ(c.make(nullptr)->evaluate(c.first, nullptr), 0);
    }
}

TEST_F(RuleConditionsTest, AttributeNodeReadsTheGetterOfItsId) {
    C_VCDObjectState& o = g.addObject(7);
    FakeGeometry::Properties p;
    for (int i = 0; i < 15; ++i) p.value[i] = 100.0f + static_cast<float>(i);
    g.properties[7] = p;
    C_ConstantNode seven(C_TypedNumber{kTypeObjectId, 7});

    struct Case {
        std::uint32_t id;
        std::function<void(C_VCDObjectState&, FakeGeometry&, bool)> present;  // grants or withdraws
        bool invalidWithout;
    };
    auto nothing = [](C_VCDObjectState&, FakeGeometry&, bool) {};
    const Case cases[] = {
        {0, [](C_VCDObjectState& r, FakeGeometry& geo, bool on) { on ? (void)geo.withDirection.insert(r.id) : (void)geo.withDirection.erase(r.id); }, true},
        {1, [](C_VCDObjectState& r, FakeGeometry&, bool on) { r.velocityPresent = on; }, true},
        {2, [](C_VCDObjectState& r, FakeGeometry&, bool on) { r.right = on ? 30 : 5; }, true},
        {3, nothing, false},
        {4, nothing, false},
        {5, nothing, false},
        {7, [](C_VCDObjectState& r, FakeGeometry&, bool on) { r.globalPositionPresent = on; }, true},
        {8, [](C_VCDObjectState& r, FakeGeometry&, bool on) { r.globalPositionPresent = on; }, true},
        {9, nothing, false},
        {10, [](C_VCDObjectState& r, FakeGeometry&, bool on) { r.classMask = on ? 1 : 0; }, true},
        {11, nothing, false},
        {13, nothing, false},
        {14, nothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        C_AttributeNode node(c.id, &g, &seven);
        EXPECT_EQ(node.basicType, c.id == 0 ? kTypeAngle : kTypeFloat);
        c.present(o, g, true);
        node.evaluate(nullptr, nullptr);
        EXPECT_FALSE(node.isInvalid());
        EXPECT_EQ(node.number().asFloat(), 100.0f + static_cast<float>(c.id));
        c.present(o, g, false);
        node.evaluate(nullptr, nullptr);
        EXPECT_EQ(node.isInvalid(), c.invalidWithout);
    }
    EXPECT_EQ(traceLogTest::captured(), "");
    for (std::uint32_t id : {6u, 12u, 15u}) {
        traceLogTest::reset();
        traceLogTest::capture();
        C_AttributeNode node(id, &g, &seven);
        EXPECT_EQ(traceLogTest::captured(), "AttributeNode\t: unknown attribute type\n");
        node.evaluate(nullptr, nullptr);
        EXPECT_TRUE(node.isInvalid());
    }
    C_ConstantNode missing(C_TypedNumber{kTypeObjectId, 99});
    C_AttributeNode unknown(3, &g, &missing);
    unknown.evaluate(nullptr, nullptr);
    EXPECT_TRUE(unknown.isInvalid());
}

TEST_F(RuleConditionsTest, HasAttribute) {
    C_VCDObjectState& o = g.addObject(7);
    C_VCDObjectState& bare = g.addObject(8);
    bare.left = bare.top = bare.right = bare.bottom = 0;
    g.withDirection.insert(7);
    o.velocityPresent = 1;
    o.viewedAreaPresent[1] = 1;
    o.globalPositionPresent = 1;
    g.addFace(40, 7);
    C_ConstantNode seven(C_TypedNumber{kTypeObjectId, 7});
    C_ConstantNode eight(C_TypedNumber{kTypeObjectId, 8});
    struct Case {
        std::uint32_t id;
        int withAll, withNone;
    };
    const Case cases[] = {{0, 1, 0},  {1, 1, 0},  {2, 1, 0},  {3, 1, 1},  {4, 1, 0},  {5, 0, 0},
                          {6, 1, 0},  {7, 1, 0},  {8, 1, 0},  {9, 0, 0},  {10, 0, 0}, {11, 1, 1},
                          {12, 0, 0}, {13, 1, 1}, {14, 1, 1}, {15, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(C_HasAttributeExpr(c.id, &g, &seven).evaluate(nullptr, nullptr), c.withAll);
        EXPECT_EQ(C_HasAttributeExpr(c.id, &g, &eight).evaluate(nullptr, nullptr), c.withNone);
    }
}

TEST_F(RuleConditionsTest, CountsReadTheWorldState) {
    g.counters[3] = 12;
    g.inAreaCounts[2] = 4;
    g.inStateCounts[5] = 6;
    g.onScreen = 9;
    C_CounterExpr counter(3, &g);
    C_ObjectsInArea inArea(2, &g);
    C_ObjectsInState inState(5, &g);
    C_ObjectsOnScreen onScreen(&g);
    struct Case {
        C_NumNode* node;
        std::uint32_t value;
    };
    const Case cases[] = {{&counter, 12}, {&inArea, 4}, {&inState, 6}, {&onScreen, 9}};
    for (const Case& c : cases) {
        c.node->evaluate(nullptr, nullptr);
        EXPECT_EQ(c.node->basicType, kTypeUnsigned);
        EXPECT_FALSE(c.node->isInvalid());
        EXPECT_EQ(c.node->value, c.value);
    }
}

TEST_F(RuleConditionsTest, TimeWindowsAreCheckedAndTurnedIntoTicks) {
    struct Case {
        const char* name;
        C_TypedRange range;
        bool valid;
        std::uint32_t lower, upper;  // ticks when valid
    };
    const Case cases[] = {
        {"seconds", {u(2), u(5)}, true, 180000, 450000},
        {"upper 0 is unbounded", {u(2), u(0)}, true, 180000, 0},
        {"open bounds", {sym(kTypeSymbolicMin), sym(kTypeSymbolicMax)}, true, 0, 4294967295u},
        {"float seconds", {f(0.5f), f(1.25f)}, true, 45000, 112500},
        {"signed seconds", {s(1), s(3)}, true, 90000, 270000},
        {"largest upper", {u(0), u(47721)}, true, 0, 4294890000u},
        {"upper of 47722 s", {u(0), u(47722)}, false, 0, 0},
        {"negative lower", {s(-1), u(3)}, false, 0, 0},
        {"lower above upper", {u(5), u(3)}, false, 0, 0},
        {"lower too large with an open upper", {u(50000), sym(kTypeSymbolicMax)}, false, 0, 0},
        {"float lower too large", {f(1e9f), sym(kTypeSymbolicMax)}, false, 0, 0},
        {"object id is no time", {C_TypedNumber{kTypeObjectId, 1}, u(3)}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const C_TimeWindow w(c.range);
        EXPECT_EQ(w.valid, c.valid);
        if (c.valid) {
            EXPECT_EQ(w.lower.type, kTypeUnsigned);
            EXPECT_EQ(w.lower.bits, c.lower);
            EXPECT_EQ(w.upper.bits, c.upper);
        }
    }
}

TEST_F(RuleConditionsTest, RejectedWindowsAnswerFalseWithTheirMessage) {
    Switch on;
    on.on = 1;
    C_TriggerNode trigger(&on, &g, {u(0), u(47722)});
    EXPECT_FALSE(trigger.windowValid());
    EXPECT_EQ(trigger.evaluate(nullptr, nullptr), 0);
    EXPECT_EQ(traceLogTest::captured(), "C_TriggerNode: unhandled\treturn type (values out of range)!\n");
    traceLogTest::reset();
    traceLogTest::capture();
    C_PassedEventNode passed(0x20001, &g, {u(60000), sym(kTypeSymbolicMax)});
    EXPECT_FALSE(passed.windowValid());
    C_EventKIV e = kivEvent(0x20001, 0, 7);
    passed.process(&e);
    EXPECT_EQ(passed.evaluate(nullptr, nullptr), 0);
    EXPECT_EQ(traceLogTest::captured(), "PassedEventNode: unhandled\treturn type (values out of range)!\n");
}

TEST_F(RuleConditionsTest, Trigger) {
    struct Step {
        std::uint32_t now;
        int condition;
        int result;
    };
    struct Case {
        const char* name;
        C_TypedRange range;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"lower 2 s: true 180000 ticks after the rising edge, and stays",
         {u(2), u(0)},
         {{1000, 1, 0}, {90000, 1, 0}, {180999, 1, 0}, {181000, 1, 1}, {200000, 0, 1}, {90000000, 0, 1}}},
        {"the edge counts, not the first evaluation",
         {u(2), u(0)},
         {{0, 0, 0}, {100000, 1, 0}, {200000, 0, 0}, {290000, 1, 0}, {470000, 1, 1}}},
        {"upper 5 s: holds on for upper - lower after the condition falls",
         {u(2), u(5)},
         {{0, 1, 0}, {180000, 1, 1}, {270000, 1, 1}, {300000, 0, 1}, {540000, 0, 1}, {540001, 0, 0}, {600000, 0, 0}}},
        {"a rising edge seen only after the upper time is too late",
         {u(1), u(2)},
         {{0, 1, 0}, {180001, 1, 0}, {190000, 1, 0}}},
        {"no lower time",
         {sym(kTypeSymbolicMin), u(1)},
         {{0, 0, 0}, {10, 1, 1}, {20, 0, 1}, {90010, 0, 1}, {90011, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Switch cond;
        C_TriggerNode trigger(&cond, &g, c.range);
        ASSERT_TRUE(trigger.windowValid());
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.now);
            g.now = s.now;
            cond.on = s.condition;
            EXPECT_EQ(trigger.evaluate(nullptr, nullptr), s.result);
        }
    }
}

TEST_F(RuleConditionsTest, PassedEvent) {
    const std::uint32_t id = 0x20001;
    struct Stored {
        std::uint32_t time, objectId;
    };
    struct Case {
        const char* name;
        C_TypedRange range;
        std::vector<Stored> stored;
        std::uint32_t now;
        int askObject;  // 0: no event
        int expected;
        std::uint32_t left;  // stored events after the evaluation
    };
    const Case cases[] = {
        {"any object without an event", {u(0), u(0)}, {{100, 3}}, 200, 0, 1, 1},
        {"only the asked object", {u(0), u(0)}, {{100, 3}, {150, 8}}, 200, 7, 0, 2},
        {"the asked object found", {u(0), u(0)}, {{100, 7}, {150, 8}}, 200, 7, 1, 2},
        {"too recent for the lower time", {u(1), u(0)}, {{100, 7}}, 90099, 7, 0, 1},
        {"old enough", {u(1), u(0)}, {{100, 7}}, 90100, 7, 1, 1},
        {"expired by the upper time", {u(0), u(1)}, {{100, 7}, {200, 7}}, 90150, 7, 1, 1},
        {"all expired", {u(0), u(1)}, {{100, 7}, {200, 7}}, 90201, 0, 0, 0},
        {"a backward time jump expires", {u(0), u(0)}, {{5000, 7}}, 1000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = std::make_unique<C_PassedEventNode>(id, &g, c.range);
        ASSERT_TRUE(node->windowValid());
        for (const Stored& s : c.stored) {
            C_EventKIV e = kivEvent(id, s.time, s.objectId);
            g.now = s.time;
            node->process(&e);
            C_EventKIV other = kivEvent(id + 1, s.time, s.objectId);
            node->process(&other);
        }
        g.now = c.now;
        C_EventKIV ask = kivEvent(1, c.now, static_cast<std::uint32_t>(c.askObject));
        EXPECT_EQ(node->evaluate(c.askObject != 0 ? &ask : nullptr, nullptr), c.expected);
        EXPECT_EQ(node->ring.count(), c.left);
    }
}

TEST_F(RuleConditionsTest, PassedEventRingDropsItsOldest) {
    const std::uint32_t id = 0x20001;
    auto node = std::make_unique<C_PassedEventNode>(id, &g, C_TypedRange{u(0), u(0)});
    for (std::uint32_t i = 0; i < 256; ++i) {
        C_EventKIV e = kivEvent(id, i, i + 1);
        node->process(&e);
    }
    EXPECT_EQ(node->ring.count(), 256u);
    EXPECT_EQ(traceLogTest::captured(), "");
    C_EventKIV e = kivEvent(id, 256, 257);
    node->process(&e);
    EXPECT_EQ(node->ring.count(), 256u);
    EXPECT_EQ(traceLogTest::captured(),
              "warning C_PassedEventNode::PushEvent : ring buffer of rule 131073 is full and  event  131073s deleted\n");
    g.now = 1000;
    C_EventKIV first = kivEvent(1, 0, 1);
    EXPECT_EQ(node->evaluate(&first, nullptr), 0);  // object 1's event was the one dropped
    C_EventKIV last = kivEvent(1, 0, 257);
    EXPECT_EQ(node->evaluate(&last, nullptr), 1);
}

}  // namespace
