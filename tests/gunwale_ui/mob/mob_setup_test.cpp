#include "gunwale_ui/mob/mob_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/foundation/show_message_box.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "common/share/vcd/config/config_record_blobs.h"
#include "common/wizard/dialog/ship_area/ship_area_page.h"
#include "common/wizard/dialog/tabs/config_tabs.h"
#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "gunwale_ui/mob/mob_plugin.h"
#include "gunwale_ui/popup/popup.h"
#include "platform/win32/base/message_box_testing.h"
#include "platform/win32/base/registry_testing.h"
#include "support/drawing.h"
#include "support/host/host_panel.h"
#include "support/host/plugin_host.h"
#include "support/plugin_process.h"
#include "support/setup_windows.h"

namespace {

using recordtest::Bytes;
using recordtest::ContainerBuilder;

void repaint(void*, const Gdiplus::Rect*) {}

// The instance with the set-up model of its own, over the shipped install
// folder.
class MobSetup : public testsupport::PluginProcessTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PluginProcessTest::SetUp());
        plugin = std::make_unique<MOB::Plugin>(GUNWALE_SOURCE_DIR "/data", "en", repaint, nullptr, nullptr);
    }
    void TearDown() override {
        plugin.reset();
        PluginProcessTest::TearDown();
    }
    std::string answer(const char* key) {
        char out[512] = {};
        const int r = plugin->getOption(key, out, sizeof out);
        return r > 0 ? std::string(out, strnlen(out, sizeof out)) : std::string();
    }
    MainMenuMOB& model() { return plugin->setup().model(); }

    std::unique_ptr<MOB::Plugin> plugin;
};

const std::string kCameraScript =
    "//@Task T:1 V:0 I:1 \"From the camera\" {\n//[1.b=1;]\nexternal Event #1 := Appeared;\n//@}\n";

Bytes cameraConfiguration() {
    return recordtest::joined(
        {ContainerBuilder(0x000E0F02).tag(75, {0x02, 0xC0, 0x02, 0x40}).tag(37, {1}).end().bytes(),
         ContainerBuilder(0x08000110).tag(17, recordtest::plainScript(kCameraScript, 0x0110)).end().bytes()});
}

TEST_F(MobSetup, TheInstanceStartsWithItsOwnModel) {
    EXPECT_EQ(model().record().version, 0x00070001u);
    EXPECT_EQ(model().canvas, &plugin->canvas());
    EXPECT_EQ(model().overlayPlane, &plugin->display());
    auto* verify = dynamic_cast<VerifyEditor*>(model().planes[VerifyEditor::kPlane]);
    ASSERT_NE(verify, nullptr) << "the verify page's plane";
    EXPECT_EQ(verify->rule(), nullptr) << "made when the page is first shown";
    EXPECT_EQ(model().logStream(), plugin->log());
    EXPECT_EQ(model().logFlags(), plugin->logFlags());
    // Not a man-overboard algorithm yet: the masks page is the only tab.
    EXPECT_EQ(answer("subpagenames"), "Kiv Masks");
}

TEST_F(MobSetup, ConfigureReachesTheModelAndRefreshesItsPages) {
    std::vector<std::string> log;
    testsupport::LoggingWindow tabs(&log, "tabs");
    ASSERT_TRUE(tabs.make());
    model().pages[2] = &tabs;
    const Bytes blob = cameraConfiguration();
    ASSERT_EQ(plugin->configure(0x000E0F02, blob.data(), static_cast<int>(blob.size())), 0);
    testsupport::pumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"tabs: cmd 8065"}));
    model().pages[2] = nullptr;
    EXPECT_EQ(model().record().version, 0x000E0F02u);
    // What the camera sent stays in the model's record; the search modes
    // are the tasks of the algorithm's default script.
    EXPECT_NE(std::strstr(model().record().script.text(), "From the camera"), nullptr);
    Bytes out(model().record().configurationSize() + 16, 0);
    out.resize(model().record().getConfiguration(out.data(), static_cast<std::uint32_t>(out.size())));
    EXPECT_EQ(out, blob);
    EXPECT_EQ(answer("searchMode"), "Man overboard");
    EXPECT_EQ(answer("subpagenames"), "Ship Area|Calibration|ROFO zones|Verify|No-ROFO zones|Kiv Masks");
}

TEST_F(MobSetup, OptionsReachTheModel) {
    const Bytes blob = cameraConfiguration();
    ASSERT_EQ(plugin->configure(0x000E0F02, blob.data(), static_cast<int>(blob.size())), 0);
    struct Case {
        const char* key;
        const char* value;
        int tabState, subPage;
    } cases[] = {
        {"subpage", "Verify", 2, 3},
        {"subpage", "verify", 2, 3},
        {"subpageid", "4", 2, 4},
        {"tabid", "3", 3, 4},
        {"tabid", "7", 1, 4},
        {"tabpage", "", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        EXPECT_EQ(plugin->setOption(c.key, c.value), 0);
        EXPECT_EQ(model().tabState, c.tabState);
        EXPECT_EQ(model().currentSubPage, c.subPage);
    }
    EXPECT_EQ(answer("subpage"), "Ship Area");
    EXPECT_EQ(plugin->setOption("imageUrl", "/tmp/ship.png"), 0);
    EXPECT_STREQ(model().imageUrl().c_str(), "/tmp/ship.png");
    EXPECT_EQ(plugin->setOption("popupPosition", "10|20|2"), 0);
    plugin->setup().showSettings();
    EXPECT_EQ(model().x, 10);
    EXPECT_EQ(model().y, 20);
    EXPECT_EQ(model().placement, 2);
    // The "Settings" window is the library's popup, with the page host.
    ASSERT_NE(model().popup, nullptr);
    EXPECT_NE(model().popup->content(), nullptr);
    model().closeSettings();
    EXPECT_EQ(model().popup, nullptr);
}

// The instance checks the model's set-up from the start and again after a
// configuration: a ship area on the right allows 2D processing.
TEST_F(MobSetup, TheSetUpIsVerifiedAfterEachConfiguration) {
    EXPECT_EQ(plugin->sceneVerify().state(), -1);
    ConfigDataBase camera;
    const Bytes plain = cameraConfiguration();
    ASSERT_TRUE(camera.setSplitConfiguration(plain.data(), static_cast<std::uint32_t>(plain.size())));
    ASSERT_TRUE(camera.load());
    camera.tag89.flag0 = true;
    camera.tag89.pointCountMinus3 = 1;
    camera.tag89.points[0] = {16384, 0}, camera.tag89.points[1] = {32768, 0};
    camera.tag89.points[2] = {32768, 32768}, camera.tag89.points[3] = {16384, 32768};
    camera.setTagPresent(89, true);
    ASSERT_TRUE(camera.store());
    Bytes blob(camera.configurationSize(), 0);
    blob.resize(camera.getConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size())));
    ASSERT_EQ(plugin->configure(0x000E0F02, blob.data(), static_cast<int>(blob.size())), 0);
    EXPECT_EQ(plugin->sceneVerify().state(), 3);
}

}  // namespace

// Configuration mode over a view window of this program: the set-up
// window, the editor plane and the keyboard hook come and go with the
// editor bits.
class ConfigurationMode : public MobSetup {
protected:
    void SetUp() override {
        MobSetup::SetUp();
        const Bytes blob = cameraConfiguration();
        ASSERT_EQ(plugin->configure(0x000E0F02, blob.data(), static_cast<int>(blob.size())), 0);
    }
    void TearDown() override {
        plugin.reset();
        view.reset();
        pluginhost::HostView::pumpUntilIdle();
        MobSetup::TearDown();
    }
    void showView() {
        view = std::make_unique<pluginhost::HostView>(704, 576, 704, 576);
        plugin->setDisplay(view->window(), &view->image(), &view->imageRect());
    }
    ConfigTabs* tabs() { return dynamic_cast<ConfigTabs*>(model().pages[MainMenuMOB::kConfigTab]); }
    bool editorShown() { return plugin->canvas().plane(1) == &plugin->editor(); }
    bool hooked() { return application().keyboardHookInstalled(); }

    std::unique_ptr<pluginhost::HostView> view;
};

TEST_F(ConfigurationMode, TheEditorBitsOpenAndCloseTheSetUp) {
    showView();
    plugin->setMode(0, 0xFF55);
    ASSERT_TRUE(plugin->setup().settingsOpen());
    ASSERT_NE(tabs(), nullptr);
    EXPECT_TRUE(tabs()->present(ConfigTabs::kShipArea));
    EXPECT_TRUE(editorShown());
    EXPECT_TRUE(hooked());
    // The editor bits become 0x1A00, with 0x100 for a version of task scripts.
    EXPECT_EQ(plugin->modeFlags(), 0x1B55u);
    // The pages edit the record the instance hands out.
    auto* ship = dynamic_cast<CManOverboardSettingsDialog*>(tabs()->tabs.pageAt(0));
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->attachedEditor(), &plugin->editor());
    ship->onLeft();
    std::vector<unsigned char> out(1 << 16);
    int written = 0;
    ASSERT_NE(plugin->getCurrentConfiguration(out.data(), static_cast<int>(out.size()), &written), -1);
    ConfigDataBase back;
    ASSERT_TRUE(back.setSplitConfiguration(out.data(), static_cast<std::uint32_t>(written)));
    ASSERT_TRUE(back.loadIfNeeded());
    EXPECT_TRUE(back.tag89.flag0);
    EXPECT_EQ(back.tag89.pointCountMinus3, 1);
    EXPECT_EQ(back.tag89.points[2].x, 0x4000);
    EXPECT_EQ(back.tag89.points[2].y, 0x8000);
    // Viewing again: the window, the hook and the editor go.
    plugin->setMode(0, 0x55);
    EXPECT_FALSE(plugin->setup().settingsOpen());
    EXPECT_EQ(tabs(), nullptr);
    EXPECT_FALSE(editorShown());
    EXPECT_FALSE(hooked());
    EXPECT_EQ(plugin->modeFlags(), 0x55u);
}

// Two views: the one hook of the process stays while either instance is in
// configuration mode.
TEST_F(ConfigurationMode, TheHookStaysWhileAnyInstanceIsInConfigurationMode) {
    showView();
    plugin->setMode(0, 0xFF55);
    ASSERT_TRUE(hooked());
    auto other = std::make_unique<MOB::Plugin>(GUNWALE_SOURCE_DIR "/data", "en", repaint, nullptr, nullptr);
    other->setMode(0, 0x15);
    EXPECT_TRUE(hooked()) << "an instance that never entered configuration mode";
    other->setMode(0, 0xFF15);
    plugin->setMode(0, 0x55);
    EXPECT_TRUE(hooked()) << "the other instance is still configuring";
    plugin->setMode(0, 0xFF55);
    other.reset();
    EXPECT_TRUE(hooked()) << "an instance that ended while configuring";
    plugin->setMode(0, 0x55);
    EXPECT_FALSE(hooked());
    // Ending in configuration mode lets the hook go with the last instance.
    plugin->setMode(0, 0xFF55);
    ASSERT_TRUE(hooked());
    plugin.reset();
    EXPECT_FALSE(hooked());
}

TEST_F(ConfigurationMode, WithoutAnOpenModelOnlyTheLowByteCounts) {
    showView();
    model().setPageStateNormal();
    plugin->setMode(0, 0xFF00);
    EXPECT_EQ(plugin->modeFlags(), 0u);
    EXPECT_FALSE(plugin->setup().settingsOpen());
    EXPECT_FALSE(editorShown());
    EXPECT_FALSE(hooked());
}

TEST_F(ConfigurationMode, WithoutAViewWindowTheSetUpWaitsForOne) {
    // A host effect shown while the set-up waits.
    EffectObjColor red;
    red.set(1, 100, 200, 0, Effect::kObjectColorCode);
    red.setObject(5, 2);
    std::uint8_t effect[128] = {};
    ASSERT_GT(red.encode(effect, sizeof effect), 0u);
    plugin->setMode(0, 0xFF55);
    plugin->setConfigTags(effect);
    EXPECT_TRUE(plugin->setupPending());
    EXPECT_FALSE(plugin->setup().settingsOpen());
    EXPECT_TRUE(editorShown());
    // The record changed meanwhile; the set-up opening takes it in and
    // checks it.
    ShipArea& area = model().record().tag89;
    area.flag0 = true;
    area.pointCountMinus3 = 1;
    area.points[0] = {16384, 0}, area.points[1] = {32768, 0};
    area.points[2] = {32768, 32768}, area.points[3] = {16384, 32768};
    model().record().setTagPresent(89, true);
    EXPECT_EQ(plugin->sceneVerify().state(), -1);
    ASSERT_EQ(plugin->effects().ownedCount(), 1u);
    showView();
    EXPECT_FALSE(plugin->setupPending());
    EXPECT_TRUE(plugin->setup().settingsOpen());
    EXPECT_NE(tabs(), nullptr);
    EXPECT_EQ(plugin->sceneVerify().state(), 3);
    // The record the window edits is the one the rule engine runs, afresh.
    EXPECT_EQ(plugin->effects().ownedCount(), 0u);
    // A later view window opens nothing more and keeps the effects.
    plugin->setConfigTags(effect);
    showView();
    EXPECT_EQ(plugin->effects().ownedCount(), 1u);
}

TEST_F(ConfigurationMode, ClosingTheWindowAndOpeningItAgainWorks) {
    showView();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        plugin->setMode(0, 0xFF55);
        ASSERT_TRUE(plugin->setup().settingsOpen());
        ASSERT_NE(tabs(), nullptr);
        auto* ship = dynamic_cast<CManOverboardSettingsDialog*>(tabs()->tabs.pageAt(0));
        ASSERT_NE(ship, nullptr);
        EXPECT_EQ(plugin->editor().listener(), ship);
        // The operator closes the window with its close box.
        auto* popup = dynamic_cast<Popup*>(model().popup);
        ASSERT_NE(popup, nullptr);
        popup->SendMessage(WM_CLOSE, 0, 0);
        pluginhost::HostView::pumpUntilIdle();
        EXPECT_FALSE(plugin->setup().settingsOpen());
        EXPECT_EQ(tabs(), nullptr);
        EXPECT_EQ(plugin->editor().listener(), nullptr);
    }
}

// Once the window is gone, the view no longer draws with the tool of the
// page that was shown: a click must not start a ship area or a zone.
TEST_F(ConfigurationMode, ClosingTheWindowLeavesNoPageToolInTheView) {
    showView();
    const struct {
        const char* how;
        int tab;  // the page shown when the window closes
        bool closeBox;
    } cases[] = {
        {"close box on the ship area", 0, true},
        {"close box on the ROFO zones", 2, true},
        {"closed by the host on the ship area", 0, false},
        {"closed by the host on the No-ROFO zones", 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        plugin->setMode(0, 0xFF55);
        ASSERT_TRUE(plugin->setup().settingsOpen());
        ASSERT_NE(tabs(), nullptr);
        ASSERT_TRUE(tabs()->selectPage(false, true, c.tab));
        pluginhost::HostView::pumpUntilIdle();
        // An outline begun on the zone pages ends with the window.
        GraphicEditor& editor = plugin->editor();
        if (c.tab != 0) {
            for (const Gdiplus::PointF p : {Gdiplus::PointF(100, 300), Gdiplus::PointF(300, 300)}) {
                (void)editor.onMessage(WM_MOUSEMOVE, 0, 0, p);
                (void)editor.onMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0, p);
                (void)editor.onMessage(WM_LBUTTONUP, 0, 0, p);
            }
            ASSERT_EQ(editor.state(), GraphicEditorBase::kDrawing);
        }
        if (c.closeBox) {
            auto* popup = dynamic_cast<Popup*>(model().popup);
            ASSERT_NE(popup, nullptr);
            popup->SendMessage(WM_CLOSE, 0, 0);
        } else {
            model().closeSettings();
        }
        pluginhost::HostView::pumpUntilIdle();
        ASSERT_FALSE(plugin->setup().settingsOpen());
        for (const std::uint32_t bit : {kindBit::kShipArea, kindBit::kRofoZone, kindBit::kNoRofoZone})
            EXPECT_FALSE(editor.hasToolBit(bit)) << std::hex << bit;
        EXPECT_EQ(editor.state(), GraphicEditorBase::kIdle);
        plugin->setMode(0, 0x55);
    }
}

// Leaving the set-up gives the view the graphic editor back, where the
// view shows the set-up; an instance that views again shows no editor,
// whatever set-up option the host sends it afterwards.
TEST_F(ConfigurationMode, AnInstanceThatViewsAgainKeepsTheEditorOutOfItsView) {
    showView();
    plugin->setMode(0, 0xFF55);
    ASSERT_NE(tabs(), nullptr);
    ASSERT_TRUE(tabs()->selectPage(false, true, 3));
    ASSERT_EQ(plugin->canvas().plane(1), model().planes[VerifyEditor::kPlane]);
    ASSERT_EQ(plugin->setOption("applyOnClose", "true"), 0);
    EXPECT_TRUE(editorShown()) << "configuring: the verify editor makes way for the graphic editor";
    const struct {
        const char* key;
        const char* value;
    } options[] = {{"applyOnClose", "true"}, {"tabpage", "1"}, {"tabid", "2"}, {"subpage", "Verify"},
                   {"subpageid", "3"}};
    for (const auto& o : options) {
        SCOPED_TRACE(o.key);
        plugin->setMode(0, 0xFF55);
        ASSERT_TRUE(editorShown());
        plugin->setMode(0, 0x55);
        ASSERT_FALSE(editorShown());
        EXPECT_EQ(plugin->setOption(o.key, o.value), 0);
        EXPECT_FALSE(editorShown());
    }
}

// The host asks which page is shown: the answer follows the operator's
// picks on the tab strip as well as the host's own requests.
TEST_F(ConfigurationMode, TheHostLearnsThePageTheOperatorPicked) {
    showView();
    plugin->setMode(0, 0xFF55);
    ASSERT_NE(tabs(), nullptr);
    const auto pick = [&](int tab) {
        tabs()->tabs.SetCurSel(tab);
        NMHDR header{tabs()->tabs.m_hWnd, ConfigTabs::kTabItem, static_cast<UINT>(TCN_SELCHANGE)};
        tabs()->SendMessage(WM_NOTIFY, ConfigTabs::kTabItem, reinterpret_cast<LPARAM>(&header));
    };
    const struct {
        const char* step;
        int tab;             // picked by the operator, or -1: an option of the host
        const char* option;  // "subpage" or "subpageid"
        const char* value;
        const char* id;
        const char* name;
    } steps[] = {
        {"the operator picks Verify", 3, nullptr, nullptr, "3", "Verify"},
        {"the host asks for Calibration", -1, "subpage", "Calibration", "1", "Calibration"},
        {"the operator picks the masks", 5, nullptr, nullptr, "5", "Kiv Masks"},
        {"the host asks for a page that is none", -1, "subpageid", "99", "5", "Kiv Masks"},
        {"the host asks for the ROFO zones", -1, "subpageid", "2", "2", "ROFO zones"},
        {"the operator goes back to the ship area", 0, nullptr, nullptr, "0", "Ship Area"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (s.tab >= 0)
            pick(s.tab);
        else
            ASSERT_EQ(plugin->setOption(s.option, s.value), 0);
        pluginhost::HostView::pumpUntilIdle();
        ASSERT_NE(tabs()->currentPage(), nullptr);
        EXPECT_EQ(tabs()->currentPage(), tabs()->tabs.pageAt(std::atoi(s.id)));
        EXPECT_EQ(answer("subpageid"), s.id);
        EXPECT_EQ(answer("subpage"), s.name);
    }
}

// Each change of the configuration checks the ship area again; the
// editor's ship area shows the outcome: filled when it allows 2D
// processing, only outlined when not.
TEST_F(ConfigurationMode, TheShipAreaShowsWhetherTheCheckAllowsIt) {
    showView();
    plugin->setMode(0, 0xFF55);
    ASSERT_TRUE(editorShown());
    const KIVConfigPoint rightHalf[4] = {{16384, 0}, {32768, 0}, {32768, 32768}, {16384, 32768}};
    const KIVConfigPoint centre[4] = {{12288, 12288}, {20480, 12288}, {20480, 20480}, {12288, 20480}};
    struct Case {
        const char* name;
        const KIVConfigPoint* corners;
        // Whether the editor rebuilds its ship area from the record.
        bool rebuilt;
        std::int32_t state;
        // A view pixel inside the editor's polygon, away from its outline.
        int x, y;
    } cases[] = {
        {"right_half", rightHalf, true, 3, 528, 100},
        {"centre", centre, true, -1, 352, 288},
        // The record changes under the centre's object: its look follows.
        {"right_half_unrebuilt", rightHalf, false, 3, 352, 288},
        {"centre_unrebuilt", centre, false, -1, 352, 288},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigData& record = model().record();
        record.tag89.flag0 = true;
        record.tag89.pointCountMinus3 = 1;
        std::copy(c.corners, c.corners + 4, record.tag89.points);
        record.setTagPresent(89, true);
        if (c.rebuilt) {
            ASSERT_TRUE(plugin->setup().rebuildEditorObjects());
        }
        ASSERT_TRUE(plugin->updateLocalConfiguration(true));
        EXPECT_EQ(plugin->sceneVerify().state(), c.state);

        plugin->canvas().invalidateAll();
        plugin->canvas().redraw(true);
        Gdiplus::Image& shown = view->image();
        testsupport::keepDrawing(shown, "mob_setup", c.name);
        auto* bitmap = dynamic_cast<Gdiplus::Bitmap*>(&shown);
        ASSERT_NE(bitmap, nullptr);
        Gdiplus::Color inside;
        Gdiplus::Color outside;
        ASSERT_EQ(bitmap->GetPixel(c.x, c.y, &inside), Gdiplus::Ok);
        ASSERT_EQ(bitmap->GetPixel(100, 100, &outside), Gdiplus::Ok);
        EXPECT_EQ(inside.GetAlpha() != 0, c.state == 3) << std::hex << inside.GetValue();
        EXPECT_EQ(outside.GetAlpha(), 0);
    }
}

TEST_F(ConfigurationMode, AtEditorStateTwoTheEditorPlaneStaysAsItIs) {
    showView();
    GraphicPlane* other = model().planes[VerifyEditor::kPlane];
    GraphicPlane* editor = &plugin->editor();
    ASSERT_NE(other, nullptr);
    struct Case {
        int state;
        unsigned flags;
        GraphicPlane* plane;
    } cases[] = {
        {2, 0xE755, other}, {2, 0x0055, nullptr}, {0, 0xE755, editor}, {1, 0xE755, editor}, {3, 0xE755, editor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " flags " << std::hex << c.flags);
        model().editorState = c.state;
        plugin->canvas().setPlane(1, other);
        plugin->setMode(0, c.flags);
        EXPECT_EQ(plugin->canvas().plane(1), c.plane);
    }
    model().editorState = 0;
}

TEST_F(ConfigurationMode, TheSecondEditorModeKeepsOnlyItsOwnBits) {
    showView();
    plugin->setMode(0, 0xE755);
    EXPECT_EQ(plugin->modeFlags(), 0x0355u);
    EXPECT_FALSE(plugin->setup().settingsOpen());
    EXPECT_TRUE(editorShown());
    EXPECT_FALSE(hooked());
}

// The set-up model owns the editor: an edit in the view is taken into the
// record and the set-up window (here the host's panel) hears that the
// configuration changed; a deletion also refreshes the pages.
TEST_F(ConfigurationMode, TheSetUpHearsOfTheEditorsChanges) {
    // The editor's fields are compiled into the script.
    const bool installed = installSyntaxChecker();
    showView();
    plugin->setMode(0, 0xFF55);
    pluginhost::HostPanel panel(view->window(), 360, 0);
    EXPECT_FALSE(answer("subpagenames").empty());
    ASSERT_EQ(plugin->setOption("propertyPanel", panel.optionValue().c_str()), 0);
    pluginhost::HostView::pumpUntilIdle();
    std::vector<std::string> log;
    testsupport::LoggingWindow page(&log, "page");
    ASSERT_TRUE(page.make());
    model().pages[0] = &page;
    const auto configurationChanges = [&] {
        int n = 0;
        for (const auto& m : panel.received(pluginhost::HostPanel::kChangedMessage)) n += m.wParam == 0 ? 1 : 0;
        return n;
    };
    GraphicEditor& editor = plugin->editor();
    editor.clearHoverObject(nullptr);

    panel.clear();
    ASSERT_NE(editor.createField(), nullptr);
    testsupport::pumpMessages();
    EXPECT_EQ(configurationChanges(), 1) << "a new field";
    EXPECT_NE(plugin->record().script.findGeometry(1, objectKind::kField), nullptr) << plugin->record().script.text();

    ASSERT_TRUE(editor.selectObject(objectKind::kField, 1));
    panel.clear();
    log.clear();
    editor.deleteSelectedTask();
    testsupport::pumpMessages();
    EXPECT_EQ(editor.findObjectByKind(objectKind::kField, 1), nullptr);
    EXPECT_EQ(plugin->record().script.findGeometry(1, objectKind::kField), nullptr) << plugin->record().script.text();
    EXPECT_EQ(configurationChanges(), 1) << "a deletion";
    EXPECT_GT(std::count(log.begin(), log.end(), "page: cmd 8065"), 0);
    model().pages[0] = nullptr;
    if (installed) (void)uninstallSyntaxChecker();
}

// A page's box still open when the host closes the set-up window counts as
// cancelled: the page that asked is gone with the window and must not go on.
TEST_F(ConfigurationMode, ABoxStillOpenWhenTheHostClosesTheSetUpCountsAsCancelled) {
    struct Case {
        const char* what;
        void (*host)(MOB::Plugin&);
        int answer;
    };
    const Case cases[] = {
        {"configuration mode ends", [](MOB::Plugin& p) { p.setMode(0, 0x55); }, 0},
        {"the panel option without a value", [](MOB::Plugin& p) { (void)p.setOption("propertyPanel", nullptr); }, 0},
        {"the set-up stays", [](MOB::Plugin& p) { p.setMode(0, 0xFF55); }, IDOK},
    };
    showView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plugin->setMode(0, 0xFF55);
        pluginhost::HostView::pumpUntilIdle();
        ASSERT_TRUE(plugin->setup().settingsOpen());
        plat::win32::testing::ScopedMessageBoxResponder responder([&](const plat::win32::MessageBoxRequest&) {
            c.host(*plugin);
            return IDOK;
        });
        EXPECT_EQ(showMessageBox(nullptr, smart_wstring::fromUtf8("Note"), smart_wstring(), MB_OK), c.answer);
    }
}
