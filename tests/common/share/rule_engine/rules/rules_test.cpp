/*
 * Drives single rules by hand and checks what they publish. A test subscribes an event log, passes
 * events to process() and reads the log: a rule that matches sends the event on under its own
 * output id and then gives the caller's event its old type back. The before rule differs, as it
 * stores first events in a ring and builds a new event when a second one arrives, so its tests
 * also set the fake geometry's clock, which has to follow the event times.
 */
#include "common/share/rule_engine/rules/rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "fake_geometry.h"

namespace {

class RulesTest : public testing::Test {
protected:
    // Capture starts from an empty log, since the print and ring tests compare the whole captured
    // text.
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
    }
    void TearDown() override { traceLogTest::reset(); }

    // Subscribes the internal sink, and the output sink too for two places.
    void attach(C_Rule& rule, bool both = false) {
        EXPECT_TRUE(rule.subscribe(&internal));
        if (both) {
            EXPECT_TRUE(rule.subscribe(&output));
        }
    }

    FakeGeometry g;
    EventLog internal;
    EventLog output;
};

// A condition with a fixed answer that also remembers the two events it was last asked about, so a
// test can check what a rule hands to its condition.
struct Answer : C_CondNode {
    explicit Answer(int a) : a(a) {}
    int evaluate(C_Event* first, C_Event* second) override {
        seenFirst = first;
        seenSecond = second;
        return a;
    }
    int a;
    C_Event* seenFirst = nullptr;
    C_Event* seenSecond = nullptr;
};

// Fixes the exact text each kind of rule prints. Ids are padded to six characters, which only the
// last rule shows: 0x5 gets three extra spaces and 0x12 two.
TEST_F(RulesTest, PrintLines) {
    Answer yes(1);
    std::vector<std::unique_ptr<C_Rule>> rules;
    rules.push_back(std::make_unique<C_Rule>(0x420001, 0x10002));
    rules.push_back(std::make_unique<C_RuleCondition>(0x420002, 0x420001, &yes));
    rules.push_back(std::make_unique<C_RuleChangingState>(0x420003, 0x800003, kStateKindObject, 1, &g));
    rules.push_back(std::make_unique<C_RuleExternal>(0x20003, 0x420002, 1, 0));
    rules.push_back(std::make_unique<C_RuleExternal>(0x20004, 0x420002, 1, 1));
    rules.push_back(std::make_unique<C_RuleOr>(0x420004, 0x10001, 0x10002));
    rules.push_back(std::make_unique<C_RuleBefore>(0x420005, 0x10001, 0x10002, nullptr, 1, 500, 3000, &g));
    rules.push_back(std::make_unique<C_Rule>(0x5, 0x12));
    for (const auto& r : rules) r->print();
    // The lines follow the order of the vector. Ext(1) and Ext(3) come from the last two
    // constructor arguments, 1,0 and 1,1, so the final one adds 2. A before rule prints its
    // negation and its two bounds but no class name.
    EXPECT_EQ(traceLogTest::captured(),
              "EventID: 0x420001 := EventID: 0x10002 (C_Rule)\n"
              "EventID: 0x420002 := EventID: 0x420001 (C_RuleCondition)\n"
              "EventID: 0x420003 := EventID: 0x800003 (C_RuleChangingState)\n"
              "\nExt(1) EventID: 0x20003 := EventID: 0x420002 (C_RuleExternal)\n"
              "\nExt(3) EventID: 0x20004 := EventID: 0x420002 (C_RuleExternal)\n"
              "EventID: 0x420004 := EventID: 0x10001 Or EventID: 0x10002 (C_RuleOr)\n"
              "EventID: 0x420005 := EventID: 0x10001 neg(1) Before( 500, 3000 ) EventID: 0x10002\n"
              "EventID:    0x5 := EventID:   0x12 (C_Rule)\n");
}

// inputId() gives the ids a rule listens to by position and 0 past the last one, so a caller can
// stop at 0. A one-input rule therefore answers 0 at position 1 already.
TEST_F(RulesTest, ClassesAndInputs) {
    C_Rule plain(1, 2);
    C_RuleOr either(1, 2, 3);
    C_RuleBefore before(1, 4, 5, nullptr, 0, 0, 0, &g);
    C_RuleExternal external(1, 6, 0, 0);
    struct Case {
        C_Rule* rule;
        const char* name;
        std::uint32_t input0, input1;
    };
    const Case cases[] = {{&plain, C_Rule_className, 2, 0},
                          {&either, C_RuleOr_className, 2, 3},
                          {&before, C_RuleBefore_className, 4, 5},
                          {&external, C_RuleExternal_className, 6, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.rule->className(), c.name);
        EXPECT_TRUE(c.rule->isA(c.name));
        EXPECT_TRUE(c.rule->isA(C_Rule_className));
        EXPECT_FALSE(c.rule->isA("C_Rule"));  // identity, not text
        EXPECT_EQ(c.rule->inputId(0), c.input0);
        EXPECT_EQ(c.rule->inputId(1), c.input1);
        EXPECT_EQ(c.rule->inputId(2), 0u);
    }
    EXPECT_FALSE(plain.isA(C_RuleOr_className));
    EXPECT_EQ(before.objectSize(), sizeof(C_RuleBefore));
    // The rule is at least as large as the ring's buffer, so each before rule is a big object; the
    // later tests create theirs on the heap.
    EXPECT_GE(sizeof(C_RuleBefore), C_RuleEventRing::bufferSize);
}

// A rule without a condition lets its input through, while a state without one counts as false.
// The or rule listens to both ids and so emits twice; the third id, 0x10003, belongs to no rule
// and must pass in silence.
TEST_F(RulesTest, SimpleRulesRepublishAndRestoreTheId) {
    Answer yes(1), no(0);
    C_Rule plain(0x420001, 0x10001);
    C_RuleCondition withYes(0x420002, 0x10001, &yes);
    C_RuleCondition withNo(0x420003, 0x10001, &no);
    C_RuleCondition withNone(0x420004, 0x10001, nullptr);
    C_RuleOr either(0x420005, 0x10002, 0x10001);
    struct Case {
        C_Rule* rule;
        std::vector<std::uint32_t> emitted;  // for ids 0x10001, 0x10002, 0x10003
    };
    const Case cases[] = {{&plain, {0x420001}},
                          {&withYes, {0x420002}},
                          {&withNo, {}},
                          {&withNone, {0x420004}},
                          {&either, {0x420005, 0x420005}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule->outputId);
        EventLog log;
        EXPECT_TRUE(c.rule->subscribe(&log));
        for (std::uint32_t id : {0x10001u, 0x10002u, 0x10003u}) {
            C_EventKIV e = kivEvent(id, 100, 7);
            c.rule->process(&e);
            // The output id is written into the event only while it is published. The caller still
            // owns the event and may pass it to other rules, which would miss their input if the
            // type stayed changed.
            EXPECT_EQ(e.type, id);
            EXPECT_EQ(e.flags, 0u);
        }
        EXPECT_EQ(log.ids, c.emitted);
        // The log lives for one turn of the loop and the rule for the whole test, so the rule must
        // let go of it before it is destroyed.
        c.rule->unsubscribe(&log);
    }
    // A rule with one input has no second event to offer, so its condition gets the event itself
    // and null.
    C_EventKIV e = kivEvent(0x10001, 5, 7);
    withYes.process(&e);
    EXPECT_EQ(yes.seenFirst, &e);
    EXPECT_EQ(yes.seenSecond, nullptr);
}

// One process() call reaches both subscribers. The logs hold copies made during publishing, so
// they show 0x20003 even though the event has its old type back afterwards. The flags, unlike the
// type, are not restored.
TEST_F(RulesTest, ExternalRuleWritesItsFlagsAndReachesBothPlaces) {
    C_RuleExternal external(0x20003, 0x420001, 1, 0);
    attach(external, true);
    C_EventKIV e = kivEvent(0x420001, 100, 7);
    external.process(&e);
    ASSERT_EQ(internal.events.size(), 1u);
    ASSERT_EQ(output.events.size(), 1u);
    EXPECT_EQ(internal.events[0].type, 0x20003u);
    EXPECT_EQ(output.events[0].type, 0x20003u);
    EXPECT_EQ(output.events[0].flags, 1u);
    EXPECT_EQ(output.events[0].objectId, 7u);
    EXPECT_EQ(e.flags, 1u);  // stays written
    EXPECT_EQ(e.type, 0x420001u);
}

// Transition 0 accepts both directions, 1 only a state that is now set and 2 only one that is now
// clear. The rule reads the present state from the geometry, as the event itself does not say
// which way it changed.
TEST_F(RulesTest, ChangingState) {
    C_VCDObjectState& o = g.addObject(7);
    struct Case {
        const char* name;
        std::uint32_t kind, transition;
        bool set;
        bool emits;
    };
    const Case cases[] = {
        {"object, any change, set", kStateKindObject, 0, true, true},
        {"object, any change, clear", kStateKindObject, 0, false, true},
        {"object, to set, set", kStateKindObject, 1, true, true},
        {"object, to set, clear", kStateKindObject, 1, false, false},
        {"object, to clear, clear", kStateKindObject, 2, false, true},
        {"object, to clear, set", kStateKindObject, 2, true, false},
        {"simple, to set, set", kStateKindSimple, 1, true, true},
        {"simple, to set, clear", kStateKindSimple, 1, false, false},
        {"simple, to clear, clear", kStateKindSimple, 2, false, true},
        {"simple, to clear, set", kStateKindSimple, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t input = (c.kind == kStateKindObject ? 0x800000u : 0x810000u) + 3;
        // State 3 is bit 2, hence the mask 0x4. An object state is read from the object's alarm
        // word and a simple one from the geometry's own word, so both are prepared alike for each
        // case.
        o.alarmWord = c.set ? 0x4u : 0u;
        g.simpleStates = c.set ? 0x4u : 0u;
        C_RuleChangingState rule(0x420009, input, c.kind, c.transition, &g);
        EventLog log;
        EXPECT_TRUE(rule.subscribe(&log));
        C_EventKIV e = kivEvent(input, 10, 7);
        rule.process(&e);
        // The neighbouring state's event must be ignored, so the count expected below can only
        // come from the first event.
        C_EventKIV other = kivEvent(input + 1, 10, 7);
        rule.process(&other);
        EXPECT_EQ(log.ids.size(), c.emits ? 1u : 0u);
    }
    // An object state event needs an object that exists.
    o.alarmWord = 0x4;
    // Object 8 was not added to the fake, so there is no alarm word to read and the rule stays
    // silent, although the same state is set for object 7.
    C_RuleChangingState rule(0x420009, 0x800003, kStateKindObject, 1, &g);
    EventLog log;
    EXPECT_TRUE(rule.subscribe(&log));
    C_EventKIV unknown = kivEvent(0x800003, 10, 8);
    rule.process(&unknown);
    EXPECT_TRUE(log.ids.empty());
}

// Before-rule fixture: A = 0x10001, B = 0x10002.
constexpr std::uint32_t kA = 0x10001, kB = 0x10002, kOut = 0x420007;

struct Timed {
    std::uint32_t id, time, objectId;
};

// Plays events in order and returns what the rule published. The clock moves with each event
// because the rule measures age against it. Box[0] carries the object id, so an output can be
// traced to the stored event it came from. Each event is local to its turn, so the rule has to
// keep a copy.
std::vector<C_EventKIV> runBefore(C_RuleBefore& rule, FakeGeometry& g, const std::vector<Timed>& events) {
    EventLog log;
    EXPECT_TRUE(rule.subscribe(&log));
    for (const Timed& t : events) {
        g.now = t.time;
        C_EventKIV e = kivEvent(t.id, t.time, t.objectId);
        e.box[0] = static_cast<std::int32_t>(t.objectId);
        rule.process(&e);
        EXPECT_EQ(e.type, t.id);
    }
    rule.unsubscribe(&log);
    return log.events;
}

// Bounds are scaled by 90 to event times: 1000 becomes 90000 and 100 becomes 9000, and both ends
// belong to the window. A bound of 0 sets no limit on its side.
TEST_F(RulesTest, BeforeWindow) {
    struct Case {
        const char* name;
        std::uint32_t minimum, maximum, negation;
        std::vector<Timed> events;
        std::vector<std::uint32_t> pairedWith;  // object id of A for each output (B's own for negation)
    };
    // In the case where the newest in the window wins, a minimum of 1 means 90. For B at 100, the
    // A at 50 has an age of only 50 and is skipped, while the A at 0 has an age of 100 and pairs.
    // A stored event is not used up by pairing, so two later B events both find the same A.
    const Case cases[] = {
        {"exactly the maximum matches", 0, 1000, 0, {{kA, 0, 1}, {kB, 90000, 2}}, {1}},
        {"one tick more does not", 0, 1000, 0, {{kA, 0, 1}, {kB, 90001, 2}}, {}},
        {"below the minimum does not", 100, 1000, 0, {{kA, 0, 1}, {kB, 8999, 2}}, {}},
        {"at the minimum matches", 100, 0, 0, {{kA, 0, 1}, {kB, 9000, 2}}, {1}},
        {"no bounds: any age", 0, 0, 0, {{kA, 0, 1}, {kB, 4000000000u, 2}}, {1}},
        {"newest match wins", 0, 0, 0, {{kA, 0, 1}, {kA, 50, 3}, {kB, 100, 2}}, {3}},
        {"newest in the window wins", 1, 0, 0, {{kA, 0, 1}, {kA, 50, 3}, {kB, 100, 2}}, {1}},
        {"B before any A", 0, 0, 0, {{kB, 0, 2}, {kA, 10, 1}}, {}},
        {"every B pairs again", 0, 0, 0, {{kA, 0, 1}, {kB, 10, 2}, {kB, 20, 4}}, {1, 1}},
        {"negated: no A emits", 0, 0, 1, {{kB, 10, 2}}, {2}},
        {"negated: a matching A suppresses", 0, 0, 1, {{kA, 0, 1}, {kB, 10, 2}}, {}},
        {"negated: an A outside the window does not", 0, 1, 1, {{kA, 0, 1}, {kB, 90001, 2}}, {2}},
        {"a backward time jump expires stored events", 0, 0, 0, {{kA, 100000, 1}, {kB, 10, 2}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rule per case starts with an empty ring, so events stored by one case cannot pair
        // in the next.
        auto rule = std::make_unique<C_RuleBefore>(kOut, kA, kB, nullptr, c.negation, c.minimum, c.maximum, &g);
        const std::vector<C_EventKIV> out = runBefore(*rule, g, c.events);
        ASSERT_EQ(out.size(), c.pairedWith.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].type, kOut);
            // A negated rule emits because no A fits, so its output can only be traced by B's
            // object id.
            if (c.negation != 0) {
                EXPECT_EQ(out[i].objectId, c.pairedWith[i]);
            } else {
                EXPECT_EQ(static_cast<std::uint32_t>(out[i].box[0]), c.pairedWith[i]);  // A's box
            }
        }
    }
}

// A paired output mixes both events: time, object and value come from B, start time and box from
// A, so it spans from the start of A to B. Flags, object flags and class mask belong to neither
// and are 0, which is why the inputs carry other values there.
TEST_F(RulesTest, BeforeOutputFields) {
    auto rule = std::make_unique<C_RuleBefore>(kOut, kA, kB, nullptr, 0, 0, 0, &g);
    EventLog log;
    EXPECT_TRUE(rule->subscribe(&log));
    C_EventKIV a = kivEvent(kA, 100, 1, 11);
    a.startTime = 90;
    a.flags = 3;
    a.box[0] = 1;
    a.box[1] = 2;
    a.box[2] = 3;
    a.box[3] = 4;
    a.objectFlags = 5;
    a.classMask = 6;
    C_EventKIV b = kivEvent(kB, 200, 2, 22);
    b.startTime = 150;
    b.box[0] = 9;
    b.objectFlags = 7;
    b.classMask = 8;
    g.now = 200;
    rule->process(&a);
    rule->process(&b);
    ASSERT_EQ(log.events.size(), 1u);
    const C_EventKIV& out = log.events[0];
    EXPECT_EQ(out.flags, 0u);
    EXPECT_EQ(out.time, 200u);
    EXPECT_EQ(out.startTime, 90u);
    EXPECT_EQ(out.objectId, 2u);
    EXPECT_EQ(out.value, 22u);
    EXPECT_EQ(out.box[0], 1);
    EXPECT_EQ(out.box[3], 4);
    EXPECT_EQ(out.objectFlags, 0u);
    EXPECT_EQ(out.classMask, 0u);

    // This rule has seen no A, so its output takes start time and box from B as well. The flags
    // are set to 3 first to show that they are cleared here too.
    auto negated = std::make_unique<C_RuleBefore>(kOut, kA, kB, nullptr, 1, 0, 0, &g);
    EventLog negatedLog;
    EXPECT_TRUE(negated->subscribe(&negatedLog));
    b.flags = 3;
    negated->process(&b);
    ASSERT_EQ(negatedLog.events.size(), 1u);
    const C_EventKIV& n = negatedLog.events[0];
    EXPECT_EQ(n.flags, 0u);
    EXPECT_EQ(n.time, 200u);
    EXPECT_EQ(n.startTime, 150u);
    EXPECT_EQ(n.objectId, 2u);
    EXPECT_EQ(n.value, 22u);
    EXPECT_EQ(n.box[0], 9);
    EXPECT_EQ(n.objectFlags, 0u);
    EXPECT_EQ(n.classMask, 0u);
}

// The newest A, of object 8, fails the condition for the first B, so the search must go on to the
// older A of object 7 instead of giving up. Its start time 0 in the output proves which one was
// taken. The B of object 9 finds no partner.
TEST_F(RulesTest, BeforeWhereConditionSeesAThenB) {
    // Pairs only events of the same object.
    C_EventAttributeNode firstObject(1, 0), secondObject(2, 0);
    C_EqualCondNode sameObject(&firstObject, &secondObject);
    auto rule = std::make_unique<C_RuleBefore>(kOut, kA, kB, &sameObject, 0, 0, 0, &g);
    const std::vector<C_EventKIV> out =
        runBefore(*rule, g, {{kA, 0, 7}, {kA, 10, 8}, {kB, 20, 7}, {kB, 30, 9}});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].objectId, 7u);
    EXPECT_EQ(out[0].startTime, 0u);
}

// Were the event stored before the search, the first one would pair with itself. In this order
// three events give two outputs, each paired with the event just before it, and all three end up
// in the ring.
TEST_F(RulesTest, BeforeWithEqualIdsSearchesFirstThenStores) {
    auto rule = std::make_unique<C_RuleBefore>(kOut, kA, kA, nullptr, 0, 0, 0, &g);
    const std::vector<C_EventKIV> out = runBefore(*rule, g, {{kA, 0, 1}, {kA, 10, 2}, {kA, 20, 3}});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].objectId, 2u);
    EXPECT_EQ(out[0].startTime, 0u);
    EXPECT_EQ(out[1].objectId, 3u);
    EXPECT_EQ(out[1].startTime, 10u);
    EXPECT_EQ(rule->ring.count(), 3u);
}

// The limit of 256 holds for events of this size and comes from the room in the buffer, as the
// next test keeps more once smaller events are mixed in.
TEST_F(RulesTest, BeforeRingHoldsTwoHundredFiftySixAndDropsTheOldest) {
    struct Case {
        std::uint32_t maximum;
        std::uint32_t lastTime;  // of the 257th event
        bool warns;
    };
    // The warning is written only when the dropped event could still pair.
    const Case cases[] = {{0, 256, true}, {1000, 256, true}};
    for (const Case& c : cases) {
        traceLogTest::reset();
        traceLogTest::capture();
        auto rule = std::make_unique<C_RuleBefore>(kOut, kA, kB, nullptr, 0, 0, c.maximum, &g);
        for (std::uint32_t i = 0; i < 256; ++i) {
            g.now = i;
            C_EventKIV e = kivEvent(kA, i, i + 1);
            rule->process(&e);
        }
        EXPECT_EQ(rule->ring.count(), 256u);
        // Filling the ring to the last place is silent; only the next event has to push one out.
        EXPECT_EQ(traceLogTest::captured(), "");
        g.now = c.lastTime;
        C_EventKIV e = kivEvent(kA, c.lastTime, 257);
        rule->process(&e);
        EXPECT_EQ(rule->ring.count(), 256u);
        // Times 0 to 255 fill the ring, so the event at 256 removes the one at time 0 and leaves 1
        // as the oldest.
        EXPECT_EQ(rule->ring.oldest()->event()->time, 1u);
        EXPECT_EQ(rule->ring.newest()->event()->time, c.lastTime);
        // The message prints ids in decimal: 4325383 is 0x420007, the rule's output id, and 65537
        // is 0x10001, the type of the dropped event.
        EXPECT_EQ(traceLogTest::captured(),
                  c.warns ? "warning C_RuleBefore::PushEvent : ring buffer of rule 4325383 is full and  event  65537s "
                            "deleted\n"
                          : "");
    }
    // A minimum the dropped event does not reach: no warning.
    traceLogTest::reset();
    traceLogTest::capture();
    // A minimum of 1000 stands for 90000 in event time, and the dropped event is only 256 old. It
    // is dropped all the same, as the count shows, but without a message.
    auto rule = std::make_unique<C_RuleBefore>(kOut, kA, kB, nullptr, 0, 1000, 0, &g);
    for (std::uint32_t i = 0; i <= 256; ++i) {
        g.now = i;
        C_EventKIV e = kivEvent(kA, i, i + 1);
        rule->process(&e);
    }
    EXPECT_EQ(rule->ring.count(), 256u);
    EXPECT_EQ(traceLogTest::captured(), "");
}

TEST_F(RulesTest, BeforeRingTakesEventsOfAnySize) {
    struct Small : C_Event {
        // Copies the event into memory the caller provides. Each event class needs its own
        // override, so that the ring stores the full object with its real type and not just the
        // base part.
        C_Event* copyTo(void* m) const override { return ::new (m) Small(*this); }
    };
    auto rule = std::make_unique<C_RuleBefore>(kOut, kA, kB, nullptr, 1, 0, 0, &g);
    // Alternating sizes wrap the ring many times; the newest stays intact.
    for (std::uint32_t i = 0; i < 2000; ++i) {
        g.now = i;
        if (i % 3 == 0) {
            Small s;
            s.type = kA;
            s.time = i;
            rule->process(&s);
        } else {
            C_EventKIV e = kivEvent(kA, i, i);
            rule->process(&e);
        }
        ASSERT_EQ(rule->ring.newest()->event()->time, i);
        // Walks from the newest event to the oldest. Times must fall strictly at each link,
        // starting below i + 1, and the number of nodes must equal count(); a link left pointing
        // at overwritten memory after a wrap would break one or the other.
        std::uint32_t n = 0, previous = i + 1;
        for (auto* node = rule->ring.newest(); node != nullptr; node = node->older) {
            ASSERT_LT(node->event()->time, previous);
            previous = node->event()->time;
            ++n;
        }
        ASSERT_EQ(n, rule->ring.count());
    }
    EXPECT_GT(rule->ring.count(), 256u);  // small events take 48 bytes
    // After a reset the ring has to be empty in both respects: a count of 0 and no newest event,
    // so a walk like the one above ends at once.
    rule->reset();
    EXPECT_EQ(rule->ring.count(), 0u);
    EXPECT_EQ(rule->ring.newest(), nullptr);
}

}  // namespace
