/*
 * Checks the functions a host calls to list, name, create and destroy the plug-in, and the
 * defaults of the interface class. The lookups keep state between calls: a served id is remembered
 * and shown again by a lookup with id zero. Creation stores the install folder and leaves its
 * language in the application's locale name, where it stays after the instance has gone. Tests
 * that compare names clear the translations first, because the catalogue is shared by the whole
 * process.
 */
#include "gunwale_ui/entry/entry_points.h"

#include <gtest/gtest.h>

#include <string>

#include "common/foundation/install_folder.h"
#include "common/ui/translation/translation_catalogue.h"
#include "gunwale_ui/entry/application.h"

namespace {

std::u16string nameOf(const PluginDescription* table) {
    // Gives a null name a printable text, since a string must not be built from a null pointer.
    return table[0].name != nullptr ? std::u16string(table[0].name) : std::u16string(u"(null)");
}

TEST(EntryPoints, TheAlgorithmListEndsWithZero) {
    const std::uint32_t* ids = getSupportedAlgorithms();
    EXPECT_EQ(ids[0], 0x000E0F02u);
    EXPECT_EQ(ids[1], 0x000E0F01u);
    EXPECT_EQ(ids[2], 0u);
    // Both calls give the same array, not a fresh copy.
    EXPECT_EQ(getSupportedAlgorithms(), ids);
}

TEST(EntryPoints, PluginNamesMatchIdsWithTheSecondByteMasked) {
    clearTranslations();
    // With the second byte masked, 0x000E1202 and 0x000E0F02 both become 0x000E0002 and match.
    // 0x000F0F02 differs in the third byte, 0x010E0F02 in the top one and 0x000E0F03 in the
    // lowest, so they are refused.
    struct Case {
        unsigned id;
        bool served;
    } cases[] = {
        {0x000E0F02, true}, {0x000E1202, true}, {0x000E0F01, true}, {0x000EFF01, true},
        {0x000F0F02, false}, {0x010E0F02, false}, {0x000E0F03, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const PluginDescription* table = getSupportedPlugins(c.id);
        if (!c.served) {
            EXPECT_EQ(table, nullptr);
            continue;
        }
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(nameOf(table), u"Man overboard");
        // The entry carries the id that was asked for, not the listed one it matched.
        EXPECT_EQ(table[0].id, c.id);
        EXPECT_EQ(table[1].name, nullptr);
        EXPECT_EQ(table[1].id, 0u);
    }
}

TEST(EntryPoints, AnUnservedIdLeavesTheTableAsItWas) {
    const PluginDescription* table = getSupportedPlugins(0x000E1202);
    ASSERT_NE(table, nullptr);
    // This id fails on its third byte, and the refusal must not write it into the entry handed out
    // before.
    EXPECT_EQ(getSupportedPlugins(0x00120F02), nullptr);
    EXPECT_EQ(table[0].id, 0x000E1202u);
}

TEST(EntryPoints, IdZeroGivesTheEditorNameAndKeepsTheLastId) {
    clearTranslations();
    ASSERT_TRUE(readTranslationFile(GUNWALE_TEST_DATA_DIR "/names.ts"));
    const PluginDescription* table = getSupportedPlugins(0x000E1202);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(nameOf(table), u"Mann über Bord");
    // Only the name changes here; the entry keeps 0x000E1202 from the call above.
    table = getSupportedPlugins(0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(nameOf(table), u"MOB-Editor");
    EXPECT_EQ(table[0].id, 0x000E1202u);
    EXPECT_EQ(table[1].name, nullptr);
    // The name is the table's own: it survives the catalogue.
    clearTranslations();
    EXPECT_EQ(nameOf(table), u"MOB-Editor");
}

TEST(EntryPoints, CreationStoresTheInstallFolderWithoutOneTrailingBackslash) {
    // One trailing backslash goes and no more: of two, one stays, and a lone one leaves an empty
    // text. A null folder counts as empty.
    struct Case {
        const char* folder;
        const char* stored;
    } cases[] = {
        {"C:\\x\\", "C:\\x"}, {"C:\\x\\\\", "C:\\x\\"}, {"C:\\x", "C:\\x"}, {"\\", ""}, {"", ""}, {nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        KivUiPluginBase* plugin = createUiPlugin(c.folder, "de", nullptr, nullptr);
        EXPECT_STREQ(installFolder().c_str(), c.stored);
        EXPECT_NE(plugin, nullptr);
        destroyUiPlugin(plugin);
    }
}

TEST(EntryPoints, CreationHandsTheLanguageToTheApplication) {
    KivUiPluginBase* plugin = createUiPluginV2("/opt/x", "fr-FR", nullptr, nullptr, nullptr);
    destroyUiPlugin(plugin);
    EXPECT_STREQ(application().localeName().c_str(), "fr-FR");
    // A null language resets the name to empty instead of keeping the one from the call before.
    plugin = createUiPluginV2("/opt/x", nullptr, nullptr, nullptr, nullptr);
    destroyUiPlugin(plugin);
    EXPECT_STREQ(application().localeName().c_str(), "");
}

// The interface's own operations.
class BarePlugin : public KivUiPluginBase {
public:
    void setDisplay(HWND, Gdiplus::Image*, const Gdiplus::Rect*) override {}
    void handleMessage(unsigned, WPARAM, LPARAM) override {}
    void setMode(int, unsigned) override {}
    int configure(int, const unsigned char*, int) override { return 0; }
    int getCurrentConfiguration(unsigned char*, int, int*) override { return 0; }
    void setConfigTags(const unsigned char*) override {}
    void setConfigTagCallback(ConfigTagCallback, void*) override {}
    void setAlarmCallback(AlarmCallback, void*) override {}
};

TEST(KivUiPluginBase, GivesEmptyOptionsRefusesSettingsAndReportsTheConfigurationSize) {
    BarePlugin plugin;
    KivUiPluginBase& base = plugin;
    // Filled beforehand, so that an empty answer shows as a written terminator and an untouched
    // buffer as the old letter.
    char out[4] = {'x', 'y', 'z', 0};
    EXPECT_EQ(base.getOption("anything", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    out[0] = 'x';
    EXPECT_EQ(base.getOption("anything", out, 0), 0);
    EXPECT_EQ(out[0], 'x');  // no room, no terminator
    EXPECT_EQ(base.getOption("anything", nullptr, 8), 0);
    EXPECT_EQ(base.setOption("pause", "1"), -1);
    EXPECT_EQ(base.getConfigurationSize(), 6152u);
    base.setBackground(nullptr, nullptr);
    base.processKivData(0, nullptr, 0, nullptr);
    KivUiPluginBase* heap = new BarePlugin;
    destroyUiPlugin(heap);
    destroyUiPlugin(nullptr);
}

}  // namespace
