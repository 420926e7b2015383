/*
 * Checks the tab control and the tooltip control through messages, simulated input and a clock the
 * tests advance themselves. A fixed character width makes the tab positions exact numbers, and the
 * parent window supplies the notifications and draw calls to compare. The tooltip tests move the
 * cursor, let time pass and then ask which tip is visible; tools given as rectangles need their
 * mouse messages relayed, while a tool that is a window is watched directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "owner_draw_parent.h"
#include "platform/gdi/text/text_testing.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/controls.h"
#include "platform/win32/controls/tooltip/tooltip_testing.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/window_testing.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;
using plat::win32::testing::visibleTooltip;
using testsupport::OwnerDrawParent;

// Every character 10 px wide, so a tab is 10 x characters + 12 wide.
struct TabFixture {
    // Members are built in this order and destroyed in reverse, so the fixed widths are in force
    // before the tab control exists and until its parent window is gone.
    const plat::gdi::testing::FixedAdvanceMeasurer measurer{10, 9, 3};
    const plat::gdi::testing::ScopedFontMeasurer scoped{measurer};
    OwnerDrawParent parent{400, 200};
    HWND tab = nullptr;
    explicit TabFixture(int width = 300, DWORD style = 0) {
        tab = parent.child(plat::win32::tabControlClassName(), style, 0, 0, width, 100);
    }
    void add(const char16_t* text, int at = -1) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(text);
        // A negative position means append, which is an insert at the current item count.
        const auto index = at < 0 ? SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0) : at;
        SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    RECT itemRect(int index) const {
        RECT r{};
        SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    std::u16string text(int index, int room = 99) const {
        // Filled with a non-zero character, so the terminator that ends the returned string has to
        // come from the control.
        std::vector<char16_t> buffer(static_cast<std::size_t>(room) + 1, u'#');
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = buffer.data();
        item.cchTextMax = room;
        SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return std::u16string(buffer.data());
    }
    void clickTab(int index) {
        const RECT r = itemRect(index);
        // The item rectangle is relative to the tab control, which sits at (0, 0) in a parent at
        // (100, 100), so adding 100 gives the screen point of the tab's middle.
        Input::click({100 + (r.left + r.right) / 2, 100 + (r.top + r.bottom) / 2});
        pumpUntilIdle();
    }
};

TEST(TabControlTest, InsertAndDeleteKeepTheSelectedTab) {
    TabFixture f;
    f.add(u"one");
    EXPECT_EQ(SendMessageW(f.tab, TCM_GETCURSEL, 0, 0), 0) << "the first insert selects";
    f.add(u"two");
    f.add(u"zero", 0);
    EXPECT_EQ(SendMessageW(f.tab, TCM_GETCURSEL, 0, 0), 1) << "an insert before keeps \"one\" selected";
    EXPECT_EQ(f.text(1), u"one");
    // TCM_SETCURSEL returns the index selected before, here 1. The refused index 7 below returns
    // -1 and leaves tab 2 selected, which is why deleting tab 0 then gives 1.
    EXPECT_EQ(SendMessageW(f.tab, TCM_SETCURSEL, 2, 0), 1);
    EXPECT_EQ(SendMessageW(f.tab, TCM_SETCURSEL, 7, 0), -1);
    EXPECT_TRUE(f.parent.notifyCodes().empty()) << "TCM_SETCURSEL does not notify";
    EXPECT_TRUE(SendMessageW(f.tab, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(SendMessageW(f.tab, TCM_GETCURSEL, 0, 0), 1) << "a deletion before moves it down";
    EXPECT_TRUE(SendMessageW(f.tab, TCM_DELETEITEM, 1, 0));
    EXPECT_EQ(SendMessageW(f.tab, TCM_GETCURSEL, 0, 0), -1) << "deleting the selected tab leaves none";
    EXPECT_FALSE(SendMessageW(f.tab, TCM_DELETEITEM, 4, 0));
    EXPECT_EQ(SendMessageW(f.tab, TCM_GETITEMCOUNT, 0, 0), 1);
}

TEST(TabControlTest, ItemTextIsCopiedWithinTheBuffer) {
    TabFixture f;
    f.add(u"abcdef");
    EXPECT_EQ(f.text(0), u"abcdef");
    EXPECT_EQ(f.text(0, 4), u"abc") << "cchTextMax - 1 units and a terminator";
    EXPECT_EQ(f.text(0, 1), u"");
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(u"new");
    EXPECT_TRUE(SendMessageW(f.tab, TCM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(f.text(0), u"new");
    EXPECT_FALSE(SendMessageW(f.tab, TCM_GETITEMW, 3, reinterpret_cast<LPARAM>(&item)));
}

TEST(TabControlTest, WidthsFromTitlesOrFixed) {
    struct Case {
        DWORD style;
        int setWidth;
        int height;
        std::vector<int> lefts;  // the item lefts for "ab", "abcdef", "a"
        std::vector<int> rights;
    };
    // With no fixed width a tab takes its text width or the set width, whichever is larger: "ab"
    // is 2 x 10 + 12 = 32, so it spans 2 to 34 with a set width of 10 and 2 to 42 with 40.
    // TCS_FIXEDWIDTH uses the set width whatever the text.
    const Case cases[] = {
        {0, 10, 39, {2, 34, 106}, {34, 106, 128}},
        {0, 40, 20, {2, 42, 114}, {42, 114, 154}},
        {TCS_FIXEDWIDTH, 50, 24, {2, 52, 102}, {52, 102, 152}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setWidth);
        TabFixture f(300, c.style);
        SendMessageW(f.tab, TCM_SETITEMSIZE, 0, MAKELPARAM(c.setWidth, c.height));
        for (const char16_t* t : {u"ab", u"abcdef", u"a"}) f.add(t);
        for (int i = 0; i < 3; ++i) {
            const RECT r = f.itemRect(i);
            EXPECT_EQ(r.left, c.lefts[static_cast<std::size_t>(i)]);
            EXPECT_EQ(r.right, c.rights[static_cast<std::size_t>(i)]);
            EXPECT_EQ(r.top, 0);
            EXPECT_EQ(r.bottom, c.height);
        }
        // One pixel into the second tab must find it, and one pixel past the last tab must find
        // none.
        TCHITTESTINFO hit{{c.lefts[1] + 1, 5}, 0};
        EXPECT_EQ(SendMessageW(f.tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
        EXPECT_EQ(hit.flags, TCHT_ONITEM);
        hit = {{c.rights[2] + 1, 5}, 0};
        EXPECT_EQ(SendMessageW(f.tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
        EXPECT_EQ(hit.flags, TCHT_NOWHERE);
    }
}

TEST(TabControlTest, AdjustRectBothWays) {
    TabFixture f;
    SendMessageW(f.tab, TCM_SETITEMSIZE, 0, MAKELPARAM(10, 39));
    RECT r{0, 0, 300, 400};
    // FALSE turns the control's rectangle into the area for the page: 2 off each side and, at the
    // top, the tab height of 39 plus 2. TRUE goes the other way and must restore the starting
    // values.
    SendMessageW(f.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 41);
    EXPECT_EQ(r.right, 298);
    EXPECT_EQ(r.bottom, 398);
    SendMessageW(f.tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 400);
}

TEST(TabControlTest, SelChangeOnlyOnAChangeAndChangingMayRefuse) {
    TabFixture f;
    for (const char16_t* t : {u"one", u"two", u"three"}) f.add(t);
    f.parent.clear();
    f.clickTab(0);
    EXPECT_TRUE(f.parent.notifyCodes().empty()) << "a press on the selected tab";
    f.clickTab(2);
    EXPECT_EQ(f.parent.notifyCodes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(SendMessageW(f.tab, TCM_GETCURSEL, 0, 0), 2);
    f.parent.clear();
    // The parent now refuses, so TCN_SELCHANGING is sent but no TCN_SELCHANGE follows and tab 2
    // stays selected.
    f.parent.selChangingAnswer = TRUE;
    f.clickTab(1);
    EXPECT_EQ(f.parent.notifyCodes(), std::vector<UINT>{TCN_SELCHANGING});
    EXPECT_EQ(SendMessageW(f.tab, TCM_GETCURSEL, 0, 0), 2);
    f.parent.selChangingAnswer = FALSE;
    f.parent.clear();
    SetFocus(f.tab);
    Input::key(VK_LEFT);
    Input::key(VK_RIGHT);
    Input::key(VK_RIGHT);
    pumpUntilIdle();
    // Left goes from tab 2 to 1 and the first Right goes back. The second Right is already at the
    // last tab and adds nothing, which leaves two pairs for three keys.
    EXPECT_EQ(f.parent.notifyCodes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(f.parent.notices.front().id, 42u);
}

TEST(TabControlTest, OwnerDrawnTabsAskTheParent) {
    TabFixture f(300, TCS_OWNERDRAWFIXED);
    for (const char16_t* t : {u"one", u"two"}) f.add(t);
    SendMessageW(f.tab, TCM_SETCURSEL, 1, 0);
    pumpUntilIdle();
    // Painting may happen more than once, so the count has a lower bound and just the last call,
    // for the selected tab, is looked at.
    ASSERT_GE(f.parent.draws.size(), 2u);
    const auto& last = f.parent.draws.back();
    EXPECT_EQ(last.type, ODT_TAB);
    EXPECT_EQ(last.item, 1u);
    EXPECT_EQ(last.state & ODS_SELECTED, ODS_SELECTED);
}

TEST(TabControlTest, OverflowShowsArrowsThatScrollTheRow) {
    TabFixture f(120);
    // The width of 10 is below what the texts need, so each tab is 3 x 10 + 12 = 42 wide, and the
    // row is 39 high.
    SendMessageW(f.tab, TCM_SETITEMSIZE, 0, MAKELPARAM(10, 39));
    f.add(u"abc");  // 42 wide
    EXPECT_EQ(GetDlgItem(f.tab, 1), nullptr);
    f.add(u"def");
    f.add(u"ghi");  // 2 + 3 x 42 > 120
    // The row would end at 2 + 126 = 128 in a control 120 wide, so an up-down child with id 1 must
    // have appeared. It sits at the right end and is 32 wide.
    HWND arrows = GetDlgItem(f.tab, 1);
    ASSERT_NE(arrows, nullptr);
    char16_t name[32]{};
    GetClassNameW(arrows, name, 32);
    EXPECT_EQ(std::u16string(name), u"msctls_updown32");
    RECT r{};
    GetWindowRect(arrows, &r);
    EXPECT_EQ(r.left, 100 + 120 - 32);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right - r.left, 32);
    EXPECT_EQ(r.bottom - r.top, 20) << "at most 20 high";

    // The right half shows the next tab first, until the rest fits beside
    // the arrows (two tabs in 120 - 2 - 32); the left half goes back.
    Input::click({r.right - 4, r.top + 5});
    pumpUntilIdle();
    EXPECT_EQ(f.itemRect(1).left, 2);
    EXPECT_LT(f.itemRect(0).right, 3);
    Input::click({r.right - 4, r.top + 5});
    pumpUntilIdle();
    // The two remaining tabs take 84 of the 86 left beside the arrows, so a second press must not
    // scroll further.
    EXPECT_EQ(f.itemRect(1).left, 2) << "the last tabs fit beside the arrows";
    Input::click({r.left + 4, r.top + 5});
    pumpUntilIdle();
    EXPECT_EQ(f.itemRect(0).left, 2);

    // A hidden tab cannot be pressed; the arrows go once the row fits.
    SendMessageW(f.tab, TCM_DELETEITEM, 2, 0);
    SendMessageW(f.tab, TCM_DELETEITEM, 1, 0);
    EXPECT_EQ(GetDlgItem(f.tab, 1), nullptr);
}

// ---- Tooltips ---------------------------------------------------------------------

struct TipFixture {
    OwnerDrawParent parent{300, 200};
    CToolTipCtrl tip;
    // The tools are rectangles in the parent's client area: tool 7 covers screen x 110 to 160 and
    // tool 8 covers 200 to 260, both at y 110 to 140, with a gap between them.
    TipFixture() {
        CWnd* owner = CWnd::FromHandle(parent.hwnd);
        EXPECT_TRUE(tip.Create(owner));
        RECT a{10, 10, 60, 40};
        RECT b{100, 10, 160, 40};
        tip.AddTool(owner, u"first tool", &a, 7);
        tip.AddTool(owner, u"second tool", &b, 8);
    }
    // Runs before the members are destroyed, so the tip window goes while its owner window still
    // exists.
    ~TipFixture() { tip.DestroyWindow(); }
    // Moves the cursor and then hands the tip a mouse message built by hand, since no message loop
    // here calls RelayEvent. The message needs client coordinates, so screen (120, 120) becomes
    // (20, 20), inside the first tool.
    void moveAndRelay(POINT screen) {
        Input::moveTo(screen);
        pumpUntilIdle();
        POINT client = screen;
        ScreenToClient(parent.hwnd, &client);
        MSG msg{parent.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y), GetTickCount(), screen};
        tip.RelayEvent(&msg);
    }
};

TEST(ToolTipTest, ShowsAfterTheRestDelayBelowTheCursor) {
    TipFixture f;
    EXPECT_EQ(f.tip.GetToolCount(), 2);
    EXPECT_NE(GetWindowLongPtrW(f.tip.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    f.moveAndRelay({120, 120});
    EXPECT_FALSE(visibleTooltip().has_value());
    // Stops 10 short of the delay and then adds the 10, which pins the moment of showing between
    // the two checks.
    Input::advanceTime(kToolTipDelay - 10);
    EXPECT_FALSE(visibleTooltip().has_value()) << "before the delay";
    Input::advanceTime(10);
    auto shown = visibleTooltip();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->owner, f.parent.hwnd);
    EXPECT_EQ(shown->id, 7u);
    EXPECT_EQ(shown->text, u"first tool");
    // The tip's left edge is at the cursor and its top is 20 below it, 120 + 20 = 140.
    EXPECT_EQ(shown->rect.left, 120);
    EXPECT_EQ(shown->rect.top, 140);
    EXPECT_TRUE(IsWindowVisible(f.tip.m_hWnd));

    // Another tool hides it until the cursor rests there.
    f.moveAndRelay({210, 120});
    EXPECT_FALSE(visibleTooltip().has_value());
    Input::advanceTime(kToolTipDelay);
    ASSERT_TRUE(visibleTooltip().has_value());
    EXPECT_EQ(visibleTooltip()->id, 8u);

    // A press hides it; it stays hidden while over the same tool.
    POINT client{110, 20};
    MSG press{f.parent.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y), GetTickCount(), {210, 120}};
    f.tip.RelayEvent(&press);
    EXPECT_FALSE(visibleTooltip().has_value());
    // Neither the full delay nor a further move within the same tool may bring the tip back after
    // the press.
    Input::advanceTime(kToolTipDelay);
    f.moveAndRelay({211, 120});
    EXPECT_FALSE(visibleTooltip().has_value());

    // Between the tools: none.
    f.moveAndRelay({180, 120});
    Input::advanceTime(kToolTipDelay);
    EXPECT_FALSE(visibleTooltip().has_value());
}

TEST(ToolTipTest, PopDeleteUpdateAndDeactivate) {
    TipFixture f;
    CWnd* owner = CWnd::FromHandle(f.parent.hwnd);
    f.moveAndRelay({120, 120});
    Input::advanceTime(kToolTipDelay);
    ASSERT_TRUE(visibleTooltip().has_value());
    // Changes the text while the tip is showing: it must stay visible and show the new text
    // without another delay.
    f.tip.UpdateTipText(u"changed", owner, 7);
    ASSERT_TRUE(visibleTooltip().has_value());
    EXPECT_EQ(visibleTooltip()->text, u"changed");
    f.tip.Pop();
    EXPECT_FALSE(visibleTooltip().has_value());

    f.moveAndRelay({210, 120});
    Input::advanceTime(kToolTipDelay);
    ASSERT_TRUE(visibleTooltip().has_value());
    // Deleting the tool whose tip is showing has to hide the tip at once.
    f.tip.DelTool(owner, 8);
    EXPECT_FALSE(visibleTooltip().has_value());
    EXPECT_EQ(f.tip.GetToolCount(), 1);

    // Tool 7 is still registered, so without the deactivation the move and the delay would show
    // its tip again.
    f.tip.Activate(FALSE);
    f.moveAndRelay({121, 120});
    Input::advanceTime(kToolTipDelay);
    EXPECT_FALSE(visibleTooltip().has_value());
}

TEST(ToolTipTest, SubclassedToolWindowNeedsNoRelay) {
    OwnerDrawParent parent(300, 200);
    CButton button;
    ASSERT_TRUE(button.Create(u"b", WS_VISIBLE, RECT{20, 20, 80, 50}, CWnd::FromHandle(parent.hwnd), 5));
    {
        CToolTipCtrl tip;
        ASSERT_TRUE(tip.Create(CWnd::FromHandle(parent.hwnd)));
        // No rectangle or id is given, so the whole button is the tool and its window handle
        // serves as the id. The tip sees the mouse messages by subclassing the button, so this
        // test calls no RelayEvent.
        ASSERT_TRUE(tip.AddTool(&button, u"a button"));
        Input::moveTo({130, 130});
        pumpUntilIdle();
        Input::advanceTime(kToolTipDelay);
        auto shown = visibleTooltip();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->id, reinterpret_cast<UINT_PTR>(button.m_hWnd));
        EXPECT_EQ(shown->text, u"a button");
        // The button still works: its messages go on to it.
        Input::click({130, 130});
        pumpUntilIdle();
        // Exactly one click must get through, so the subclass has to pass the messages on without
        // losing or repeating them.
        EXPECT_EQ(parent.commandCodes(), std::vector<UINT>{BN_CLICKED});
        EXPECT_FALSE(visibleTooltip().has_value()) << "the press hid it";
        // Destroyed while the button still exists, so that the click after this scope can test the
        // button on its own.
        tip.DestroyWindow();
    }
    // With the tip gone the button's procedure is its own again.
    Input::click({130, 130});
    pumpUntilIdle();
    // The records were not cleared in between, so two means that the second click added exactly
    // one code.
    EXPECT_EQ(parent.commandCodes().size(), 2u);
    button.DestroyWindow();
}

}  // namespace
