#include "config_verbs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/foundation/tracked_memory.h"

int badArguments(const char* verb, void (*usage)(std::FILE*), const char* message) {
    std::fprintf(stderr, "gunwale config%s%s: %s\n", verb[0] != '\0' ? " " : "", verb, message);
    usage(stderr);
    return 2;
}

int fail(const char* verb, const std::string& message) {
    // A verb that failed after memory ran out failed for that reason.
    const bool memory = trackedAllocFailures() != 0 && message.find("out of memory") == std::string::npos;
    std::fprintf(stderr, "gunwale config %s: %s%s\n", verb, message.c_str(), memory ? " (out of memory)" : "");
    return 1;
}

bool flushOutput(const char* verb) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "gunwale config %s: output: write failed\n", verb);
        return false;
    }
    return true;
}

int positionalArguments(int argc, char** argv, const char* verb, void (*usage)(std::FILE*), std::size_t wanted,
                        std::vector<std::string>& paths, const char* expected) {
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            usage(stdout);
            return 0;
        }
        if (arg[0] == '-' && arg[1] != '\0') return badArguments(verb, usage, "unknown option");
        paths.emplace_back(arg);
    }
    return paths.size() == wanted ? -1 : badArguments(verb, usage, expected);
}

bool parseVersion(const char* text, std::uint32_t& version) {
    if (text == nullptr || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 0);
    if (errno != 0 || *end != '\0' || value > UINT32_MAX) return false;
    version = static_cast<std::uint32_t>(value);
    return true;
}
