#pragma once
// The event operators of one script event expression, as the compiler
// builds them: leaves stand for outside events, inner nodes combine them and
// the root publishes the result. A tree knows how many rules it stands for
// and how many arena bytes they take, and creates them; after that the
// compiler deletes it. Nodes live in tracked memory one by one (make them
// with newOperatorNode); a node deletes its children, not its conditions or
// pre-built rules, which live in the compiler's arena.

#include <cstdint>
#include <utility>

#include "common/foundation/tracked_memory.h"
#include "common/share/evtmgr/condition_tree.h"
#include "common/share/rule_engine/rules/rule_arena.h"
#include "common/share/rule_engine/rules/rules.h"

class C_VCDGeometryComponentIfc;

// First id of the intermediate events that inner nodes emit; passed-event
// expressions emit kPassedEventBase + n.
inline constexpr std::uint32_t kIntermediateEventBase = 0x420000;
inline constexpr std::uint32_t kPassedEventBase = 0x150000;

class C_Node {
public:
    explicit C_Node(std::uint32_t id) : id(id) {}
    C_Node(const C_Node&) = delete;
    C_Node& operator=(const C_Node&) = delete;
    virtual ~C_Node() = default;

    // Arena bytes of the subtree's rules (a leaf counts 32).
    virtual std::uint32_t memorySize() const = 0;
    virtual std::uint32_t ruleCount() const = 0;
    // Creates the subtree's rules in the arena, the node's own before its
    // children's, and stores them at ruleTable[ruleCounter++] while the
    // counter is below capacity; nothing is created past it. A rule the
    // arena refuses is left out.
    virtual void generate(C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity,
                          C_MMgrRules* arena) = 0;

    // The event id the node's rule emits; a leaf's outside event.
    std::uint32_t id;

protected:
    static void store(C_Rule* rule, C_Rule** ruleTable, std::uint32_t& ruleCounter) {
        if (rule != nullptr) ruleTable[ruleCounter++] = rule;
    }
    static std::uint32_t bytesOf(const C_Node* n) { return n != nullptr ? n->memorySize() : 0; }
    static std::uint32_t rulesOf(const C_Node* n) { return n != nullptr ? n->ruleCount() : 0; }
    static void generateChild(C_Node* n, C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity,
                              C_MMgrRules* arena) {
        if (n != nullptr) n->generate(ruleTable, ruleCounter, capacity, arena);
    }
    static void deleteChild(C_Node*& n);
};

template <typename T, typename... Args>
T* newOperatorNode(Args&&... args) {
    return createTracked<T>("common/share/rule_engine/operator_tree.h", __LINE__, std::forward<Args>(args)...);
}
// Deletes a node with its subtree.
void deleteOperatorTree(C_Node* root);

class C_BasicEvent : public C_Node {
public:
    static constexpr std::uint32_t leafBytes = 32;
    using C_Node::C_Node;
    std::uint32_t memorySize() const override { return leafBytes; }
    std::uint32_t ruleCount() const override { return 0; }
    void generate(C_Rule**, std::uint32_t&, std::uint32_t, C_MMgrRules*) override {}
};

// Publishes its child's event under the root's id through an external rule.
class C_RootNode : public C_Node {
public:
    C_RootNode(std::uint32_t id, C_Node* child, std::uint32_t firstFlag, std::uint32_t secondFlag = 0)
        : C_Node(id), secondFlag(secondFlag), firstFlag(firstFlag), child(child) {}
    ~C_RootNode() override;
    std::uint32_t memorySize() const override;
    std::uint32_t ruleCount() const override;
    void generate(C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity,
                  C_MMgrRules* arena) override;

    std::uint32_t secondFlag;
    std::uint32_t firstFlag;
    C_Node* child;
};

// A passed-event expression: enters the rule side of its passed-event node,
// which lives in the compiler's arena and costs the rule arena nothing.
class C_StateNode : public C_RootNode {
public:
    C_StateNode(std::uint32_t id, C_Node* child, C_Rule* prebuilt) : C_RootNode(id, child, 0), prebuilt(prebuilt) {}
    std::uint32_t memorySize() const override;
    std::uint32_t ruleCount() const override;
    void generate(C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity,
                  C_MMgrRules* arena) override;

    C_Rule* prebuilt;
};

class C_OrNode : public C_Node {
public:
    C_OrNode(std::uint32_t id, C_Node* left, C_Node* right) : C_Node(id), left(left), right(right) {}
    ~C_OrNode() override;
    std::uint32_t memorySize() const override;
    std::uint32_t ruleCount() const override;
    void generate(C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity,
                  C_MMgrRules* arena) override;

    C_Node* left;
    C_Node* right;
};

class C_WhereNode : public C_Node {
public:
    C_WhereNode(std::uint32_t id, C_Node* child, C_CondNode* condition)
        : C_Node(id), child(child), condition(condition) {}
    ~C_WhereNode() override;
    std::uint32_t memorySize() const override;
    std::uint32_t ruleCount() const override;
    void generate(C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity,
                  C_MMgrRules* arena) override;

    C_Node* child;
    C_CondNode* condition;
};

// A change of one state (its event id 0x800000 + n or 0x810000 + n).
class C_ChangingState : public C_Node {
public:
    C_ChangingState(std::uint32_t id, std::uint32_t transition, std::uint32_t stateEventId, std::uint32_t stateKind,
                    C_VCDGeometryComponentIfc* geometry)
        : C_Node(id), transition(transition), stateEventId(stateEventId), stateKind(stateKind), geometry(geometry) {}
    std::uint32_t memorySize() const override;
    std::uint32_t ruleCount() const override { return 1; }
    void generate(C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity,
                  C_MMgrRules* arena) override;

    std::uint32_t transition;
    std::uint32_t stateEventId;
    std::uint32_t stateKind;
    C_VCDGeometryComponentIfc* geometry;
};

class C_BeforeNode : public C_Node {
public:
    C_BeforeNode(std::uint32_t id, C_Node* earlier, C_Node* later, C_CondNode* where, std::uint32_t negation,
                 std::uint32_t minimumMs, std::uint32_t maximumMs, C_VCDGeometryComponentIfc* geometry)
        : C_Node(id),
          earlier(earlier),
          later(later),
          where(where),
          negation(negation),
          minimum(minimumMs),
          maximum(maximumMs),
          geometry(geometry) {}
    ~C_BeforeNode() override;
    std::uint32_t memorySize() const override;
    std::uint32_t ruleCount() const override;
    void generate(C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity,
                  C_MMgrRules* arena) override;

    C_Node* earlier;
    C_Node* later;
    C_CondNode* where;
    std::uint32_t negation;
    std::uint32_t minimum;
    std::uint32_t maximum;
    C_VCDGeometryComponentIfc* geometry;
};
