// Both passes of the script compiler over a full script: 40 geometries and
// detectors, 32 counters and 16 task blocks with events and states, on a
// world state that accepts every configuration. Reports the tracked
// allocations of one compile and the state arena's bytes. Also a 64 KB
// script within the language's id limits: 16 fields and lines, and the 32
// events and 32 states the ids allow, each a long expression.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "../tests/common/share/rule_engine/compiler/compile_host.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/rule_engine/compiler/parser_action_re.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"

namespace {

std::string fullScript() {
    std::string s = "Resolution := { Min(0, 0) Max(176, 144) };\n";
    for (int i = 1; i <= 16; ++i) {
        const std::string n = std::to_string(i);
        s += "Field #" + n + " := { Point(10, 20) Point(100, 20) Point(100, 80.5) Point(10, 80) DebounceTime(1.5) };\n";
        s += "Line #" + n + " := { Point(0, 0) Point(176, 144) Direction(90) };\n";
    }
    for (int i = 1; i <= 8; ++i) {
        s += "FlowDetector #" + std::to_string(i) + " := { Direction(10, 90) Velocity(*, 5) Field #" +
             std::to_string(i) + " };\n";
    }
    for (int i = 1; i <= 16; ++i) {
        const std::string n = std::to_string(i);
        s += "//@Task T:1 V:0 I:" + n + " \"Rail watch " + n + "\" {\n";
        s += "external Event #" + n + " := { EnteredField #" + n + " before (0, 5) LeftField #" + n +
             " where first.oid == second.oid };\n";
        s += "ObjectState #" + n + " := InsideField #" + n + " and Velocity within (2, *) with DebounceTime(2);\n";
        s += "SimpleState #" + n + " := DetectedFlow #" + std::to_string((i - 1) % 8 + 1) + " or CrossedLine #" + n +
             " within (0, 3);\n";
        s += "Counter #" + n + " := { CrossedLine #" + n + " within (0, 100) Text(\"Crossings\") };\n";
        s += "Counter #" + std::to_string(i + 16) + " := { ObjectsInField #" + n + " + Counter #" + n + " };\n";
        s += "//@}\n";
    }
    return s;
}

// Just under 64 KB: the ids are the 32 of each kind that a script may use,
// the length is in their expressions.
std::string script64k() {
    std::string s = "Resolution := { Min(0, 0) Max(176, 144) };\n";
    for (int i = 1; i <= 16; ++i) {
        const std::string n = std::to_string(i);
        s += "Field #" + n + " := { Point(10, 20) Point(100, 20) Point(100, 80.5) Point(10, 80) DebounceTime(1.5) };\n";
        s += "Line #" + n + " := { Point(0, 0) Point(176, 144) Direction(90) };\n";
    }
    // Each expression ends past its share by less than a term.
    const std::size_t share = (63 * 1024 - s.size()) / 64;
    for (int i = 1; i <= 32; ++i) {
        std::string e = std::string(i <= 16 ? "external " : "") + "Event #" + std::to_string(i) + " := ";
        for (int k = 0; e.size() < share; ++k) {
            const std::string n = std::to_string((i + k) % 16 + 1);
            if (k != 0) e += " or ";
            e += (k % 3 == 0 ? "EnteredField #" : k % 3 == 1 ? "LeftField #" : "CrossedLine #") + n;
        }
        s += e + ";\n";
    }
    for (int i = 1; i <= 32; ++i) {
        std::string e = std::string(i <= 16 ? "external " : "") + "ObjectState #" + std::to_string(i) + " := ";
        for (int k = 0; e.size() < share; ++k) {
            if (k != 0) e += k % 2 == 0 ? " or " : " and ";
            e += "InsideField #" + std::to_string((i + k) % 16 + 1);
        }
        s += e + ";\n";
    }
    return s;
}

void compileBench(benchmark::State& state, const std::string& text) {
    if (!C_ParserAllocEvl::s_CreatedOwnMalloc()) state.SkipWithError("no parser heap");
    std::uint64_t allocations = 0;
    std::uint32_t arena = 0;
    for (auto _ : state) {
        CompileHost host;
        const auto before = trackedAllocHook::counts();
        C_ParserActionRE* c = C_ParserActionRE::CreateInstance(4096, &host);
        if (c == nullptr || c->Compile(text.data(), text.size()) != 1) {
            state.SkipWithError("the script did not compile");
            C_ParserActionRE::DestroyInstance(c);
            break;
        }
        arena = c->arenaBytes();
        c->Release();
        C_ParserActionRE::DestroyInstance(c);
        allocations = trackedAllocHook::counts().allocations - before.allocations;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["script bytes"] = static_cast<double>(text.size());
    state.counters["tracked allocations"] = static_cast<double>(allocations);
    state.counters["state arena bytes"] = static_cast<double>(arena);
}
void BM_CompileScript(benchmark::State& state) { compileBench(state, fullScript()); }
BENCHMARK(BM_CompileScript)->Unit(benchmark::kMicrosecond);

void BM_Compile64KScript(benchmark::State& state) { compileBench(state, script64k()); }
BENCHMARK(BM_Compile64KScript)->Unit(benchmark::kMillisecond);

}  // namespace
