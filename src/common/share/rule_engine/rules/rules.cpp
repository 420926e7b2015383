/*
 * Handles events by comparing their type with a rule's input ids and, when the rule's test passes,
 * sending them on under the output id. The simpler rules pass the received event itself through
 * emit, so listeners get the same object with its type swapped for the duration of the send. The
 * changing-state rule first asks the world state for the state's value. The before rule instead
 * keeps copies of earlier events in a ring, pairs them with a later event and sends an event built
 * on the stack.
 */
#include "common/share/rule_engine/rules/rules.h"

#include "common/foundation/trace_log.h"
#include "common/share/vcd/scene/world_state_ifc.h"

namespace {

// Widened before multiplying, so a long gap in milliseconds cannot wrap and is compared at its
// true size with a 32-bit time difference.
std::uint64_t ticksOf(std::uint32_t ms) { return static_cast<std::uint64_t>(ms) * kTicksPerMillisecond; }

}  // namespace

void C_Rule::emit(C_Event* event) {
    const std::uint32_t received = event->type;
    event->type = outputId;
    send(event);
    // A sink that kept the pointer rather than a copy would read the input id again from here on.
    event->type = received;
}

void C_Rule::process(C_Event* event) {
    if (event->type == inputId_) emit(event);
}

void C_Rule::print() const {
    if (traceLogEnabled()) traceLogPrintf("EventID: %#6x := EventID: %#6x (C_Rule)\n", outputId, inputId_);
}

void C_RuleCondition::process(C_Event* event) {
    if (event->type != inputId_) return;
    if (condition == nullptr || condition->evaluate(event, nullptr) != 0) emit(event);
}

void C_RuleCondition::print() const {
    if (traceLogEnabled()) traceLogPrintf("EventID: %#6x := EventID: %#6x (C_RuleCondition)\n", outputId, inputId_);
}

void C_RuleExternal::process(C_Event* event) {
    if (event->type != inputId_) return;
    event->flags = flags;
    emit(event);
}

void C_RuleExternal::print() const {
    if (traceLogEnabled()) {
        traceLogPrintf("\nExt(%d) EventID: %#6x := EventID: %#6x (C_RuleExternal)\n", static_cast<int>(flags), outputId,
                       inputId_);
    }
}

void C_RuleOr::process(C_Event* event) {
    // One test for both ids, so an event is emitted once even when the two inputs are the same.
    if (event->type == inputId_ || event->type == secondInputId) emit(event);
}

void C_RuleOr::print() const {
    if (traceLogEnabled()) {
        traceLogPrintf("EventID: %#6x := EventID: %#6x Or EventID: %#6x (C_RuleOr)\n", outputId, inputId_,
                       secondInputId);
    }
}

void C_RuleChangingState::process(C_Event* event) {
    if (event->type != inputId_) return;
    // Needs no world state, so it works with a null geometry and with whatever state kind was
    // given.
    if (transition == kTransitionAny) {
        emit(event);
        return;
    }
    if (geometry == nullptr) return;
    // Both event bases have zero low 16 bits, so 0x800003 and 0x810003 both give state 3;
    // stateKind decides which table is asked.
    const std::uint32_t n = inputId_ & 0xFFFF;
    bool value = false;
    if (stateKind == kStateKindObject) {
        if (!isKivEvent(*event)) return;
        const C_VCDObjectState* object = geometry->getObject(static_cast<C_EventKIV*>(event)->objectId);
        if (object == nullptr) return;
        value = geometry->objectDebouncedState(object, n);
    } else if (stateKind == kStateKindSimple) {
        value = geometry->debouncedState(n);
    } else {
        return;
    }
    if ((value && transition == kTransitionToSet) || (!value && transition == kTransitionToClear)) emit(event);
}

void C_RuleChangingState::print() const {
    if (traceLogEnabled()) {
        traceLogPrintf("EventID: %#6x := EventID: %#6x (C_RuleChangingState)\n", outputId, inputId_);
    }
}

bool C_RuleBefore::inWindow(std::uint32_t earlierTime, std::uint32_t laterTime) const {
    if (minimum == 0 && maximum == 0) return true;
    // Unsigned: an earlier time that lies after the later one wraps to a huge difference. With a
    // window of 1000 to 5000 ms, a gap of 3000 ms passes and one of 6000 ms does not.
    const std::uint32_t d = laterTime - earlierTime;
    if (d < ticksOf(minimum)) return false;
    return maximum == 0 || d <= ticksOf(maximum);
}

void C_RuleBefore::PushEvent(const C_Event& event) {
    while (!ring.tryPush(event)) {
        C_RuleEventRing::Node* oldest = ring.oldest();
        if (oldest == nullptr) return;  // larger than the whole ring
        if (inWindow(oldest->event()->time, event.time) && traceLogEnabled()) {
            traceLogPrintf("warning C_RuleBefore::PushEvent : ring buffer of rule %d is full and  event % is deleted\n",
                           static_cast<int>(outputId), static_cast<int>(oldest->event()->type));
        }
        ring.dropOldest();
    }
}

void C_RuleBefore::process(C_Event* event) {
    if (event->type != inputId_ && event->type != laterId) return;
    if (geometry != nullptr) {
        const std::uint32_t now = geometry->currentTime();
        while (C_RuleEventRing::Node* oldest = ring.oldest()) {
            const std::uint32_t age = now - oldest->event()->time;
            // The age wraps when the clock went back: stored at 1000, now 900, gives 4294967196,
            // above kBackwardTimeJump, so the event goes. With maximum 0 nothing else expires. The
            // walk stops at the first event that may stay.
            if (age <= kBackwardTimeJump && (maximum == 0 || age <= ticksOf(maximum))) break;
            ring.dropOldest();
        }
    }
    if (event->type == laterId) {
        C_Event* match = nullptr;
        for (C_RuleEventRing::Node* node = ring.newest(); node != nullptr; node = node->older) {
            C_Event* earlier = node->event();
            // Goes on instead of stopping: the newest event may be closer than the minimum while
            // an older one fits.
            if (!inWindow(earlier->time, event->time)) continue;
            if (where != nullptr && where->evaluate(earlier, event) == 0) continue;
            match = earlier;
            break;
        }
        const bool laterIsKiv = isKivEvent(*event);
        if (negation != 0 && match == nullptr && laterIsKiv) {
            C_EventKIV out(*static_cast<C_EventKIV*>(event));
            out.flags = 0;
            out.type = outputId;
            out.objectFlags = 0;
            out.classMask = 0;
            send(&out);
        } else if (negation == 0 && match != nullptr && laterIsKiv && isKivEvent(*match)) {
            const auto* later = static_cast<const C_EventKIV*>(event);
            const auto* earlier = static_cast<const C_EventKIV*>(match);
            C_EventKIV out;
            out.flags = 0;
            out.type = outputId;
            out.time = later->time;
            out.startTime = earlier->startTime;
            out.objectId = later->objectId;
            out.value = later->value;
            for (int i = 0; i < 4; ++i) out.box[i] = earlier->box[i];
            send(&out);
        }
    }
    // Stored last, so that when both ids are equal an event cannot pair with itself, and no drop
    // in the ring happens while match is in use.
    if (event->type == inputId_) PushEvent(*event);
}

void C_RuleBefore::print() const {
    if (traceLogEnabled()) {
        traceLogPrintf("EventID: %#6x := EventID: %#6x neg(%d) Before( %d, %d ) EventID: %#6x\n", outputId, inputId_,
                       static_cast<int>(negation), static_cast<int>(minimum), static_cast<int>(maximum), laterId);
    }
}
