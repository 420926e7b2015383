// Checks per second of whole configurations (two full 2028-byte parts of a
// kavrel 5.6 configuration): one that passes as it is, and one that needs
// every kind of repair (removals, cuts, fills, shared tags, a capability
// patch), restored before each check. Also the search behind the list of
// versions that convert to the man-overboard version.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/share/vcd/config/versions/config_checker.h"
#include "common/share/vcd/config/versions/config_graph_data.h"
#include "common/share/vcd/config/versions/config_graph_wrapper.h"
#include "common/share/vcd/config/config_split.h"

namespace {

constexpr std::uint32_t kKavrel56 = 0x000A0002;

class Container {
public:
    explicit Container(std::uint32_t version) { u32(version); }
    Container& tag(std::uint16_t id, std::uint32_t length, std::uint8_t fill) {
        u16(id);
        u16(static_cast<std::uint16_t>(length));
        bytes_.insert(bytes_.end(), length, fill);
        return *this;
    }
    Container& tag(std::uint16_t id, const std::vector<std::uint8_t>& payload) {
        u16(id);
        u16(static_cast<std::uint16_t>(payload.size()));
        bytes_.insert(bytes_.end(), payload.begin(), payload.end());
        return *this;
    }
    // Tags `id` of `length` bytes until the part is full but for the end tag.
    Container& fill(std::uint16_t id, std::uint32_t length) {
        while (bytes_.size() + 4 + length + 4 <= KIVConfigPartSize) tag(id, length, 0x3C);
        return *this;
    }
    void into(C_KIVContainer& part) {
        u32(0);
        std::memset(part.buffer, 0, KIVConfigPartSize);
        std::memcpy(part.buffer, bytes_.data(), bytes_.size());
    }

private:
    void u16(std::uint32_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
        bytes_.push_back(static_cast<std::uint8_t>(v));
    }
    void u32(std::uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }

    std::vector<std::uint8_t> bytes_;
};

const std::vector<std::uint8_t> kTag9{0xD0, 0x00, 0x14, 0x00, 0xF0, 0x80};

void cleanConfiguration(C_KIVSplitConfig& split) {
    Container(kKavrel56)
        .tag(36, 300, 0x24)
        .tag(14, 36, 1)
        .tag(18, 49, 0xFF)
        .tag(15, 5, 2)
        .tag(9, kTag9)
        .tag(13, 3, 3)
        .tag(23, 4, 4)
        .tag(24, {0x0C, 0x11})
        .tag(31, {0x00})
        .tag(35, 1, 5)
        .tag(37, 1, 6)
        .tag(39, 1, 7)
        .fill(34, 120)
        .into(split.part1);
    Container(0x08000110).tag(36, 300, 0x24).tag(23, 4, 4).tag(17, 1200, 'x').fill(34, 60).into(split.part2);
}

// Too long and unexpected tags, required ones missing, shared tags that
// differ or are missing in part 2, and a tag 31 that the capabilities
// rewrite.
void brokenConfiguration(C_KIVSplitConfig& split) {
    Container(kKavrel56)
        .tag(36, 300, 0x24)
        .tag(14, 40, 1)
        .tag(15, 9, 2)
        .tag(0, 142, 8)
        .tag(9, kTag9)
        .tag(13, 3, 3)
        .tag(23, 4, 4)
        .tag(31, {0x01, 0x02})
        .tag(37, 2, 6)
        .tag(99, 10, 9)
        .fill(34, 120)
        .into(split.part1);
    Container(0x08000110).tag(36, 300, 0x42).tag(13, 3, 3).tag(17, 1200, 'x').fill(34, 60).into(split.part2);
}

void BM_CheckCleanConfiguration(benchmark::State& state) {
    C_KIVSplitConfig split;
    cleanConfiguration(split);
    C_KIVConfigChameleon view(&split);
    C_KIVConfigChecker checker(kivVersionNode(kKavrel56)->rules, 0);
    for (auto _ : state) {
        bool passed = checker.check(view);
        benchmark::DoNotOptimize(passed);
        if (!passed) state.SkipWithError("the clean configuration failed its check");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * KIVConfigPartSize);
}
BENCHMARK(BM_CheckCleanConfiguration);

void BM_CheckAndRepairConfiguration(benchmark::State& state) {
    C_KIVSplitConfig broken;
    brokenConfiguration(broken);
    C_KIVSplitConfig split;
    C_KIVConfigChameleon view(&split);
    C_KIVConfigChecker checker(kivVersionNode(kKavrel56)->rules, 0);
    for (auto _ : state) {
        std::memcpy(split.part1.buffer, broken.part1.buffer, KIVConfigPartSize);
        std::memcpy(split.part2.buffer, broken.part2.buffer, KIVConfigPartSize);
        bool passed = checker.check(view);
        benchmark::DoNotOptimize(passed);
        if (!passed) state.SkipWithError("the repair failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * KIVConfigPartSize);
}
BENCHMARK(BM_CheckAndRepairConfiguration);

void BM_VersionsThatConvertToMob2(benchmark::State& state) {
    C_KIVConversionGraph_Wrapper* graph = createKIVConversionGraph_Wrapper();
    if (graph == nullptr) {
        state.SkipWithError("out of memory");
        return;
    }
    std::uint32_t versions[KIVConversionGraph_MaxNumberOfNodes];
    for (auto _ : state) {
        benchmark::DoNotOptimize(graph->findConversionPathTo(0x000E0F02));
        benchmark::DoNotOptimize(graph->getVersions(versions, KIVConversionGraph_MaxNumberOfNodes));
    }
    delete graph;
}
BENCHMARK(BM_VersionsThatConvertToMob2);

}  // namespace
