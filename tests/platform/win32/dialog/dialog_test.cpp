/*
 * Creates dialogs from in-memory templates and checks their pixel size, keyboard handling and
 * modal loop. Two small window classes act as button and field; through WM_GETDLGCODE they tell
 * the dialog code which keys they want and whether they are the default button. Synthetic keys are
 * queued, pumped through IsDialogMessageW, and come out as focus changes or WM_COMMAND messages.
 * recordingProc stores those commands in one list shared by the tests, so the fixture empties it
 * before each test and the keyboard test clears it between steps.
 */
#include "platform/win32/dialog/dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/ui.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/window_testing.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;

// A push button stand-in: answers WM_GETDLGCODE as a push button and keeps
// the style BM_SETSTYLE gives it.
LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE) {
        // The low four bits of the style hold the button type. They are read from the live style,
        // so the answer changes as soon as BM_SETSTYLE has rewritten them.
        const bool def = (GetWindowLongPtrW(hwnd, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
        return DLGC_BUTTON | (def ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    }
    if (message == BM_SETSTYLE) {
        // Clears just the type bits before merging in wParam, so WS_TABSTOP and WS_VISIBLE survive
        // and the button stays reachable by Tab.
        SetWindowLongPtrW(hwnd, GWL_STYLE, (GetWindowLongPtrW(hwnd, GWL_STYLE) & ~0xFLL) | static_cast<LONG_PTR>(wParam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT fieldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Asks for characters and arrows but not for Tab or all keys, so the dialog still acts on Tab,
    // Enter and Escape while this control has the focus.
    if (message == WM_GETDLGCODE) return DLGC_WANTCHARS | DLGC_WANTARROWS;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void registerClasses() {
    // A static initializer runs once per process; registering the same class names again for the
    // next test would fail.
    static const bool done = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = buttonProc;
        wc.lpszClassName = u"DlgTestButton";
        RegisterClassExW(&wc);
        wc.lpfnWndProc = fieldProc;
        wc.lpszClassName = u"DlgTestField";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)done;
}

std::vector<WPARAM>& commands() {
    static std::vector<WPARAM> c;
    return c;
}

INT_PTR recordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) {
        // Keeps the whole wParam, with the id in the low word and the notification code in the
        // high word, so a test compares both at once.
        commands().push_back(wParam);
        if (LOWORD(wParam) == 77) EndDialog(dialog, 5);
        return TRUE;
    }
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        commands().clear();
    }
    void TearDown() override { pumpUntilIdle(); }
};

TEST_F(Dialogs, TemplatesMeasureInDialogUnitsOfFixedBaseUnits) {
    const HINSTANCE module = plat::win32::pluginInstance();
    DialogTemplate child{WS_CHILD, 0, 0, 0, 246, 320, u"", u"Tahoma", 8, {}};
    plat::win32::registerDialogTemplate(module, 1030, child);
    DialogTemplate tabbed{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 212, 320, u"", u"Tahoma", 8,
                          {{u"DlgTestField", u"", 1106, WS_CHILD | WS_VISIBLE, 0, 7, 7, 216, 326}}};
    plat::win32::registerDialogTemplate(module, 1029, tabbed);
    // With these base units a width is units * 6 / 4 and a height units * 13 / 8, rounded to the
    // nearest pixel: 212 gives 318 and 320 gives 520.
    EXPECT_EQ(plat::win32::dialogBaseUnits().cx, 6);
    EXPECT_EQ(plat::win32::dialogBaseUnits().cy, 13);

    HWND parent = CreateDialogIndirectParamW(module, &tabbed, nullptr, recordingProc, 0);
    ASSERT_NE(parent, nullptr);
    RECT client;
    GetClientRect(parent, &client);
    // The template size is the client area's size; caption and frame are added outside it.
    EXPECT_EQ(client.right, 318);
    EXPECT_EQ(client.bottom, 520);
    HWND item = GetDlgItem(parent, 1106);
    ASSERT_NE(item, nullptr);
    RECT r;
    GetWindowRect(item, &r);
    // A RECT is two POINTs in a row, so a count of 2 converts both corners from screen to client
    // coordinates of the parent.
    MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&r), 2);
    // 7 * 6 / 4 = 10.5 rounds up to 11 and 7 * 13 / 8 = 11.375 rounds down to 11. The height, 326
    // * 13 / 8 = 529.75, becomes 530.
    EXPECT_EQ(r.left, 11);
    EXPECT_EQ(r.top, 11);
    EXPECT_EQ(r.right - r.left, 324);
    EXPECT_EQ(r.bottom - r.top, 530);
    EXPECT_NE(SendMessageW(item, WM_GETFONT, 0, 0), 0);  // the dialog font

    // This one is looked up by its registered number instead of a template pointer. 246 * 6 / 4 =
    // 369.
    HWND page = CreateDialogParamW(module, MAKEINTRESOURCEW(1030), parent, recordingProc, 0);
    ASSERT_NE(page, nullptr);
    GetClientRect(page, &client);
    EXPECT_EQ(client.right, 369);
    EXPECT_EQ(client.bottom, 520);
    wchar_t cls[16];
    EXPECT_GT(GetClassNameW(page, reinterpret_cast<LPWSTR>(cls), 16), 0);
    // No template is registered under this number, so creation returns null.
    EXPECT_EQ(CreateDialogParamW(module, MAKEINTRESOURCEW(4242), nullptr, recordingProc, 0), nullptr);
    // A sizing frame does not alter the rule: 304 * 6 / 4 = 456, and 297 * 13 / 8 = 482.625
    // becomes 483.
    DialogTemplate editor{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 304, 297, u"", u"Tahoma", 8, {}};
    HWND sized = CreateDialogIndirectParamW(module, &editor, nullptr, recordingProc, 0);
    ASSERT_NE(sized, nullptr);
    GetClientRect(sized, &client);
    EXPECT_EQ(client.right, 456);
    EXPECT_EQ(client.bottom, 483);
    DestroyWindow(sized);
    // A modeless dialog ends by being hidden and destroyed.
    EXPECT_TRUE(EndDialog(page, IDOK));
    EXPECT_FALSE(IsWindow(page));
    DestroyWindow(parent);
}

// The order of the items is the tab order, so moving an entry changes the focus sequences expected
// below. Only 10, 20 and 21 can be reached by Tab.
DialogTemplate keysTemplate() {
    return DialogTemplate{WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 100, u"", u"Tahoma", 8,
                          {
                              {u"DlgTestField", u"", 10, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 50, 12},
                              {u"DlgTestField", u"", 11, WS_CHILD | WS_VISIBLE, 0, 5, 20, 50, 12},  // no tab stop
                              {u"DlgTestField", u"", 12, WS_CHILD | WS_TABSTOP | WS_DISABLED | WS_VISIBLE, 0, 5, 35, 50, 12},
                              {u"DlgTestButton", u"OK", 20, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 100, 5, 40, 14},
                              {u"DlgTestButton", u"Other", 21, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 100, 25, 40, 14},
                          }};
}

// Pumps the thread's messages through the dialog's keyboard handling.
void pumpDialog(HWND dialog) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // TRUE means the dialog has already handled the message, dispatching included; dispatching
        // it here as well would deliver it twice.
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

TEST_F(Dialogs, TabOrderWrapsEnterGoesToTheDefaultAndEscapeCancels) {
    const DialogTemplate t = keysTemplate();
    HWND dialog = CreateDialogIndirectParamW(plat::win32::pluginInstance(), &t, nullptr, recordingProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND first = GetDlgItem(dialog, 10), ok = GetDlgItem(dialog, 20), other = GetDlgItem(dialog, 21);
    EXPECT_EQ(GetFocus(), first);  // WM_INITDIALOG answered TRUE
    // The default id comes from the template's BS_DEFPUSHBUTTON item, without a DM_SETDEFID.
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(20, DC_HASDEFID));

    // Enter on a field: the default id.
    Input::key(VK_RETURN);
    pumpDialog(dialog);
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0], MAKEWPARAM(20, BN_CLICKED));

    // Tab: 10 -> 20 -> 21 -> 10 (11 has no tab stop, 12 is disabled); Shift+Tab back.
    std::vector<HWND> seen;
    for (int i = 0; i < 3; ++i) {
        Input::key(VK_TAB);
        // The key is only queued until this pump, so the focus must be read after it.
        pumpDialog(dialog);
        seen.push_back(GetFocus());
    }
    EXPECT_EQ(seen, (std::vector<HWND>{ok, other, first}));
    // From 10 a plain Tab would go to 20; with Shift held it wraps backwards to 21.
    Input::keyDown(VK_SHIFT);
    Input::key(VK_TAB);
    Input::keyUp(VK_SHIFT);
    pumpDialog(dialog);
    EXPECT_EQ(GetFocus(), other);
    // The focused push button became the default one; the old default lost it.
    EXPECT_EQ(GetWindowLongPtrW(other, GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongPtrW(ok, GWL_STYLE) & 0xF, BS_PUSHBUTTON);

    // Enter on a push button: its own id. Escape: IDCANCEL.
    commands().clear();
    Input::key(VK_RETURN);
    // No item of the template has the id IDCANCEL; the command is sent all the same.
    Input::key(VK_ESCAPE);
    pumpDialog(dialog);
    EXPECT_EQ(commands(), (std::vector<WPARAM>{MAKEWPARAM(21, BN_CLICKED), MAKEWPARAM(IDCANCEL, BN_CLICKED)}));

    // Back on a field, the default button gets its style back.
    Input::key(VK_TAB);
    pumpDialog(dialog);
    EXPECT_EQ(GetFocus(), first);
    EXPECT_EQ(GetWindowLongPtrW(ok, GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongPtrW(other, GWL_STYLE) & 0xF, BS_PUSHBUTTON);

    // WM_CLOSE is IDCANCEL; without a default id Enter gives IDOK.
    commands().clear();
    // recordingProc only notes the command and does not end the dialog, so the window is still
    // there for the steps that follow.
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    SendMessageW(dialog, DM_SETDEFID, 0, 0);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), 0);
    // The focus is still on field 10, so Enter looks for a default id, finds 0 and falls back to
    // IDOK.
    Input::key(VK_RETURN);
    pumpDialog(dialog);
    EXPECT_EQ(commands(), (std::vector<WPARAM>{MAKEWPARAM(IDCANCEL, BN_CLICKED), MAKEWPARAM(IDOK, BN_CLICKED)}));
    // Arrows move within a group of buttons, wrapping; WM_NEXTDLGCTL moves the focus.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ok), TRUE);
    EXPECT_EQ(GetFocus(), ok);
    Input::key(VK_DOWN);
    pumpDialog(dialog);
    EXPECT_EQ(GetFocus(), other);
    Input::key(VK_DOWN);
    pumpDialog(dialog);
    EXPECT_EQ(GetFocus(), first);  // one group: the template has no WS_GROUP
    Input::key(VK_DOWN);           // a field wants arrows
    pumpDialog(dialog);
    EXPECT_EQ(GetFocus(), first);
    SendMessageW(dialog, WM_NEXTDLGCTL, 1, FALSE);
    EXPECT_EQ(GetFocus(), other);
    // A message to another window is not the dialog's.
    MSG foreign{nullptr, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessageW(dialog, &foreign));
    DestroyWindow(dialog);
}

TEST_F(Dialogs, AModalDialogRunsUntilEndDialogWithItsOwnerDisabled) {
    const DialogTemplate ownerTemplate = keysTemplate();
    HWND owner = CreateDialogIndirectParamW(plat::win32::pluginInstance(), &ownerTemplate, nullptr, recordingProc, 0);
    ASSERT_NE(owner, nullptr);
    DialogTemplate t = keysTemplate();
    t.style &= ~WS_VISIBLE;
    bool ownerDisabled = false;
    // A lambda converts to a dialog procedure only if it captures nothing, so the owner and the
    // flag are reached through statics. They must be set before the dialog starts, and the flag's
    // target outlives the call because that call is modal.
    static HWND s_owner;
    static bool* s_disabled;
    s_owner = owner;
    s_disabled = &ownerDisabled;
    auto proc = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            // Posted rather than sent, so it is handled by the modal loop after initialisation,
            // when the owner's state can be observed.
            PostMessageW(dialog, WM_COMMAND, 77, 0);
            return TRUE;
        }
        if (message == WM_COMMAND && wParam == 77) {
            *s_disabled = !IsWindowEnabled(s_owner);
            EndDialog(dialog, 5);
            return TRUE;
        }
        return FALSE;
    };
    // Blocks until the posted command calls EndDialog, whose 5 becomes the return value.
    EXPECT_EQ(DialogBoxIndirectParamW(plat::win32::pluginInstance(), &t, owner, proc, 0), 5);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

}  // namespace
