#pragma once
// The option arguments of `gunwale host --create`: options set and read on
// the instance, and a second instance joined to it through the exchange
// object between plug-ins.

#include <string>
#include <utility>
#include <vector>

#include "support/host/plugin_host.h"

struct HostOptionArguments {
    std::vector<std::pair<std::string, std::string>> set;  // --option KEY=VALUE, in order
    std::vector<std::string> get;                          // --get-option KEY, in order
    bool pair = false;                                     // --pair
    bool any() const { return pair || !set.empty() || !get.empty(); }
};

// Takes argv[i] and its value when it is one of the option arguments: 1
// (i then points at the last argument taken), 0 when it is none of them,
// -1 when its value is missing or malformed.
int parseHostOptionArgument(int argc, char** argv, int& i, HostOptionArguments& a);

// With --pair a second instance is made and given the first one's exchange
// object; then the options are set and read on the first instance, each
// answer printed as "KEY=ANSWER". 0, or 1 after one line on stderr when an
// option is refused or the second instance cannot be made or joined.
int runHostOptions(const pluginhost::PluginLibrary& library, const pluginhost::PluginHost::Options& options,
                   pluginhost::PluginHost& host, const HostOptionArguments& a);

extern const char* const kHostOptionUsage;
