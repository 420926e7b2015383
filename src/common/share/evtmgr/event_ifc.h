#pragma once
// The analytics events and the interfaces through which detectors, the world
// state, rules and the rule engine hand them to one another. Delivery is one
// direct call: nothing is queued or copied on the way, and an event belongs
// to its sender for the length of the call.
//
// Run-time type tests compare the address of a class-name constant, never its
// text: isA is true only for the very pointer className gives for the class
// or one of its bases.

#include <cstdint>
#include <new>
#include <typeinfo>
#include <type_traits>

inline constexpr char C_Event_className[] = "C_Event";
inline constexpr char C_EventKIV_className[] = "C_EventKIV";

class C_Event {
public:
    C_Event() = default;
    C_Event(std::uint32_t flags, std::uint32_t type, std::uint32_t time, std::uint32_t startTime)
        : flags(flags), type(type), time(time), startTime(startTime) {}
    C_Event(const C_Event&) = default;
    C_Event& operator=(const C_Event&) = default;

    virtual const char* className() const { return C_Event_className; }
    virtual std::uint32_t objectSize() const { return sizeof(C_Event); }
    virtual bool isA(const char* name) const { return name == C_Event_className; }
    virtual ~C_Event() = default;
    // Copy-constructs the concrete event into memory of at least objectSize
    // bytes, suitably aligned, and returns it.
    virtual C_Event* copyTo(void* memory) const = 0;

    std::uint32_t flags = 0;  // bit 0 report, bit 1 count; 0 in the world state's events
    std::uint32_t type = 0;   // type code in the upper half, detector id in the lower 16 bits
    std::uint32_t time = 0;   // 90 kHz ticks
    std::uint32_t startTime = 0;
};

class C_EventKIV : public C_Event {
public:
    C_EventKIV() = default;
    C_EventKIV(const C_EventKIV&) = default;
    C_EventKIV& operator=(const C_EventKIV&) = default;

    const char* className() const override { return C_EventKIV_className; }
    std::uint32_t objectSize() const override { return sizeof(C_EventKIV); }
    bool isA(const char* name) const override { return name == C_EventKIV_className || C_Event::isA(name); }
    C_Event* copyTo(void* memory) const override { return ::new (memory) C_EventKIV(*this); }

    std::uint32_t objectId = 0;
    std::uint32_t value = 0;    // event-specific; the second object id where there is one
    std::int32_t box[4] = {};   // left, top, right, bottom in pixels
    std::uint8_t objectFlags = 0;
    std::uint32_t classMask = 0;
};

// isA(C_EventKIV_className), without the virtual call for an event of
// exactly that class (the conditions and rules ask it of every event they
// look at).
inline bool isKivEvent(const C_Event& event) {
    return &typeid(event) == &typeid(C_EventKIV) || event.isA(C_EventKIV_className);
}

static_assert(sizeof(void*) != 8 || sizeof(C_Event) == 24);
static_assert(sizeof(void*) != 8 || sizeof(C_EventKIV) == 56);

class C_EventSink {
public:
    virtual ~C_EventSink() = default;
    // The event is valid only during the call; a sink that keeps it copies it
    // (objectSize and copyTo).
    virtual void processEvent(C_Event* event) = 0;
};

class C_EventSource {
public:
    virtual ~C_EventSource() = default;
    virtual void send(C_Event* event) = 0;
    [[nodiscard]] virtual bool subscribe(C_EventSink* sink) = 0;
    // The index of the place cleared, or the number of places when none
    // held the sink.
    virtual std::uint32_t unsubscribe(C_EventSink* sink) = 0;
};

// One sink place.
template <typename Base = C_EventSource>
class C_SingleCBEventSource : public Base {
public:
    template <typename... Args>
    explicit C_SingleCBEventSource(Args&&... args) : Base(static_cast<Args&&>(args)...) {}

    void send(C_Event* event) override {
        if (sink_ != nullptr) sink_->processEvent(event);
    }
    // Refused while a sink is set.
    [[nodiscard]] bool subscribe(C_EventSink* sink) override {
        if (sink_ != nullptr) return false;
        sink_ = sink;
        return true;
    }
    std::uint32_t unsubscribe(C_EventSink* sink) override {
        if (sink_ == nullptr || sink_ != sink) return 1;
        sink_ = nullptr;
        return 0;
    }
    C_EventSink* sink() const { return sink_; }

private:
    C_EventSink* sink_ = nullptr;
};

// N sink places, delivered in place order. A sink subscribed twice takes two
// places and gets each event twice.
template <std::uint32_t N>
class C_NCBEventSource : public C_EventSource {
public:
    void send(C_Event* event) override {
        for (C_EventSink* sink : sinks_) {
            if (sink != nullptr) sink->processEvent(event);
        }
    }
    [[nodiscard]] bool subscribe(C_EventSink* sink) override {
        for (C_EventSink*& place : sinks_) {
            if (place == nullptr) {
                place = sink;
                return true;
            }
        }
        return false;
    }
    std::uint32_t unsubscribe(C_EventSink* sink) override {
        for (std::uint32_t i = 0; i < N; ++i) {
            if (sinks_[i] != nullptr && sinks_[i] == sink) {
                sinks_[i] = nullptr;
                return i;
            }
        }
        return N;
    }
    C_EventSink* sinkAt(std::uint32_t i) const { return i < N ? sinks_[i] : nullptr; }

private:
    C_EventSink* sinks_[N] = {};
};

// A sink that sends on, as a source, what it receives.
class C_EventForwarder : public C_EventSink, public C_EventSource {
public:
    void processEvent(C_Event* event) override { send(event); }
};

// A source bound to one member operation of an owner: sending calls
// (owner->*operation)(event), or nothing while no owner is bound.
// Subscriptions are not supported. Base is C_EventForwarder or a class
// derived from it; constructor arguments go to Base.
template <typename Base, typename Owner>
class C_SingleEventCallback : public Base {
public:
    using Operation = void (Owner::*)(C_Event*);

    template <typename... Args>
    explicit C_SingleEventCallback(Args&&... args) : Base(static_cast<Args&&>(args)...) {}

    void bind(Owner* owner, Operation operation) {
        owner_ = operation != nullptr ? owner : nullptr;
        operation_ = operation;
    }
    void unbind() {
        owner_ = nullptr;
        operation_ = nullptr;
    }
    Owner* owner() const { return owner_; }

    void send(C_Event* event) override {
        if (owner_ != nullptr) (owner_->*operation_)(event);
    }
    [[nodiscard]] bool subscribe(C_EventSink*) override { return false; }
    std::uint32_t unsubscribe(C_EventSink*) override { return 0; }

private:
    Owner* owner_ = nullptr;
    Operation operation_ = nullptr;
};
