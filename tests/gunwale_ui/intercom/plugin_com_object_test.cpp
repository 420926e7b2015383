/*
 * Exercises the reference-counted object through which plug-in instances exchange effects: its
 * counting, listener table, claim, byte queue and the lookup from a plain address. `postEffect`
 * writes records one behind the other and `takeEffect` reads them in the same order. The read and
 * write positions are byte offsets that return to zero when the last record is taken. Each test
 * owns its object through `Holder` and has to release by itself what it takes on top.
 */
#include "gunwale_ui/intercom/plugin_com_object.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every notification.
struct Listener : SimpleCallback {
    void changed(void* source) override { calls.push_back(source); }
    std::vector<void*> calls;
};

// Owns the reference the object is created with and gives it back at the end, also when an
// assertion leaves the test early.
struct Holder {
    PluginComObject* object = createPluginComObject();
    ~Holder() {
        if (object != nullptr) object->release();
    }
};

TEST(PluginComObject, ReferencesListenersAndClaim) {
    Holder h;
    ASSERT_NE(h.object, nullptr);
    EXPECT_EQ(h.object->refCount(), 1);
    EXPECT_EQ(h.object->addRef(), h.object);
    EXPECT_EQ(h.object->refCount(), 2);
    h.object->release();
    EXPECT_EQ(h.object->refCount(), 1);

    // One more than the table holds: the seventeenth is dropped without an error.
    Listener listeners[17];
    for (Listener& l : listeners) h.object->addListener(&l);
    EXPECT_EQ(h.object->listenerCount(), 16);
    EXPECT_FALSE(h.object->hasListener(&listeners[16]));
    Listener stranger;
    h.object->removeListener(&stranger);
    EXPECT_EQ(h.object->listenerCount(), 16);
    // A freed entry is taken by the next listener.
    h.object->removeListener(&listeners[3]);
    h.object->addListener(&listeners[16]);
    EXPECT_TRUE(h.object->hasListener(&listeners[16]));
    EXPECT_FALSE(h.object->hasListener(&listeners[3]));

    h.object->notifyListeners();
    for (int i = 0; i < 17; ++i) {
        // Listener 3 gave up its entry to listener 16, so it hears nothing and the other sixteen
        // hear one call each.
        const std::size_t expected = i == 3 ? 0 : 1;
        ASSERT_EQ(listeners[i].calls.size(), expected) << i;
        if (expected == 1) {
            EXPECT_EQ(listeners[i].calls[0], h.object);
        }
    }

    EXPECT_TRUE(h.object->claim());
    // A claim is exclusive until `unclaim`; a second one fails even for the same caller.
    EXPECT_FALSE(h.object->claim());
    h.object->unclaim();
    EXPECT_TRUE(h.object->claim());
    EXPECT_NE(h.object->map(), nullptr);
}

TEST(PluginComObject, QueueFillsUpAndEmptiesForReuse) {
    Holder h;
    EXPECT_FALSE(h.object->postEffect(nullptr));
    EXPECT_EQ(h.object->takeEffect(), nullptr);
    EXPECT_EQ(h.object->writePos(), 0u);

    EffectObjColor colour;
    int posted = 0;
    while (h.object->postEffect(&colour)) ++posted;
    EXPECT_EQ(posted, 52);
    // A colour record takes 39 bytes, so 52 of them fill 2028; with the 20 left over the queue
    // holds 2048.
    EXPECT_EQ(h.object->writePos(), 52u * 39u);
    // The 20 bytes left take no record, not even a plain one (27).
    Effect plain;
    EXPECT_FALSE(h.object->postEffect(&plain));

    for (int i = 0; i < 52; ++i) {
        std::unique_ptr<Effect> e = h.object->takeEffect();
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->classCode(), Effect::kObjectColorCode);
        EXPECT_EQ(static_cast<EffectObjColor*>(e.get())->color, 0xFFFF0000u);
    }
    EXPECT_EQ(h.object->readPos(), 0u);
    EXPECT_EQ(h.object->writePos(), 0u);
    EXPECT_EQ(h.object->takeEffect(), nullptr);
    // With both positions back at zero the same 52 records fit again.
    posted = 0;
    while (h.object->postEffect(&colour)) ++posted;
    EXPECT_EQ(posted, 52);
}

TEST(PluginComObject, RecordsComeBackInOrderWithTheirFields) {
    Holder h;
    EffectObjColor colour;
    colour.set(7, 90000, 180000, 2, Effect::kObjectColorCode);
    colour.setObject(42, 3);
    colour.setColor(0xFF00FF00);
    EffectCounter counter;
    counter.set(1, 5, 6, 0, Effect::kCounterCode);
    counter.counterID = 9;
    counter.counterValue = 123;
    Effect clear;
    ASSERT_TRUE(h.object->postEffect(&colour));
    ASSERT_TRUE(h.object->postEffect(&counter));
    ASSERT_TRUE(h.object->postEffect(&clear));

    std::unique_ptr<Effect> a = h.object->takeEffect();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->classCode(), Effect::kObjectColorCode);
    const auto& c = static_cast<const EffectObjColor&>(*a);
    EXPECT_EQ(c.objID, 42u);
    EXPECT_EQ(c.eventID, 3u);
    EXPECT_EQ(c.color, 0xFF00FF00u);
    EXPECT_EQ(c.endTime, 180000u);
    // Two records are still waiting, so the position stays behind the first one's 39 bytes instead
    // of going back to zero.
    EXPECT_EQ(h.object->readPos(), 39u);

    std::unique_ptr<Effect> b = h.object->takeEffect();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->classCode(), Effect::kCounterCode);
    EXPECT_EQ(static_cast<const EffectCounter&>(*b).counterValue, 123u);

    std::unique_ptr<Effect> d = h.object->takeEffect();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, Effect::kPlainCode);
    EXPECT_EQ(h.object->writePos(), 0u);
}

TEST(PluginComObject, AddressesNameOnlyLiveObjects) {
    Holder h;
    const auto address = reinterpret_cast<std::uintptr_t>(h.object);
    // A handed-out reference is taken over; a second taker gets its own.
    EXPECT_EQ(h.object->handOut(), h.object);
    // `handOut` adds a reference for a receiver still to come. The first `fromAddress` takes that
    // one over, leaving 2; the next finds none waiting and adds its own, giving 3.
    EXPECT_EQ(h.object->refCount(), 2);
    EXPECT_EQ(PluginComObject::fromAddress(address), h.object);
    EXPECT_EQ(h.object->refCount(), 2);
    EXPECT_EQ(PluginComObject::fromAddress(address), h.object);
    EXPECT_EQ(h.object->refCount(), 3);
    h.object->release();
    h.object->release();

    EXPECT_EQ(PluginComObject::fromAddress(0), nullptr);
    EXPECT_EQ(PluginComObject::fromAddress(address + 8), nullptr);
    PluginComObject* gone = createPluginComObject();
    // Kept as a number, since after the release the object is gone and only its address may be
    // looked up.
    const auto goneAddress = reinterpret_cast<std::uintptr_t>(gone);
    gone->release();
    if (goneAddress != address) {
        EXPECT_EQ(PluginComObject::fromAddress(goneAddress), nullptr);
    }
}

}  // namespace
