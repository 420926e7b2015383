#pragma once
// The one version conversion graph every plug-in instance uses, as data:
// the version nodes with the rule table of each node's checker, the edges
// with their step classes in registration order, and the default tag
// records the checkers fill in.

#include <cstdint>
#include <span>

#include "common/share/vcd/config/versions/config_checker.h"
#include "common/share/vcd/config/versions/config_conversion_graph.h"

inline constexpr std::uint32_t KIVVersionNodeCount = 67;
inline constexpr std::uint32_t KIVConversionEdgeCount = 54;
inline constexpr std::uint32_t KIVDefaultTagRecordCount = 20;

struct KIVConversionEdgeEntry {
    std::uint32_t from;
    std::uint32_t to;
    const char* converter;  // the step class
};

struct KIVVersionNodeEntry {
    std::uint32_t version;
    const char* label;
    const char* table;  // the rule table's name, T1 .. T57
    const CheckRule* rules;  // ends with a rule whose flags are 0
};

// A complete tag: u16 id, u16 payload length, payload.
struct KIVDefaultTagRecord {
    const char* name;  // D1 .. D20
    const std::uint8_t* bytes;
    std::uint32_t size;  // 4 + payload length
};

// In registration order.
std::span<const KIVConversionEdgeEntry> kivConversionEdges();
// In the order the nodes receive their checkers.
std::span<const KIVVersionNodeEntry> kivVersionNodes();
// D1 .. D20.
std::span<const KIVDefaultTagRecord> kivDefaultTagRecords();
// Tag 18 of D8 in its first layout (116 bytes), the default of the tables
// whose tag 18 is 116 bytes long.
const KIVDefaultTagRecord& kivLayout1Tag18Default();
// The node entry of a version, or null.
const KIVVersionNodeEntry* kivVersionNode(std::uint32_t version);

// The edges' step classes, in registration order.
#define GUNWALE_KIV_GRAPH_EDGES(X)   \
    X(motion600_to_motion610)        \
    X(kavrel600_to_kavrel610RGX6)    \
    X(flow600_to_flow610)            \
    X(motion590_to_motion610)        \
    X(kavrel590_to_kavrel610)        \
    X(kavrel590_to_kavrel610RGX6)    \
    X(flow590_to_flow610)            \
    X(motion550QQVGA_to_motion610)   \
    X(motion550QQQHD_to_motion610)   \
    X(motion560PAL_to_motion610)     \
    X(motion560NTSC_to_motion610)    \
    X(motion4_to_motion5)            \
    X(motion5_to_motion6)            \
    X(motion6_to_motion7)            \
    X(motion6_to_motion8PAL)         \
    X(motion6_to_motion8NTSC)        \
    X(motion6_to_motion8VGA)         \
    X(motion6_to_motion8HD)          \
    X(motion7_to_motion9PAL)         \
    X(motion7_to_motion9NTSC)        \
    X(motion7_to_motion9VGA)         \
    X(motion7_to_motion9HD)          \
    X(kavrel1_1_to_kavrel2_1)        \
    X(kavrel1_1_to_kavrel1_2)        \
    X(kavrel1_2_to_kavrel1_3)        \
    X(kavrel2_to_kavrel3)            \
    X(kavrel1_3_to_kavrel4)          \
    X(kavrel3_to_kavrel35)           \
    X(kavrel35_to_kavrel4)           \
    X(kavrel4_to_kavrel4_2)          \
    X(kavrel4_2_to_kavrel45_Pal)     \
    X(kavrel4_2_to_kavrel45_Ntsc)    \
    X(kavrel45_to_kavrel55_Pal)      \
    X(kavrel45_to_kavrel55_Ntsc)     \
    X(kavrel45_to_kavrel55_Hd)       \
    X(kavrel45_to_kavrel55_Tolun)    \
    X(kavrel55_to_kavrel56_Pal)      \
    X(kavrel55_to_kavrel56_Ntsc)     \
    X(kavrel55_to_kavrel56_Hd)       \
    X(kavrel55_to_kavrel56_Tolun)    \
    X(kavrel610_to_kavrel630)        \
    X(kavrel610A_to_kavrel630A)      \
    X(flow4_to_flow4_2)              \
    X(flow4_2_to_flow45_Pal)         \
    X(flow4_2_to_flow45_Ntsc)        \
    X(flow45_to_flow55_Pal)          \
    X(flow45_to_flow55_Ntsc)         \
    X(flow45_to_flow55_Hd)           \
    X(flow45_to_flow55_Tolun)        \
    X(flow55_to_flow56_Pal)          \
    X(flow55_to_flow56_Ntsc)         \
    X(flow55_to_flow56_Hd)           \
    X(flow55_to_flow56_Tolun)        \
    X(kavrel_mob1_to_mob2)

// Builds a graph as the wrapper does: the edges in registration order with
// steps[i] for edge i, then the resolution-independent step, then the nodes
// in table order with checkers[i] for node i. False when anything did not
// go in (the graph holds what did).
[[nodiscard]] bool buildKIVConversionGraph(C_KIVConversionGraph& graph, C_KIVConfigVersionManager* const* steps,
                                           C_KIVResolutionIndependentManager* resolutionIndependent,
                                           C_KIVConfigVersionManager* const* checkers);
