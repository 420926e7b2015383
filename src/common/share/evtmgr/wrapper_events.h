#pragma once
// The events that the rule-engine wrappers make themselves: the frame's
// alarm word or event-state bits, an object's alarm state, and the system
// event. Their base fields are 0 when the wrappers send them. The
// configuration event is the world state's C_EventConfig.

#include <cstdint>
#include <new>

#include "common/share/evtmgr/event_ifc.h"

inline constexpr char C_EventState_className[] = "C_EventState";
inline constexpr char C_EventAlarmState_className[] = "C_EventAlarmState";
inline constexpr char C_EventSystem_className[] = "C_EventSystem";

class C_EventState : public C_Event {
public:
    C_EventState() = default;
    explicit C_EventState(std::uint32_t value) : value(value) {}
    C_EventState(const C_EventState&) = default;
    C_EventState& operator=(const C_EventState&) = default;

    const char* className() const override { return C_EventState_className; }
    std::uint32_t objectSize() const override { return sizeof(C_EventState); }
    bool isA(const char* name) const override { return name == C_EventState_className || C_Event::isA(name); }
    C_Event* copyTo(void* memory) const override { return ::new (memory) C_EventState(*this); }

    std::uint32_t value = 0;  // alarm word or event-state bits
};

class C_EventAlarmState : public C_Event {
public:
    C_EventAlarmState() = default;
    C_EventAlarmState(const C_EventAlarmState&) = default;
    C_EventAlarmState& operator=(const C_EventAlarmState&) = default;

    const char* className() const override { return C_EventAlarmState_className; }
    std::uint32_t objectSize() const override { return sizeof(C_EventAlarmState); }
    bool isA(const char* name) const override { return name == C_EventAlarmState_className || C_Event::isA(name); }
    C_Event* copyTo(void* memory) const override { return ::new (memory) C_EventAlarmState(*this); }

    std::uint32_t objectId = 0;
    std::uint32_t objectAlarms = 0;  // the object's alarm bits
    std::uint32_t frameAlarms = 0;   // the frame's alarm bits
    std::int32_t box[4] = {};        // left, top, right, bottom
    std::uint32_t extra = 0;         // the object's extra word
};

// A rule output that is not about an object's analytics event; value holds
// the object-id word.
class C_EventSystem : public C_Event {
public:
    C_EventSystem() = default;
    C_EventSystem(const C_EventSystem&) = default;
    C_EventSystem& operator=(const C_EventSystem&) = default;

    const char* className() const override { return C_EventSystem_className; }
    std::uint32_t objectSize() const override { return sizeof(C_EventSystem); }
    bool isA(const char* name) const override { return name == C_EventSystem_className || C_Event::isA(name); }
    C_Event* copyTo(void* memory) const override { return ::new (memory) C_EventSystem(*this); }

    std::uint32_t value = 0;
};

static_assert(sizeof(void*) != 8 || sizeof(C_EventState) == 32);
static_assert(sizeof(void*) != 8 || sizeof(C_EventAlarmState) == 56);
