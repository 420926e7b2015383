#pragma once
// The object that owns the one version conversion graph of a plug-in
// instance with everything in it.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "common/share/vcd/config/versions/config_checker.h"
#include "common/share/vcd/config/versions/config_conversion_graph.h"
#include "common/share/vcd/config/versions/config_graph_data.h"
#include "common/share/vcd/config/versions/config_version_manager.h"

// One allocation that owns the graph, every step (one per edge, and
// kavrel630_to_kavrel760, which no edge uses), the resolution-independent
// step and one checker per node. Made by createKIVConversionGraph_Wrapper;
// deleting it gives its memory back to the tracked allocator.
class C_KIVConversionGraph_Wrapper final : public C_KIVConversionGraph {
public:
    C_KIVConversionGraph_Wrapper();
    ~C_KIVConversionGraph_Wrapper() override = default;
    static void* operator new(std::size_t) = delete;
    static void operator delete(void* block);

    // Whether every edge and node went into the graph.
    [[nodiscard]] bool complete() const { return complete_; }
    // The step class of one of this graph's edges.
    const char* converterName(const ConversionEdge& edge) const;
    // The checker of the i-th entry of kivVersionNodes().
    C_KIVConfigChecker& checker(std::uint32_t i) { return checkers_[i]; }
    C_KIVResolutionIndependentManager& resolutionIndependentStep() { return resolutionIndependent_; }
    kavrel630_to_kavrel760& unregisteredStep() { return kavrel630_to_kavrel760_; }

private:
    template <std::size_t... I>
    explicit C_KIVConversionGraph_Wrapper(std::index_sequence<I...>);

#define GUNWALE_KIV_STEP_MEMBER(name) name name##_;
    GUNWALE_KIV_GRAPH_EDGES(GUNWALE_KIV_STEP_MEMBER)
#undef GUNWALE_KIV_STEP_MEMBER
    kavrel630_to_kavrel760 kavrel630_to_kavrel760_;
    C_KIVResolutionIndependentManager resolutionIndependent_;
    C_KIVConfigChecker checkers_[KIVVersionNodeCount];
    bool complete_ = false;
};

// The wrapper in tracked memory, or null when that runs out.
C_KIVConversionGraph_Wrapper* createKIVConversionGraph_Wrapper();
