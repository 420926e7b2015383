/*
 * Opens the popup over a stage dialog with a recording owner behind it, then drives it with clicks
 * and window messages and compares placement, page area, visible page and the owner's call list.
 * The fixture's open() links popup and owner before the window is created, because the owner's
 * callbacks reach back into the popup. The popup deletes itself when its window goes, so the
 * fixture follows its life through a flag set by the destructor. Tests that open several popups in
 * a loop reset that flag and empty the owner's pages between rounds.
 */
#include "gunwale_ui/popup/popup.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/ui/style/style.h"
#include "common/ui/text_fit/text_fit.h"
#include "gunwale_ui/plugin/tab_info.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/drawing.h"
#include "support/toolkit_dialog.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;
using plat::win32::testing::Screen;
using testsupport::argbOf;
using testsupport::exact;
using testsupport::failedProbes;

// The set-up menu as the popup sees it: it records each call, adds its pages
// when asked and gives the man-overboard page area.
class RecordingOwner : public TabSelection, public TabInfo {
public:
    int popupClosed() override {
        calls.push_back("popupClosed");
        return 0;
    }
    void selectTab(int index) override { calls.push_back("selectTab(" + std::to_string(index) + ")"); }
    // Runs while the popup is being opened, so the popup field must already be set. The pages are
    // created as children of the popup's page host; this object owns them and the tabs get plain
    // pointers. With pageCount 2 the titles are "Page 1" and "Page 2"; the digit is made by adding
    // to u'1', so counts above 9 would give odd titles.
    void fillTabs() override {
        calls.push_back("fillTabs");
        for (int i = 0; i < pageCount; ++i) {
            pages.push_back(std::make_unique<mui::Dialog>(&popup->pageHost, mui::kPageTemplate));
            // The lambda is called on the spot: it takes the standard entries and appends the
            // AfxSig_end entry, which must stay last because it ends the table.
            pages.back()->setMessageEntries([] {
                auto table = mui::Dialog::standardEntries();
                table.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
                return table;
            }());
            popup->tabs.addTab(u"Page " + std::u16string(1, static_cast<char16_t>(u'1' + i)), pages.back().get());
        }
    }
    void popupSize(int& width, int& height) const override {
        calls.push_back("popupSize");
        width = 315;
        height = 680;
    }
    void closing() override { calls.push_back("closing"); }

    // Mutable because popupSize() is const and still has to record its call.
    mutable std::vector<std::string> calls;
    int pageCount = 2;
    Popup* popup = nullptr;
    // Cleared by the tests once the popup has gone; otherwise the next fillTabs() would append
    // behind the old pages and shown(0) would look at a stale one.
    std::vector<std::unique_ptr<mui::Dialog>> pages;
};

// Tells when the popup has deleted itself.
class WatchedPopup : public Popup {
public:
    // The flag belongs to the fixture and must outlive the popup, whose destructor writes through
    // the pointer.
    WatchedPopup(CWnd* parent, std::u16string title, TabSelection* owner, bool* deleted)
        : Popup(parent, std::move(title), owner), deleted_(deleted) {}
    ~WatchedPopup() override { *deleted_ = true; }

private:
    bool* deleted_;
};

class PopupTest : public testsupport::ToolkitDialogTest {
protected:
    // A popup that is still alive is detached first, so that destroying it makes no calls on the
    // owner. The queue is then drained before the pages go, since their windows live inside the
    // popup's page host. After a self-deletion the flag keeps this code off the dangling pointer.
    void TearDown() override {
        if (!deleted && popup != nullptr) {
            popup->detachOwner();
            popup->DestroyWindow();
        }
        pumpUntilIdle();
        owner.pages.clear();
        ToolkitDialogTest::TearDown();
    }
    // The popup over the stage's dialog (null: without parent), created.
    void open(CWnd* parent, const std::u16string& title = u"Settings") {
        // There is no matching delete: the popup frees itself when its window is destroyed. The
        // owner's pointer is set before create() because fillTabs() dereferences it. A failing
        // ASSERT here leaves open() alone, not the calling test.
        popup = new WatchedPopup(parent, title, &owner, &deleted);
        owner.popup = popup;
        ASSERT_TRUE(popup->create());
        popup->ShowWindow(SW_SHOW);
        pumpUntilIdle();
    }
    RECT windowRect(HWND hwnd) const {
        RECT r{};
        ::GetWindowRect(hwnd, &r);
        return r;
    }
    RECT clientRect(HWND hwnd) const {
        RECT r{};
        ::GetClientRect(hwnd, &r);
        return r;
    }
    // Takes a zero-based index. GetItemRect answers in the tab control's client coordinates, while
    // the simulated click needs a screen point, hence the conversion of the tab's centre.
    void clickTab(int index) {
        RECT r{};
        popup->tabs.GetItemRect(index, &r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        popup->tabs.ClientToScreen(&p);
        Input::click(p);
        pumpUntilIdle();
    }
    // A page whose window does not exist counts as hidden; the null test has to come first, before
    // the window is asked.
    bool shown(int page) const {
        return owner.pages[page]->m_hWnd != nullptr && owner.pages[page]->IsWindowVisible();
    }

    RecordingOwner owner;
    Popup* popup = nullptr;
    bool deleted = false;
};

TEST_F(PopupTest, PlacedByTheOwnersOffsetsAndPlacementAndSizedToThePageArea) {
    struct Case {
        int placement, x, y;
        bool fromRight, fromLeft;
    };
    const Case cases[] = {
        {1, 10, 20, true, false},  // right of the parent
        {2, 0, 0, false, true},    // left of it
        {2, 5, -7, false, true},
        {0, 300, 200, false, false},  // at the offsets themselves
        {3, 40, 60, false, false},
    };
    const RECT parent = windowRect(dialog->m_hWnd);
    for (const Case& c : cases) {
        SCOPED_TRACE("placement " + std::to_string(c.placement));
        // Placement and offsets have to be set before open(), which is when the popup reads them.
        owner.placement = c.placement;
        owner.x = c.x;
        owner.y = c.y;
        owner.calls.clear();
        deleted = false;
        open(dialog.get());
        const RECT r = windowRect(popup->m_hWnd);
        // Expected corner, worked by hand: with the parent's left edge at 400 and top at 100, the
        // case {2, 5, -7} gives left 5 + 400 - 315 = 90 and top -7 + 100 = 93. In the cases with
        // neither flag the offsets are screen coordinates and the parent plays no part.
        int left = c.x;
        int top = c.y;
        if (c.fromRight) left += parent.right, top += parent.top;
        if (c.fromLeft) left += parent.left - 315, top += parent.top;
        EXPECT_EQ(r.left, left);
        EXPECT_EQ(r.top, top);
        const RECT client = clientRect(popup->m_hWnd);
        EXPECT_EQ(client.right, 315);
        EXPECT_EQ(client.bottom, 680 + Popup::kExtraHeight);
        EXPECT_EQ(::GetTopWindow(nullptr), popup->m_hWnd) << "on top of the z-order";
        EXPECT_EQ(owner.calls, (std::vector<std::string>{"popupSize", "fillTabs"}))
            << "the first tab is selected without telling the owner";
        // From here the popup deletes itself, so its pointer must not be used again until open()
        // replaces it.
        popup->SendMessage(WM_CLOSE);
        pumpUntilIdle();
        EXPECT_TRUE(deleted);
        owner.pages.clear();
    }
    popup = nullptr;
}

// The owner's x keeps its default here, so the distance between the two left edges is the page
// width alone.
TEST_F(PopupTest, PlacementTwoPutsTheLeftEdgeAPageWidthLeftOfTheParent) {
    owner.placement = 2;
    open(dialog.get());
    EXPECT_EQ(windowRect(dialog->m_hWnd).left - windowRect(popup->m_hWnd).left, 315);
}

// The placement and the x of 100 are set to show that they are ignored: with no parent the window
// stays at 0, 0, popupSize() is not asked, and the client area is the template's 212 by 320 dialog
// units.
TEST_F(PopupTest, WithoutParentTheTemplatesPositionAndSizeStay) {
    owner.placement = 1;
    owner.x = 100;
    open(nullptr);
    const RECT r = windowRect(popup->m_hWnd);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    const RECT client = clientRect(popup->m_hWnd);
    EXPECT_EQ(client.right, plat::win32::dialogUnitsToPixelsX(212));
    EXPECT_EQ(client.bottom, plat::win32::dialogUnitsToPixelsY(320));
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"fillTabs"}));
}

TEST_F(PopupTest, OnePageHidesTheStripAndFillsThePopup) {
    struct Case {
        int pages;
        bool strip;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(std::to_string(c.pages) + " pages");
        owner.pageCount = c.pages;
        deleted = false;
        open(dialog.get());
        EXPECT_EQ(popup->tabs.IsWindowVisible() != FALSE, c.strip);
        EXPECT_EQ(popup->tabs.GetItemCount(), c.pages);
        ASSERT_NE(popup->pageHost.m_hWnd, nullptr);
        EXPECT_TRUE(popup->pageHost.IsWindowVisible());
        // The rectangle is passed as two points, which turns both corners from screen into popup
        // client coordinates in one call.
        RECT host = windowRect(popup->pageHost.m_hWnd);
        ::MapWindowPoints(nullptr, popup->m_hWnd, reinterpret_cast<LPPOINT>(&host), 2);
        EXPECT_EQ(host.left, 0);
        EXPECT_EQ(host.right, 315);
        EXPECT_EQ(host.bottom, 680 + Popup::kExtraHeight);
        if (c.strip) {
            // With a strip the page area starts where the strip ends; without one it starts at 0
            // and takes the whole client height.
            EXPECT_EQ(host.top, popup->tabs.stripRect.bottom);
            EXPECT_GT(host.top, 0);
        } else {
            EXPECT_EQ(host.top, 0);
        }
        EXPECT_EQ(popup->tabs.GetCurSel(), 0);
        EXPECT_TRUE(shown(0));
        for (int i = 1; i < c.pages; ++i) EXPECT_FALSE(shown(i));
        popup->SendMessage(WM_CLOSE);
        pumpUntilIdle();
        owner.pages.clear();
    }
    popup = nullptr;
}

// Clicks on indices 2, 2 and 0 yield selectTab(3) and selectTab(1): the owner's numbers are one
// higher, and the repeated click is not reported.
TEST_F(PopupTest, ChosenTabsReachTheOwnerOneBased) {
    owner.pageCount = 3;
    open(dialog.get());
    owner.calls.clear();
    clickTab(2);
    clickTab(2);
    clickTab(0);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"selectTab(3)", "selectTab(1)"}))
        << "a press on the selected tab changes nothing";
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(2));
}

// Close box and escape take the same path: closing, then selectTab(-1) while no tab is chosen any
// more, then popupClosed. After detachOwner() the window still closes and deletes itself, but the
// owner hears nothing.
TEST_F(PopupTest, ClosingTellsTheOwnerInOrderThenTheWindowGoes) {
    struct Case {
        const char* name;
        bool detached;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {"close box", false, WM_CLOSE, 0},
        {"escape", false, WM_COMMAND, IDCANCEL},
        {"detached", true, WM_CLOSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deleted = false;
        open(dialog.get());
        owner.calls.clear();
        if (c.detached) popup->detachOwner();
        // The handle is kept aside because the popup object is gone by the time IsWindow is asked.
        const HWND hwnd = popup->m_hWnd;
        ::SendMessageW(hwnd, c.message, c.wParam, 0);
        pumpUntilIdle();
        EXPECT_FALSE(::IsWindow(hwnd));
        EXPECT_TRUE(deleted);
        const std::vector<std::string> told{"closing", "selectTab(-1)", "popupClosed"};
        EXPECT_EQ(owner.calls, c.detached ? std::vector<std::string>{} : told);
        owner.pages.clear();
    }
    popup = nullptr;
}

// Destroying the window directly skips closing and selectTab(-1); popupClosed still arrives, so
// the owner can drop its pointer.
TEST_F(PopupTest, DestroyedWithoutClosingTheOwnerForgetsIt) {
    open(dialog.get());
    owner.calls.clear();
    const HWND hwnd = popup->m_hWnd;
    ::DestroyWindow(hwnd);
    pumpUntilIdle();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(owner.calls, std::vector<std::string>{"popupClosed"});
    popup = nullptr;
}

// The dialog's usual answer to IDOK would be to end itself. The popup survives here, so TearDown()
// is what destroys it.
TEST_F(PopupTest, EnterDoesNotEndThePopup) {
    open(dialog.get());
    popup->SendMessage(WM_COMMAND, IDOK, 0);
    pumpUntilIdle();
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(popup->IsWindowVisible());
}

TEST_F(PopupTest, TheTitleBecomesTheWindowTextAndATooLongOneIsLoggedOnlyWhenAsked) {
    const std::u16string longTitle(400, u'W');
    struct Case {
        const char* name;
        std::u16string title;
        std::uint32_t flags;
        bool warning;
    };
    const Case cases[] = {
        {"long, log asked", longTitle, kTextFitLogBits, true},
        {"long, not asked", longTitle, 0x40, false},
        {"short, log asked", u"Settings", kTextFitLogBits, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream log;
        // Configured before open() because the title is checked while the popup is being set up.
        // The checker holds a pointer to this round's stream.
        textFitChecker().configure({c.flags, &log});
        deleted = false;
        open(dialog.get(), c.title);
        // Resets the checker before the stream goes out of scope, and keeps later popups from
        // logging into it. It also runs when an ASSERT inside open() has failed.
        textFitChecker().configure({});
        char16_t text[512]{};
        ::GetWindowTextW(popup->m_hWnd, text, 512);
        EXPECT_EQ(std::u16string(text), c.title);
        if (c.warning) {
            // The expected text contains a source line number, so adding or removing lines above
            // that place in popup.cpp means changing it here.
            EXPECT_NE(log.str().find("src/gunwale_ui/popup/popup.cpp:62 Warning"), std::string::npos) << log.str();
            EXPECT_NE(log.str().find(": m_name("), std::string::npos) << log.str();
        } else {
            EXPECT_EQ(log.str(), "");
        }
        popup->SendMessage(WM_CLOSE);
        pumpUntilIdle();
        owner.pages.clear();
    }
    popup = nullptr;
}

TEST_F(PopupTest, ScreenshotOfThePopupWithTwoPagesBesideItsParent) {
    owner.placement = 1;
    owner.x = 10;
    open(dialog.get());
    clickTab(1);
    pumpUntilIdle();
    // Everything is painted before the snapshot, so that the pixels show the state after the
    // click.
    Screen::paintAll();
    auto screen = Screen::snapshotScreen();
    RECT selected{};
    popup->tabs.GetItemRect(1, &selected);
    RECT other{};
    popup->tabs.GetItemRect(0, &other);
    auto onScreen = [](HWND hwnd, int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(hwnd, &p);
        return p;
    };
    const HWND tabs = popup->tabs.m_hWnd;
    // One pixel in from the left on the last row of the tab's rectangle, where the bar is drawn.
    // The unselected tab is sampled at the same spot for contrast.
    const POINT bar = onScreen(tabs, selected.left + 1, selected.bottom - 1);
    const POINT otherBar = onScreen(tabs, other.left + 1, other.bottom - 1);
    const POINT page = onScreen(popup->m_hWnd, 150, 400);
    const RECT r = windowRect(popup->m_hWnd);
    // The popup starts 10 pixels right of the parent, so r.left - 5 falls in the middle of the gap
    // and must show the screen's background.
    std::vector<testsupport::Probe> probes{
        exact(bar.x, bar.y, argbOf(Style::colorRef(8))),  // the bar under the chosen tab
        exact(otherBar.x, otherBar.y, argbOf(Style::colorRef(31))),
        exact(page.x, page.y, argbOf(Style::colorRef(31))),  // the page area
        exact(r.right + 5, r.top + 100, Screen::kBackground),
        exact(r.left - 5, r.top + 100, Screen::kBackground),  // the gap of 10 to the parent
    };
    EXPECT_EQ(failedProbes(screen.get(), probes), std::vector<std::string>{});
    testsupport::keepDrawing(screen.get(), "popup", "two_pages");
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(0));
}

}  // namespace
