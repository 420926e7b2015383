// The plug-in library as a host sees it: loaded with dlopen, found by its
// exported names, unloaded again.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "gunwale_ui/entry/entry_points.h"
#include "host/sg/testhost/recording_host.h"
#include "support/host/plugin_host.h"

namespace {

// The library is opened by its full path, so no search path decides which copy is tested.
const char* const kLibrary = GUNWALE_BINARY_DIR "/plugin/libgunwale_ui.so";

// Sorts each dynamic symbol into entry point or interface member. Any other name fails, so a
// symbol that slips out of the library shows up here.
TEST(PluginLibrary, ExportsExactlyTheEntryPointsAndTheInterfaceClass) {
    // `-D` reads the dynamic symbol table, `--defined-only` leaves out what the library imports,
    // and `-C` turns C++ names into the readable form compared below.
    const std::string command = std::string("nm -D --defined-only -C ") + kLibrary;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) listing += buffer;
    // `pclose` gives the command's exit status, so a missing `nm` stops the test here and not as a
    // list of absent names.
    ASSERT_EQ(pclose(pipe), 0) << listing;

    const std::set<std::string> entryPoints = {"createUiPlugin", "createUiPluginV2", "destroyUiPlugin",
                                               "getSupportedAlgorithms", "getSupportedPlugins"};
    std::set<std::string> found;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        // "<address> <type> <name>"
        const std::size_t at = line.find(' ', line.find(' ') + 1);
        ASSERT_NE(at, std::string::npos) << line;
        // The name is all that follows the second space and may hold spaces itself, as in `vtable
        // for KivUiPluginBase`.
        const std::string name = line.substr(at + 1);
        if (entryPoints.count(name) != 0) {
            found.insert(name);
        } else {
            EXPECT_NE(name.find("KivUiPluginBase"), std::string::npos) << "exported: " << name;
        }
    }
    // Only expected names were inserted, so the sets differ exactly when one is missing.
    EXPECT_EQ(found, entryPoints);
    // Looked up in the whole listing, because the loop accepts the interface's names but does not
    // insist on a particular one.
    for (const char* member : {"vtable for KivUiPluginBase", "KivUiPluginBase::KivUiPluginBase()",
                               "KivUiPluginBase::KivUiPluginBase(KivUiPluginBase const&)",
                               "KivUiPluginBase::operator=(KivUiPluginBase const&)",
                               "KivUiPluginBase::getConfigurationSize()"}) {
        EXPECT_NE(listing.find(member), std::string::npos) << member;
    }
}

TEST(PluginLibrary, LoadsAnswersTheHostAndUnloads) {
    // The second round loads the library after an unload, so state left over from the first would
    // show.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // `RTLD_NOW` resolves the symbols here, so an unresolved function fails the load and not a
        // later call. `RTLD_LOCAL` keeps the library's names out of the lookups of libraries
        // loaded later.
        void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        // The library's own functions, not this program's copies.
        auto algorithms = reinterpret_cast<decltype(&getSupportedAlgorithms)>(dlsym(library, "getSupportedAlgorithms"));
        auto plugins = reinterpret_cast<decltype(&getSupportedPlugins)>(dlsym(library, "getSupportedPlugins"));
        auto create = reinterpret_cast<decltype(&createUiPluginV2)>(dlsym(library, "createUiPluginV2"));
        auto destroy = reinterpret_cast<decltype(&destroyUiPlugin)>(dlsym(library, "destroyUiPlugin"));
        // This program links the same functions itself; equal addresses would mean that the calls
        // below test that copy.
        EXPECT_NE(reinterpret_cast<void*>(algorithms), reinterpret_cast<void*>(&getSupportedAlgorithms));
        ASSERT_NE(algorithms, nullptr);
        ASSERT_NE(plugins, nullptr);
        ASSERT_NE(create, nullptr);
        ASSERT_NE(destroy, nullptr);

        const std::uint32_t* ids = algorithms();
        EXPECT_EQ(ids[0], 0x000E0F02u);
        EXPECT_EQ(ids[1], 0x000E0F01u);
        EXPECT_EQ(ids[2], 0u);
        const PluginDescription* table = plugins(0x000E1202);
        ASSERT_NE(table, nullptr);
        ASSERT_NE(table[0].name, nullptr);
        EXPECT_EQ(std::u16string(table[0].name), u"Man overboard");
        EXPECT_EQ(table[0].id, 0x000E1202u);
        EXPECT_EQ(table[1].name, nullptr);
        EXPECT_EQ(table[1].id, 0u);
        EXPECT_EQ(plugins(0x00120F02), nullptr);

        // The instance is the library's own, called through the interface's table.
        KivUiPluginBase* plugin = create("/opt/gunwale\\", "en", nullptr, nullptr, nullptr);
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->getConfigurationSize(), 6152u);
        EXPECT_EQ(plugin->setOption("no such option", "1"), -1);
        EXPECT_EQ(plugin->setOption("pause", "1"), 0);
        // The instance's code lives in the library, so it has to end before `dlclose`.
        destroy(plugin);
        destroy(nullptr);
        EXPECT_EQ(dlclose(library), 0);
    }
}

TEST(PluginLibrary, TheTestHostDrivesALoadedInstanceThroughTheInterface) {
    std::string error;
    const std::unique_ptr<pluginhost::PluginLibrary> library =
        pluginhost::PluginLibrary::open(pluginhost::defaultLibraryPath(), &error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_EQ(library->algorithms(), (std::vector<std::uint32_t>{0x000E0F02, 0x000E0F01}));
    EXPECT_EQ(library->pluginName(0x000E0F01), "Man overboard");
    // An unserved id, for which the entry point gives a null table, reads here as an empty name.
    EXPECT_EQ(library->pluginName(0x00120F02), "");

    // In the first round the plug-in is given no scene-graph host and has nowhere to take nodes
    // from, so the count at the end has weight only in the second.
    for (bool builder : {false, true}) {
        SCOPED_TRACE(builder);
        // Declared outside the inner scope, so that it outlives the plug-in host and can still
        // count nodes after the instance has gone.
        sgtest::RecordingHost sceneGraph;
        sceneGraph.offerAll();
        {
            pluginhost::PluginHost::Options options;
            options.installFolder = GUNWALE_BINARY_DIR "/plugin";
            if (builder) options.sceneGraphHost = &sceneGraph;
            pluginhost::PluginHost host(*library, options);
            ASSERT_NE(host.plugin(), nullptr);
            // The alarm callback hears the current state at once.
            host.recordAlarms();
            ASSERT_EQ(host.alarms().size(), 1u);
            EXPECT_EQ(host.alarms()[0].user, &host);
            EXPECT_EQ(host.alarms()[0].time, 0u);
            EXPECT_EQ(host.alarms()[0].state, 0u);
            host.tick(12);
            EXPECT_EQ(host.setOption("pause", "t"), 0);
            EXPECT_EQ(host.setOption("no such option", "1"), -1);
            const pluginhost::OptionAnswer answer = host.getOption("no such option");
            EXPECT_EQ(answer.result, 0);
            EXPECT_EQ(answer.text, "");
            if (builder) {
                EXPECT_GT(sceneGraph.liveNodes(), 0);
            }
        }
        // Every node the instance took from the host went back.
        EXPECT_EQ(sceneGraph.liveNodes(), 0);
    }
}

}  // namespace
