/*
 * Runs the list box on a dialog with simulated mouse, keys and clock, and checks its size,
 * selection, notifications, painting and tooltips. Tests get their list from list(), which also
 * adds it to the fixture's dialog, or construct one alone when only its layout matters. Input is
 * aimed at a row with rowPoint(), and the messages are pumped before the list's state is read,
 * because input takes effect when its messages are handled. The expected pixels rest on rows 36
 * pixels high.
 */
#include "common/ui/listbox/listbox.h"

#include <gtest/gtest.h>

#include "common/ui/style/style.h"
#include "platform/win32/controls/tooltip/tooltip_testing.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/drawing.h"
#include "support/toolkit_dialog.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::MessageSpy;
using plat::win32::testing::pumpUntilIdle;
using testsupport::argbOf;
using testsupport::exact;
using testsupport::failedProbes;

class ListboxTest : public testsupport::ToolkitDialogTest {
protected:
    // The list is 200 pixels wide and has its window once add() has run. The default flags give it
    // a button row below the entries; 0x1003 gives the read-only form without one.
    mui::Listbox& list(unsigned flags = 3, const std::u16string& caption = u"Masks", int rows = 4) {
        auto& l = make<mui::Listbox>(flags, caption, rows, 200, u"Add a mask");
        add(l);
        return l;
    }
    // Keeps the WM_COMMAND messages whose low word is the control's id and returns their high
    // words, the notification codes. The order of arrival is kept, so a test can compare the exact
    // sequence.
    static std::vector<WORD> codes(const MessageSpy& spy, int id) {
        std::vector<WORD> out;
        for (const auto& e : spy.entries())
            if (e.message == WM_COMMAND && LOWORD(e.wParam) == id) out.push_back(HIWORD(e.wParam));
        return out;
    }
    // The screen point of a row's text or of its action zone.
    POINT rowPoint(const mui::Listbox& l, int row, bool action = false) const {
        RECT r;
        l.GetWindowRect(&r);
        // The middle of the row, counted from the top of the window: row 2 lies at 36 * 2 + 18 =
        // 90. Scrolling is not taken into account, so the list must stand at its first row. The
        // action point lies 10 pixels in from the right edge.
        return {action ? r.right - 10 : r.left + 20, r.top + 36 * row + 18};
    }
};

TEST_F(ListboxTest, LayoutHeightFromRowsCaptionAndButton) {
    struct Case {
        unsigned flags;
        const char16_t* caption;
        int rows;
        int height, top, bottom;
    };
    // Eight rows take 8 * 36 = 288 pixels and 4 more are added; the caption and the button row add
    // 36 each where present. With both this is 288 + 4 + 36 + 36 = 364, with one of them 328.
    const Case cases[] = {
        {3, u"Masks", 8, 364, 36, 36},
        {3, u"", 8, 328, 0, 36},
        {0x1003, u"Masks", 8, 328, 36, 0},  // read-only: no button row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // Constructed without a dialog: the size and the insets must be known before any window
        // exists.
        mui::Listbox l(c.flags, c.caption, c.rows, 200, u"");
        EXPECT_EQ(l.rect.bottom - l.rect.top, c.height);
        EXPECT_EQ(l.rect.right - l.rect.left, 200);
        EXPECT_EQ(l.insets.top, c.top);
        EXPECT_EQ(l.insets.bottom, c.bottom);
        EXPECT_EQ(l.rowHeight, 36);
    }
}

// The option "bgcolor" writes the default fonts anew: the open list keeps
// a live font, the style's current one.
TEST_F(ListboxTest, HoldsTheCurrentFontAfterTheBackgroundChanges) {
    auto& l = list();
    Style::setBackgroundColor(0x15181B);
    Style::updateResources();
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(l.SendMessage(WM_GETFONT, 0, 0));
    // GetObjectType returns 0 for a deleted handle, so this fails if the list still holds the font
    // that was replaced.
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(font, Style::font(0));
}

TEST_F(ListboxTest, ShrinksToItsRowsWithTheButtonBelow) {
    auto& l = list(3, u"Masks", 4);
    ASSERT_NE(l.m_hWnd, nullptr);
    EXPECT_EQ(l.GetItemHeight(0), 36);
    // The steps give the total number of rows, and the list is not emptied between them, so they
    // must come in rising order. The height is 36 per row plus 4: three rows give 112, four give
    // 148, and six stay at 148 because the list was laid out for four.
    struct Step {
        int rows;
        int height;
    };
    // Empty: one row high; then one row per entry up to the layout's room.
    for (const Step s : {Step{0, 40}, Step{1, 40}, Step{3, 112}, Step{4, 148}, Step{6, 148}}) {
        SCOPED_TRACE(s.rows);
        while (l.count < s.rows) l.addString(u"zone " + std::u16string(1, static_cast<char16_t>(u'0' + l.count)));
        RECT r;
        l.GetWindowRect(&r);
        EXPECT_EQ(r.bottom - r.top, s.height);
        RECT b;
        l.button.GetWindowRect(&b);
        EXPECT_EQ(b.top, r.bottom + l.button.margins.top) << "the button sits right below the last row";
        EXPECT_EQ(b.right, r.right - l.button.margins.right);
    }
    // The list's own counter and the control's count must both drop to zero.
    l.clear();
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.GetCount(), 0);
    mui::Listbox& fixed = list(0x1003, u"", 2);
    EXPECT_EQ(fixed.button.m_hWnd, nullptr) << "a read-only list has no button";
}

// Rows added after the page was scrolled: the button still follows the last
// row, where the list now is.
TEST_F(ListboxTest, ButtonFollowsTheRowsInAScrolledPage) {
    // The spacer above and the tall node below give the page enough length to scroll.
    auto& spacer = make<mui::LayoutInfo>();
    spacer.rect = {0, 0, 100, 300};
    add(spacer);
    auto& l = list(3, u"Masks", 4);
    auto& below = make<mui::LayoutInfo>();
    below.rect = {0, 0, 100, 600};
    add(below);
    // The high word of wParam carries the new position, 200. The scroll must come before the rows
    // are added, since the test is about placing the button from where the list has moved to.
    dialog->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 200), 0);
    pumpUntilIdle();
    for (const char16_t* t : {u"one", u"two"}) l.addString(t);
    RECT r, b;
    l.GetWindowRect(&r);
    l.button.GetWindowRect(&b);
    EXPECT_EQ(b.top, r.bottom + l.button.margins.top);
    EXPECT_EQ(b.right, r.right - l.button.margins.right);
}

TEST_F(ListboxTest, ActionZoneOfTheSelectedRow) {
    auto& l = list();
    for (const char16_t* t : {u"one", u"two", u"three"}) l.addString(t);
    // The spy starts after the rows are in, so it records just what the mouse input causes.
    MessageSpy spy(dialog->m_hWnd);
    // The action zone of a row that is not selected selects it normally.
    Input::moveTo(rowPoint(l, 1, true));
    pumpUntilIdle();
    EXPECT_EQ(l.hoverRow, 1);
    EXPECT_EQ(l.actionRow, 1);
    Input::click(rowPoint(l, 1, true));
    pumpUntilIdle();
    EXPECT_EQ(l.GetCurSel(), 1);
    // The first click also brings the focus to the list, so the focus notification comes before
    // the change of selection.
    EXPECT_EQ(codes(spy, l.GetDlgCtrlID()), (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE}));
    // On the selected row it sends 7 and leaves the selection.
    spy.clear();
    Input::advanceTime(1000);  // no double click
    Input::click(rowPoint(l, 1, true));
    pumpUntilIdle();
    EXPECT_EQ(codes(spy, l.GetDlgCtrlID()), std::vector<WORD>{mui::kListAction});
    EXPECT_EQ(l.GetCurSel(), 1);
    // Left of the zone: no action row.
    Input::moveTo(rowPoint(l, 1));
    pumpUntilIdle();
    EXPECT_EQ(l.actionRow, -1);
    EXPECT_EQ(l.hoverRow, 1);
    // Leaving the list removes the highlight.
    Input::moveTo({600, 600});
    pumpUntilIdle();
    EXPECT_EQ(l.hoverRow, -1);
}

// The list asks its dialog for every key (it wants keyboard input); a dialog
// that does not answer leaves the list its own keys.
TEST_F(ListboxTest, KeysMoveTheSelectionInsideADialog) {
    // Room for eight rows keeps all five entries in view, so the keys cause no scrolling.
    auto& l = list(3, u"Masks", 8);
    for (const char16_t* t : {u"one", u"two", u"three", u"four", u"five"}) l.addString(t);
    Input::click(rowPoint(l, 2));
    pumpUntilIdle();
    ASSERT_EQ(GetFocus(), l.m_hWnd);
    ASSERT_EQ(l.GetCurSel(), 2);
    struct Step {
        UINT vk;
        int selected;
    };
    // The second step down reaches the last entry, 4, and the third stays there instead of
    // wrapping to 0. The step up then gives 3, which shows that the extra key press was not
    // stored.
    const Step steps[] = {{VK_DOWN, 3}, {VK_DOWN, 4}, {VK_DOWN, 4}, {VK_UP, 3}, {VK_HOME, 0}, {VK_END, 4}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.vk);
        Input::key(s.vk);
        testsupport::pumpThroughObjects();
        EXPECT_EQ(l.GetCurSel(), s.selected);
    }
}

TEST_F(ListboxTest, HoveredSelectedRowShowsTheGlyphInTheActionColour) {
    auto& l = list();
    for (const char16_t* t : {u"one", u"two"}) l.addString(t);
    // Selecting row 0 while row 1 is hovered keeps the two states apart: the selected row is still
    // expected in the normal background colour.
    l.SetCurSel(0);
    Input::moveTo(rowPoint(l, 1));
    pumpUntilIdle();
    // In the list's client area, y = 36 + 5 = 41 lies inside row 1, while 35 and 71 are the last
    // pixel lines of rows 0 and 1.
    auto s = shot(l.m_hWnd);
    // Row 1 hovered (colour 32), row 0 not (colour 31); the bottom rows of both in colour 35.
    EXPECT_EQ(failedProbes(s.get(), {exact(3, 36 + 5, argbOf(Style::colorRef(32))), exact(3, 5, argbOf(Style::colorRef(31))),
                                     exact(3, 35, argbOf(Style::colorRef(35))), exact(3, 71, argbOf(Style::colorRef(35)))}),
              std::vector<std::string>{});
    testsupport::keepDrawing(s.get(), "listbox", "hover");
}

TEST_F(ListboxTest, CaptionAndTheRuleAboveTheRows) {
    auto& l = list(3, u"Masks", 2);
    l.addString(u"one");
    // Only makes the dialog paint; the picture is dropped and a second one is taken below.
    shot(dialog->m_hWnd);
    // Frames drawn on the dialog are lost when it paints after them: again.
    l.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    auto s = shot(dialog->m_hWnd);
    RECT r;
    l.GetWindowRect(&r);
    POINT top{r.left, r.top};
    // The caption and the rule lie outside the list's window, so the probes use the dialog's
    // coordinates. The rule is the two pixel lines just above the list; the third line up is
    // background again.
    ScreenToClient(dialog->m_hWnd, &top);
    EXPECT_EQ(failedProbes(s.get(), {exact(top.x + 3, top.y - 1, argbOf(Style::colorRef(35))),
                                     exact(top.x + 3, top.y - 2, argbOf(Style::colorRef(35))),
                                     exact(top.x + 3, top.y - 3, argbOf(Style::colorRef(31)))}),
              std::vector<std::string>{});
    // The caption's text lies in the row above, from 2 units in.
    int dark = 0;
    // Counts the pixels whose low colour byte is below half. One is enough, so the test does not
    // depend on the shapes of the letters.
    for (int x = top.x + 24; x < top.x + 80; ++x)
        for (int y = top.y - 24; y < top.y - 3; ++y)
            if ((plat::win32::testing::Screen::pixelAt(s.get(), x, y) & 0xFF) < 0x80) ++dark;
    EXPECT_GT(dark, 0);
}

TEST_F(ListboxTest, RowsFromAThousandOnAreDrawnWithoutText) {
    auto& l = list(0x1003, u"", 2);
    // The loop runs up to and including 1000, because row 1000 is the 1001st entry.
    for (int i = 0; i <= 1000; ++i) l.AddString(u"WWWWWW");
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's DC: a fresh memory DC holds a monochrome bitmap, and one compatible
    // with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 36);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Calls DrawItem directly, so the row need not be scrolled into view. The bitmap is not
    // cleared between calls: row 1000 is drawn over the text of row 999, and a count of 0 also
    // shows that its background covers what was there.
    const auto darkPixels = [&](UINT row) {
        DRAWITEMSTRUCT item{ODT_LISTBOX, 0, row, ODA_DRAWENTIRE, 0, l.m_hWnd, dc, {0, 0, 200, 36}, 0};
        l.DrawItem(&item);
        int dark = 0;
        for (int x = 12; x < 100; ++x)
            for (int y = 5; y < 30; ++y)
                if ((plat::gdi::readPixel(plat::gdi::surfaceOfBitmap(bitmap), x, y) & 0xFF) < 0x80) ++dark;
        return dark;
    };
    EXPECT_GT(darkPixels(999), 0);
    EXPECT_EQ(darkPixels(1000), 0);
    // The bitmap must be out of the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

TEST_F(ListboxTest, RowsAreToolsOfTheirOwn) {
    auto& l = list();
    l.setToolTip(u"Double-click to edit");
    for (const char16_t* t : {u"one", u"two", u"three"}) l.addString(t);
    const int id = l.GetDlgCtrlID();
    struct Case {
        int row;
        INT_PTR expected;
    };
    // The expected ids fit id + 4 * (row + 1): row 0 gives id + 4 and row 2 gives id + 12.
    for (const Case c : {Case{0, id + 4}, Case{2, id + 12}}) {
        TOOLINFOW info{};
        const INT_PTR got = l.OnToolHitTest(CPoint(20, 36 * c.row + 5), &info);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(info.uId, static_cast<UINT_PTR>(c.expected));
        ASSERT_NE(info.lpszText, nullptr);
        EXPECT_EQ(std::u16string(info.lpszText), u"Double-click to edit");
        EXPECT_EQ(info.rect.top, 36 * c.row);
        // The hit test hands over a heap copy of the text, which the caller must free.
        std::free(info.lpszText);
    }
    TOOLINFOW none{};
    EXPECT_EQ(l.OnToolHitTest(CPoint(20, 36 * 3 + 2), &none), -1) << "below the last row";

    // Through the dialog: the tip shows the row's tool after the rest.
    POINT p = rowPoint(l, 2);
    Input::moveTo(p);
    pumpUntilIdle();
    // Moves the simulated clock past the tooltip delay, so the test does not wait in real time.
    Input::advanceTime(kToolTipDelay);
    auto tip = plat::win32::testing::visibleTooltip();
    ASSERT_TRUE(tip.has_value());
    EXPECT_EQ(tip->id, static_cast<UINT_PTR>(id + 12));
    EXPECT_EQ(tip->text, u"Double-click to edit");
    Input::moveTo(rowPoint(l, 0));
    pumpUntilIdle();
    EXPECT_FALSE(plat::win32::testing::visibleTooltip().has_value()) << "another row is another tool";
}

}  // namespace
