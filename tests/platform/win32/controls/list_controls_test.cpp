/*
 * Drives a list box and a combo box with window messages and simulated mouse and keyboard input,
 * then checks their answers, their geometry and what the parent window recorded. The fixtures
 * create the parent, the control and its rows, let creation settle and clear the records, so that
 * what is recorded next stems from the test's own steps. After giving input the tests pump
 * messages until idle before they check its effect. Input points are screen coordinates, while
 * item and draw rectangles are relative to the window that shows the rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "owner_draw_parent.h"
#include "platform/win32/controls.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/window_testing.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;
using testsupport::DrawCall;
using testsupport::OwnerDrawParent;

// LBS_OWNERDRAWFIXED makes the list ask its parent for the row height and for the drawing,
// LBS_HASSTRINGS lets it keep the row texts all the same, and LBS_NOTIFY is what makes it report
// selection changes through WM_COMMAND.
constexpr DWORD kListStyle = LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;

// A list box at (10, 10) 120 x 100 in the parent (screen 110, 110), rows of 20.
struct ListFixture {
    // The list is a child window of this parent, so it goes when the parent's destructor destroys
    // its window; the fixture needs no cleanup of its own.
    OwnerDrawParent parent;
    HWND list = nullptr;
    explicit ListFixture(int rows, DWORD style = kListStyle) {
        list = parent.child(plat::win32::listBoxClassName(), style, 10, 10, 120, 100);
        for (int i = 0; i < rows; ++i) {
            // The row's number is a single character counted up from '0', so the texts are digits
            // for at most ten rows.
            const std::u16string text = u"row " + std::u16string(1, static_cast<char16_t>(u'0' + i));
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        // Pumping has to come before clear(), or the first paint would land in the records after
        // they were emptied. clear() leaves parent.measured alone, so the measuring done at
        // creation can still be checked.
        pumpUntilIdle();
        parent.clear();
    }
    // The middle of a row as a screen point: row 2 gives y = 110 + 40 + 10 = 160. The argument
    // counts from the top of the list window, so it equals the item index only while the list is
    // not scrolled.
    POINT rowPoint(int visibleRow) const { return {150, 110 + 20 * visibleRow + 10}; }
};

// Picks the calls whose action equals the given one exactly, in the order they arrived. The result
// holds copies, so it stays valid after parent.clear().
std::vector<DrawCall> drawsOf(const std::vector<DrawCall>& all, UINT action) {
    std::vector<DrawCall> out;
    for (const auto& d : all)
        if (d.action == action) out.push_back(d);
    return out;
}

TEST(ListBoxTest, MeasuresOnceAtCreationAndDrawsEveryVisibleRow) {
    ListFixture f(3);
    ASSERT_EQ(f.parent.measured.size(), 1u);
    EXPECT_EQ(f.parent.measured[0].CtlType, ODT_LISTBOX);
    EXPECT_EQ(f.parent.measured[0].itemID, 0u);
    // The width handed to the parent is the full 120 of the list, as the style asks for no border
    // or scroll bar.
    EXPECT_EQ(f.parent.measured[0].itemWidth, 120u);
    EXPECT_EQ(SendMessageW(f.list, LB_GETITEMHEIGHT, 0, 0), 20);

    SendMessageW(f.list, LB_SETCURSEL, 1, 0);
    f.parent.clear();
    // A null rectangle invalidates the whole client area, and the repaint comes with the pump. The
    // list is 100 high and has room for five rows of 20, so the three rows must each be drawn in
    // full once.
    InvalidateRect(f.list, nullptr, TRUE);
    pumpUntilIdle();
    const auto draws = drawsOf(f.parent.draws, ODA_DRAWENTIRE);
    ASSERT_EQ(draws.size(), 3u);
    for (UINT i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].type, ODT_LISTBOX);
        EXPECT_EQ(draws[i].id, 42u);
        EXPECT_EQ(draws[i].item, i);
        EXPECT_EQ(draws[i].window, f.list);
        // Masked to the one bit under test, so other state such as the focus does not matter here.
        EXPECT_EQ(draws[i].state & ODS_SELECTED, i == 1 ? ODS_SELECTED : 0u);
        EXPECT_EQ(draws[i].rect.top, static_cast<LONG>(20 * i));
        EXPECT_EQ(draws[i].rect.right, 120);
    }
    EXPECT_TRUE(f.parent.notices.empty()) << "LB_SETCURSEL does not notify";
}

TEST(ListBoxTest, PressSelectsWithOneNotificationAndOnlyOnAChange) {
    ListFixture f(4);
    Input::click(f.rowPoint(2));
    pumpUntilIdle();
    EXPECT_EQ(SendMessageW(f.list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(GetFocus(), f.list);
    std::vector<UINT> codes = f.parent.commandCodes();
    // Counted instead of comparing the whole sequence, because the first click also gives the list
    // the focus and may bring other codes.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), 1);
    // The new row is drawn selected at once.
    auto selects = drawsOf(f.parent.draws, ODA_SELECT);
    // Nothing was selected before, so there is no old row to redraw. The later move from row 2 to
    // row 0 gives two calls instead: first the old row without ODS_SELECTED, then the new row with
    // it.
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_EQ(selects[0].item, 2u);
    EXPECT_EQ(selects[0].state & ODS_SELECTED, ODS_SELECTED);

    f.parent.clear();
    Input::click(f.rowPoint(2));
    pumpUntilIdle();
    codes = f.parent.commandCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), 0) << "the selected row again";

    f.parent.clear();
    Input::click(f.rowPoint(0));
    pumpUntilIdle();
    selects = drawsOf(f.parent.draws, ODA_SELECT);
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects[0].item, 2u);
    EXPECT_EQ(selects[0].state & ODS_SELECTED, 0u);
    EXPECT_EQ(selects[1].item, 0u);
    EXPECT_EQ(selects[1].state & ODS_SELECTED, ODS_SELECTED);

    // Below the last row nothing is selected.
    f.parent.clear();
    // Client y 90 is still inside the list, which is 100 high, but past the four rows, which end
    // at 80. The click must leave row 0 selected.
    Input::click({150, 110 + 90});
    pumpUntilIdle();
    EXPECT_EQ(SendMessageW(f.list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(drawsOf(f.parent.draws, ODA_SELECT).empty());
}

TEST(ListBoxTest, NotificationsOnlyWithNotifyStyle) {
    // Without LBS_NOTIFY the click still selects the row, but no WM_COMMAND of any kind reaches
    // the parent.
    ListFixture f(3, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
    Input::click(f.rowPoint(1));
    pumpUntilIdle();
    EXPECT_EQ(SendMessageW(f.list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(f.parent.commandCodes().empty());
}

TEST(ListBoxTest, KeysMoveTheSelectionAndTheParentMayTakeThem) {
    // LBS_WANTKEYBOARDINPUT makes the list send WM_VKEYTOITEM to the parent before it acts on a
    // key. The parent's initial answer of -1 asks for the normal action, which the table below
    // relies on.
    ListFixture f(8, kListStyle | LBS_WANTKEYBOARDINPUT);
    SetFocus(f.list);
    struct Case {
        UINT vk;
        int expected;
    };
    // The cases form one sequence, each starting from the selection the one before it left. The
    // first Down finds no selection and takes row 0; Down on row 7 and Up on row 0 stay where they
    // are.
    const Case cases[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_END, 7}, {VK_DOWN, 7}, {VK_UP, 6}, {VK_HOME, 0}, {VK_UP, 0}};
    // Stands for no selection, so the first key counts as a change. A key that leaves the
    // selection in place, such as Down after End, must send no LBN_SELCHANGE.
    int previous = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vk);
        f.parent.clear();
        Input::key(c.vk);
        pumpUntilIdle();
        EXPECT_EQ(SendMessageW(f.list, LB_GETCURSEL, 0, 0), c.expected);
        const auto codes = f.parent.commandCodes();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), c.expected != previous ? 1 : 0);
        previous = c.expected;
    }
    // The end of the list scrolled into view.
    Input::key(VK_END);
    pumpUntilIdle();
    // Eight rows with five visible put the last page at top index 8 - 5 = 3.
    EXPECT_EQ(SendMessageW(f.list, LB_GETTOPINDEX, 0, 0), 3);

    // The selection is on row 7 here, so if the parent's answer were ignored, Home would move it
    // to row 0 and both checks below would fail.
    f.parent.vkeyAnswer = -2;
    Input::key(VK_HOME);
    pumpUntilIdle();
    EXPECT_EQ(SendMessageW(f.list, LB_GETCURSEL, 0, 0), 7) << "-2 from WM_VKEYTOITEM takes the key";
    f.parent.vkeyAnswer = 2;
    Input::key(VK_HOME);
    pumpUntilIdle();
    EXPECT_EQ(SendMessageW(f.list, LB_GETCURSEL, 0, 0), 2) << "an index selects that row";
}

TEST(ListBoxTest, ItemFromPointGivesTheNearestRowAndWhetherOutside) {
    ListFixture f(3);
    struct Case {
        int x, y;
        int row;
        bool outside;
    };
    // The row follows from y alone and is clamped to the existing rows: y 39 is row 39 / 20 = 1, y
    // 61 lies past the end at 60 and gives row 2 as outside, and y -3 gives row 0. x 130 is right
    // of the 120 wide list, so the point is outside though its row is still 0.
    const Case cases[] = {
        {5, 5, 0, false}, {5, 39, 1, false}, {5, 45, 2, false}, {5, 61, 2, true},
        {5, 99, 2, true}, {130, 5, 0, true}, {5, -3, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // The low word holds the row and the high word tells whether the point is outside. The
        // coordinates travel as 16-bit words, so -3 arrives as 0xFFFD and has to be read back as a
        // signed value.
        const auto r = static_cast<DWORD>(
            SendMessageW(f.list, LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y))));
        EXPECT_EQ(static_cast<int>(LOWORD(r)), c.row);
        EXPECT_EQ(HIWORD(r) != 0, c.outside);
    }
}

TEST(ListBoxTest, RowsBeyondTheHeightScrollByRows) {
    ListFixture f(9);
    // Nine rows need 180 of the 100 available, so the list must have turned on the scroll bar
    // itself; the fixture's style does not ask for one.
    EXPECT_NE(GetWindowLongPtrW(f.list, GWL_STYLE) & WS_VSCROLL, 0);
    // The wheel input carries no position, so the cursor is first put over the list.
    Input::moveTo(f.rowPoint(1));
    Input::wheel(-WHEEL_DELTA);
    pumpUntilIdle();
    // One notch scrolls three rows. Row 4 is then the second visible one, which puts its rectangle
    // at (4 - 3) x 20 = 20.
    EXPECT_EQ(SendMessageW(f.list, LB_GETTOPINDEX, 0, 0), 3);
    RECT r{};
    SendMessageW(f.list, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.top, 20);
    // Three more notches ask for nine rows, but the last page starts at 9 - 5 = 4.
    Input::wheel(-3 * WHEEL_DELTA);
    pumpUntilIdle();
    EXPECT_EQ(SendMessageW(f.list, LB_GETTOPINDEX, 0, 0), 4) << "no further than the last page";
    SendMessageW(f.list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(f.list, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(GetWindowLongPtrW(f.list, GWL_STYLE) & WS_VSCROLL, 0);
}

TEST(ListBoxTest, InsertAndDeleteKeepTheSelectionOnItsRow) {
    ListFixture f(3);
    SendMessageW(f.list, LB_SETCURSEL, 1, 0);
    SendMessageW(f.list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"first"));
    // The rows are now "first", "row 0", "row 1", "row 2". The selection stays with "row 1", whose
    // index went from 1 to 2.
    EXPECT_EQ(SendMessageW(f.list, LB_GETCURSEL, 0, 0), 2);
    char16_t buffer[16]{};
    // LB_GETTEXT returns the length without the terminator. It is given no buffer size, so the
    // buffer must have room for the longest text and its terminator.
    EXPECT_EQ(SendMessageW(f.list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_EQ(std::u16string(buffer), u"first");
    // LB_DELETESTRING returns the number of rows left. Removing a row above the selection moves
    // its index down, while removing the selected row itself leaves no selection.
    EXPECT_EQ(SendMessageW(f.list, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessageW(f.list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(f.list, LB_DELETESTRING, 1, 0), 2);
    EXPECT_EQ(SendMessageW(f.list, LB_GETCURSEL, 0, 0), LB_ERR);
    // Two rows are left, so the indexes 5, 9 and 7 are out of range and each message must fail
    // with LB_ERR. Index 1 is the last valid one, used for the item data below.
    EXPECT_EQ(SendMessageW(f.list, LB_DELETESTRING, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(f.list, LB_GETTEXTLEN, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(f.list, LB_SETCURSEL, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(f.list, LB_INSERTSTRING, 7, reinterpret_cast<LPARAM>(u"x")), LB_ERR);
    SendMessageW(f.list, LB_SETITEMDATA, 1, 77);
    EXPECT_EQ(SendMessageW(f.list, LB_GETITEMDATA, 1, 0), 77);
}

TEST(ListBoxTest, SortedListInsertsInOrder) {
    OwnerDrawParent parent;
    HWND list = parent.child(plat::win32::listBoxClassName(), LBS_SORT | LBS_HASSTRINGS, 0, 0, 100, 100);
    // LB_ADDSTRING puts a row at its sorted place under LBS_SORT, so reading the rows back by
    // index has to give alphabetical order whatever the order of adding.
    for (const char16_t* t : {u"pear", u"apple", u"quince", u"banana"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    std::vector<std::u16string> rows;
    for (int i = 0; i < 4; ++i) {
        char16_t buffer[16]{};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        rows.emplace_back(buffer);
    }
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"apple", u"banana", u"pear", u"quince"}));
}

// ---- Combo box --------------------------------------------------------------------

// A combo box at (10, 10) 120 x 24 (screen 110, 110), rows of 20.
struct ComboFixture {
    // Covers screen 100 to 400 both ways, which leaves space below the combo box for the tests to
    // press beside the open list and still hit this parent.
    OwnerDrawParent parent{300, 300};
    HWND combo = nullptr;
    HWND list = nullptr;
    explicit ComboFixture(int rows) {
        combo = parent.child(plat::win32::comboBoxClassName(), CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                             10, 10, 120, 24);
        for (int i = 0; i < rows; ++i) {
            const std::u16string text = u"item " + std::u16string(1, static_cast<char16_t>(u'a' + i));
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        // GetComboBoxInfo needs the structure's size filled in beforehand. It is how the fixture
        // gets the handle of the drop-down list, a window separate from the field.
        COMBOBOXINFO info{sizeof(COMBOBOXINFO), {}, {}, 0, nullptr, nullptr, nullptr};
        GetComboBoxInfo(combo, &info);
        list = info.hwndList;
        pumpUntilIdle();
        parent.clear();
    }
    // A point on a row of the open list (just below the field at y 134).
    static POINT rowPoint(int row) { return {150, 134 + 1 + 20 * row + 10}; }
    void open() {
        Input::click({150, 120});
        pumpUntilIdle();
    }
};

TEST(ComboBoxTest, MeasuresFieldAndRowsAndHasAHiddenListFromTheStart) {
    ComboFixture f(3);
    // The combo box asks twice at creation, first for the field with item -1 and then for the rows
    // with item 0. The parent answers 18 and 20, which CB_GETITEMHEIGHT must give back.
    ASSERT_EQ(f.parent.measured.size(), 2u);
    EXPECT_EQ(static_cast<int>(f.parent.measured[0].itemID), -1);
    EXPECT_EQ(f.parent.measured[1].itemID, 0u);
    EXPECT_EQ(f.parent.measured[0].CtlType, ODT_COMBOBOX);
    EXPECT_EQ(SendMessageW(f.combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 18);
    EXPECT_EQ(SendMessageW(f.combo, CB_GETITEMHEIGHT, 0, 0), 20);

    COMBOBOXINFO info{sizeof(COMBOBOXINFO), {}, {}, 0, nullptr, nullptr, nullptr};
    ASSERT_TRUE(GetComboBoxInfo(f.combo, &info));
    EXPECT_EQ(info.hwndCombo, f.combo);
    // CBS_DROPDOWNLIST has no edit control, so there is no item window to report.
    EXPECT_EQ(info.hwndItem, nullptr);
    ASSERT_NE(info.hwndList, nullptr);
    char16_t name[32]{};
    GetClassNameW(info.hwndList, name, 32);
    EXPECT_EQ(std::u16string(name), u"ComboLBox");
    EXPECT_FALSE(IsWindowVisible(info.hwndList));
    // The list is a popup owned by the parent's top-level window, not a child of the combo box, so
    // it can reach beyond the field.
    EXPECT_EQ(GetWindow(info.hwndList, GW_OWNER), f.parent.hwnd);
    EXPECT_NE(GetWindowLongPtrW(info.hwndList, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_FALSE(GetComboBoxInfo(f.parent.hwnd, &info));
}

TEST(ComboBoxTest, ScrollStyleBelongsToTheListNotTheField) {
    OwnerDrawParent parent;
    HWND combo = parent.child(plat::win32::comboBoxClassName(), WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0,
                              120, 24);
    RECT client{};
    GetClientRect(combo, &client);
    EXPECT_EQ(client.right, 120) << "no scroll bar beside the closed field";
    EXPECT_EQ(GetWindowLongPtrW(combo, GWL_STYLE) & WS_VSCROLL, 0);
}

TEST(ComboBoxTest, OpenListGeometry) {
    struct Case {
        int rows;
        int minVisible;
        int droppedWidth;
        int width, height;
    };
    // The height is the visible rows x 20 plus 2 for the borders: 12 rows limited to 10 give 202.
    // The list is as wide as the field unless a larger dropped width was set.
    const Case cases[] = {
        {3, 30, 0, 120, 3 * 20 + 2},    // fewer rows than the minimum
        {12, 10, 0, 120, 10 * 20 + 2},  // the minimum limits
        {12, 10, 150, 150, 10 * 20 + 2},
        {1, 0, 0, 120, 22},  // a refused minimum keeps the default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // A new combo box for each case, since the minimum and the dropped width would otherwise
        // carry over to the next one.
        ComboFixture f(c.rows);
        if (c.minVisible > 0) EXPECT_TRUE(SendMessageW(f.combo, CB_SETMINVISIBLE, static_cast<WPARAM>(c.minVisible), 0));
        else EXPECT_FALSE(SendMessageW(f.combo, CB_SETMINVISIBLE, 0, 0));
        if (c.droppedWidth > 0) SendMessageW(f.combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(c.droppedWidth), 0);
        f.open();
        EXPECT_EQ(f.parent.commandCodes(), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN})) << "the focus comes first";
        EXPECT_TRUE(SendMessageW(f.combo, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(GetCapture(), f.combo);
        EXPECT_EQ(GetFocus(), f.combo);
        EXPECT_TRUE(IsWindowVisible(f.list));
        RECT r{};
        GetWindowRect(f.list, &r);
        EXPECT_EQ(r.left, 110);
        EXPECT_EQ(r.top, 134);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        RECT dropped{};
        SendMessageW(f.combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        // The dropped rectangle is in screen coordinates and reaches from the field to the end of
        // the list, so for three rows it ends at 134 + 62 = 196.
        EXPECT_EQ(dropped.bottom, 134 + c.height);
    }
}

TEST(ComboBoxTest, MovingOverTheOpenListHighlightsEachNewRow) {
    ComboFixture f(5);
    SendMessageW(f.combo, CB_SETCURSEL, 1, 0);
    f.open();
    // The list paints the chosen row highlighted.
    const auto entire = drawsOf(f.parent.draws, ODA_DRAWENTIRE);
    // The list's rows are reported with the combo box as their window, just like the field.
    // ODS_COMBOBOXEDIT marks the field, so leaving out calls with that bit keeps the rows.
    std::vector<UINT> highlighted;
    for (const auto& d : entire)
        if (d.window == f.combo && (d.state & ODS_COMBOBOXEDIT) == 0 && (d.state & ODS_SELECTED)) highlighted.push_back(d.item);
    EXPECT_EQ(highlighted, std::vector<UINT>{1});

    f.parent.clear();
    // The second move onto row 2 changes nothing and must draw nothing. The other three moves
    // redraw the old row without the highlight and then the new row with it, six calls in all.
    for (int row : {2, 2, 3, 1}) Input::moveTo(ComboFixture::rowPoint(row));
    pumpUntilIdle();
    const auto selects = drawsOf(f.parent.draws, ODA_SELECT);
    struct Expected {
        UINT item;
        bool selected;
    };
    const Expected expected[] = {{1, false}, {2, true}, {2, false}, {3, true}, {3, false}, {1, true}};
    ASSERT_EQ(selects.size(), std::size(expected));
    for (std::size_t i = 0; i < selects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(selects[i].type, ODT_COMBOBOX);
        EXPECT_EQ(selects[i].window, f.combo);
        EXPECT_EQ(selects[i].item, expected[i].item);
        EXPECT_EQ((selects[i].state & ODS_SELECTED) != 0, expected[i].selected);
        EXPECT_EQ(selects[i].rect.top, static_cast<LONG>(1 + 20 * selects[i].item));
    }
    // The highlight is on row 1 after the last move, so Down takes it to row 2, and that row is
    // drawn last.
    Input::key(VK_DOWN);
    pumpUntilIdle();
    EXPECT_EQ(f.parent.draws.back().item, 2u) << "the arrow keys move the highlight";
    EXPECT_EQ(SendMessageW(f.combo, CB_GETCURSEL, 0, 0), 1) << "the selection waits for the close";
}

TEST(ComboBoxTest, CloseOrderAfterAChosenRow) {
    ComboFixture f(4);
    SendMessageW(f.combo, CB_SETCURSEL, 0, 0);
    f.open();
    f.parent.clear();
    // The state of the combo box at the moment a notification arrives. Checks made after the pump
    // would see just the final state and could not tell in which order things happened.
    struct Seen {
        WORD code;
        LRESULT dropped;
        LRESULT selection;
        bool captured;
        bool listVisible;
    };
    std::vector<Seen> seen;
    f.parent.onCommand = [&](WORD code) {
        seen.push_back({code, SendMessageW(f.combo, CB_GETDROPPEDSTATE, 0, 0), SendMessageW(f.combo, CB_GETCURSEL, 0, 0),
                        GetCapture() == f.combo, IsWindowVisible(f.list) != FALSE});
    };
    Input::moveTo(ComboFixture::rowPoint(2));
    Input::click(ComboFixture::rowPoint(2));
    pumpUntilIdle();
    ASSERT_EQ(seen.size(), 3u);
    // By the first of these codes the list is already hidden, the capture released and row 2
    // selected, so a parent that asks from its handler gets the finished state.
    const WORD codes[] = {CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].code, codes[i]);
        EXPECT_EQ(seen[i].dropped, FALSE);
        EXPECT_EQ(seen[i].selection, 2);
        EXPECT_FALSE(seen[i].captured);
        EXPECT_FALSE(seen[i].listVisible);
    }
    char16_t text[16]{};
    GetWindowTextW(f.combo, text, 16);
    EXPECT_EQ(std::u16string(text), u"item c");
    // The field is drawn at once with the new choice.
    bool fieldDrawn = false;
    // Rows of the list can also be drawn as item 2, so the field's bit has to be set as well. The
    // records were cleared after opening, so a match comes from the choice.
    for (const auto& d : f.parent.draws)
        if ((d.state & ODS_COMBOBOXEDIT) && d.item == 2) fieldDrawn = true;
    EXPECT_TRUE(fieldDrawn);

    // The same row again: no CBN_SELCHANGE.
    seen.clear();
    f.open();
    // Opening sends CBN_DROPDOWN to the callback too, which must not count among the codes of the
    // close.
    seen.clear();
    Input::moveTo(ComboFixture::rowPoint(2));
    Input::click(ComboFixture::rowPoint(2));
    pumpUntilIdle();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, CBN_SELENDOK);
    EXPECT_EQ(seen[1].code, CBN_CLOSEUP);
    f.parent.onCommand = nullptr;  // the fixture's windows outlive seen
}

TEST(ComboBoxTest, CancelsCloseWithoutChangingTheSelection) {
    enum class Way { pressOutside, escape, focusElsewhere, message };
    for (const Way way : {Way::pressOutside, Way::escape, Way::focusElsewhere, Way::message}) {
        SCOPED_TRACE(static_cast<int>(way));
        ComboFixture f(4);
        // Another window to take the focus, at screen (300, 300) to (340, 320), clear of the press
        // at (380, 380).
        HWND other = f.parent.child(plat::win32::buttonClassName(), 0, 200, 200, 40, 20, 43);
        SendMessageW(f.combo, CB_SETCURSEL, 1, 0);
        f.open();
        // Moves the highlight off the selected row, so that a cancel has something to discard: row
        // 3 is highlighted, yet row 1 must stay selected.
        Input::moveTo(ComboFixture::rowPoint(3));
        pumpUntilIdle();
        f.parent.clear();
        switch (way) {
            case Way::pressOutside: Input::click({380, 380}); break;
            case Way::escape: Input::key(VK_ESCAPE); break;
            case Way::focusElsewhere: SetFocus(other); break;
            case Way::message: SendMessageW(f.combo, CB_SHOWDROPDOWN, FALSE, 0); break;
        }
        pumpUntilIdle();
        std::vector<UINT> codes = f.parent.commandCodes();
        // commandCodes() gives codes without the control they came from, and some of the ways also
        // move the focus. Taking out the focus and button codes leaves the same sequence to expect
        // for each way.
        codes.erase(std::remove(codes.begin(), codes.end(), static_cast<UINT>(CBN_KILLFOCUS)), codes.end());
        codes.erase(std::remove(codes.begin(), codes.end(), static_cast<UINT>(BN_CLICKED)), codes.end());
        EXPECT_EQ(codes, (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
        EXPECT_FALSE(SendMessageW(f.combo, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_FALSE(IsWindowVisible(f.list));
        EXPECT_NE(GetCapture(), f.combo);
        EXPECT_EQ(SendMessageW(f.combo, CB_GETCURSEL, 0, 0), 1);
    }
}

TEST(ComboBoxTest, KeysOnTheClosedFieldChangeTheSelection) {
    ComboFixture f(3);
    SetFocus(f.combo);
    pumpUntilIdle();
    // Drops the focus notification, since the loop compares the complete list of codes.
    f.parent.clear();
    struct Case {
        UINT vk;
        int selection;
        bool notified;
    };
    // A sequence again, starting without a selection. Down on the last row changes nothing and so
    // must not notify.
    const Case cases[] = {{VK_DOWN, 0, true}, {VK_DOWN, 1, true}, {VK_END, 2, true}, {VK_DOWN, 2, false}, {VK_UP, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vk);
        f.parent.clear();
        Input::key(c.vk);
        pumpUntilIdle();
        EXPECT_EQ(SendMessageW(f.combo, CB_GETCURSEL, 0, 0), c.selection);
        EXPECT_EQ(f.parent.commandCodes(), c.notified ? std::vector<UINT>{CBN_SELCHANGE} : std::vector<UINT>{});
        EXPECT_FALSE(SendMessageW(f.combo, CB_GETDROPPEDSTATE, 0, 0));
    }
    Input::key(VK_F4);
    pumpUntilIdle();
    EXPECT_TRUE(SendMessageW(f.combo, CB_GETDROPPEDSTATE, 0, 0));
    // The closed keys left row 1 selected, so Up highlights row 0 and Enter makes it the
    // selection.
    Input::key(VK_UP);
    Input::key(VK_RETURN);
    pumpUntilIdle();
    EXPECT_FALSE(SendMessageW(f.combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(f.combo, CB_GETCURSEL, 0, 0), 0) << "Enter takes the highlighted row";
}

TEST(ComboBoxTest, SelectionMessagesAndBounds) {
    ComboFixture f(3);
    EXPECT_EQ(SendMessageW(f.combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(f.combo, CB_SETCURSEL, 2, 0), 2);
    EXPECT_TRUE(f.parent.commandCodes().empty()) << "CB_SETCURSEL does not notify";
    // An index out of range returns CB_ERR and also clears the selection, so the earlier choice of
    // row 2 is gone afterwards.
    EXPECT_EQ(SendMessageW(f.combo, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(f.combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(f.combo, CB_GETLBTEXTLEN, 3, 0), CB_ERR);
    char16_t text[16]{};
    EXPECT_EQ(SendMessageW(f.combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 6);
    EXPECT_EQ(std::u16string(text), u"item b");
    EXPECT_EQ(SendMessageW(f.combo, CB_SETITEMHEIGHT, 0, 0), CB_ERR);
    SendMessageW(f.combo, CB_SETCURSEL, 1, 0);
    // Returns the rows left. "item b" stays selected while its index drops from 1 to 0.
    EXPECT_EQ(SendMessageW(f.combo, CB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(SendMessageW(f.combo, CB_GETCURSEL, 0, 0), 0);
    SendMessageW(f.combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(f.combo, CB_GETCOUNT, 0, 0), 0);
    // The window text is that of the selected row, so an emptied combo box has none.
    EXPECT_EQ(GetWindowTextLengthW(f.combo), 0);
}

}  // namespace
