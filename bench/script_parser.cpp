// Scanning and parsing a 64 KB task script (task blocks with geometries,
// detectors, events, states and counters, comments between them) with
// actions that build nothing: the cost of the generated scanner and parser
// alone, and of the scanner by itself.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/share/evtmgr/kiv_types.h"
#include "common/share/rule_engine/compiler/parser_action_ifc.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/script_parser.h"
#include "common/share/rule_engine/compiler/script_scanner.h"

namespace {

// Supplies answers for the two overridden calls and leaves the rest to the base class, so that the
// time goes to scanning and parsing.
class NoActions : public C_ParserActionREIfc {
public:
    // Words of up to 31 characters are known and longer ones give null. The result is a string
    // literal, so it stays valid and nobody has to free it.
    const char* LookupIdentifier(const char* word) override { return std::strlen(word) < 32 ? "symbol" : nullptr; }
    // The table belongs to this object, so the pointer must not be used after the actions are
    // gone.
    C_KivTypes* GetTypes() override { return &types_; }

private:
    C_KivTypes types_;
};

// Geometry and rule ids cycle through 1 to 32, task ids through 1 to 16. Block 20 has id 21 in
// task 5, and block 52 has the same pair again, so a long script repeats ids.
std::string block(int n) {
    const std::string id = std::to_string(n % 32 + 1);
    return "//@Task T:1 V:0 I:" + std::to_string(n % 16 + 1) + " \"Rail watch " + id + "\" {\n"
           "//[1.a=" + id + ";1.b=" + id + ";]\n"
           "/* The rail on the port side,\n   seen from above. */\n"
           "Field #" + id + " := { Point(10.5, 20) Point(100, 20) Point(100, 80.25) Point(10, 80) DebounceTime(1.5) };\n"
           "Line #" + id + " := { Point(0, 0) Point(176, 144) Direction(90) };\n"
           "FlowDetector #" + id + " := { Direction(10, 90) Velocity(*, 5) Field #" + id + " };\n"
           "external Event #" + id + " := { EnteredField #" + id + " before (0, 5) LeftField #" + id +
           " where first.oid == second.oid };\n"
           "ObjectState #" + id + " := InsideField #" + id + " and not IsLoitering #" + id +
           " (oid) and Velocity within (2, *) with DebounceTime(2);\n"
           "Counter #" + id + " := { CrossedLine #" + id + " within (0, 100) Text(\"Crossings\") RGB(255, 128, 0) };\n"
           "//@}\n";
}

// Adds whole blocks until the size is reached, so the text is at least as long as asked and ends
// after a complete block. That is why the rates below use text.size() instead of the argument.
std::string script(std::size_t bytes) {
    std::string s = "Resolution := { Min(0, 0) Max(176, 144) };\n";
    for (int n = 0; s.size() < bytes; ++n) s += block(n);
    return s;
}

void BM_ParseScript(benchmark::State& state) {
    const std::string text = script(static_cast<std::size_t>(state.range(0)));
    // Has to come before the first parse; if it reports failure, the run is marked as an error.
    if (!C_ParserAllocEvl::s_CreatedOwnMalloc()) state.SkipWithError("no parser heap");
    for (auto _ : state) {
        NoActions actions;
        // Zero means the whole text was accepted. Actions are new in each pass, so no state
        // carries over from the pass before.
        const int result = parseScript(actions, text.data(), text.size());
        if (result != 0) state.SkipWithError("the script did not parse");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["script bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseScript)->Arg(64 * 1024)->Unit(benchmark::kMicrosecond);

// Runs over the same text as BM_ParseScript, so the difference between the two times shows roughly
// what parsing costs on top of scanning.
void BM_ScanScript(benchmark::State& state) {
    const std::string text = script(static_cast<std::size_t>(state.range(0)));
    if (!C_ParserAllocEvl::s_CreatedOwnMalloc()) state.SkipWithError("no parser heap");
    std::int64_t tokens = 0;
    for (auto _ : state) {
        NoActions actions;
        // Declared after the actions it is opened with, so it is destroyed before them.
        ScriptScanner scanner;
        if (!scanner.open(actions, text.data(), text.size())) state.SkipWithError("no scanner");
        // One value and one location are reused for all tokens of a pass; next returns 0 at the
        // end of the text.
        EVL_STYPE value{};
        ScriptSpan location{};
        while (scanner.next(value, location) != 0) ++tokens;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    // The count runs over all passes, and kIsRate divides it by the elapsed time to give tokens
    // per second.
    state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanScript)->Arg(64 * 1024)->Unit(benchmark::kMicrosecond);

}  // namespace
