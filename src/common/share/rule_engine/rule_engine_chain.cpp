/*
 * Answers requests to configure, connect a sink or enable the engine with false or with no effect,
 * and queries for the geometry and world state with null. The one member it hands out is the
 * wrapper, through ruleEngineOperator. Callers must therefore test each result before they use it.
 */
#include "common/share/rule_engine/rule_engine_chain.h"

#include "common/share/rule_engine/rule_engine_wrapper.h"

// The destructor is defined here, after the wrapper's header is included, where the wrapper's full
// type is known.
C_VCDRuleEngineChain::C_VCDRuleEngineChain() = default;
C_VCDRuleEngineChain::~C_VCDRuleEngineChain() = default;

bool C_VCDRuleEngineChain::valid() const { return false; }
void C_VCDRuleEngineChain::reset() {}
bool C_VCDRuleEngineChain::configure(const std::uint8_t*, std::int32_t) { return false; }
const char* C_VCDRuleEngineChain::lastError() const { return ""; }
bool C_VCDRuleEngineChain::connectSink(C_VCDSink*) { return false; }
void C_VCDRuleEngineChain::disconnectSink(C_VCDSink*) {}
void C_VCDRuleEngineChain::enableRuleEngine(bool) {}
C_VCDGeometryComponentIfc* C_VCDRuleEngineChain::geometryComponent() const { return nullptr; }
void C_VCDRuleEngineChain::processKivData(const std::uint8_t*, std::uint32_t) {}
C_VCDRuleEngineOperator* C_VCDRuleEngineChain::ruleEngineOperator() const { return wrapper_; }
C_VCDWorldState* C_VCDRuleEngineChain::worldState() const { return nullptr; }
