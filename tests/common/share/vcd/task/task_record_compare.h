#pragma once
// Field-by-field comparison of task records (their padding is not compared).

#include <cstring>

#include "common/share/vcd/task/task_record.h"

inline bool sameTaskRecord(const KIVTaskRecord& a, const KIVTaskRecord& b) {
    return a.id == b.id && a.type == b.type && a.reference == b.reference && a.flags == b.flags && a.size == b.size &&
           std::memcmp(a.name, b.name, sizeof a.name) == 0 && a.nameLength == b.nameLength &&
           std::memcmp(a.options, b.options, sizeof a.options) == 0 && a.optionsLength == b.optionsLength;
}
