/*
 * Turns an operator tree into a flat rule table. The compiler can size the arena and the table
 * with memorySize and ruleCount, then call generate on the root, which recurses with one shared
 * ruleCounter. Rules refer to their inputs by event id, not by node pointer, which is why the tree
 * can be deleted once they exist. For a root over an Or of two leaves, the table gets 2 rules
 * while memorySize adds 64 bytes for the leaves.
 */
#include "common/share/rule_engine/rules/operator_tree.h"

namespace {
constexpr const char* kSource = "common/share/rule_engine/operator_tree.cpp";
}

// Destroying a node runs its destructor, which calls this for its own children, so a whole subtree
// goes. The pointer is taken by reference and cleared so that the parent keeps no dangling child.
void C_Node::deleteChild(C_Node*& n) {
    destroyTracked(kSource, __LINE__, n);
    n = nullptr;
}

void deleteOperatorTree(C_Node* root) { destroyTracked(kSource, __LINE__, root); }

C_RootNode::~C_RootNode() { deleteChild(child); }

std::uint32_t C_RootNode::memorySize() const { return bytesOf(child) + C_MMgrBase::objectBytes<C_RuleExternal>(); }

std::uint32_t C_RootNode::ruleCount() const { return rulesOf(child) + 1; }

void C_RootNode::generate(C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity,
                          C_MMgrRules* arena) {
    // A full table ends this branch before the arena is asked, so no arena bytes go to a rule that
    // has no slot.
    if (ruleCounter >= capacity) return;
    // A missing child gives input id 0; the rule is still created.
    const std::uint32_t input = child != nullptr ? child->id : 0;
    store(arena->createRuleExternal(id, input, firstFlag, secondFlag), ruleTable, ruleCounter);
    generateChild(child, ruleTable, ruleCounter, capacity, arena);
}

// The rule already exists in another arena, so the external rule that the base class would count
// is left out. It still takes a table slot, hence the + 1 in ruleCount.
std::uint32_t C_StateNode::memorySize() const { return bytesOf(child); }

std::uint32_t C_StateNode::ruleCount() const { return rulesOf(child) + 1; }

void C_StateNode::generate(C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity,
                           C_MMgrRules* arena) {
    if (ruleCounter >= capacity) return;
    // Nothing is created here: the table receives the pre-built pointer itself, and a null one
    // takes no slot.
    store(prebuilt, ruleTable, ruleCounter);
    generateChild(child, ruleTable, ruleCounter, capacity, arena);
}

C_OrNode::~C_OrNode() {
    deleteChild(left);
    deleteChild(right);
}

std::uint32_t C_OrNode::memorySize() const {
    return bytesOf(left) + bytesOf(right) + C_MMgrBase::objectBytes<C_RuleOr>();
}

std::uint32_t C_OrNode::ruleCount() const { return rulesOf(left) + rulesOf(right) + 1; }

void C_OrNode::generate(C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity, C_MMgrRules* arena) {
    if (ruleCounter >= capacity) return;
    store(arena->createRuleOr(id, left != nullptr ? left->id : 0, right != nullptr ? right->id : 0), ruleTable,
          ruleCounter);
    // The left subtree is finished before the right one, so when the table runs short the right
    // side loses its rules first.
    generateChild(left, ruleTable, ruleCounter, capacity, arena);
    generateChild(right, ruleTable, ruleCounter, capacity, arena);
}

C_WhereNode::~C_WhereNode() { deleteChild(child); }

std::uint32_t C_WhereNode::memorySize() const {
    return bytesOf(child) + C_MMgrBase::objectBytes<C_RuleCondition>();
}

std::uint32_t C_WhereNode::ruleCount() const { return rulesOf(child) + 1; }

void C_WhereNode::generate(C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity,
                           C_MMgrRules* arena) {
    if (ruleCounter >= capacity) return;
    store(arena->createRuleCondition(id, child != nullptr ? child->id : 0, condition), ruleTable, ruleCounter);
    generateChild(child, ruleTable, ruleCounter, capacity, arena);
}

std::uint32_t C_ChangingState::memorySize() const { return C_MMgrBase::objectBytes<C_RuleChangingState>(); }

void C_ChangingState::generate(C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity,
                               C_MMgrRules* arena) {
    if (ruleCounter >= capacity) return;
    // The state's event id is the input and the node's own id the output. Kind comes before
    // transition, the reverse of this node's constructor; both are plain 32-bit numbers, so the
    // compiler would not catch a swap.
    store(arena->createRuleChangingState(id, stateEventId, stateKind, transition, geometry), ruleTable, ruleCounter);
}

C_BeforeNode::~C_BeforeNode() {
    deleteChild(earlier);
    deleteChild(later);
}

std::uint32_t C_BeforeNode::memorySize() const {
    return bytesOf(earlier) + bytesOf(later) + C_MMgrBase::objectBytes<C_RuleBefore>();
}

std::uint32_t C_BeforeNode::ruleCount() const { return rulesOf(earlier) + rulesOf(later) + 1; }

void C_BeforeNode::generate(C_Rule** ruleTable, std::uint32_t& ruleCounter, std::uint32_t capacity,
                            C_MMgrRules* arena) {
    if (ruleCounter >= capacity) return;
    // The order of the two ids carries the meaning of the rule: swapping them would reverse which
    // event has to come first.
    store(arena->createRuleBefore(id, earlier != nullptr ? earlier->id : 0, later != nullptr ? later->id : 0, where,
                                  negation, minimum, maximum, geometry),
          ruleTable, ruleCounter);
    generateChild(earlier, ruleTable, ruleCounter, capacity, arena);
    generateChild(later, ruleTable, ruleCounter, capacity, arena);
}
