/*
 * Creates the engine's rules inside one memory block and wires them to their sinks. The factories
 * go through place, which takes the bytes, constructs the rule and subscribes the internal sink;
 * external rules then get the output sink too. The sinks are read when a rule is created, so
 * allocate has to set them before the first factory call.
 */
#include "common/share/rule_engine/rules/rule_arena.h"

#include <new>
#include <utility>

int C_MMgrRules::allocate(C_EventSink* internalSink, C_EventSink* outputSink) {
    // Replacing the sinks later affects new rules only; existing ones keep their subscriptions.
    internalSink_ = internalSink;
    outputSink_ = outputSink;
    return allocate();
}

// The caller passes its own __LINE__, so the arena's message points at the factory that failed and
// not at this template. A null return means nothing was constructed or subscribed.
template <typename T, typename... Args>
T* C_MMgrRules::place(int line, Args&&... args) {
    void* memory = take(objectBytes<T>(), "common/share/rule_engine/rule_arena.cpp", line);
    if (memory == nullptr) return nullptr;
    T* rule = ::new (memory) T(std::forward<Args>(args)...);
    if (internalSink_ != nullptr) (void)rule->subscribe(internalSink_);  // a fresh rule has its places free
    return rule;
}

C_Rule* C_MMgrRules::createRule(std::uint32_t outputId, std::uint32_t inputId) {
    return place<C_Rule>(__LINE__, outputId, inputId);
}

C_RuleCondition* C_MMgrRules::createRuleCondition(std::uint32_t outputId, std::uint32_t inputId,
                                                  C_CondNode* condition) {
    return place<C_RuleCondition>(__LINE__, outputId, inputId, condition);
}

C_RuleOr* C_MMgrRules::createRuleOr(std::uint32_t outputId, std::uint32_t firstInputId, std::uint32_t secondInputId) {
    return place<C_RuleOr>(__LINE__, outputId, firstInputId, secondInputId);
}

C_RuleExternal* C_MMgrRules::createRuleExternal(std::uint32_t outputId, std::uint32_t inputId,
                                                std::uint32_t firstFlag, std::uint32_t secondFlag) {
    C_RuleExternal* rule = place<C_RuleExternal>(__LINE__, outputId, inputId, firstFlag, secondFlag);
    // This is the second subscription, after the internal sink, so an external rule's event can
    // both feed other rules and leave the engine.
    if (rule != nullptr && outputSink_ != nullptr) (void)rule->subscribe(outputSink_);
    return rule;
}

C_RuleChangingState* C_MMgrRules::createRuleChangingState(std::uint32_t outputId, std::uint32_t inputId,
                                                          std::uint32_t stateKind, std::uint32_t transition,
                                                          C_VCDGeometryComponentIfc* geometry) {
    return place<C_RuleChangingState>(__LINE__, outputId, inputId, stateKind, transition, geometry);
}

// The block is checked here as in every other factory.
C_RuleBefore* C_MMgrRules::createRuleBefore(std::uint32_t outputId, std::uint32_t earlierId, std::uint32_t laterId,
                                            C_CondNode* where, std::uint32_t negation, std::uint32_t minimumMs,
                                            std::uint32_t maximumMs, C_VCDGeometryComponentIfc* geometry) {
    return place<C_RuleBefore>(__LINE__, outputId, earlierId, laterId, where, negation, minimumMs, maximumMs,
                               geometry);
}
