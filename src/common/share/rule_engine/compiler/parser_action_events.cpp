// The compiler's event, state, condition and counter actions.

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "common/foundation/trace_log.h"
#include "common/share/rule_engine/compiler/parser_action_re.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "common/share/rule_engine/rules/rule_conditions.h"
#include "common/share/vcd/scene/world_state_ifc.h"

namespace {

constexpr const char* kSource = "common/share/rule_engine/parser_action_events.cpp";

void logText(const char* text) {
    if (traceLogEnabled()) traceLogPuts(text);
}

// The parser carries action results as void*, so a node is first converted to one of these three
// base types and later cast back to that same type by asCondition, asNumber or asEvent. A value
// stored as one base and read back as another would be a wrong pointer.
void* asValue(C_CondNode* node) { return static_cast<void*>(node); }
void* asValue(C_NumNode* node) { return static_cast<void*>(node); }
void* asValue(C_Node* node) { return static_cast<void*>(node); }
C_CondNode* asCondition(void* value) { return static_cast<C_CondNode*>(value); }
C_NumNode* asNumber(void* value) { return static_cast<C_NumNode*>(value); }
C_Node* asEvent(void* value) { return static_cast<C_Node*>(value); }

// An open bound becomes a symbolic type without a number of its own. A kind not listed gives a
// default C_TypedNumber. Unsigned input is cut to 32 bits, while a negative one keeps its sign, so
// -5 becomes a signed value and 5 an unsigned one.
C_TypedNumber typedNumber(const ParserNumber& n) {
    switch (n.kind) {
    case ParserNumber::kUnsigned: return C_TypedNumber::ofUnsigned(static_cast<std::uint32_t>(n.integer));
    case ParserNumber::kNegative: return C_TypedNumber::ofSigned(n.integer);
    case ParserNumber::kReal: return C_TypedNumber::ofFloat(n.real);
    case ParserNumber::kOpenHigh: return C_TypedNumber::symbol(kTypeSymbolicMax);
    case ParserNumber::kOpenLow: return C_TypedNumber::symbol(kTypeSymbolicMin);
    default: return C_TypedNumber{};
    }
}

bool isSymbol(std::uint32_t type) { return type == kTypeSymbolicMax || type == kTypeSymbolicMin; }

// Callers rule out open bounds with isSymbol first: the default branch would read a symbol's bits
// as a float. Going through double lets bounds of different kinds be compared without wrapping, as
// in -1 against 4000000000.
double numericValue(const C_TypedNumber& n) {
    switch (n.type) {
    case kTypeUnsigned: return static_cast<double>(n.bits);
    case kTypeSigned: return static_cast<double>(n.asSigned());
    default: return static_cast<double>(n.asFloat());
    }
}

// Operand types meet when their promotion has a kind: an object id meets
// only an object id. An operand without a type has had its error already.
bool compatible(std::uint32_t a, std::uint32_t b) {
    if (a == kTypeInvalid || b == kTypeInvalid) return true;
    return promoteValueKinds(static_cast<int>(a), static_cast<int>(b)) != 0;
}

// The attribute values' presence flags.
void raiseAttributeFlags(C_KivTypes::Flags& f, int property) {
    // Flags are raised here and not cleared, so the needs of several expressions add up. Of the
    // properties 0 to 14 that CreateAttributeExpr accepts, 0, 2, 9, 13 and 14 raise nothing.
    switch (property) {
    case 1: case 12: f.velocityData = 1; break;
    case 3: case 4: case 5: case 11: f.areaData = 1; break;
    case 7: case 8: case 10: f.faceData = 1; break;
    case 6: f.hsvHistogramm = 1; break;
    default: break;
    }
}

}  // namespace

// Actions run with building_ false to count and with building_ true to build. Counting adds the
// size of T to arenaBytes_ and returns null; building constructs T in stateArena_. An action must
// therefore name the same node types in both passes, or the counted size no longer matches what is
// built.
template <typename T, typename... Args>
T* C_ParserActionRE::makeNode(Args&&... args) {
    if (!building_) {
        arenaBytes_ += C_MMgrBase::objectBytes<T>();
        return nullptr;
    }
    // Counting calls often pass no arguments, as in makeNode<C_TriggerNode>(). This test lets them
    // compile for a type that has no such constructor; the branch that returns null is then the
    // one compiled in.
    if constexpr (std::is_constructible_v<T, Args&&...>) {
        T* node = stateArena_ != nullptr ? stateArena_->create<T>(std::forward<Args>(args)...) : nullptr;
        if (node == nullptr) noteOutOfMemory(__LINE__);
        return node;
    } else {
        return nullptr;
    }
}

// The trace line depends on tracing being enabled, but reportOutOfMemory runs either way, so the
// failure reaches the compiler's state even with the log off.
void C_ParserActionRE::noteOutOfMemory(int line) {
    if (traceLogEnabled()) traceLogPrintf("memory allocation error in file %s and line %d\n", kSource, line);
    reportOutOfMemory();
}

// The node made over a and b, or (when it could not be made) a and b
// deleted and null.
C_Node* C_ParserActionRE::addNode(C_Node* node, C_Node* a, C_Node* b) {
    // A node that was made has taken over a and b. When it was not made nobody else holds them, so
    // they are deleted here and the caller must not use them again. Leaf events pass null, having
    // no children to lose.
    if (node != nullptr) return node;
    deleteOperatorTree(a);
    deleteOperatorTree(b);
    noteOutOfMemory(__LINE__);
    return nullptr;
}

void C_ParserActionRE::addRule(C_Node* root) {
    // A null root was already reported by addNode, so it is dropped without a second message.
    if (root == nullptr) return;
    // The table takes over the root it stores. One that finds no room is deleted together with its
    // children, since nothing else would free it. While building, ruleCount_ is the index of the
    // next free slot.
    if (ruleTable_ == nullptr || ruleCount_ >= ruleCapacity_) {
        deleteOperatorTree(root);
        noteOutOfMemory(__LINE__);
        return;
    }
    ruleTable_[ruleCount_++] = root;
}

// Definitions.

void* C_ParserActionRE::CreateEvent(int kind, int id, void* expression, int external) {
    if (!building_) {
        // An event whose id defineId refuses reserves no rule slot. The last argument is the limit
        // for the kind: 16 for external events, 32 for the others.
        if (defineId(id, kSymEvent, external != 0 ? 16 : 32)) ++ruleCount_;
        return nullptr;
    }
    C_Node* child = asEvent(expression);
    // The event expression failed earlier, so there is nothing to hang a root on; clearing
    // success_ marks the whole build as failed.
    if (child == nullptr) {
        success_ = 0;
        return nullptr;
    }
    if (external != 0 && host_ != nullptr) host_->markExternal(static_cast<std::uint32_t>(id), 1);
    // The kind sits above the low 16 bits and the id inside them: kind 1 with id 3 gives 65536 + 3
    // = 65539. An id of 65536 or more would run into the kind.
    const std::uint32_t key = static_cast<std::uint32_t>(kind) * 65536u + static_cast<std::uint32_t>(id);
    C_Node* root = addNode(newOperatorNode<C_RootNode>(key, child, external != 0 ? 1u : 0u), child);
    addRule(root);
    return asValue(root);
}

void* C_ParserActionRE::CreateState(int kind, int id, void* condition, int external) {
    // The times are read before collector_.clear() wipes them, and the clear comes before the kind
    // test, so even a refused state leaves no options behind for the next statement.
    const bool aggregation = collector_.aggregationGiven;
    const std::uint32_t setDelay = static_cast<std::uint32_t>(collector_.debounce);
    const std::uint32_t clearDelay = static_cast<std::uint32_t>(collector_.aggregation);
    collector_.clear();
    if (kind != kStateKindObject && kind != kStateKindSimple) {
        logText("Error C_ParserActionRE: 'CreateState' unknown state id!\n");
        return nullptr;
    }
    const bool object = kind == kStateKindObject;
    if (!building_) {
        // A refused id returns before any node size or state slot is counted for it.
        if (!defineId(id, object ? kSymObjectState : kSymSimpleState, external != 0 ? 16 : 32)) return nullptr;
        // Only simple states take an aggregation time. The check uses aggregationGiven and not the
        // value, so a time of 0 on an object state is an error too.
        if (object && aggregation) {
            SetError("AggregationTime cannot be applied to ObjectStates!", 0);
            logText("Error C_ParserActionRE: AggregationTime cannot be used for ObjectStates!\n");
        }
        if (external != 0) {
            flags.yra = 1;
            if (!object) flags.flow = flags.motion = 1;
        }
        // The four node types are counted separately because their sizes may differ; the build
        // branch below picks its type by the same two conditions.
        if (object && external != 0) {
            makeNode<C_StateObjectExternal>();
        } else if (object) {
            makeNode<C_StateObject>();
        } else if (external != 0) {
            makeNode<C_StateSimpleExternal>();
        } else {
            makeNode<C_StateSimple>();
        }
        ++stateCount_;
        return nullptr;
    }
    if (external != 0 && host_ != nullptr) host_->markExternal(static_cast<std::uint32_t>(id), 2);
    // Object and simple states start from different bases, so state 1 of one kind and state 1 of
    // the other get keys of their own.
    const std::uint32_t key = (object ? kObjectStateEventBase : kSimpleStateEventBase) + static_cast<std::uint32_t>(id);
    C_CondNode* c = asCondition(condition);
    C_State* state;
    if (object) {
        state = external != 0 ? static_cast<C_State*>(makeNode<C_StateObjectExternal>(key, c))
                              : static_cast<C_State*>(makeNode<C_StateObject>(key, c));
        // The second delay is 0 for object states, matching the refusal of an aggregation time in
        // the counting pass; simple states pass on both delays.
        if (state != nullptr) state->setDelays(setDelay, 0);
    } else {
        state = external != 0 ? static_cast<C_State*>(makeNode<C_StateSimpleExternal>(key, c))
                              : static_cast<C_State*>(makeNode<C_StateSimple>(key, c));
        if (state != nullptr) state->setDelays(setDelay, clearDelay);
    }
    if (state == nullptr) return nullptr;
    // The state was created in stateArena_, so when the table is full it is reported and left
    // there, with no delete as for operator trees.
    if (stateTable_ == nullptr || stateCount_ >= stateCapacity_) {
        noteOutOfMemory(__LINE__);
        return nullptr;
    }
    stateTable_[stateCount_++] = state;
    return static_cast<void*>(state);
}

// Events.

void* C_ParserActionRE::CreateBasicEvent(int code, int id) {
    if (!building_) {
        // The event code decides what kind of symbol the id must name: code 8 needs a line, while
        // 16 and 17 both need an area. For a code not listed, kind stays 0 and the id is not
        // looked up.
        flags.yra = 1;
        std::int32_t kind = 0;
        switch (code) {
        case 2: kind = kSymEvent; break;
        case 8: kind = kSymLine; break;
        case 14: kind = kSymGroup; break;
        case 16: case 17: kind = kSymArea; break;
        case 32: kind = kSymTrajectory; break;
        default: break;
        }
        if (kind != 0) requireDefined(id, kind);
        return nullptr;
    }
    // The same layout as in CreateEvent, with the event code in the upper half: code 16 and id 3
    // give 1048576 + 3 = 1048579.
    const std::uint32_t key = static_cast<std::uint32_t>(code) * 65536u + static_cast<std::uint32_t>(id);
    return asValue(addNode(newOperatorNode<C_BasicEvent>(key), nullptr));
}

void* C_ParserActionRE::CreateSimpleEvent(int code) {
    if (!building_) {
        // These events name no object of the configuration, so there is no id to look up; what
        // counting records is the data they need. Code 11 lies outside the ranges and raises yra
        // itself, along with faceData.
        if ((code >= 4 && code <= 10) || code == 14 || (code >= 16 && code <= 21) || code == 32 ||
            (code >= 130 && code <= 133)) {
            flags.yra = 1;
        }
        if (code == 11) flags.yra = flags.faceData = 1;
        return nullptr;
    }
    // The low 16 bits stay 0 where CreateBasicEvent puts an id.
    return asValue(addNode(newOperatorNode<C_BasicEvent>(static_cast<std::uint32_t>(code) * 65536u), nullptr));
}

void* C_ParserActionRE::CreateChangingState(int change, int kind, int id) {
    if (!building_) {
        flags.yra = 1;
        return nullptr;
    }
    // The key names the watched state by kind and id, while nextInternalId_ numbers the node
    // itself. The two are separate, so two nodes watching the same state still have different ids.
    const std::uint32_t key = static_cast<std::uint32_t>(kind) * 65536u + static_cast<std::uint32_t>(id);
    return asValue(addNode(newOperatorNode<C_ChangingState>(nextInternalId_++, static_cast<std::uint32_t>(change), key,
                                                            static_cast<std::uint32_t>(kind), host_),
                           nullptr));
}

void* C_ParserActionRE::CreateBeforeExpr(void* first, std::uint32_t lower, std::uint32_t upper, int negated,
                                         void* second, void* where, void*) {
    if (!building_) {
        // Equal bounds are accepted; only an upper bound below the lower one is an error, reported
        // with the lower number.
        if (upper < lower) setErrorNumber(static_cast<int>(lower), 14);
        return nullptr;
    }
    C_Node* a = asEvent(first);
    C_Node* b = asEvent(second);
    // When one side failed, the other has no parent to free it. Both are therefore handed to
    // deleteOperatorTree before the build is marked as failed.
    if (a == nullptr || b == nullptr) {
        deleteOperatorTree(a);
        deleteOperatorTree(b);
        success_ = 0;
        return nullptr;
    }
    // The where condition is not among the nodes given to addNode for deletion: conditions come
    // from makeNode and live in the arena, whereas a and b are operator nodes.
    return asValue(addNode(newOperatorNode<C_BeforeNode>(nextInternalId_++, a, b, asCondition(where),
                                                         static_cast<std::uint32_t>(negated), lower, upper, host_),
                           a, b));
}

void* C_ParserActionRE::CreateOrExpr(void* a, void* b) {
    if (!building_) return nullptr;
    C_Node* left = asEvent(a);
    C_Node* right = asEvent(b);
    if (left == nullptr || right == nullptr) {
        deleteOperatorTree(left);
        deleteOperatorTree(right);
        success_ = 0;
        return nullptr;
    }
    return asValue(addNode(newOperatorNode<C_OrNode>(nextInternalId_++, left, right), left, right));
}

void* C_ParserActionRE::CreateWhereExpr(void* event, void* where, void*) {
    // Without a condition the event passes through unchanged and gets no extra node. The same
    // holds while counting, when there is no event node to wrap.
    if (!building_ || where == nullptr) return event;
    C_Node* child = asEvent(event);
    if (child == nullptr) {
        success_ = 0;
        return nullptr;
    }
    return asValue(addNode(newOperatorNode<C_WhereNode>(nextInternalId_++, child, asCondition(where)), child));
}

// Without tupleInfo_ the two getters return null and the three setters below do nothing. The
// setters store the pointer and copy nothing, so a tuple must outlive the expression it is set
// for.
const C_EventTuple* C_ParserActionRE::GetEventTupleInfo(int code) {
    return tupleInfo_ != nullptr ? tupleInfo_->eventTuple(code) : nullptr;
}

const C_EventTuple* C_ParserActionRE::GetStateTupleInfo(int kind) {
    return tupleInfo_ != nullptr ? tupleInfo_->stateTuple(kind) : nullptr;
}

void C_ParserActionRE::SetTupleCount(int count) {
    // defaultObject uses this count as the side to search: 1 looks in the first tuple, 2 in the
    // second, and 0 in both, where the name must be unambiguous.
    if (tupleInfo_ != nullptr) tupleInfo_->tupleCount = count;
}

void C_ParserActionRE::SetFirstTuple(const C_EventTuple* tuple) {
    if (tupleInfo_ != nullptr) tupleInfo_->first = tuple;
}

void C_ParserActionRE::SetSecondTuple(const C_EventTuple* tuple) {
    if (tupleInfo_ != nullptr) tupleInfo_->second = tuple;
}

// Side 1 or 2 searches that tuple alone, and side 0 accepts a name found in exactly one of them.
// With "oid" in the first tuple and "oid", "oid2" in the second, side 0 resolves "oid2" to the
// second, but refuses "oid" with error 12 because both have it.
void* C_ParserActionRE::ResolveAttribute(int side, const char* name) {
    if (tupleInfo_ == nullptr) return nullptr;
    const C_EventTuple* first = tupleInfo_->first;
    const C_EventTuple* second = tupleInfo_->second;
    // A tuple that is not set counts as one without the name, so both results can be tested for >=
    // 0 alike.
    const int inFirst = first != nullptr ? first->find(name) : -1;
    const int inSecond = second != nullptr ? second->find(name) : -1;
    std::uint32_t reference = 0;
    int index = -1;
    const C_EventTuple* tuple = nullptr;
    if (side == 1 && inFirst >= 0) {
        reference = 1, index = inFirst, tuple = first;
    } else if (side == 2 && inSecond >= 0) {
        reference = 2, index = inSecond, tuple = second;
    } else if (side == 0 && (inFirst >= 0) != (inSecond >= 0)) {
        reference = inFirst >= 0 ? 1 : 2;
        index = inFirst >= 0 ? inFirst : inSecond;
        tuple = inFirst >= 0 ? first : second;
    }
    const C_EventTuple::Attribute* attribute = tuple != nullptr ? tuple->attribute(index) : nullptr;
    if (attribute == nullptr) {
        SetError(name != nullptr ? name : "", 12);
        return nullptr;
    }
    // While counting, the result stands for the attribute's type and not for a node. This is what
    // typeOf reads in objectCheck and typedPair. The size added is the one makeNode would count
    // for the node built below.
    if (!building_) {
        arenaBytes_ += C_MMgrBase::objectBytes<C_EventAttributeNode>();
        return typeValue(attribute->type);
    }
    return asValue(makeNode<C_EventAttributeNode>(reference, static_cast<std::uint32_t>(index)));
}

// Conditions.

// The object an object condition asks about: its attribute, or the
// default object of the expression.
void* C_ParserActionRE::defaultObject(void* attribute) {
    // An attribute written in the condition wins. Otherwise "oid" is looked up on the side given
    // by tupleCount, or on side 1 without tupleInfo_. In an expression whose tuple has no "oid"
    // this ends in error 12, so an object condition cannot stand there.
    if (attribute != nullptr) return attribute;
    const int side = tupleInfo_ != nullptr ? tupleInfo_->tupleCount : 1;
    return ResolveAttribute(side, "oid");
}

bool C_ParserActionRE::objectCheck(void* attribute) {
    // Null carries no type to test. Where ResolveAttribute refused the name it has raised its own
    // error, so none is added here.
    if (attribute == nullptr) return false;
    if (typeOf(attribute) != kTypeObjectId) {
        SetError(nullptr, 17);
        return false;
    }
    return true;
}

// The shared path of the eight object conditions, where which selects the node type. A kind of 0
// means that id is a class value or a property and not a defined symbol, so it is not looked up.
void* C_ParserActionRE::objectCondition(int id, std::int32_t kind, void* attribute, int which) {
    if (!building_ && kind != 0) requireDefined(id, kind);
    // Runs in both passes, because an implied "oid" needs an attribute node of its own that has to
    // be counted as well as built.
    void* objectValue = defaultObject(attribute);
    if (!building_) objectCheck(objectValue);
    // While counting, objectValue is a type value and must not be treated as a node. The null
    // object is harmless there, since makeNode then constructs nothing and just counts the type
    // chosen by which.
    C_NumNode* object = building_ ? asNumber(objectValue) : nullptr;
    if (building_ && object == nullptr) return nullptr;
    const auto index = static_cast<std::uint32_t>(id);
    switch (which) {
    case 0: return asValue(makeNode<C_InsideArea>(index, host_, object));
    case 1: return asValue(makeNode<C_Loitering>(index, host_, object));
    case 2: return asValue(makeNode<C_Group>(index, host_, object));
    case 3: return asValue(makeNode<C_SimilarToColor>(index, host_, object));
    case 4: return asValue(makeNode<C_ObjectStateExpr>(index, host_, object));
    case 5: return asValue(makeNode<C_HasClassExpr>(index, host_, object));
    case 6: return asValue(makeNode<C_HadClassExpr>(index, host_, object));
    default: return asValue(makeNode<C_HasAttributeExpr>(index, host_, object));
    }
}

void* C_ParserActionRE::CreateInsideFieldExpr(int id, void* attribute) {
    // The flags are raised in the counting pass alone, here and in the conditions that follow.
    // They tell what data the rules need, and each condition adds its own on top of those already
    // raised.
    if (!building_) flags.yra = 1;
    return objectCondition(id, kSymArea, attribute, 0);
}

void* C_ParserActionRE::CreateLoiteringExpr(int id, void* attribute) {
    if (!building_) flags.yra = flags.globalPosData = 1;
    return objectCondition(id, kSymLoitering, attribute, 1);
}

void* C_ParserActionRE::CreateGroupExpr(int id, void* attribute) {
    if (!building_) flags.yra = flags.globalPosData = 1;
    return objectCondition(id, kSymGroup, attribute, 2);
}

void* C_ParserActionRE::CreateSimilarToColor(int id, void* attribute) {
    if (!building_) flags.yra = flags.hsvHistogramm = 1;
    return objectCondition(id, kSymColour, attribute, 3);
}

void* C_ParserActionRE::CreateObjectStateExpr(int id, void* attribute) {
    if (!building_) flags.yra = 1;
    return objectCondition(id, kSymObjectState, attribute, 4);
}

void* C_ParserActionRE::CreateHasClassExpr(int classes) {
    if (!building_) flags.yra = flags.classData = 1;
    // The class value goes through the id parameter with kind 0. No attribute can be given, so the
    // test applies to the default object of the expression.
    return objectCondition(classes, 0, nullptr, 5);
}

void* C_ParserActionRE::CreateHadClassExpr(int classes) {
    if (!building_) flags.yra = flags.classData = 1;
    return objectCondition(classes, 0, nullptr, 6);
}

void* C_ParserActionRE::CreateHasAttributeExpr(int property, void* attribute) {
    // Properties 7 and 8 also need the head data. The property number is passed on with kind 0,
    // which keeps it from being looked up as an id.
    if (!building_ && (property == 7 || property == 8)) flags.headData = 1;
    return objectCondition(property, 0, attribute, 7);
}

void* C_ParserActionRE::stateCondition(int id, std::int32_t kind, int which) {
    // These conditions ask about a detector or a state and not about an object, so no tuple is
    // consulted and they also work where no "oid" is bound. While counting, the switch adds the
    // size of the node it would build.
    if (!building_) requireDefined(id, kind);
    const auto index = static_cast<std::uint32_t>(id);
    switch (which) {
    case 0: return asValue(makeNode<C_DetectedFlow>(index, host_));
    case 1: return asValue(makeNode<C_DetectedMotion>(index, host_));
    case 2: return asValue(makeNode<C_EstimatedCrowdDensity>(index, host_));
    default: return asValue(makeNode<C_SimpleStateExpr>(index, host_));
    }
}

void* C_ParserActionRE::CreateDetectedFlow(int id) {
    if (!building_) flags.flow = 1;
    return stateCondition(id, kSymFlow, 0);
}

void* C_ParserActionRE::CreateDetectedMotion(int id) {
    if (!building_) flags.motion = 1;
    return stateCondition(id, kSymMotion, 1);
}

void* C_ParserActionRE::CreateEstimatedCrowdDensity(int id) {
    if (!building_) flags.yra = 1;
    return stateCondition(id, kSymCrowd, 2);
}

void* C_ParserActionRE::CreateSimpleStateExpr(int id) {
    // The named state may rest on flow, motion or object data, and its own condition is not
    // examined here, so the three flags are raised together.
    if (!building_) flags.yra = flags.flow = flags.motion = 1;
    return stateCondition(id, kSymSimpleState, 3);
}

void* C_ParserActionRE::CreateTamperState(int code) {
    if (!building_) flags.yra = flags.flow = flags.motion = 1;
    return asValue(makeNode<C_TamperState>(static_cast<std::uint32_t>(code), host_));
}

void* C_ParserActionRE::CreateConstantExpr(int value) {
    return asValue(makeNode<C_ConstantExpr>(static_cast<std::uint32_t>(value)));
}

void* C_ParserActionRE::CreateHasSubclassRangeExpr(int classCode, void* range) {
    if (!building_) flags.yra = flags.classData = flags.subClassData = 1;
    // Resolved before the passes part, so that the counting pass adds the size of the implied
    // attribute node which the build pass then creates.
    void* objectValue = defaultObject(nullptr);
    if (!building_) {
        objectCheck(objectValue);
        makeNode<C_HasSubclassRangeExpr>();
        return nullptr;
    }
    if (range == nullptr || objectValue == nullptr) return nullptr;
    // Works on a copy: the casts to unsigned must not change the range in its ranges_ slot, which
    // the parser still refers to by pointer.
    C_TypedRange r = *static_cast<C_TypedRange*>(range);
    castNumber(r.lower, kTypeUnsigned);
    castNumber(r.upper, kTypeUnsigned);
    return asValue(makeNode<C_HasSubclassRangeExpr>(static_cast<std::uint32_t>(classCode), r.lower.bits, r.upper.bits,
                                                    host_, asNumber(objectValue)));
}

void* C_ParserActionRE::CreateHasSubclassValueExpr(int classCode, const ParserNumber& value) {
    if (!building_) flags.yra = flags.classData = flags.subClassData = 1;
    void* objectValue = defaultObject(nullptr);
    if (!building_) {
        objectCheck(objectValue);
        makeNode<C_HasSubclassRangeExpr>();
        return nullptr;
    }
    if (objectValue == nullptr) return nullptr;
    const std::uint32_t v = GetUnsigned(value);
    // A single value is a range with equal ends, so 5 is tested as 5 to 5. It shares the node type
    // of the range form, and the counting branch above counts that type.
    return asValue(
        makeNode<C_HasSubclassRangeExpr>(static_cast<std::uint32_t>(classCode), v, v, host_, asNumber(objectValue)));
}

void* C_ParserActionRE::CreateHasSubclassClassExpr(int classCode, int second) {
    std::int32_t code = 0;
    // Class 512 has its own subclass codes: second 4 becomes 0x2200, tested as the range 0x2200 to
    // 0x2200. A second value not listed, or another class, leaves the code at 0.
    if (classCode == 512) {
        switch (second) {
        case 1: code = 0x1000; break;
        case 4: code = 0x2200; break;
        case 16: code = 0x2101; break;
        case 32: code = 0x2300; break;
        default: break;
        }
    }
    ParserNumber number;
    number.kind = ParserNumber::kUnsigned;
    number.integer = code;
    return CreateHasSubclassValueExpr(classCode, number);
}

// Values.

void* C_ParserActionRE::CreateStateExpr(int code, int id) {
    if (!building_) flags.yra = 1;
    const auto index = static_cast<std::uint32_t>(id);
    // Codes 132 and 136 count objects in an area or in an object state and need the id to be
    // defined; 133 takes no id. Their results are unsigned, and while counting the null from
    // makeNode is replaced by that type so that an enclosing sum or comparison can check it.
    if (code == 132) {
        if (!building_) requireDefined(id, kSymArea);
        void* node = asValue(makeNode<C_ObjectsInArea>(index, host_));
        return building_ ? node : typeValue(kTypeUnsigned);
    }
    if (code == 136) {
        if (!building_) requireDefined(id, kSymObjectState);
        void* node = asValue(makeNode<C_ObjectsInState>(index, host_));
        return building_ ? node : typeValue(kTypeUnsigned);
    }
    if (code == 133) {
        void* node = asValue(makeNode<C_ObjectsOnScreen>(host_));
        return building_ ? node : typeValue(kTypeUnsigned);
    }
    logText("Error C_ParserActionRE: 'CreateStateExpr' state type is not defined!\n");
    return nullptr;
}

void* C_ParserActionRE::CreateAttributeExpr(int property, void* attribute) {
    // Properties run from 0 to 14. Others are turned away before an object is resolved, so they
    // count no node and raise no flag.
    if (property < 0 || property > 14) {
        logText("Error C_ParserActionRE: 'CreateAttributeExpr' invalid attribute!\n");
        return nullptr;
    }
    void* objectValue = defaultObject(attribute);
    if (!building_) {
        raiseAttributeFlags(flags, property);
        objectCheck(objectValue);
        makeNode<C_AttributeNode>();
        // The property decides the type of the value, which typedPair then checks against the
        // other operand.
        return typeValue(attributeBasicType(static_cast<std::uint32_t>(property)));
    }
    if (objectValue == nullptr) {
        logText("Error C_ParserActionRE: 'CreateAttributeExpr' tuple is not defined!\n");
        return nullptr;
    }
    return asValue(makeNode<C_AttributeNode>(static_cast<std::uint32_t>(property), host_, asNumber(objectValue)));
}

void* C_ParserActionRE::CreateConstantNode(const ParserNumber& number) {
    // Converted in both passes: building needs the value and counting needs its type.
    const C_TypedNumber typed = typedNumber(number);
    void* node = asValue(makeNode<C_ConstantNode>(typed));
    return building_ ? node : typeValue(typed.type);
}

void* C_ParserActionRE::CreateCounterExpr(int code, int id) {
    if (code != 135) {
        logText("Error C_ParserActionRE: 'CreateCounterExpr' state type is not defined!\n");
        return nullptr;
    }
    if (!building_) {
        // Counter ids 1 to 32 map to bits 0 to 31, so id 3 tests bit 2, value 4. The range test
        // comes first because a shift by a count outside 0 to 31 is undefined. The bit is set by
        // CreateCounter or SetCounterState, so a counter must be defined ahead of its use.
        if (id < 1 || id > 32 || (counterIdMask_ & (1u << (id - 1))) == 0) setErrorNumber(id, 4);
        makeNode<C_CounterExpr>();
        return typeValue(kTypeUnsigned);
    }
    return asValue(makeNode<C_CounterExpr>(static_cast<std::uint32_t>(id), host_));
}

// which: 0 add, 1 subtract, 2 equal, 3 unequal.
void* C_ParserActionRE::typedPair(void* a, void* b, int which) {
    if (!building_) {
        const std::uint32_t ta = typeOf(a), tb = typeOf(b);
        const bool arithmetic = which < 2;
        // Two object ids may be compared but not added or subtracted. An operand whose type is
        // already invalid passes compatible, so one mistake is not reported twice.
        if (!compatible(ta, tb) || (arithmetic && (ta == kTypeObjectId || tb == kTypeObjectId))) SetError(nullptr, 18);
        switch (which) {
        case 0: makeNode<C_AddNumExprNode>(); break;
        case 1: makeNode<C_SubtractNumExprNode>(); break;
        case 2: makeNode<C_EqualCondNode>(); break;
        default: makeNode<C_UnequalCondNode>(); break;
        }
        // A comparison yields a condition, which has no value type. A sum or difference returns
        // one, so that it can be an operand itself.
        if (!arithmetic) return nullptr;
        return typeValue(isFloatType(ta) && isFloatType(tb) ? kTypeFloat : kTypeUnsigned);
    }
    C_NumNode* left = asNumber(a);
    C_NumNode* right = asNumber(b);
    switch (which) {
    // The cast to C_NumNode chooses the asValue overload, so that asNumber later casts back to the
    // type that was stored.
    case 0: return asValue(static_cast<C_NumNode*>(makeNode<C_AddNumExprNode>(left, right)));
    case 1: return asValue(static_cast<C_NumNode*>(makeNode<C_SubtractNumExprNode>(left, right)));
    case 2: return asValue(makeNode<C_EqualCondNode>(left, right));
    default: return asValue(makeNode<C_UnequalCondNode>(left, right));
    }
}

void* C_ParserActionRE::CreateAddNumExpr(void* a, void* b) { return typedPair(a, b, 0); }
void* C_ParserActionRE::CreateSubtractNumExpr(void* a, void* b) { return typedPair(a, b, 1); }
void* C_ParserActionRE::CreateEqualCond(void* a, void* b) { return typedPair(a, b, 2); }
void* C_ParserActionRE::CreateUnequalCond(void* a, void* b) { return typedPair(a, b, 3); }

void* C_ParserActionRE::CreateAndCond(void* a, void* b) {
    // Serves both passes without a branch: while counting, makeNode ignores the operands and adds
    // the size.
    return asValue(makeNode<C_AndCondNode>(asCondition(a), asCondition(b)));
}

void* C_ParserActionRE::CreateOrCond(void* a, void* b) {
    return asValue(makeNode<C_OrCondNode>(asCondition(a), asCondition(b)));
}

void* C_ParserActionRE::CreateNotCond(void* a) { return asValue(makeNode<C_NotCondNode>(asCondition(a))); }

// Ranges and timed conditions.

void* C_ParserActionRE::CreateRange(ParserNumber low, ParserNumber high) {
    // Ranges live in a ring of rangeSlots entries. The returned pointer stays good until that many
    // further ranges have been made, so an action must use its range before the slot comes round
    // again.
    C_TypedRange& r = ranges_[nextRange_++ % rangeSlots];
    r.lower = typedNumber(low);
    r.upper = typedNumber(high);
    // Both bounds in one kind: real when either is, else signed when either
    // is negative.
    const std::uint32_t a = r.lower.type, b = r.upper.type;
    // A range from 1 to 2.5 turns its lower bound into a float, and one from -5 to 10 its upper
    // bound into a signed number. An open bound has no number to convert, so the other bound then
    // keeps its kind.
    if (!isSymbol(a) && !isSymbol(b) && a != b) {
        const std::uint32_t common = (a == kTypeFloat || b == kTypeFloat) ? kTypeFloat : kTypeSigned;
        if (a != common) castNumber(r.lower, common);
        if (b != common) castNumber(r.upper, common);
    }
    // Compared after the conversion, in double. Equal bounds pass, and an open bound has no order
    // to check. The range is returned even after the error, so parsing can go on.
    if (!building_ && !isSymbol(r.lower.type) && !isSymbol(r.upper.type) &&
        numericValue(r.upper) < numericValue(r.lower)) {
        SetError(nullptr, 15);
    }
    return static_cast<void*>(&r);
}

void* C_ParserActionRE::CreatePassedEventExpr(void* event, void* range) {
    if (range == nullptr) {
        logText("Error C_ParserActionRE: 'CreatePassedEventExpr' const range is not defined!");
        return nullptr;
    }
    const C_TypedRange& r = *static_cast<C_TypedRange*>(range);
    if (!building_) {
        // The event becomes a rule of its own besides the condition it returns. Counting therefore
        // reserves the node, a symbol and one more rule slot, which addRule fills in the build
        // pass.
        if (!C_TimeWindow(r).valid) SetError("time window", 14);
        makeNode<C_PassedEventNode>();
        enterSymbol(static_cast<std::int32_t>(NextPassedEvent()), kSymPassedEvent);
        ++ruleCount_;
        return nullptr;
    }
    C_Node* child = asEvent(event);
    if (child == nullptr) {
        logText("Error C_ParserActionRE: 'CreatePassedEventExpr' event is not defined!\n");
        success_ = 0;
        return nullptr;
    }
    // The condition remembers the event by its id, so the id is read while child is still in hand,
    // before the tree passes to the state node.
    C_PassedEventNode* passed = makeNode<C_PassedEventNode>(child->id, host_, r);
    // Taken before the null test, so a number is used up even when the node could not be made.
    const std::uint32_t n = NextPassedEvent();
    if (passed == nullptr) {
        deleteOperatorTree(child);
        return nullptr;
    }
    C_Node* root =
        addNode(newOperatorNode<C_StateNode>(kPassedEventBase + n, child, static_cast<C_Rule*>(passed)), child);
    addRule(root);
    return asValue(static_cast<C_CondNode*>(passed));
}

void* C_ParserActionRE::CreateTriggerExpr(void* condition, void* range) {
    if (range == nullptr) {
        logText("Error C_ParserActionRE: 'CreateTriggerExpr' const range is not defined!\n");
        return nullptr;
    }
    const C_TypedRange& r = *static_cast<C_TypedRange*>(range);
    if (!building_) {
        const C_EventTuple* first = tupleInfo_ != nullptr ? tupleInfo_->first : nullptr;
        // A condition on an object must not wait for a time still to come. With "oid" in the first
        // tuple a window from -5 to 0 passes, while 0 to 10 or an open end is refused. Expressions
        // without "oid" there are not limited.
        const bool endAboveZero = r.upper.type == kTypeSymbolicMax ||
                                  (!isSymbol(r.upper.type) && numericValue(r.upper) > 0.0);
        if (first != nullptr && first->find("oid") >= 0 && endAboveZero) {
            SetError("ObjectState before within clause with end time", 0);
            logText("Error C_ParserActionRE: 'CreateTriggerExpr' ObjectState is not supported!\n");
            return nullptr;
        }
        if (!C_TimeWindow(r).valid) SetError("time window", 14);
        makeNode<C_TriggerNode>();
        return nullptr;
    }
    return asValue(makeNode<C_TriggerNode>(asCondition(condition), host_, r));
}

void* C_ParserActionRE::CreateWithinExpr(void* value, void* range) {
    if (range == nullptr) {
        logText("Error C_ParserActionRE: 'CreateWithinExpr' const range is not defined!\n");
        return nullptr;
    }
    if (!building_) {
        makeNode<C_WithinNode>();
        return nullptr;
    }
    return asValue(makeNode<C_WithinNode>(asNumber(value), *static_cast<C_TypedRange*>(range)));
}

// Counters.

void* C_ParserActionRE::SetCounterState(int id, void* event, int external) {
    C_Node* node = building_ ? asEvent(event) : nullptr;
    if (!building_) {
        // The range test must come before the shift. A refused id sets no bit, so a later
        // definition with a valid id is not taken for a duplicate. Unlike CreateCounter this
        // counts no node or table slot, since the build pass creates none.
        if (id < 1 || id > 32) {
            SetError("counter id", 19);
        } else if ((counterIdMask_ & (1u << (id - 1))) != 0) {
            SetError(nullptr, 20);
        } else {
            counterIdMask_ |= 1u << (id - 1);
        }
        collector_.clear();
        return nullptr;
    }
    counterIdMask_ |= 1u << (id - 1);
    // The event tree is wanted just for its id, so the id is taken before the tree is deleted.
    // Without an event the key is 0.
    const std::uint32_t key = node != nullptr ? node->id : 0;
    if (MarkCounterRule(key) == 0 && traceLogEnabled()) traceLogPrintf("ERROR SetCounterState eventId: %u\n", key);
    deleteOperatorTree(node);
    // Comes last because it reads the limits, mode and text from collector_ and clears them
    // through configureHost.
    configureCounter(id, key, external);
    return nullptr;
}

void* C_ParserActionRE::CreateCounter(int id, void* value, int external) {
    if (!building_) {
        if (id < 1 || id > 32) {
            SetError("counter id", 19);
        } else if ((counterIdMask_ & (1u << (id - 1))) != 0) {
            SetError(nullptr, 20);
        } else {
            // Bit, table slot and node size are counted together, and just for an accepted id, so
            // the build pass finds room for exactly the counters that were accepted.
            counterIdMask_ |= 1u << (id - 1);
            ++counterCount_;
            makeNode<C_CounterState>();
        }
        collector_.clear();
        return nullptr;
    }
    counterIdMask_ |= 1u << (id - 1);
    // Key 0 marks a counter with no event of its own; its number comes from value, held by the
    // C_CounterState node made next.
    configureCounter(id, 0, external);
    C_CounterState* counter = makeNode<C_CounterState>(static_cast<std::uint32_t>(id), asNumber(value));
    if (counter == nullptr) return nullptr;
    if (counterCount_ >= maxCounters) {
        noteOutOfMemory(__LINE__);
        return nullptr;
    }
    counterTable_[counterCount_++] = counter;
    return static_cast<void*>(counter);
}

void* C_ParserActionRE::CreateLimitOption(void* range) {
    if (!building_ || range == nullptr) return nullptr;
    const C_TypedRange& r = *static_cast<C_TypedRange*>(range);
    // Limits are plain unsigned numbers, so negative, real or open bounds are left out without a
    // message. Accepted limits wait in collector_ until the counter is configured, so this option
    // has to be handled before the counter's own action.
    if (r.lower.type != kTypeUnsigned || r.upper.type != kTypeUnsigned) return nullptr;
    if (r.upper.bits >= r.lower.bits) {
        collector_.limitLow = r.lower.bits;
        collector_.limitHigh = r.upper.bits;
    } else if (traceLogEnabled()) {
        traceLogPrintf("Error CreateLimitOption: rangeLow %u > rangeHigh %u\n", r.lower.bits, r.upper.bits);
    }
    return nullptr;
}

void* C_ParserActionRE::SetCounterMode(int mode) {
    if (!building_) return nullptr;
    if (mode == 0 || mode == 1) {
        collector_.counterMode = static_cast<std::uint32_t>(mode);
    } else if (traceLogEnabled()) {
        traceLogPrintf("ERROR SetCounterMode dwMode: %u\n", static_cast<unsigned>(mode));
    }
    return nullptr;
}

void* C_ParserActionRE::SetText(const char* text) {
    if (!building_ || text == nullptr) return nullptr;
    // The whole buffer is zeroed and at most size - 1 characters are copied, so the text is
    // terminated even when cut. The zeros matter beyond that: configureCounter copies a fixed-size
    // block, which would otherwise carry the rest of a longer earlier text.
    std::memset(collector_.text, 0, sizeof collector_.text);
    std::strncpy(collector_.text, text, sizeof collector_.text - 1);
    return nullptr;
}
