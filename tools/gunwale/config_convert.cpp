// gunwale config convert --to V IN OUT
#include "config_convert.h"
#include "config_verbs.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input_file.h"
#include "output_file.h"
#include "common/share/vcd/config/versions/config_graph_wrapper.h"
#include "common/share/vcd/config/config_split.h"

namespace {

// Converts a blob to another version along the conversion graph and writes the result as one
// joined blob. runConfigConvert splits the input, has the graph find a path, prints the steps
// through printSteps and then converts the split configuration in place. When that fails, refusal
// turns the graph's account of its last failure into one line. The path must be found before the
// steps are printed or the conversion runs, and OUT is replaced only after the conversion has
// succeeded.
constexpr std::uint32_t kMaxPlannedSteps = KIVConversionGraph_MaxNumberOfEdges;

// Releases the graph on every way out.
struct Graph {
    // Owned here and deleted with the struct; copying is ruled out because two copies would delete
    // the same wrapper. It can be null, which runConfigConvert tests before its first use.
    C_KIVConversionGraph_Wrapper* wrapper = createKIVConversionGraph_Wrapper();
    Graph() = default;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;
    ~Graph() { delete wrapper; }
};

// The steps the graph will take, one line each.
void printSteps(const C_KIVConversionGraph_Wrapper& graph, std::uint32_t from, std::uint32_t to) {
    // The search handed the pair to the resolution-independent manager.
    const C_KIVResolutionIndependentManager* independent = graph.resolutionIndependentManager();
    // The manager is named only when its own source and target are exactly this pair; otherwise
    // the steps are taken from the graph's edges. Equal versions never take this branch.
    if (from != to && independent != nullptr && independent->getSourceVersion() == from &&
        independent->getTargetVersion() == to) {
        std::printf("step 0x%08X -> 0x%08X C_KIVResolutionIndependentManager\n", from, to);
        return;
    }
    const ConversionEdge* steps[kMaxPlannedSteps];
    const std::uint32_t n = graph.plannedSteps(from, steps, kMaxPlannedSteps);
    // Bounded by the array as well as by n, so a count above the array's size would not read past
    // its end.
    for (std::uint32_t i = 0; i < n && i < kMaxPlannedSteps; ++i) {
        std::printf("step 0x%08X -> 0x%08X %s\n", steps[i]->source->version, steps[i]->target->version,
                    graph.converterName(*steps[i]));
    }
}

// What refused a conversion: the step, or the check and its reason.
std::string refusal(const C_KIVConversionGraph_Wrapper& graph) {
    const KIVConversionFailure& failure = graph.lastFailure();
    char text[128];
    // A failure without an edge did not come from a step of the graph, so the manager is named in
    // its place.
    const char* name = failure.edge != nullptr ? graph.converterName(*failure.edge) : "C_KIVResolutionIndependentManager";
    std::string line;
    // The cases that break leave a line to which a reason can be added below. Those without a path
    // or a known stop return at once, since no step or check has refused anything.
    switch (failure.stop) {
    case KIVConversionStop::StartCheck:
        std::snprintf(text, sizeof text, "the check of version 0x%08X refused it", failure.source);
        line = text;
        break;
    case KIVConversionStop::Step:
        std::snprintf(text, sizeof text, "step 0x%08X -> 0x%08X %s refused it", failure.source, failure.target, name);
        line = text;
        break;
    case KIVConversionStop::StepCheck:
        std::snprintf(text, sizeof text, "after step 0x%08X -> 0x%08X %s, the check of version 0x%08X refused it",
                      failure.source, failure.target, name, failure.target);
        line = text;
        break;
    case KIVConversionStop::NoNode:
    case KIVConversionStop::NoPath:
        std::snprintf(text, sizeof text, "no conversion path leads from version 0x%08X", failure.source);
        return text;
    case KIVConversionStop::None:
        return "it was refused";
    }
    const char* reason = failure.refusedBy != nullptr ? failure.refusedBy->failureReason() : "";
    // An empty reason adds nothing, which avoids a pair of empty brackets at the end of the line.
    if (reason[0] != '\0') line += std::string(" (") + reason + ")";
    return line;
}

}  // namespace

void configConvertUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale config convert --to V IN OUT\n"
                 "  Converts the configuration blob in IN to version V (decimal, or\n"
                 "  hexadecimal with 0x) along the version graph, checking it after every\n"
                 "  step, and writes the converted blob to OUT. Prints one line per step:\n"
                 "  \"step 0xSOURCE -> 0xTARGET\" and the step's name. OUT is written only\n"
                 "  when every step and check succeeded, and replaced only once complete.\n"
                 "  Exits 1, with one line on standard error, when IN does not split or is\n"
                 "  damaged or foreign, no path leads from its version to V, or the\n"
                 "  conversion fails; that line names the step or the check that refused\n"
                 "  the conversion, and why. 2 on bad arguments.\n");
}

int runConfigConvert(int argc, char** argv) {
    std::vector<const char*> paths;
    bool haveTarget = false;
    std::uint32_t target = 0;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            configConvertUsage(stdout);
            return 0;
        }
        if (std::strcmp(arg, "--to") == 0) {
            if (i + 1 >= argc) return badArguments("convert", configConvertUsage, "--to needs a version");
            // The increment consumes the version, so it is not taken for a path in the next round.
            // If --to is given twice, the later version counts.
            if (!parseVersion(argv[++i], target)) return badArguments("convert", configConvertUsage, "--to: not a version word");
            haveTarget = true;
            continue;
        }
        // A lone "-" is no option and is kept as a path; a longer argument that starts with a dash
        // is refused.
        if (arg[0] == '-' && arg[1] != '\0') return badArguments("convert", configConvertUsage, "unknown option");
        paths.push_back(arg);
    }
    if (!haveTarget) return badArguments("convert", configConvertUsage, "expected --to V");
    if (paths.size() != 2) return badArguments("convert", configConvertUsage, "expected IN OUT");
    const std::string in = paths[0];
    const std::string out = paths[1];

    std::vector<std::uint8_t> blob;
    std::string error;
    if (!readWholeFile(in.c_str(), blob, error)) return fail("convert", in + ": " + error);
    C_KIVSplitConfig split;
    if (!split.load(blob.data(), static_cast<std::uint32_t>(blob.size()))) {
        return fail("convert", in + ": not a configuration that splits");
    }
    if (const std::string fault = configurationFault(blob.data(), blob.size()); !fault.empty()) {
        return fail("convert", in + ": " + fault);
    }
    // Read before the conversion, which changes split, so that the messages name the version the
    // file came with.
    const std::uint32_t from = split.getVersion();
    Graph graph;
    if (graph.wrapper == nullptr) return fail("convert", "out of memory");
    char versions[64];
    std::snprintf(versions, sizeof versions, "0x%08X to 0x%08X", from, target);
    if (!graph.wrapper->findConversionPath(from, target)) return fail("convert", in + ": no conversion path from " + versions);
    printSteps(*graph.wrapper, from, target);
    // The steps are flushed before the conversion starts, so they come out ahead of a failure's
    // line. An output that cannot be written ends the command while OUT is still untouched.
    if (std::fflush(stdout) != 0) return fail("convert", "output: write failed");
    // The view is made over split and the conversion works through it, so split holds the
    // converted parts from which the blob is joined below.
    C_KIVConfigChameleon view(&split);
    if (!graph.wrapper->convert(view)) {
        return fail("convert", in + ": the conversion from " + std::string(versions) + " failed: " + refusal(*graph.wrapper));
    }
    C_KIVCompoundConfig* joined = C_KIVCompoundConfig::create(split);
    if (joined == nullptr) return fail("convert", "out of memory");
    const bool ok = replaceFile(out, joined->data, joined->length, {{in, "input"}}, error);
    destroyKIVConfiguration(joined);
    return ok ? 0 : fail("convert", error);
}
