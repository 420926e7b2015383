// Rule evaluation per frame over the world state: five object states and a
// simple state evaluated for every current object, two counters, and the
// frame's detector events (one per object) dispatched to the rules of a
// before-expression with a where-clause and of a filtered event. Rings of
// the before-rule and of a passed-event node are kept full. Argument: the
// number of objects.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench_setup.h"
#include "common/share/rule_engine/rules/operator_tree.h"
#include "common/share/rule_engine/rules/rule_arena.h"
#include "common/share/rule_engine/rules/rule_conditions.h"
#include "common/share/rule_engine/rules/rule_states.h"
#include "common/share/vcd/world/world_state.h"

namespace {

using World = C_SingleCBEventSource<C_VCDWorldState>;

constexpr std::uint32_t kFrameTicks = 3600;  // 25 frames a second
constexpr std::uint32_t kEnter = 0x10001, kLeave = 0x10002, kSeen = 0x10003;

struct NullSink : C_EventSink {
    std::uint64_t events = 0;
    void processEvent(C_Event*) override { ++events; }
};

struct Script {
    // Works in two stages. Condition nodes, states and counters are created in conditions; then
    // the three operator trees are measured, turned into rules in arena and deleted. Nodes such as
    // oid and tall are shared by several parents, so the set is a graph and no single parent owns
    // them.
    explicit Script(C_VCDGeometryComponentIfc* g) : conditions(1 << 20) {
        require(conditions.allocate());
        auto* oid = conditions.create<C_EventAttributeNode>(1u, 0u);
        auto* oid2 = conditions.create<C_EventAttributeNode>(2u, 0u);
        auto* sameObject = conditions.create<C_EqualCondNode>(oid, oid2);
        auto* person = conditions.create<C_HasClassExpr>(1u, g, oid);
        auto* direction = conditions.create<C_AttributeNode>(0u, g, oid);
        // The range of 120 degrees runs across the full turn: 420 is 360 + 60.
        auto* heading = conditions.create<C_WithinNode>(
            direction, C_TypedRange{C_TypedNumber::ofFloat(300.0f, kTypeAngle), C_TypedNumber::ofFloat(420.0f, kTypeAngle)});
        auto* height = conditions.create<C_AttributeNode>(13u, g, oid);
        auto* tall = conditions.create<C_WithinNode>(
            height, C_TypedRange{C_TypedNumber::ofFloat(0.05f), C_TypedNumber::ofFloat(0.9f)});
        // Shared by the last object state, which uses it as a condition, and by the C_StateNode
        // below, which has the same id and is built on kSeen.
        passed = conditions.create<C_PassedEventNode>(
            kPassedEventBase + 1, g, C_TypedRange{C_TypedNumber::ofUnsigned(0), C_TypedNumber::ofUnsigned(30)});
        C_CondNode* stateConditions[] = {
            person,
            conditions.create<C_AndCondNode>(person, heading),
            conditions.create<C_AndCondNode>(person, tall),
            conditions.create<C_OrCondNode>(conditions.create<C_InsideArea>(1u, g, oid), tall),
            conditions.create<C_AndCondNode>(passed, conditions.create<C_NotCondNode>(heading)),
        };
        // The states are numbered from 1; the counters below refer to numbers 1 and 2.
        for (std::uint32_t i = 0; i < 5; ++i) {
            states.push_back(conditions.create<C_StateObject>(kObjectStateEventBase + i + 1, stateConditions[i]));
        }
        auto* onScreen = conditions.create<C_ObjectsOnScreen>(g);
        states.push_back(conditions.create<C_StateSimple>(
            kSimpleStateEventBase + 1,
            conditions.create<C_WithinNode>(onScreen,
                                            C_TypedRange{C_TypedNumber::ofUnsigned(1), C_TypedNumber::ofUnsigned(500)})));
        counters.push_back(conditions.create<C_CounterState>(1u, conditions.create<C_ObjectsInState>(1u, g)));
        counters.push_back(conditions.create<C_CounterState>(
            2u, conditions.create<C_AddNumExprNode>(conditions.create<C_ObjectsInState>(2u, g), onScreen)));

        C_Node* trees[] = {
            newOperatorNode<C_RootNode>(
                0x20001,
                newOperatorNode<C_BeforeNode>(0x420000, newOperatorNode<C_BasicEvent>(kEnter),
                                              newOperatorNode<C_BasicEvent>(kLeave), sameObject, 0, 0, 10000, g),
                1),
            newOperatorNode<C_RootNode>(
                0x20002, newOperatorNode<C_WhereNode>(0x420001, newOperatorNode<C_BasicEvent>(kSeen), tall), 1),
            newOperatorNode<C_StateNode>(kPassedEventBase + 1, newOperatorNode<C_BasicEvent>(kSeen), passed),
        };
        // The first pass only adds up sizes: the arena is created with a fixed byte count, and
        // generate writes through rules.data(), which must have room beforehand. n comes back as
        // the number of rules written, and the vector is cut to it.
        std::uint32_t bytes = 0, count = 0;
        for (C_Node* t : trees) {
            bytes += t->memorySize();
            count += t->ruleCount();
        }
        arena = std::make_unique<C_MMgrRules>(bytes);
        // The rules report into a member of this object, so a Script has to stay at one address.
        arena->allocate(&sink, &sink);
        rules.resize(count);
        std::uint32_t n = 0;
        for (C_Node* t : trees) t->generate(rules.data(), n, count, arena.get());
        rules.resize(n);
        // The trees can go once the rules are generated; the condition nodes stay in conditions.
        for (C_Node* t : trees) deleteOperatorTree(t);
    }

    // Declared before arena and so destroyed after it, which keeps the condition nodes alive as
    // long as the rules that use them.
    C_MMgrRuleStates conditions;
    std::unique_ptr<C_MMgrRules> arena;
    std::vector<C_Rule*> rules;
    std::vector<C_State*> states;
    std::vector<C_CounterState*> counters;
    C_PassedEventNode* passed = nullptr;
    NullSink sink;
};

void BM_RuleEvaluationPerFrame(benchmark::State& state) {
    const auto objects = static_cast<std::uint32_t>(state.range(0));
    auto world = std::make_unique<World>();
    if (!world->valid() || !world->initMaps(10, 6)) {
        state.SkipWithError("no world state");
        return;
    }
    Script script(world.get());
    std::uint32_t now = 90000;
    std::vector<C_VCDObjectState*> records;
    for (std::uint32_t i = 0; i < objects; ++i) {
        C_VCDObjectState* o = world->getOrCreateObject(i + 1, true);
        if (o == nullptr) {
            state.SkipWithError("no object slot");
            return;
        }
        // Left edges repeat after 60 objects: i = 60 gives 600 % 600 = 0. The boxes stay where
        // they are during the run; only the trajectories grow.
        o->left = static_cast<std::int32_t>(10 * i % 600);
        o->top = 100;
        o->right = o->left + 30;
        o->bottom = 220;
        o->classMask = (i % 3) != 0 ? 1 : 2;
        records.push_back(o);
    }
    world->setTime(now, now, 0);
    // Fill both rings.
    for (std::uint32_t i = 0; i < 300; ++i) {
        C_EventKIV e;
        e.type = kEnter;
        e.time = now;
        // The + 1 keeps the modulo from dividing by zero when there are no objects. These ids
        // start at 1000, above the live ids of at most 256, so sameObject does not pair them with
        // live objects.
        e.objectId = i % (objects + 1) + 1000;
        for (C_Rule* r : script.rules) r->process(&e);
        e.type = kSeen;
        for (C_Rule* r : script.rules) r->process(&e);
    }
    std::uint32_t frame = 0;
    for (auto _ : state) {
        now += kFrameTicks;
        ++frame;
        *world->currentTimeBuffer() = now;
        for (C_VCDObjectState* o : records) {
            C_VCDTrajectoryPoint p{};
            p.time = now;
            p.ticks = static_cast<std::int32_t>(kFrameTicks);
            p.x = static_cast<std::int16_t>(o->left + 15);
            p.y = static_cast<std::int16_t>(o->bottom);
            // Cycles through -3 to 3: frame 1 gives 1 - 3 = -2. With dy fixed at 2 the heading
            // swings from frame to frame, which varies the input of the heading conditions.
            p.dx = static_cast<std::int16_t>(frame % 7) - 3;
            p.dy = 2;
            p.motionValid = 1;
            o->pushTrajectoryPoint(p);
        }
        for (int pass = 0; pass < 3; ++pass) {
            // Cleared before each pass, so that counts from one pass do not run into the next.
            world->clearDebouncedFrameCounts();
            for (C_State* s : script.states) s->evaluate(world.get());
        }
        // The counters read how many objects are in a state, so they follow the state passes.
        for (C_CounterState* c : script.counters) c->ProcessCounter(world.get());
        for (C_VCDObjectState* o : records) {
            C_EventKIV e;
            // Remainders 0, 1 and 2 mean leave, enter and seen. Object 1 enters at frame 3, is
            // seen at frame 4 and leaves at frame 5, which is 7200 ticks after it entered.
            e.type = (o->id + frame) % 3 == 0 ? kLeave : (o->id + frame) % 3 == 1 ? kEnter : kSeen;
            e.time = now;
            e.startTime = now;
            e.objectId = o->id;
            for (C_Rule* r : script.rules) r->process(&e);
        }
        benchmark::DoNotOptimize(script.sink.events);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["objects"] = objects;
}
BENCHMARK(BM_RuleEvaluationPerFrame)->Arg(0)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
