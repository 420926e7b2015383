#pragma once
// Test seam of the trace log. Each test process starts with the registry
// not yet read.

#include <string>

#include "common/foundation/trace_log.h"

namespace traceLogTest {
// Closes the log and forgets that the registry was read.
void reset();
// Routes the log into memory: traceLogEnabled gives true and every write is
// kept until reset; captured() gives what was written so far.
void capture();
std::string captured();
// The file the log was opened on, empty when none.
std::string path();
}  // namespace traceLogTest
