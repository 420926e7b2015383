/*
 * Drops list error messages unless the trace log is enabled.
 */
#include "common/share/vcd/metadata/list_allocator.h"

#include "common/foundation/trace_log.h"

void logListError(const char* message) {
    if (traceLogEnabled()) traceLogPuts(message);
}
