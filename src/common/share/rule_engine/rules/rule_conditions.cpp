/*
 * Evaluates the conditions and numbers of a rule against the current world state, reached through
 * a geometry pointer that may be null. Object tests first evaluate a number node to get an id,
 * look up its record and then query it. Trigger and passed-event nodes also keep state between
 * calls and compare times in ticks against a window checked by C_TimeWindow. C_FrameCondition
 * flattens suitable condition trees into a list of leaves with jump targets, so a frame's objects
 * can be tested without walking the tree.
 */
#include "common/share/rule_engine/rules/rule_conditions.h"

#include <bit>
#include <typeinfo>

#include "common/foundation/trace_log.h"
#include "common/share/rule_engine/rules/rule_states.h"
#include "common/share/vcd/scene/world_state_ifc.h"
#include "common/share/vcd/world/world_state.h"

namespace {

int answer(bool b) { return b ? 1 : 0; }

// A box of at least one pixel that is not the all-zero box of an object
// whose record carried none.
bool hasBox(const C_VCDGeometryComponentIfc& g, const C_VCDObjectState* o) {
    const std::int32_t l = g.boxLeft(o), t = g.boxTop(o), r = g.boxRight(o), b = g.boxBottom(o);
    if (l == 0 && t == 0 && r == 0 && b == 0) return false;
    // Edges are inclusive: 5, 5, 5, 5 is a box of one pixel, while a right edge of 4 with a left
    // edge of 5 is none.
    return r >= l && b >= t;
}

// A face whose owner is the object.
bool hasFace(const C_VCDGeometryComponentIfc& g, const C_VCDObjectState* o) {
    for (const C_VCDObjectState* f = g.firstFace(); f != nullptr; f = g.nextFace(f)) {
        if (f->relatedId == o->id) return true;
    }
    return false;
}

bool isSymbol(std::uint32_t type) { return type == kTypeSymbolicMax || type == kTypeSymbolicMin; }

// Seconds of a bound for the range check; false for a type a time cannot
// have or a negative value.
[[nodiscard]] bool boundSeconds(const C_TypedNumber& n, double& seconds) {
    switch (n.type) {
    case kTypeUnsigned:
        seconds = n.bits;
        return true;
    case kTypeSigned:
        seconds = n.asSigned();
        return seconds >= 0;
    case kTypeFloat:
        seconds = n.asFloat();
        return seconds >= 0;  // false for NaN too
    case kTypeSymbolicMax:
    case kTypeSymbolicMin:
        // A symbolic bound has no number of its own. 0 lets it pass the range check, and
        // C_TimeWindow exempts a symbolic upper bound from the comparison with the lower one.
        seconds = 0;
        return true;
    default:
        return false;
    }
}

}  // namespace

int C_DetectedMotion::evaluate(C_Event*, C_Event*) {
    return answer(geometry != nullptr && geometry->motionLevel(index) != 0);
}

int C_DetectedFlow::evaluate(C_Event*, C_Event*) {
    return answer(geometry != nullptr && geometry->flowLevel(index) != 0);
}

int C_EstimatedCrowdDensity::evaluate(C_Event*, C_Event*) {
    return answer(geometry != nullptr && geometry->crowdAlarm(index) != 0);
}

int C_SimpleStateExpr::evaluate(C_Event*, C_Event*) {
    return answer(geometry != nullptr && geometry->debouncedState(index));
}

int C_TamperState::evaluate(C_Event*, C_Event*) { return answer(geometry != nullptr && geometry->alarmFlag(index)); }

// Evaluating the object node stores its result in that node, so the id is valid only for the
// events just passed in. Null means no geometry, no object node, an invalid number or an id
// without a record; callers treat them alike.
const C_VCDObjectState* C_ObjectExpr::namedRecord(C_Event* first, C_Event* second) {
    if (geometry == nullptr || object == nullptr) return nullptr;
    evaluateNumber(object, first, second);
    if (object->isInvalid()) return nullptr;
    return geometry->getObject(object->value);
}

int C_ObjectExpr::evaluate(C_Event* first, C_Event* second) {
    const C_VCDObjectState* record = namedRecord(first, second);
    // test runs only with a record in hand, which implies a geometry, so the test overrides use
    // both unchecked.
    return answer(record != nullptr && test(record));
}

// Gives the same answer as the base class with the test below, without the virtual call. A change
// to one must be made to the other.
int C_InsideArea::evaluate(C_Event* first, C_Event* second) {
    const C_VCDObjectState* record = namedRecord(first, second);
    return answer(record != nullptr && geometry->objectInsideArea(index, record));
}

bool C_InsideArea::test(const C_VCDObjectState* r) const { return geometry->objectInsideArea(index, r); }
bool C_Loitering::test(const C_VCDObjectState* r) const { return geometry->isLoitering(index, r); }
bool C_Group::test(const C_VCDObjectState* r) const { return geometry->isInGroup(index, r); }
// The world state numbers its colour detectors from 0 in this query.
bool C_SimilarToColor::test(const C_VCDObjectState* r) const {
    // Index 1 asks detector 0. Index 0 has no detector and is refused before the subtraction could
    // wrap.
    return index >= 1 && geometry->isSimilarToColour(index - 1, r);
}
bool C_ObjectStateExpr::test(const C_VCDObjectState* r) const { return geometry->objectDebouncedState(r, index); }
bool C_HasClassExpr::test(const C_VCDObjectState* r) const { return geometry->hasClass(r, index); }
bool C_HadClassExpr::test(const C_VCDObjectState* r) const { return geometry->hadClass(r, index); }
bool C_HasSubclassRangeExpr::test(const C_VCDObjectState* r) const {
    return geometry->hasSubclassInRange(r, index, lowest, highest);
}

bool C_HasAttributeExpr::test(const C_VCDObjectState* r) const {
    const C_VCDGeometryComponentIfc& g = *geometry;
    switch (index) {
    case 0:
        return g.hasDirection(r);
    case 1:
        return g.hasVelocity(r);
    case 2:
        return hasBox(g, r);
    case 4:
        return g.hasViewedAreaSecond(r);
    case 5:
        return g.hasViewedAreaFirst(r);
    case 6:
        return hasFace(g, r);
    case 7:
    case 8:
        return g.hasGlobalPosition(r);
    case 3:
    case 11:
    // These need nothing beyond the record itself, which is known to exist here.
    case 13:
    case 14:
        return true;
    default:  // 9, 10, 12 and unknown ids
        return false;
    }
}

// The value type is fixed at construction so that the surrounding expression can be typed before
// any event arrives. An unknown attribute leaves the node invalid for good, since evaluate returns
// early on that type.
C_AttributeNode::C_AttributeNode(std::uint32_t attribute, C_VCDGeometryComponentIfc* geometry, C_NumNode* object)
    : geometry(geometry), attribute(attribute), object(object) {
    basicType = attributeBasicType(attribute);
    if (basicType == kTypeInvalid) {
        invalid = 1;
        if (traceLogEnabled()) traceLogPrintf("AttributeNode\t: unknown attribute type\n");
    }
}

void C_AttributeNode::evaluate(C_Event* first, C_Event* second) {
    // Set first and cleared only at the end, so each early return leaves the node invalid. The
    // value from an earlier call may still be there, so readers must check invalid before using
    // it.
    invalid = 1;
    if (basicType == kTypeInvalid || geometry == nullptr || object == nullptr) return;
    evaluateNumber(object, first, second);
    if (object->isInvalid()) return;
    const C_VCDObjectState* r = geometry->getObject(object->value);
    if (r == nullptr) return;
    const C_VCDGeometryComponentIfc& g = *geometry;
    float v = 0;
    switch (attribute) {
    case 0:
        if (!g.hasDirection(r)) return;
        v = g.direction(r);
        break;
    case 1:
        if (!g.hasVelocity(r)) return;
        v = g.speed(r);
        break;
    case 2:
        if (!hasBox(g, r)) return;
        v = g.aspectRatio(r);
        break;
    case 3:
        v = g.objectHeight(r);
        break;
    case 4:
        v = g.viewedAreaSecond(r);
        break;
    case 5:
        v = g.viewedAreaFirst(r);
        break;
    case 7:
        if (!g.hasGlobalPosition(r)) return;
        v = g.globalPositionX(r);
        break;
    case 8:
        if (!g.hasGlobalPosition(r)) return;
        v = g.globalPositionY(r);
        break;
    case 9:
        v = g.boxArea(r);
        break;
    case 10:
        if (!g.hasClass(r, 0xFFFFFFFFu)) return;
        v = g.classConfidence(r);
        break;
    case 11:
        v = g.relativeArea(r);
        break;
    case 13:
        v = g.relativeHeight(r);
        break;
    case 14:
        v = g.relativeWidth(r);
        break;
    default:
        return;
    }
    // The number is stored as the bit pattern of a float, not converted: 1.0 becomes 0x3F800000.
    // basicType tells readers how to interpret it.
    value = std::bit_cast<std::uint32_t>(v);
    invalid = 0;
}

C_CounterExpr::C_CounterExpr(std::uint32_t index, C_VCDGeometryComponentIfc* geometry)
    : C_StateExpr(geometry), index(index) {
    basicType = kTypeUnsigned;
}

void C_CounterExpr::evaluate(C_Event*, C_Event*) {
    // Without a geometry the count is a valid 0, unlike an attribute, which becomes invalid. A
    // comparison with 0 therefore holds. The three object counts below follow the same rule.
    value = geometry != nullptr ? geometry->counterValue(index) : 0;
    invalid = 0;
}

C_ObjectsInArea::C_ObjectsInArea(std::uint32_t index, C_VCDGeometryComponentIfc* geometry)
    : C_StateExpr(geometry), index(index) {
    basicType = kTypeUnsigned;
}

void C_ObjectsInArea::evaluate(C_Event*, C_Event*) {
    value = geometry != nullptr ? geometry->objectsInArea(index) : 0;
    invalid = 0;
}

C_ObjectsInState::C_ObjectsInState(std::uint32_t index, C_VCDGeometryComponentIfc* geometry)
    : C_StateExpr(geometry), index(index) {
    basicType = kTypeUnsigned;
}

void C_ObjectsInState::evaluate(C_Event*, C_Event*) {
    value = geometry != nullptr ? geometry->objectsInState(index) : 0;
    invalid = 0;
}

C_ObjectsOnScreen::C_ObjectsOnScreen(C_VCDGeometryComponentIfc* geometry) : C_StateExpr(geometry) {
    basicType = kTypeUnsigned;
}

void C_ObjectsOnScreen::evaluate(C_Event*, C_Event*) {
    value = geometry != nullptr ? geometry->objectsOnScreen() : 0;
    invalid = 0;
}

C_TimeWindow::C_TimeWindow(const C_TypedRange& range) : lower(range.lower), upper(range.upper) {
    double low = 0, high = 0;
    // An upper bound of 0 means no limit, so 3 to 0 seconds is valid and reads as at least 3.
    // Otherwise the bounds must be in order, with the upper one below maxSeconds: 2 to 5 passes, 5
    // to 2 does not.
    valid = boundSeconds(lower, low) && boundSeconds(upper, high) && low < maxSeconds &&
            (isSymbol(upper.type) || high == 0 || (low <= high && high < maxSeconds));
    // The bounds of an invalid window stay in their original unit, so users must test valid before
    // comparing them with ticks.
    if (!valid) return;
    scaleNumber(lower, kTypeUnsigned, ticksPerSecond);
    scaleNumber(upper, kTypeUnsigned, ticksPerSecond);
}

C_TriggerNode::C_TriggerNode(C_CondNode* condition, C_VCDGeometryComponentIfc* geometry, const C_TypedRange& range)
    : C_UnaryCondNode(condition), geometry(geometry) {
    const C_TimeWindow window(range);
    lower = window.lower;
    upper = window.upper;
    valid = window.valid ? 1 : 0;
}

// True once the condition has held for the lower bound; after it ends, the result lasts for the
// upper minus the lower bound. With bounds of 200 and 500 ticks and a condition true from 1000 to
// 1300, evaluated every 100 ticks, the result is true from 1200 to 1600. Each call advances this
// state, so extra or skipped calls can change later results.
int C_TriggerNode::evaluate(C_Event* first, C_Event* second) {
    if (valid == 0) {
        if (traceLogEnabled()) traceLogPrintf("C_TriggerNode: unhandled\treturn type (values out of range)!\n");
        return 0;
    }
    const std::uint32_t now = geometry != nullptr ? geometry->currentTime() : 0;
    const bool c = operand != nullptr && operand->evaluate(first, second) != 0;
    if (c) {
        if (lastResult != 0) {
            running = 1;
            // Moving the start keeps the elapsed time at exactly the lower bound while the
            // condition holds, so a long-lasting condition never exceeds the upper one. Unsigned
            // wrap is harmless, as the same arithmetic is undone below.
            startTime = now - lower.bits;
        } else if (lastCondition == 0) {
            // Only a fresh rise starts the clock; a condition still waiting for the lower bound
            // keeps its earlier start.
            running = 1;
            startTime = now;
        }
    }
    lastCondition = c ? 1 : 0;
    const std::uint32_t d = now - startTime;
    // Once the condition is gone, only a result that was true last time can continue. A condition
    // that ended too early therefore does not become true later. An upper bound of 0 puts no end
    // to the result.
    const bool result = running != 0 && (c || lastResult != 0) && lower.bits <= d && (upper.bits == 0 || d <= upper.bits);
    lastResult = result ? 1 : 0;
    return answer(result);
}

C_PassedEventNode::C_PassedEventNode(std::uint32_t eventId, C_VCDGeometryComponentIfc* geometry,
                                     const C_TypedRange& range)
    : C_Rule(eventId, eventId), eventId(eventId), geometry(geometry) {
    const C_TimeWindow window(range);
    lower = window.lower;
    upper = window.upper;
    valid = window.valid ? 1 : 0;
}

void C_PassedEventNode::process(C_Event* event) {
    // The event is stored for later evaluation and not passed on from here.
    if (event->type == eventId) PushEvent(*event);
}

void C_PassedEventNode::PushEvent(const C_Event& event) {
    // Each pass removes one old event, and several may have to go for one new one. The loop ends
    // when the event fits or the ring is empty.
    while (!ring.tryPush(event)) {
        C_RuleEventRing::Node* oldest = ring.oldest();
        if (oldest == nullptr) return;  // larger than the whole ring
        const std::uint32_t now = geometry != nullptr ? geometry->currentTime() : event.time;
        // Decides only whether the loss is traced: an event already older than the window could
        // not have matched any more. The event is dropped either way.
        const bool couldMatch = valid == 0 || upper.bits == 0 || now - oldest->event()->time <= upper.bits;
        if (couldMatch && traceLogEnabled()) {
            traceLogPrintf(
                "warning C_PassedEventNode::PushEvent : ring buffer of rule %d is full and  event % is deleted\n",
                static_cast<int>(eventId), static_cast<int>(oldest->event()->type));
        }
        ring.dropOldest();
    }
}

int C_PassedEventNode::evaluate(C_Event* first, C_Event*) {
    if (valid == 0) {
        if (traceLogEnabled()) traceLogPrintf("PassedEventNode: unhandled\treturn type (values out of range)!\n");
        return 0;
    }
    const std::uint32_t now = geometry != nullptr ? geometry->currentTime() : 0;
    while (C_RuleEventRing::Node* oldest = ring.oldest()) {
        const std::uint32_t age = now - oldest->event()->time;
        // Ages are unsigned, so an event stamped after now looks very old: time 300 at now 100
        // gives 4294967096. The jump limit drops such events even when the window has no upper
        // bound. Stopping at the first event that stays assumes the ring is in time order.
        if (age <= kBackwardTimeJump && (upper.bits == 0 || age <= upper.bits)) break;
        ring.dropOldest();
    }
    const C_EventKIV* subject =
        first != nullptr && first->isA(C_EventKIV_className) ? static_cast<const C_EventKIV*>(first) : nullptr;
    for (C_RuleEventRing::Node* node = ring.newest(); node != nullptr; node = node->older) {
        const C_Event* stored = node->event();
        // When the current event concerns an object, only stored events of that same object count.
        // Otherwise any stored event may match.
        if (subject != nullptr) {
            if (!stored->isA(C_EventKIV_className)) continue;
            if (static_cast<const C_EventKIV*>(stored)->objectId != subject->objectId) continue;
        }
        const std::uint32_t d = now - stored->time;
        // An event younger than the lower bound does not end the search. With a window of 2 to 5
        // seconds, one from 1 second ago is passed over and one from 3 seconds ago matches.
        if (d >= lower.bits && (upper.bits == 0 || d <= upper.bits)) return 1;
    }
    return 0;
}

// Asks about the tree's shape alone: without a world, leafCount skips the check that the leaves
// belong to it.
bool conditionHoldsForTheFrame(const C_CondNode* node) { return C_FrameCondition::leafCount(node, nullptr) >= 0; }

bool C_FrameCondition::build(const C_CondNode* node, const C_VCDWorldState* world) {
    count_ = 0;
    asksValue_ = false;
    const int leaves = world != nullptr ? leafCount(node, world) : -1;
    // The size is settled before anything is written, because add stores leaves without a bounds
    // check. On failure the list stays empty.
    if (leaves < 1 || leaves > static_cast<int>(capacity)) return false;
    add(node, answerTrue, answerFalse);
    return true;
}

// Returns the leaves a tree needs, or -1 if any part of it cannot be flattened. Types are compared
// exactly, since a derived class could answer differently from the kind it would be stored as. A
// node type accepted here must also be handled by add.
int C_FrameCondition::leafCount(const C_CondNode* node, const C_VCDWorldState* world) {
    if (node == nullptr) return 1;  // a missing operand answers as a false leaf
    const std::type_info& type = typeid(*node);
    if (type == typeid(C_AndCondNode) || type == typeid(C_OrCondNode)) {
        const auto* binary = static_cast<const C_BinaryCondNode<C_CondNode>*>(node);
        const int left = leafCount(binary->left, world);
        const int right = leafCount(binary->right, world);
        return left < 0 || right < 0 ? -1 : left + right;
    }
    if (type == typeid(C_NotCondNode)) return leafCount(static_cast<const C_NotCondNode*>(node)->operand, world);
    if (type == typeid(C_InsideArea) || type == typeid(C_HasClassExpr) || type == typeid(C_HasSubclassRangeExpr)) {
        const auto* leaf = static_cast<const C_ObjectExpr*>(node);
        // The cast turns the world into its geometry interface, so both sides compare as the same
        // pointer type. A leaf bound to another world would otherwise be answered from the wrong
        // one.
        if (world != nullptr && leaf->geometry != nullptr &&
            leaf->geometry != static_cast<const C_VCDGeometryComponentIfc*>(world))
            return -1;
        // The object id must come straight from an event attribute; a computed number has no
        // counterpart in a leaf's record field.
        if (leaf->object != nullptr && typeid(*leaf->object) != typeid(C_EventAttributeNode)) return -1;
        return 1;
    }
    return -1;
}

// The leaves of node, asked from count_ on: a true answer of the subtree
// goes on at ifTrue, a false one at ifFalse.
void C_FrameCondition::add(const C_CondNode* node, std::uint8_t ifTrue, std::uint8_t ifFalse) {
    if (node != nullptr) {
        const std::type_info& type = typeid(*node);
        if (type == typeid(C_AndCondNode) || type == typeid(C_OrCondNode)) {
            const auto* binary = static_cast<const C_BinaryCondNode<C_CondNode>*>(node);
            // The right operand's leaves follow the left one's.
            const auto right = static_cast<std::uint8_t>(count_ + leafCount(binary->left, nullptr));
            if (type == typeid(C_AndCondNode)) {
                // The first operand's deciding answer skips the second. For a && (b || c) the
                // leaves are a, b, c at 0, 1, 2: a goes on to 1 when true and ends false
                // otherwise, b ends true or goes on to 2, and c ends either way.
                add(binary->left, right, ifFalse);
            } else {
                add(binary->left, ifTrue, right);
            }
            add(binary->right, ifTrue, ifFalse);
            return;
        }
        if (type == typeid(C_NotCondNode)) {
            // A negation needs no leaf of its own; swapping the two targets inverts the operand's
            // answer.
            add(static_cast<const C_NotCondNode*>(node)->operand, ifFalse, ifTrue);
            return;
        }
    }
    Leaf& leaf = leaves_[count_++];
    leaf = Leaf{};
    leaf.ifTrue = ifTrue;
    leaf.ifFalse = ifFalse;
    if (node == nullptr) return;  // Kind::False
    const std::type_info& type = typeid(*node);
    const auto* expr = static_cast<const C_ObjectExpr*>(node);
    // The last case needs no test of its own because leafCount has already refused other types.
    leaf.kind = type == typeid(C_InsideArea)     ? Kind::InsideArea
                : type == typeid(C_HasClassExpr) ? Kind::HasClass
                                                 : Kind::HasSubclassRange;
    leaf.index = expr->index;
    if (leaf.kind == Kind::HasSubclassRange) {
        const auto* range = static_cast<const C_HasSubclassRangeExpr*>(node);
        leaf.lowest = range->lowest;
        leaf.highest = range->highest;
    }
    // The record namedRecord finds: none without geometry or object node,
    // or for an attribute the probe event does not give.
    if (expr->geometry == nullptr || expr->object == nullptr) return;
    const auto* attribute = static_cast<const C_EventAttributeNode*>(expr->object);
    // The leaf stays in the list with its default record, so the jump targets computed for its
    // neighbours remain right.
    if (attribute->reference != 1) return;
    if (attribute->attribute == 0) leaf.record = Record::ProbeId;
    if (attribute->attribute == 1) leaf.record = Record::ProbeValue;
    // One leaf that looks its object up by the probe's value is enough to set this for the whole
    // condition; build clears it first.
    if (leaf.record == Record::ProbeValue) asksValue_ = true;
}
