// gunwale: command-line front of the system's own operations.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "analyse.h"
#include "commands.h"
#include "gunwale_version.h"
#include "script.h"
#include "search.h"

namespace {

// Help that was asked for goes to standard output; after a misuse the same text goes to standard
// error, out of the way of a pipeline.
void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale <command> [arguments]\n"
                 "       gunwale --help | --version\n"
                 "\n"
                 "commands:\n"
                 "  dump     the stream dump of the metadata packets of a capture\n"
                 "  config   operations on binary analytics configurations\n"
                 "  analyse  the world-state and rule-engine events of the metadata packets of a capture\n"
                 "  rules    task templates, and Rules XML documents of task scripts\n"
                 "  script   checking and compiling task scripts\n"
                 "  search   forensic search of a recording\n"
                 "  colordb  the report of a colour image database\n"
                 "  fit      the bounded least-squares fit of a test function or observations\n"
                 "  scene    the man-overboard scene set-up, its projections and the set-up check\n"
                 "  style    the colours and fonts of the style\n"
                 "  tr       a text looked up in a translation catalogue\n"
                 "  host     the plug-in library loaded as a host client loads it\n"
                 "\n"
                 "gunwale <command> --help describes a command.\n");
}

// Picks the command by its exact name and returns its exit code. Misuse at this level (no command,
// or an unknown one) gives 2, while --help and --version give 0.
int run(int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        usage(stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("gunwale %s\n", GUNWALE_VERSION_STRING);
        return 0;
    }
    // Each command gets the arguments after its own name, so its argv[0] is its first argument and
    // its argc may be 0.
    if (std::strcmp(argv[1], "dump") == 0) return runDump(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "config") == 0) return runConfig(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "analyse") == 0) return runAnalyse(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "rules") == 0) return runRules(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "script") == 0) return runScript(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "search") == 0) return runSearch(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "colordb") == 0) return runColordb(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "fit") == 0) return runFit(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "scene") == 0) return runScene(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "style") == 0) return runStyle(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "tr") == 0) return runTranslate(argc - 2, argv + 2);
    if (std::strcmp(argv[1], "host") == 0) return runHost(argc - 2, argv + 2);
    std::fprintf(stderr, "gunwale: unknown command '%s'\n", argv[1]);
    usage(stderr);
    return 2;
}

// A command that succeeded but whose standard output was lost (a full disk,
// a closed pipe) failed.
int checkedOutput(int status, int argc, char** argv) {
    // Output is buffered, so a full disk may show up only at this flush, after the command has
    // already returned 0.
    const bool flushed = std::fflush(stdout) == 0;
    // Saved at once, because the calls below may change errno before it is printed.
    const int error = errno;
    // A command's own failure code is kept as it is. The ferror test catches a write that failed
    // earlier, even when the last flush had nothing left to lose.
    if (status != 0 || (flushed && std::ferror(stdout) == 0)) return status;
    std::fprintf(stderr, "gunwale%s%s: standard output: write failed", argc >= 2 ? " " : "", argc >= 2 ? argv[1] : "");
    // Only a failed flush has a matching errno; for an error remembered by the stream, the value
    // at hand may belong to some other call.
    if (!flushed) std::fprintf(stderr, " (%s)", std::strerror(error));
    std::fprintf(stderr, "\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // The command finishes before its output is checked. An exception skips that check and
        // ends in one of the handlers, which lead to exit code 1.
        return checkedOutput(run(argc, argv), argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gunwale: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "gunwale: unexpected error\n");
    }
    return 1;
}
