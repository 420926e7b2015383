/*
 * Creates dialogs, pages and buttons on a registered host template and checks how they are placed,
 * scrolled and reached by keyboard, tooltip lookup and messages. Most tests build an outer dialog,
 * put a page or a flow of buttons into it, call the handler under test directly and read back
 * rectangles, scroll state, focus or spied commands. The controls' windows come into being when a
 * flow or a button row takes them in, so ids and flags meant for creation are set before that.
 * Pages are destroyed before the dialog that holds them.
 */
#include "common/ui/dialog/dialog.h"

#include <gtest/gtest.h>

#include <deque>

#include "common/ui/buttons/buttons.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/host_dialog.h"
#include "support/plain_window.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::MessageSpy;
using plat::win32::testing::pumpUntilIdle;

constexpr UINT kOuterTemplate = 4801;

// A visible top-level dialog of 400 x 300 client pixels (260 x 184 units
// give 390 x 299; the area is what placement reads, so the exact size is
// taken from the window).
class DialogTest : public ::testing::Test {
protected:
    // The template must be registered before a test creates a dialog by its number, and a failed
    // style load ends the test here.
    void SetUp() override {
        ASSERT_TRUE(testsupport::loadDataStyle());
        testsupport::registerHostTemplate(kOuterTemplate, 260, 184);
    }
    // Handles the messages that are still queued while the style is loaded, and only then resets
    // it for the next test.
    void TearDown() override {
        pumpUntilIdle();
        styleTesting::resetStyle();
    }
};

TEST_F(DialogTest, PageFillsItsParentAndIdsCountFromC000) {
    // The cast picks the constructor that takes a parent dialog; a bare nullptr would not say
    // which pointer type is meant.
    mui::Dialog outer(static_cast<mui::Dialog*>(nullptr), kOuterTemplate);
    ASSERT_TRUE(outer.create());
    RECT client = outer.getClientRect();
    EXPECT_EQ(outer.rect.right, client.right);
    mui::Dialog page(&outer, mui::kPageTemplate);
    ASSERT_TRUE(page.create());
    EXPECT_TRUE(page.IsWindowVisible());
    RECT r{};
    page.GetWindowRect(&r);
    // Turns both corners of the rectangle from screen into client pixels of the parent, so a page
    // that fills it starts at 0, 0.
    outer.ScreenToClient(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.bottom, client.bottom);
    EXPECT_EQ(page.rect.right, client.right);
    EXPECT_EQ(page.rect.bottom, client.bottom);

    // Five buttons without id: the fifth gets 0xC004.
    std::deque<mui::Button> buttons;
    mui::VFlow flow(&page, 0, {});
    for (int i = 0; i < 5; ++i) {
        // The flow is handed pointers to the buttons. Appending to a deque leaves the earlier
        // elements where they are, whereas a growing vector would move them and leave those
        // pointers dangling.
        buttons.emplace_back(u"b");
        flow.add({&buttons.back()});
    }
    EXPECT_EQ(buttons[4].tabOrder, 0xC004);
    EXPECT_EQ(buttons[4].GetDlgCtrlID(), 0xC004);
    // The way back from a window handle must lead to the very object that was added.
    EXPECT_EQ(mui::LayoutInfo::fromWindow(buttons[4].m_hWnd), &buttons[4]);
    page.DestroyWindow();
    outer.DestroyWindow();
}

class Link : public mui::TabControlLink {
public:
    Link(CWnd* tab, bool visible) : tab_(tab), visible_(visible) {}
    bool visible() const override { return visible_; }
    CWnd* tabWindow() override { return tab_; }

private:
    CWnd* tab_;
    bool visible_;
};

TEST_F(DialogTest, TabPageTakesTheDisplayAreaOrTheWholeParentWhenTheStripIsHidden) {
    mui::Dialog outer(static_cast<mui::Dialog*>(nullptr), kOuterTemplate);
    ASSERT_TRUE(outer.create());
    // The strip starts 30 pixels down and is only 200 wide, so the top edge tells the two cases
    // apart.
    HWND tab = CreateWindowExW(0, testsupport::plainWindowClass(), u"", WS_CHILD | WS_VISIBLE, 0, 30, 200, 100,
                               outer.m_hWnd, nullptr, nullptr, nullptr);
    for (bool visible : {true, false}) {
        Link link(CWnd::FromHandle(tab), visible);
        mui::Dialog page(&outer, mui::kPageTemplate);
        // The page is placed during create(), so the link has to be set before it.
        page.tabControl = &link;
        ASSERT_TRUE(page.create());
        RECT r{};
        page.GetWindowRect(&r);
        outer.ScreenToClient(&r);
        // A plain window leaves TCM_ADJUSTRECT's rectangle as it is.
        EXPECT_EQ(r.top, visible ? 30 : 0);
        // The right edge comes from the parent in both cases; the strip's 200 pixels do not limit
        // the page.
        EXPECT_EQ(r.right, outer.getClientRect().right);
        page.DestroyWindow();
    }
    outer.DestroyWindow();
}

TEST_F(DialogTest, ContentTallerThanTheDialogScrolls) {
    mui::Dialog outer(static_cast<mui::Dialog*>(nullptr), kOuterTemplate);
    ASSERT_TRUE(outer.create());
    mui::Dialog page(&outer, mui::kPageTemplate);
    ASSERT_TRUE(page.create());
    // Replaces the page's size by a fixed 300 pixels, so that the expected scroll range does not
    // depend on the template.
    page.rect = {0, 0, 200, 300};
    page.setContentHeight(500);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(page.m_hWnd, SB_VERT, &info));
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 500);
    EXPECT_EQ(info.nPage, 300u);
    // SCROLLINFO has seven fields of four bytes each, which makes 28.
    EXPECT_EQ(page.scroll.cbSize, 28u);

    // One scroll command and the position it must lead to. The steps run on the same page, so each
    // starts where the one before it ended and their order matters.
    struct Step {
        UINT code, position;
        int expected;
    };
    // Line steps are 36: 200 - 36 gives 164. From there a page up stops at 0, and a page down from
    // 0 stops at 200, the last position that still fills the page.
    const Step steps[] = {
        {SB_THUMBTRACK, 190, 190}, {SB_LINEDOWN, 0, 200},  // 190 + 36 clamped to 500 - 300
        {SB_LINEUP, 0, 164},       {SB_PAGEUP, 0, 0},      {SB_PAGEDOWN, 0, 200},
        {SB_THUMBPOSITION, 450, 450},                      // thumb codes are not clamped
        {SB_ENDSCROLL, 0, 450},
    };
    for (const Step& s : steps) {
        page.onVScroll(s.code, s.position);
        EXPECT_EQ(page.scroll.nPos, s.expected) << s.code;
    }
    // Content that fits sets no scroll bar up.
    mui::Dialog short_(&outer, mui::kPageTemplate);
    ASSERT_TRUE(short_.create());
    // The height is recorded in the scroll state even though the window gets no scroll bar.
    short_.setContentHeight(100);
    EXPECT_EQ(short_.scroll.nMax, 100);
    EXPECT_FALSE(GetWindowLongPtrW(short_.m_hWnd, GWL_STYLE) & WS_VSCROLL);
    short_.DestroyWindow();
    page.DestroyWindow();
    outer.DestroyWindow();
}

TEST_F(DialogTest, ButtonRowAtTheBottom) {
    mui::Dialog outer(static_cast<mui::Dialog*>(nullptr), kOuterTemplate);
    ASSERT_TRUE(outer.create());
    const RECT client = outer.getClientRect();
    struct Case {
        int align;
        int left;  // of the first button's column
    };
    const int rowWidth = 2 * (72 + 24);
    // Align 1 puts the row at the left, 2 at the right and 0 in the middle, with 6 pixels kept
    // free at the sides. In a client area 390 wide the row of 192 starts at 6, at 390 - 6 - 192 =
    // 192, or at 6 + (390 - 12 - 192) / 2 = 99.
    const Case cases[] = {{1, 6}, {2, client.right - 6 - rowWidth}, {0, 6 + (client.right - 12 - rowWidth) / 2}};
    for (const Case& c : cases) {
        mui::Dialog page(&outer, mui::kPageTemplate);
        ASSERT_TRUE(page.create());
        // Kept from before the call, because arranging the buttons takes the band of 48 pixels off
        // the page's rectangle.
        const int bottom = page.rect.bottom;
        mui::Button a(u"A"), b(u"B");
        // Without margins the second button starts exactly at its column, 96 after the first
        // column, while the first button is set in by its margin of 6.
        b.margins = {0, 0, 0, 0};
        page.arrangeButtons({&a, &b}, c.align);
        // Columns of width 72 + 24; a fills its column inside its margins.
        EXPECT_EQ(a.rect.left, c.left + 6) << c.align;
        // The height of 21 is centred in what the margins leave of the band: (48 - 12 - 21) / 2 is
        // 7 in whole numbers, so the top lies 48 - 6 - 7 = 35 above the client area's bottom.
        EXPECT_EQ(a.rect.top, client.bottom - 48 + 6 + (48 - 12 - 21) / 2) << c.align;
        EXPECT_EQ(b.rect.left, c.left + 96) << c.align;
        EXPECT_EQ(page.rect.bottom, bottom - 48);
        page.DestroyWindow();
    }
    outer.DestroyWindow();
}

TEST_F(DialogTest, ButtonRowMovesBelowTallContent) {
    mui::Dialog outer(static_cast<mui::Dialog*>(nullptr), kOuterTemplate);
    ASSERT_TRUE(outer.create());
    mui::Dialog page(&outer, mui::kPageTemplate);
    ASSERT_TRUE(page.create());
    const int visible = page.rect.bottom;
    // The content ends 10 pixels above the bottom but the band needs 48, so they would overlap by
    // 38. With 299 visible pixels the content grows from 289 to 337.
    page.setContentHeight(visible - 10);  // reaches into the band
    mui::Button a(u"A");
    page.arrangeButtons({&a}, 3);
    // The row starts at the content's bottom and the content grows by the band.
    EXPECT_EQ(page.scroll.nMax, visible - 10 + 48);
    EXPECT_EQ(page.scroll.nPage, static_cast<UINT>(visible));
    EXPECT_GE(a.rect.top, visible - 10);
    page.DestroyWindow();
    outer.DestroyWindow();
}

// Builds an Enter message for a direct call. VK_RETURN is 13, which is also the character code of
// Enter, so the same value serves WM_KEYDOWN and WM_CHAR.
MSG keyMessage(HWND hwnd, UINT message) { return MSG{hwnd, message, VK_RETURN, 0, 0, {0, 0}}; }

TEST_F(DialogTest, EnterClicksTheNearestDefaultButton) {
    mui::Dialog outer(static_cast<mui::Dialog*>(nullptr), kOuterTemplate);
    ASSERT_TRUE(outer.create());
    mui::Dialog page(&outer, mui::kPageTemplate);
    // The page has no default button of its own; through this link the search goes on to the outer
    // dialog, where button 77 is the default.
    page.ownerDialog = &outer;
    ASSERT_TRUE(page.create());
    mui::Button ok(u"OK");
    ok.tabOrder = 77;
    mui::VFlow flow(&outer, 0, {});
    flow.add({&ok});
    outer.SetDefID(77);
    MessageSpy spy(outer.m_hWnd);
    MSG down = keyMessage(page.m_hWnd, WM_KEYDOWN);
    EXPECT_TRUE(page.PreTranslateMessage(&down));
    ASSERT_EQ(spy.count(WM_COMMAND), 1u);
    for (const auto& e : spy.entries())
        if (e.message == WM_COMMAND) {
            EXPECT_EQ(LOWORD(e.wParam), 77);
            // The command carries the button's handle as a real click does, so handlers cannot
            // tell the two apart.
            EXPECT_EQ(reinterpret_cast<HWND>(e.lParam), ok.m_hWnd);
        }
    // The character message is left to the class library in a page with an owner.
    spy.clear();
    MSG character = keyMessage(page.m_hWnd, WM_CHAR);
    page.PreTranslateMessage(&character);
    EXPECT_EQ(spy.count(WM_COMMAND), 0u);
    // An invisible dialog lets Enter pass.
    page.ShowWindow(SW_HIDE);
    // The same key message as before; only the page's visibility has changed.
    EXPECT_FALSE(page.PreTranslateMessage(&down));
    page.DestroyWindow();
    outer.DestroyWindow();
}

TEST_F(DialogTest, EnterCharacterInADialogWithoutOwnerIsConsumed) {
    mui::Dialog outer(static_cast<mui::Dialog*>(nullptr), kOuterTemplate);
    ASSERT_TRUE(outer.create());
    MessageSpy spy(outer.m_hWnd);
    MSG character = keyMessage(outer.m_hWnd, WM_CHAR);
    EXPECT_TRUE(outer.PreTranslateMessage(&character));
    MSG down = keyMessage(outer.m_hWnd, WM_KEYDOWN);
    // The key is consumed even though it finds nothing to click, and no command is sent.
    EXPECT_TRUE(outer.PreTranslateMessage(&down));  // no default button anywhere
    EXPECT_EQ(spy.count(WM_COMMAND), 0u);
    outer.DestroyWindow();
}

TEST_F(DialogTest, TabMovesByIdWithoutWrapSkippingDisabledAndFlagged) {
    mui::Dialog outer(static_cast<mui::Dialog*>(nullptr), kOuterTemplate);
    ASSERT_TRUE(outer.create());
    std::deque<mui::Button> b;
    mui::VFlow flow(&outer, 0, {});
    // The buttons are created in an order that differs from that of their ids, so following
    // creation order would fail. In the list below b[0] is 10, b[1] 40, b[2] 20, b[3] 30 and b[4]
    // 50.
    const int ids[] = {10, 40, 20, 30, 50};
    for (int id : ids) {
        b.emplace_back(u"x");
        b.back().tabOrder = id;
        flow.add({&b.back()});
    }
    b[3].enable(false);            // 30
    b[1].flags |= 0x1000;          // 40
    MSG tab{b[0].m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    b[0].SetFocus();
    EXPECT_TRUE(b[0].handleTabKey(&tab));
    EXPECT_EQ(GetFocus(), b[2].m_hWnd);  // 10 -> 20
    b[2].focusNext();
    EXPECT_EQ(GetFocus(), b[4].m_hWnd);  // 20 -> 50, past the disabled 30 and the flagged 40
    b[4].focusNext();
    EXPECT_EQ(GetFocus(), b[4].m_hWnd);  // no wrap
    // The direction is taken from the state of the Shift key, not from an argument, so the key is
    // pressed and pumped first. It must be released again before the test ends.
    Input::keyDown(VK_SHIFT);
    pumpUntilIdle();
    b[4].focusNext();
    EXPECT_EQ(GetFocus(), b[2].m_hWnd);  // back to 20
    b[0].SetFocus();
    b[0].focusNext();
    EXPECT_EQ(GetFocus(), b[0].m_hWnd);  // Shift+Tab from the lowest id keeps the focus
    Input::keyUp(VK_SHIFT);
    pumpUntilIdle();
    MSG other{b[0].m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    // Keys other than Tab are refused, so the caller can go on handling them.
    EXPECT_FALSE(b[0].handleTabKey(&other));
    outer.DestroyWindow();
}

TEST_F(DialogTest, ToolHitTestFindsTheControlsTip) {
    mui::Dialog outer(static_cast<mui::Dialog*>(nullptr), kOuterTemplate);
    ASSERT_TRUE(outer.create());
    mui::Button plain(u"plain"), tipped(u"tipped");
    tipped.setToolTip(u"Help text");
    mui::VFlow flow(&outer, 0, {});
    flow.add({&plain, &tipped});
    mui::ToolHit hit;
    const POINT inside{tipped.rect.left + 2, tipped.rect.top + 2};
    // The result is the id of the control under the point, or -1 where there is no tip. The owner
    // reported with it is the dialog, not the control.
    EXPECT_EQ(outer.toolHitTest(inside, &hit), tipped.tabOrder);
    EXPECT_EQ(hit.text, u"Help text");
    EXPECT_EQ(hit.owner, outer.m_hWnd);
    EXPECT_EQ(hit.rect.top, tipped.rect.top);
    EXPECT_EQ(outer.toolHitTest({plain.rect.left + 2, plain.rect.top + 2}, &hit), -1);
    EXPECT_EQ(outer.toolHitTest({-5, -5}, &hit), -1);
    outer.DestroyWindow();
}

TEST_F(DialogTest, MessageTableOfTheInstance) {
    mui::Dialog outer(static_cast<mui::Dialog*>(nullptr), kOuterTemplate);
    ASSERT_TRUE(outer.create());
    // The class library walks a message table until it meets the closing entry, so the zero entry
    // with AfxSig_end must come last.
    auto table = mui::Dialog::standardEntries();
    table.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
    outer.setMessageEntries(table);
    EXPECT_EQ(outer.SendMessage(mui::kUserMessage, 1, 2), 0);
    // Control colour goes to the style: the body background brush.
    HDC dc = GetDC(outer.m_hWnd);
    // A colour message answers in two ways, with the returned brush and with the background colour
    // set in the device context; both are checked.
    const auto brush = reinterpret_cast<HBRUSH>(outer.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                                                  reinterpret_cast<LPARAM>(outer.m_hWnd)));
    EXPECT_EQ(brush, Style::backgroundBrush());
    EXPECT_EQ(GetBkColor(dc), Style::colorRef(31));
    ReleaseDC(outer.m_hWnd, dc);
    // Vertical scroll reaches onVScroll.
    outer.rect = {0, 0, 100, 100};
    outer.setContentHeight(400);
    // The low word carries the scroll code and the high word the position, which the dialog has to
    // unpack for its handler.
    outer.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 123), 0);
    EXPECT_EQ(outer.scroll.nPos, 123);
    outer.DestroyWindow();
}

}  // namespace
