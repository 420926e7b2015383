/*
 * Turns command-line arguments into a list of requests and later carries them out on live plug-in
 * instances. Parsing only records, so set and get arguments may be mixed freely, yet the run does
 * the pairing first, then the sets, then the gets. The first failure ends the run with 1, and
 * options set before it stay set.
 */
#include "host_options.h"

#include <cstdio>
#include <cstring>
#include <memory>

const char* const kHostOptionUsage =
    "  --option KEY=VALUE  sets an option of the instance (repeatable, in order)\n"
    "  --get-option KEY    prints the instance's answer to KEY as KEY=ANSWER (repeatable)\n"
    "  --pair        makes a second instance and joins it to the first through the\n"
    "                exchange object between plug-ins (option \"intercom\")\n";

int parseHostOptionArgument(int argc, char** argv, int& i, HostOptionArguments& a) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--pair") == 0) {
        a.pair = true;
        return 1;
    }
    const bool set = std::strcmp(arg, "--option") == 0;
    if (!set && std::strcmp(arg, "--get-option") != 0) return 0;
    // A missing value leaves i at the option itself, as the index moves only when a value is there
    // to take.
    if (i + 1 >= argc) return -1;
    const std::string value = argv[++i];
    if (!set) {
        if (value.empty()) return -1;
        a.get.push_back(value);
        return 1;
    }
    // Only the first '=' splits: "a=b=c" sets a to "b=c" and "a=" sets a to the empty text, while
    // "=b" is refused for its empty key.
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos || equals == 0) return -1;
    a.set.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    return 1;
}

namespace {

// The text another instance is given: the answer, read by an automatic-base
// conversion, so a hexadecimal address needs its "0x".
std::string addressText(const std::string& answer) {
    // An answer of "1f40" becomes "0x1f40"; one that already starts with "0x" or "0X" passes
    // unchanged.
    if (answer.rfind("0x", 0) == 0 || answer.rfind("0X", 0) == 0) return answer;
    return "0x" + answer;
}

}  // namespace

int runHostOptions(const pluginhost::PluginLibrary& library, const pluginhost::PluginHost::Options& options,
                   pluginhost::PluginHost& host, const HostOptionArguments& a) {
    // Declared outside the block so that the second instance still exists while the options below
    // are set and read.
    std::unique_ptr<pluginhost::PluginHost> second;
    if (a.pair) {
        second = std::make_unique<pluginhost::PluginHost>(library, options);
        if (second->plugin() == nullptr) {
            std::fprintf(stderr, "gunwale host: the library made no second instance\n");
            return 1;
        }
        const pluginhost::OptionAnswer address = host.getOption("intercom");
        if (address.text.empty()) {
            std::fprintf(stderr, "gunwale host: the first instance gave no exchange object\n");
            return 1;
        }
        if (second->setOption("intercom", addressText(address.text).c_str()) != 0) {
            std::fprintf(stderr, "gunwale host: the second instance refused the exchange object\n");
            return 1;
        }
        std::printf("paired a second instance through the exchange object\n");
    }
    for (const auto& [key, value] : a.set) {
        if (host.setOption(key.c_str(), value.c_str()) != 0) {
            std::fprintf(stderr, "gunwale host: the instance refused the option %s=%s\n", key.c_str(), value.c_str());
            return 1;
        }
    }
    for (const std::string& key : a.get) {
        const pluginhost::OptionAnswer answer = host.getOption(key.c_str());
        // Only a negative result is a failure here, so an empty answer prints as "KEY="; setOption
        // above differs, where any nonzero result is a refusal.
        if (answer.result < 0) {
            std::fprintf(stderr, "gunwale host: the instance could not answer %s\n", key.c_str());
            return 1;
        }
        std::printf("%s=%s\n", key.c_str(), answer.text.c_str());
    }
    return 0;
}
