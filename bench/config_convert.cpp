// Conversions per second along the version graph: a kavrel 1.1
// configuration with rule tags to kavrel 5.6 (seven steps, the rules turned
// into task-script text), a motion 4 configuration to the resolution-
// independent motion 6.1 (five steps, the last rewriting every tag), and the
// old-rule converter alone. Each run converts a fresh copy of the parts.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/share/vcd/config/versions/config_graph_wrapper.h"
#include "common/share/vcd/config/versions/config_old_rules.h"
#include "common/share/vcd/config/config_split.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// High byte first: 0x1234 is stored as 0x12, 0x34. Bits above the lower 16 are dropped.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}
// The length field counts the payload alone, without the four bytes of id and length, and has 16
// bits, so a payload must stay below 64 KiB.
void tag(Bytes& b, std::uint16_t id, const Bytes& payload) {
    put16(b, id);
    put16(b, static_cast<std::uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
}

// Kavrel 1.1 with eight fields and their filters in eight rules.
Bytes oldestKavrel() {
    // Each rule adds three tags: an area with id 16 + rule, a size filter with id 32 + rule, and a
    // combination that names both. Rule 3 thus combines 19 and 35. The tags take 60 + 10 + 10
    // bytes, so eight rules with the version and the end word come to 648 bytes.
    Bytes b;
    put32(b, 0x00010001);
    for (std::uint16_t rule = 0; rule < 8; ++rule) {
        Bytes area;
        put16(area, 16 + rule);
        put16(area, 512);
        // The third byte, 6, matches the six points appended below.
        area.insert(area.end(), {0, static_cast<std::uint8_t>(rule & 3), 6, 0});
        for (std::int32_t p = 0; p < 6; ++p) {
            // The points differ from rule to rule: for rule 3 the last one (p = 5) is 53, 100.
            put32(area, static_cast<std::uint32_t>(10 * p + rule));
            put32(area, static_cast<std::uint32_t>(20 * p));
        }
        tag(b, 2, area);
        Bytes size;
        put16(size, 32 + rule);
        put16(size, 50);
        put16(size, 400);
        tag(b, 3, size);
        Bytes combination;
        put16(combination, rule);
        put16(combination, 16 + rule);
        put16(combination, 32 + rule);
        tag(b, 0x1000, combination);
    }
    // A zero word, id 0 with length 0, closes the list of tags.
    put32(b, 0);
    return b;
}

// Just the version and the end word, eight bytes without a tag, so the time goes into the steps
// themselves and not into the contents.
Bytes oldestMotion() {
    Bytes b;
    put32(b, 0xB0C20004);
    put32(b, 0);
    return b;
}

// The loaded configuration stays untouched in start, and split is the working copy that each
// iteration overwrites and converts in place. Finding the path is part of the measured time.
void convertAlong(benchmark::State& state, const Bytes& blob, std::uint32_t target) {
    C_KIVConversionGraph_Wrapper* graph = createKIVConversionGraph_Wrapper();
    C_KIVSplitConfig start;
    // The null test comes first, so nothing is loaded without a graph. Either failure leads to the
    // same exit, where deleting a null pointer does nothing.
    if (graph == nullptr || !start.load(blob.data(), static_cast<std::uint32_t>(blob.size()))) {
        state.SkipWithError("no graph or no configuration");
        delete graph;
        return;
    }
    C_KIVSplitConfig split;
    for (auto _ : state) {
        std::memcpy(split.part1.buffer, start.part1.buffer, KIVConfigPartSize);
        std::memcpy(split.part2.buffer, start.part2.buffer, KIVConfigPartSize);
        std::memcpy(split.part3.buffer, start.part3.buffer, KIVConfigPartSize);
        C_KIVConfigChameleon view(&split);
        // convert is given no versions: it follows the path that findConversionPath left in the
        // graph, so the search has to succeed first. The source version is read from start, since
        // split has been converted by the end of each round.
        if (!graph->findConversionPath(start.getVersion(), target) || !graph->convert(view)) {
            state.SkipWithError("conversion failed");
            // Leaves the loop rather than the function, so that the graph is still deleted below.
            break;
        }
        benchmark::DoNotOptimize(split.part2.buffer);
    }
    delete graph;
}

void BM_ConvertOldestKavrel(benchmark::State& state) { convertAlong(state, oldestKavrel(), 0x000A0002); }
BENCHMARK(BM_ConvertOldestKavrel);

void BM_ConvertOldestMotion(benchmark::State& state) { convertAlong(state, oldestMotion(), 0xB0C20F0B); }
BENCHMARK(BM_ConvertOldestMotion);

void BM_OldRulesToScript(benchmark::State& state) {
    Bytes part = oldestKavrel();
    // Pads the 648 bytes with zeros to a full part, the size that load is told below.
    part.resize(KIVConfigPartSize, 0);
    C_KIVConfigConverter_kavrel2_to_ruleengine3* converter = createKIVConfigConverter();
    std::uint8_t out[KIVConfigPartSize];
    for (auto _ : state) {
        // Passed by address, so it is set to the full capacity again before each call instead of
        // carrying over a value from the previous one.
        std::uint32_t size = sizeof out;
        if (!converter->load(part.data(), KIVConfigPartSize) || !converter->writeScript(out, &size)) {
            state.SkipWithError("conversion failed");
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    destroyKIVConfigConverter(converter);
}
BENCHMARK(BM_OldRulesToScript);

}  // namespace
