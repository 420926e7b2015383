#pragma once
// The duplicate test of script definitions over the symbol table: an id is
// taken when an entry of the same id and kind exists. Only the kinds of
// geometries, detectors, states, events and passed-event expressions are
// tested.

#include <cstdint>

#include "common/share/evtmgr/symbol_table.h"

class C_SemanticCheckRE {
public:
    static bool testsKind(std::int32_t kind) { return (kind >= 7 && kind <= 18) || kind == 21 || kind == 22; }
    bool isTaken(const C_SymTable& table, std::int32_t id, std::int32_t kind) const {
        return testsKind(kind) && table.contains(id, kind);
    }
};
