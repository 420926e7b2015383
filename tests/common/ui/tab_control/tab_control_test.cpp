/*
 * Tests a tab strip placed in a toolkit dialog: its placeholder item, font, page switching, tab
 * removal, title cutting, painting and overflow arrows. The fixture creates the strip and three
 * page dialogs under the same parent; tests pass the pages to addTab as raw pointers while the
 * fixture keeps ownership of the objects. Clicks are sent at screen coordinates and take effect
 * once the message queue is pumped. The drawing tests render the strip with shot and then read
 * pixels or window positions.
 */
#include "common/ui/tab_control/tab_control.h"

#include <gtest/gtest.h>

#include "common/ui/style/style.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/drawing.h"
#include "support/toolkit_dialog.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;
using testsupport::argbOf;
using testsupport::exact;
using testsupport::failedProbes;

class TabControlTest : public testsupport::ToolkitDialogTest {
protected:
    // The base SetUp comes first because the strip and the pages both take dialog as their parent.
    void SetUp() override {
        ToolkitDialogTest::SetUp();
        tabs.place(dialog.get());
        ASSERT_NE(tabs.m_hWnd, nullptr);
        for (auto& page : pages) page = std::make_unique<mui::Dialog>(dialog.get(), mui::kPageTemplate);
    }
    // Children are destroyed before the base class takes down their parent dialog. removeTab may
    // already have destroyed a page's window, so the handle is checked; the page object itself
    // lives until the fixture goes.
    void TearDown() override {
        tabs.DestroyWindow();
        for (auto& page : pages)
            if (page->m_hWnd != nullptr) page->DestroyWindow();
        ToolkitDialogTest::TearDown();
    }
    // The handle is checked first because a removed page has no window. IsWindowVisible also
    // depends on the parents, so true means that the dialog is visible too.
    bool shown(int page) const { return pages[page]->m_hWnd != nullptr && pages[page]->IsWindowVisible(); }
    // Clicks the middle of the tab. GetItemRect answers in client coordinates and the input needs
    // screen coordinates, hence the conversion; pumping lets the strip handle the click before the
    // caller looks at the selection.
    void clickTab(int index) {
        RECT r{};
        tabs.GetItemRect(index, &r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        tabs.ClientToScreen(&p);
        Input::click(p);
        pumpUntilIdle();
    }
    mui::TabControl tabs;
    std::unique_ptr<mui::Dialog> pages[3];
};

TEST_F(TabControlTest, PlaceholderItemSizeAndStrip) {
    EXPECT_TRUE(tabs.placeholder);
    EXPECT_EQ(tabs.GetItemCount(), 1);
    EXPECT_EQ(tabs.title(0), u"0");
    EXPECT_NE(tabs.GetStyle() & TCS_OWNERDRAWFIXED, 0u);
    RECT item{};
    tabs.GetItemRect(0, &item);
    EXPECT_EQ(item.bottom - item.top, 39);
    RECT client = dialog->getClientRect();
    EXPECT_EQ(tabs.stripRect.top, 0);
    EXPECT_EQ(tabs.stripRect.right, client.right);
    // The strip is an item's 39 pixels plus two rows, so it ends at 41. Those rows, y 39 and 40,
    // are the ones the painting test probes.
    EXPECT_EQ(tabs.stripRect.bottom, 39 + 2);
    tabs.addTab(u"Ship area", pages[0].get());
    EXPECT_FALSE(tabs.placeholder);
    EXPECT_EQ(tabs.GetItemCount(), 1) << "the first addTab replaces the placeholder";
    EXPECT_EQ(tabs.title(0), u"Ship area");
    EXPECT_EQ(tabs.pageAt(0), pages[0].get());
}

// The option "bgcolor" writes the default fonts anew: the open strip keeps
// a live font, the style's current one.
TEST_F(TabControlTest, HoldsTheCurrentFontAfterTheBackgroundChanges) {
    Style::setBackgroundColor(0x15181B);
    Style::updateResources();
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(tabs.SendMessage(WM_GETFONT, 0, 0));
    // GetObjectType returns 0 for a deleted font, so this catches a strip still holding the old
    // handle; the next check rules out some other live font.
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(font, Style::font(0));
}

TEST_F(TabControlTest, ClicksSwitchThePagesOnlyOnAChange) {
    tabs.addTab(u"One", pages[0].get());
    tabs.addTab(u"Two", pages[1].get());
    tabs.addTab(u"Three", pages[2].get());
    EXPECT_EQ(tabs.selectTab(0), pages[0].get());
    EXPECT_TRUE(shown(0));
    clickTab(2);
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_FALSE(shown(0));
    EXPECT_TRUE(shown(2));
    // A second click on the selected tab must not hide its page, as a plain toggle would.
    clickTab(2);
    EXPECT_TRUE(shown(2));
    // Beyond the tabs, inside the page array (it holds 4 entries) or past
    // it: the current page, and nothing changes.
    for (int index : {3, 7}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(tabs.selectTab(index), pages[2].get());
        EXPECT_EQ(tabs.GetCurSel(), 2);
        EXPECT_TRUE(shown(2)) << "the current page stays shown";
    }
    EXPECT_EQ(tabs.pageAt(40), nullptr);
    EXPECT_EQ(tabs.pages.size(), 4u) << "reads beyond the tabs do not grow the pages";
}

TEST_F(TabControlTest, RemovingTabs) {
    tabs.addTab(u"One", pages[0].get());
    tabs.addTab(u"Two", pages[1].get());
    tabs.addTab(u"Three", pages[2].get());
    tabs.selectTab(2);
    EXPECT_FALSE(tabs.removeTab(u"Four"));
    EXPECT_TRUE(tabs.removeTab(u"Two"));
    EXPECT_EQ(pages[1]->m_hWnd, nullptr) << "its page is destroyed";
    EXPECT_TRUE(shown(2)) << "removing a tab that is not selected leaves the page alone";
    // Pages move down together with their tabs: the third page was at index 2 and is at 1 once
    // "Two" is gone.
    EXPECT_EQ(tabs.pageAt(1), pages[2].get());
    EXPECT_TRUE(tabs.removeTab(u"Three"));
    EXPECT_TRUE(shown(0)) << "removing the selected tab shows the first page";
    EXPECT_EQ(tabs.GetItemCount(), 1);
}

TEST_F(TabControlTest, LongTitlesAreCut) {
    const std::u16string longTitle(120, u'x');
    tabs.addTab(longTitle, pages[0].get());
    EXPECT_EQ(tabs.title(0), std::u16string(98, u'x'));
    // Removal compares with the stored title of 98 characters, so the full 120 do not match and
    // the cut form does.
    EXPECT_FALSE(tabs.removeTab(longTitle));
    EXPECT_TRUE(tabs.removeTab(std::u16string(98, u'x')));
}

TEST_F(TabControlTest, PaintsTheStripTheSelectedTitleAndItsBar) {
    tabs.addTab(u"One", pages[0].get());
    tabs.addTab(u"Two", pages[1].get());
    tabs.selectTab(1);
    tabs.show(true);
    auto s = shot(tabs.m_hWnd);
    RECT item{};
    tabs.GetItemRect(1, &item);
    RECT other{};
    tabs.GetItemRect(0, &other);
    // The bottom row of the items tells the tabs apart: colour 8 under the selected one, colour 31
    // under the other. The last probe, near the top of the selected tab, expects colour 31 again,
    // so the bar must not fill the whole item.
    std::vector<testsupport::Probe> probes{
        exact(item.left + 1, item.bottom - 1, argbOf(Style::colorRef(8))),   // the bar under the selected tab
        exact(other.left + 1, other.bottom - 1, argbOf(Style::colorRef(31))),
        exact(5, 39, argbOf(Style::colorRef(32))),  // the two rows above the pages
        exact(5, 40, argbOf(Style::colorRef(32))),
        exact(item.left + 1, item.top + 2, argbOf(Style::colorRef(31))),
    };
    EXPECT_EQ(failedProbes(s.get(), probes), std::vector<std::string>{});
    testsupport::keepDrawing(s.get(), "tab_control", "two_tabs");
}

TEST_F(TabControlTest, OverflowArrowsMoveEightPixelsUp) {
    // Twelve long titles are wider than the strip, which makes the tab control create its scroll
    // arrows as a child window. The tabs need no pages for this, so null is passed.
    for (int i = 0; i < 12; ++i) tabs.addTab(u"Settings page " + std::u16string(1, static_cast<char16_t>(u'a' + i)), nullptr);
    HWND arrows = ::GetWindow(tabs.m_hWnd, GW_CHILD);
    ASSERT_NE(arrows, nullptr);
    RECT before;
    GetWindowRect(arrows, &before);
    // Drawing is what moves the arrows, so their position is read before and after it. The second
    // drawing below must leave them there; before is reused for that third reading.
    shot(tabs.m_hWnd);
    RECT after;
    GetWindowRect(arrows, &after);
    EXPECT_EQ(after.top, before.top - 8);
    EXPECT_EQ(after.left, before.left);
    shot(tabs.m_hWnd);
    GetWindowRect(arrows, &before);
    EXPECT_EQ(before.top, after.top) << "only once";
}

}  // namespace
