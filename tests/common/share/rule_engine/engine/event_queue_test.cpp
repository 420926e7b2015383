/*
 * Fills, wraps, drains and resets an event queue of fixed byte size, and checks the class identity
 * of the events it carries. State events use their number as type, so a drained list of types
 * shows order and losses at once. A small dispatcher then queues and drains again from inside a
 * drain callback, to check that such nesting goes depth first and ends. Events copied into raw
 * slot memory are destroyed by hand.
 */
#include "common/share/rule_engine/engine/event_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/share/evtmgr/wrapper_events.h"
#include "common/share/vcd/world/world_state.h"

namespace {

C_EventState stateEvent(std::uint32_t value) {
    C_EventState e(value);
    e.type = value;
    return e;
}

// Drains rather than peeks, so the queue is empty afterwards; the oldest event comes first in the
// result.
std::vector<std::uint32_t> drainTypes(C_EventQueue& queue) {
    std::vector<std::uint32_t> types;
    queue.drain([&](C_Event* e) { types.push_back(e->type); });
    return types;
}

// 365 nodes of 56 bytes take 20440 of the 20480 bytes, and the 40 left cannot hold a 366th. The
// refused event must change neither the count nor the order.
TEST(EventQueue, Holds365StateEventsThenDrops) {
    C_EventQueue queue;
    EXPECT_EQ(queue.capacity(), 20480u);
    for (std::uint32_t i = 0; i < 365; ++i) ASSERT_TRUE(queue.queueEvent(stateEvent(i))) << i;
    EXPECT_EQ(queue.count(), 365u);
    EXPECT_FALSE(queue.queueEvent(stateEvent(365)));
    EXPECT_EQ(queue.count(), 365u);
    const std::vector<std::uint32_t> types = drainTypes(queue);
    ASSERT_EQ(types.size(), 365u);
    for (std::uint32_t i = 0; i < 365; ++i) EXPECT_EQ(types[i], i);
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_EQ(queue.firstNode(), nullptr);
    EXPECT_EQ(queue.lastNode(), nullptr);
}

TEST(EventQueue, WrapsBehindTheOldestAndKeepsOrder) {
    // 20480 bytes = 365 nodes of 56 bytes and 40 spare: after taking out k
    // oldest nodes, k new ones fit at the buffer start, and no more.
    struct Case {
        std::uint32_t takenOut;
        std::uint32_t fitAfterWrap;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {100, 100}, {365, 365}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.takenOut);
        C_EventQueue queue;
        for (std::uint32_t i = 0; i < 365; ++i) ASSERT_TRUE(queue.queueEvent(stateEvent(i)));
        C_EventSlot slot;
        for (std::uint32_t i = 0; i < c.takenOut; ++i) {
            C_Event* e = queue.takeFirst(slot.bytes, C_EventSlot::size);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->type, i);
            // The event lives in the raw bytes of the slot, which the next round uses again, so
            // its destructor has to be called here.
            e->~C_Event();
        }
        std::uint32_t added = 0;
        while (queue.queueEvent(stateEvent(1000 + added))) ++added;
        EXPECT_EQ(added, c.fitAfterWrap);
        const std::vector<std::uint32_t> types = drainTypes(queue);
        ASSERT_EQ(types.size(), 365u);
        // With 100 taken out, 100 to 364 are left and 1000 to 1099 follow; with all 365 taken out,
        // the first one is 1000.
        EXPECT_EQ(types.front(), c.takenOut == 365 ? 1000u : c.takenOut);
        EXPECT_EQ(types.back(), 1000 + added - 1);
    }
}

TEST(EventQueue, MixedSizesAndResetEmpties) {
    C_EventQueue queue;
    C_EventAlarmState alarm;
    alarm.type = 1;
    alarm.objectId = 42;
    alarm.box[2] = -7;
    alarm.extra = 0x1234;
    C_EventConfig config;
    config.type = 2;
    config.configurationId = 0x08000110;
    config.width = 704;
    config.height = 576;
    C_EventKIV kiv;
    kiv.type = 3;
    kiv.objectId = 9;
    ASSERT_TRUE(queue.queueEvent(alarm));
    ASSERT_TRUE(queue.queueEvent(config));
    ASSERT_TRUE(queue.queueEvent(kiv));
    std::vector<std::string> seen;
    queue.drain([&](C_Event* e) {
        seen.push_back(e->className());
        if (e->isA(C_EventAlarmState_className)) {
            const auto* a = static_cast<C_EventAlarmState*>(e);
            EXPECT_EQ(a->objectId, 42u);
            EXPECT_EQ(a->box[2], -7);
            EXPECT_EQ(a->extra, 0x1234u);
        } else if (e->isA(C_EventConfig_className)) {
            const auto* k = static_cast<C_EventConfig*>(e);
            EXPECT_EQ(k->configurationId, 0x08000110u);
            EXPECT_EQ(k->height, 576u);
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"C_EventAlarmState", "C_EventConfig", "C_EventKIV"}));
    // Leaves ten events in the queue, so that reset has something to remove; the event queued
    // after it shows that the queue can still be used.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(queue.queueEvent(kiv));
    queue.reset();
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_TRUE(drainTypes(queue).empty());
    EXPECT_TRUE(queue.queueEvent(kiv));
}

// A dispatcher in the manner of the rule engine.
struct Dispatcher {
    C_EventQueue queue;
    std::vector<std::uint32_t> order;
    std::vector<std::vector<std::uint32_t>> produces;  // per type
    int depth = 0;
    int deepest = 0;

    // Each listener of the event produces one event; the queue is drained
    // after every listener.
    void handle(C_Event* event) {
        order.push_back(event->type);
        ++depth;
        deepest = std::max(deepest, depth);
        for (std::uint32_t t : produces[event->type]) {
            EXPECT_TRUE(queue.queueEvent(stateEvent(t)));
            // The event in hand must already be out of the queue when its callback runs, or this
            // nested drain would meet it again and not end.
            queue.drain([this](C_Event* e) { handle(e); });
        }
        --depth;
    }
};

TEST(EventQueue, NestedDrainIsDepthFirstAndEnds) {
    Dispatcher d;
    // 0 -> 1, 4; 1 -> 2, 3; 4 -> 5
    d.produces = {{1, 4}, {2, 3}, {}, {}, {5}, {}};
    C_EventState root = stateEvent(0);
    d.handle(&root);
    EXPECT_EQ(d.order, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(d.queue.count(), 0u);
    // Depth 3 is reached by 0, 1, 2 and again by 0, 4, 5; the root is handled directly and does
    // not pass through the queue.
    EXPECT_EQ(d.deepest, 3);
}

TEST(WrapperEvents, IdentityAndCopies) {
    C_EventState state(0x80400004);
    C_EventAlarmState alarm;
    C_EventSystem system;
    struct Case {
        C_Event* event;
        const char* name;
        std::uint32_t size;
    };
    const Case cases[] = {
        {&state, C_EventState_className, 32},
        {&alarm, C_EventAlarmState_className, 56},
        {&system, C_EventSystem_className, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.event->className(), c.name);
        EXPECT_TRUE(c.event->isA(c.name));
        EXPECT_TRUE(c.event->isA(C_Event_className));
        EXPECT_FALSE(c.event->isA(C_EventKIV_className));
        const std::string sameText = c.name;
        // The same characters at another address do not count as the class: isA compares pointers,
        // so callers must pass the className constants themselves.
        EXPECT_FALSE(c.event->isA(sameText.c_str()));
        EXPECT_EQ(c.event->objectSize(), c.size);
        EXPECT_EQ(c.event->flags, 0u);
    }
    C_EventSlot slot;
    C_Event* copy = state.copyTo(slot.bytes);
    EXPECT_EQ(static_cast<C_EventState*>(copy)->value, 0x80400004u);
    // The copy was built inside the slot, so it is destroyed in place and not deleted.
    copy->~C_Event();
}

}  // namespace
