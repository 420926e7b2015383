#pragma once
// The queue in which a rule-engine wrapper parks events between frames: a
// ring of event copies in an inline buffer of 20480 bytes, each behind a
// 24-byte node head. A copy that does not fit is dropped without a trace.
// The placement is the world state's ring queue; a C_EventState takes 56
// bytes, so the buffer holds 365 of them.

#include <cstdint>

#include "common/share/evtmgr/event_ifc.h"
#include "common/share/vcd/metadata/ring_queue.h"

// Room for one event copy taken out of a queue (see C_EventQueue::drain).
struct C_EventSlot {
    static constexpr std::uint32_t size = 128;
    alignas(16) unsigned char bytes[size];
};

class C_EventQueue : public C_RingQueue<C_Event> {
public:
    static constexpr std::uint32_t bufferSize = 20480;

    C_EventQueue() {
        buffer_ = storage_;
        capacity_ = bufferSize;
    }

    // Appends a copy; false, the queue unchanged, when there is no room or
    // the event is larger than an event slot.
    [[nodiscard]] bool queueEvent(const C_Event& event) {
        return event.objectSize() <= C_EventSlot::size && push(event) != nullptr;
    }
    // Hands every event on, oldest first. Each is taken out before it is
    // handed on, so events queued meanwhile (also by a nested drain) follow
    // in order and the loop ends once the queue is empty.
    template <typename HandOn>
    void drain(HandOn&& handOn) {
        C_EventSlot slot;
        while (C_Event* event = takeFirst(slot.bytes, C_EventSlot::size)) {
            handOn(event);
            event->~C_Event();
        }
    }
    // Empties the queue.
    void reset() { clear(); }

private:
    alignas(16) std::uint8_t storage_[bufferSize];
};
