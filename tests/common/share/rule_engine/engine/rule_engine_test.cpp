/*
 * Runs scripts through a rule engine, from text to output events, and compares the outcome with
 * short strings. A recording host stands in for the world state, and a sink turns each output
 * event into an "id flags object" line. The usual course is to create the engine, subscribe the
 * sink and play input events while the host's clock moves along; other tests ask for states and
 * counters and read the host's call list. The rest cover refused and failed creation, the bucket
 * table, a full internal queue and a shortage of memory.
 */
#include "common/share/rule_engine/engine/rule_engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/rule_engine/compiler/parser_action_re.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/compile_host.h"
#include "support/out_of_memory.h"
#include "common/share/vcd/scene/world_state_fakes.h"

namespace {

// A compile host that also records what the engine hands the world state.
class EngineHost : public CompileHost {
public:
    void clearDebouncedFrameCounts() override { calls.push_back("clear"); }
    void setTrajectoryFlag(std::uint8_t flag) override { calls.push_back("rule flag " + std::to_string(flag)); }
    void setRequiredTypes(const I_KivTypes& types) override {
        calls.push_back(std::string("types yra ") + (types.presentYra() ? "1" : "0"));
    }
    bool setScript(const char* text, std::uint32_t length) override {
        script.assign(text, length);
        calls.push_back("script");
        return true;
    }
    // This setter and the next record the call and then forward it, so the fake geometry still
    // receives the engine's writes; the overrides above record and go no further.
    void setObjectDebouncedState(C_VCDObjectState* o, std::uint32_t i, bool on, std::uint32_t delay) override {
        calls.push_back("object " + std::to_string(o->id) + " state " + std::to_string(i) + (on ? " on" : " off"));
        FakeGeometry::setObjectDebouncedState(o, i, on, delay);
    }
    void setDebouncedState(std::uint32_t i, bool on, std::uint32_t setDelay, std::uint32_t clearDelay) override {
        calls.push_back("simple state " + std::to_string(i) + (on ? " on" : " off"));
        FakeGeometry::setDebouncedState(i, on, setDelay, clearDelay);
    }

    std::vector<std::string> calls;
    std::string script;
};

// The engine's output, one "id flags object" line per event.
struct OutputLog : C_EventSink {
    std::vector<std::string> lines;
    std::vector<C_EventKIV> events;
    void processEvent(C_Event* event) override {
        char line[64];
        // An event of another class has no object id and prints as o0. A KIV event of type 0x20001
        // with flags 2 for object 3 becomes "0x20001 f2 o3".
        const std::uint32_t object = event->isA(C_EventKIV_className) ? static_cast<C_EventKIV*>(event)->objectId : 0;
        std::snprintf(line, sizeof line, "%#x f%u o%u", event->type, event->flags, object);
        lines.emplace_back(line);
        if (event->isA(C_EventKIV_className)) events.push_back(*static_cast<C_EventKIV*>(event));
    }
    std::string joined() const {
        std::string out;
        for (const std::string& l : lines) out += (out.empty() ? "" : ", ") + l;
        return out;
    }
};

// One input event: id, time in milliseconds (also the world state's time)
// and object id.
struct Input {
    std::uint32_t id;
    std::uint32_t ms;
    std::uint32_t objectId;
};

// The low part of an id is the number from the script, as in Line #1 or Field #1; Appeared and
// Disappeared have no number and end in 0. Script events follow the same form, so Event #3 is
// 0x20003.
constexpr std::uint32_t kCrossedLine1 = 0x80001, kAppeared = 0x90000, kDisappeared = 0xa0000;
constexpr std::uint32_t kEnteredField1 = 0x100001, kLeftField1 = 0x110001;

// The geometries the scripts below refer to.
const std::string kGeometry =
    "Line #1 := { Point(0, 0) Point(1, 1) };\nField #1 := { Point(0, 0) Point(9, 0) Point(9, 9) Point(0, 9) };\n";

// Binary mode keeps line ends as they are stored. A missing file gives an empty string and no
// error, so callers assert that the text is not empty.
std::string readFixture(const char* name) {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RuleEngineTest : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
    }
    void TearDown() override { traceLogTest::reset(); }

    // Bodies may name Line #1 and Field #1 because kGeometry is put in front of them; a script
    // that must stay as it is goes through createRaw.
    int create(const std::string& body) { return createRaw(kGeometry + body); }
    int createRaw(const std::string& script) {
        const int r = engine.Create(script.data(), static_cast<std::uint32_t>(script.size()), errors, sizeof errors,
                                    &host);
        // 1 means success. The sink is subscribed after that, so a failed Create leaves the output
        // unconnected.
        if (r == 1) {
            EXPECT_TRUE(engine.subscribe(&output));
        }
        return r;
    }
    void feed(const std::vector<Input>& inputs) {
        for (const Input& in : inputs) {
            // 90 ticks make a millisecond, so 500 ms is 45000. The clock is moved before the event
            // is sent, so the engine finds the same time in the host as in the event.
            host.now = in.ms * 90;
            C_EventKIV e = kivEvent(in.id, host.now, in.objectId);
            engine.processEvent(&e);
            EXPECT_EQ(e.type, in.id) << "a listener changed the event's id";
        }
    }

    // Declared before the engine and so destroyed after it, because Create hands the engine this
    // host's address.
    EngineHost host;
    C_RuleEngine engine;
    OutputLog output;
    char errors[512] = {};
};

// Flag value 1 marks an external event and 2 one that a counter counts, so an external counted
// event shows f3. In the before-row, object 7 leaves after 0.5 s and 9 s outside the window of 1
// to 5 s, and object 8 is not the one that entered; that leaves the exit at 2 s.
TEST_F(RuleEngineTest, ScriptsRaiseTheirEventsWithIdsAndFlags) {
    struct Case {
        const char* script;
        std::function<void(EngineHost&)> setUp;
        std::vector<Input> inputs;
        const char* expected;
    };
    const auto none = [](EngineHost&) {};
    // In the first not-before row, object 1 appears with no crossing before it and is reported;
    // object 2 appears at 200 ms, after the crossing at 100 ms, and is not. With the window (0, 1)
    // the crossing 500 ms after an appearance is held back, and the one at 3 s passes.
    const Case cases[] = {
        {"Event #1 := CrossedLine #1;", none, {{kCrossedLine1, 0, 4}, {kAppeared, 1, 4}}, "0x20001 f0 o4"},
        {"external Event #2 := Appeared or Disappeared;", none, {{kAppeared, 0, 1}, {kDisappeared, 1, 2}},
         "0x20002 f1 o1, 0x20002 f1 o2"},
        // A counter's event carries the second flag.
        {"Event #1 := CrossedLine #1;\nCounter #1 := { Event #1 };", none, {{kCrossedLine1, 0, 3}}, "0x20001 f2 o3"},
        {"external Event #1 := CrossedLine #1;\nCounter #1 := { Event #1 };", none, {{kCrossedLine1, 0, 3}},
         "0x20001 f3 o3"},
        // Only the pair of one object within 1 to 5 s.
        {"external Event #4 := { EnteredField #1 before (1, 5) LeftField #1 where first.oid == second.oid };", none,
         {{kEnteredField1, 0, 7}, {kLeftField1, 500, 7}, {kLeftField1, 2000, 8}, {kLeftField1, 2000, 7},
          {kLeftField1, 9000, 7}},
         "0x20004 f1 o7"},
        {"Event #5 := { CrossedLine #1 not before Appeared };", none,
         {{kAppeared, 0, 1}, {kCrossedLine1, 100, 1}, {kAppeared, 200, 2}}, "0x20005 f0 o1"},
        {"Event #5 := { Appeared not before (0, 1) CrossedLine #1 };", none,
         {{kAppeared, 0, 1}, {kCrossedLine1, 500, 1}, {kCrossedLine1, 3000, 2}}, "0x20005 f0 o2"},
        {"SimpleState #4 := true;\nEvent #3 := OnClear SimpleState #4;", none, {{0x810004, 0, 0}}, "0x20003 f0 o0"},
        {"SimpleState #4 := true;\nEvent #3 := OnClear SimpleState #4;",
         [](EngineHost& h) { h.simpleStates = 1u << 3; }, {{0x810004, 0, 0}}, ""},
        // An event of another script event feeds this one.
        {"Event #1 := CrossedLine #1;\nexternal Event #2 := Event #1 or Disappeared;", none,
         {{kCrossedLine1, 0, 5}, {kDisappeared, 1, 6}}, "0x20001 f0 o5, 0x20002 f1 o5, 0x20002 f1 o6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EngineHost h;
        // Runs before Create and the inputs. State n is bit n - 1, so 1u << 3 sets SimpleState #4,
        // and the OnClear row then has to stay silent.
        c.setUp(h);
        C_RuleEngine e;
        OutputLog out;
        const std::string script = kGeometry + c.script;
        ASSERT_EQ(e.Create(script.data(), static_cast<std::uint32_t>(script.size()), errors, sizeof errors, &h), 1)
            << errors;
        ASSERT_TRUE(e.subscribe(&out));
        for (const Input& in : c.inputs) {
            h.now = in.ms * 90;
            C_EventKIV event = kivEvent(in.id, h.now, in.objectId);
            e.processEvent(&event);
        }
        EXPECT_EQ(out.joined(), c.expected);
    }
}

TEST_F(RuleEngineTest, FixtureScriptRunsAsAWhole) {
    const std::string script = readFixture("engine.evl");
    ASSERT_FALSE(script.empty());
    // createRaw adds nothing to the text, so the script the host receives can be compared with the
    // file byte for byte.
    ASSERT_EQ(createRaw(script), 1) << errors;
    EXPECT_TRUE(engine.ready());
    EXPECT_EQ(host.script, script);
    EXPECT_EQ(host.calls.front(), "rule flag 1");
    EXPECT_EQ(host.calls[1], "types yra 1");
    EXPECT_EQ(engine.externalObjectStates(), 0u);
    EXPECT_EQ(engine.externalSimpleStates(), 1u << 1);

    feed({{kEnteredField1, 1000, 9}, {kLeftField1, 3000, 9}, {kCrossedLine1, 3100, 2}});
    // The exit at 3 s completes the pair begun at 1 s and raises Event #3, followed by Event #4.
    // The crossing raises Event #1, with the counter's flag 2, and Event #4 once more.
    EXPECT_EQ(output.joined(), "0x20003 f1 o9, 0x20004 f1 o9, 0x20001 f2 o2, 0x20004 f1 o2");
    // The before-rule builds its event: the later event's time, the earlier
    // one's start.
    ASSERT_GE(output.events.size(), 1u);
    EXPECT_EQ(output.events[0].time, 3000u * 90);
    EXPECT_EQ(output.events[0].startTime, 1000u * 90);

    // After a reset the stored EnteredField is gone.
    engine.resetRules();
    output.lines.clear();
    // The exit is fed alone: with the entry forgotten it has no partner, so nothing may come out.
    feed({{kLeftField1, 4000, 9}});
    EXPECT_EQ(output.joined(), "");
}

// updateStates clears the frame counts before it writes any state. Object 5, added with false,
// gets no write, and the counter takes the host's onScreen value of 7, not the number of objects
// added here.
TEST_F(RuleEngineTest, StatesAndCountersGoToTheWorldState) {
    ASSERT_EQ(create("ObjectState #1 := true;\nSimpleState #2 := false;\nCounter #3 := { ObjectsOnScreen };"), 1)
        << errors;
    host.addObject(4);
    host.addObject(5, false);
    host.onScreen = 7;
    host.calls.clear();
    engine.updateStates();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"clear", "object 4 state 1 on", "simple state 2 off"}));
    engine.updateCounters();
    ASSERT_EQ(host.counterWrites.size(), 1u);
    EXPECT_EQ(host.counterWrites[0].second, 7u);
}

// Asked again in the same frame, a state whose condition only asks the
// object's area sides and classes keeps the answers it found for each object
// at its place; any other condition, a new frame or objects in other places
// are evaluated afresh.
TEST_F(RuleEngineTest, StatesAskedAgainInTheFrame) {
    struct Case {
        const char* what;
        const char* script;
        bool sameFrame;
        bool addObjectInFront;
        std::vector<std::string> second;
    };
    // In the class row the first pass finds object 4 inside and without the class, hence off, and
    // object 5 outside, hence on. After the changes below, a fresh evaluation would turn both on;
    // off and on therefore prove that the answers were kept.
    const std::vector<Case> cases = {
        {"area side kept", "ObjectState #1 := InsideField #1;", true, false,
         {"clear", "object 4 state 1 on", "object 5 state 1 off"}},
        {"area side and class kept", "ObjectState #1 := not InsideField #1 or HasClass(Person);", true, false,
         {"clear", "object 4 state 1 off", "object 5 state 1 on"}},
        {"a new frame asks again", "ObjectState #1 := InsideField #1;", false, false,
         {"clear", "object 4 state 1 off", "object 5 state 1 on"}},
        {"another object in front", "ObjectState #1 := InsideField #1;", true, true,
         {"clear", "object 9 state 1 off", "object 4 state 1 off", "object 5 state 1 on"}},
        {"a property asks again", "ObjectState #1 := InsideField #1 and ObjectSize within (0.50,2.00);", true, false,
         {"clear", "object 4 state 1 off", "object 5 state 1 on"}},
        {"a state asks again", "SimpleState #2 := true;\nObjectState #1 := InsideField #1 and SimpleState #2;", true,
         false, {"clear", "simple state 2 on", "object 4 state 1 off", "object 5 state 1 on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineHost h;
        C_RuleEngine e;
        const std::string script = kGeometry + c.script;
        ASSERT_EQ(e.Create(script.data(), static_cast<std::uint32_t>(script.size()), errors, sizeof errors, &h), 1)
            << errors;
        h.addObject(4);
        h.addObject(5);
        // A size of 1.0 lies within (0.50,2.00), so in the property row the area side alone
        // decides. The same holds for the state row, as simpleStates = 2 sets SimpleState #2.
        for (std::uint32_t id : {4u, 5u, 9u})
            for (float& v : h.properties[id].value) v = 1.0f;
        h.simpleStates = 2;
        h.inside = {{1, 4}};
        e.updateStates();
        // What a packet would change: object 5 inside, object 4 outside.
        h.inside = {{1, 5}};
        // Index 1 is still object 5 here, so this has to come before push_front moves the objects
        // up by one place.
        h.objects[1].classMask = ~0u;
        if (c.addObjectInFront) {
            // Object 9 becomes a copy of object 4 at the place object 4 had. Answers looked up by
            // place alone would give it the old "on"; the expected "off" shows that the id counts
            // too.
            h.objects.push_front(h.objects[0]);
            h.objects[0].id = 9;
            h.currentIds.insert(9);
        }
        h.calls.clear();
        e.updateStates(c.sameFrame);
        EXPECT_EQ(h.calls, c.second);
    }
}

// Over a world state, a pass in the frame that changes nothing is left out;
// the counts it would set again come back when something else cleared them,
// and a script with another kind of state passes as always.
TEST_F(RuleEngineTest, PassesInTheFrameOverAWorldState) {
    // Objects 3 and 5 have all class bits and object 4 has none, so state 1 counts 2. The second
    // script adds a simple state, and the same numbers must come out when the pass is not left
    // out.
    for (const char* script : {"ObjectState #1 := HasClass(Person);",
                               "ObjectState #1 := HasClass(Person);\nSimpleState #2 := true;"}) {
        SCOPED_TRACE(script);
        World world;
        ASSERT_TRUE(world.ready());
        C_VCDWorldState& ws = *world.ws;
        C_RuleEngine e;
        ASSERT_EQ(e.Create(script, static_cast<std::uint32_t>(std::strlen(script)), errors, sizeof errors, &ws), 1)
            << errors;
        ws.setTime(1000, 0, {});
        for (const std::uint32_t id : {3u, 4u, 5u}) {
            C_VCDObjectState* o = world.objectAt(id, 1000);
            ASSERT_NE(o, nullptr);
            o->classMask = id == 4 ? 0 : ~0u;
        }
        e.updateStates();
        ASSERT_EQ(ws.debouncedFrameCount(1), 2u);
        const std::size_t events = world.events.events.size();
        // Another pass in the same frame must not add to the count, which would then read 4.
        e.updateStates(true);
        EXPECT_EQ(ws.debouncedFrameCount(1), 2u);
        // Once the counts are cleared from outside, leaving the pass out would leave 0. It has to
        // set 2 again, yet without new events, as no state has switched.
        ws.clearDebouncedFrameCounts();
        e.updateStates(true);
        EXPECT_EQ(ws.debouncedFrameCount(1), 2u);
        EXPECT_EQ(world.events.events.size(), events);
        C_VCDObjectState* o = world.objectAt(6, 1000);
        ASSERT_NE(o, nullptr);
        o->classMask = ~0u;
        // A new object within the frame is a change too: object 6 raises the count from 2 to 3, so
        // this pass cannot be left out.
        e.updateStates(true);
        EXPECT_EQ(ws.debouncedFrameCount(1), 3u);
        EXPECT_TRUE(ws.objectDebouncedState(o, 1));
    }
}

// E has two listeners; the first one's event X is dispatched with all it
// causes before the second listener sees E.
TEST_F(RuleEngineTest, DispatchIsDepthFirstAndEnds) {
    ASSERT_EQ(create("Event #1 := CrossedLine #1;\nEvent #2 := CrossedLine #1;\nEvent #3 := Event #2;\n"
                     "Event #4 := Event #3 or Appeared;"),
              1)
        << errors;
    // Rules of a bucket are called last entry first: Event #2 before Event #1.
    feed({{kCrossedLine1, 0, 1}});
    // Breadth first would give Event #2, #1, #3, #4. Here #3 and #4 come before #1, since what a
    // rule causes is dispatched before the next rule is called.
    EXPECT_EQ(output.joined(), "0x20002 f0 o1, 0x20003 f0 o1, 0x20004 f0 o1, 0x20001 f0 o1");
    EXPECT_EQ(engine.internalQueue().count(), 0u);
}

// The entries lie in one table, with bucketBegin and bucketEnd as the half-open range of a bucket,
// so the end of the last bucket is the number of entries. An or-rule with inputs in buckets 9 and
// 10 takes two entries and the second rule one: 2 rules, 3 entries.
TEST_F(RuleEngineTest, HashTableGroupsRulesByTheBucketsOfTheirInputs) {
    struct Case {
        const char* script;
        std::uint32_t rules;
        std::uint32_t entries;
        std::vector<Input> inputs;
        const char* expected;
    };
    // These values agree with XOR-ing the hex digits of an id: 8 ^ 1 gives 9 for CrossedLine #1,
    // which so shares a bucket with Appeared. Being in the bucket is therefore no match yet; the
    // full id has to be compared as well.
    static_assert(C_RuleEngine::bucket(kAppeared) == 9 && C_RuleEngine::bucket(kDisappeared) == 0xA);
    static_assert(C_RuleEngine::bucket(kCrossedLine1) == 9 && C_RuleEngine::bucket(0x12345678) == 0x8);
    const Case cases[] = {
        // Or-rule with inputs in buckets 9 and 10: entered in both.
        {"Event #1 := Appeared or Disappeared;", 2, 3, {{kAppeared, 0, 1}, {kDisappeared, 0, 2}},
         "0x20001 f0 o1, 0x20001 f0 o2"},
        // Both inputs in bucket 9: entered once, called once per event.
        {"Event #1 := CrossedLine #1 or Appeared;", 2, 2, {{kCrossedLine1, 0, 1}, {kAppeared, 0, 2}},
         "0x20001 f0 o1, 0x20001 f0 o2"},
        // Same bucket, other id: ignored; a bucket without rules: nothing.
        {"Event #1 := Appeared;", 1, 1, {{kCrossedLine1, 0, 1}, {kDisappeared, 0, 2}, {kAppeared, 0, 3}},
         "0x20001 f0 o3"},
        // Before-rule listening in two buckets.
        {"Event #1 := { Appeared before Disappeared };", 2, 3, {{kAppeared, 0, 1}, {kDisappeared, 100, 1}},
         "0x20001 f0 o1"},
        {"", 0, 0, {{kCrossedLine1, 0, 1}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EngineHost h;
        C_RuleEngine e;
        OutputLog out;
        const std::string script = kGeometry + c.script;
        ASSERT_EQ(e.Create(script.data(), static_cast<std::uint32_t>(script.size()), errors, sizeof errors, &h), 1)
            << errors;
        ASSERT_TRUE(e.subscribe(&out));
        EXPECT_TRUE(e.ready());
        EXPECT_EQ(e.ruleCount(), c.rules);
        EXPECT_EQ(e.bucketEnd(C_RuleEngine::bucketCount - 1), c.entries);
        for (std::uint32_t k = 0; k < C_RuleEngine::bucketCount; ++k) {
            EXPECT_LE(e.bucketBegin(k), e.bucketEnd(k));
            for (std::uint32_t i = e.bucketBegin(k); i < e.bucketEnd(k); ++i) {
                const C_Rule* r = e.hashEntry(i);
                ASSERT_NE(r, nullptr);
                // inputId(1) is 0 for a rule with a single input; without that test such a rule
                // could pass by the bucket of id 0.
                const bool listens = C_RuleEngine::bucket(r->inputId(0)) == k ||
                                     (r->inputId(1) != 0 && C_RuleEngine::bucket(r->inputId(1)) == k);
                EXPECT_TRUE(listens) << "entry " << i << " in bucket " << k;
                // A rule whose two inputs share a bucket must be entered there once; a second
                // entry would raise its event twice for one input.
                if (i > e.bucketBegin(k)) {
                    EXPECT_NE(e.hashEntry(i - 1), r) << "a rule twice in one bucket";
                }
            }
        }
        for (const Input& in : c.inputs) {
            C_EventKIV event = kivEvent(in.id, in.ms * 90, in.objectId);
            e.processEvent(&event);
        }
        EXPECT_EQ(out.joined(), c.expected);
        // A null event has to be accepted too; getting past this call is the whole check.
        e.processEvent(nullptr);
    }
}

// The queue's size follows from the number of rules, and with two rules two events fill it. The
// third must be refused with one message, while the two already queued stay and are dispatched
// later.
TEST_F(RuleEngineTest, FullInternalQueueDropsTheEventWithAMessage) {
    ASSERT_EQ(create("Event #1 := CrossedLine #1;\nEvent #2 := Appeared;"), 1) << errors;
    ASSERT_EQ(engine.ruleCount(), 2u);
    EXPECT_EQ(engine.internalQueue().capacity(), 2u * C_RuleEngine::queueBytesPerRule);
    // Drops what Create wrote, so that the empty capture below speaks for the first two events
    // alone.
    traceLogTest::reset();
    traceLogTest::capture();
    C_EventKIV e = kivEvent(kCrossedLine1, 0, 8);
    engine.ProcessInternalEvent(&e);
    engine.ProcessInternalEvent(&e);
    EXPECT_EQ(traceLogTest::captured(), "");
    // Object 9 marks the event that is refused; an o9 in the output would mean that it got in
    // after all.
    e.objectId = 9;
    engine.ProcessInternalEvent(&e);
    EXPECT_EQ(traceLogTest::captured(), "ERROR in ProcessInternalEvent : queue is full!\n");
    EXPECT_EQ(engine.internalQueue().count(), 2u);
    // The queued events are dispatched after the next rule called; the
    // dropped one is lost.
    C_EventKIV appeared = kivEvent(kAppeared, 0, 1);
    engine.processEvent(&appeared);
    EXPECT_EQ(output.joined(), "0x20002 f0 o1, 0x20001 f0 o8, 0x20001 f0 o8");
    EXPECT_EQ(engine.internalQueue().count(), 0u);
}

TEST_F(RuleEngineTest, CreateWritesItsStepsToTheTraceLog) {
    ASSERT_EQ(create("Event #1 := CrossedLine #1;"), 1) << errors;
    const std::string trace = traceLogTest::captured();
    const char* const steps[] = {
        "rule engine: parsing, syntax verification of the script\n",
        "rule engine: parsing, create RuleEngine\n",
        "rule engine: generate rules\n",
        "rule engine: memory allocation size of rules 72 byte\n",
        "rule engine: generate rules was successful\n",
        "rule engine: create hash table\n",
        "rule engine: parsing, was successful and start RuleEngine\n",
        "\nExt(0) EventID: 0x20001 := EventID: 0x80001 (C_RuleExternal)\n",
    };
    std::size_t at = 0;
    for (const char* step : steps) {
        const std::size_t found = trace.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "in:\n" << trace;
        // The search goes on behind each match, so the steps must appear in this order and no
        // stretch of text can serve for two of them.
        at = found + std::string(step).size();
    }
}

// The rows differ in how Create fails and in the room for the error text. What follows is the same
// for each: not ready, no rules, no compiler, no script handed to the host and no reaction to
// events or updates.
TEST_F(RuleEngineTest, AFailedCreateNeverGivesAReadyEngine) {
    struct Case {
        const char* name;
        const char* script;
        bool geometry;
        std::uint32_t errorBytes;  // 0: no buffer
        std::function<void(EngineHost&)> setUp;
        const char* trace;   // a line the trace log holds
        const char* errors;  // the start of the error buffer's text
    };
    const auto none = [](EngineHost&) {};
    const Case cases[] = {
        {"no geometry", "Event #1 := CrossedLine #1;", false, 256, none,
         "Error \tC_RuleEngine: 'Create' geometry component is not defined!\n", ""},
        {"syntax error", "Event #1 := CrossedLine #1 or;", true, 256, none,
         "\nrule_engine: print out errors and warnings of the script:\nsyntax error", "syntax error"},
        {"syntax error without a buffer", "Event #1 := CrossedLine #1 or;", true, 0, none,
         "rule engine: parsing, syntax verification of the script\n", ""},
        {"undefined event, text cut to nothing", "Event #1 := Event #9;", true, 1, none,
         "rule engine: parsing, syntax verification of the script\n", ""},
        {"duplicate id", "Event #1 := Appeared;\nEvent #1 := Disappeared;", true, 256, none,
         "rule_engine: print out errors", ""},
        {"host refuses a geometry", "Line #1 := { Point(0, 0) Point(1, 1) };\nEvent #1 := CrossedLine #1;", true,
         256, [](EngineHost& h) { h.accept = false; }, "rule engine: parsing, create RuleEngine\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traceLogTest::reset();
        traceLogTest::capture();
        EngineHost h;
        c.setUp(h);
        C_RuleEngine e;
        OutputLog out;
        ASSERT_TRUE(e.subscribe(&out));
        // One byte more than Create is told about, filled with x and closed by a NUL, so that
        // reading the buffer ends even when Create has written nothing.
        std::vector<char> buffer(c.errorBytes + 1, 'x');
        buffer.back() = '\0';
        const std::string script = c.script;
        EXPECT_EQ(e.Create(script.data(), static_cast<std::uint32_t>(script.size()),
                           c.errorBytes != 0 ? buffer.data() : nullptr, static_cast<int>(c.errorBytes),
                           c.geometry ? &h : nullptr),
                  0);
        EXPECT_NE(traceLogTest::captured().find(c.trace), std::string::npos) << traceLogTest::captured();
        // With a size of 0 no buffer is passed, and with 1 there is room for the terminator alone,
        // so the text is compared from 2 bytes on. rfind at position 0 tests the start, which an
        // empty expected text passes.
        if (c.errorBytes > 1) {
            EXPECT_EQ(std::string(buffer.data()).rfind(c.errors, 0), 0u) << buffer.data();
        }
        EXPECT_FALSE(e.ready());
        EXPECT_EQ(e.ruleCount(), 0u);
        EXPECT_EQ(e.compiler(), nullptr);
        EXPECT_EQ(h.script, "");
        for (std::uint32_t id : {kCrossedLine1, kAppeared, kDisappeared, 0x20001u}) {
            C_EventKIV event = kivEvent(id, 0, 1);
            e.processEvent(&event);
        }
        // There is now an object to write to, and the calls made by the failed Create are dropped,
        // so an empty list proves that updateStates left the host alone.
        h.addObject(1);
        h.calls.clear();
        e.updateStates();
        e.updateCounters();
        EXPECT_TRUE(h.calls.empty());
        EXPECT_TRUE(out.lines.empty());
    }
}

// An empty script, also a null text, is an engine without rules.
TEST_F(RuleEngineTest, EmptyScriptGivesAnEngineWithoutRules) {
    for (const char* text : {"", static_cast<const char*>(nullptr)}) {
        EngineHost h;
        C_RuleEngine e;
        ASSERT_EQ(e.Create(text, 0, errors, sizeof errors, &h), 1);
        EXPECT_TRUE(e.ready());
        EXPECT_EQ(e.ruleCount(), 0u);
        EXPECT_EQ(e.bucketEnd(C_RuleEngine::bucketCount - 1), 0u);
        EXPECT_EQ(h.calls, (std::vector<std::string>{"rule flag 1", "types yra 0", "script"}));
        C_EventKIV event = kivEvent(kAppeared, 0, 1);
        e.processEvent(&event);
        e.updateStates();
        e.updateCounters();
    }
}

// The second Create must return 0 and leave the first script in force: Appeared still raises Event
// #1, while Disappeared, from the refused script, raises nothing.
TEST_F(RuleEngineTest, CreateIsRefusedOnACreatedEngine) {
    ASSERT_EQ(create("Event #1 := Appeared;"), 1) << errors;
    const std::string other = "Event #1 := Disappeared;";
    traceLogTest::reset();
    traceLogTest::capture();
    EXPECT_EQ(engine.Create(other.data(), static_cast<std::uint32_t>(other.size()), errors, sizeof errors, &host), 0);
    EXPECT_EQ(traceLogTest::captured(), "Error \tC_RuleEngine: 'Create' the engine is already created!\n");
    traceLogTest::reset();
    EXPECT_TRUE(engine.ready());
    feed({{kAppeared, 0, 1}, {kDisappeared, 0, 2}});
    EXPECT_EQ(output.joined(), "0x20001 f0 o1");
}

// Create and a run over the fixture script, with each tracked allocation
// failing in turn: a failed Create leaves an engine that does nothing.
TEST(RuleEngineMemory, OutOfMemoryAtEveryAllocationOfCreate) {
    // The parser's allocator and the fixture text are both in place before the sweep starts, so
    // the failing allocations hit the engine's work and not the reading of the file.
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    const std::string script = readFixture("engine.evl");
    ASSERT_FALSE(script.empty());
    std::uint64_t runs = 0;
    EXPECT_TRUE(oom::sweep(
        [&script] {
            EngineHost host;
            OutputLog out;
            char errors[256];
            bool ok;
            {
                C_RuleEngine engine;
                EXPECT_TRUE(engine.subscribe(&out));
                ok = engine.Create(script.data(), static_cast<std::uint32_t>(script.size()), errors, sizeof errors,
                                   &host) == 1;
                if (!ok) {
                    EXPECT_FALSE(engine.ready());
                    EXPECT_EQ(engine.ruleCount(), 0u);
                }
                C_EventKIV crossed = kivEvent(kCrossedLine1, 0, 2);
                engine.processEvent(&crossed);
                engine.updateStates();
                engine.updateCounters();
            }
            // The crossing is fed even after a failed Create, which must stay silent; a good one
            // raises the counted Event #1 and the external Event #4.
            EXPECT_EQ(out.joined(), ok ? "0x20001 f2 o2, 0x20004 f1 o2" : "");
            return ok;
        },
        {}, &runs));
    // A sweep that met hardly any allocations would pass without having tested much; more than 10
    // runs rule that out.
    EXPECT_GT(runs, 10u);
}

}  // namespace
