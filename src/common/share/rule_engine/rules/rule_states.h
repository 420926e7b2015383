#pragma once
// The states and counters of a compiled script. A state evaluates its
// condition against the world state and hands the result to it; the world
// state debounces it and emits the state event on a change. A counter
// evaluates its number node and stores the value in the world state's
// counter table. Neither keeps anything itself.

#include <cstdint>

#include "common/share/evtmgr/condition_tree.h"
#include "common/share/evtmgr/event_ifc.h"

class C_VCDGeometryComponentIfc;
class C_VCDObjectState;
class C_VCDWorldState;

inline constexpr char C_State_className[] = "C_State";
inline constexpr char C_StateObject_className[] = "C_StateObject";
inline constexpr char C_StateObjectExternal_className[] = "C_StateObjectExternal";
inline constexpr char C_StateSimple_className[] = "C_StateSimple";
inline constexpr char C_StateSimpleExternal_className[] = "C_StateSimpleExternal";

// State event ids: the low 16 bits are the state number.
inline constexpr std::uint32_t kObjectStateEventBase = 0x800000;
inline constexpr std::uint32_t kSimpleStateEventBase = 0x810000;

class C_State : public C_SingleCBEventSource<C_EventSource> {
public:
    C_State(std::uint32_t stateEventId, C_CondNode* condition) : stateEventId(stateEventId), condition(condition) {}

    virtual const char* className() const { return C_State_className; }
    virtual std::uint32_t objectSize() const { return sizeof(C_State); }
    virtual bool isA(const char* name) const { return name == C_State_className; }
    virtual void evaluate(C_VCDGeometryComponentIfc* geometry) = 0;

    std::uint32_t stateNumber() const { return stateEventId & 0xFFFF; }
    // Delays in 90 kHz ticks; the clear delay counts for simple states only.
    void setDelays(std::uint32_t set, std::uint32_t clear) {
        setDelay = set;
        clearDelay = clear;
    }

    std::uint32_t stateEventId;
    std::uint32_t setDelay = 0;
    std::uint32_t clearDelay = 0;
    C_CondNode* condition;

protected:
    // The condition's answer; false without one.
    bool holds(C_Event* first) const { return condition != nullptr && condition->evaluate(first, nullptr) != 0; }
};

// A condition whose answers hold for the frame (conditionHoldsForTheFrame),
// laid out to ask a world state about one object directly: its leaves in
// the tree's order, each with the leaf to ask next after a true and after
// a false answer (and, or and not become these jumps, with the same short
// cuts), each with the record its object node names. It answers as the
// tree does for a probe event that carries only the object's id.
class C_FrameCondition {
public:
    static constexpr std::uint32_t capacity = 32;  // leaves

    // Lays out the tree; false, leaving nothing to ask, for a tree that is
    // not a frame condition, has more than capacity leaves (a missing
    // operand counts as one), or has a leaf that asks another geometry
    // than world.
    [[nodiscard]] bool build(const C_CondNode* node, const C_VCDWorldState* world);
    // The leaves of a frame condition (a missing operand counts as one); -1
    // for a tree that is not one or, with world given, has a leaf that asks
    // another geometry.
    [[nodiscard]] static int leafCount(const C_CondNode* node, const C_VCDWorldState* world);
    void clear() { count_ = 0; }
    bool ready() const { return count_ != 0; }
    // The condition for the object of this id, asked of the world state the
    // tree's leaves ask.
    bool holds(const C_VCDWorldState& world, std::uint32_t id) const;
    // The same for the record the world state finds by the id (getObject),
    // or null: a walk over the objects has it at hand.
    bool holds(const C_VCDWorldState& world, const C_VCDObjectState* object) const;

private:
    enum class Kind : std::uint8_t { False, InsideArea, HasClass, HasSubclassRange };
    // The record a leaf asks about: none (the leaf is false), the object of
    // the probe's id, or that of its value (0).
    enum class Record : std::uint8_t { None, ProbeId, ProbeValue };
    // Jump targets beyond the leaves: the answer itself.
    static constexpr std::uint8_t answerTrue = 254;
    static constexpr std::uint8_t answerFalse = 255;
    struct Leaf {
        Kind kind;
        Record record;
        std::uint8_t ifTrue;
        std::uint8_t ifFalse;
        std::uint32_t index;
        std::uint32_t lowest;
        std::uint32_t highest;
    };
    void add(const C_CondNode* node, std::uint8_t ifTrue, std::uint8_t ifFalse);
    // The record of the probe's value, which few conditions ask about: out
    // of line, the common walk stays short.
    [[gnu::noinline]] static const C_VCDObjectState* valueRecord(const C_VCDWorldState& world);

    Leaf leaves_[capacity] = {};
    std::uint32_t count_ = 0;
    bool asksValue_ = false;  // some leaf asks about the probe's value
};

// An object state's answers over the current objects of one walk, by the
// objects' places in it, and its condition laid out for the world state
// when it can be.
struct C_StateAnswers {
    static constexpr std::uint32_t capacity = 256;
    const C_State* state = nullptr;  // whose answers they are
    std::uint32_t count = 0;         // places recorded
    // A pass over the world state's objects ends where a pass with the
    // recorded answers would change nothing but count its objects again:
    // such a pass, while the world state's objects stamp is the recorded
    // one, only adds the count. Not for a state that shares its number
    // with another object state, nor after an object that lay ahead of the
    // time (each pass traces it).
    bool mayRest = false;  // the state's number is its own
    bool resting = false;
    std::uint32_t stamp = 0;
    std::uint32_t counted = 0;  // objects the pass counted as on
    // A pass of state in the frame would rest.
    template <typename World>
    bool rests(const C_State& of, const World& world) const {
        return state == &of && resting && stamp == world.objectsStamp();
    }
    // Each place's object id above bit 0, its answer in bit 0: one read
    // tells whether the place holds the same object and what it answered.
    std::uint64_t places[capacity];
    C_FrameCondition frame;
};

// Evaluated once per current object, with a probe event that carries only
// the object's id.
class C_StateObject : public C_State {
public:
    using C_State::C_State;
    const char* className() const override { return C_StateObject_className; }
    std::uint32_t objectSize() const override { return sizeof(C_StateObject); }
    bool isA(const char* name) const override { return name == C_StateObject_className || C_State::isA(name); }
    void evaluate(C_VCDGeometryComponentIfc* geometry) override;
    // As evaluate, recording each object's answer in answers. With reuse, an
    // object at the place it had in the recorded walk takes the recorded
    // answer instead of evaluating the condition again: for a condition whose
    // answers hold for the whole frame (conditionHoldsForTheFrame), asked
    // again in the frame that recorded them.
    // Geometry is C_VCDGeometryComponentIfc, or the world state itself, whose
    // object walk is then inline. A pass that rests (C_StateAnswers) is
    // inline where the world state is known.
    template <typename Geometry>
    void evaluate(Geometry& geometry, C_StateAnswers& answers, bool reuse) {
        if constexpr (requires { geometry.objectsStamp(); }) {
            if (reuse && answers.rests(*this, geometry)) {
                geometry.addDebouncedFrameCount(stateNumber(), answers.counted);
                return;
            }
        }
        walk(geometry, answers, reuse);
    }

private:
    template <typename Geometry>
    void walk(Geometry& geometry, C_StateAnswers& answers, bool reuse);
    // The condition with a probe event that carries only the id.
    bool holdsFor(std::uint32_t id) const;
};

class C_StateObjectExternal : public C_StateObject {
public:
    using C_StateObject::C_StateObject;
    const char* className() const override { return C_StateObjectExternal_className; }
    std::uint32_t objectSize() const override { return sizeof(C_StateObjectExternal); }
    bool isA(const char* name) const override {
        return name == C_StateObjectExternal_className || C_StateObject::isA(name);
    }
};

// Evaluated once, without events.
class C_StateSimple : public C_State {
public:
    using C_State::C_State;
    const char* className() const override { return C_StateSimple_className; }
    std::uint32_t objectSize() const override { return sizeof(C_StateSimple); }
    bool isA(const char* name) const override { return name == C_StateSimple_className || C_State::isA(name); }
    void evaluate(C_VCDGeometryComponentIfc* geometry) override;
};

class C_StateSimpleExternal : public C_StateSimple {
public:
    using C_StateSimple::C_StateSimple;
    const char* className() const override { return C_StateSimpleExternal_className; }
    std::uint32_t objectSize() const override { return sizeof(C_StateSimpleExternal); }
    bool isA(const char* name) const override {
        return name == C_StateSimpleExternal_className || C_StateSimple::isA(name);
    }
};

class C_CounterState : public C_SingleCBEventSource<C_EventSource> {
public:
    C_CounterState(std::uint32_t counterIndex, C_NumNode* node) : counterIndex(counterIndex), node(node) {}

    // Evaluates the node without events and stores its unsigned value (0
    // after a message when it is invalid or of another type).
    void ProcessCounter(C_VCDGeometryComponentIfc* geometry);

    std::uint32_t counterIndex;
    std::uint32_t lastValue = 0;
    C_NumNode* node;
};
