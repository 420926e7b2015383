/*
 * Writes trace lines for refused sink connections and disconnections, but only while trace logging
 * is enabled.
 */
#include "common/share/vcd/metadata/vcd_source.h"

#include "common/foundation/trace_log.h"

void traceSinkStillConnected() {
    if (traceLogEnabled()) traceLogPuts("previous sink not disconnected!\n");
}

void traceSinkNotConnected() {
    if (traceLogEnabled()) traceLogPuts("sink was not connected!\n");
}
