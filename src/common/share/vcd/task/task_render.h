#pragma once
// A task record rendered back as a "//@Task" block of script text.

#include <cstddef>

#include "common/share/vcd/task/task_record.h"

// The block for the record in the buffer (terminated). The text's length;
// 0 for a line or route task without a reference; -1 for an unknown type,
// an inconsistent record, or when the text or a detector's option text does
// not fit (what was placed stays in the buffer).
int renderTask(const KIVTaskRecord& record, char* buffer, std::size_t capacity);
