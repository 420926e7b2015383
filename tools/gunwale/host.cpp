// gunwale host: the plug-in library loaded as a host client loads it.
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "commands.h"
#include "host_options.h"
#include "support/host/plugin_host.h"

namespace {

// Log files, their first line and the trace lines of every operation.
constexpr std::uint32_t kLogLevel = 0x8008;

struct Arguments {
    bool list = false;
    bool create = false;
    std::string logFolder;
    std::string library = pluginhost::defaultLibraryPath();
    HostOptionArguments options;
};

bool parse(int argc, char** argv, Arguments& a) {
    bool libraryGiven = false;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--list") == 0) {
            a.list = true;
        } else if (std::strcmp(arg, "--create") == 0) {
            a.create = true;
        } else if (std::strcmp(arg, "--log") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return false;
            a.logFolder = argv[++i];
        } else if (const int taken = parseHostOptionArgument(argc, argv, i, a.options); taken != 0) {
            if (taken < 0) return false;
        } else if (arg[0] == '-' || libraryGiven) {
            return false;
        } else {
            a.library = arg;
            libraryGiven = true;
        }
    }
    if (a.list == a.create) return false;
    return (a.logFolder.empty() && !a.options.any()) || a.create;
}

std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The registry the library reads names the log folder: a file of its own
// that GUNWALE_REGISTRY points to while the library runs.
class LogRegistry {
public:
    bool write(const std::string& folder, std::string* error) {
        char name[] = "/tmp/gunwale-host-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) {
            *error = "cannot make a registry file";
            return false;
        }
        path_ = name;
        const std::string text = pluginhost::logRegistryText(std::filesystem::absolute(folder).string(), kLogLevel);
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (!written) {
            *error = "cannot write the registry file " + path_;
            return false;
        }
        setenv("GUNWALE_REGISTRY", path_.c_str(), 1);
        return true;
    }
    ~LogRegistry() {
        if (!path_.empty()) std::remove(path_.c_str());
    }

private:
    std::string path_;
};

int list(const pluginhost::PluginLibrary& library) {
    for (std::uint32_t id : library.algorithms()) {
        std::printf("0x%08" PRIX32 " %s\n", id, library.pluginName(id).c_str());
    }
    return 0;
}

int create(const pluginhost::PluginLibrary& library, const Arguments& a) {
    const std::set<std::string> before = a.logFolder.empty() ? std::set<std::string>() : filesIn(a.logFolder);
    pluginhost::PluginHost::Options options;
    options.installFolder = std::filesystem::absolute(a.library).parent_path().string();
    {
        pluginhost::PluginHost host(library, options);
        if (host.plugin() == nullptr) {
            std::fprintf(stderr, "gunwale host: %s made no plug-in instance\n", a.library.c_str());
            return 1;
        }
        std::printf("created an instance\n");
        if (const int failed = runHostOptions(library, options, host, a.options); failed != 0) return failed;
    }
    std::printf("destroyed the instance\n");
    if (!a.logFolder.empty()) {
        for (const std::string& name : filesIn(a.logFolder)) {
            if (before.count(name) == 0) std::printf("log: %s\n", (std::filesystem::path(a.logFolder) / name).c_str());
        }
    }
    return 0;
}

}  // namespace

void hostUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale host --list [LIBRARY]\n"
                 "       gunwale host --create [--log DIR] [--pair] [--option KEY=VALUE]... [--get-option KEY]...\n"
                 "                    [LIBRARY]\n"
                 "\n"
                 "Loads the plug-in library LIBRARY (default: the one the build made) with dlopen,\n"
                 "as a host client does.\n"
                 "\n"
                 "  --list        prints each algorithm id the library serves and its display name\n"
                 "  --create      creates one plug-in instance and destroys it again\n"
                 "  --log DIR     the instance writes its log file, with its trace lines, into DIR\n"
                 "%s",
                 kHostOptionUsage);
}

int runHost(int argc, char** argv) {
    if (argc == 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) {
        hostUsage(stdout);
        return 0;
    }
    Arguments a;
    if (!parse(argc, argv, a)) {
        hostUsage(stderr);
        return 2;
    }
    LogRegistry registry;
    if (!a.logFolder.empty()) {
        struct stat info {};
        if (stat(a.logFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            std::fprintf(stderr, "gunwale host: %s is not a folder\n", a.logFolder.c_str());
            return 1;
        }
        std::string error;
        if (!registry.write(a.logFolder, &error)) {
            std::fprintf(stderr, "gunwale host: %s\n", error.c_str());
            return 1;
        }
    }
    std::string error;
    const std::unique_ptr<pluginhost::PluginLibrary> library = pluginhost::PluginLibrary::open(a.library, &error);
    if (library == nullptr) {
        std::fprintf(stderr, "gunwale host: cannot load %s: %s\n", a.library.c_str(), error.c_str());
        return 1;
    }
    return a.list ? list(*library) : create(*library, a);
}
