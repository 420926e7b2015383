#pragma once
// What the event engine hands its receivers: records of its own made from
// the analytics events, system events, alarm and event states and
// configuration events, and the per-frame records (all events processed,
// present objects, time stamps, counter values), with the interfaces of the
// receivers, the subscription and the engine's operator.

#include <cstdint>

class C_Event;
class I_ReturnEvent_EE;
class I_EventVisitor_EE;
class E_kivEvent_EE;
class E_systemEvent_EE;
class E_alarmState_EE;
class E_eventState_EE;
class E_utcTimeStamp_EE;
class E_processedAllEvents_EE;
class E_objectPresent_EE;
class E_counterValues_EE;
class E_configEvent_EE;

class I_Event_EE {
public:
    virtual ~I_Event_EE() = default;
    virtual void accept(I_EventVisitor_EE& visitor) = 0;
    // Hands a queued record back to its owner; nothing for a record that
    // the engine owns.
    virtual void release() {}
};

class I_EventVisitor_EE {
public:
    virtual ~I_EventVisitor_EE() = default;
    virtual void visit(E_kivEvent_EE&) {}
    virtual void visit(E_systemEvent_EE&) {}
    virtual void visit(E_alarmState_EE&) {}
    virtual void visit(E_eventState_EE&) {}
    virtual void visit(E_utcTimeStamp_EE&) {}
    virtual void visit(E_processedAllEvents_EE&) {}
    virtual void visit(E_objectPresent_EE&) {}
    virtual void visit(E_counterValues_EE&) {}
    virtual void visit(E_configEvent_EE&) {}
};

class I_Receiver_EE {
public:
    virtual ~I_Receiver_EE() = default;
    // True when the receiver keeps a queued record; it calls release once
    // done with it. A record of a not-queuing delivery is valid during the
    // call only.
    [[nodiscard]] virtual bool receive(I_Event_EE* event) = 0;
};

class I_ReturnEvent_EE {
public:
    virtual ~I_ReturnEvent_EE() = default;
    virtual void returnEvent(I_Event_EE* event) = 0;
};

class I_Subscription_EE {
public:
    virtual ~I_Subscription_EE() = default;
    // Mode 1 delivers the engine's own records at once; any other mode
    // subscribes as queuing, and mode 2 gets queued records. The id (1..20),
    // 0 on failure.
    [[nodiscard]] virtual std::uint32_t subscribeToEventEngine(I_Receiver_EE* receiver, std::uint32_t mode) = 0;
    virtual bool unsubscribeFromEventEngine(std::uint32_t id) = 0;
    // Items of 6 bytes: type (u16) and payload (u32), big-endian; type 0
    // ends the list. size is 6, 12, 18 or 24.
    [[nodiscard]] virtual bool subscribeToEvents(std::uint32_t id, const std::uint8_t* items, std::uint32_t size) = 0;
    // Types as big-endian u16 values, 0 ends the list; size 2..10.
    [[nodiscard]] virtual bool unsubscribeFromEvents(std::uint32_t id, const std::uint8_t* types,
                                                     std::uint32_t size) = 0;
};

// Event types of subscribeToEvents.
enum : std::uint16_t {
    EVENT_PROCESSED_ALL = 1,
    EVENT_KIV = 2,
    EVENT_OBJECT_PRESENT = 3,
    EVENT_FOURTH = 4,
};

class I_EventEngineOperator {
public:
    enum : std::uint32_t {
        SEND_QUEUED_EVENTS = 1,
        COUNTER_VALUES = 2,
        NEW_CONFIGURATION = 3,
        TAKE_CURRENT_TIME = 4,
        TIME_STAMP = 5,
    };
    virtual ~I_EventEngineOperator() = default;
    virtual void processEvent(C_Event* event) = 0;
    virtual I_Subscription_EE* subscription() = 0;
    virtual void command(std::uint32_t type, std::uint32_t argument) = 0;
    // Characters written into buffer (at most size - 1 and a zero).
    virtual std::uint32_t dump(char* buffer, std::uint32_t size) = 0;
};

class E_kivEvent_EE final : public I_Event_EE {
public:
    explicit E_kivEvent_EE(I_ReturnEvent_EE* owner = nullptr) : owner(owner) {}
    void accept(I_EventVisitor_EE& visitor) override { visitor.visit(*this); }
    void release() override;

    I_ReturnEvent_EE* owner;
    std::uint32_t eventId = 0;
    std::uint32_t startTime = 0;
    std::uint32_t time = 0;
    std::uint32_t objectId = 0;
    std::uint8_t extra = 0;
    std::uint8_t profileId = 0;
    char name[64] = {};
    std::uint32_t box[4] = {};
    std::uint32_t flags = 0;
    std::uint32_t classWord = 0;
};

class E_systemEvent_EE final : public I_Event_EE {
public:
    void accept(I_EventVisitor_EE& visitor) override { visitor.visit(*this); }
    std::uint32_t eventId = 0;
    std::uint32_t startTime = 0;
    std::uint32_t time = 0;
    std::uint32_t value = 0;
};

class E_alarmState_EE final : public I_Event_EE {
public:
    void accept(I_EventVisitor_EE& visitor) override { visitor.visit(*this); }
    std::uint32_t objectAlarmFlags = 0;
    std::uint32_t alarmWord = 0xFFFFFFFFu;
    std::uint32_t objectId = 0;
    std::uint32_t box[4] = {};
    std::uint8_t extra = 0;
};

class E_eventState_EE final : public I_Event_EE {
public:
    void accept(I_EventVisitor_EE& visitor) override { visitor.visit(*this); }
    std::uint32_t stateWord = 0;
};

class E_utcTimeStamp_EE final : public I_Event_EE {
public:
    void accept(I_EventVisitor_EE& visitor) override { visitor.visit(*this); }
    std::uint64_t utcTime = 0;
    std::uint32_t startTime = 0;
    std::uint64_t timeBase = 0;
};

class E_processedAllEvents_EE final : public I_Event_EE {
public:
    explicit E_processedAllEvents_EE(I_ReturnEvent_EE* owner = nullptr) : owner(owner) {}
    void accept(I_EventVisitor_EE& visitor) override { visitor.visit(*this); }
    void release() override;
    I_ReturnEvent_EE* owner;
};

class E_objectPresent_EE final : public I_Event_EE {
public:
    explicit E_objectPresent_EE(I_ReturnEvent_EE* owner = nullptr) : owner(owner) {}
    void accept(I_EventVisitor_EE& visitor) override { visitor.visit(*this); }
    void release() override;

    I_ReturnEvent_EE* owner;
    std::uint32_t profileId = 0;
    std::uint32_t time = 0;
    std::uint32_t objectId = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    std::uint16_t right = 0;
    std::uint16_t bottom = 0;
    std::uint32_t extra = 0;
    std::uint32_t classWord = 0;
};

class E_counterValues_EE final : public I_Event_EE {
public:
    static constexpr std::uint32_t capacity = 2028;
    void accept(I_EventVisitor_EE& visitor) override { visitor.visit(*this); }
    std::uint8_t values[capacity] = {};
    std::uint32_t length = 0;
};

class E_configEvent_EE final : public I_Event_EE {
public:
    void accept(I_EventVisitor_EE& visitor) override { visitor.visit(*this); }
    std::uint32_t value = 0;  // the configuration's version word
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t profile = 0;
};
