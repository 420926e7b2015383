#pragma once
// The arenas of a compiled script: the compiler's for conditions, number
// nodes, states, counters and passed-event nodes (the typed create of
// C_MMgrBase), and the rule engine's for rules, whose factories subscribe
// every rule to the engine's internal-event sink and the external rules to
// its output sink as well.

#include <cstdint>

#include "common/share/evtmgr/memory_arena.h"
#include "common/share/rule_engine/rules/rules.h"

class C_MMgrConditionsRE : public C_MMgrConditions {
public:
    using C_MMgrConditions::C_MMgrConditions;
};

class C_MMgrRuleStates : public C_MMgrConditionsRE {
public:
    using C_MMgrConditionsRE::C_MMgrConditionsRE;
};

class C_MMgrRules : public C_MMgrBase {
public:
    using C_MMgrBase::C_MMgrBase;

    using C_MMgrBase::allocate;
    // Keeps the two sinks, then takes the block.
    int allocate(C_EventSink* internalSink, C_EventSink* outputSink);

    // Null (after the message) when the block is missing or full.
    C_Rule* createRule(std::uint32_t outputId, std::uint32_t inputId);
    C_RuleCondition* createRuleCondition(std::uint32_t outputId, std::uint32_t inputId, C_CondNode* condition);
    C_RuleOr* createRuleOr(std::uint32_t outputId, std::uint32_t firstInputId, std::uint32_t secondInputId);
    C_RuleExternal* createRuleExternal(std::uint32_t outputId, std::uint32_t inputId, std::uint32_t firstFlag,
                                       std::uint32_t secondFlag);
    C_RuleChangingState* createRuleChangingState(std::uint32_t outputId, std::uint32_t inputId,
                                                 std::uint32_t stateKind, std::uint32_t transition,
                                                 C_VCDGeometryComponentIfc* geometry);
    C_RuleBefore* createRuleBefore(std::uint32_t outputId, std::uint32_t earlierId, std::uint32_t laterId,
                                   C_CondNode* where, std::uint32_t negation, std::uint32_t minimumMs,
                                   std::uint32_t maximumMs, C_VCDGeometryComponentIfc* geometry);

    C_EventSink* internalSink() const { return internalSink_; }
    C_EventSink* outputSink() const { return outputSink_; }

private:
    template <typename T, typename... Args>
    T* place(int line, Args&&... args);

    C_EventSink* internalSink_ = nullptr;
    C_EventSink* outputSink_ = nullptr;
};
