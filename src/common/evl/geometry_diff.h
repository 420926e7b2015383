#pragma once
// What changed between the geometries of two script models.

#include <cstdint>

#include "common/evl/script_geometry.h"

struct GeometryDiff {
    enum Status : std::int32_t { unchanged = 0, added = 1, removed = 2, changed = 3 };
    static constexpr int capacity = 80;

    // Entries 0..count-1: first one per geometry of the old model (its
    // record, or the new record when changed), then the geometries added.
    std::int32_t status[capacity] = {};
    ScriptGeometry records[capacity];
    std::int32_t count = 0;
};
