/*
 * Drives the base menu model through a small subclass and compares what it sends to its owner,
 * popup and pages as ordered lines of text. The model, the owner and the page windows append to
 * one shared log; take() dispatches waiting messages and empties it, so a comparison covers just
 * the steps since the last take(). Many tests set public fields such as currentTab, pages or
 * isClosing directly, to reach a state without going through the opening sequence. Planes, windows
 * and clocks made inside a test live on its stack, while the model and the canvas belong to the
 * fixture.
 */
#include "common/wizard/dialog/menu/main_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/foundation/smart_wstring.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "common/ui/style/style.h"
#include "platform/win32/win32.h"
#include "support/plain_window.h"
#include "support/setup_windows.h"

namespace {

using testsupport::LoggingOwner;
using testsupport::LoggingWindow;
using testsupport::pumpMessages;

// Adds nothing to its base: the tests compare the addresses of its objects.
class Plane : public GraphicPlane {};

// The smallest model: its pages are logging windows made on demand.
class Model : public MainMenu {
public:
    // Just the pointer is kept, so the log must outlive the model and the windows it makes.
    Model(SetupOwner* owner, std::vector<std::string>* log) : MainMenu(owner), log_(log) {}
    // The index is logged as it comes; the popup's own closing arrives here as -1.
    void selectTab(int index) override { log_->push_back("tabSelected " + std::to_string(index)); }
    void fillTabs() override {}
    void popupSize(int& width, int& height) const override {
        width = 315;
        height = 680;
    }
    void createPages() override { log_->push_back("createPages"); }
    void showOverlay(bool on) override { log_->push_back(on ? "overlay on" : "overlay off"); }
    int currentTaskId() override { return 0; }
    // An index outside names gives an empty string instead of reading past the end.
    smart_string pageName(int index) override {
        return index >= 0 && index < static_cast<int>(names.size()) ? smart_string::borrow(names[index])
                                                                     : smart_string();
    }
    // The window is stored in made before it is created, so the subclass owns it even when
    // creation fails. The caller gets a plain pointer. makePages set to false stands for a page
    // that cannot be made.
    CWnd* createPage(int index) override {
        if (!makePages) return nullptr;
        made.push_back(std::make_unique<LoggingWindow>(log_, "page" + std::to_string(index)));
        if (!made.back()->make()) return nullptr;
        return made.back().get();
    }
    std::vector<const char*> names;
    bool makePages = true;
    std::vector<std::unique_ptr<LoggingWindow>> made;

private:
    std::vector<std::string>* log_;
};

class MainMenuTest : public ::testing::Test {
protected:
    // The canvas is handed over after construction, and the style resources are loaded first
    // because the placement test counts on a layout unit of 12.
    void SetUp() override {
        Style::updateResources();
        model.canvas = &canvas;
    }
    // The responder of the help test captures a local vector by reference, so it must not stay
    // installed for later tests.
    void TearDown() override { plat::win32::setMessageBoxResponder({}); }
    // Page windows of tabs 0..3 that log what they receive.
    void givePages() {
        // The fixture's pages own the windows; model.pages gets plain pointers to the same
        // objects, with the tab as index.
        for (int i = 0; i < MainMenu::kTabCount; ++i) {
            pages.push_back(std::make_unique<LoggingWindow>(&log, "tab" + std::to_string(i)));
            ASSERT_TRUE(pages.back()->make());
            model.pages[i] = pages.back().get();
        }
    }
    // Posted messages reach the log only once they are dispatched, so the pump runs first. The
    // swap leaves the log empty for the next step.
    std::vector<std::string> take() {
        pumpMessages();
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    // Declared before owner and model, which both take its address: it is built first and
    // destroyed last, so lines logged during their destruction still have a target.
    std::vector<std::string> log;
    LoggingOwner owner{&log};
    Canvas canvas{nullptr, nullptr};
    Model model{&owner, &log};
    std::vector<std::unique_ptr<LoggingWindow>> pages;
};

using Log = std::vector<std::string>;

TEST_F(MainMenuTest, ConstructionState) {
    EXPECT_EQ(model.placement, 1);
    EXPECT_EQ(model.x, 0);
    EXPECT_EQ(model.y, 0);
    EXPECT_EQ(model.scriptCapacity, 2000u);
    EXPECT_EQ(model.helpPages.pages.size(), 0u);
    EXPECT_FALSE(model.isClosing);
    EXPECT_EQ(model.parentWindow, nullptr);
    EXPECT_EQ(model.popup, nullptr);
    EXPECT_TRUE(model.allows(20));
    EXPECT_FALSE(model.reservedFlag());
    // The qualified calls bypass the overrides in Model and reach the base versions.
    EXPECT_TRUE(model.MainMenu::pageName(0).empty());
    EXPECT_EQ(model.MainMenu::createPage(1), nullptr);
}

TEST_F(MainMenuTest, SettingsWindowIsPlacedByItsAnchor) {
    // A host window with left 100, top 200, right 900; layout unit 12.
    HWND host = CreateWindowExW(0, testsupport::plainWindowClass(), u"", WS_POPUP, 100, 200, 800, 300, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    canvas.attach(host, nullptr, nullptr);
    // The expected heights depend on this unit: 128 is the host's top 200 less 72, which is six
    // units of 12.
    ASSERT_EQ(Style::layoutUnit(), 12.0f);
    // Placement 1 starts from the host's right edge: 900 + 5 = 905 and 128 - 8 = 120. Placement 2
    // lies to the left: 332 less than the left edge 100 is -232, and an offset of 40 makes it
    // -192. Placements 3 and 0 do not move the popup, even with offsets of 7.
    struct Case {
        int placement, ox, oy;
        const char* move;  // null: not moved
    } cases[] = {
        {1, 0, 0, "popup move 900 128"},
        {1, 5, -8, "popup move 905 120"},
        {2, 0, 0, "popup move -232 128"},
        {2, 40, 2, "popup move -192 130"},
        {3, 0, 0, nullptr},
        {0, 7, 7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        model.placement = c.placement;
        model.x = c.ox;
        model.y = c.oy;
        // Set on purpose, so that the check below shows that opening clears it.
        model.isClosing = true;
        model.showSettings();
        Log got = take();
        // Guards the two index reads that follow.
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[0], "popup \"Settings\"");
        if (c.move != nullptr) {
            EXPECT_EQ(got[1], c.move);
        } else {
            EXPECT_EQ(got[1], "popup show");
        }
        EXPECT_NE(model.parentWindow, nullptr);
        EXPECT_FALSE(model.isClosing);
        model.closeSettings();
        EXPECT_EQ(model.popup, nullptr);
        EXPECT_EQ(model.parentWindow, nullptr);
        // Drops the lines of the closing, so the popup line is at index 0 again in the next case.
        take();
    }
    DestroyWindow(host);
}

TEST_F(MainMenuTest, ShowingSettingsThenClosing) {
    model.showSettings();
    // No host window: the window is not moved; the pages come after it.
    // Tab 0 is current in a fresh model at sub-page 0: its window is made
    // and nothing else changes.
    EXPECT_EQ(take(), (Log{"popup \"Settings\"", "popup show", "editor owner none", "createPages"}));
    EXPECT_NE(model.pages[0], nullptr);
    model.closeSettings();
    // The window reports its closing back; the model forgets it at once.
    EXPECT_EQ(take(), (Log{"popup close", "tabSelected -1"}));
    EXPECT_EQ(model.popup, nullptr);
    EXPECT_EQ(model.parentWindow, nullptr);
    EXPECT_TRUE(model.isClosing);
    // The popup is already forgotten, so a second close logs nothing and reports no second -1.
    model.closeSettings();
    EXPECT_TRUE(take().empty());
}

TEST_F(MainMenuTest, AModelThatGoesClosesItsOpenPopupWithoutBeingCalledBack) {
    {
        // The inner scope ends this model while its popup is open. The owner and the log belong to
        // the fixture and live on, so the closing can still be logged.
        Model gone(&owner, &log);
        gone.showSettings();
        take();
    }
    // The window was told to forget its owner first: no tabSelected(-1).
    EXPECT_EQ(take(), (Log{"popup close"}));
}

TEST_F(MainMenuTest, NoPopupLeavesTheModelHidden) {
    owner.canMakePopup = false;
    model.showSettings();
    EXPECT_EQ(model.parentWindow, nullptr);
    // The same value that selectTabPage leaves when there is no parent window.
    EXPECT_EQ(model.currentSubPage, -1);
}

TEST_F(MainMenuTest, PanelMode) {
    LoggingWindow panel(&log, "panel");
    ASSERT_TRUE(panel.make());
    // A host window takes the place of the popup here, so the log has no popup lines. Starting
    // from true shows that a real window clears the flag.
    model.isClosing = true;
    model.setParentWindow(&panel, true);
    EXPECT_FALSE(model.isClosing);
    EXPECT_EQ(take(), (Log{"editor owner set", "createPages"}));
    model.setParentWindow(nullptr, false);
    EXPECT_EQ(take(), (Log{"editor owner none", "createPages"}));
    EXPECT_FALSE(model.isClosing) << "a null window leaves closing alone";
}

TEST_F(MainMenuTest, EditChangedRefreshesTabsZeroToTwoOnly) {
    // Four pages exist, so the absent tab3 line comes from the index limit and not from a null
    // page.
    givePages();
    model.editChanged();
    EXPECT_EQ(take(), (Log{"tab0: cmd 8065", "tab1: cmd 8065", "tab2: cmd 8065"}));
    model.pages[1] = nullptr;
    model.editChanged();
    EXPECT_EQ(take(), (Log{"tab0: cmd 8065", "tab2: cmd 8065"}));
    model.isClosing = true;
    model.editChanged();
    EXPECT_TRUE(take().empty());
}

TEST_F(MainMenuTest, ChangedCallsTheEditorThenTellsTheParent) {
    model.changed();
    EXPECT_EQ(take(), (Log{"editor callback"}));
    LoggingWindow parent(&log, "parent");
    ASSERT_TRUE(parent.make());
    // With no parent the first call logged the callback alone; now the parent's line follows it.
    model.parentWindow = &parent;
    model.changed();
    EXPECT_EQ(take(), (Log{"editor callback", "parent: changed 0 0"}));
}

TEST_F(MainMenuTest, SelectTabCases) {
    Plane editor;
    Plane verify;
    model.planes[0] = &editor;
    model.planes[4] = &verify;
    // tabPlanes maps a tab to an index in planes: tab 1 to planes[4], while tab 0 stays with
    // planes[0]. Selecting a tab puts its plane at position 1 of the canvas.
    model.tabPlanes[1] = 4;
    LoggingWindow parent(&log, "parent");
    ASSERT_TRUE(parent.make());
    // The steps run in order on one model, and each starts from the tab and sub-page the last one
    // left. A page is told its sub-page plus one: 0 is sent as 1, 2 as 3. A negative request sends
    // 0 and leaves currentSubPage at 2; the same 0 resets a page that is left. Tab 1 gets no
    // window in the first step, so the second has no old page to hide and page1 is first made in
    // the last.
    struct Step {
        const char* what;
        int tab, subPage;
        bool parent;
        Log want;
        int currentSubPage;
        GraphicPlane* plane1;
    } steps[] = {
        {"no parent: sub-page forgotten", 1, 0, false, {"overlay on"}, -1, &verify},
        {"new tab made on demand", 0, 0, true, {"overlay on", "page0: show", "page0: subpage 1", "page0: cmd 8065"},
         0, &editor},
        {"same tab, same sub-page: untouched", 0, 0, true, {}, 0, &editor},
        {"same tab, new sub-page", 0, 2, true, {"page0: subpage 3"}, 2, &editor},
        {"same tab, negative sub-page", 0, -1, true, {"page0: subpage 0"}, 2, &editor},
        {"switch: old one hidden and reset",
         1,
         1,
         true,
         {"overlay on", "page1: show", "page0: hide", "page0: subpage 0", "page1: subpage 2", "page1: cmd 8065"},
         1,
         &verify},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        model.parentWindow = s.parent ? &parent : nullptr;
        model.selectTabPage(s.tab, s.subPage);
        EXPECT_EQ(take(), s.want);
        EXPECT_EQ(model.currentTab, s.tab);
        EXPECT_EQ(model.currentSubPage, s.currentSubPage);
        EXPECT_EQ(canvas.plane(1), s.plane1);
    }
    // While closing only the current tab changes.
    model.isClosing = true;
    // Tab 1 was current, so the change to 0 is visible although nothing is logged.
    model.selectTabPage(0, 0);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(model.currentTab, 0);
    // A tab that cannot be made stops the selection.
    model.isClosing = false;
    model.makePages = false;
    model.selectTabPage(2, 0);
    // The overlay is switched before the page is asked for, so its line remains although the
    // selection stops.
    EXPECT_EQ(take(), (Log{"overlay on"}));
    EXPECT_EQ(model.pages[2], nullptr);
    // The planes end with this test but the canvas does not, so it must not keep a pointer to one.
    canvas.setPlane(1, nullptr);
}

TEST_F(MainMenuTest, ReplacePageAndPageClosed) {
    givePages();
    LoggingWindow fresh(&log, "fresh");
    model.replacePage(nullptr, 5);
    // A dialog object without a window handle is refused just like a null page.
    CDialog noWindow;
    model.replacePage(&noWindow, 5);
    EXPECT_TRUE(take().empty());
    model.currentTab = 1;
    // The old page is shown first and that line dropped, so the hide expected below is a real
    // change.
    pages[1]->ShowWindow(SW_SHOW);
    take();
    CDialog page;
    ASSERT_TRUE(page.CreateEx(0, testsupport::plainWindowClass(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // The 7 is passed on to the page being replaced, as the second number of its activate line.
    model.replacePage(&page, 7);
    EXPECT_EQ(take(), (Log{"tab1: activate 0 7", "tab1: hide"}));
    EXPECT_EQ(model.pages[1], &page);
    EXPECT_TRUE(IsWindowVisible(page.m_hWnd));
    EXPECT_EQ(model.pageClosed(1), 1);
    EXPECT_EQ(model.pages[1], nullptr);
    page.DestroyWindow();
}

TEST_F(MainMenuTest, SubPageNamesText) {
    // A list needs two names or more: a single "A" gives an empty text. With "A", "", "C" the text
    // is empty too, although a name follows the gap.
    struct Case {
        std::vector<const char*> names;
        const char* want;
    } cases[] = {
        {{}, ""},
        {{"A"}, ""},
        {{"A", "B"}, "A|B"},
        {{"Ship Area", "Kiv Masks", "Verify"}, "Ship Area|Kiv Masks|Verify"},
        {{"A", "", "C"}, ""},
    };
    for (const Case& c : cases) {
        model.names = c.names;
        EXPECT_STREQ(model.subPageNamesText().c_str(), c.want);
    }
}

TEST_F(MainMenuTest, SelectEditorPlaneRecordsThePlaneOfTheCurrentTab) {
    Plane editor;
    model.planes[0] = &editor;
    model.currentTab = 3;
    model.tabPlanes[3] = 4;
    // Overwrites the 4 stored for tab 3 with 0 and puts planes[0] on the canvas.
    model.selectEditorPlane(0);
    EXPECT_EQ(model.tabPlanes[3], 0);
    EXPECT_EQ(canvas.plane(1), &editor);
    // An index of 32 leaves the plane on the canvas as it was.
    model.selectEditorPlane(32);
    EXPECT_EQ(canvas.plane(1), &editor);
    canvas.setPlane(1, nullptr);
}

TEST_F(MainMenuTest, ShowHelpWithoutAFile) {
    std::vector<std::u16string> boxes;
    // Records caption and text and answers at once, so no box waits for a user.
    plat::win32::setMessageBoxResponder([&](const plat::win32::MessageBoxRequest& r) {
        boxes.push_back(r.caption + u": " + r.text);
        return IDOK;
    });
    model.helpTarget.file = smart_wstring::fromUtf8("/nonexistent/help.chm");
    EXPECT_FALSE(model.showHelp());
    EXPECT_TRUE(boxes.empty()) << "no parent window, no box";
    LoggingWindow parent(&log, "parent");
    ASSERT_TRUE(parent.make());
    model.parentWindow = &parent;
    EXPECT_FALSE(model.showHelp());
    EXPECT_EQ(boxes, (std::vector<std::u16string>{u"Error: No helpfile found for this page."}));
}

TEST_F(MainMenuTest, RequestPageUpdate) {
    givePages();
    model.requestPageUpdate(3);
    // Tabs run from 0 to 3, so 4 is one past the last and is ignored.
    model.requestPageUpdate(4);
    EXPECT_EQ(take(), (Log{"tab3: cmd 8066"}));
    model.isClosing = true;
    model.requestPageUpdate(0);
    EXPECT_TRUE(take().empty());
}

TEST_F(MainMenuTest, AlarmIndicationWithoutAClock) {
    givePages();
    EXPECT_FALSE(model.setAlarmFlags(0, 10)) << "flags unchanged";
    // Bit n - 1 belongs to task n: 0x0005 has bits 0 and 2 set, which are tasks 1 and 3.
    ASSERT_TRUE(model.setAlarmFlags(0x0005, 10));
    EXPECT_EQ(take(), (Log{"tab0: cmd 806d"}));
    EXPECT_EQ(model.alarmFlags(), 0x0005);
    // Falling bits keep the indication for three ticks.
    ASSERT_TRUE(model.setAlarmFlags(0x0004, 20));
    take();
    EXPECT_TRUE(model.alarmState(1));
    EXPECT_TRUE(model.alarmActive(1));
    // There is no clock on this canvas, so nothing counts as recent; the state above rests on the
    // tick count.
    EXPECT_FALSE(model.alarmRecent(1));
    EXPECT_FALSE(model.alarmState(2));
    // Two ticks send nothing. A message goes out when a task's count runs out, one for each such
    // task.
    model.alarmTick();
    model.alarmTick();
    EXPECT_TRUE(take().empty());
    model.alarmTick();
    // Tasks 1 and 3 both reach 0 on the third tick.
    EXPECT_EQ(take(), (Log{"tab0: cmd 806d", "tab0: cmd 806d"}));
    EXPECT_FALSE(model.alarmState(1));
    EXPECT_TRUE(model.alarmState(3)) << "its bit is still set";
    // Tasks are numbered 1 to 16, so 0 and 17 lie just outside and read as off.
    EXPECT_FALSE(model.alarmState(0));
    EXPECT_FALSE(model.alarmState(17));
    model.clearAlarms();
    EXPECT_EQ(take(), (Log{"tab0: cmd 806d"}));
    EXPECT_EQ(model.alarmFlags(), 0);
    EXPECT_FALSE(model.alarmActive(3));
    model.isClosing = true;
    // The flags were cleared to 0, so 1 would be a change; closing is what refuses it.
    EXPECT_FALSE(model.setAlarmFlags(1, 0));
}

TEST_F(MainMenuTest, AlarmIndicationWithTheCanvasClock) {
    givePages();
    SGBuilderProxy proxy;
    canvas.setProxy(&proxy);
    ASSERT_TRUE(model.setAlarmFlags(0x0001, 1000));
    ASSERT_TRUE(model.setAlarmFlags(0x0000, 5000));
    take();
    // The 180000 run from the rise at 1000, not from the fall at 5000: 181000 is still inside,
    // 181001 is not. The tick that finds the time over sends one message, and the next sends none.
    struct Step {
        Time64 now;
        bool state, recent, active;
        Log posted;  // by alarmTick
    } steps[] = {
        {1000 + 180000, true, true, true, {}},
        {1000 + 180001, false, false, false, {"tab0: cmd 806d"}},
        {1000 + 180002, false, false, false, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        canvas.setFrameTime(s.now);
        EXPECT_EQ(model.alarmState(1), s.state);
        EXPECT_EQ(model.alarmRecent(1), s.recent);
        // State and recent have been read already: they follow the clock without a tick, which
        // adds the message.
        model.alarmTick();
        EXPECT_EQ(model.alarmActive(1), s.active);
        EXPECT_EQ(take(), s.posted);
    }
    // A clock at 0 counts as none having run.
    canvas.setFrameTime(0);
    EXPECT_FALSE(model.alarmRecent(1));
    // The proxy lives on this stack, so the canvas must let go of it first.
    canvas.setProxy(nullptr);
}

TEST_F(MainMenuTest, TraceFileAppends) {
    const std::string path = ::testing::TempDir() + "main_menu_trace.txt";
    std::remove(path.c_str());
    ASSERT_TRUE(model.openTraceFile(smart_string::fromText(path.c_str(), static_cast<std::uint32_t>(path.size()))));
    *model.traceStream << "one\n";
    // A successful open also sets the path reported by this free function, so the state reaches
    // beyond the model.
    EXPECT_STREQ(setupTracePath().c_str(), path.c_str());
    EXPECT_FALSE(model.openTraceFile(smart_string::borrow("/nonexistent/folder/trace.txt")));
    std::remove(path.c_str());
}

}  // namespace
