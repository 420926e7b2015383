#pragma once
// The rules of a compiled script. Each listens for one or two event ids,
// decides whether to emit and emits under its own output id through its two
// sink places: place 0 the rule engine's internal queue, place 1 (external
// rules only) the engine's output. A rule emits the event it received with
// the output id written in and restores the id afterwards, so that later
// listeners see the event unchanged.

#include <cstdint>

#include "common/foundation/time64.h"
#include "common/share/evtmgr/condition_tree.h"
#include "common/share/evtmgr/event_ifc.h"
#include "common/share/rule_engine/rules/rule_event_ring.h"

class C_VCDGeometryComponentIfc;

inline constexpr char C_Rule_className[] = "C_Rule";
inline constexpr char C_RuleCondition_className[] = "C_RuleCondition";
inline constexpr char C_RuleExternal_className[] = "C_RuleExternal";
inline constexpr char C_RuleOr_className[] = "C_RuleOr";
inline constexpr char C_RuleChangingState_className[] = "C_RuleChangingState";
inline constexpr char C_RuleBefore_className[] = "C_RuleBefore";

// State kinds of a changing-state rule and the transitions it reacts to.
enum : std::uint32_t {
    kStateKindObject = 128,
    kStateKindSimple = 129,
    kTransitionAny = 0,
    kTransitionToSet = 1,
    kTransitionToClear = 2,
};

// Event-time differences of 13 hours or more are negative ones: the clock
// went back past the stored event.
inline constexpr std::uint32_t kBackwardTimeJump = 4212000000u;

// Republishes every event of its input id.
class C_Rule : public C_NCBEventSource<2> {
public:
    C_Rule(std::uint32_t outputId, std::uint32_t inputId) : outputId(outputId), inputId_(inputId) {}

    virtual const char* className() const { return C_Rule_className; }
    virtual std::uint32_t objectSize() const { return sizeof(C_Rule); }
    virtual bool isA(const char* name) const { return name == C_Rule_className; }
    virtual void process(C_Event* event);
    // One description line to the trace log.
    virtual void print() const;
    // Forgets stored events.
    virtual void reset() {}
    // Input 0, or the second input (1) of the rules that have one; else 0.
    virtual std::uint32_t inputId(std::uint32_t k) const { return k == 0 ? inputId_ : 0; }

    std::uint32_t outputId;

protected:
    // Sends the event under the output id and gives it its own id back.
    void emit(C_Event* event);
    std::uint32_t inputId_;
};

// Republishes an event of its input id when the condition (if any) holds
// with the event as first event.
class C_RuleCondition : public C_Rule {
public:
    C_RuleCondition(std::uint32_t outputId, std::uint32_t inputId, C_CondNode* condition)
        : C_Rule(outputId, inputId), condition(condition) {}
    const char* className() const override { return C_RuleCondition_className; }
    std::uint32_t objectSize() const override { return sizeof(C_RuleCondition); }
    bool isA(const char* name) const override { return name == C_RuleCondition_className || C_Rule::isA(name); }
    void process(C_Event* event) override;
    void print() const override;

    C_CondNode* condition;
};

// A published event: the external flags are written into the event (and
// stay), then it goes to both places.
class C_RuleExternal : public C_Rule {
public:
    C_RuleExternal(std::uint32_t outputId, std::uint32_t inputId, std::uint32_t firstFlag, std::uint32_t secondFlag)
        : C_Rule(outputId, inputId), flags((firstFlag != 0 ? 1u : 0u) | (secondFlag != 0 ? 2u : 0u)) {}
    const char* className() const override { return C_RuleExternal_className; }
    std::uint32_t objectSize() const override { return sizeof(C_RuleExternal); }
    bool isA(const char* name) const override { return name == C_RuleExternal_className || C_Rule::isA(name); }
    void process(C_Event* event) override;
    void print() const override;

    std::uint32_t flags;
};

class C_RuleOr : public C_Rule {
public:
    C_RuleOr(std::uint32_t outputId, std::uint32_t inputId, std::uint32_t secondInputId)
        : C_Rule(outputId, inputId), secondInputId(secondInputId) {}
    const char* className() const override { return C_RuleOr_className; }
    std::uint32_t objectSize() const override { return sizeof(C_RuleOr); }
    bool isA(const char* name) const override { return name == C_RuleOr_className || C_Rule::isA(name); }
    void process(C_Event* event) override;
    void print() const override;
    std::uint32_t inputId(std::uint32_t k) const override {
        return k == 0 ? inputId_ : k == 1 ? secondInputId : 0;
    }

    std::uint32_t secondInputId;
};

// Listens for the events of one state (0x800000 + n object state n,
// 0x810000 + n simple state n) and emits on the transitions asked for,
// reading the state's new value from the world state.
class C_RuleChangingState : public C_Rule {
public:
    C_RuleChangingState(std::uint32_t outputId, std::uint32_t inputId, std::uint32_t stateKind,
                        std::uint32_t transition, C_VCDGeometryComponentIfc* geometry)
        : C_Rule(outputId, inputId), transition(transition), geometry(geometry), stateKind(stateKind) {}
    const char* className() const override { return C_RuleChangingState_className; }
    std::uint32_t objectSize() const override { return sizeof(C_RuleChangingState); }
    bool isA(const char* name) const override { return name == C_RuleChangingState_className || C_Rule::isA(name); }
    void process(C_Event* event) override;
    void print() const override;

    std::uint32_t transition;
    C_VCDGeometryComponentIfc* geometry;
    std::uint32_t stateKind;
};

// A before B: stores the A events (input id) and, on a B, looks for the
// newest stored A within [minimum, maximum] ms before it for which the
// where-condition holds (A first, B second). Emits a new analytics event on
// a match, or, negated, when there is none. Both gaps 0: any stored A.
class C_RuleBefore : public C_Rule {
public:
    C_RuleBefore(std::uint32_t outputId, std::uint32_t earlierId, std::uint32_t laterId, C_CondNode* where,
                 std::uint32_t negation, std::uint32_t minimumMs, std::uint32_t maximumMs,
                 C_VCDGeometryComponentIfc* geometry)
        : C_Rule(outputId, earlierId),
          laterId(laterId),
          minimum(minimumMs),
          maximum(maximumMs),
          negation(negation),
          where(where),
          geometry(geometry) {}
    const char* className() const override { return C_RuleBefore_className; }
    std::uint32_t objectSize() const override { return sizeof(C_RuleBefore); }
    bool isA(const char* name) const override { return name == C_RuleBefore_className || C_Rule::isA(name); }
    void process(C_Event* event) override;
    void print() const override;
    void reset() override { ring.clear(); }
    std::uint32_t inputId(std::uint32_t k) const override { return k == 0 ? inputId_ : k == 1 ? laterId : 0; }

    // Stores a copy as the newest event, dropping the oldest while there is
    // no room (with a warning when the dropped one could still have paired).
    void PushEvent(const C_Event& event);
    // d = later - earlier (unsigned) lies in the window.
    bool inWindow(std::uint32_t earlierTime, std::uint32_t laterTime) const;

    std::uint32_t laterId;
    std::uint32_t minimum;
    std::uint32_t maximum;
    std::uint32_t negation;
    C_RuleEventRing ring;
    C_CondNode* where;
    C_VCDGeometryComponentIfc* geometry;
};
