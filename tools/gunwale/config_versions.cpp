// gunwale config versions | check.
#include "config_versions.h"
#include "config_verbs.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input_file.h"
#include "output_file.h"
#include "common/share/vcd/config/versions/config_checker.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/versions/config_graph_data.h"
#include "common/share/vcd/config/versions/config_graph_wrapper.h"
#include "common/share/vcd/config/config_split.h"

void configVersionsUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale config versions\n"
                 "  Prints every configuration version the conversion graph knows, one\n"
                 "  0x%%08X a line, in the graph's node order.\n");
}

void configCheckUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale config check [--version V] IN [OUT]\n"
                 "  Checks the configuration blob IN against the tag rules of its version\n"
                 "  (part 1's version word, or part 2's when part 1 has none) or of\n"
                 "  version V (0x... or decimal), and repairs it as the conversion does:\n"
                 "  tags that do not belong are removed, over-long ones cut, too short\n"
                 "  ones dropped, missing required tags filled in from their defaults,\n"
                 "  shared tags made equal in parts 1 and 2, tags 9 and 31 made to agree\n"
                 "  with the default device capabilities.\n"
                 "  Prints the checker's findings (\"finding: ...\"), each change made to a\n"
                 "  part (\"part N: removed|cut|added tag ...\", \"part 2: version ...\"),\n"
                 "  and \"passed unchanged\", \"repaired\" or \"check failed\". An absent\n"
                 "  part 2 stays absent. With OUT, the repaired blob is written there,\n"
                 "  replacing OUT only once complete; a failed check writes nothing.\n"
                 "  Exits 0 when IN passed unchanged, 1 otherwise, with one line on\n"
                 "  standard error that says why. A damaged or foreign IN is refused.\n");
}

namespace {

bool isHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

struct PartTag {
    std::uint16_t id;
    std::vector<std::uint8_t> payload;

    bool operator==(const PartTag&) const = default;
};

std::vector<PartTag> tagsOf(const C_KIVContainer& part) {
    std::vector<PartTag> tags;
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part.buffer, KIVConfigPartSize));
    for (; decoder.hasTag(); decoder.nextTag()) {
        const std::uint8_t* payload = decoder.getTagStart() + decoder.getTagHeaderSize();
        tags.push_back(PartTag{decoder.getTagId(), {payload, payload + decoder.getTagPayloadLength()}});
    }
    return tags;
}

bool isCutOf(const PartTag& cut, const PartTag& whole) {
    return cut.id == whole.id && cut.payload.size() < whole.payload.size() &&
           std::equal(cut.payload.begin(), cut.payload.end(), whole.payload.begin());
}

// Lines for the tags that went, were cut or came; a tag that only moved is
// no change. Gives whether anything changed.
[[nodiscard]] bool printChanges(int part, const std::vector<PartTag>& before, const std::vector<PartTag>& after) {
    std::vector<bool> matched(after.size(), false);
    std::vector<const PartTag*> gone;
    for (const PartTag& tag : before) {
        bool kept = false;
        for (std::size_t j = 0; j < after.size() && !kept; ++j) {
            if (!matched[j] && after[j] == tag) matched[j] = kept = true;
        }
        if (!kept) gone.push_back(&tag);
    }
    bool changed = false;
    for (const PartTag* tag : gone) {
        changed = true;
        bool cut = false;
        for (std::size_t j = 0; j < after.size() && !cut; ++j) {
            if (!matched[j] && isCutOf(after[j], *tag)) {
                matched[j] = cut = true;
                std::printf("part %d: cut tag 0x%04X from length %zu to %zu\n", part, tag->id, tag->payload.size(),
                            after[j].payload.size());
            }
        }
        if (!cut) std::printf("part %d: removed tag 0x%04X length %zu\n", part, tag->id, tag->payload.size());
    }
    for (std::size_t j = 0; j < after.size(); ++j) {
        if (matched[j]) continue;
        changed = true;
        std::printf("part %d: added tag 0x%04X length %zu\n", part, after[j].id, after[j].payload.size());
    }
    return changed;
}

class PrintedFindings : public KIVConfigCheckReport {
public:
    void finding(const char* text) override {
        std::printf("finding: %s", text);
        ++count;
    }

    int count = 0;
};

}  // namespace

int runConfigVersions(int argc, char** argv) {
    if (argc == 1 && isHelp(argv[0])) {
        configVersionsUsage(stdout);
        return 0;
    }
    if (argc != 0) return badArguments("versions", configVersionsUsage, "takes no arguments");
    C_KIVConversionGraph_Wrapper* graph = createKIVConversionGraph_Wrapper();
    if (graph == nullptr) return fail("versions", "out of memory");
    for (std::uint32_t i = 0; i < graph->nodeCount(); ++i) std::printf("0x%08X\n", graph->node(i).version);
    delete graph;
    return flushOutput("versions") ? 0 : 1;
}

int runConfigCheck(int argc, char** argv) {
    const char* versionText = nullptr;
    std::vector<const char*> paths;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (isHelp(arg)) {
            configCheckUsage(stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            if (i + 1 >= argc) return badArguments("check", configCheckUsage, "--version needs a value");
            versionText = argv[++i];
        } else if (std::strncmp(arg, "--version=", 10) == 0) {
            versionText = arg + 10;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            return badArguments("check", configCheckUsage, "unknown option");
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty() || paths.size() > 2) return badArguments("check", configCheckUsage, "expected IN [OUT]");
    std::uint32_t version = 0;
    if (versionText != nullptr && !parseVersion(versionText, version)) {
        return badArguments("check", configCheckUsage, "--version takes 0x... or a decimal number");
    }
    const std::string in = paths[0];

    std::vector<std::uint8_t> blob;
    std::string error;
    if (!readWholeFile(in.c_str(), blob, error)) return fail("check", in + ": " + error);
    C_KIVSplitConfig split;
    if (!split.load(blob.data(), static_cast<std::uint32_t>(blob.size()))) {
        return fail("check", in + ": not a configuration that splits");
    }
    if (const std::string fault = configurationFault(blob.data(), blob.size()); !fault.empty()) {
        return fail("check", in + ": " + fault);
    }
    if (versionText == nullptr) version = split.getVersion();
    const KIVVersionNodeEntry* node = kivVersionNode(version);
    if (node == nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, "no rules for version 0x%08X", version);
        return fail("check", in + ": " + text);
    }
    std::printf("rules of version 0x%08X (%s, table %s)\n", node->version, node->label, node->table);

    const std::vector<PartTag> part1Before = tagsOf(split.part1);
    const std::vector<PartTag> part2Before = tagsOf(split.part2);
    const bool part2Absent = C_KIVContainer::isAbsent(&split.part2);
    const std::uint32_t part2Version = split.part2.getVersion();

    C_KIVConfigChecker checker(node->rules, 0);
    PrintedFindings findings;
    checker.setReport(&findings);
    C_KIVConfigChameleon view(&split);
    if (!checker.check(view)) {
        std::printf("check failed\n");
        if (!flushOutput("check")) return 1;
        return fail("check", in + ": the check failed: " + checker.failureReason());
    }
    const std::vector<PartTag> part2After = tagsOf(split.part2);
    if (part2Absent && part2After.empty()) std::memset(split.part2.buffer, 0, 4);
    bool changed = findings.count > 0;
    if (!part2Absent && split.part2.getVersion() != part2Version) {
        std::printf("part 2: version 0x%08X -> 0x%08X\n", part2Version, split.part2.getVersion());
        changed = true;
    }
    changed = printChanges(1, part1Before, tagsOf(split.part1)) || changed;
    changed = printChanges(2, part2Before, part2After) || changed;
    std::printf(changed ? "repaired\n" : "passed unchanged\n");

    if (paths.size() == 2) {
        C_KIVCompoundConfig* joined = C_KIVCompoundConfig::create(split);
        if (joined == nullptr) return fail("check", "out of memory");
        const bool ok = replaceFile(paths[1], joined->data, joined->length, {{in, "input"}}, error);
        destroyKIVConfiguration(joined);
        if (!ok) return fail("check", error);
    }
    if (!flushOutput("check")) return 1;
    return changed ? fail("check", in + ": did not pass unchanged (repaired)") : 0;
}
