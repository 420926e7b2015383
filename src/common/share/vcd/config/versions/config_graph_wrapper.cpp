/*
 * Builds the one object that holds the conversion graph together with its steps and checkers. The
 * public constructor delegates to the private one, whose index pack makes one checker per node
 * entry and then registers pointers to these members in the order of the data tables. The factory
 * hands out a wrapper only when every edge and node went in.
 */
#include "common/share/vcd/config/versions/config_graph_wrapper.h"

#include "common/foundation/tracked_memory.h"

namespace {

constexpr const char* kSource = "src/common/share/vcd/KIVConfigManager";

}  // namespace

C_KIVConversionGraph_Wrapper::C_KIVConversionGraph_Wrapper()
    : C_KIVConversionGraph_Wrapper(std::make_index_sequence<KIVVersionNodeCount>{}) {}

template <std::size_t... I>
C_KIVConversionGraph_Wrapper::C_KIVConversionGraph_Wrapper(std::index_sequence<I...>)
    : checkers_{C_KIVConfigChecker(kivVersionNodes()[I].rules, 0)...} {
#define GUNWALE_KIV_STEP_ADDRESS(name) &name##_,
    C_KIVConfigVersionManager* const steps[] = {GUNWALE_KIV_GRAPH_EDGES(GUNWALE_KIV_STEP_ADDRESS)};
#undef GUNWALE_KIV_STEP_ADDRESS
    static_assert(std::size(steps) == KIVConversionEdgeCount);
    C_KIVConfigVersionManager* const checkers[] = {&checkers_[I]...};
    complete_ = buildKIVConversionGraph(*this, steps, &resolutionIndependent_, checkers);
}

void C_KIVConversionGraph_Wrapper::operator delete(void* block) { trackedFree(kSource, __LINE__, block); }

const char* C_KIVConversionGraph_Wrapper::converterName(const ConversionEdge& edge) const {
    const std::uint32_t i = edgeIndex(edge);
    // An index outside the edges gives an empty string instead of a read past the table.
    return i < edgeCount() ? kivConversionEdges()[i].converter : "";
}

C_KIVConversionGraph_Wrapper* createKIVConversionGraph_Wrapper() {
    C_KIVConversionGraph_Wrapper* wrapper = createTracked<C_KIVConversionGraph_Wrapper>(kSource, __LINE__);
    if (wrapper != nullptr && !wrapper->complete()) {
        delete wrapper;
        return nullptr;
    }
    return wrapper;
}
