#pragma once
// The condition and number leaves that ask the world state, and the two
// timed nodes. An index is the 1-based number of a detector, area, state,
// counter or flag that the compiler resolved; an object node yields the id
// of the object a leaf asks about. Without geometry every leaf is false or
// invalid.

#include <cstdint>

#include "common/share/evtmgr/condition_tree.h"
#include "common/share/rule_engine/rules/rule_event_ring.h"
#include "common/share/rule_engine/rules/rules.h"

class C_VCDObjectState;

// Motion detector `index` reports motion.
class C_DetectedMotion : public C_StateExpr<C_CondNode> {
public:
    C_DetectedMotion(std::uint32_t index, C_VCDGeometryComponentIfc* geometry) : C_StateExpr(geometry), index(index) {}
    int evaluate(C_Event* first, C_Event* second) override;
    std::uint32_t index;
};

class C_DetectedFlow : public C_StateExpr<C_CondNode> {
public:
    C_DetectedFlow(std::uint32_t index, C_VCDGeometryComponentIfc* geometry) : C_StateExpr(geometry), index(index) {}
    int evaluate(C_Event* first, C_Event* second) override;
    std::uint32_t index;
};

class C_EstimatedCrowdDensity : public C_StateExpr<C_CondNode> {
public:
    C_EstimatedCrowdDensity(std::uint32_t index, C_VCDGeometryComponentIfc* geometry)
        : C_StateExpr(geometry), index(index) {}
    int evaluate(C_Event* first, C_Event* second) override;
    std::uint32_t index;
};

// Simple state `index` is set.
class C_SimpleStateExpr : public C_StateExpr<C_CondNode> {
public:
    C_SimpleStateExpr(std::uint32_t index, C_VCDGeometryComponentIfc* geometry) : C_StateExpr(geometry), index(index) {}
    int evaluate(C_Event* first, C_Event* second) override;
    std::uint32_t index;
};

// Alarm flag `index` is set; 255 stands for either of the bits 0x600.
class C_TamperState : public C_StateExpr<C_CondNode> {
public:
    C_TamperState(std::uint32_t index, C_VCDGeometryComponentIfc* geometry) : C_StateExpr(geometry), index(index) {}
    int evaluate(C_Event* first, C_Event* second) override;
    std::uint32_t index;
};

// A predicate about the object the object node names: false when the node
// is missing or invalid or names no object.
class C_ObjectExpr : public C_StateExpr<C_CondNode> {
public:
    C_ObjectExpr(std::uint32_t index, C_VCDGeometryComponentIfc* geometry, C_NumNode* object)
        : C_StateExpr(geometry), index(index), object(object) {}
    int evaluate(C_Event* first, C_Event* second) override;
    std::uint32_t index;
    C_NumNode* object;

protected:
    [[nodiscard]] virtual bool test(const C_VCDObjectState* record) const = 0;
    // The record the object node names, or null.
    const C_VCDObjectState* namedRecord(C_Event* first, C_Event* second);
};

// The leaf of every field query: it asks the area without the virtual test.
class C_InsideArea final : public C_ObjectExpr {
public:
    using C_ObjectExpr::C_ObjectExpr;
    int evaluate(C_Event* first, C_Event* second) override;

protected:
    [[nodiscard]] bool test(const C_VCDObjectState* record) const override;
};

class C_Loitering : public C_ObjectExpr {
public:
    using C_ObjectExpr::C_ObjectExpr;

protected:
    [[nodiscard]] bool test(const C_VCDObjectState* record) const override;
};

class C_Group : public C_ObjectExpr {
public:
    using C_ObjectExpr::C_ObjectExpr;

protected:
    [[nodiscard]] bool test(const C_VCDObjectState* record) const override;
};

class C_SimilarToColor : public C_ObjectExpr {
public:
    using C_ObjectExpr::C_ObjectExpr;

protected:
    [[nodiscard]] bool test(const C_VCDObjectState* record) const override;
};

// The object's state `index` is set.
class C_ObjectStateExpr : public C_ObjectExpr {
public:
    using C_ObjectExpr::C_ObjectExpr;

protected:
    [[nodiscard]] bool test(const C_VCDObjectState* record) const override;
};

// The index is a class mask.
class C_HasClassExpr : public C_ObjectExpr {
public:
    using C_ObjectExpr::C_ObjectExpr;

protected:
    [[nodiscard]] bool test(const C_VCDObjectState* record) const override;
};

class C_HadClassExpr : public C_ObjectExpr {
public:
    using C_ObjectExpr::C_ObjectExpr;

protected:
    [[nodiscard]] bool test(const C_VCDObjectState* record) const override;
};

// The index is an attribute id (as C_AttributeNode's); true when the object
// carries the attribute.
class C_HasAttributeExpr : public C_ObjectExpr {
public:
    using C_ObjectExpr::C_ObjectExpr;

protected:
    [[nodiscard]] bool test(const C_VCDObjectState* record) const override;
};

// The object's class equals classValue and its subclass lies in
// [lowest, highest].
class C_HasSubclassRangeExpr : public C_ObjectExpr {
public:
    C_HasSubclassRangeExpr(std::uint32_t classValue, std::uint32_t lowest, std::uint32_t highest,
                           C_VCDGeometryComponentIfc* geometry, C_NumNode* object)
        : C_ObjectExpr(classValue, geometry, object), lowest(lowest), highest(highest) {}
    std::uint32_t lowest;
    std::uint32_t highest;

protected:
    [[nodiscard]] bool test(const C_VCDObjectState* record) const override;
};

// A float property of an object (ids 0 to 14, see attributeBasicType);
// invalid when the object is missing or lacks the property.
class C_AttributeNode : public C_NumNode {
public:
    C_AttributeNode(std::uint32_t attribute, C_VCDGeometryComponentIfc* geometry, C_NumNode* object);
    void evaluate(C_Event* first, C_Event* second) override;
    C_VCDGeometryComponentIfc* geometry;
    std::uint32_t attribute;
    C_NumNode* object;
};

// Unsigned counts read from the world state; always valid.
class C_CounterExpr : public C_StateExpr<C_NumNode> {
public:
    C_CounterExpr(std::uint32_t index, C_VCDGeometryComponentIfc* geometry);
    void evaluate(C_Event* first, C_Event* second) override;
    std::uint32_t index;
};

class C_ObjectsInArea : public C_StateExpr<C_NumNode> {
public:
    C_ObjectsInArea(std::uint32_t index, C_VCDGeometryComponentIfc* geometry);
    void evaluate(C_Event* first, C_Event* second) override;
    std::uint32_t index;
};

// Objects whose object state `index` is set in the current state pass.
class C_ObjectsInState : public C_StateExpr<C_NumNode> {
public:
    C_ObjectsInState(std::uint32_t index, C_VCDGeometryComponentIfc* geometry);
    void evaluate(C_Event* first, C_Event* second) override;
    std::uint32_t index;
};

class C_ObjectsOnScreen : public C_StateExpr<C_NumNode> {
public:
    explicit C_ObjectsOnScreen(C_VCDGeometryComponentIfc* geometry);
    void evaluate(C_Event* first, C_Event* second) override;
};

// A time window given in seconds, held in 90 kHz ticks. Both bounds must be
// non-negative and below 47722 s (a symbolic bound counts as 0 for the
// check), the lower not above the upper; an upper bound of 0 is no upper
// limit. A rejected window
// keeps its bounds unconverted, and the node using it answers false.
struct C_TimeWindow {
    static constexpr float ticksPerSecond = 90000.0f;
    static constexpr double maxSeconds = 47722.0;

    explicit C_TimeWindow(const C_TypedRange& range);
    bool valid;
    C_TypedNumber lower;
    C_TypedNumber upper;
};

// True once the condition has held for the lower time since its rising
// edge, and on after it falls for no more than upper - lower ticks since it
// last held (for ever with upper 0).
class C_TriggerNode : public C_UnaryCondNode<C_CondNode> {
public:
    C_TriggerNode(C_CondNode* condition, C_VCDGeometryComponentIfc* geometry, const C_TypedRange& range);
    int evaluate(C_Event* first, C_Event* second) override;
    bool windowValid() const { return valid != 0; }

    C_TypedNumber lower;
    C_TypedNumber upper;
    std::uint32_t running = 0;
    std::uint32_t startTime = 0;
    std::uint8_t lastCondition = 0;
    std::uint8_t lastResult = 0;
    std::uint8_t valid;
    C_VCDGeometryComponentIfc* geometry;
};

// An event of the watched id passed within the time window before now: a
// condition that is a rule as well. The rule side (output and input id the
// watched id) stores every watched event; the condition side looks for the
// newest stored one in the window, of the first event's object when the
// first event is an analytics event.
class C_PassedEventNode : public C_CondNode, public C_Rule {
public:
    C_PassedEventNode(std::uint32_t eventId, C_VCDGeometryComponentIfc* geometry, const C_TypedRange& range);
    int evaluate(C_Event* first, C_Event* second) override;
    std::uint32_t objectSize() const override { return sizeof(C_PassedEventNode); }
    void process(C_Event* event) override;
    void reset() override {}
    bool windowValid() const { return valid != 0; }
    void PushEvent(const C_Event& event);

    C_TypedNumber lower;
    C_TypedNumber upper;
    std::uint32_t eventId;
    C_VCDGeometryComponentIfc* geometry;
    std::uint8_t valid;
    C_RuleEventRing ring;
};

// True for a condition that asks only what the frame's packets set: and, or
// and not over the area sides and classes of the probe event's object. Its
// answers for an object hold until the next packet, however often the frame
// asks.
[[nodiscard]] bool conditionHoldsForTheFrame(const C_CondNode* node);
