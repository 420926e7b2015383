/*
 * Exercises a plugin instance from construction to teardown through its accessors, the log files
 * it leaves behind and, further down, a simulated host with real windows. The log settings go into
 * the test registry before the instance is built, because they are expected to be in effect from
 * its construction on. What teardown does is checked after the instance has ended, so file names
 * are copied out and host objects outlive it. The later tests post window messages and must pump
 * the queue before they look at the result.
 */
#include "gunwale_ui/mob/mob_plugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/SceneDescription/base/qx_log.h"
#include "common/foundation/show_message_box.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "common/wizard/dialog/tabs/config_tabs.h"
#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "host/sg/testhost/recording_host.h"
#include "platform/win32/base/message_box_testing.h"
#include "platform/win32/base/registry_testing.h"
#include "platform/win32/ui.h"
#include "support/host/host_panel.h"
#include "support/host/plugin_host.h"
#include "support/plugin_process.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const char* const kKey = "Software\\Ostrel\\KIV";

// The program-wide objects a loaded library has, and a registry of the
// test's own.
class MobPlugin : public testsupport::PluginProcessTest {
protected:
    // A null folder leaves the path value untouched rather than clearing it, while the level is
    // written on each call. Call this before constructing the plugin, since the tests expect the
    // word to be in effect by the end of the constructor.
    void setLog(const std::string* folder, std::uint32_t level) {
        auto& registry = plat::win32::testing::registry();
        if (folder != nullptr) registry.setString(HKEY_CURRENT_USER, kKey, "KivLogPath", *folder);
        registry.setDword(HKEY_CURRENT_USER, kKey, "KivLogLevel", level);
    }
};

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The directory iterator gives entries in no specified order, so the names are sorted to make
    // a comparison with a fixed list meaningful.
    std::sort(names.begin(), names.end());
    return names;
}

// Splits at line feeds without producing an empty last line for a text that ends in one: "a\nb\n"
// gives "a" and "b", while "a\n\n" gives "a" and "". An empty file gives an empty list.
std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> lines;
    const std::string text = testsupport::readFile(path);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // With no line feed left, end is npos and the length is huge; substr cuts it to the rest
        // of the text, and the next line leaves the loop before npos + 1 could wrap to 0.
        lines.push_back(text.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// Does nothing on purpose. Its non-null address is what matters: an instance given a repaint
// callback is a display instance, one given null is a search instance.
void repaint(void*, const Gdiplus::Rect*) {}

TEST_F(MobPlugin, TheLogWordChoosesTheFilesTheirFirstLineAndTheTraces) {
    struct Case {
        const char* name;
        bool folder;
        std::uint32_t level;
        bool repaintCallback;
        bool file;
        bool firstLine;
        bool traces;
        std::uint32_t flags;  // as the instance keeps them
    };
    // In these rows a file appears when a folder is set, the low byte is not zero and some higher
    // bit is set too: 0x101 gives one, 0x01 and 0x8000 do not. Without a folder the instance drops
    // the low byte, so 0x8008 is kept as 0x8000. The first line and the traces depend on further
    // bits: 0x100001 opens a file that stays empty.
    const Case cases[] = {
        {"traces", true, 0x8008, true, true, true, true, 0x8008},
        {"search instance", true, 0x8008, false, true, true, true, 0x8008},
        {"level byte only", true, 0x01, true, false, false, false, 0x01},
        {"no folder", false, 0x8008, true, false, false, false, 0x8000},
        {"file without traces", true, 0x101, true, true, true, false, 0x101},
        {"trace bits without a level", true, 0x8000, true, false, false, false, 0x8000},
        {"file beyond the first-line bits", true, 0x100001, true, true, false, false, 0x100001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryFolder logs;
        // setLog does not remove a path written earlier, so without this reset the "no folder" row
        // would inherit the folder of the row before it.
        plat::win32::testing::resetRegistry();
        (void)plat::win32::testing::registry();
        setLog(c.folder ? &logs.path() : nullptr, c.level);
        std::string fileName;
        {
            // The real build folder is passed because the first log line names the library in it
            // and its version. Tests that do not look at that line pass a made-up path.
            MOB::Plugin plugin(GUNWALE_BINARY_DIR "/plugin", "en", c.repaintCallback ? repaint : nullptr, nullptr,
                               nullptr);
            EXPECT_EQ(plugin.logFlags(), c.flags);
            EXPECT_EQ(plugin.searchInstance(), !c.repaintCallback);
            // Copied while the instance lives; the file is read after the block, when the
            // destructor has added its own trace lines.
            fileName = plugin.logFileName();
            if (c.folder) {
                // The temporary folder's path becomes part of a pattern, so its special characters
                // are escaped first: "/tmp/a.b" turns into "/tmp/a\.b". In the replacement, $&
                // stands for the matched character and the backslash goes before it.
                const std::regex pattern(std::regex_replace(logs.path(), std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                            R"(\$&)") +
                                         (c.repaintCallback ? "/gunwale_ui-" : "/gunwale_ui-search-") +
                                         R"(\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.log)");
                EXPECT_TRUE(std::regex_match(fileName, pattern)) << fileName;
            } else {
                EXPECT_EQ(fileName, "");
            }
            EXPECT_EQ(plugin.log() != nullptr, c.file);
        }
        if (!c.file) {
            // The temporary folder exists for each row, also when the registry does not name it,
            // so this also shows that nothing was written there unasked.
            EXPECT_TRUE(filesIn(logs.path()).empty());
            continue;
        }
        // Exactly one file may be there, and it must be the one the instance reported. A second
        // file, such as a stream dump, would fail here.
        ASSERT_EQ(filesIn(logs.path()), std::vector<std::string>{std::filesystem::path(fileName).filename().string()});
        const std::vector<std::string> lines = linesOf(fileName);
        std::vector<std::string> expected;
        if (c.firstLine) {
            // The version is the first line of the version file. If that file has no line feed,
            // find gives npos and substr takes the whole text.
            expected.push_back("plugin path: " GUNWALE_BINARY_DIR "/plugin/gunwale_ui.dll, version: " +
                               testsupport::readFile(GUNWALE_BINARY_DIR "/plugin/gunwale_ui.dll.version")
                                   .substr(0, testsupport::readFile(GUNWALE_BINARY_DIR
                                                                    "/plugin/gunwale_ui.dll.version")
                                                  .find('\n')));
        }
        // Lines before this index are compared literally, since they hold paths and a version;
        // those from it on are matched as patterns, since they hold line numbers. It is 1 in the
        // rows with traces.
        const std::size_t traceFrom = expected.size();
        if (c.traces) {
            // The construction ends by handing the default task to the rule
            // engine. "<source file> <name> start|end".
            for (const char* trace :
                 {"plugin_configuration.cpp updateLocalConfiguration start",
                  "plugin_configuration.cpp updateLocalConfiguration end", "mob_plugin.cpp Plugin end",
                  "mob_plugin.cpp ~Plugin start", "mob_plugin.cpp ~Plugin end"}) {
                expected.push_back(trace);
            }
        }
        // Ends the test on a mismatch, because the loop below uses the same index for both lists.
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i >= traceFrom) {
                // "<file>:<line> <name> start|end"
                const std::size_t space = expected[i].find(' ');
                // Turns "mob_plugin.cpp Plugin end" into the pattern "mob_plugin\.cpp:[0-9]+
                // Plugin end". The part from the space on is appended as it stands, so it must not
                // contain special pattern characters.
                const std::string form = std::regex_replace(expected[i].substr(0, space), std::regex("\\."), "\\.") +
                                         ":[0-9]+" + expected[i].substr(space);
                EXPECT_TRUE(std::regex_match(lines[i], std::regex(form))) << lines[i];
            } else {
                EXPECT_EQ(lines[i], expected[i]);
            }
        }
    }
}

// Each operation's trace lines name the source file and the line that
// writes them.
TEST_F(MobPlugin, EveryTraceLineNamesTheSourceLineThatWritesIt) {
    testsupport::TemporaryFolder logs;
    setLog(&logs.path(), 0x8008);
    std::string fileName;
    {
        MOB::Plugin plugin(GUNWALE_BINARY_DIR "/plugin", "en", repaint, nullptr, nullptr);
        fileName = plugin.logFileName();
        // The data passed below starts at byte 12 of this array, which leaves 4 bytes; that length
        // is the 4 in the expected "processKivData 4 start".
        const unsigned char packet[16] = {0x80, 0x62, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        plugin.processKivData(1, packet + 12, 4, packet);
        // The trace prints the mode in hexadecimal without a prefix, so 0x15 appears as "setMode 0
        // 15 start".
        plugin.setMode(0, 0x15);
        plugin.setDisplay(nullptr, nullptr, nullptr);
        const unsigned char tags[128] = {};
        plugin.setConfigTags(tags);
        std::vector<unsigned char> out(1 << 16);
        int written = 0;
        (void)plugin.getCurrentConfiguration(out.data(), static_cast<int>(out.size()), &written);
        // The first four bytes repeat the algorithm number given as the argument, high byte first.
        // The trace shows it in hexadecimal without leading zeros, E0F02, followed by the length
        // 8.
        const unsigned char blob[8] = {0, 0x0E, 0x0F, 0x02, 0, 0, 0, 0};
        (void)plugin.configure(0x000E0F02, blob, 8);
    }
    // The order is that of the calls above, framed by the lines of the constructor and the
    // destructor. Not each operation writes a pair: setConfigTags and getCurrentConfiguration are
    // expected with a start line alone. A new trace in any of these operations needs a row at its
    // place here.
    const struct {
        const char* file;
        const char* text;  // a pattern
    } expected[] = {
        {"plugin_configuration.cpp", "updateLocalConfiguration start"},
        {"plugin_configuration.cpp", "updateLocalConfiguration end"},
        {"mob_plugin.cpp", "Plugin end"},
        {"plugin_stream.cpp", "processKivData 4 start"},
        {"plugin_stream.cpp", "processKivData end"},
        {"plugin_configuration.cpp", "setMode 0 15 start"},
        {"plugin_configuration.cpp", "setMode end"},
        {"plugin_configuration.cpp", "setDisplay .* start"},
        {"plugin_configuration.cpp", "setDisplay end"},
        {"plugin_configuration.cpp", "setConfigTags start"},
        {"plugin_configuration.cpp", "getCurrentConfiguration start"},
        {"plugin_configuration.cpp", "configure alg:E0F02 len:8 start"},
        {"plugin_configuration.cpp", "configure end"},
        {"plugin_configuration.cpp", "aftermenu end"},
        {"mob_plugin.cpp", "~Plugin start"},
        {"mob_plugin.cpp", "~Plugin end"},
    };
    const std::vector<std::string> lines = linesOf(fileName);
    // The extra 1 is the line with the plugin path and version, which the word 0x8008 also
    // switches on; the loop skips it by reading lines[i + 1].
    ASSERT_EQ(lines.size(), 1 + std::size(expected)) << testsupport::readFile(fileName);
    // The groups are the source file, the line number, the whole text after the space and the
    // first word of that text. For "processKivData 4 start" the third is all of it and the fourth
    // is "processKivData".
    const std::regex form(R"(([a-z_]+\.cpp):([0-9]+) ((\S+).*))");
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const std::string& line = lines[i + 1];
        SCOPED_TRACE(line);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, form));
        EXPECT_EQ(parts[1].str(), expected[i].file);
        EXPECT_TRUE(std::regex_match(parts[3].str(), std::regex(expected[i].text)));
        // The source is read from the source tree at run time, so the library under test must have
        // been built from the same state of those files or the numbers no longer agree.
        const std::vector<std::string> source =
            linesOf(std::string(GUNWALE_SOURCE_DIR "/src/gunwale_ui/mob/") + parts[1].str());
        const std::size_t number = std::stoul(parts[2].str());
        // Line numbers count from 1 and the list from 0. This check keeps number - 1 inside the
        // list; a 0 would wrap round to a huge index.
        ASSERT_TRUE(number >= 1 && number <= source.size());
        // Looks for an opening quote followed by the traced name, such as "setMode. The string
        // literal of a trace must therefore stand on the very line whose number the trace reports,
        // which matters when a call is wrapped over several lines.
        EXPECT_NE(source[number - 1].find("\"" + parts[4].str()), std::string::npos) << source[number - 1];
    }
}

TEST_F(MobPlugin, BothStreamDumpBitsWithAnOpenLogMakeTheDumpFile) {
    struct Case {
        std::uint32_t level;
        bool dump;
    };
    // The second word has 0x20000 and the bits that open a log in the first test (0x101), yet no
    // dump is expected. The third has a low byte without any higher bit, which opens no log at
    // all.
    for (const Case& c : {Case{0x28008, true}, Case{0x20001 | 0x100, false}, Case{0x08, false}}) {
        SCOPED_TRACE(c.level);
        testsupport::TemporaryFolder logs;
        plat::win32::testing::resetRegistry();
        (void)plat::win32::testing::registry();
        setLog(&logs.path(), c.level);
        {
            MOB::Plugin plugin("/opt/x", "en", repaint, nullptr, nullptr);
            ASSERT_EQ(plugin.streamDump() != nullptr, c.dump);
            if (c.dump) {
                EXPECT_TRUE(plugin.streamDump()->isOpen());
            }
        }
        bool found = false;
        // The folder can also hold the ordinary log, so the dump is looked for by its name pattern
        // instead of by the number of files.
        for (const std::string& name : filesIn(logs.path())) {
            found |= std::regex_match(name, std::regex(R"(vcd-mob-\d{8}T\d{6}\.log)"));
        }
        EXPECT_EQ(found, c.dump);
    }
}

TEST_F(MobPlugin, TheSceneDescriptionLogsIntoTheInstanceLogOnlyWhileItLives) {
    testsupport::TemporaryFolder logs;
    // The low byte, 0x12, is what the scene description receives as its level bits; the higher
    // bits do not show up there.
    setLog(&logs.path(), 0x88012);
    {
        MOB::Plugin plugin("/opt/x", "en", repaint, nullptr, nullptr);
        ASSERT_NE(plugin.log(), nullptr);
        EXPECT_EQ(qxLogConfig().stream, plugin.log());
        EXPECT_EQ(qxLogConfig().levelBits, 0x12);
    }
    // The configuration is shared by the whole program and pointed at a stream of the instance. If
    // it were not reset, the next message logged after teardown would go through a pointer to a
    // stream that no longer belongs to a living instance.
    EXPECT_EQ(qxLogConfig().stream, nullptr);
    EXPECT_EQ(qxLogConfig().levelBits, 0);
}

TEST_F(MobPlugin, TheTickThreadRunsOnlyForADisplayInstanceWithoutAHostObject) {
    sgtest::RecordingHost host;
    host.offerAll();
    sgtest::RecordingHost refusing;  // offers nothing
    struct Case {
        const char* name;
        Canvas::RepaintCallback callback;
        SG::Host* host;
        bool thread;
        bool proxy;
    };
    // The thread depends on whether a host object was passed, not on whether binding to it worked:
    // the refusing host gives neither a proxy nor a thread, so there is no fallback to the thread.
    const Case cases[] = {
        {"display instance", repaint, nullptr, true, false},
        {"search instance", nullptr, nullptr, false, false},
        {"with a builder", repaint, &host, false, true},
        {"binding refused", repaint, &refusing, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MOB::Plugin plugin("/opt/x", "en", c.callback, nullptr, c.host);
        EXPECT_EQ(plugin.tickThreadRunning(), c.thread);
        EXPECT_EQ(plugin.proxy() != nullptr, c.proxy);
    }
}

TEST_F(MobPlugin, TheOverlayIsPlaneZeroWithTheEffectsAndTheBoundBuilder) {
    sgtest::RecordingHost host;
    host.offerAll();
    // The casts give both list elements the same type; a bare nullptr next to a RecordingHost
    // pointer would leave the element type of the list undeduced.
    for (SG::Host* sceneGraphHost : {static_cast<SG::Host*>(nullptr), static_cast<SG::Host*>(&host)}) {
        SCOPED_TRACE(sceneGraphHost != nullptr);
        MOB::Plugin plugin("/opt/x", "en", repaint, nullptr, sceneGraphHost);
        EXPECT_EQ(plugin.canvas().plane(0), &plugin.display());
        EXPECT_EQ(plugin.canvas().plane(1), &plugin.editor());
        EXPECT_EQ(plugin.display().canvas(), &plugin.canvas());
        EXPECT_EQ(plugin.display().effectManager, &plugin.effects());
        EXPECT_EQ(plugin.display().builder, plugin.proxy());
        // Needed beside the comparison above, which would also hold if both pointers were null
        // although a host was given.
        EXPECT_EQ(plugin.display().builder != nullptr, sceneGraphHost != nullptr);
        EXPECT_EQ(plugin.editor().sceneGraphBuilder(), plugin.proxy());
    }
}

TEST_F(MobPlugin, APausedBuilderInstanceRefreshesTheOverlayAtTheStreamTimeOnEveryTick) {
    sgtest::RecordingHost host;
    host.offerAll();
    MOB::Plugin plugin("/opt/x", "en", repaint, nullptr, &host);
    plugin.setMode(0, 0x01);
    EXPECT_EQ(plugin.setOption("pause", "1"), 0);
    // The high bits of the packet time do not reach the overlay: 0xF000000000012345 is expected to
    // arrive as frame time 0x12345.
    EXPECT_FALSE(plugin.setPacketTime(0xF000000000012345ull));
    plugin.handleMessage(WM_COMMAND, KivPluginBase::kTickCommand, 0);
    EXPECT_EQ(plugin.display().frameTime, 0x12345u);
    // A second time shows that the overlay follows the stream on each tick while paused, and does
    // not merely keep the time at which the pause began.
    EXPECT_FALSE(plugin.setPacketTime(0x23456));
    plugin.handleMessage(WM_COMMAND, KivPluginBase::kTickCommand, 0);
    EXPECT_EQ(plugin.display().frameTime, 0x23456u);
}

TEST_F(MobPlugin, EitherIndicatorBitOfTheLogWordMakesTheDomeIndicatorStatic) {
    struct Case {
        std::uint32_t level;
        bool withFolder;
        bool staticIndicator;
    };
    testsupport::TemporaryFolder logs;
    // Either 0x10000 or 0x80000000 is enough, with or without a log folder. The last word,
    // 0x0FFEFFFF, sets bits 0 to 27 except 0x10000, so it shows that none of those others has this
    // effect.
    const Case cases[] = {
        {0, true, false},          {0x10000, false, true}, {0x80000000, false, true},
        {0x8008, true, false},     {0x18008, true, true},  {0x0FFEFFFF, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // One folder serves all rows here, so the path left by a row with a folder has to be
        // cleared before a row without one.
        plat::win32::testing::resetRegistry();
        (void)plat::win32::testing::registry();
        setLog(c.withFolder ? &logs.path() : nullptr, c.level);
        MOB::Plugin plugin("/opt/x", "en", repaint, nullptr, nullptr);
        EXPECT_EQ(plugin.display().staticIndicator, c.staticIndicator);
    }
}

TEST_F(MobPlugin, ABoxStillOpenWhenAnyInstanceEndsCountsAsCancelled) {
    sgtest::RecordingHost host;
    host.offerAll();
    for (SG::Host* sceneGraphHost : {static_cast<SG::Host*>(nullptr), static_cast<SG::Host*>(&host)}) {
        SCOPED_TRACE(sceneGraphHost != nullptr);
        // Held by a raw pointer so that the responder can end the instance in the middle of the
        // showMessageBox call below.
        auto* plugin = new MOB::Plugin("/opt/x", "en", repaint, nullptr, sceneGraphHost);
        plat::win32::testing::ScopedMessageBoxResponder responder([&](const plat::win32::MessageBoxRequest&) {
            // The host ends the instance while its box is open.
            delete plugin;
            // Set to null so that the check after the box proves that the responder ran.
            plugin = nullptr;
            return IDOK;
        });
        // The responder answers IDOK, yet 0 must come back: the end of the instance during the box
        // overrides the answer given afterwards.
        EXPECT_EQ(showMessageBox(nullptr, smart_wstring::fromUtf8("Apply?"), smart_wstring(), MB_OK), 0);
        EXPECT_EQ(plugin, nullptr);
    }
}

// Records draws and whether it has been destroyed.
class WatchedPlane : public GraphicPlane {
public:
    // The area is ignored and nothing is painted; the count is all the teardown test needs.
    int draw(const Gdiplus::Rect&) override {
        ++draws;
        return 0;
    }
    int draws = 0;
};

TEST_F(MobPlugin, TheEditorIsPlaneOneAndItsEditsAreHandedOut) {
    installSyntaxChecker();
    MOB::Plugin plugin("/opt/x", "en", repaint, nullptr, nullptr);
    EXPECT_EQ(plugin.editor().canvas(), &plugin.canvas());
    // The editor works on the plugin's own record, not on a copy, which is why an edit shows up in
    // the configuration read back below without a separate step to store it.
    EXPECT_EQ(plugin.editor().owner()->configuration(), &plugin.record());
    // An edit goes into the configuration the host reads back.
    ASSERT_EQ(plugin.record().script.findGeometry(1, objectKind::kField), nullptr);
    ASSERT_NE(plugin.editor().createField(), nullptr);
    std::vector<unsigned char> current(1 << 16);
    int written = 0;
    ASSERT_NE(plugin.getCurrentConfiguration(current.data(), static_cast<int>(current.size()), &written), -1);
    // A separate object parses the bytes, so the field is looked for in what the host would
    // receive and not in the plugin's record. Just the part reported in written is passed on, not
    // the whole buffer.
    auto back = std::make_unique<ConfigDataBase>();
    ASSERT_TRUE(back->setSplitConfiguration(current.data(), static_cast<std::uint32_t>(written)));
    ASSERT_TRUE(back->load());
    EXPECT_NE(back->script.findGeometry(1, objectKind::kField), nullptr) << back->script.text();
    // Without editor bits in the mode the editor leaves the canvas.
    plugin.setMode(0, 0xFF);
    EXPECT_EQ(plugin.canvas().plane(1), nullptr);
    uninstallSyntaxChecker();
}

TEST_F(MobPlugin, TeardownDrawsNoPlaneOnceItHasBegun) {
    // With a host image and no window every change of plane redraws at once.
    Gdiplus::Bitmap image(176, 144);
    const Gdiplus::Rect area(0, 0, 176, 144);
    // Declared before the plugin is created and destroyed after it, as are the image and the area,
    // because the canvas is given plain pointers to them.
    WatchedPlane editor;
    auto* plugin = new MOB::Plugin("/opt/x", "en", repaint, nullptr, nullptr);
    plugin->canvas().attach(nullptr, &image, &area);
    plugin->canvas().setPlane(1, &editor);
    const int before = editor.draws;
    // Proves that plane changes do reach this plane before teardown; without it, an unchanged
    // count afterwards could simply mean that it was never drawn.
    EXPECT_GT(before, 0);
    delete plugin;
    EXPECT_EQ(editor.draws, before);
}

TEST_F(MobPlugin, AnInstanceThatNeverReceivedAPacketEndsWithoutCallingTheHost) {
    const std::unique_ptr<pluginhost::PluginLibrary> library = pluginhost::PluginLibrary::linked();
    for (bool callback : {true, false}) {
        SCOPED_TRACE(callback);
        pluginhost::PluginHost::Options options;
        options.installFolder = "/opt/x";
        options.repaintCallback = callback;
        pluginhost::PluginHost host(*library, options);
        ASSERT_NE(host.plugin(), nullptr);
        // Ended explicitly rather than by leaving the scope, so that the host object is still
        // there to report the calls it recorded.
        host.destroy();
        EXPECT_TRUE(host.repaints().empty());
        EXPECT_TRUE(host.alarms().empty());
    }
}

TEST_F(MobPlugin, TheHostViewHandsItsMessagesToTheInstance) {
    pluginhost::LinkedHost linked(352, 288);
    pluginhost::HostView& view = linked.view;
    ASSERT_NE(view.window(), nullptr);
    pluginhost::PluginHost& host = linked.host;
    auto* plugin = dynamic_cast<MOB::Plugin*>(host.plugin());
    ASSERT_NE(plugin, nullptr);
    host.show(view);
    // The tick reaches the overlay as a frame tick; a repaint request is
    // handed on to the canvas; F1 shows no help and changes nothing.
    for (int i = 0; i < 3; ++i) PostMessageW(view.window(), WM_COMMAND, KivPluginBase::kTickCommand, 0);
    PostMessageW(view.window(), WM_KEYDOWN, 0x70, 0);
    // Posted messages wait in the queue, so the counter is not meaningful until they have been
    // dispatched.
    pluginhost::HostView::pumpUntilIdle();
    EXPECT_EQ(plugin->display().frameCounter, 3u);
    host.tick(2);
    EXPECT_EQ(plugin->display().frameCounter, 5u);
    // The image's pixels map onto the view at twice their size.
    const RECT area = view.clientArea(Gdiplus::Rect(10, 20, 5, 6));
    EXPECT_EQ(area.left, 20);
    EXPECT_EQ(area.top, 40);
    EXPECT_EQ(area.right, 30);
    EXPECT_EQ(area.bottom, 52);
}

TEST_F(MobPlugin, ThePropertyPanelOptionPlacesTheSetUpPagesInTheHostsPanel) {
    pluginhost::LinkedHost linked(352, 288);
    pluginhost::HostView& view = linked.view;
    pluginhost::PluginHost& host = linked.host;
    auto* plugin = dynamic_cast<MOB::Plugin*>(host.plugin());
    ASSERT_NE(plugin, nullptr);
    host.show(view);
    pluginhost::HostPanel panel(view.window(), 360, 0);
    ASSERT_NE(panel.window(), nullptr);
    MainMenuMOB& model = plugin->setup().model();
    // Looks the page up anew on each call, because the slot is emptied and refilled as the pages
    // move between the popup and the panel. Gives null while there is no page.
    const auto tabsWindow = [&]() -> HWND {
        CWnd* tabs = model.pages[MainMenuMOB::kConfigTab];
        return tabs != nullptr ? tabs->GetSafeHwnd() : nullptr;
    };

    // A handle that names no window only sets the flag.
    EXPECT_EQ(host.setOption("propertyPanel", "1234"), 0);
    EXPECT_TRUE(plugin->panelMode());
    EXPECT_EQ(model.parentWindow, nullptr);
    EXPECT_EQ(tabsWindow(), nullptr);

    // The host navigates the pages itself: the "Settings" window closes,
    // the panel shows the pages without the tab strip, and a change reaches
    // the panel.
    plugin->setup().showSettings();
    ASSERT_TRUE(plugin->setup().settingsOpen());
    const HWND inPopup = tabsWindow();
    ASSERT_NE(inPopup, nullptr);
    EXPECT_FALSE(host.getOption("subpagenames").text.empty());
    EXPECT_EQ(host.setOption("propertyPanel", panel.optionValue().c_str()), 0);
    pluginhost::HostView::pumpUntilIdle();
    EXPECT_FALSE(plugin->setup().settingsOpen());
    // The pages are not moved over with their old window: that one is destroyed and the panel gets
    // a new one.
    EXPECT_FALSE(IsWindow(inPopup));
    const HWND shown = tabsWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(GetParent(shown), panel.window());
    EXPECT_TRUE(IsWindowVisible(shown));
    auto* tabs = dynamic_cast<ConfigTabs*>(model.pages[MainMenuMOB::kConfigTab]);
    ASSERT_NE(tabs, nullptr);
    EXPECT_FALSE(tabs->tabs.visible());
    ASSERT_NE(tabs->currentPage(), nullptr);
    EXPECT_TRUE(IsWindowVisible(tabs->currentPage()->GetSafeHwnd()));
    ASSERT_NE(model.parentWindow, nullptr);
    EXPECT_EQ(model.parentWindow->GetSafeHwnd(), panel.window());
    // Drops what the panel received while the pages were being placed, so that the single message
    // counted below comes from model.changed().
    panel.clear();
    model.changed();
    EXPECT_EQ(panel.received(pluginhost::HostPanel::kChangedMessage).size(), 1u);

    // The same window again, or one that is none, changes nothing.
    for (const std::string& value : {panel.optionValue(), std::string("1234")}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(host.setOption("propertyPanel", value.c_str()), 0);
        pluginhost::HostView::pumpUntilIdle();
        EXPECT_TRUE(plugin->panelMode());
        // The same handle means the pages were left in place, not rebuilt, so a host may repeat
        // the option without disturbing them.
        EXPECT_EQ(tabsWindow(), shown);
        EXPECT_TRUE(IsWindow(shown));
        EXPECT_EQ(model.parentWindow->GetSafeHwnd(), panel.window());
    }

    // No value: the pages leave the panel, flag and parent are cleared.
    for (const char* none : {"", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(host.setOption("propertyPanel", panel.optionValue().c_str()), 0);
        const HWND placed = tabsWindow();
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(host.setOption("propertyPanel", none), 0);
        pluginhost::HostView::pumpUntilIdle();
        EXPECT_FALSE(IsWindow(placed));
        EXPECT_EQ(tabsWindow(), nullptr);
        EXPECT_EQ(model.parentWindow, nullptr);
        EXPECT_FALSE(plugin->panelMode());
        EXPECT_EQ(GetWindow(panel.window(), GW_CHILD), nullptr);
    }

    // While the pages are not open the panel stays empty.
    model.setPageStateNormal();
    EXPECT_EQ(host.setOption("propertyPanel", panel.optionValue().c_str()), 0);
    EXPECT_TRUE(plugin->panelMode());
    EXPECT_EQ(tabsWindow(), nullptr);
    EXPECT_EQ(model.parentWindow, nullptr);
}

// The pages leaving the host's panel take their tools with them: the view
// shows the graphic editor, which draws with none of the pages' tools.
TEST_F(MobPlugin, PagesLeavingThePanelLeaveNoPageToolInTheView) {
    pluginhost::LinkedHost linked(352, 288);
    pluginhost::PluginHost& host = linked.host;
    auto* plugin = dynamic_cast<MOB::Plugin*>(host.plugin());
    ASSERT_NE(plugin, nullptr);
    host.show(linked.view);
    pluginhost::HostPanel panel(linked.view.window(), 360, 0);
    ASSERT_NE(panel.window(), nullptr);
    MainMenuMOB& model = plugin->setup().model();
    model.setAlgorithm(0x000E0F02);
    for (const int page : {0, 2, 3, 4}) {
        SCOPED_TRACE(page);
        ASSERT_EQ(host.setOption("propertyPanel", panel.optionValue().c_str()), 0);
        auto* tabs = dynamic_cast<ConfigTabs*>(model.pages[MainMenuMOB::kConfigTab]);
        ASSERT_NE(tabs, nullptr);
        // The operator picks the page.
        tabs->tabs.SetCurSel(page);
        // SetCurSel changes the selection without sending TCN_SELCHANGE, which Windows sends for a
        // choice made by the user. The test therefore sends the notification to the parent itself;
        // otherwise the old page would stay current.
        NMHDR header{tabs->tabs.m_hWnd, ConfigTabs::kTabItem, static_cast<UINT>(TCN_SELCHANGE)};
        tabs->SendMessage(WM_NOTIFY, ConfigTabs::kTabItem, reinterpret_cast<LPARAM>(&header));
        pluginhost::HostView::pumpUntilIdle();
        // Confirms that the page really changed; the check for leftover tools would say nothing
        // about a page that was never shown.
        ASSERT_EQ(tabs->currentPage(), tabs->tabs.pageAt(page));
        ASSERT_EQ(host.setOption("propertyPanel", ""), 0);
        pluginhost::HostView::pumpUntilIdle();
        ASSERT_EQ(model.pages[MainMenuMOB::kConfigTab], nullptr);
        EXPECT_EQ(plugin->canvas().plane(1), &plugin->editor());
        for (const std::uint32_t bit : {kindBit::kShipArea, kindBit::kRofoZone, kindBit::kNoRofoZone})
            EXPECT_FALSE(plugin->editor().hasToolBit(bit)) << std::hex << bit;
    }
    // Shown again, the pages start at the first; the host is told so.
    ASSERT_EQ(host.setOption("propertyPanel", panel.optionValue().c_str()), 0);
    auto* tabs = dynamic_cast<ConfigTabs*>(model.pages[MainMenuMOB::kConfigTab]);
    ASSERT_NE(tabs, nullptr);
    // The page picked last was 4, so this shows that the choice is not carried over once the pages
    // have left the panel.
    EXPECT_EQ(tabs->currentPage(), tabs->tabs.pageAt(0));
    EXPECT_EQ(host.getOption("subpageid").text, "0");
}

TEST_F(MobPlugin, TheTickThreadTicksTheOverlayThroughTheViewUntilTheInstanceEnds) {
    pluginhost::LinkedHost linked(176, 144);
    pluginhost::HostView& view = linked.view;
    pluginhost::PluginHost& host = linked.host;
    auto* plugin = dynamic_cast<MOB::Plugin*>(host.plugin());
    ASSERT_NE(plugin, nullptr);
    // This needs an instance with a repaint callback and no host object; any other would have no
    // thread and the loop below would run to its deadline.
    ASSERT_TRUE(plugin->tickThreadRunning());
    host.show(view);
    plugin->setTickWindow(view.window());
    // The thread posts every 100 ms; the host's thread dispatches.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::uint32_t ticks = 0;
    while (ticks < 3 && std::chrono::steady_clock::now() < deadline) {
        pluginhost::HostView::pumpUntilIdle();
        {
            // The counter is read under the instance's mutex, and the block releases it before the
            // sleep so that it is not held while waiting.
            lock::ScopedLock guard(&plugin->instanceMutex());
            ticks = plugin->display().frameCounter;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // At least three, not exactly three, because one pass of the pump may dispatch several waiting
    // ticks.
    EXPECT_GE(ticks, 3u);
    // Ended while its thread runs; ticks still queued are dropped with the
    // window.
    host.destroy();
    // Pumping once more after the end gives any message left in the queue its chance to be
    // dispatched while the instance is gone.
    pluginhost::HostView::pumpUntilIdle();
}

}  // namespace
