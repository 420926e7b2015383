#include "common/share/vcd/world/map_dynamic.h"

#include "common/foundation/trace_log.h"

namespace vcdMap {

void logNotInitialised() {
    if (traceLogEnabled()) traceLogPuts("Warning: Map not initialized\n");
}

void logNoFreeId() {
    if (traceLogEnabled()) traceLogPuts("WARNING: no free id found\n");
}

}  // namespace vcdMap
