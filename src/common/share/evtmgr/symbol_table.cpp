/*
 * Keeps ids with their kinds in an append-only array, of which the first count_ entries are valid.
 */
#include "common/share/evtmgr/symbol_table.h"

#include "common/foundation/trace_log.h"

void C_SymTable::clear() {
    for (Entry& e : entries_) e = Entry{nullptr, 0, 0};
    count_ = 0;
}

// Duplicates are accepted, so a caller wanting unique ids asks contains first. The name pointer is
// stored without copying the text, which must therefore outlive the entry.
bool C_SymTable::define(const char* name, std::int32_t id, std::int32_t kind) {
    if (count_ >= capacity) {
        if (traceLogEnabled()) {
            traceLogPrintf("Error C_SymTab: \tmax numer of identifiers %d was reached!\n", static_cast<int>(capacity));
        }
        return false;
    }
    entries_[count_++] = Entry{name, id, kind};
    return true;
}

// Both must match: id 5 defined with one kind is not found under another.
bool C_SymTable::contains(std::int32_t id, std::int32_t kind) const {
    for (std::uint32_t i = 0; i < count_; ++i) {
        if (entries_[i].id == id && entries_[i].kind == kind) return true;
    }
    return false;
}

const C_SymTable::Entry* C_SymTable::entry(std::uint32_t index) const {
    if (index >= count_) {
        if (traceLogEnabled()) traceLogPrintf("Error C_SymTable: out of range!\n");
        return nullptr;
    }
    return &entries_[index];
}
