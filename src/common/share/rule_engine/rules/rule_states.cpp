#include "common/share/rule_engine/rules/rule_states.h"

#include "common/foundation/trace_log.h"
#include "common/share/vcd/scene/world_state_ifc.h"

void C_StateObject::evaluate(C_VCDGeometryComponentIfc* geometry) {
    if (geometry == nullptr) return;
    const std::uint32_t n = stateNumber();
    for (C_VCDObjectState* object = geometry->firstObject(); object != nullptr; object = geometry->nextObject(object)) {
        if (!geometry->isObjectCurrent(object)) continue;
        C_EventKIV probe;
        probe.objectId = geometry->objectId(object);
        geometry->setObjectDebouncedState(object, n, holds(&probe), setDelay);
    }
}

void C_StateSimple::evaluate(C_VCDGeometryComponentIfc* geometry) {
    if (geometry == nullptr) return;
    geometry->setDebouncedState(stateNumber(), holds(nullptr), setDelay, clearDelay);
}

void C_CounterState::ProcessCounter(C_VCDGeometryComponentIfc* geometry) {
    if (node == nullptr) {
        if (traceLogEnabled()) traceLogPrintf("ERROR C_CounterExpr::ProcessCounter %u cannot create node\n", counterIndex);
        return;
    }
    node->evaluate(nullptr, nullptr);
    std::uint32_t v = node->value;
    if (node->isInvalid() || node->basicType != kTypeUnsigned) {
        if (traceLogEnabled()) traceLogPrintf("ERROR C_CounterExpr::ProcessCounter %u\n", counterIndex);
        v = 0;
    }
    lastValue = v;
    if (geometry != nullptr) (void)geometry->setCounterValue(counterIndex, v);  // an unknown counter is traced
}
