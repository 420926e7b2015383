#pragma once
// The statement text of one geometry record in the task-script language,
// with numbers in the "C" locale. Coordinates are written ranged
// ("%.3f" of the script coordinates) when the resolution is a custom range,
// plain (integers) otherwise. A counter position is its TopLeft clause.

#include <cstddef>

#include "common/evl/script_geometry.h"
#include "common/evl/script_resolution.h"

// Writes at most capacity - 1 characters and a terminator into buffer; the
// number of characters written, 0 for a type without statement form.
int writeGeometryStatement(const ScriptGeometry& record, const ScriptResolution& resolution, char* buffer,
                           std::size_t capacity);
