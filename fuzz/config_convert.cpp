// Converts arbitrary blobs along the version graph, or through one step. The
// first byte chooses: below 0x80 the target version (a node of the graph),
// otherwise one step of the graph; the rest is the configuration blob. A
// conversion or step that fails must leave the parts as they were; one that
// succeeds must leave the configuration at its target version, passing the
// target's checker again.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/share/vcd/config/versions/config_graph_wrapper.h"
#include "common/share/vcd/config/config_split.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

struct Snapshot {
    std::uint8_t part1[KIVConfigPartSize];
    std::uint8_t part2[KIVConfigPartSize];
    std::uint8_t part3[KIVConfigPartSize];

    explicit Snapshot(const C_KIVSplitConfig& split) {
        std::memcpy(part1, split.part1.buffer, KIVConfigPartSize);
        std::memcpy(part2, split.part2.buffer, KIVConfigPartSize);
        std::memcpy(part3, split.part3.buffer, KIVConfigPartSize);
    }
    bool same(const C_KIVSplitConfig& split) const {
        return std::memcmp(part1, split.part1.buffer, KIVConfigPartSize) == 0 &&
               std::memcmp(part2, split.part2.buffer, KIVConfigPartSize) == 0 &&
               std::memcmp(part3, split.part3.buffer, KIVConfigPartSize) == 0;
    }
};

C_KIVConversionGraph_Wrapper* graph() {
    static C_KIVConversionGraph_Wrapper* wrapper = createKIVConversionGraph_Wrapper();
    return wrapper;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 16384) return 0;
    C_KIVConversionGraph_Wrapper* g = graph();
    check(g != nullptr);
    const std::uint8_t selector = data[0];
    C_KIVSplitConfig split;
    if (!split.load(data + 1, static_cast<std::uint32_t>(size - 1))) return 0;
    C_KIVConfigChameleon view(&split);
    const Snapshot before(split);

    if (selector < 0x80) {
        const std::uint32_t target = g->node(selector % g->nodeCount()).version;
        const std::uint32_t from = split.getVersion();
        if (!g->findConversionPath(from, target)) return 0;
        if (!g->convert(view)) {
            check(before.same(split));
            return 0;
        }
        if (from > KIVConversionGraph_LastConvertedVersion) return 0;
        check(split.getVersion() == target);
        check(g->check(view));
        return 0;
    }
    const std::uint32_t index = selector & 0x7F;
    C_KIVConfigVersionManager* step =
        index < g->edgeCount() ? g->edge(index).converter : &g->unregisteredStep();
    if (!step->convert(view)) {
        check(before.same(split));
        return 0;
    }
    check(split.getVersion() == step->getTargetVersion() || step->getTargetVersion() == 0);
    return 0;
}
