#pragma once
// The boolean and numeric trees of a compiled script: where-clauses, state
// definitions and counter expressions. Condition nodes yield 1 or 0, number
// nodes a typed number. The nodes here need nothing of the world state; the
// leaves that ask it derive from C_StateExpr in the rule engine. All nodes
// live in the compiler's arena and own nothing.

#include <bit>
#include <cstdint>
#include <typeinfo>

#include "common/share/evtmgr/event_ifc.h"

class C_VCDGeometryComponentIfc;

// Basic types of a typed number.
enum : std::uint32_t {
    kTypeInvalid = 0,
    kTypeUnsigned = 1,
    kTypeSigned = 2,
    kTypeFloat = 3,
    kTypeAngle = 4,  // float, degrees
    kTypeObjectId = 5,
    kTypeSymbolicMax = 19,
    kTypeSymbolicMin = 20,
};

struct C_TypedNumber {
    std::uint32_t type = kTypeInvalid;
    std::uint32_t bits = 0;  // the value; its meaning the type gives

    static C_TypedNumber ofUnsigned(std::uint32_t v) { return {kTypeUnsigned, v}; }
    static C_TypedNumber ofSigned(std::int32_t v) { return {kTypeSigned, static_cast<std::uint32_t>(v)}; }
    static C_TypedNumber ofFloat(float v, std::uint32_t type = kTypeFloat) { return {type, std::bit_cast<std::uint32_t>(v)}; }
    static C_TypedNumber symbol(std::uint32_t type) { return {type, 0}; }

    float asFloat() const { return std::bit_cast<float>(bits); }
    std::int32_t asSigned() const { return static_cast<std::int32_t>(bits); }
    void setFloat(float v) { bits = std::bit_cast<std::uint32_t>(v); }
};

// A range of two typed numbers (a within interval, a time window in seconds).
struct C_TypedRange {
    C_TypedNumber lower;
    C_TypedNumber upper;
};

inline bool isFloatType(std::uint32_t type) { return type == kTypeFloat || type == kTypeAngle; }

// Converts in place to basic type 1, 2, 3 or 4. Floats go to integers
// truncated toward zero and saturated; 19 and 20 become the target's maximum
// and minimum. Another target writes its message and changes only the type.
void castNumber(C_TypedNumber& number, std::uint32_t type);
// The same with the value multiplied by factor on the way.
void scaleNumber(C_TypedNumber& number, std::uint32_t type, float factor);
// 4 for attribute 0, 0 for 6, 12 and above 14, else 3.
std::uint32_t attributeBasicType(std::uint32_t attribute);

class C_CondNode {
public:
    virtual ~C_CondNode() = default;
    // 1 true, 0 false; either event may be null.
    virtual int evaluate(C_Event* first, C_Event* second);
};

class C_NumNode {
public:
    virtual ~C_NumNode() = default;
    // Recomputes type, value and the invalid flag.
    virtual void evaluate(C_Event* first, C_Event* second) = 0;

    C_TypedNumber number() const { return {basicType, value}; }
    bool isInvalid() const { return invalid != 0; }

    std::uint32_t basicType = kTypeInvalid;
    std::uint32_t value = 0;
    std::uint32_t invalid = 0;
};

template <typename Operand>
class C_BinaryCondNode : public C_CondNode {
public:
    C_BinaryCondNode(Operand* left, Operand* right) : left(left), right(right) {}
    Operand* left;
    Operand* right;
};

template <typename Operand>
class C_UnaryCondNode : public C_CondNode {
public:
    explicit C_UnaryCondNode(Operand* operand) : operand(operand) {}
    Operand* operand;
};

// A node that may ask the world state (null where it needs none).
template <typename Base>
class C_StateExpr : public Base {
public:
    explicit C_StateExpr(C_VCDGeometryComponentIfc* geometry) : geometry(geometry) {}
    C_VCDGeometryComponentIfc* geometry;
};

class C_AndCondNode : public C_BinaryCondNode<C_CondNode> {
public:
    using C_BinaryCondNode::C_BinaryCondNode;
    int evaluate(C_Event* first, C_Event* second) override;
};

class C_OrCondNode : public C_BinaryCondNode<C_CondNode> {
public:
    using C_BinaryCondNode::C_BinaryCondNode;
    int evaluate(C_Event* first, C_Event* second) override;
};

class C_NotCondNode : public C_UnaryCondNode<C_CondNode> {
public:
    using C_UnaryCondNode::C_UnaryCondNode;
    int evaluate(C_Event* first, C_Event* second) override;
};

class C_BoolCondNode : public C_CondNode {
public:
    explicit C_BoolCondNode(std::uint32_t value) : value(value) {}
    int evaluate(C_Event*, C_Event*) override { return value != 0 ? 1 : 0; }
    std::uint32_t value;
};

class C_ConstantExpr : public C_StateExpr<C_CondNode> {
public:
    explicit C_ConstantExpr(std::uint32_t value) : C_StateExpr(nullptr), value(value) {}
    int evaluate(C_Event*, C_Event*) override { return value != 0 ? 1 : 0; }
    std::uint32_t value;
};

// Both sides valid; integers compare bit for bit, a float on either side
// compares as floats (an integer side read as unsigned).
class C_EqualCondNode : public C_BinaryCondNode<C_NumNode> {
public:
    using C_BinaryCondNode::C_BinaryCondNode;
    int evaluate(C_Event* first, C_Event* second) override;
};

// False with an invalid side; true for unordered floats.
class C_UnequalCondNode : public C_BinaryCondNode<C_NumNode> {
public:
    using C_BinaryCondNode::C_BinaryCondNode;
    int evaluate(C_Event* first, C_Event* second) override;
};

// The bounds are cast to the operand's type when built; an angle interval
// starts in [0, 360) and may reach past 360 to wrap through 0 degrees.
class C_WithinNode : public C_UnaryCondNode<C_NumNode> {
public:
    C_WithinNode(C_NumNode* operand, const C_TypedRange& range);
    int evaluate(C_Event* first, C_Event* second) override;
    C_TypedNumber lower;
    C_TypedNumber upper;
};

class C_ConstantNode : public C_NumNode {
public:
    explicit C_ConstantNode(const C_TypedNumber& number) {
        basicType = number.type;
        value = number.bits;
    }
    void evaluate(C_Event*, C_Event*) override {}
};

// The object id (attribute 0) or second object id (1) of the first (1) or
// second (2) event; invalid when that event is absent or not analytics.
class C_EventAttributeNode final : public C_NumNode {
public:
    C_EventAttributeNode(std::uint32_t reference, std::uint32_t attribute);
    void evaluate(C_Event* first, C_Event* second) override { read(first, second); }
    // What evaluate does, inline for the callers that know the class.
    void read(C_Event* first, C_Event* second) {
        C_Event* event = reference == 1 ? first : reference == 2 ? second : nullptr;
        if (event == nullptr || attribute > 1 || !isKivEvent(*event)) {
            invalid = 1;
            return;
        }
        const auto* kiv = static_cast<const C_EventKIV*>(event);
        value = attribute == 0 ? kiv->objectId : kiv->value;
        invalid = 0;
    }
    std::uint32_t attribute;
    std::uint32_t reference;
};

// n->evaluate(first, second), without the virtual call for the most common
// operand: an attribute of one of the events (an object id).
inline void evaluateNumber(C_NumNode* n, C_Event* first, C_Event* second) {
    if (&typeid(*n) == &typeid(C_EventAttributeNode)) {
        static_cast<C_EventAttributeNode*>(n)->read(first, second);
    } else {
        n->evaluate(first, second);
    }
}

// Type 3 when both operands are floats, else 1; never invalid.
class C_AddNumExprNode : public C_StateExpr<C_NumNode> {
public:
    C_AddNumExprNode(C_NumNode* left, C_NumNode* right);
    void evaluate(C_Event* first, C_Event* second) override;
    C_NumNode* left;
    C_NumNode* right;
};

// As add; an integer difference is never negative (0 when left <= right).
class C_SubtractNumExprNode : public C_StateExpr<C_NumNode> {
public:
    C_SubtractNumExprNode(C_NumNode* left, C_NumNode* right);
    void evaluate(C_Event* first, C_Event* second) override;
    C_NumNode* left;
    C_NumNode* right;
};
