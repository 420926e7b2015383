/*
 * Drives a MOB::Plugin through configure and getCurrentConfiguration with blobs built in memory,
 * then checks that its record, rule script, editor and host notifications agree. The fixture owns
 * one plugin, which fresh() replaces so that table cases don't inherit each other's state. A
 * typical test configures a baseline, applies a second blob, and compares the record and the bytes
 * read back with a snapshot taken in between. Blobs are joined containers: a main one, usually one
 * with the rules, and in one test one with options. The log tests set the registry first and then
 * call fresh(), because the instance from SetUp was built before those values existed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "common/share/vcd/config/config_record_blobs.h"
#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "gunwale_ui/mob/mob_plugin.h"
#include "platform/win32/base/registry_testing.h"
#include "platform/win32/ui.h"
#include "support/host/host_panel.h"
#include "support/plugin_process.h"
#include "support/run_program.h"
#include "support/setup_windows.h"
#include "support/temporary_folder.h"

namespace {

using recordtest::Bytes;
using recordtest::ContainerBuilder;
using recordtest::P;

// The constructor takes a repaint callback; these tests look at state rather than drawing, so it
// does nothing.
void repaint(void*, const Gdiplus::Rect*) {}

// The task name "From the camera" is the marker later tests search for to tell this script from
// the default one, "Detect any object".
const std::string kCameraScript =
    "//@Task T:1 V:0 I:1 \"From the camera\" {\n//[1.b=1;]\nexternal Event #1 := Appeared;\n//@}\n";

// The main container of the version with tag 37 = value, the rule container
// with the script when one is given.
Bytes configuration(std::uint32_t version, std::uint8_t tag37, const std::string& script = kCameraScript) {
    // Tag 75 holds two big-endian words, here 0x02C0 = 704 and 0x0240 = 576, the frame's width and
    // height. Tag 37 is a single byte that tests vary to see which blob reached the record.
    std::vector<Bytes> parts = {ContainerBuilder(version).tag(75, {0x02, 0xC0, 0x02, 0x40}).tag(37, {tag37}).end().bytes()};
    // An empty script leaves the rule container out altogether, which differs from sending a
    // container with an empty script.
    if (!script.empty()) {
        parts.push_back(ContainerBuilder(0x08000110).tag(17, recordtest::plainScript(script, 0x0110)).end().bytes());
    }
    return recordtest::joined(parts);
}

class PluginConfiguration : public testsupport::PluginProcessTest {
protected:
    // The syntax checker goes in before the first instance is built, so it is already there when
    // that instance sets up its default rules. If the base set-up fails, the assertion returns
    // before any plugin exists.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PluginProcessTest::SetUp());
        installSyntaxChecker();
        fresh();
    }
    // Runs in the reverse order of SetUp: the plugin is destroyed while the syntax checker and the
    // base fixture's environment still exist.
    void TearDown() override {
        plugin.reset();
        uninstallSyntaxChecker();
        PluginProcessTest::TearDown();
    }
    // The explicit reset destroys the old instance before the new one is constructed. Assigning
    // make_unique directly would build the second while the first was still alive.
    void fresh() {
        plugin.reset();
        plugin = std::make_unique<MOB::Plugin>(GUNWALE_SOURCE_DIR "/data", "en", repaint, nullptr, nullptr);
    }
    int configure(std::uint32_t algorithm, const Bytes& blob) {
        return plugin->configure(static_cast<int>(algorithm), blob.data(), static_cast<int>(blob.size()));
    }
    // Empty bytes stand for a failed read. A configuration longer than the 8192 bytes ends up here
    // too, since a buffer that is too small makes the call return -1.
    Bytes current() {
        Bytes out(8192);
        int written = 0;
        if (plugin->getCurrentConfiguration(out.data(), static_cast<int>(out.size()), &written) == -1) return {};
        out.resize(static_cast<std::size_t>(written));
        return out;
    }
    // Maps a null text to an empty string, because constructing std::string from a null pointer is
    // undefined.
    std::string scriptText() const {
        const char* text = plugin->record().script.text();
        return text != nullptr ? text : "";
    }

    std::unique_ptr<MOB::Plugin> plugin;
};

// No configure call comes first: the rules checked here are those the constructor leaves in the
// record.
TEST_F(PluginConfiguration, ANewInstanceRunsTheDefaultTask) {
    EXPECT_NE(scriptText().find("\"Detect any object\""), std::string::npos) << scriptText();
    EXPECT_NE(scriptText().find("external ObjectState #1 := true;"), std::string::npos);
    // The editor's record and the set-up model's are one.
    EXPECT_EQ(&plugin->record(), &plugin->setup().model().record());
    EXPECT_EQ(plugin->editor().owner()->configuration(), &plugin->record());
}

TEST_F(PluginConfiguration, ABlobIsMergedConvertedOrRefused) {
    // The algorithm is the argument given to configure and may differ from the version word inside
    // the blob. In the third case the argument is 0x000E0F02 and the blob says 0x000E0F01: the
    // record takes tag 37 = 3 but keeps version 0x000E0F02.
    struct Case {
        const char* what;
        std::uint32_t algorithm;
        Bytes second;
        const char* mergeMask;  // before the second configure, or null
        int result;
        std::uint8_t tag37;
        std::uint32_t version;
        const char* script;
    } cases[] = {
        {"same version: every group merged", 0x000E0F02, configuration(0x000E0F02, 2), nullptr, 0, 2, 0x000E0F02,
         "From the camera"},
        {"only group 1 merged: tag 37 stays", 0x000E0F02, configuration(0x000E0F02, 2), "0x1", 0, 1, 0x000E0F02,
         "From the camera"},
        {"an older version converted", 0x000E0F02, configuration(0x000E0F01, 3), nullptr, 0, 3, 0x000E0F02,
         "From the camera"},
        {"no path from its version", 0x000E0F02, configuration(0x00420101, 4), nullptr, -1, 1, 0x000E0F02,
         "From the camera"},
        {"no rules: the record's stay", 0, configuration(0x000E0F02, 5, ""), nullptr, 0, 5, 0x000E0F02,
         "From the camera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // The baseline has tag 37 = 1 and every second blob has another value, so reading 1
        // afterwards means the main container's value was not taken. With mask "0x1" the blob
        // carries 2 and the record still shows 1.
        ASSERT_EQ(configure(0x000E0F02, configuration(0x000E0F02, 1)), 0);
        if (c.mergeMask != nullptr) {
            // Set after the baseline, so that the mask acts on the second configure only.
            ASSERT_EQ(plugin->setOption("mergemask", c.mergeMask), 0);
        }
        const Bytes before = current();
        EXPECT_EQ(configure(c.algorithm, c.second), c.result);
        EXPECT_EQ(plugin->record().tag37, c.tag37);
        EXPECT_EQ(plugin->record().version, c.version);
        EXPECT_NE(scriptText().find(c.script), std::string::npos) << scriptText();
        if (c.result != 0) {
            // Comparing the bytes read back also covers the parts of the record that the single
            // checks above don't look at.
            EXPECT_EQ(current(), before);
        } else {
            // A successful configure leaves the merge flags with every bit set, even in the case
            // that had set "0x1". A mask therefore lasts for one configure, and a host has to set
            // it again for the next.
            EXPECT_EQ(plugin->mergeFlags(), 0xFFFFFFFFu);
        }
    }
}

// The blob with a ship area over the right half of the frame added.
Bytes withShipArea(const Bytes& blob) {
    auto record = std::make_unique<ConfigDataBase>();
    // The bytes must be split into their parts before load() can fill the fields. Either failure
    // gives an empty result, which the test using this helper asserts against.
    if (!record->setSplitConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size())) || !record->load()) {
        return {};
    }
    // The count is stored less three, so 1 means four points. Coordinates run to 32768 across the
    // frame, so x from 16384 to 32768 is the right half at full height.
    record->tag89.flag0 = true;
    record->tag89.pointCountMinus3 = 1;
    record->tag89.points[0] = {16384, 0};
    record->tag89.points[1] = {32768, 0};
    record->tag89.points[2] = {32768, 32768};
    record->tag89.points[3] = {16384, 32768};
    // Presence is kept apart from the tag's fields, so it is set here as well; the test below
    // checks both flag0 and tagPresent(89).
    record->setTagPresent(89, true);
    if (!record->store()) return {};
    // The buffer is allocated at the announced size and then cut to the length actually written,
    // so no padding zeros follow the blob.
    Bytes out(record->configurationSize(), 0);
    out.resize(record->getConfiguration(out.data(), static_cast<std::uint32_t>(out.size())));
    return out;
}

// A configuration without a ship area after one with it: the ship area is
// gone wherever the configuration's parts lose it, in the record, its check
// and the editor, and stays where a merge keeps it.
TEST_F(PluginConfiguration, AShipAreaTheNewPartsLackIsGone) {
    // Names an unknown event and leaves its parenthesis open, so the rules are refused although
    // the container around them is well formed.
    const std::string broken = "//@Task T:1 V:0 I:1 \"Broken\" {\nexternal Event #1 := NoSuchThing(;\n//@}\n";
    struct Case {
        const char* what;
        std::uint32_t firstAlgorithm;
        Bytes first;
        const char* mergeMask;
        Bytes second;
        int result;
        bool shipArea;
    } cases[] = {
        {"merged with every group", 0x000E0F02, withShipArea(configuration(0x000E0F02, 1)), nullptr,
         configuration(0x000E0F02, 2), 0, false},
        {"merged with the rules alone", 0x000E0F02, withShipArea(configuration(0x000E0F02, 1)), "0x2",
         configuration(0x000E0F02, 2), 0, true},
        {"taken whole over another version", 0x000E0F01, withShipArea(configuration(0x000E0F01, 1)), nullptr,
         configuration(0x000E0F02, 2), 0, false},
        {"refused: nothing of it stays", 0x000E0F02, configuration(0x000E0F02, 1), nullptr,
         withShipArea(configuration(0x000E0F02, 2, broken)), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.first.empty());
        ASSERT_FALSE(c.second.empty());
        fresh();
        // The first algorithm differs between cases: with 0x000E0F01 here and 0x000E0F02 in the
        // second call, the new configuration replaces the record instead of being merged into it.
        ASSERT_EQ(configure(c.firstAlgorithm, c.first), 0);
        if (c.mergeMask != nullptr) {
            ASSERT_EQ(plugin->setOption("mergemask", c.mergeMask), 0);
        }
        EXPECT_EQ(configure(0x000E0F02, c.second), c.result);
        // Each place that holds the ship area is checked on its own, since a stale copy could
        // survive in one of them: the field, the presence mark, the scene check's state (3 with
        // the area, -1 without) and the editor's object.
        EXPECT_EQ(plugin->record().tag89.flag0, c.shipArea);
        EXPECT_EQ(plugin->record().tagPresent(89), c.shipArea);
        EXPECT_EQ(plugin->sceneVerify().state(), c.shipArea ? 3 : -1);
        EXPECT_EQ(plugin->editor().findObject(1, objectKind::kShipArea) != nullptr, c.shipArea);
    }
}

// Differs from the "no rules" case above in what the record held before: there the camera's script
// stayed, here it is the default task that stays.
TEST_F(PluginConfiguration, ABlobWithoutRulesOnAFreshRecordRunsTheDefaultTask) {
    ASSERT_EQ(configure(0x000E0F02, configuration(0x000E0F02, 1, "")), 0);
    EXPECT_EQ(plugin->record().tag37, 1);
    EXPECT_NE(scriptText().find("\"Detect any object\""), std::string::npos) << scriptText();
    // The rule part the engine runs, and the host reads back, holds it.
    auto back = std::make_unique<ConfigDataBase>();
    const Bytes out = current();
    // A separate record parses the bytes, so the check rests on what a host would receive and not
    // on the plugin's own fields.
    ASSERT_TRUE(back->setSplitConfiguration(out.data(), static_cast<std::uint32_t>(out.size())));
    ASSERT_TRUE(back->load());
    EXPECT_NE(std::strstr(back->script.text(), "\"Detect any object\""), nullptr);
    EXPECT_EQ(back->tag37, 1);
}

TEST_F(PluginConfiguration, RefusedRulesLeaveRecordScriptAndEditorAsTheyWereAndTellTheOpenView) {
    ASSERT_EQ(configure(0x000E0F02, configuration(0x000E0F02, 1)), 0);
    // Bytes, script and the number of editor objects are taken before the refusal, to be compared
    // one by one after it.
    const Bytes before = current();
    const std::string script = scriptText();
    const GraphicObject* objects = plugin->editor().objects();
    int count = 0;
    for (const GraphicObject* o = objects; o != nullptr; o = o->next()) ++count;

    // An open set-up window gets the text; the view window the command.
    std::vector<std::string> log;
    // The window writes into log, so log is declared first and outlives it.
    testsupport::LoggingWindow view(&log, "view");
    ASSERT_TRUE(view.make());
    Gdiplus::Bitmap image(176, 144);
    const Gdiplus::Rect area(0, 0, 176, 144);
    plugin->setDisplay(view.GetSafeHwnd(), &image, &area);
    plugin->setup().showSettings();
    ASSERT_NE(plugin->setup().model().popup, nullptr);

    const std::string broken = "//@Task T:1 V:0 I:1 \"Broken\" {\nexternal Event #1 := NoSuchThing(;\n//@}\n";
    EXPECT_EQ(configure(0x000E0F02, configuration(0x000E0F02, 7, broken)), -1);
    EXPECT_EQ(current(), before);
    EXPECT_EQ(scriptText(), script);
    EXPECT_EQ(plugin->record().tag37, 1);
    int after = 0;
    for (const GraphicObject* o = plugin->editor().objects(); o != nullptr; o = o->next()) ++after;
    EXPECT_EQ(after, count);
    const std::u16string message(plugin->messageBuffer());
    // rfind with position 0 can match only at the start, so this is a prefix test. The device
    // error's own text after the prefix is left open.
    EXPECT_EQ(message.rfind(u"Script is invalid or too complex.\nDevice error: ", 0), 0u)
        << plat::utf16ToUtf8(message);
    // A posted command reaches the window only when the queue is pumped, so this comes before the
    // count. Expecting exactly 1 also catches a refusal that is told twice.
    testsupport::pumpMessages();
    EXPECT_EQ(std::count(log.begin(), log.end(), "view: cmd f002"), 1);
    plugin->setup().model().closeSettings();
    // The view window goes before the instance.
    plugin->setDisplay(nullptr, nullptr, nullptr);
}

// With the pages in the host's panel the panel is the set-up window: a
// refused configuration is told to the view there as well.
TEST_F(PluginConfiguration, WithThePagesInTheHostsPanelARefusalIsToldToTheView) {
    ASSERT_EQ(configure(0x000E0F02, configuration(0x000E0F02, 1)), 0);
    std::vector<std::string> log;
    testsupport::LoggingWindow view(&log, "view");
    ASSERT_TRUE(view.make(nullptr, 0, 0, 352, 288));
    Gdiplus::Bitmap image(176, 144);
    const Gdiplus::Rect area(0, 0, 176, 144);
    plugin->setDisplay(view.GetSafeHwnd(), &image, &area);
    plugin->setMode(0, 0xFF55);
    pluginhost::HostPanel panel(view.GetSafeHwnd(), 360, 0);
    char names[512];
    ASSERT_GT(plugin->getOption("subpagenames", names, sizeof names), 0);
    ASSERT_EQ(plugin->setOption("propertyPanel", panel.optionValue().c_str()), 0);
    testsupport::pumpMessages();
    // No popup, but a child window in the panel: this shows that the pages went into the host's
    // window before the refusal is tried.
    ASSERT_EQ(plugin->setup().model().popup, nullptr);
    ASSERT_NE(GetWindow(panel.window(), GW_CHILD), nullptr) << "the pages are in the panel";

    // Commands logged while the panel was being set up must not count towards the one expected
    // below.
    log.clear();
    const std::string broken = "//@Task T:1 V:0 I:1 \"Broken\" {\nexternal Event #1 := NoSuchThing(;\n//@}\n";
    EXPECT_EQ(configure(0x000E0F02, configuration(0x000E0F02, 7, broken)), -1);
    const std::u16string message(plugin->messageBuffer());
    EXPECT_EQ(message.rfind(u"Script is invalid or too complex.\nDevice error: ", 0), 0u)
        << plat::utf16ToUtf8(message);
    testsupport::pumpMessages();
    EXPECT_EQ(std::count(log.begin(), log.end(), "view: cmd f002"), 1);

    // The plugin outlives the local panel and view, which go at the end of this scope. It
    // therefore gives up the upper mode bits, the panel and the display while both windows still
    // exist.
    plugin->setMode(0, 0x55);
    EXPECT_EQ(plugin->setOption("propertyPanel", ""), 0);
    plugin->setDisplay(nullptr, nullptr, nullptr);
    testsupport::pumpMessages();
}

TEST_F(PluginConfiguration, OnlyTheLanguageOfTheOptionTagsIsApplied) {
    // Each tag 50 holds a name and a value, both ended by a zero byte. Of the two pairs only the
    // language takes effect; the intercom value must leave the exchange object null.
    const Bytes options = ContainerBuilder(0x04000001)
                              .tag(50, P{}.text("intercom").u8(0).text("0x1234567890").u8(0))
                              .tag(50, P{}.text("language").u8(0).text("de").u8(0))
                              .end()
                              .bytes();
    const Bytes blob = recordtest::joined(
        {ContainerBuilder(0x000E0F02).tag(37, {1}).end().bytes(),
         ContainerBuilder(0x08000110).tag(17, recordtest::plainScript(kCameraScript, 0x0110)).end().bytes(), options});
    ASSERT_EQ(configure(0x000E0F02, blob), 0);
    EXPECT_STREQ(plugin->setup().model().language.c_str(), "de");
    EXPECT_EQ(plugin->intercom().object(), nullptr);
}

TEST_F(PluginConfiguration, TheRecordsViewAnglesAndMasksReachTheEditor) {
    // Algorithm 0x000E0F02 keeps every position word (only some older ones
    // drop the zoom). The tag holds 2^32/36000 and 2^16/100 steps.
    const Bytes mask = P{}.u8(1).bytes(recordtest::polygonEntry(1, 1000));
    // One hundredth of a degree is 2^32/36000, about 119304.65 steps, so 11930500 gives 100 and
    // 23861000 gives 200. The zoom step is 655.36, so 1970 gives 3. The inputs lie just above the
    // exact multiples, so rounding down yields the same numbers.
    const Bytes blob = recordtest::joined(
        {ContainerBuilder(0x000E0F02).tag(87, P{}.u32(11930500).u32(23861000).u32(1970).u8(0)).tag(68, mask).end().bytes(),
         ContainerBuilder(0x08000110).tag(17, recordtest::plainScript(kCameraScript, 0x0110)).end().bytes()});
    ASSERT_EQ(configure(0x000E0F02, blob), 0);
    const ptzPosition& ptz = plugin->editor().ptzPositionNow();
    EXPECT_EQ(ptz.pan, 100);
    EXPECT_EQ(ptz.tilt, 200);
    EXPECT_EQ(ptz.zoom, 3);
    EXPECT_EQ(plugin->editor().countOfKind(objectKind::kMask), 1);
}

TEST_F(PluginConfiguration, TheOlderFamilyIsTheScriptAlone) {
    // The four bytes are no usable container, yet the call returns 0, and what is read back is a
    // well-formed script configuration.
    EXPECT_EQ(configure(0x08000110, Bytes{1, 2, 3, 4}), 0);
    Bytes out = current();
    // Twelve is the least that the checks below need: four bytes of version, four of tag number
    // and length, and four of end tag.
    ASSERT_GE(out.size(), 12u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0x08, 0x00, 0x01, 0x10}));
    // Version word, the script tag, the end tag.
    EXPECT_EQ(out[4] << 8 | out[5], 17);
    EXPECT_EQ(Bytes(out.end() - 4, out.end()), (Bytes{0, 0, 0, 0}));
    // Too small a buffer: nothing written, the size needed.
    Bytes small(out.size() - 1, 0xEE);
    // One byte short is enough to fail. The call returns -1 but still reports the full length in
    // written, so a caller can allocate that much and try again.
    int written = 0;
    EXPECT_EQ(plugin->getCurrentConfiguration(small.data(), static_cast<int>(small.size()), &written), -1);
    EXPECT_EQ(written, static_cast<int>(out.size()));
}

TEST_F(PluginConfiguration, AHostEffectRecordIsTaken) {
    EffectObjColor red;
    red.set(1, 100, 200, 0, Effect::kObjectColorCode);
    red.setObject(5, 2);
    // setConfigTags receives no length, so the record has to describe its own extent; the zeroed
    // rest of the array follows it.
    std::uint8_t record[128] = {};
    ASSERT_GT(red.encode(record, sizeof record), 0u);
    plugin->setConfigTags(record);
    // 150 lies inside the effect's span from 100 to 200, so the effect is in force when the mask
    // is read.
    plugin->effects().setCurrentTime(150);
    EXPECT_EQ(plugin->effects().alarmEventMask(150), 0x2);
    // A record that does not read changes nothing.
    const std::uint8_t junk[8] = {0x12, 0x34, 0, 2, 0, 0, 0, 0};
    plugin->setConfigTags(junk);
    plugin->setConfigTags(nullptr);
    // Still the one effect from the good record: neither the junk nor the null pointer added or
    // removed any.
    EXPECT_EQ(plugin->effects().ownedCount(), 1u);
}

TEST_F(PluginConfiguration, TheLogWordDumpsEachConfigurationInTurn) {
    testsupport::TemporaryFolder logs;
    auto& registry = plat::win32::testing::registry();
    registry.setString(HKEY_CURRENT_USER, "Software\\Ostrel\\KIV", "KivLogPath", logs.path());
    registry.setDword(HKEY_CURRENT_USER, "Software\\Ostrel\\KIV", "KivLogLevel", 0x2040);
    // A new instance is needed for the log settings just written to take effect.
    fresh();
    const Bytes blob = configuration(0x000E0F02, 1);
    ASSERT_EQ(configure(0x000E0F02, blob), 0);
    const Bytes out = current();
    const std::string base = plugin->logFileName();
    // One counter runs through the different kinds of dump: the input is 0, its modified form 1
    // and the configuration read back 2. An extra configure or current() call before these checks
    // would shift the numbers.
    EXPECT_EQ(testsupport::readFile(base + "-input-0.yra"), std::string(blob.begin(), blob.end()));
    EXPECT_TRUE(std::filesystem::exists(base + "-inputmod-1.yra"));
    EXPECT_EQ(testsupport::readFile(base + "-current-2.yra"), std::string(out.begin(), out.end()));
}

// With bit 31 the end of getCurrentConfiguration is traced with the version
// word and the length written: "alg:" and the hexadecimal word, then "len:".
TEST_F(PluginConfiguration, TheCurrentConfigurationsEndTraceGivesItsVersionAndLength) {
    testsupport::TemporaryFolder logs;
    auto& registry = plat::win32::testing::registry();
    registry.setString(HKEY_CURRENT_USER, "Software\\Ostrel\\KIV", "KivLogPath", logs.path());
    registry.setDword(HKEY_CURRENT_USER, "Software\\Ostrel\\KIV", "KivLogLevel", 0x80000108);
    fresh();
    ASSERT_EQ(configure(0x000E0F02, configuration(0x000E0F02, 1)), 0);
    const Bytes out = current();
    ASSERT_FALSE(out.empty());
    const std::string text = testsupport::readFile(plugin->logFileName());
    // The version word 0x000E0F02 is written without leading zeros and nothing separates it from
    // "len:". The text goes into the regular expression unescaped, which works because it contains
    // no special characters.
    const std::string line = "getCurrentConfiguration alg:E0F02len:" + std::to_string(out.size()) + " end";
    // The source line number is matched by \d+, so edits to the traced source don't break the
    // test, while the anchors demand a complete log line.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"((^|\n)plugin_configuration\.cpp:\d+ )" + line + "\n")))
        << text;
}

}  // namespace
