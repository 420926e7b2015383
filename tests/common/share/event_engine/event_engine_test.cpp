/*
 * Drives the event engine through its wrapper against a fake read world and checks what
 * subscribers receive. Subscribers register with mode 1 for direct delivery or mode 2 for queuing,
 * and queuing ones then add event types with a mask for each. Events go in through processEvent,
 * while numbered commands make the engine reread the world, send present objects or update
 * counters. Receivers record each delivery, and their return value says whether a queued record is
 * kept. World values have to be set before the command that reads them, and a kept record has to
 * be released before its pool can hand it out again.
 */
#include "common/share/event_engine/event_engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/event_engine/fake_read_world.h"
#include "common/share/evtmgr/wrapper_events.h"
#include "common/share/vcd/world/world_state.h"
#include "support/out_of_memory.h"

namespace {

// Scopes the shared trace log: the constructor starts a capture and the destructor resets it, so a
// test can open one per block or loop pass and compare the whole text. The log is not held in the
// object, which is why has can be static.
struct TraceCapture {
    TraceCapture() { traceLogTest::capture(); }
    ~TraceCapture() { traceLogTest::reset(); }
    static bool has(const std::string& text) { return traceLogTest::captured().find(text) != std::string::npos; }
};

// Names the record kind and keeps what the tests look at.
struct Kind : I_EventVisitor_EE {
    std::string name;
    // Stays 0 for record kinds whose visit sets just a name, such as processed-all and counters,
    // so Receiver::values lines up with kinds index by index.
    std::uint32_t value = 0;
    void visit(E_kivEvent_EE& e) override { name = "kiv", value = e.eventId; }
    void visit(E_systemEvent_EE& e) override { name = "system", value = e.value; }
    void visit(E_alarmState_EE& e) override { name = "alarm", value = e.alarmWord; }
    void visit(E_eventState_EE& e) override { name = "state", value = e.stateWord; }
    void visit(E_utcTimeStamp_EE& e) override { name = "utc", value = static_cast<std::uint32_t>(e.utcTime); }
    void visit(E_processedAllEvents_EE&) override { name = "all"; }
    void visit(E_objectPresent_EE& e) override { name = "present", value = e.objectId; }
    void visit(E_counterValues_EE&) override { name = "counters"; }
    void visit(E_configEvent_EE& e) override { name = "config", value = e.value; }
};

// Notes every delivery and answers with keep. With keep false the record stays the engine's; with
// keep true this side owes a release, made either at once through releaseAtOnce or later by the
// test.
struct Receiver : I_Receiver_EE {
    bool keep = false;          // take queued records
    bool releaseAtOnce = false; // hand kept records straight back
    // Pointers to the engine's records, not copies. After a release or a further direct event, the
    // same pointer may show newer contents.
    std::vector<I_Event_EE*> records;
    std::vector<std::string> kinds;
    std::vector<std::uint32_t> values;
    std::vector<E_objectPresent_EE> present;  // copies: a released record is reused
    bool receive(I_Event_EE* event) override {
        Kind k;
        event->accept(k);
        // The cast is valid because the visitor has just named the kind. The copy has to be taken
        // before the release below, after which the record may be refilled.
        if (k.name == "present") present.push_back(*static_cast<E_objectPresent_EE*>(event));
        records.push_back(event);
        kinds.push_back(k.name);
        values.push_back(k.value);
        if (keep && releaseAtOnce) event->release();
        return keep;
    }
};

// Builds the packed list that subscribeToEvents reads: six bytes per item, a 16-bit type and then
// a 32-bit payload, both high byte first. {2, 0x1234} becomes 00 02 00 00 12 34.
std::vector<std::uint8_t> items(std::initializer_list<std::pair<std::uint16_t, std::uint32_t>> list) {
    std::vector<std::uint8_t> out;
    for (const auto& [type, payload] : list) {
        out.insert(out.end(), {static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type),
                               static_cast<std::uint8_t>(payload >> 24), static_cast<std::uint8_t>(payload >> 16),
                               static_cast<std::uint8_t>(payload >> 8), static_cast<std::uint8_t>(payload)});
    }
    return out;
}

// Fills the fields the tests compare later. Direct and queued records carry different parts of it:
// box reaches the direct record and classMask the queued one.
C_EventKIV kivEvent(std::uint32_t id, std::uint32_t objectId = 5) {
    C_EventKIV e;
    e.flags = 1;
    e.type = id;
    e.time = 9000;
    e.startTime = 4500;
    e.objectId = objectId;
    e.box[0] = 10;
    e.box[3] = 200;
    e.objectFlags = 3;
    e.classMask = 0x40;
    return e;
}

// Declaration order matters: the wrapper takes the address of world, and the two references come
// from the wrapper. They are bound before init runs, so both accessors have to work on a wrapper
// that is not yet initialised.
struct Engine {
    FakeReadWorld world;
    // The third argument shows up as the line number in the dump. The fourth turns queue mode on;
    // with 0 there are no record pools.
    C_EventEngineWrapper_EE wrapper{&world, nullptr, 7, 1};
    C_EventEngine_EE& engine = wrapper.engine();
    I_Subscription_EE& subs = *wrapper.subscription();
    // EXPECT is used because the fatal ASSERT macros of GoogleTest cannot be used in a
    // constructor.
    Engine() { EXPECT_TRUE(wrapper.init()); }
    // A queuing receiver subscribed to the given types.
    std::uint32_t queued(Receiver& r, std::initializer_list<std::pair<std::uint16_t, std::uint32_t>> list) {
        // Mode 2 makes the subscriber a queuing one. The returned id is its place, counted from 1.
        const std::uint32_t id = subs.subscribeToEventEngine(&r, 2);
        const std::vector<std::uint8_t> bytes = items(list);
        EXPECT_TRUE(subs.subscribeToEvents(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        return id;
    }
    // Changes the world first and then sends command 3, on which the engine takes over the profile
    // and the rule engine flag. Setting the world fields alone would leave profileId as it was.
    void configure(std::uint16_t profile, bool ruleEngine) {
        world.profile = profile;
        world.ruleEngine = ruleEngine ? 1 : 0;
        wrapper.command(3, 0);
    }
};

TEST(EventEngine, SubscriptionLimitsAndMessages) {
    Engine e;
    Receiver r;
    {
        TraceCapture trace;
        EXPECT_EQ(e.subs.subscribeToEventEngine(nullptr, 1), 0u);
        EXPECT_TRUE(trace.has("EventEngine subscribeToEventEngine failed due to unknown receiver\n"));
    }
    // There are 20 places and ids start at 1, so each new id equals the subscriber count. Odd ids
    // subscribe directly and even ones queue, which covers both type words in the message.
    for (std::uint32_t i = 1; i <= 20; ++i) {
        TraceCapture trace;
        EXPECT_EQ(e.subs.subscribeToEventEngine(&r, i % 2 == 0 ? 2 : 1), i);
        char expected[128];
        std::snprintf(expected, sizeof expected,
                      "EventEngine subscribeToEventEngine worked numSubscribers %u  new id: %x type %s\n", i, i,
                      i % 2 == 0 ? "queuing" : "not queuing");
        EXPECT_EQ(traceLogTest::captured(), expected);
    }
    {
        TraceCapture trace;
        EXPECT_EQ(e.subs.subscribeToEventEngine(&r, 1), 0u);
        EXPECT_EQ(traceLogTest::captured(), "EventEngine subscribeToEventEngine failed due too many receivers\n");
    }
    // The highest place in use, which bounds the valid ids: 21 is out of range here, just as 0 is.
    EXPECT_EQ(e.engine.highestPlace(), 20u);
    // Out of range and free ids are refused; the count stays true.
    for (std::uint32_t id : {0u, 21u}) {
        TraceCapture trace;
        EXPECT_FALSE(e.subs.unsubscribeFromEventEngine(id));
        EXPECT_EQ(traceLogTest::captured(), "unsubscribeFromEventEngine id out of bounds - " + std::to_string(id) + "\n");
    }
    {
        TraceCapture trace;
        EXPECT_TRUE(e.subs.unsubscribeFromEventEngine(20));
        // The trace prints the count in decimal but the id in hex, so id 20 appears as 14.
        EXPECT_TRUE(trace.has("EventEngine unsubscribeFromEventEngine worked numSubscribers 19  deleted id: 14\n"));
    }
    EXPECT_EQ(e.engine.highestPlace(), 19u);
    // Place 20 is already free, so a second attempt fails and must not lower the count again.
    EXPECT_FALSE(e.subs.unsubscribeFromEventEngine(20));
    EXPECT_EQ(e.engine.subscriberCount(), 19u);
    // Freeing 3 leaves a gap below the highest place. The next subscriber fills that gap, the one
    // after takes 20, and the third finds no place left.
    EXPECT_TRUE(e.subs.unsubscribeFromEventEngine(3));
    EXPECT_EQ(e.subs.subscribeToEventEngine(&r, 1), 3u);  // the first free place
    EXPECT_EQ(e.subs.subscribeToEventEngine(&r, 1), 20u);
    EXPECT_EQ(e.subs.subscribeToEventEngine(&r, 1), 0u);
}

TEST(EventEngine, SubscribeToEventsSizesAndTypes) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // Kept apart from bytes so that a size can disagree with the buffer. Sizes 6, 12, 18 and
        // 24 are accepted, which is one to four whole items, while 0, 7 and 30 are refused before
        // any mask changes.
        std::uint32_t size;  // as passed
        bool ok;
        // Masks expected after the call. Type 1 ignores its payload and sets all bits, so {1, 0}
        // gives 0xFFFFFFFF; types 2, 3 and 4 store theirs. Type 0 ends the list, so items after it
        // have no effect.
        std::uint32_t processedAll, kiv, present, fourth;
        const char* trace;
    };
    const std::vector<std::uint8_t> four = items({{1, 0}, {2, 0x4}, {3, 0x80000000u}, {4, 9}});
    const Case cases[] = {
        {"one item", items({{2, 0x1234}}), 6, true, 0, 0x1234, 0, 0, "subscribeToEvents type - EVENT_KIV payload 4660\n"},
        {"four items", four, 24, true, 0xFFFFFFFFu, 4, 0x80000000u, 9, "subscribeToEvents type - UNKNOWN payload 9\n"},
        {"size 7", items({{2, 1}, {0, 0}}), 7, false, 0, 0, 0, 0, "subscribeToEvents id out of bounds - 1\n"},
        {"size 0", items({{2, 1}}), 0, false, 0, 0, 0, 0, "subscribeToEvents id out of bounds - 1\n"},
        {"size 30", items({{2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}}), 30, false, 0, 0, 0, 0, ""},
        {"list end first", items({{0, 0}, {2, 0xFF}}), 12, true, 0, 0, 0, 0, "EventEngine subscribeToEvent worked with id: 1\n"},
        {"end after one", items({{3, 2}, {0, 0}, {2, 1}}), 18, true, 0, 0, 2, 0, ""},
        {"unknown type", items({{2, 8}, {9, 1}}), 12, false, 0, 8, 0, 0, "subscribeToEvents unknown event type - 9 payload 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine per case keeps the id at 1 and the masks at zero. That matters because a
        // failed call is not rolled back: {2, 8} followed by unknown type 9 returns false, yet
        // kivMask stays 8.
        Engine e;
        Receiver r;
        ASSERT_EQ(e.subs.subscribeToEventEngine(&r, 2), 1u);
        TraceCapture trace;
        EXPECT_EQ(e.subs.subscribeToEvents(1, c.bytes.data(), c.size), c.ok);
        const auto& p = e.engine.place(1);
        EXPECT_EQ(p.processedAll, c.processedAll);
        EXPECT_EQ(p.kivMask, c.kiv);
        EXPECT_EQ(p.objectPresentMask, c.present);
        EXPECT_EQ(p.fourthMask, c.fourth);
        EXPECT_TRUE(trace.has(c.trace)) << traceLogTest::captured();
    }
    Engine e;
    const std::vector<std::uint8_t> one = items({{2, 1}});
    TraceCapture trace;
    // The list itself is well formed, so the refusal can only come from the place, as nobody has
    // subscribed.
    EXPECT_FALSE(e.subs.subscribeToEvents(1, one.data(), 6));  // place not in use
    EXPECT_EQ(traceLogTest::captured(), "subscribeToEvents id out of bounds - 1\n");
}

TEST(EventEngine, UnsubscribeFromEvents) {
    struct Case {
        // Types alone, two bytes each with the high byte first and no payload. As when
        // subscribing, type 0 ends the list: {0, 0, 0, 2} succeeds but leaves the type 2 mask at
        // 5.
        std::vector<std::uint8_t> types;
        bool ok;
        std::uint32_t processedAll, kiv, present;
        const char* trace;
    };
    const Case cases[] = {
        {{0, 2}, true, 0xFFFFFFFFu, 0, 3, "subscribeToEvents type - EVENT_KIV \n"},
        {{0, 1, 0, 3}, true, 0, 5, 0, "EventEngine unsubscribeFromEvent worked with id: 1\n"},
        {{0, 0, 0, 2}, true, 0xFFFFFFFFu, 5, 3, ""},
        {{0}, false, 0xFFFFFFFFu, 5, 3, "unsubscribeFromEvents id out of bounds - 1 with size 1\n"},
        {std::vector<std::uint8_t>(12, 0), false, 0xFFFFFFFFu, 5, 3, "with size 12\n"},
        {{0, 2, 0, 7}, false, 0xFFFFFFFFu, 0, 3, "unsubscribeFromEvents unknown event type - 7\n"},
    };
    for (const Case& c : cases) {
        Engine e;
        Receiver r;
        // Each case starts from all ones, 5 and 3. Bad sizes leave these alone, but {0, 2, 0, 7}
        // clears the second mask before type 7 makes the call fail.
        e.queued(r, {{1, 0}, {2, 5}, {3, 3}});
        TraceCapture trace;
        EXPECT_EQ(e.subs.unsubscribeFromEvents(1, c.types.data(), static_cast<std::uint32_t>(c.types.size())), c.ok);
        EXPECT_EQ(e.engine.place(1).processedAll, c.processedAll);
        EXPECT_EQ(e.engine.place(1).kivMask, c.kiv);
        EXPECT_EQ(e.engine.place(1).objectPresentMask, c.present);
        EXPECT_TRUE(trace.has(c.trace)) << traceLogTest::captured();
    }
    Engine e;
    const std::uint8_t kiv[2] = {0, 2};
    TraceCapture trace;
    EXPECT_FALSE(e.subs.unsubscribeFromEvents(4, kiv, 2));
    EXPECT_EQ(traceLogTest::captured(), "unsubscribeFromEvents id out of bounds - 4\n");
}

TEST(EventEngine, QueuedEventsFollowTheProfileMask) {
    // Profile n from 1 to 16 is tested against mask bit n - 1: profile 3 needs 0x4, so 0xFFFB,
    // which has every low bit but that one, does not reach it. Profile 0 accepts any of the low 16
    // bits, but not 0x10000.
    struct Case {
        std::uint16_t profile;  // the world's; above 16 counts as 0
        std::uint32_t mask;
        bool reached;
    };
    const Case cases[] = {
        {3, 0x4, true},  {3, 0x1, false},      {3, 0xFFFB, false}, {16, 0x8000, true}, {1, 0x1, true},
        {0, 0x1, true},  {0, 0x8000, true},    {0, 0x10000, false}, {255, 0x2, true}, {17, 0x10000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.profile) + " " + std::to_string(c.mask));
        Engine e;
        Receiver r;
        r.keep = true;
        // Records go straight back, so the pool plays no part in whether an event arrives.
        r.releaseAtOnce = true;
        e.world.ruleEngine = 1;
        e.queued(r, {{2, c.mask}});
        e.configure(c.profile, true);
        // A profile above 16 is stored as 0, so 255 with mask 0x2 is delivered under the profile 0
        // rule.
        EXPECT_EQ(e.engine.profileId(), c.profile > 16 ? 0 : c.profile);
        C_EventKIV k = kivEvent(0x10003);
        e.wrapper.processEvent(&k);
        EXPECT_EQ(r.kinds.size(), c.reached ? 1u : 0u);
    }
}

TEST(EventEngine, GeneralFilterDependsOnTheRuleEngine) {
    // The general filter tells whether any queuing subscriber could want a kind of event. With a
    // rule engine one of the low 16 mask bits opens it; without one, bit 31 does. Neither opens it
    // in the other's mode.
    struct Case {
        bool ruleEngine;
        std::uint32_t kivMask;
        bool open;
    };
    const Case cases[] = {
        {true, 0x1, true}, {true, 0x8000, true}, {true, 0x80000000u, false},
        {false, 0x1, false}, {false, 0x80000000u, true},
    };
    for (const Case& c : cases) {
        Engine e;
        Receiver r;
        // No command 3 follows in this test: the world's flag alone decides the result, so it is
        // put in place before the subscription is made.
        e.world.ruleEngine = c.ruleEngine;
        e.queued(r, {{2, c.kivMask}});
        EXPECT_EQ(e.engine.filterKiv(), c.open);
        EXPECT_FALSE(e.engine.filterObjectPresent());
    }
    // A direct subscriber does not open it.
    Engine e;
    Receiver r;
    e.world.ruleEngine = 1;
    const std::uint32_t id = e.subs.subscribeToEventEngine(&r, 1);
    const std::vector<std::uint8_t> bytes = items({{2, 1}});
    EXPECT_TRUE(e.subs.subscribeToEvents(id, bytes.data(), 6));
    // The same mask on a queuing subscriber would open the filter, as the first case above shows.
    EXPECT_FALSE(e.engine.filterKiv());
}

TEST(EventEngine, DirectDeliveryReusesTheEnginesRecords) {
    Engine e;
    Receiver first, second, queuing;
    // Direct subscribers never call subscribeToEvents here. They receive every kind without any
    // mask.
    EXPECT_TRUE(e.subs.subscribeToEventEngine(&first, 1));
    // Sits in place 2, between the two direct receivers, so delivery also has to get past a
    // subscriber of the other mode.
    e.queued(queuing, {{2, 0xFFFF}});
    EXPECT_TRUE(e.subs.subscribeToEventEngine(&second, 1));
    C_EventKIV a = kivEvent(0x10001, 11);
    C_EventKIV b = kivEvent(0x10002, 12);
    e.wrapper.processEvent(&a);
    ASSERT_EQ(first.records.size(), 1u);
    const auto* record = static_cast<E_kivEvent_EE*>(first.records[0]);
    EXPECT_EQ(record->objectId, 11u);
    EXPECT_EQ(record->box[3], 200u);
    EXPECT_EQ(record->extra, 3);
    EXPECT_EQ(record->flags, 1u);
    EXPECT_EQ(record->classWord, 0u);  // not copied for direct delivery
    e.wrapper.processEvent(&b);
    ASSERT_EQ(first.records.size(), 2u);
    // The engine fills one record per kind and hands the same address to each direct receiver. The
    // pointer saved from the first event therefore shows object 12 after the second, and a
    // receiver that needs older values has to copy them.
    EXPECT_EQ(first.records[1], first.records[0]);
    EXPECT_EQ(second.records, first.records);
    EXPECT_EQ(record->objectId, 12u);
    EXPECT_EQ(record->eventId, 0x10002u);
    // A null owner marks a record that belongs to no pool, so release has nowhere to return it.
    EXPECT_EQ(record->owner, nullptr);
    first.records[0]->release();  // nothing for an owned record

    // Every kind of event, and one that is not delivered.
    C_EventSystem system;
    system.value = 77;
    C_EventAlarmState alarm;
    alarm.frameAlarms = 0x201;
    alarm.extra = 0x1FF;
    C_EventState state(0x80400004);
    C_EventConfig config;
    config.configurationId = 0x08000110;
    config.width = 704;
    // An event type the engine has no record for. It must be dropped silently: the expected lists
    // end with the config event.
    struct Plain : C_Event {
        C_Event* copyTo(void* m) const override { return ::new (m) Plain(*this); }
    } plain;
    C_Event* events[] = {&system, &alarm, &state, &config, &plain};
    for (C_Event* ev : events) e.wrapper.processEvent(ev);
    EXPECT_EQ(first.kinds, (std::vector<std::string>{"kiv", "kiv", "system", "alarm", "state", "config"}));
    EXPECT_EQ(first.values, (std::vector<std::uint32_t>{0x10001, 0x10002, 77, 0x201, 0x80400004u, 0x08000110}));
    // Records 3 and 5 can still be read here because no later event of their kind has refilled
    // them. The 0x1FF set above is expected as 0xFF in the record.
    EXPECT_EQ(static_cast<E_alarmState_EE*>(first.records[3])->extra, 0xFF);
    EXPECT_EQ(static_cast<E_configEvent_EE*>(first.records[5])->width, 704);
    EXPECT_TRUE(queuing.records.empty());  // its filter is closed: no rule engine
}

TEST(EventEngine, QueuedRecordsComeFromThePoolAndGoBack) {
    Engine e;
    e.world.ruleEngine = 1;
    e.world.names[3] = C_VCDCounterName{};
    std::strcpy(e.world.names[3].text, "Crossing line");
    // The refuser subscribes first on purpose. At the 64th event a single free record has to serve
    // both: it is offered to the refuser, comes back, and then goes to the keeper.
    Receiver refuser, keeper;
    keeper.keep = true;
    e.queued(refuser, {{2, 0x1}});
    e.queued(keeper, {{2, 0x1}});
    e.configure(1, true);
    C_EventKIV k = kivEvent(0x10103);
    for (int i = 0; i < 64; ++i) e.wrapper.processEvent(&k);
    EXPECT_EQ(keeper.records.size(), 64u);
    EXPECT_EQ(refuser.records.size(), 64u);  // refused records went back at once
    EXPECT_EQ(e.engine.kivPoolFree(), 0u);
    // 128 offers were made, but just the 64 kept records count as sent.
    EXPECT_EQ(e.engine.sentCount(), 64u);
    const auto* r = static_cast<E_kivEvent_EE*>(keeper.records[0]);
    EXPECT_STREQ(r->name, "Crossing line");
    EXPECT_EQ(r->profileId, 1);
    EXPECT_EQ(r->classWord, 0x40u);
    // The event has 200 here. Queued records leave the box out and carry classWord, name and
    // profileId instead, the reverse of direct delivery.
    EXPECT_EQ(r->box[3], 0u);
    EXPECT_NE(r->owner, nullptr);
    {
        TraceCapture trace;
        e.wrapper.processEvent(&k);
        // The comparison is exact: an event that finds the pool empty logs one line, although two
        // queuing subscribers wanted it.
        EXPECT_EQ(traceLogTest::captured(), "ERROR sendEventQueued failed due to missing memory!\n");
    }
    EXPECT_EQ(keeper.records.size(), 64u);
    // Handed back, a record is used again.
    keeper.records[5]->release();
    EXPECT_EQ(e.engine.kivPoolFree(), 1u);
    // Counts records that a receiver handed back after keeping them. The 64 refused ones are not
    // included.
    EXPECT_EQ(e.engine.returnedCount(), 1u);
    e.wrapper.processEvent(&k);
    // Only that one record was free, so the new delivery has to use its address.
    EXPECT_EQ(keeper.records.back(), keeper.records[5]);
    // The list now has 65 entries, and the last is the same record as entry 5. Stopping at 64
    // releases each record exactly once.
    for (std::size_t i = 0; i < 64; ++i) keeper.records[i]->release();
    EXPECT_EQ(e.engine.kivPoolFree(), 64u);
}

TEST(EventEngine, SendQueuedEventsPresentObjectsAndProcessedAll) {
    // Present objects follow a stricter mask rule than type 2 events. With a rule engine, profile
    // 2 needs bit 0x2 and profile 0 gets nothing even with 0xFFFF; without one, bit 31 delivers
    // for every profile.
    struct Case {
        const char* name;
        bool ruleEngine;
        std::uint16_t profile;
        std::uint32_t presentMask;
        std::vector<std::uint32_t> objects;  // delivered ids
    };
    const Case cases[] = {
        {"bit 31 without a rule engine: every profile", false, 0, 0x80000000u, {1, 4}},
        {"bit 31 with a rule engine needs the profile", true, 2, 0x80000000u, {}},
        {"profile bit", true, 2, 0x2, {1, 4}},
        {"wrong profile bit", true, 2, 0x1, {}},
        {"profile 0 gets none", true, 0, 0xFFFF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        e.world.addObject(1).classMask = 0x20;
        e.world.addObject(2, 0x20);       // idle
        e.world.addObject(3, 0x10);       // removed
        // An area of 0 still counts as current, and a negative one does not. This is why object 4
        // is expected and object 5 is not.
        e.world.addObject(4).area = 0;
        e.world.addObject(5).area = -1;   // not current
        // Taken after the last addObject, so that adding objects cannot move the entry while the
        // reference is in use.
        C_VCDObjectState& first = e.world.objects[0];
        first.left = 3, first.top = 4, first.right = 30, first.bottom = 40;
        first.videoSource = 2;
        first.trajectoryCount = 1;
        first.trajectoryHead = 0;
        // The expected x and y come from this trajectory point at the head, 17 and 19, and not
        // from the box corners set above.
        first.trajectory[0].x = 17;
        first.trajectory[0].y = 19;
        Receiver queued, direct;
        queued.keep = true;
        queued.releaseAtOnce = true;
        e.world.ruleEngine = c.ruleEngine;
        e.queued(queued, {{3, c.presentMask}, {1, 0}});
        EXPECT_TRUE(e.subs.subscribeToEventEngine(&direct, 1));
        e.configure(c.profile, c.ruleEngine);
        e.world.now = 123456;
        e.wrapper.command(4, 0);
        e.wrapper.command(1, 0);
        std::vector<std::uint32_t> ids;
        for (std::size_t i = 0; i < queued.kinds.size(); ++i) {
            if (queued.kinds[i] == "present") ids.push_back(queued.values[i]);
        }
        EXPECT_EQ(ids, c.objects);
        // processed-all closes the queued round when the filter is open.
        const bool allOpen = e.engine.filterProcessedAll();
        // Guards the back() call below, which is undefined on an empty vector. An open filter has
        // to mean at least one delivery.
        ASSERT_FALSE(queued.kinds.empty() && allOpen);
        if (allOpen) {
            EXPECT_EQ(queued.kinds.back(), "all");
        }
        // The direct receiver gets the closing event once in every case, whatever the masks, and
        // no present objects.
        EXPECT_EQ(direct.kinds, std::vector<std::string>{"all"});
        if (!ids.empty()) {
            // Reads the copy and not the record, since object 1's record was released before
            // object 4 was delivered and may have been filled again.
            const E_objectPresent_EE* p = &queued.present[0];
            EXPECT_EQ(p->time, 123456u);
            EXPECT_EQ(p->x, 17);
            EXPECT_EQ(p->y, 19);
            EXPECT_EQ(p->left, 3);
            EXPECT_EQ(p->bottom, 40);
            EXPECT_EQ(p->extra, 2u);
            EXPECT_EQ(p->classWord, 0x20u);
            EXPECT_EQ(p->profileId, c.profile);
        }
        EXPECT_EQ(e.engine.framePoolFree(), 128u);
    }
}

TEST(EventEngine, FramePoolRunsDry) {
    Engine e;
    // Two more objects than the frame pool has records. Objects 129 and 130 fail, and so does
    // processed-all, because it draws on the same pool; each kind logs its own message.
    for (std::uint32_t i = 0; i < 130; ++i) e.world.addObject(i + 1);
    Receiver keeper;
    keeper.keep = true;
    e.queued(keeper, {{3, 0x80000000u}, {1, 0}});
    // Without a rule engine, bit 31 selects the objects, so profile 0 does not hold them back.
    e.configure(0, false);
    TraceCapture trace;
    e.wrapper.command(1, 0);
    EXPECT_EQ(keeper.records.size(), 128u);
    EXPECT_TRUE(trace.has("ERROR sendEventQueued failed due to missing memory! - EVENT_OBJECT_PRESENT_EE\n"));
    EXPECT_TRUE(trace.has("ERROR sendEventQueued failed due to missing memory! - EVENT_PROCESSED_ALL\n"));
    for (I_Event_EE* r : keeper.records) r->release();
    EXPECT_EQ(e.engine.framePoolFree(), 128u);
}

TEST(EventEngine, TimeStampConfigurationAndCounters) {
    struct Case {
        std::uint32_t current, start;
        // utc is base plus current minus start, with the difference taken in 32 bits and read as
        // signed. 0 - 90000 gives -90000 and so 910000; 5 - 0xFFFFFFFB wraps to 10 and gives 60.
        std::uint64_t base, utc;
    };
    const Case cases[] = {
        {90000, 0, 1000000, 1090000},
        {0, 90000, 1000000, 910000},               // current before the sync: a signed difference
        {5, 0xFFFFFFFBu, 50, 60},                  // across the 32-bit wrap
    };
    for (const Case& c : cases) {
        Engine e;
        Receiver direct;
        EXPECT_TRUE(e.subs.subscribeToEventEngine(&direct, 1));
        e.world.now = c.current;
        e.world.startTime = c.start;
        e.world.timeBase = c.base;
        e.wrapper.worldStateCommand(C_VCDWorldStateListener::TIME_SYNCHRONISED);
        EXPECT_EQ(e.engine.utcTime(), c.utc);
        ASSERT_EQ(direct.kinds, std::vector<std::string>{"utc"});
        const auto* t = static_cast<E_utcTimeStamp_EE*>(direct.records[0]);
        EXPECT_EQ(t->utcTime, c.utc);
        EXPECT_EQ(t->startTime, c.start);
        EXPECT_EQ(t->timeBase, c.base);
    }
    Engine e;
    {
        TraceCapture trace;
        e.configure(16, true);
        EXPECT_TRUE(trace.has("eventNewConfig - profileId 16  bRuleEngineSet TRUE\n"));
        EXPECT_TRUE(trace.has("EventEngine::updateGeneralFilter m_profileId 16\n"));
    }
    e.configure(17, false);
    EXPECT_EQ(e.engine.profileId(), 0);
    EXPECT_FALSE(e.engine.ruleEngineSet());
    // Command 2 fetches these bytes into the engine's counter record, so they have to be set
    // first. length is the number of bytes supplied.
    e.world.counterBytes = {1, 2, 3};
    e.wrapper.command(2, 0);
    EXPECT_EQ(e.engine.counterRecord().length, 3u);
    EXPECT_EQ(e.engine.counterRecord().values[2], 3);
    TraceCapture trace;
    // Commands 6 and 0 are not accepted, and each logs exactly one error line.
    e.wrapper.command(6, 0);
    e.wrapper.command(0, 0);
    EXPECT_EQ(traceLogTest::captured(), "ERROR processEvent\nERROR processEvent\n");
}

TEST(EventEngine, InitAndDump) {
    C_EventEngineWrapper_EE orphan(nullptr, nullptr, 1, 1);
    // Without a world init has to report failure and not go on.
    EXPECT_FALSE(orphan.init());
    // Without queue mode there are no pools: queued records cannot be had.
    FakeReadWorld world;
    // Queue mode is off here, so no pools are made. Subscribing as a queuing receiver still works,
    // and the lack of records shows up at the first event.
    C_EventEngineWrapper_EE direct(&world, nullptr, 2, 0);
    ASSERT_TRUE(direct.init());
    Receiver r;
    r.keep = true;
    world.ruleEngine = 1;
    const std::uint32_t id = direct.subscription()->subscribeToEventEngine(&r, 2);
    // The mask covers all sixteen profiles and the rule engine is on, so the event passes the
    // filters and the failure can only come from the absent pool.
    const std::vector<std::uint8_t> bytes = items({{2, 0xFFFF}});
    EXPECT_TRUE(direct.subscription()->subscribeToEvents(id, bytes.data(), 6));
    C_EventKIV k = kivEvent(0x10001);
    {
        TraceCapture trace;
        direct.processEvent(&k);
        EXPECT_EQ(traceLogTest::captured(), "ERROR sendEventQueued failed due to missing memory!\n");
    }

    Engine e;
    Receiver a;
    e.queued(a, {{1, 0}, {2, 1}});
    char text[4096];
    // The returned length leaves out the terminating zero. The minimum values in the dump equal
    // the pool sizes because this engine has not sent anything yet.
    const std::uint32_t n = e.wrapper.dump(text, sizeof text);
    EXPECT_EQ(n, std::strlen(text));
    const std::string dump = text;
    for (const char* line : {"    eventEngine\n", "      line                      : 7\n",
                             "      subscriber ids            : 1\n", "      queueEvents               : TRUE\n",
                             "      Subscriber with id         :1\n", "      num remainBuf1  64  min   : 64\n",
                             "      num remainBuf2  128  min   : 128\n"}) {
        EXPECT_NE(dump.find(line), std::string::npos) << line;
    }
    char small[40];
    const std::uint32_t cut = e.wrapper.dump(small, sizeof small);
    EXPECT_EQ(cut, std::strlen(small));
    // A short buffer is filled up to its last byte, which holds the terminator: 40 bytes give 39
    // characters. The text must be a plain prefix of the full dump.
    EXPECT_EQ(cut, sizeof small - 1);
    EXPECT_EQ(std::string(small), dump.substr(0, cut));
}

TEST(EventEngine, OutOfMemorySweep) {
    EXPECT_TRUE(oom::sweep([] {
        FakeReadWorld world;
        world.ruleEngine = 1;
        world.addObject(1);
        auto wrapper = std::make_unique<C_EventEngineWrapper_EE>(&world, nullptr, 1, 1);
        // Failure is reported through init alone. Once it has succeeded, the rest of the body
        // expects complete delivery, with no further way out for a lack of memory.
        if (!wrapper->init()) return false;
        Receiver r;
        r.keep = true;
        r.releaseAtOnce = true;
        const std::uint32_t id = wrapper->subscription()->subscribeToEventEngine(&r, 2);
        const std::vector<std::uint8_t> bytes = items({{1, 0}, {2, 0xFFFF}, {3, 0xFFFF}});
        EXPECT_TRUE(wrapper->subscription()->subscribeToEvents(id, bytes.data(), 18));
        // Set after subscribing, so command 3 is needed to bring profile 1 into the engine. Both
        // 0xFFFF masks contain bit 0, which profile 1 needs.
        world.profile = 1;
        wrapper->command(3, 0);
        C_EventKIV k = kivEvent(0x10001);
        wrapper->processEvent(&k);
        wrapper->command(1, 0);
        // The order is part of the check: the direct call delivers first, then command 1 sends the
        // present object and closes with processed-all.
        EXPECT_EQ(r.kinds, (std::vector<std::string>{"kiv", "present", "all"}));
        return true;
    }));
}

}  // namespace
