/*
 * Drives a combo box in a host dialog with simulated mouse and keyboard input and checks its
 * measures, the place of its open list, its notifications and its colours. The fixture fills the
 * box, looks up the window of its list and parks the cursor elsewhere, so that tests start closed
 * and without highlight. Tests that simulate input pump the message queue before they check the
 * effect. Two coordinate systems meet here: window rectangles are in screen pixels, the control's
 * own rect is in client pixels of the dialog.
 */
#include "common/ui/combobox/combobox.h"

#include <gtest/gtest.h>

#include "common/ui/style/style.h"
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

class ComboboxTest : public testsupport::ToolkitDialogTest {
protected:
    void SetUp() override {
        ToolkitDialogTest::SetUp();
        combo = &make<mui::Combobox>(u"Lens", 0u, 0);
        add(*combo);
        ASSERT_NE(combo->m_hWnd, nullptr);
        // Fills in "lens a" to "lens n": 14 entries, more than the 10 rows the open list has room
        // for.
        for (int i = 0; i < 14; ++i) combo->addString(u"lens " + std::u16string(1, static_cast<char16_t>(u'a' + i)));
        pumpUntilIdle();
        // The structure's size must be set before the call, or Windows rejects it. The list is a
        // window of its own, so its handle has to be asked for.
        COMBOBOXINFO info{sizeof(COMBOBOXINFO), {}, {}, 0, nullptr, nullptr, nullptr};
        combo->GetComboBoxInfo(&info);
        list = info.hwndList;
        combo->GetWindowRect(&window);
        Input::moveTo({600, 600});
        pumpUntilIdle();
    }
    POINT fieldPoint() const { return {window.left + 20, window.top + 5}; }
    // Middle of a list row in screen pixels: 1 for the border, 36 for each row above, 18 for half
    // a row. Row 3 is 1 + 108 + 18 = 127 below the list's top. This holds only while the list is
    // not scrolled.
    POINT rowPoint(int row) const {
        RECT r;
        GetWindowRect(list, &r);
        return {r.left + 20, r.top + 1 + 36 * row + 18};
    }
    // Picks this combo box's notification codes out of the dialog's messages and keeps their
    // order, so that a test can compare whole sequences.
    std::vector<WORD> codes(const MessageSpy& spy) const {
        std::vector<WORD> out;
        for (const auto& e : spy.entries())
            if (e.message == WM_COMMAND && LOWORD(e.wParam) == combo->GetDlgCtrlID()) out.push_back(HIWORD(e.wParam));
        return out;
    }
    mui::Combobox* combo = nullptr;
    HWND list = nullptr;
    RECT window{};
};

TEST_F(ComboboxTest, MeasuresRowsAndKeepsOutOfTabNavigation) {
    EXPECT_EQ(combo->GetItemHeight(0), 36);
    // Index -1 asks for the height of the closed field instead of a list row.
    EXPECT_EQ(combo->GetItemHeight(-1), 18);
    MEASUREITEMSTRUCT m{};
    combo->MeasureItem(&m);
    EXPECT_EQ(m.itemHeight, 18u);
    EXPECT_EQ(m.itemWidth, 144u);
    EXPECT_NE(combo->flags & mui::kNoTabNavigation, 0u);
    EXPECT_EQ(combo->insets.left, 0);
    EXPECT_EQ(combo->insets.right, 0);
    EXPECT_EQ(combo->insets.top, 9);
    EXPECT_EQ(combo->insets.bottom, 2);
}

TEST_F(ComboboxTest, OpenListLiesUnderTheFrameAsWideAsIt) {
    Input::click(fieldPoint());
    pumpUntilIdle();
    ASSERT_TRUE(combo->GetDroppedState());
    RECT r;
    GetWindowRect(list, &r);
    // The frame's rectangle is in client pixels of the dialog, the list's in screen pixels, so the
    // corner is converted before the comparison.
    POINT corner{combo->rect.left, combo->rect.bottom};
    ClientToScreen(dialog->m_hWnd, &corner);
    EXPECT_EQ(r.left, corner.x);
    EXPECT_EQ(r.top, corner.y) << "under the frame, not under the field";
    EXPECT_EQ(r.right - r.left, window.right - window.left);
    EXPECT_EQ(r.bottom - r.top, 10 * 36 + 2) << "at least 10 rows";
    EXPECT_TRUE(combo->hot) << "hot while open";
    Input::key(VK_ESCAPE);
    pumpUntilIdle();
    EXPECT_FALSE(combo->GetDroppedState());
    EXPECT_FALSE(combo->hot) << "CBN_CLOSEUP ends the highlight";
}

// In a scrolled page the frame has moved up with the content: the list
// still opens right under it.
TEST_F(ComboboxTest, OpenListLiesUnderTheFrameInAScrolledPage) {
    // The spacer pushes the second combo box down and the 600 pixels after it make the content
    // tall enough to scroll by 200.
    auto& spacer = make<mui::LayoutInfo>();
    spacer.rect = {0, 0, 100, 300};
    add(spacer);
    auto& lower = make<mui::Combobox>(u"Orientation", 0u, 0);
    add(lower);
    for (const char16_t* t : {u"horizontal", u"vertical"}) lower.addString(t);
    auto& below = make<mui::LayoutInfo>();
    below.rect = {0, 0, 100, 600};
    add(below);
    dialog->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 200), 0);
    pumpUntilIdle();
    // Read only after scrolling, because the click needs the place where the field is now.
    RECT field;
    lower.GetWindowRect(&field);
    Input::click({field.left + 20, field.top + 5});
    pumpUntilIdle();
    ASSERT_TRUE(lower.GetDroppedState());
    COMBOBOXINFO info{sizeof(COMBOBOXINFO), {}, {}, 0, nullptr, nullptr, nullptr};
    lower.GetComboBoxInfo(&info);
    RECT r;
    GetWindowRect(info.hwndList, &r);
    EXPECT_EQ(r.left, field.left);
    EXPECT_EQ(r.top, field.bottom + lower.insets.bottom) << "under the frame's line";
    Input::key(VK_ESCAPE);
    pumpUntilIdle();
}

TEST_F(ComboboxTest, EachNewlyHighlightedRowIsReportedOnce) {
    combo->SetCurSel(1);
    MessageSpy spy(dialog->m_hWnd);
    Input::click(fieldPoint());
    pumpUntilIdle();
    // The first move to row 1 and the second to row 2 hit the row already highlighted and add no
    // notification.
    for (int row : {1, 2, 2, 3, 1}) Input::moveTo(rowPoint(row));
    pumpUntilIdle();
    std::vector<WORD> all = codes(spy);
    EXPECT_EQ(std::count(all.begin(), all.end(), mui::kComboHighlight), 4) << "1 at opening, then 2, 3 and 1 again";
    EXPECT_EQ(combo->highlightedRow, 1);
    spy.clear();
    Input::click(rowPoint(3));
    pumpUntilIdle();
    all = codes(spy);
    EXPECT_EQ(all, (std::vector<WORD>{mui::kComboHighlight, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}))
        << "the click's move highlights row 3 first";
    EXPECT_EQ(combo->GetCurSel(), 3);
}

TEST_F(ComboboxTest, ChoiceTextGreysWhenDisabled) {
    combo->SetCurSel(0);
    // Counts the pixels inside the field that have exactly the given style colour, so a result of
    // 0 means that no text was drawn in it.
    const auto darkest = [&](int colour) {
        auto s = shot(combo->m_hWnd);
        int found = 0;
        const std::uint32_t want = argbOf(Style::colorRef(colour));
        for (int x = 12; x < 80; ++x)
            for (int y = 8; y < 24; ++y)
                if (plat::win32::testing::Screen::pixelAt(s.get(), x, y) == want) ++found;
        return found;
    };
    EXPECT_GT(darkest(27), 0);
    combo->EnableWindow(FALSE);
    EXPECT_EQ(darkest(27), 0);
    EXPECT_GT(darkest(29), 0);
}

TEST_F(ComboboxTest, HotFrameFollowsTheCursor) {
    const auto frameColour = [&] {
        auto s = shot(dialog->m_hWnd);
        // Probes one pixel just inside the frame's corner against the background the control holds
        // at that moment. An empty result means that screen and state agree, hot or not.
        return failedProbes(s.get(), {exact(combo->rect.left + 2, combo->rect.top + 2, argbOf(combo->background))});
    };
    EXPECT_EQ(combo->background, Style::colorRef(31));
    Input::moveTo(fieldPoint());
    pumpUntilIdle();
    EXPECT_TRUE(combo->hot);
    EXPECT_EQ(combo->background, Style::colorRef(32));
    EXPECT_EQ(frameColour(), std::vector<std::string>{});
    auto s = shot(dialog->m_hWnd);
    testsupport::keepDrawing(s.get(), "combobox", "hot");
    Input::moveTo({600, 600});
    pumpUntilIdle();
    EXPECT_FALSE(combo->hot);
    EXPECT_EQ(combo->background, Style::colorRef(31));
    EXPECT_EQ(frameColour(), std::vector<std::string>{});
}

}  // namespace
