/*
 * Builds dialog windows from templates, runs them modally or modelessly, and handles their
 * keyboard navigation. Creation installs a record for the window in a per-thread table and stores
 * the dialog procedure in the window's extra bytes; DefDlgProcW then offers messages to that
 * procedure first and handles what it declines. EndDialog marks the record, the modal loop polls
 * it, and WM_NCDESTROY removes it. Because the table is thread-local, calls that need a dialog's
 * state must come from the thread that created it.
 */
#include "platform/win32/dialog/dialog.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/gdi/gdi.h"
#include "platform/win32/win32.h"
#include "platform/win32/ui.h"

namespace {

struct Templates {
    std::mutex mutex;
    std::map<std::pair<HINSTANCE, WORD>, std::unique_ptr<DialogTemplate>> byId;
};

Templates& templates() {
    static Templates t;
    return t;
}

struct DialogState {
    // 0 means no default button. Otherwise it is the first default push button of the template or
    // the id last given by DM_SETDEFID.
    int defaultId = 0;
    HFONT font = nullptr;
    bool modal = false;
    // Kept apart from result, since any result, 0 included, is a valid answer.
    bool ended = false;
    INT_PTR result = 0;
};

std::unordered_map<HWND, DialogState>& dialogs() {
    thread_local std::unordered_map<HWND, DialogState> states;
    return states;
}

// Null for a window that is no dialog of this thread, or whose record WM_NCDESTROY has erased. The
// pointer survives the insertion of other dialogs, as unordered_map keeps its elements in place,
// but not the erasure of this one.
DialogState* stateOf(HWND dialog) {
    auto it = dialogs().find(dialog);
    return it != dialogs().end() ? &it->second : nullptr;
}

// MulDiv, rounding half away from zero.
int mulDiv(int value, int numerator, int denominator) {
    // The 64-bit product cannot overflow. Adding half the divisor before dividing rounds: 6 * 120
    // / 96 is 7.5, computed as (1440 + 96) / 192 = 8. Negative products are negated first, so -7.5
    // gives -8.
    const long long p = static_cast<long long>(value) * numerator;
    const long long q = denominator;
    return static_cast<int>(p >= 0 ? (2 * p + q) / (2 * q) : -((-2 * p + q) / (2 * q)));
}

LPCWSTR dialogClass() {
    // The static initializer runs once, on the first dialog, so the class exists before
    // CreateWindowExW names it.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefDlgProcW;
        // Room for the three 8-byte slots at the offsets DWLP_MSGRESULT, DWLP_DLGPROC and
        // DWLP_USER (0, 8, 16).
        wc.cbWndExtra = 24;
        wc.lpszClassName = u"#32770";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return u"#32770";
}

// Passing the message lets a control decide by the key at hand; a null message asks for its
// general nature. No control answers 0, which claims no keys.
LRESULT dialogCode(HWND control, const MSG* msg) {
    return control != nullptr ? SendMessageW(control, WM_GETDLGCODE, msg != nullptr ? msg->wParam : 0,
                                             reinterpret_cast<LPARAM>(msg))
                              : 0;
}

bool isPushButton(HWND control) {
    return (dialogCode(control, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Moves the focus within a dialog, with the default push button following it.
void focusControl(HWND dialog, HWND target) {
    HWND old = GetFocus();
    if (target == nullptr || target == old) return;
    DialogState* state = stateOf(dialog);
    HWND defaultButton = state != nullptr && state->defaultId != 0 ? GetDlgItem(dialog, state->defaultId) : nullptr;
    const bool toButton = isPushButton(target);
    if (old != nullptr && old != target && isPushButton(old) && IsChild(dialog, old))
        SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    else if (toButton && defaultButton != nullptr && defaultButton != target)
        SendMessageW(defaultButton, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (toButton) SendMessageW(target, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    else if (defaultButton != nullptr) SendMessageW(defaultButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SetFocus(target);
}

void collectTabStops(HWND parent, std::vector<HWND>& out) {
    for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(c, GWL_STYLE));
        // Skipping the recursion too leaves out everything inside a hidden or disabled container,
        // even children whose own styles would qualify.
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
        if (style & WS_TABSTOP) out.push_back(c);
        collectTabStops(c, out);
    }
}

// Looks at the control's own style bits, not at its ancestors, so it also works while the dialog
// itself is still hidden.
bool isShown(HWND c) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(c, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The command is sent even when no control has the id; lParam is then null. Escape thus reaches a
// dialog that has no Cancel button.
void sendCommand(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace

namespace plat::win32 {

void registerDialogTemplate(HINSTANCE instance, WORD id, DialogTemplate dialogTemplate) {
    std::lock_guard lock(templates().mutex);
    // Replacing an entry frees the earlier template, which ends the life of pointers
    // findDialogTemplate gave out for the same instance and id. Other entries are unaffected.
    templates().byId[{instance, id}] = std::make_unique<DialogTemplate>(std::move(dialogTemplate));
}

const DialogTemplate* findDialogTemplate(HINSTANCE instance, WORD id) {
    std::lock_guard lock(templates().mutex);
    auto it = templates().byId.find({instance, id});
    return it != templates().byId.end() ? it->second.get() : nullptr;
}

SIZE dialogBaseUnits() {
    const int dpi = plat::gdi::screenDpi();
    // At 120 dpi the width is 7.5 rounded to 8 and the height 16.25 rounded to 16.
    return {mulDiv(6, dpi, 96), mulDiv(13, dpi, 96)};
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// At 96 dpi, 50 units across are 75 px and 14 units down are 22.75, rounded to 23.
int dialogUnitsToPixelsX(int x) { return mulDiv(x, dialogBaseUnits().cx, 4); }
int dialogUnitsToPixelsY(int y) { return mulDiv(y, dialogBaseUnits().cy, 8); }

}  // namespace plat::win32

using plat::win32::dialogUnitsToPixelsX;
using plat::win32::dialogUnitsToPixelsY;

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* t, HWND parent, DLGPROC dlgProc,
                                LPARAM param) {
    if (t == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Starts as the client area and grows by the frame, so left and top may turn negative; the
    // window size is therefore taken as differences below.
    RECT r{0, 0, dialogUnitsToPixelsX(t->cx), dialogUnitsToPixelsY(t->cy)};
    AdjustWindowRectEx(&r, t->style, FALSE, t->exStyle);
    const int x = dialogUnitsToPixelsX(t->x), y = dialogUnitsToPixelsY(t->y);
    // Record and procedure are set from a hook, not after CreateWindowExW returns, so that
    // messages sent during creation can already find them.
    plat::win32::setCreationHook([dlgProc](HWND hwnd) {
        dialogs()[hwnd] = DialogState{};
        SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(dlgProc));
    });
    // WS_VISIBLE is held back so that the dialog appears only when its items exist and
    // WM_INITDIALOG has run.
    HWND dialog = CreateWindowExW(t->exStyle, dialogClass(), t->caption.c_str(), t->style & ~WS_VISIBLE, x, y,
                                  r.right - r.left, r.bottom - r.top, parent, nullptr, instance, nullptr);
    // Cleared before the items are created, so that the hook cannot register a control as a
    // dialog, and before the failure return.
    plat::win32::setCreationHook(nullptr);
    if (dialog == nullptr) return nullptr;
    DialogState* state = stateOf(dialog);
    if (!t->fontFace.empty()) {
        // A negative height asks GDI for character height instead of cell height. 8 points at 96
        // dpi are 10.67, which gives -11.
        const int height = -mulDiv(t->pointSize, plat::gdi::screenDpi(), 72);
        HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, t->fontFace.c_str());
        if (state != nullptr) state->font = font;
        SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    HFONT font = state != nullptr ? state->font : nullptr;
    for (const DialogItem& item : t->items) {
        // Handlers run by the previous steps may have destroyed the dialog, which must not be used
        // as a parent then.
        if (!IsWindow(dialog)) return nullptr;
        HWND control = CreateWindowExW(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                       dialogUnitsToPixelsX(item.x), dialogUnitsToPixelsY(item.y),
                                       dialogUnitsToPixelsX(item.cx), dialogUnitsToPixelsY(item.cy), dialog,
                                       reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(item.id)), instance,
                                       nullptr);
        // One failed item fails the whole dialog; destroying it also takes the items made so far.
        if (control == nullptr) {
            DestroyWindow(dialog);
            return nullptr;
        }
        if (font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The low four style bits hold the type for buttons only; other classes use them
        // differently (1 centers the text of an edit), hence the DLGC_BUTTON test. The first match
        // wins.
        if (state != nullptr && state->defaultId == 0 && (item.style & 0xF) == BS_DEFPUSHBUTTON &&
            (dialogCode(control, nullptr) & DLGC_BUTTON))
            state->defaultId = item.id;
    }
    // Works although the dialog is still hidden, since the search tests the styles of the
    // descendants and not of the dialog.
    HWND candidate = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // A FALSE answer leaves the focus where the procedure put it. The procedure may also destroy
    // the dialog here, so the window is tested again afterwards.
    const bool focus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(candidate), param) != FALSE;
    if (IsWindow(dialog) && (t->style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
    // A hidden dialog's controls take no focus: it is given once shown.
    if (focus && candidate != nullptr && IsWindow(candidate)) SetFocus(candidate);
    return IsWindow(dialog) ? dialog : nullptr;
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC dlgProc, LPARAM param) {
    // Templates are found by numeric id only, so a string name fails. An unregistered id passes a
    // null template on and fails there with ERROR_INVALID_PARAMETER.
    if (!IS_INTRESOURCE(name)) return nullptr;
    const auto id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    return CreateDialogIndirectParamW(instance, plat::win32::findDialogTemplate(instance, id), parent, dlgProc, param);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* t, HWND parent, DLGPROC dlgProc,
                                LPARAM param) {
    if (t == nullptr) return -1;
    // A copy, so that forcing WS_VISIBLE does not alter the caller's or the registered template.
    DialogTemplate shown = *t;
    shown.style |= WS_VISIBLE;
    HWND dialog = CreateDialogIndirectParamW(instance, &shown, parent, dlgProc, param);
    if (dialog == nullptr) return -1;
    DialogState* state = stateOf(dialog);
    if (state == nullptr) return -1;
    state->modal = true;
    // Remembered so that an owner that was already disabled stays disabled afterwards.
    const bool ownerEnabled = parent != nullptr && IsWindowEnabled(parent);
    if (ownerEnabled) EnableWindow(parent, FALSE);
    // The loop also stops when the record is gone, that is, when the dialog was destroyed without
    // EndDialog; the result is then -1.
    plat::win32::runModalLoop([dialog] {
        DialogState* s = stateOf(dialog);
        return s != nullptr && !s->ended;
    });
    DialogState* after = stateOf(dialog);
    const INT_PTR result = after != nullptr ? after->result : -1;
    // The owner is enabled before the dialog goes away, because Windows cannot activate a disabled
    // owner and would bring another window forward.
    if (ownerEnabled && IsWindow(parent)) EnableWindow(parent, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC dlgProc, LPARAM param) {
    if (!IS_INTRESOURCE(name)) return -1;
    const auto id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    return DialogBoxIndirectParamW(instance, plat::win32::findDialogTemplate(instance, id), parent, dlgProc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* state = stateOf(dialog);
    if (state == nullptr) return FALSE;
    state->result = result;
    state->ended = true;
    // A modal dialog is only hidden: destroying it here would erase the record before
    // DialogBoxIndirectParamW has read the result from it. That function destroys the window
    // itself.
    if (state->modal) {
        ShowWindow(dialog, SW_HIDE);
        return TRUE;
    }
    ShowWindow(dialog, SW_HIDE);
    DestroyWindow(dialog);
    return TRUE;
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
    if (proc != nullptr) {
        // Reset before the call, so that a procedure answering TRUE without setting a result
        // yields 0 and not the value of an earlier message.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        const INT_PTR answer = proc(dialog, message, wParam, lParam);
        // The record is dropped whatever the procedure answered, but only after it has seen its
        // last message.
        if (message == WM_NCDESTROY) {
            dialogs().erase(dialog);
            return DefWindowProcW(dialog, message, wParam, lParam);
        }
        // For these messages the return value is the result itself, such as a brush. A 0 for
        // WM_INITDIALOG is also final, as it means "leave the focus"; a 0 for a color message
        // falls through to the default handling.
        const bool direct = message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
        if (direct) {
            if (answer != 0 || message == WM_INITDIALOG) return answer;
        } else if (answer != 0) {
            // The procedure may have destroyed the dialog, and its extra bytes with it.
            return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
        }
    }
    // Looked up after the procedure has run, since that call may have erased the record.
    DialogState* state = stateOf(dialog);
    switch (message) {
        case WM_NCDESTROY: dialogs().erase(dialog); break;
        case WM_ERASEBKGND: {
            // The request comes back through this function, so the dialog procedure can supply the
            // brush. Without one, the system color index plus one stands in for a brush handle, as
            // FillRect allows.
            auto brush = reinterpret_cast<HBRUSH>(
                SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
            if (brush == nullptr) brush = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
            RECT client;
            GetClientRect(dialog, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
            return 1;
        }
        // Nothing is closed here; the dialog goes away only if its procedure acts on IDCANCEL.
        case WM_CLOSE: sendCommand(dialog, IDCANCEL); return 0;
        case DM_GETDEFID:
            // An id whose control does not exist is not reported, so Enter falls back to IDOK.
            if (state != nullptr && state->defaultId != 0 && GetDlgItem(dialog, state->defaultId) != nullptr)
                return MAKELRESULT(state->defaultId, DC_HASDEFID);
            return 0;
        case DM_SETDEFID:
            if (state != nullptr) state->defaultId = static_cast<int>(wParam);
            return TRUE;
        case WM_NEXTDLGCTL: {
            // With a nonzero low word in lParam, wParam is the window to focus; otherwise wParam
            // is a direction, nonzero meaning previous.
            HWND target = LOWORD(static_cast<std::uint64_t>(lParam)) != 0
                              ? reinterpret_cast<HWND>(wParam)
                              : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
            focusControl(dialog, target);
            return 0;
        }
        default: break;
    }
    return DefWindowProcW(dialog, message, wParam, lParam);
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> stops;
    collectTabStops(dialog, stops);
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    // A null control, or one that is not a tab stop, starts at the matching end.
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    const std::size_t i = static_cast<std::size_t>(it - stops.begin());
    const std::size_t n = stops.size();
    // Adding n keeps the unsigned index from wrapping below zero: from the first of three stops,
    // previous is (0 + 3 - 1) % 3 = 2.
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    if (control == nullptr || !IsChild(dialog, control)) return nullptr;
    HWND parent = GetParent(control);
    std::vector<HWND> siblings;
    for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
    auto at = std::find(siblings.begin(), siblings.end(), control);
    if (at == siblings.end()) return control;
    // The group: from the WS_GROUP item at or before the control to before the next one.
    auto first = at;
    while (first != siblings.begin() && !(GetWindowLongPtrW(*first, GWL_STYLE) & WS_GROUP)) --first;
    // Starts after the control, so that its own WS_GROUP opens its group and does not end it. With
    // A and D carrying WS_GROUP in A B C D, the group of B is A B C.
    auto last = at + 1;
    while (last != siblings.end() && !(GetWindowLongPtrW(*last, GWL_STYLE) & WS_GROUP)) ++last;
    std::vector<HWND> group(first, last);
    const std::size_t n = group.size();
    std::size_t i = static_cast<std::size_t>(std::find(group.begin(), group.end(), control) - group.begin());
    // Tries the other members once each. With B hidden in A B C, next from A skips B and gives C;
    // with no other member available the control itself comes back.
    for (std::size_t step = 1; step < n; ++step) {
        HWND c = group[previous ? (i + n - step) % n : (i + step) % n];
        if (isShown(c)) return c;
    }
    return control;
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    // FALSE leaves the message to the caller, which must dispatch it. After TRUE it must not, as
    // the message was handled or dispatched here.
    if (msg == nullptr || dialog == nullptr || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
    const LRESULT code = dialogCode(msg->hwnd, msg);
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
            case VK_TAB:
                // Leaving the switch leads to the dispatch at the end, so the control gets the key
                // it asked for.
                if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
                focusControl(dialog, GetNextDlgTabItem(dialog, GetFocus(), (GetKeyState(VK_SHIFT) & 0x8000) != 0));
                return TRUE;
            case VK_RETURN: {
                if (code & DLGC_WANTALLKEYS) break;
                HWND focus = GetFocus();
                if (focus != nullptr && IsChild(dialog, focus) && isPushButton(focus)) {
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(focus)), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(focus));
                    return TRUE;
                }
                // Asked by message and not read from the record, so that the dialog procedure can
                // answer with an id of its own.
                const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
                sendCommand(dialog, HIWORD(static_cast<std::uint64_t>(def)) == DC_HASDEFID
                                        ? LOWORD(static_cast<std::uint64_t>(def))
                                        : IDOK);
                return TRUE;
            }
            case VK_ESCAPE:
                if (code & DLGC_WANTALLKEYS) break;
                sendCommand(dialog, IDCANCEL);
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                // Arrows stay with controls that want them, and with anything that is not a
                // button.
                if ((code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) || !(code & DLGC_BUTTON)) break;
                focusControl(dialog, GetNextDlgGroupItem(dialog, msg->hwnd,
                                                         msg->wParam == VK_LEFT || msg->wParam == VK_UP));
                return TRUE;
            default: break;
        }
    } else if (msg->message == WM_CHAR) {
        // Drops the characters of the keys handled above, so that controls do not receive them as
        // text. DLGC_WANTCHARS exempts Tab only; Enter and Escape need DLGC_WANTALLKEYS.
        const bool tab = msg->wParam == 9 && !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS));
        const bool enterOrEscape = (msg->wParam == 13 || msg->wParam == 27) && !(code & DLGC_WANTALLKEYS);
        if (tab || enterOrEscape) return TRUE;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    // A missing item gives 0, the same as a control that answers 0; IsDlgButtonChecked thus
    // reports it as unchecked.
    return item != nullptr ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item != nullptr ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount) {
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) {
        // Leaves an empty text for callers that read the buffer without looking at the count.
        if (buffer != nullptr && maxCount > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, buffer, maxCount));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}
