/*
 * Keeps configuration versions as nodes and converters as edges between them, and converts a
 * configuration step by step along a path found beforehand. Edges hang in a list at the node they
 * lead to, so a search runs backwards from the target and leaves in each node it meets whether it
 * was reached and which edge to take next. Nodes and converters are added first, then a path is
 * searched, and only then can convert, plannedSteps and the version queries use those marks. A
 * separate manager may handle conversions within one resolution-independent family without using
 * the edges.
 */
#include "common/share/vcd/config/versions/config_conversion_graph.h"

#include <cstring>

#include "common/foundation/trace_log.h"

namespace {

// The do-while makes the macro a single statement, so it can stand in an unbraced if. Its
// arguments are evaluated only while logging is on.
#define GRAPH_LOG(...)                                       \
    do {                                                     \
        if (traceLogEnabled()) traceLogPrintf(__VA_ARGS__);  \
    } while (false)

void copyParts(C_KIVSplitConfig& to, const C_KIVSplitConfig& from) {
    std::memcpy(to.part1.buffer, from.part1.buffer, KIVConfigPartSize);
    std::memcpy(to.part2.buffer, from.part2.buffer, KIVConfigPartSize);
    std::memcpy(to.part3.buffer, from.part3.buffer, KIVConfigPartSize);
}

}  // namespace

// At most one node exists per version, because the adding methods look a version up before they
// append it.
ConversionNode* C_KIVConversionGraph::lookup(std::uint32_t version) {
    for (std::uint32_t i = 0; i < nodeCount_; ++i) {
        if (nodes_[i].version == version) return &nodes_[i];
    }
    return nullptr;
}

// The cast is harmless to a const graph: lookup only reads, and the result is handed out as const
// again.
const ConversionNode* C_KIVConversionGraph::findNode(std::uint32_t version) const {
    return const_cast<C_KIVConversionGraph*>(this)->lookup(version);
}

// Does not look for duplicates; the caller must have found that the version has no node yet. Edges
// and callers keep pointers to the slots, so a node must stay where it is once added.
ConversionNode* C_KIVConversionGraph::appendNode(std::uint32_t version, C_KIVConfigVersionManager* checker) {
    if (nodeCount_ >= KIVConversionGraph_MaxNumberOfNodes) {
        GRAPH_LOG("addConversionNode with version %08x FAILED\n", version);
        return nullptr;
    }
    ConversionNode& node = nodes_[nodeCount_++];
    node = ConversionNode{checker, version, nullptr, nullptr, false};
    return &node;
}

bool C_KIVConversionGraph::addConversionNode(std::uint32_t version, C_KIVConfigVersionManager* checker) {
    // A known version only gets its checker replaced. Its edges and marks stay, so checkers can be
    // set after the converters that created the nodes.
    if (ConversionNode* node = lookup(version)) {
        node->checker = checker;
        return true;
    }
    return appendNode(version, checker) != nullptr;
}

bool C_KIVConversionGraph::addConverter(std::uint32_t from, std::uint32_t to, C_KIVConfigVersionManager* converter) {
    if (converter == nullptr) {
        GRAPH_LOG("WARNING: COULD NOT CREATE addConverter\n");
        return false;
    }
    // The converter itself is asked whether it can do this step before anything is stored.
    if (!converter->findConversionPath(from, to)) {
        GRAPH_LOG("findConversionPath from %08x to %08x failed\n", from, to);
        return false;
    }
    if (m_usedEdges >= KIVConversionGraph_MaxNumberOfEdges) {
        GRAPH_LOG("m_usedEdges[%d] >= KIVConversionGraph_MaxNumberOfEdges \n", static_cast<int>(m_usedEdges));
        return false;
    }
    ConversionNode* source = lookup(from);
    // A version first seen through a converter gets a node without a checker; addConversionNode
    // can supply one later.
    if (source == nullptr) source = appendNode(from, nullptr);
    ConversionNode* target = lookup(to);
    if (target == nullptr) target = appendNode(to, nullptr);
    if (source == nullptr || target == nullptr) {
        GRAPH_LOG("inputNode = %d, outputNode = %d ; addConversionNode FAILED \n", source != nullptr ? 1 : 0,
                  target != nullptr ? 1 : 0);
        return false;
    }
    // The new edge goes to the head of the target's list, so searches walk the latest added edge
    // first. With edge A added before edge B between the same two versions, B is walked first and
    // A then overwrites the next step, so A is used.
    ConversionEdge& edge = edges_[m_usedEdges++];
    edge = ConversionEdge{converter, target->incoming, source, target};
    target->incoming = &edge;
    return true;
}

bool C_KIVConversionGraph::addConverter(C_KIVConfigVersionManager* converter) {
    if (converter == nullptr) return false;
    return addConverter(converter->getSourceVersion(), converter->getTargetVersion(), converter);
}

// Backwards depth-first from the target. A node's next step is rewritten
// each time one of its edges is walked, so of several ways the one walked
// last decides.
void C_KIVConversionGraph::mark(ConversionNode& target) {
    // Marks of an earlier search are cleared, so the graph holds the plan for one target at a
    // time.
    for (std::uint32_t i = 0; i < nodeCount_; ++i) {
        nodes_[i].reached = false;
        nodes_[i].nextStep = nullptr;
    }
    // convertAlongPath looks at this manager's source version before it looks at the marks, so
    // versions kept from an earlier search could otherwise take precedence over the new path.
    if (resolutionIndependent_ != nullptr) resolutionIndependent_->resetVersions();
    target.reached = true;
    for (ConversionEdge* edge = target.incoming; edge != nullptr; edge = edge->nextIncoming) {
        edge->source->nextStep = edge;
        visit(*edge->source);
    }
}

void C_KIVConversionGraph::visit(ConversionNode& node) {
    // Stops the recursion at nodes already visited, which also ends it when the edges form a
    // cycle.
    if (node.reached) return;
    node.reached = true;
    for (ConversionEdge* edge = node.incoming; edge != nullptr; edge = edge->nextIncoming) {
        edge->source->nextStep = edge;
        visit(*edge->source);
    }
}

// Uses its own visited table instead of the reached marks, so asking does not disturb a path
// already planned. Both nodes must be elements of nodes_, since their offset in it is the index.
bool C_KIVConversionGraph::leadsTo(const ConversionNode& from, const ConversionNode& to) const {
    // Backwards from `to` over the incoming edges, each node once.
    bool seen[KIVConversionGraph_MaxNumberOfNodes] = {};
    // A node is pushed only when first seen, so room for the maximum number of nodes is enough.
    const ConversionNode* pending[KIVConversionGraph_MaxNumberOfNodes];
    std::uint32_t count = 0;
    pending[count++] = &to;
    seen[&to - nodes_] = true;
    while (count > 0) {
        const ConversionNode* node = pending[--count];
        for (const ConversionEdge* edge = node->incoming; edge != nullptr; edge = edge->nextIncoming) {
            if (edge->source == &from) return true;
            bool& was = seen[edge->source - nodes_];
            if (!was) {
                was = true;
                pending[count++] = edge->source;
            }
        }
    }
    return false;
}

bool C_KIVConversionGraph::findConversionPath(std::uint32_t from, std::uint32_t to) {
    ConversionNode* source = lookup(from);
    ConversionNode* target = lookup(to);
    // Steps that join two versions of one resolution-independent family
    // re-encode what the later version keeps in other tags (masks and zones
    // of 6.1, say); rewriting the version word alone would let the target's
    // checker drop them.
    if (resolutionIndependent_ != nullptr && kivConfigIsResolutionIndependent(from) &&
        kivConfigIsResolutionIndependent(to) && kivConfigFamily(from) == kivConfigFamily(to) &&
        (source == nullptr || target == nullptr || source == target || !leadsTo(*source, *target))) {
        // Leaves the nodes' marks alone; the manager holds this path, and convertAlongPath
        // recognizes it by the manager's source version.
        return resolutionIndependent_->findConversionPath(from, to);
    }
    if (source == nullptr || target == nullptr) return false;
    mark(*target);
    // Equal versions with a node succeed on this way, since mark reaches the target itself.
    return source->reached;
}

// Plans for any starting version: after this, each reached node knows its next step, and convert
// picks the start from the configuration's own version word.
bool C_KIVConversionGraph::findConversionPathTo(std::uint32_t to) {
    ConversionNode* target = lookup(to);
    if (target == nullptr) return false;
    mark(*target);
    return true;
}

bool C_KIVConversionGraph::convert(C_KIVConfigChameleon& configuration) {
    failure_ = KIVConversionFailure{};
    const std::uint32_t version = configuration.getVersion();
    // Later versions count as success and are passed through unchanged, without a node, a check or
    // a planned path.
    if (version > KIVConversionGraph_LastConvertedVersion) return true;
    ConversionNode* start = lookup(version);
    if (start == nullptr) {
        GRAPH_LOG("no conversion node for version %08x found\n", version);
        failure_ = KIVConversionFailure{KIVConversionStop::NoNode, version, version, nullptr, nullptr};
        return false;
    }
    const C_KIVSplitConfig* split = configuration.split();
    // Without parts there is nothing to spoil: checkers and steps refuse it.
    if (split == nullptr) return convertAlongPath(configuration, version, *start);

    // Checkers and converters work on this copy of the three parts. A failure in the third step
    // therefore leaves the caller's configuration as it was before the first.
    C_KIVSplitConfig scratch;
    copyParts(scratch, *split);
    C_KIVConfigChameleon scratchView(&scratch);
    if (!convertAlongPath(scratchView, version, *start)) return false;
    // The checkers give part 2 a version word even when it holds nothing.
    if (!kivConfigPart2Present(scratch.part2.buffer)) scratch.part2.clear();
    copyParts(*configuration.split(), scratch);
    return true;
}

bool C_KIVConversionGraph::convertAlongPath(C_KIVConfigChameleon& configuration, std::uint32_t version,
                                            ConversionNode& start) {
    // Records where and by whom the conversion was ended, and returns false so that the caller can
    // leave at once.
    auto stop = [&](KIVConversionStop where, std::uint32_t source, std::uint32_t target, const ConversionEdge* edge,
                    const C_KIVConfigVersionManager* by) {
        failure_ = KIVConversionFailure{where, source, target, edge, by};
        return false;
    };
    // The family manager's way comes first and needs no reached mark on the start node. The
    // configuration is checked, converted in a single step, and checked again if the target
    // version has a node with a checker.
    C_KIVResolutionIndependentManager* independent = resolutionIndependent_;
    if (independent != nullptr && kivConfigIsResolutionIndependent(version) &&
        version == independent->getSourceVersion()) {
        if (start.checker != nullptr && !start.checker->check(configuration)) {
            GRAPH_LOG("configuration check failed for version %08x\n", version);
            return stop(KIVConversionStop::StartCheck, version, version, nullptr, start.checker);
        }
        const std::uint32_t to = independent->getTargetVersion();
        if (!independent->convert(configuration)) return stop(KIVConversionStop::Step, version, to, nullptr, independent);
        const ConversionNode* target = lookup(to);
        if (target != nullptr && target->checker != nullptr && !target->checker->check(configuration)) {
            return stop(KIVConversionStop::StepCheck, version, to, nullptr, target->checker);
        }
        return true;
    }
    // The mark comes from the latest search, so a conversion without a preceding search for a path
    // ends here.
    if (!start.reached) {
        GRAPH_LOG("no conversion path exists from version %08x\n", version);
        return stop(KIVConversionStop::NoPath, version, version, nullptr, nullptr);
    }
    if (start.checker != nullptr && !start.checker->check(configuration)) {
        GRAPH_LOG("configuration check failed for version %08x\n", version);
        return stop(KIVConversionStop::StartCheck, version, version, nullptr, start.checker);
    }
    // The edges decide the checkers and the next steps, whatever version
    // word a converter writes.
    for (const ConversionEdge* edge = start.nextStep; edge != nullptr; edge = edge->target->nextStep) {
        const std::uint32_t from = edge->source->version;
        const std::uint32_t to = edge->target->version;
        if (!edge->converter->convert(configuration)) {
            return stop(KIVConversionStop::Step, from, to, edge, edge->converter);
        }
        if (edge->target->checker != nullptr && !edge->target->checker->check(configuration)) {
            return stop(KIVConversionStop::StepCheck, from, to, edge, edge->target->checker);
        }
    }
    return true;
}

// Works directly on the given configuration, without a scratch copy or a planned path. A version
// without a checker fails here, whereas convert merely skips the check.
bool C_KIVConversionGraph::check(C_KIVConfigChameleon& configuration) {
    const std::uint32_t version = configuration.getVersion();
    const ConversionNode* node = lookup(version);
    if (node == nullptr || node->checker == nullptr) {
        GRAPH_LOG("no conversion node for version %08x found\n", version);
        return false;
    }
    return node->checker->check(configuration);
}

// Needs a checker in each node: the loop ends with false at the first node without one, such as a
// node created by addConverter alone.
bool C_KIVConversionGraph::setDeviceCapabilities(std::uint32_t capabilities) {
    for (std::uint32_t i = 0; i < nodeCount_; ++i) {
        if (nodes_[i].checker == nullptr) {
            GRAPH_LOG("setDeviceCapabilities failed: no node for %d found\n", static_cast<int>(i));
            return false;
        }
        (void)nodes_[i].checker->setDeviceCapabilities(capabilities);  // always true
    }
    return true;
}

// Counts the versions marked by the latest search, the target included.
std::uint32_t C_KIVConversionGraph::getVersionCount() const {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < nodeCount_; ++i) count += nodes_[i].reached ? 1 : 0;
    return count;
}

// Stops at capacity and returns the number written: with three reached versions and a capacity of
// 2 the result is 2. getVersionCount gives the room needed.
std::uint32_t C_KIVConversionGraph::getVersions(std::uint32_t* out, std::uint32_t capacity) const {
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < nodeCount_ && written < capacity; ++i) {
        if (nodes_[i].reached) out[written++] = nodes_[i].version;
    }
    return written;
}

// Unlike getVersions, returns the full length of the path even when out is too small: three steps
// with a capacity of 2 store two edges and return 3. A capacity of 0 just counts and leaves out
// untouched. An unknown or unreached version gives 0.
std::uint32_t C_KIVConversionGraph::plannedSteps(std::uint32_t version, const ConversionEdge** out,
                                                 std::uint32_t capacity) const {
    const ConversionNode* start = findNode(version);
    if (start == nullptr || !start->reached) return 0;
    std::uint32_t count = 0;
    for (const ConversionEdge* edge = start->nextStep; edge != nullptr; edge = edge->target->nextStep) {
        if (count < capacity) out[count] = edge;
        ++count;
    }
    return count;
}

#undef GRAPH_LOG
