/*
 * Drives the settings dialog's tab page through real windows, as the strip, the keyboard and the
 * host would. The fixture wires a model to a host dialog, a canvas and a graphic editor; open()
 * picks an algorithm and lets the model create its pages, and the helpers then send the dialog its
 * notifications and refresh commands. The tests compare the strip's titles, the shown page, the
 * model's page slot and the editor's listener, which moves to the page being shown. The dialog
 * lives in the host's window, so destroying the host takes the tabs and their pages along.
 */
#include "common/wizard/dialog/tabs/config_tabs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/foundation/smart_wstring.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "common/wizard/dialog/masks/mask_page.h"
#include "common/wizard/dialog/no_rofo_zones/no_rofo_zones_page.h"
#include "common/wizard/dialog/rofo_zones/rofo_zones_page.h"
#include "common/wizard/dialog/ship_area/ship_area_page.h"
#include "common/wizard/dialog/verify/verify_dialog.h"
#include "common/wizard/dialog/verify_editor/verify_editor.h"
#include "platform/mfc/mfc_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/host_dialog.h"
#include "support/mob_editor.h"
#include "support/setup_windows.h"
#include "support/toolkit_dialog.h"

namespace {

using plat::win32::testing::pumpUntilIdle;
using Titles = std::vector<std::u16string>;

constexpr UINT kHostTemplate = 4813;
constexpr std::uint32_t kAllPages = 0x000E0F02;
constexpr std::uint32_t kShipAndMasks = 0x000E0F01;

// The strip's order for kAllPages. The tests below select by these positions: 0 is the ship area,
// 2 the ROFO zones, 3 verify, 4 the no-ROFO zones and 5 the masks.
const Titles kSix = {u"Ship Area", u"Calibration", u"ROFO zones", u"Verify", u"No-ROFO zones", u"Kiv Masks"};

using EditorSide = testsupport::RecordOwner;

class ConfigTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::loadDataStyle());
        host = testsupport::makeHostDialog(kHostTemplate, 210, 340);
        ASSERT_TRUE(host);
        model.canvas = &canvas;
        model.planes[0] = &editor;
        canvas.setOutputSize(704, 576);
        editor.setOwner(&side);
        ConfigTabs::install(model);
    }
    // The host goes first, while the model, the canvas and the editor its pages refer to still
    // exist; a test may have destroyed its window already, hence the handle check. The queue is
    // emptied before the plain pointers to fixture members are cleared.
    void TearDown() override {
        if (host->m_hWnd != nullptr) host->DestroyWindow();
        host.reset();
        pumpUntilIdle();
        canvas.setPlane(1, nullptr);
        model.planes[0] = nullptr;
        model.canvas = nullptr;
        styleTesting::resetStyle();
    }
    // The algorithm has to be set before createPages(), since it decides which tabs are made. The
    // result is null when the slot is empty or holds another type. It is a borrowed pointer that
    // must not be used after the dialog's window has been destroyed.
    ConfigTabs* open(std::uint32_t algorithm) {
        model.setAlgorithm(algorithm);
        model.parentWindow = host.get();
        model.createPages();
        return dynamic_cast<ConfigTabs*>(model.pages[MainMenuMOB::kConfigTab]);
    }
    static Titles titles(const ConfigTabs& tabs) {
        Titles out;
        for (int i = 0; i < tabs.tabs.GetItemCount(); ++i) out.push_back(tabs.tabs.title(i));
        return out;
    }
    // The model's sub-page names, as the host gets them.
    Titles pageNames() {
        // Counts up until the model answers with an empty name, so the list ends at the first gap.
        // The names are UTF-8 and are widened here to compare directly with titles().
        Titles out;
        for (int i = 0; !model.pageName(i).empty(); ++i) {
            out.push_back(smart_wstring::fromUtf8(model.pageName(i).c_str()).c_str());
        }
        return out;
    }
    void refresh(ConfigTabs& tabs) { tabs.SendMessage(WM_COMMAND, setupmsg::kRefresh, 0); }
    // The notification header carries no tab index, so the dialog can learn the new tab only from
    // the control. That is why the selection is set before the message is sent.
    void tabChanged(ConfigTabs& tabs, int index) {
        tabs.tabs.SetCurSel(index);
        NMHDR header{tabs.tabs.m_hWnd, ConfigTabs::kTabItem, static_cast<UINT>(TCN_SELCHANGE)};
        tabs.SendMessage(WM_NOTIFY, ConfigTabs::kTabItem, reinterpret_cast<LPARAM>(&header));
    }

    // Members are built from the top down and destroyed from the bottom up. The owner keeps the
    // log's address, the model the owner's, and the side the address of the model's record, so
    // each has to stay below what it points to.
    std::vector<std::string> ownerLog;
    testsupport::LoggingOwner owner{&ownerLog};
    MainMenuMOB model{&owner, nullptr, nullptr};
    Canvas canvas{nullptr, nullptr};
    // The editor's owner outlives the editor, which tells it that it goes.
    EditorSide side{&model.record()};
    GraphicEditor editor;
    std::unique_ptr<mui::Dialog> host;
};

TEST_F(ConfigTabsTest, TheAlgorithmDecidesWhichTabsThereAre) {
    struct Case {
        std::uint32_t algorithm;
        Titles titles;
    };
    // Each row pairs an algorithm with the exact strip it must give, order included. The last one
    // leaves a single tab, so the masks page then stands at index 0 instead of 5.
    const Case cases[] = {
        {kAllPages, kSix},
        {kShipAndMasks, {u"Ship Area", u"Kiv Masks"}},
        {0x000E0001, {u"Ship Area", u"Kiv Masks"}},
        {0x00070001, {u"Kiv Masks"}},
    };
    for (const Case& c : cases) {
        ConfigTabs* tabs = open(c.algorithm);
        ASSERT_NE(tabs, nullptr) << std::hex << c.algorithm;
        EXPECT_EQ(titles(*tabs), c.titles) << std::hex << c.algorithm;
        // Rows without a tab are asked too, so present() must also say no where it should: for
        // 0x00070001 it may be true for the masks row alone.
        for (const ConfigTabs::PageRow& row : ConfigTabs::kPages) {
            const bool listed = std::find(c.titles.begin(), c.titles.end(), row.title) != c.titles.end();
            EXPECT_EQ(tabs->present(row.kind), listed) << std::hex << c.algorithm << " " << row.kind;
        }
        EXPECT_EQ(tabs->tabs.GetCurSel(), 0);
        // The host's sub-page names are these tabs, in their order, also
        // once the window is gone.
        EXPECT_EQ(pageNames(), c.titles) << std::hex << c.algorithm;
        // Destroyed inside the loop so that the next algorithm starts from an empty page slot.
        tabs->DestroyWindow();
        EXPECT_EQ(model.pages[MainMenuMOB::kConfigTab], nullptr) << "the model hears of it";
        EXPECT_EQ(pageNames(), c.titles) << std::hex << c.algorithm;
    }
}

TEST_F(ConfigTabsTest, TheFirstTabsPageIsShownAndActive) {
    ConfigTabs* tabs = open(kAllPages);
    auto* ship = dynamic_cast<CManOverboardSettingsDialog*>(tabs->tabs.pageAt(0));
    ASSERT_NE(ship, nullptr);
    // The pointer is kept for the whole test: after switching away and back, currentPage() must be
    // this same object, which shows that a page is hidden and not rebuilt.
    EXPECT_EQ(tabs->currentPage(), ship);
    ASSERT_NE(ship->m_hWnd, nullptr);
    EXPECT_NE(ship->IsWindowVisible(), FALSE);
    EXPECT_EQ(ship->GetParent(), tabs);
    EXPECT_EQ(editor.listener(), ship);
    // Another tab's page takes over the editor; the ship-area tab takes it back.
    tabChanged(*tabs, 5);
    auto* masks = dynamic_cast<InsensitiveAreaDialog*>(tabs->currentPage());
    ASSERT_NE(masks, nullptr);
    EXPECT_EQ(editor.listener(), masks);
    EXPECT_EQ(ship->IsWindowVisible(), FALSE);
    tabChanged(*tabs, 0);
    EXPECT_EQ(tabs->currentPage(), ship);
    EXPECT_EQ(editor.listener(), ship);
}

TEST_F(ConfigTabsTest, TheVerifyTabShowsTheVerifyEditor) {
    // This editor is local and dies before TearDown runs. The dialog is therefore destroyed and
    // the plane slot cleared at the end of the test body, while the editor still exists.
    VerifyEditor verify;
    model.planes[4] = &verify;
    ConfigTabs* tabs = open(kAllPages);
    auto* page = dynamic_cast<ManOverBoardVerifyDialog*>(tabs->tabs.pageAt(3));
    ASSERT_NE(page, nullptr);
    tabChanged(*tabs, 3);
    EXPECT_EQ(tabs->currentPage(), page);
    // Plane 1 of the canvas is the one that changes hands: the verify editor has it while its tab
    // is shown, and the graphic editor gets it back on leaving.
    EXPECT_EQ(canvas.plane(1), &verify);
    EXPECT_EQ(verify.listener(), page);
    tabChanged(*tabs, 0);
    EXPECT_EQ(verify.listener(), nullptr);
    EXPECT_EQ(canvas.plane(1), &editor);
    tabs->DestroyWindow();
    model.planes[4] = nullptr;
}

TEST_F(ConfigTabsTest, RefreshAfterTheAlgorithmChangedRemovesOnlyTheRofoTab) {
    ConfigTabs* tabs = open(kAllPages);
    // A refresh is not the same as opening anew. Opened with this algorithm the dialog would have
    // two tabs, but the refresh takes away just the ROFO zones and leaves five.
    model.setAlgorithm(kShipAndMasks);
    refresh(*tabs);
    EXPECT_EQ(titles(*tabs), (Titles{u"Ship Area", u"Calibration", u"Verify", u"No-ROFO zones", u"Kiv Masks"}));
    EXPECT_FALSE(tabs->present(ConfigTabs::kRofoZones));
    EXPECT_TRUE(tabs->present(ConfigTabs::kCalibration));
    refresh(*tabs);
    EXPECT_EQ(titles(*tabs).size(), 5u) << "a removed tab stays removed";
    // Back to the algorithm with calibration: the tab comes again, last.
    model.setAlgorithm(kAllPages);
    refresh(*tabs);
    EXPECT_EQ(titles(*tabs).back(), u"ROFO zones");
    // The host names and picks the tabs as they now stand.
    EXPECT_EQ(pageNames(), titles(*tabs));
    // The index follows the strip as it is now: the ROFO zones began at 2, were removed, and were
    // appended behind the five remaining tabs, which makes them 5.
    EXPECT_EQ(model.subPageIndex(smart_string::borrow("ROFO zones")), 5);
}

TEST_F(ConfigTabsTest, RefreshWithTheSelectedTabRemovedShowsTheFirstTab) {
    ConfigTabs* tabs = open(kAllPages);
    auto* ship = dynamic_cast<CManOverboardSettingsDialog*>(tabs->tabs.pageAt(0));
    // Selects the ROFO zones, the very tab the refresh is about to remove, so that both the
    // selection and the editor's listener have to move to another page.
    tabChanged(*tabs, 2);
    ASSERT_NE(dynamic_cast<StartAreaDialog*>(tabs->currentPage()), nullptr);
    ASSERT_EQ(editor.listener(), tabs->currentPage());
    model.setAlgorithm(kShipAndMasks);
    refresh(*tabs);
    EXPECT_EQ(tabs->tabs.GetCurSel(), 0);
    EXPECT_EQ(tabs->currentPage(), ship);
    EXPECT_EQ(editor.listener(), ship);
    // The refresh reaches the shown page: a ship area the editor dropped
    // leaves the record.
    model.record().tag89.flag0 = true;
    refresh(*tabs);
    EXPECT_FALSE(model.record().tag89.flag0);
}

TEST_F(ConfigTabsTest, EnterAndEscapeNeverCloseIt) {
    ConfigTabs* tabs = open(kShipAndMasks);
    tabs->SetFocus();
    // The keys are posted and not sent, because a dialog turns Enter and Escape into commands in
    // the message loop, which a sent message would bypass.
    for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        tabs->PostMessage(WM_KEYDOWN, key, 0);
        tabs->PostMessage(WM_KEYUP, key, 0);
        testsupport::pumpThroughObjects();
        EXPECT_NE(tabs->GetSafeHwnd(), nullptr) << key;
        // Visibility is checked besides the handle because ending a modeless dialog the standard
        // way only hides it and leaves the handle valid.
        EXPECT_NE(tabs->IsWindowVisible(), FALSE) << key;
    }
    // Sends the commands that Enter and Escape stand for directly, so the dialog must withstand
    // them also when they come from elsewhere than the keyboard.
    for (const WPARAM command : {IDOK, IDCANCEL}) {
        tabs->SendMessage(WM_COMMAND, command, 0);
        EXPECT_NE(tabs->GetSafeHwnd(), nullptr) << command;
        EXPECT_EQ(model.pages[MainMenuMOB::kConfigTab], tabs) << command;
    }
}

// The first control of a page that takes the focus, outside its header;
// the page itself when it has none.
HWND firstOwnControl(const CConfigDialog& page) {
    const HWND header = page.title != nullptr ? page.title->m_hWnd : nullptr;
    const HWND first = GetNextDlgTabItem(page.m_hWnd, nullptr, FALSE);
    HWND c = first;
    // GetNextDlgTabItem wraps round at the end, so the walk stops on coming back to the first
    // control. The test stands at the bottom so that the first control is examined as well.
    do {
        // Both the header and everything inside it are passed over; without a header the first
        // control found will do.
        if (c != nullptr && c != header && (header == nullptr || !IsChild(header, c))) return c;
        c = GetNextDlgTabItem(page.m_hWnd, c, FALSE);
    } while (c != nullptr && c != first);
    return page.m_hWnd;
}

TEST_F(ConfigTabsTest, EnterAndEscapeInAPageLeaveThePageAndItsHeader) {
    ConfigTabs* tabs = open(kAllPages);
    const Titles shown = titles(*tabs);
    for (int index = 0; index < static_cast<int>(shown.size()); ++index) {
        // The titles are plain ASCII, so narrowing them character by character keeps them readable
        // in the trace.
        SCOPED_TRACE(std::string(shown[index].begin(), shown[index].end()));
        tabChanged(*tabs, index);
        CConfigDialog* page = tabs->currentPage();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->title, nullptr);
        // The raw handles are noted beforehand because IsWindow() can be asked about them even if
        // a key press destroyed the page and its object.
        const HWND window = page->m_hWnd;
        const HWND header = page->title->m_hWnd;
        ASSERT_NE(window, nullptr);
        ASSERT_NE(header, nullptr);
        // As when the operator typed into a control of the page, or pressed
        // the header's help button first.
        for (const HWND focus : {firstOwnControl(*page), GetNextDlgTabItem(header, nullptr, FALSE)}) {
            ASSERT_NE(focus, nullptr);
            for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
                SetFocus(focus);
                PostMessageW(focus, WM_KEYDOWN, key, 0);
                PostMessageW(focus, WM_KEYUP, key, 0);
                testsupport::pumpThroughObjects();
                // Fatal on purpose: the next round would set the focus and post keys to a window
                // that is gone, and the page pointer is used again after the loops.
                ASSERT_NE(IsWindow(window), FALSE) << key;
                ASSERT_NE(IsWindow(header), FALSE) << key;
                EXPECT_NE(IsWindowVisible(window), FALSE) << key;
            }
        }
        EXPECT_EQ(tabs->tabs.pageAt(index), page);
        EXPECT_EQ(tabs->currentPage(), page);
    }
    // Every page is still there to go to and from.
    tabChanged(*tabs, 3);
    EXPECT_NE(dynamic_cast<ManOverBoardVerifyDialog*>(tabs->currentPage()), nullptr);
    tabChanged(*tabs, 0);
    EXPECT_EQ(editor.listener(), tabs->currentPage());
}

TEST_F(ConfigTabsTest, HostNavigationHidesTheStripButPagesStillSwitch) {
    // Set before the pages are created, so the dialog is laid out without its strip from the
    // start. The strip still keeps the tabs and the selection, which is why the checks below go on
    // reading it.
    model.hostNavigates = true;
    ConfigTabs* tabs = open(kAllPages);
    EXPECT_FALSE(tabs->tabs.visible());
    EXPECT_EQ(tabs->tabs.IsWindowVisible(), FALSE);
    auto* ship = tabs->tabs.pageAt(0);
    ASSERT_NE(ship, nullptr);
    // The page fills the dialog without strip.
    RECT placed{};
    ship->GetWindowRect(&placed);
    // Turned into the dialog's client coordinates, where a top of 0 means that no room is kept
    // above the page for the hidden strip.
    tabs->ScreenToClient(&placed);
    EXPECT_EQ(placed.top, 0);
    model.selectPage(4);
    EXPECT_EQ(tabs->tabs.GetCurSel(), 4);
    EXPECT_NE(dynamic_cast<MaskStartAreaDialog*>(tabs->currentPage()), nullptr);
    model.selectPage(0);
    EXPECT_EQ(tabs->tabs.GetCurSel(), 0);
    EXPECT_EQ(tabs->currentPage(), ship);
    // The sub-page message selects as well (sub-page + 1).
    tabs->SendMessage(setupmsg::kSelectSubPage, 2, 0);
    EXPECT_EQ(tabs->tabs.GetCurSel(), 1);
    tabs->SendMessage(setupmsg::kSelectSubPage, 0, 0);
    EXPECT_EQ(tabs->tabs.GetCurSel(), 1) << "0 selects nothing";
}

TEST_F(ConfigTabsTest, TheHostsFirstSubPageRequestAfterOpeningSelectsIt) {
    // As the "Settings" window opens: the pages, then tab 0, which has no
    // window, made current.
    ConfigTabs* tabs = open(kAllPages);
    // Tab 0 and sub-page 0 are what the dialog shows already. The request that follows must still
    // get through to the strip and not be taken as a repetition.
    model.selectTabPage(0, 0);
    ASSERT_EQ(model.currentTab, 0);
    ASSERT_EQ(tabs->tabs.GetCurSel(), 0);
    model.selectPage(3);
    EXPECT_EQ(tabs->tabs.GetCurSel(), 3);
    EXPECT_NE(dynamic_cast<ManOverBoardVerifyDialog*>(tabs->currentPage()), nullptr);
    EXPECT_EQ(model.currentSubPage, 3);
}

TEST_F(ConfigTabsTest, WithoutOwnerNothingHappens) {
    ConfigTabs::install(model);
    // Built directly with a null owner, past the model. There is no delete to match the new, as
    // the object goes with its window at the end.
    auto* tabs = new ConfigTabs(host.get(), nullptr);
    ASSERT_NE(tabs->m_hWnd, nullptr);
    // Both outcomes count as right: no strip window at all, or a strip without tabs.
    EXPECT_EQ(tabs->tabs.m_hWnd == nullptr || tabs->tabs.GetItemCount() == 0, true);
    EXPECT_FALSE(tabs->selectPage(false, true, 0));
    tabs->SendMessage(WM_COMMAND, setupmsg::kRefresh, 0);
    EXPECT_EQ(tabs->currentPage(), nullptr);
    tabs->DestroyWindow();
}

TEST_F(ConfigTabsTest, ReleasingTheOwnerReachesThePages) {
    ConfigTabs* tabs = open(kAllPages);
    CConfigDialog* ship = dynamic_cast<CConfigDialog*>(tabs->tabs.pageAt(0));
    ASSERT_NE(ship, nullptr);
    tabs->releaseOwner();
    EXPECT_EQ(tabs->owner(), nullptr);
    EXPECT_EQ(ship->owner(), nullptr);
    EXPECT_FALSE(tabs->selectPage(false, true, 0));
    // The window going no longer tells the model.
    model.pages[MainMenuMOB::kConfigTab] = tabs;
    tabs->DestroyWindow();
    // The slot was filled by hand just before, so finding it untouched proves that the dialog no
    // longer reaches the model. The pointer is stale by now and is only compared, then cleared.
    EXPECT_EQ(model.pages[MainMenuMOB::kConfigTab], tabs);
    model.pages[MainMenuMOB::kConfigTab] = nullptr;
}

TEST_F(ConfigTabsTest, ItGoesWithItsParentAndTakesItsPagesAlong) {
    // The host is counted here and again at the end, since the fixture keeps its object although
    // its window is destroyed. Any difference would thus come from the tabs or their pages.
    const int before = plat::mfc::testing::liveCWndCount();
    ConfigTabs* tabs = open(kAllPages);
    ASSERT_NE(tabs, nullptr);
    EXPECT_GT(plat::mfc::testing::liveCWndCount(), before);
    host->DestroyWindow();
    // Work queued by the destruction has to run before the objects are counted.
    pumpUntilIdle();
    EXPECT_EQ(model.pages[MainMenuMOB::kConfigTab], nullptr);
    EXPECT_EQ(editor.listener(), nullptr) << "the page withdrew from the editor";
    EXPECT_EQ(plat::mfc::testing::liveCWndCount(), before);
    model.parentWindow = nullptr;
}

}  // namespace
