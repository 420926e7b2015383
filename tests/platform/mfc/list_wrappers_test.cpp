/*
 * Runs the list box, combo box and tab control wrappers against real controls inside a subclassed
 * parent window. Owner-draw requests go to that parent first and are reflected to the control's
 * own object, where a recording subclass notes the item ids and sets a row height of 25 pixels.
 * The position and size checks for the list and combo rows all follow from that height. Drawing
 * happens on paint messages, so the queue has to be pumped before the drawn rows are inspected.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/mfc.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/plain_window.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;

// The owner-drawn rows come back to the control's own object.
template <class Base>
class RecordingList : public Base {
public:
    void DrawItem(LPDRAWITEMSTRUCT item) override { drawn.push_back(item->itemID); }
    void MeasureItem(LPMEASUREITEMSTRUCT item) override {
        // The id is unsigned in the structure. The cast turns the combo box's field back into -1.
        measured.push_back(static_cast<int>(item->itemID));
        item->itemHeight = 25;
    }
    std::vector<UINT> drawn;
    std::vector<int> measured;
};

// Supplies the parent that reflection needs: the plain window has to be subclassed by a CWnd, as
// otherwise nothing would hand the owner-draw messages back to the control. The destructor drains
// the queue after destroying the window, so later tests start clean.
struct Parent {
    CWnd wnd;
    Parent() {
        HWND hwnd = testsupport::createPlainWindow(WS_POPUP | WS_VISIBLE, 300, 300);
        SetWindowPos(hwnd, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        EXPECT_TRUE(wnd.SubclassWindow(hwnd));
    }
    ~Parent() {
        wnd.DestroyWindow();
        pumpUntilIdle();
    }
};

TEST(ListWrappersTest, ListBoxReflectsOwnerDrawAndReadsRows) {
    Parent parent;
    RecordingList<CListBox> list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY, RECT{0, 0, 100, 100},
                            &parent.wnd, 7));
    // A fixed-height list asks for its height once, while it is being created, so reflection must
    // already work before Create returns.
    EXPECT_EQ(list.measured, std::vector<int>{0});
    EXPECT_EQ(list.GetItemHeight(0), 25);
    EXPECT_EQ(list.AddString(u"one"), 0);
    EXPECT_EQ(list.AddString(u"two"), 1);
    EXPECT_EQ(list.InsertString(0, u"zero"), 0);
    pumpUntilIdle();
    EXPECT_EQ(list.drawn, (std::vector<UINT>{0, 1, 2}));
    BOOL outside = FALSE;
    // With rows 25 pixels high, y = 30 falls in row 1, which covers 25 to 49.
    EXPECT_EQ(list.ItemFromPoint(CPoint(5, 30), outside), 1u);
    EXPECT_FALSE(outside);
    // The three rows end at y = 75. Below them the nearest row, 2, is reported and the flag is
    // set.
    EXPECT_EQ(list.ItemFromPoint(CPoint(5, 90), outside), 2u);
    EXPECT_TRUE(outside);
    char16_t text[8]{};
    EXPECT_EQ(list.GetText(2, text), 3);
    EXPECT_EQ(list.GetTextLen(2), 3);
    EXPECT_EQ(list.SetCurSel(1), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
    RECT r{};
    list.GetItemRect(1, &r);
    EXPECT_EQ(r.top, 25);
    // The result is the number of rows left, not the index removed.
    EXPECT_EQ(list.DeleteString(0), 2);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ListWrappersTest, ComboBoxReflectsOwnerDrawForFieldAndRows) {
    Parent parent;
    RecordingList<CComboBox> combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, RECT{10, 10, 110, 34},
                             &parent.wnd, 8));
    // The closed field is measured as item -1 and the rows as item 0, so the two could have
    // different heights.
    EXPECT_EQ(combo.measured, (std::vector<int>{-1, 0}));
    EXPECT_EQ(combo.GetItemHeight(-1), 25);
    for (const char16_t* t : {u"a", u"b", u"c"}) combo.AddString(t);
    combo.SetMinVisibleItems(2);
    EXPECT_EQ(combo.SetDroppedWidth(150), 150);
    combo.ShowDropDown(TRUE);
    pumpUntilIdle();
    EXPECT_TRUE(combo.GetDroppedState());
    COMBOBOXINFO info{sizeof(COMBOBOXINFO), {}, {}, 0, nullptr, nullptr, nullptr};
    ASSERT_TRUE(combo.GetComboBoxInfo(&info));
    RECT r{};
    GetWindowRect(info.hwndList, &r);
    EXPECT_EQ(r.right - r.left, 150);
    // Two visible rows of 25 pixels plus 2 pixels of extra height make 52, although the list holds
    // three items.
    EXPECT_EQ(r.bottom - r.top, 2 * 25 + 2);
    EXPECT_FALSE(combo.drawn.empty());
    combo.ShowDropDown(FALSE);
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(combo.SetCurSel(2), 2);
    char16_t text[4]{};
    EXPECT_EQ(combo.GetLBText(2, text), 1);
    EXPECT_EQ(combo.GetCount(), 3);
}

TEST(ListWrappersTest, TabCtrlItemsAndSizes) {
    Parent parent;
    CTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_VISIBLE, RECT{0, 0, 200, 100}, &parent.wnd, 9));
    EXPECT_EQ(tab.InsertItem(0, u"first"), 0);
    EXPECT_EQ(tab.InsertItem(1, u"second"), 1);
    EXPECT_EQ(tab.GetItemCount(), 2);
    const CSize old = tab.SetItemSize(CSize(10, 30));
    EXPECT_EQ(old.cy, 20);
    RECT r{0, 0, 200, 100};
    tab.AdjustRect(FALSE, &r);
    // The page area starts below the tab row: 30 pixels of tab height plus 2.
    EXPECT_EQ(r.top, 32);
    char16_t text[8]{};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 8;
    EXPECT_TRUE(tab.GetItem(1, &item));
    EXPECT_EQ(std::u16string(text), u"second");
    // Returns the tab that was selected before, here the first.
    EXPECT_EQ(tab.SetCurSel(1), 0);
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_TRUE(tab.DeleteItem(0));
    // Removing tab 0 moves the selected tab from index 1 to 0, and the selection follows it.
    EXPECT_EQ(tab.GetCurSel(), 0);
}

}  // namespace
