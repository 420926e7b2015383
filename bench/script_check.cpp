// Checking a script of about 16 KB into a model, and compiling it in both
// passes over a fake world state.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/common/share/rule_engine/compiler/compile_host.h"
#include "common/evl/script_content.h"
#include "common/share/rule_engine/compiler/parser_action_re.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"

namespace {

// Stops after 16 tasks or once 15000 characters are reached. The size is tested before a block is
// added, so the text may pass that mark by up to one block. The 600 dashes in each block add
// length for the scanner without adding statements.
std::string script() {
    std::string s = "Resolution := { Min(0, 0) Max(176, 144) };\n";
    for (int t = 1; t <= 16 && s.size() < 15000; ++t) {
        const std::string id = std::to_string(t);
        s += "//@Task T:1 V:0 I:" + id + " \"task " + id + "\" {\n";
        s += "Field #" + id + " := { Point(0, 0) Point(100, 0) Point(100, 100) Point(0, 100) DebounceTime(2) };\n";
        s += "Line #" + id + " := { Point(0, 0) Point(50, 50) Direction(1) };\n";
        s += "Event #" + id + " := EnteredField #" + id + ";\n";
        s += "ObjectState #" + id + " := InsideField #" + id + " and Velocity within (2, *);\n";
        s += "Counter #" + id + " := { Event #" + id + " within (0, 100) Text(\"Count " + id + "\") };\n";
        s += "/* " + std::string(600, '-') + " */\n//@}\n";
    }
    return s;
}

void BM_Check(benchmark::State& state) {
    C_ParserAllocEvl::s_CreatedOwnMalloc();
    // Installed before the first parse and removed after the last, so the checker does not stay in
    // place for the benchmarks that follow.
    installSyntaxChecker();
    const std::string text = script();
    ScriptContent model(176, 144);
    for (auto _ : state) benchmark::DoNotOptimize(model.parse(text.c_str(), false));
    state.counters["bytes"] = static_cast<double>(text.size());
    // Read after the loop, so it shows the model as the last parse left it.
    state.counters["geometries"] = model.geometryCount;
    uninstallSyntaxChecker();
}
BENCHMARK(BM_Check);

void BM_Compile(benchmark::State& state) {
    C_ParserAllocEvl::s_CreatedOwnMalloc();
    const std::string text = script();
    CompileHost host;
    for (auto _ : state) {
        // A new compiler is made for each pass, so its creation, Release and destruction are part
        // of the time. The host is shared and outlives them all.
        C_ParserActionRE* compiler = C_ParserActionRE::CreateInstance(4096, &host);
        benchmark::DoNotOptimize(compiler->Compile(text.data(), text.size()));
        compiler->Release();
        C_ParserActionRE::DestroyInstance(compiler);
        // Empties what the fake world collected, so the list does not grow with the number of
        // iterations.
        host.configurations.clear();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Compile);

}  // namespace
