/*
 * Drives button, edit and static controls and checks their state, text and the WM_COMMAND codes
 * sent to the parent. Simulated mouse and keyboard input takes effect once pumpUntilIdle has run,
 * so results are read after it, while SendMessageW acts at once. A MessageSpy is created after the
 * setup, so the codes it yields belong to the steps under test. The tests of CButton, CEdit and
 * CStatic go through the wrapper classes instead and make their own parent.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/gdi/text/text_testing.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/controls.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/plain_window.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::MessageSpy;
using plat::win32::testing::pumpUntilIdle;

// A visible parent at (100, 100) with one control at (10, 10) 80 x 24.
struct Fixture {
    // A popup without a border has its client area at the window's own corner. The control
    // therefore covers screen x 110 to 189 and y 110 to 133: the point (130, 120) used below hits
    // it and (250, 180) misses it.
    HWND parent = testsupport::createPlainWindow(WS_POPUP | WS_VISIBLE, 200, 100);
    HWND control = nullptr;
    Fixture(LPCWSTR className, DWORD style, LPCWSTR text = u"") {
        // The two zeros are not a size; SWP_NOSIZE makes the call ignore them.
        SetWindowPos(parent, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // For a child window the menu argument carries the control id. The 42 comes back in the
        // low word of WM_COMMAND's wParam, where codes() looks for it.
        control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 80, 24, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(42)), nullptr, nullptr);
    }
    ~Fixture() {
        // Destroying the parent destroys the control with it. The pump then handles what is still
        // queued, so nothing reaches the next test.
        DestroyWindow(parent);
        pumpUntilIdle();
    }
    // The codes of the WM_COMMAND notifications from the control, in order.
    static std::vector<WORD> codes(const MessageSpy& spy) {
        // Notifications from other children of the same parent are dropped, because their id is
        // not 42.
        std::vector<WORD> out;
        for (const auto& e : spy.entries())
            if (e.message == WM_COMMAND && LOWORD(e.wParam) == 42) out.push_back(HIWORD(e.wParam));
        return out;
    }
};

TEST(ButtonTest, PressShowsPushedAndReleaseInsideClicks) {
    Fixture f(plat::win32::buttonClassName(), BS_PUSHBUTTON);
    ASSERT_NE(f.control, nullptr);
    MessageSpy spy(f.parent);
    Input::moveTo({130, 120});
    Input::press();
    pumpUntilIdle();
    EXPECT_EQ(SendMessageW(f.control, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    EXPECT_EQ(GetCapture(), f.control);
    EXPECT_EQ(GetFocus(), f.control);
    // The press alone notifies nobody; BN_CLICKED comes with the release.
    EXPECT_TRUE(Fixture::codes(spy).empty());
    Input::release();
    pumpUntilIdle();
    EXPECT_EQ(SendMessageW(f.control, BM_GETSTATE, 0, 0) & BST_PUSHED, 0u);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Fixture::codes(spy), std::vector<WORD>{BN_CLICKED});
}

TEST(ButtonTest, ReleaseOutsideNeitherClicksNorToggles) {
    Fixture f(plat::win32::buttonClassName(), BS_AUTOCHECKBOX);
    MessageSpy spy(f.parent);
    Input::moveTo({130, 120});
    Input::press();
    Input::moveTo({250, 180});
    pumpUntilIdle();
    // Captured: the move outside shows it released.
    EXPECT_EQ(SendMessageW(f.control, BM_GETSTATE, 0, 0) & BST_PUSHED, 0u);
    Input::release();
    pumpUntilIdle();
    EXPECT_TRUE(Fixture::codes(spy).empty());
    // The check mark changes as part of a click, so without a click it stays as it was.
    EXPECT_EQ(SendMessageW(f.control, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
}

TEST(ButtonTest, AutoCheckBoxTogglesOnEveryClickAndSpace) {
    Fixture f(plat::win32::buttonClassName(), BS_AUTOCHECKBOX);
    MessageSpy spy(f.parent);
    Input::click({130, 120});
    pumpUntilIdle();
    EXPECT_EQ(SendMessageW(f.control, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    Input::click({130, 120});
    pumpUntilIdle();
    EXPECT_EQ(SendMessageW(f.control, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    // Keys go to the window with the focus, which the clicks above gave to the check box.
    Input::key(VK_SPACE);
    pumpUntilIdle();
    EXPECT_EQ(SendMessageW(f.control, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(Fixture::codes(spy), (std::vector<WORD>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
    // A plain push button keeps no check state.
    Fixture push(plat::win32::buttonClassName(), BS_PUSHBUTTON);
    // The new parent stands at the same place as the first one and above it, so the same point now
    // hits the push button.
    Input::click({130, 120});
    pumpUntilIdle();
    EXPECT_EQ(SendMessageW(push.control, BM_GETCHECK, 0, 0), 0);
}

TEST(ButtonTest, SetStyleChangesOnlyTheTypeAndTheDialogCodeFollows) {
    Fixture f(plat::win32::buttonClassName(), BS_PUSHBUTTON | WS_TABSTOP);
    // A dialog uses this code to tell its default button from the others, so it must follow the
    // type set below.
    EXPECT_EQ(SendMessageW(f.control, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    MessageSpy spy(f.control);
    SendMessageW(f.control, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(f.control, GWL_STYLE));
    // The type occupies only the bits of BS_TYPEMASK. BM_SETSTYLE must leave the rest alone, which
    // WS_TABSTOP shows.
    EXPECT_EQ(style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_NE(style & WS_TABSTOP, 0u);
    EXPECT_EQ(spy.count(WM_STYLECHANGED), 1u);
    EXPECT_EQ(SendMessageW(f.control, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    // A check state set by message is kept even by a push button, although clicking one never sets
    // it.
    SendMessageW(f.control, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessageW(f.control, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_INDETERMINATE));
}

TEST(ButtonTest, CButtonWrapsTheMessages) {
    HWND parent = testsupport::createPlainWindow(WS_POPUP | WS_VISIBLE, 200, 100);
    {
        // The inner block ends the wrapper object before its parent window is destroyed.
        CButton button;
        ASSERT_TRUE(button.Create(u"Go", WS_VISIBLE | BS_AUTOCHECKBOX, RECT{0, 0, 50, 20}, CWnd::FromHandle(parent), 7));
        EXPECT_EQ(button.GetDlgCtrlID(), 7);
        EXPECT_EQ(button.GetButtonStyle(), BS_AUTOCHECKBOX);
        button.SetCheck(BST_CHECKED);
        EXPECT_EQ(button.GetCheck(), static_cast<int>(BST_CHECKED));
        button.SetState(TRUE);
        // The state combines the check value and the pushed flag in one number.
        EXPECT_EQ(button.GetState(), BST_CHECKED | BST_PUSHED);
        button.DestroyWindow();
    }
    DestroyWindow(parent);
    pumpUntilIdle();
}

// ---- Edit ----------------------------------------------------------------------------------

struct EditFixture : Fixture {
    // Takes the text first, since most tests vary only that. A style given here replaces the
    // default one, so ES_AUTOHSCROLL is then gone unless it is repeated.
    EditFixture(LPCWSTR text = u"", DWORD style = ES_LEFT | ES_AUTOHSCROLL)
        : Fixture(plat::win32::editClassName(), style, text) {}
    std::u16string text() const {
        // Text of 256 units or more would come back cut to 255.
        char16_t buffer[256] = {};
        GetWindowTextW(control, buffer, 256);
        return buffer;
    }
    std::pair<DWORD, DWORD> selection() const {
        // The bounds are fetched through pointers, as full 32-bit values; the message's own result
        // would pack them into 16 bits each. The start is the lower bound, even when the caret is
        // at that end.
        DWORD s = 0, e = 0;
        SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        return {s, e};
    }
};

TEST(EditTest, SetTextSendsUpdateThenChangeAndResetsCaretAndModify) {
    EditFixture f(u"old");
    // A selection and a set modify flag are put in place first; otherwise the checks for their
    // reset would pass without one.
    SendMessageW(f.control, EM_SETSEL, 1, 2);
    SendMessageW(f.control, EM_SETMODIFY, TRUE, 0);
    MessageSpy spy(f.parent);
    SetWindowTextW(f.control, u"a text beyond the limit");
    EXPECT_EQ(Fixture::codes(spy), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(f.text(), u"a text beyond the limit");
    EXPECT_EQ(f.selection(), (std::pair<DWORD, DWORD>{0, 0}));
    EXPECT_EQ(SendMessageW(f.control, EM_GETMODIFY, 0, 0), FALSE);
}

TEST(EditTest, KeysEditAtTheCaretWithNotificationsOnlyForChanges) {
    struct Case {
        const char16_t* start;
        int selStart, selEnd;
        std::u16string typed;  // WM_CHAR units
        UINT key;              // then this key-down (0 none)
        const char16_t* expected;
        std::size_t changes;   // EN_CHANGE count
    };
    // Selection bounds count the gaps between characters: 1, 1 is a caret after the a, so
    // Backspace removes a and Delete removes b. An end of -1 means the end of the text.
    const Case cases[] = {
        {u"abc", 3, 3, u"d", 0, u"abcd", 1},
        {u"abc", 0, -1, u"x", 0, u"x", 1},              // typing replaces the selection
        {u"abc", 1, 1, u"\b", 0, u"bc", 1},             // Backspace before the caret
        {u"abc", 0, 0, u"\b", 0, u"abc", 0},            // nothing before the caret
        {u"abc", 1, 1, u"", VK_DELETE, u"ac", 1},       // Delete after the caret
        {u"abc", 3, 3, u"", VK_DELETE, u"abc", 0},
        {u"abc", 0, 3, u"\x01", 0, u"abc", 0},          // other control characters are ignored
        {u"abc", 1, 2, u"\x18", 0, u"ac", 1},           // cut
    };
    for (const Case& c : cases) {
        EditFixture f(c.start);
        SendMessageW(f.control, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
        MessageSpy spy(f.parent);
        // Typed characters, Backspace and the Ctrl letters arrive as WM_CHAR. Delete has no
        // character and is known only by its key-down, hence the separate column.
        for (char16_t ch : c.typed) SendMessageW(f.control, WM_CHAR, ch, 0);
        if (c.key != 0) SendMessageW(f.control, WM_KEYDOWN, c.key, 0);
        // The message copies exactly three units, so each start text needs at least three.
        EXPECT_EQ(f.text(), c.expected) << "from " << std::string(c.start, c.start + 3);
        std::size_t changes = 0;
        // The comparison adds 1 for a match and 0 otherwise, so EN_UPDATE is not counted.
        for (WORD code : Fixture::codes(spy)) changes += code == EN_CHANGE;
        EXPECT_EQ(changes, c.changes);
    }
}

TEST(EditTest, LimitClipboardAndUndo) {
    EditFixture f(u"");
    SendMessageW(f.control, EM_LIMITTEXT, 4, 0);
    EXPECT_EQ(SendMessageW(f.control, EM_GETLIMITTEXT, 0, 0), 4);
    MessageSpy spy(f.parent);
    for (char16_t ch : std::u16string(u"abcde")) SendMessageW(f.control, WM_CHAR, ch, 0);
    EXPECT_EQ(f.text(), u"abcd");
    // The fifth character is refused, and EN_MAXTEXT is the last thing the parent hears.
    EXPECT_EQ(Fixture::codes(spy).back(), EN_MAXTEXT);

    SendMessageW(f.control, EM_SETSEL, 1, 3);
    SendMessageW(f.control, WM_CHAR, 3, 0);  // Ctrl+C
    EXPECT_EQ(plat::win32::clipboardText(), std::optional<std::u16string>(u"bc"));
    plat::win32::setClipboardText(u"XYZ");
    // With everything selected, the paste replaces the old text and has all 4 places to itself, so
    // XYZ goes in whole.
    SendMessageW(f.control, EM_SETSEL, 0, -1);
    SendMessageW(f.control, WM_CHAR, 0x16, 0);  // Ctrl+V, cut to the limit
    EXPECT_EQ(f.text(), u"XYZ");
    EXPECT_EQ(SendMessageW(f.control, EM_CANUNDO, 0, 0), TRUE);
    // Takes back the paste alone, not the typing before it.
    SendMessageW(f.control, EM_UNDO, 0, 0);
    EXPECT_EQ(f.text(), u"abcd");

    SendMessageW(f.control, EM_SETSEL, 0, -1);
    // Text inserted by message obeys the limit too: of six characters four remain.
    SendMessageW(f.control, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"123456"));
    EXPECT_EQ(f.text(), u"1234");
    // 0 does not forbid text; it restores the largest limit.
    SendMessageW(f.control, EM_LIMITTEXT, 0, 0);
    EXPECT_EQ(SendMessageW(f.control, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    // The clipboard outlives the fixture, so it is emptied for the tests that follow.
    plat::win32::clearClipboard();
}

TEST(EditTest, ReadOnlyRefusesChangesButCopies) {
    EditFixture f(u"fixed", ES_READONLY);
    SendMessageW(f.control, EM_SETSEL, 0, -1);
    MessageSpy spy(f.parent);
    // A letter, Backspace (8) and Delete must all do nothing, while Ctrl+C (3) still copies the
    // selection.
    SendMessageW(f.control, WM_CHAR, u'x', 0);
    SendMessageW(f.control, WM_CHAR, 8, 0);
    SendMessageW(f.control, WM_KEYDOWN, VK_DELETE, 0);
    SendMessageW(f.control, WM_CHAR, 3, 0);
    EXPECT_EQ(f.text(), u"fixed");
    EXPECT_TRUE(Fixture::codes(spy).empty());
    EXPECT_EQ(plat::win32::clipboardText(), std::optional<std::u16string>(u"fixed"));
    plat::win32::clearClipboard();
}

TEST(EditTest, FocusNotificationsAndArrowSelection) {
    EditFixture f(u"hello");
    // Gives the focus somewhere to go. It has no id of 42, so codes() leaves out its own
    // notifications.
    HWND other = CreateWindowExW(0, plat::win32::buttonClassName(), u"", WS_CHILD | WS_VISIBLE, 100, 10, 40, 20,
                                 f.parent, nullptr, nullptr, nullptr);
    MessageSpy spy(f.parent);
    SetFocus(f.control);
    SetFocus(other);
    EXPECT_EQ(Fixture::codes(spy), (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS}));

    SendMessageW(f.control, WM_KEYDOWN, VK_END, 0);
    // WM_KEYDOWN does not say whether Shift is held; the control takes that from the keyboard
    // state. The press must be pumped before the arrows are sent, and the release must come after
    // them.
    Input::keyDown(VK_SHIFT);
    pumpUntilIdle();
    SendMessageW(f.control, WM_KEYDOWN, VK_LEFT, 0);
    SendMessageW(f.control, WM_KEYDOWN, VK_LEFT, 0);
    Input::keyUp(VK_SHIFT);
    pumpUntilIdle();
    // End put the caret at 5 and two steps left moved it to 3, while the anchor stayed at 5.
    EXPECT_EQ(f.selection(), (std::pair<DWORD, DWORD>{3, 5}));
    // Shift is up again, so Home moves the caret and drops the selection.
    SendMessageW(f.control, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(f.selection(), (std::pair<DWORD, DWORD>{0, 0}));
}

TEST(EditTest, MousePlacesTheCaretDragsTheSelectionAndDoubleClickSelectsAWord) {
    // Every character 10 pixels wide; the text starts 1 pixel in.
    const plat::gdi::testing::FixedAdvanceMeasurer measurer(10, 9, 3);
    // Declared after the measurer, so it is destroyed first, while the measurer still exists.
    const plat::gdi::testing::ScopedFontMeasurer scoped(measurer);
    EditFixture f(u"one two");
    const int left = 110 + 1;  // screen x of the text's start
    Input::click({left + 27, 120});  // nearest boundary: after 3 characters
    pumpUntilIdle();
    EXPECT_EQ(GetFocus(), f.control);
    EXPECT_EQ(f.selection(), (std::pair<DWORD, DWORD>{3, 3}));
    // 12 pixels in is nearest the boundary at 10, after 1 character; 49 is nearest the one at 50,
    // after 5. The drag selects from 1 to 5.
    Input::moveTo({left + 12, 120});
    Input::press();
    Input::moveTo({left + 49, 120});
    Input::release();
    pumpUntilIdle();
    EXPECT_EQ(f.selection(), (std::pair<DWORD, DWORD>{1, 5}));
    EXPECT_EQ(GetCapture(), nullptr);
    // 52 pixels in lies on the w of "two", whose word runs from 4 to 7.
    Input::doubleClick({left + 52, 120});
    pumpUntilIdle();
    EXPECT_EQ(f.selection(), (std::pair<DWORD, DWORD>{4, 7}));
}

TEST(EditTest, CEditWrapsTheMessagesAndPaintsTheSelection) {
    const plat::gdi::testing::FixedAdvanceMeasurer measurer(10, 9, 3);
    const plat::gdi::testing::ScopedFontMeasurer scoped(measurer);
    HWND parent = testsupport::createPlainWindow(WS_POPUP | WS_VISIBLE, 200, 100);
    {
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_AUTOHSCROLL, RECT{0, 0, 120, 24}, CWnd::FromHandle(parent), 9));
        edit.ReplaceSel(u"abcdef", TRUE);
        edit.SetSel(1, 3);
        int start = 0, end = 0;
        edit.GetSel(start, end);
        EXPECT_EQ(start, 1);
        EXPECT_EQ(end, 3);
        // An edit control normally shows its selection only while it has the focus, so this must
        // come before painting.
        edit.SetFocus();
        plat::win32::testing::Screen::paintAll();
        auto shot = plat::win32::testing::Screen::snapshotWindow(edit.m_hWnd, false);
        // Background: the system window colour; the selection (x 11..31): the highlight.
        EXPECT_EQ(plat::win32::testing::Screen::pixelAt(shot.get(), 60, 1), 0xFFFFFFFFu);
        EXPECT_EQ(plat::win32::testing::Screen::pixelAt(shot.get(), 12, 1), 0xFF0078D7u);
        // The limit restrains later input only; the six characters already there stay.
        edit.LimitText(2);
        EXPECT_EQ(edit.GetLimitText(), 2u);
        edit.SetReadOnly(TRUE);
        EXPECT_NE(edit.GetStyle() & ES_READONLY, 0u);
        // The selection 1 to 3 still stands, so Clear would leave "adef" if the control were not
        // read-only.
        edit.Clear();
        char16_t text[16] = {};
        edit.GetWindowTextW(text, 16);
        EXPECT_EQ(std::u16string(text), u"abcdef");
        edit.DestroyWindow();
    }
    DestroyWindow(parent);
    pumpUntilIdle();
}

TEST(StaticTest, CStaticTakesTheSharedIdAndItsText) {
    HWND parent = testsupport::createPlainWindow(WS_POPUP | WS_VISIBLE, 200, 100);
    {
        CStatic a, b;
        // No id is passed, so both controls get the default 0xFFFF and cannot be told apart by id.
        ASSERT_TRUE(a.Create(u"one", WS_VISIBLE, RECT{0, 0, 50, 20}, CWnd::FromHandle(parent)));
        ASSERT_TRUE(b.Create(u"two", WS_VISIBLE, RECT{0, 20, 50, 40}, CWnd::FromHandle(parent)));
        EXPECT_EQ(a.GetDlgCtrlID(), 0xFFFF);
        EXPECT_EQ(b.GetDlgCtrlID(), 0xFFFF);
        char16_t buffer[8] = {};
        // Read through the second object, to show that a shared id does not mix up the texts.
        b.GetWindowTextW(buffer, 8);
        EXPECT_EQ(std::u16string(buffer), u"two");
        // Tells a dialog that this control takes no part in keyboard handling.
        EXPECT_EQ(SendMessageW(a.m_hWnd, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    }
    DestroyWindow(parent);
    pumpUntilIdle();
}

}  // namespace
