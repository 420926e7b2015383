/*
 * Drives object states, simple states and counters: each asks its condition or node and hands the
 * answer to the geometry. An object state is asked for each current object, either through a probe
 * event that sets only the id or, once it is ready, through C_FrameCondition's table of leaves.
 * C_StateObject::walk also records its answers in C_StateAnswers, so a later pass told to reuse
 * them can skip the asking.
 */
#include "common/share/rule_engine/rules/rule_states.h"

#include <type_traits>

#include "common/foundation/trace_log.h"
#include "common/share/vcd/scene/world_state_ifc.h"
#include "common/share/vcd/world/world_state.h"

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

const C_VCDObjectState* C_FrameCondition::valueRecord(const C_VCDWorldState& world) {
    // Probes here set only objectId, so a leaf that asks for the event's value sees the default
    // one, which a fresh event supplies.
    return world.getObject(C_EventKIV().value);
}

bool C_FrameCondition::holds(const C_VCDWorldState& world, std::uint32_t id) const {
    return holds(world, world.getObject(id));
}

// Follows leaves_ from entry 0: each answer picks the next entry through ifTrue or ifFalse until
// the index reaches answerTrue, which means true; anything above it means false. For "A and B", a
// false A can jump straight past answerTrue, and B is not asked. The entries must not form a
// cycle, or the loop never ends.
bool C_FrameCondition::holds(const C_VCDWorldState& world, const C_VCDObjectState* object) const {
    // Each leaf's record once: the world state's object lookup asks nothing else.
    const C_VCDObjectState* const records[3] = {nullptr, object, asksValue_ ? valueRecord(world) : nullptr};
    std::uint32_t at = 0;
    for (;;) {
        const Leaf& leaf = leaves_[at];
        const C_VCDObjectState* record = records[static_cast<std::uint32_t>(leaf.record)];
        // Tests rather than a switch: each kind's branch keeps its own
        // history, where one jump through a table would change its target
        // from leaf to leaf.
        bool answer = false;
        if (record == nullptr || leaf.kind == Kind::False) {
            answer = false;
        } else if (leaf.kind == Kind::InsideArea) {
            answer = world.objectInsideArea(leaf.index, record);
        } else if (leaf.kind == Kind::HasClass) {
            answer = world.hasClass(record, leaf.index);
        } else {
            answer = world.hasSubclassInRange(record, leaf.index, leaf.lowest, leaf.highest);
        }
        at = answer ? leaf.ifTrue : leaf.ifFalse;
        if (at >= answerTrue) return at == answerTrue;
    }
}

bool C_StateObject::holdsFor(std::uint32_t id) const {
    C_EventKIV probe;
    probe.objectId = id;
    return holds(&probe);
}

template <typename Geometry>
void C_StateObject::walk(Geometry& geometry, C_StateAnswers& answers, bool reuse) {
    constexpr bool world = std::is_same_v<Geometry, C_VCDWorldState>;
    const std::uint32_t n = stateNumber();
    // Recorded answers count only if this same state wrote them, so this must be worked out before
    // answers.state is overwritten.
    const std::uint32_t recorded = reuse && answers.state == this ? answers.count : 0;
    answers.state = this;
    answers.resting = false;
    // State 3 gives bit 4; a number out of range gives 0, so nothing is counted.
    const std::uint32_t bit = n >= 1 && n <= C_VCDObjectState::debouncedStates ? 1u << (n - 1) : 0;
    bool ahead = false;
    std::uint32_t counted = 0;
    std::uint32_t place = 0;
    for (C_VCDObjectState* object = geometry.firstObject(); object != nullptr; object = geometry.nextObject(object)) {
        if (!geometry.isObjectCurrent(object)) {
            if constexpr (world) {
                // A point later than now keeps the pass from resting. The signed 32-bit difference
                // survives a clock wrap: 5 - 0xFFFFFFFB is 10, so that point is not ahead.
                ahead = ahead || static_cast<std::int32_t>(geometry.currentTime() - object->lastPointTime()) < 0;
            }
            continue;
        }
        const std::uint32_t id = geometry.objectId(object);
        bool on;
        // A recorded answer serves only the same id at the same place among the current objects;
        // id 5 answered on is stored as 5 << 1 | 1 = 11. Where the ids differ, the condition is
        // asked afresh.
        if (place < recorded && answers.places[place] >> 1 == id) {
            on = (answers.places[place] & 1) != 0;
        } else {
            if constexpr (world) {
                // The walk's record is the one its id finds: a record keeps
                // the id it was created under, and ids are unique.
                on = answers.frame.ready() ? answers.frame.holds(geometry, object) : holdsFor(id);
            } else {
                on = holdsFor(id);
            }
            if (place < C_StateAnswers::capacity) answers.places[place] = std::uint64_t{id} << 1 | (on ? 1u : 0u);
        }
        ++place;
        // Reused answers are passed on as well, with the delay, on each pass.
        geometry.setObjectDebouncedState(object, n, on, setDelay);
        // Counted: on, and the output is on now (else the delay held it).
        if constexpr (world) counted += on && (object->alarmWord & bit) != 0 ? 1 : 0;
    }
    answers.count = place < C_StateAnswers::capacity ? place : C_StateAnswers::capacity;
    if constexpr (world) {
        // Past the recorded places a pass asks the condition again.
        answers.resting = answers.mayRest && !ahead && place <= C_StateAnswers::capacity;
        answers.stamp = geometry.objectsStamp();
        answers.counted = counted;
    }
}

template void C_StateObject::walk(C_VCDGeometryComponentIfc&, C_StateAnswers&, bool);
template void C_StateObject::walk(C_VCDWorldState&, C_StateAnswers&, bool);

void C_StateSimple::evaluate(C_VCDGeometryComponentIfc* geometry) {
    if (geometry == nullptr) return;
    geometry->setDebouncedState(stateNumber(), holds(nullptr), setDelay, clearDelay);
}

// Stores the node's value, or 0 when it is invalid or not unsigned. lastValue is updated even
// without a geometry, while a missing node leaves it as it was.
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
