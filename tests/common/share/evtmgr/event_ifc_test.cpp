/*
 * Checks the event classes and the path an event takes from a source to its sinks. Events travel
 * as base pointers, are recognised by the address of their class name, and are copied through
 * copyTo into memory the caller provides. Sources hold a fixed number of places for sinks and call
 * them synchronously from send. A forwarder turns a received event into a send, and a callback
 * delivers to a member function of its owner instead of to a sink.
 */
#include "common/share/evtmgr/event_ifc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps a copy of every event it receives, as a sink must.
struct RecordingSink : C_EventSink {
    std::vector<C_EventKIV> kept;
    int calls = 0;
    void processEvent(C_Event* event) override {
        ++calls;
        // The class check must come before the cast. Events of other classes count in calls but
        // are not kept.
        if (event->isA(C_EventKIV_className)) kept.push_back(*static_cast<C_EventKIV*>(event));
    }
};

// The fields get different values, including a negative coordinate and a mask with its top bit
// set, so a swapped, narrowed or missing field shows up in a copy.
C_EventKIV eventOf(std::uint32_t type) {
    C_EventKIV e;
    e.type = type;
    e.time = 90000;
    e.startTime = 45000;
    e.objectId = 17;
    e.value = 3;
    e.box[0] = -1;
    e.box[3] = 576;
    e.objectFlags = 0x20;
    e.classMask = 0x80000001;
    return e;
}

TEST(Event, IdentityByPointerNotText) {
    C_EventKIV e = eventOf(0x100001);
    EXPECT_STREQ(e.className(), "C_EventKIV");
    EXPECT_EQ(e.className(), C_EventKIV_className);
    EXPECT_TRUE(e.isA(C_EventKIV_className));
    EXPECT_TRUE(e.isA(C_Event_className));
    // The string holds its own copy of the text at another address, so isA must reject it although
    // the characters match.
    const std::string equalText = "C_EventKIV";
    EXPECT_FALSE(e.isA(equalText.c_str()));
    EXPECT_FALSE(e.isA(nullptr));
    const C_Event& base = e;
    EXPECT_EQ(base.objectSize(), 56u);
    EXPECT_EQ(sizeof(C_Event), 24u);
}

// A class of its own below the analytics event, and one beside it.
struct DerivedKiv : C_EventKIV {
    C_Event* copyTo(void* memory) const override { return ::new (memory) DerivedKiv(*this); }
};
struct OtherEvent : C_Event {
    C_Event* copyTo(void* memory) const override { return ::new (memory) OtherEvent(*this); }
};

TEST(Event, KivTestAgreesWithIsA) {
    const C_EventKIV kiv = eventOf(0x100001);
    const DerivedKiv derived;
    const OtherEvent other;
    const struct {
        const char* name;
        const C_Event& event;
        bool kiv;
    } cases[] = {{"analytics event", kiv, true}, {"derived class", derived, true}, {"other class", other, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(isKivEvent(c.event), c.kiv) << c.name;
        EXPECT_EQ(isKivEvent(c.event), c.event.isA(C_EventKIV_className)) << c.name;
    }
}

TEST(Event, CopyToMakesAWholeCopy) {
    const C_EventKIV e = eventOf(0x80002);
    // 56 bytes is the objectSize checked above. The buffer also needs the event's alignment,
    // because copyTo constructs the copy in place.
    alignas(C_EventKIV) unsigned char memory[56];
    const C_Event& source = e;
    C_Event* copy = source.copyTo(memory);
    ASSERT_EQ(static_cast<void*>(copy), static_cast<void*>(memory));
    ASSERT_TRUE(copy->isA(C_EventKIV_className));
    const auto* k = static_cast<const C_EventKIV*>(copy);
    EXPECT_EQ(k->flags, 0u);
    EXPECT_EQ(k->type, 0x80002u);
    EXPECT_EQ(k->time, 90000u);
    EXPECT_EQ(k->startTime, 45000u);
    EXPECT_EQ(k->objectId, 17u);
    EXPECT_EQ(k->value, 3u);
    EXPECT_EQ(k->box[0], -1);
    EXPECT_EQ(k->box[3], 576);
    EXPECT_EQ(k->objectFlags, 0x20);
    EXPECT_EQ(k->classMask, 0x80000001u);
    // The copy lives in a plain byte buffer, so nothing else would run its destructor.
    copy->~C_Event();
}

// unsubscribe returns the index of the place it freed, or the number of places if the sink was not
// found. With one place, 1 means not found and 0 means removed.
TEST(EventSource, SingleSink) {
    C_SingleCBEventSource<> source;
    C_EventKIV e = eventOf(1);
    source.send(&e);  // no sink: nothing happens
    RecordingSink a, b;
    EXPECT_TRUE(source.subscribe(&a));
    EXPECT_FALSE(source.subscribe(&b));
    EXPECT_EQ(source.sink(), &a);
    EXPECT_EQ(source.unsubscribe(&b), 1u);  // not the subscribed one
    EXPECT_EQ(source.sink(), &a);
    source.send(&e);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(source.unsubscribe(&a), 0u);
    EXPECT_EQ(source.sink(), nullptr);
    EXPECT_TRUE(source.subscribe(&b));
}

TEST(EventSource, TwoPlaces) {
    C_NCBEventSource<2> source;
    RecordingSink a, b, c;
    EXPECT_TRUE(source.subscribe(&a));
    EXPECT_TRUE(source.subscribe(&a));  // twice: two places
    EXPECT_FALSE(source.subscribe(&b));
    EXPECT_EQ(source.sinkAt(0), &a);
    EXPECT_EQ(source.sinkAt(1), &a);
    C_EventKIV e = eventOf(2);
    source.send(&e);
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(source.unsubscribe(&c), 2u);
    // The 0 is the index of the freed place, not a count of sinks left. One call frees one place,
    // so the second subscription of the same sink stays in place 1.
    EXPECT_EQ(source.unsubscribe(&a), 0u);
    EXPECT_EQ(source.sinkAt(0), nullptr);
    EXPECT_TRUE(source.subscribe(&b));  // the free first place
    EXPECT_EQ(source.sinkAt(0), &b);
    source.send(&e);
    EXPECT_EQ(b.calls, 1);
    // Two calls came from the first send and one from place 1, which still holds this sink.
    EXPECT_EQ(a.calls, 3);
    // Place 0 before place 1.
    struct Ordered : C_EventSink {
        std::vector<int>* log;
        int id;
        void processEvent(C_Event*) override { log->push_back(id); }
    };
    std::vector<int> log;
    Ordered first, second;
    first.log = second.log = &log;
    first.id = 0;
    second.id = 1;
    C_NCBEventSource<2> ordered;
    EXPECT_TRUE(ordered.subscribe(&first));
    EXPECT_TRUE(ordered.subscribe(&second));
    ordered.send(&e);
    EXPECT_EQ(log, (std::vector<int>{0, 1}));
}

// The source template takes the forwarder as its base, which joins the receiving side and the
// sending side in one object.
struct Forwarding : C_SingleCBEventSource<C_EventForwarder> {};

TEST(EventForwarder, SendsOnWhatItReceives) {
    Forwarding forwarder;
    RecordingSink sink;
    ASSERT_TRUE(forwarder.subscribe(&sink));
    C_EventKIV e = eventOf(0xE0003);
    C_EventSink& asSink = forwarder;
    asSink.processEvent(&e);
    ASSERT_EQ(sink.kept.size(), 1u);
    EXPECT_EQ(sink.kept[0].type, 0xE0003u);
}

struct Owner {
    std::vector<std::uint32_t> types;
    void onEvent(C_Event* e) { types.push_back(e->type); }
};

// Both processEvent and send reach the bound member function. Sinks are refused, and here
// unsubscribe returns 0 even though the sink was never accepted. After unbind, events are dropped
// silently.
TEST(EventCallback, CallsTheBoundOperation) {
    C_SingleEventCallback<C_EventForwarder, Owner> callback;
    C_EventKIV e = eventOf(0x200004);
    callback.processEvent(&e);  // unbound: nothing
    Owner owner;
    callback.bind(&owner, &Owner::onEvent);
    EXPECT_EQ(callback.owner(), &owner);
    callback.processEvent(&e);
    callback.send(&e);
    EXPECT_EQ(owner.types, (std::vector<std::uint32_t>{0x200004, 0x200004}));
    RecordingSink sink;
    EXPECT_FALSE(callback.subscribe(&sink));
    EXPECT_EQ(callback.unsubscribe(&sink), 0u);
    callback.send(&e);  // to the owner only
    EXPECT_EQ(sink.calls, 0);
    EXPECT_EQ(owner.types.size(), 3u);
    callback.unbind();
    callback.send(&e);
    EXPECT_EQ(owner.types.size(), 3u);
    callback.bind(&owner, nullptr);  // no operation: stays unbound
    callback.send(&e);
    EXPECT_EQ(owner.types.size(), 3u);
}

}  // namespace
