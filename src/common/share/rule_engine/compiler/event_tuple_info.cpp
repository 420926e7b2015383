/*
 * Maps an event code or state kind to a tuple of named, typed attributes. The constructor fills
 * the tuples, and the lookups return pointers to these shared tuples, not copies, so several codes
 * yield the same address.
 */
#include "common/share/rule_engine/compiler/event_tuple_info.h"

#include <cstring>

#include "common/foundation/trace_log.h"
#include "common/share/evtmgr/condition_tree.h"

bool C_EventTuple::define(const char* name, std::uint32_t type) {
    if (name == nullptr || std::strlen(name) > maxName) return false;
    // Tested before the capacity, so a known name succeeds even in a full tuple. It keeps its
    // first type, whatever type this call gives.
    if (find(name) >= 0) return true;
    if (count >= maxAttributes) return false;
    Attribute& a = attributes[count++];
    std::memcpy(a.name, name, std::strlen(name) + 1);
    a.type = type;
    return true;
}

int C_EventTuple::find(const char* name) const {
    if (name == nullptr) return -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (std::strcmp(attributes[i].name, name) == 0) return static_cast<int>(i);
    }
    return -1;
}

// In the one-object tuple, index 0 gives "oid" and index 1 gives null, as count is 1. The -1 that
// find returns for an unknown name also ends in null here.
const C_EventTuple::Attribute* C_EventTuple::attribute(int index) const {
    if (index < 0 || index > 1 || static_cast<std::uint32_t>(index) >= count) {
        if (traceLogEnabled()) {
            traceLogPrintf("Error out of range in file %s and line %d\n", "common/share/rule_engine/event_tuple_info.cpp",
                           __LINE__);
        }
        return nullptr;
    }
    return &attributes[index];
}

C_EventTupleInfo::C_EventTupleInfo() {
    // Fresh tuples have room for these.
    (void)oneObject_.define("oid", kTypeObjectId);
    (void)twoObjects_.define("oid", kTypeObjectId);
    (void)twoObjects_.define("oid2", kTypeObjectId);
}

// Code 6 offers "oid" and "oid2", code 2 only "oid"; an unlisted code such as 3 is logged and
// gives null.
const C_EventTuple* C_EventTupleInfo::eventTuple(int code) const {
    switch (code) {
    case 2: case 4: case 5: case 8: case 9: case 10: case 11:
    case 16: case 17: case 18: case 19: case 20: case 21: case 32:
        return &oneObject_;
    case 6: case 7: case 14:
        return &twoObjects_;
    default:
        if (traceLogEnabled()) traceLogPrintf("Error C_EventTuplePredefined: event is not defined\n");
        return nullptr;
    }
}

// Kind 128 shares its tuple with the one-object events, so changing that tuple affects both.
const C_EventTuple* C_EventTupleInfo::stateTuple(int kind) const {
    if (kind == 128) return &oneObject_;
    if (kind == 129) return &state_;
    if (traceLogEnabled()) traceLogPrintf("Error C_EventTuplePredefined: state is not defined\n");
    return nullptr;
}
