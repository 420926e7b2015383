/*
 * Implements a single-line text field as a window procedure over one state record per window,
 * holding the text, the selection, the undo copy and the scroll offset. Typing, pasting, cutting
 * and deleting end in replaceSelection, which applies the length limit, then in changeText, which
 * records undo and notifies the parent. Caret moves and edits both call scrollToCaret, so the
 * offset is current before painting. Drawing happens only in paint; the other paths change state
 * and invalidate the window. WM_NCCREATE must arrive first, since it creates the state that the
 * other messages need.
 */
#include "platform/win32/controls/edit/edit.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/win32/clipboard/clipboard.h"
#include "platform/win32/dialog.h"
#include "platform/win32/ui.h"

namespace {

// One record per window, owned by the map behind states() from WM_NCCREATE to WM_NCDESTROY.
// Positions count char16_t units and lie between 0 and text.size(), with anchor and caret in
// either order.
struct EditState {
    std::u16string text;
    int anchor = 0;  // the fixed end of the selection
    int caret = 0;   // the moving end
    // Checked when text is inserted; text set by WM_SETTEXT or at creation may be longer.
    int limit = kEditDefaultLimit;
    bool modified = false;
    bool canUndo = false;
    // A single undo level: the text and selection as they stood before the last recorded change.
    // Meaningful only while canUndo is true.
    std::u16string undoText;
    int undoAnchor = 0;
    int undoCaret = 0;
    int scroll = 0;  // pixels of text hidden at the left
    bool focused = false;
};

std::map<HWND, std::unique_ptr<EditState>>& states() { return plat::win32::windowStates<EditState>(); }
EditState* stateOf(HWND hwnd) { return plat::win32::findWindowState<EditState>(hwnd); }

int selStart(const EditState& s) { return std::min(s.anchor, s.caret); }
int selEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

bool readOnly(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY) != 0; }

// Sends synchronously, so the parent's handler runs before this returns and may query the control.
// State must therefore be consistent before a call. Without a parent the notification is dropped.
void notify(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (parent != nullptr)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

// Width in pixels of the first n units of the text in the edit's font.
int prefixWidth(HWND hwnd, const std::u16string& text, int n) {
    // Position 0 needs no measuring, so this case skips the device context altogether.
    if (n <= 0) return 0;
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = nullptr;
    // A zero answer to WM_GETFONT leaves the device context's own font in place, and old stays
    // null so nothing is restored.
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0))) old = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), n, &size);
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return size.cx;
}

// Keeps the caret inside the visible width.
void scrollToCaret(HWND hwnd, EditState& s) {
    RECT client;
    GetClientRect(hwnd, &client);
    // One pixel is kept free on each side, matching the +1 in paint and the -1 in boundaryAt. With
    // a client width of 102 the usable width is 100: a caret at x 130 moves scroll from 0 to 30,
    // and a later caret at x 20 brings it back to 20.
    const int width = std::max(1, static_cast<int>(client.right - client.left) - 2);
    const int x = prefixWidth(hwnd, s.text, s.caret);
    if (x - s.scroll > width) s.scroll = x - width;
    if (x < s.scroll) s.scroll = x;
    if (s.scroll < 0) s.scroll = 0;
}

// Every change of the text goes through here; false when nothing changed.
bool changeText(HWND hwnd, EditState& s, std::u16string text, int caret, bool keepUndo) {
    // Identical text only collapses the selection to the caret: undo and the modified flag stay
    // untouched and the parent hears nothing.
    if (text == s.text) {
        s.anchor = s.caret = caret;
        InvalidateRect(hwnd, nullptr, TRUE);
        return false;
    }
    if (keepUndo) {
        // Must run before the assignments below, which overwrite the text and selection being
        // saved.
        s.undoText = s.text;
        s.undoAnchor = s.anchor;
        s.undoCaret = s.caret;
        s.canUndo = true;
    }
    s.text = std::move(text);
    s.anchor = s.caret = caret;
    s.modified = true;
    scrollToCaret(hwnd, s);
    // Text, selection and scroll are final by now, so a parent that reads the control inside
    // EN_UPDATE or EN_CHANGE gets the new values.
    notify(hwnd, EN_UPDATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    notify(hwnd, EN_CHANGE);
    return true;
}

// Replaces the selection with the insert, cut to the limit; EN_MAXTEXT when
// not all of it fits.
bool replaceSelection(HWND hwnd, EditState& s, std::u16string insert, bool keepUndo) {
    // Does not test ES_READONLY; the keyboard and clipboard paths do that before calling, while
    // EM_REPLACESEL writes to a read-only field too.
    const int start = selStart(s), end = selEnd(s);
    // The selection is about to go, so its length counts as free room. With limit 10, 8 units of
    // text and 3 selected, room is 5, and an insert of 7 is cut to its first 5.
    const int room = s.limit - (static_cast<int>(s.text.size()) - (end - start));
    if (room < static_cast<int>(insert.size())) {
        // Room is negative when the text already exceeds the limit, hence the floor of 0. A
        // selection is still removed even if none of the insert fits.
        insert.resize(static_cast<std::size_t>(std::max(0, room)));
        notify(hwnd, EN_MAXTEXT);
        if (insert.empty() && start == end) return false;
    }
    std::u16string text = s.text.substr(0, static_cast<std::size_t>(start)) + insert +
                          s.text.substr(static_cast<std::size_t>(end));
    return changeText(hwnd, s, std::move(text), start + static_cast<int>(insert.size()), keepUndo);
}

void copy(const EditState& s) {
    // An empty selection leaves the clipboard as it was.
    if (selStart(s) == selEnd(s)) return;
    plat::win32::setClipboardText(
        s.text.substr(static_cast<std::size_t>(selStart(s)), static_cast<std::size_t>(selEnd(s) - selStart(s))));
}

// Clamping makes Backspace at the start (-1 to 0) and Delete at the end (size to size + 1) do
// nothing. The range is made the selection first, so undo brings the removed character back
// selected.
void deleteRange(HWND hwnd, EditState& s, int start, int end) {
    start = std::max(start, 0);
    end = std::min(end, static_cast<int>(s.text.size()));
    if (start >= end) return;
    s.anchor = start;
    s.caret = end;
    replaceSelection(hwnd, s, u"", true);
}

// Callers may pass a position one step outside the text, as the arrow keys do; it is clamped here.
// With extend the anchor stays, so the selection grows or shrinks from it.
void moveCaret(HWND hwnd, EditState& s, int caret, bool extend) {
    caret = std::clamp(caret, 0, static_cast<int>(s.text.size()));
    s.caret = caret;
    if (!extend) s.anchor = caret;
    scrollToCaret(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The character boundary nearest to a client x.
int boundaryAt(HWND hwnd, const EditState& s, int x) {
    // Converts client x to text pixels by undoing the left margin and the scroll offset, the
    // reverse of what paint does.
    const int target = x - 1 + s.scroll;
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i <= static_cast<int>(s.text.size()); ++i) {
        const int d = std::abs(prefixWidth(hwnd, s.text, i) - target);
        // The strict comparison gives a tie to the left boundary: with boundaries at 0, 8 and 16
        // and a target of 12, the result is 1. Every prefix is measured on each call, so the cost
        // grows with the text length.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Only space and tab separate words, so punctuation belongs to the word beside it.
bool isWordChar(char16_t c) { return c != u' ' && c != u'\t'; }

// Ctrl with a letter arrives in WM_CHAR as the letter's place in the alphabet: C is 3, V 0x16, X
// 0x18 and Z 0x1A. WM_CUT and WM_PASTE reuse these cases, so they share the read-only checks.
void onChar(HWND hwnd, EditState& s, char16_t c) {
    switch (c) {
        case 3: copy(s); return;
        case 0x16:
            if (!readOnly(hwnd))
                if (auto text = plat::win32::clipboardText()) replaceSelection(hwnd, s, *text, true);
            return;
        case 0x18:
            // The copy comes before the deletion that empties the selection, and it also happens
            // in a read-only field.
            copy(s);
            if (!readOnly(hwnd)) replaceSelection(hwnd, s, u"", true);
            return;
        case 0x1A:
            if (!readOnly(hwnd)) SendMessageW(hwnd, EM_UNDO, 0, 0);
            return;
        case 8:
            if (readOnly(hwnd)) return;
            if (selStart(s) != selEnd(s)) replaceSelection(hwnd, s, u"", true);
            else deleteRange(hwnd, s, s.caret - 1, s.caret);
            return;
        default:
            // Remaining control codes such as Tab, Enter and Escape insert nothing.
            if (c < 0x20 || readOnly(hwnd)) return;
            replaceSelection(hwnd, s, std::u16string(1, c), true);
    }
}

// Handles keys that produce no WM_CHAR; Backspace does produce one and is handled in onChar.
void onKeyDown(HWND hwnd, EditState& s, UINT key) {
    const bool shift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (key) {
        case VK_DELETE:
            if (readOnly(hwnd)) return;
            if (selStart(s) != selEnd(s)) replaceSelection(hwnd, s, u"", true);
            else deleteRange(hwnd, s, s.caret, s.caret + 1);
            return;
        case VK_LEFT:
            // Without Shift an arrow first collapses a selection to its edge: with 2 to 5
            // selected, Left goes to 2 and Right to 5, not one unit further.
            if (!shift && selStart(s) != selEnd(s)) moveCaret(hwnd, s, selStart(s), false);
            else moveCaret(hwnd, s, s.caret - 1, shift);
            return;
        case VK_RIGHT:
            if (!shift && selStart(s) != selEnd(s)) moveCaret(hwnd, s, selEnd(s), false);
            else moveCaret(hwnd, s, s.caret + 1, shift);
            return;
        case VK_HOME: moveCaret(hwnd, s, 0, shift); return;
        case VK_END: moveCaret(hwnd, s, static_cast<int>(s.text.size()), shift); return;
        default: return;
    }
}

void paint(HWND hwnd, EditState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(hwnd, &client);
    HWND parent = GetParent(hwnd);
    // A read-only or disabled field asks the parent for static-control colours. The parent may set
    // colours on the device context while answering, so the text colour is read only after this
    // message.
    const UINT colourMessage = readOnly(hwnd) || !IsWindowEnabled(hwnd) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    auto brush = parent != nullptr ? reinterpret_cast<HBRUSH>(SendMessageW(parent, colourMessage,
                                                                            reinterpret_cast<WPARAM>(dc),
                                                                            reinterpret_cast<LPARAM>(hwnd)))
                                   : nullptr;
    // A system colour index plus one is accepted by FillRect in place of a brush handle.
    FillRect(dc, &client, brush != nullptr ? brush : reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    HGDIOBJ oldFont = nullptr;
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0))) oldFont = SelectObject(dc, font);
    const COLORREF textColour = GetTextColor(dc);
    SetBkMode(dc, TRANSPARENT);
    // DrawTextW clips to its rectangle, so the right edge is pushed far out to keep long scrolled
    // text whole; the window's own clipping trims the rest.
    RECT line{client.left + 1 - s.scroll, client.top, client.right + 100000, client.bottom};
    DrawTextW(dc, s.text.c_str(), static_cast<int>(s.text.size()), &line,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The selection survives loss of focus but is drawn only with it. The selected text is drawn
    // again over the highlight, at an x taken from the same prefix widths.
    if (selStart(s) != selEnd(s) && s.focused) {
        const int x1 = client.left + 1 - s.scroll + prefixWidth(hwnd, s.text, selStart(s));
        const int x2 = client.left + 1 - s.scroll + prefixWidth(hwnd, s.text, selEnd(s));
        RECT sel{x1, client.top, x2, client.bottom};
        FillRect(dc, &sel, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_HIGHLIGHT + 1)));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        RECT part{x1, client.top, x2 + 100000, client.bottom};
        const std::u16string selected =
            s.text.substr(static_cast<std::size_t>(selStart(s)), static_cast<std::size_t>(selEnd(s) - selStart(s)));
        DrawTextW(dc, selected.c_str(), static_cast<int>(selected.size()), &part,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SetTextColor(dc, textColour);
    }
    if (s.focused) {
        // The caret is a one-pixel bar painted with the text, so a caret move shows only after the
        // window is invalidated.
        const int x = client.left + 1 - s.scroll + prefixWidth(hwnd, s.text, s.caret);
        HBRUSH caret = CreateSolidBrush(textColour);
        RECT bar{x, client.top + 2, x + 1, client.bottom - 2};
        FillRect(dc, &bar, caret);
        DeleteObject(caret);
    }
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto state = std::make_unique<EditState>();
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The window name becomes the initial text, with no notification to the parent.
        if (cs != nullptr && cs->lpszName != nullptr) state->text = cs->lpszName;
        states()[hwnd] = std::move(state);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    EditState* s = stateOf(hwnd);
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no state and get default
    // handling.
    if (s == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        // Erasing frees the record, so s must not be used after this point.
        case WM_NCDESTROY: states().erase(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
        // Asks a dialog to pass on characters and arrow keys, and to select the text when focus
        // arrives by Tab. Tab and Enter stay with the dialog.
        case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_SETTEXT: {
            // Bypasses changeText: undo and the modified flag are cleared rather than set, and the
            // parent is notified even if the text is the same.
            s->text = lParam != 0 ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
            s->anchor = s->caret = 0;
            s->scroll = 0;
            s->modified = false;
            s->canUndo = false;
            notify(hwnd, EN_UPDATE);
            InvalidateRect(hwnd, nullptr, TRUE);
            notify(hwnd, EN_CHANGE);
            return TRUE;
        }
        case WM_GETTEXT: {
            const int max = static_cast<int>(wParam);
            auto* out = reinterpret_cast<LPWSTR>(lParam);
            if (max <= 0 || out == nullptr) return 0;
            // The caller's size includes the terminator: with size 4 and "hello", "hel" is copied
            // and 3 returned.
            const int n = std::min(max - 1, static_cast<int>(s->text.size()));
            std::copy_n(s->text.begin(), n, out);
            out[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
        case EM_GETSEL: {
            if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(selStart(*s));
            if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(selEnd(*s));
            // The result has 16 bits for each end, so larger positions are capped at 0xFFFF; the
            // pointers receive the full values.
            return MAKELRESULT(std::min(selStart(*s), 0xFFFF), std::min(selEnd(*s), 0xFFFF));
        }
        case EM_SETSEL: {
            const int size = static_cast<int>(s->text.size());
            const auto start = static_cast<int>(static_cast<INT_PTR>(wParam));
            const auto end = static_cast<int>(lParam);
            // A start of -1 drops the selection and ignores the end. A negative end otherwise
            // means the end of the text, so 0 and -1 select everything. The view does not scroll;
            // EM_SCROLLCARET does that.
            if (start == -1) {
                s->anchor = s->caret;
            } else {
                s->anchor = std::clamp(start, 0, size);
                s->caret = end < 0 ? size : std::clamp(end, 0, size);
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case EM_SCROLLCARET: scrollToCaret(hwnd, *s); InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
        case EM_REPLACESEL: {
            const auto* text = reinterpret_cast<LPCWSTR>(lParam);
            replaceSelection(hwnd, *s, text != nullptr ? std::u16string(text) : std::u16string(), wParam != 0);
            return 0;
        }
        // Zero asks for the largest limit. Text already present is not shortened.
        case EM_SETLIMITTEXT: s->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(wParam); return 0;
        case EM_GETLIMITTEXT: return s->limit;
        case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
        case EM_SETMODIFY: s->modified = wParam != 0; return 0;
        case EM_CANUNDO: return s->canUndo ? TRUE : FALSE;
        case EM_UNDO:
        case WM_UNDO: {
            if (!s->canUndo) return FALSE;
            std::u16string text = s->undoText;
            // Read before changeText, which replaces the undo record with the current text. Undo
            // is thus its own reverse: a second one restores what the first removed.
            const int anchor = s->undoAnchor, caret = s->undoCaret;
            changeText(hwnd, *s, std::move(text), caret, true);
            // changeText has collapsed the selection to the caret, so the saved anchor is put back
            // to restore it.
            s->anchor = anchor;
            return TRUE;
        }
        case EM_SETREADONLY: {
            const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
            // The flag lives in the window style, not in EditState, so readOnly() sees the change
            // at once.
            SetWindowLongPtrW(hwnd, GWL_STYLE,
                              static_cast<LONG_PTR>(wParam != 0 ? style | ES_READONLY : style & ~ES_READONLY));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case WM_COPY: copy(*s); return 0;
        case WM_CUT: onChar(hwnd, *s, 0x18); return 0;
        case WM_PASTE: onChar(hwnd, *s, 0x16); return 0;
        case WM_CLEAR:
            if (!readOnly(hwnd) && selStart(*s) != selEnd(*s)) replaceSelection(hwnd, *s, u"", true);
            return 0;
        case WM_CHAR: onChar(hwnd, *s, static_cast<char16_t>(wParam)); return 0;
        case WM_KEYDOWN: onKeyDown(hwnd, *s, static_cast<UINT>(wParam)); return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(hwnd);
            // Capture keeps mouse moves coming when a drag leaves the window. The press sets the
            // anchor unless Shift is held, and WM_MOUSEMOVE extends from it.
            SetCapture(hwnd);
            moveCaret(hwnd, *s, boundaryAt(hwnd, *s, GET_X_LPARAM(static_cast<std::uint64_t>(lParam))),
                      (wParam & MK_SHIFT) != 0);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (GetCapture() == hwnd)
                moveCaret(hwnd, *s, boundaryAt(hwnd, *s, GET_X_LPARAM(static_cast<std::uint64_t>(lParam))), true);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_LBUTTONDBLCLK: {
            int start = boundaryAt(hwnd, *s, GET_X_LPARAM(static_cast<std::uint64_t>(lParam)));
            // Both ends grow from the clicked boundary until a blank: in "foo bar" a click at
            // boundary 5 selects 4 to 7. Between two blanks the selection is empty.
            int end = start;
            while (start > 0 && isWordChar(s->text[static_cast<std::size_t>(start - 1)])) --start;
            while (end < static_cast<int>(s->text.size()) && isWordChar(s->text[static_cast<std::size_t>(end)])) ++end;
            s->anchor = start;
            s->caret = end;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case WM_SETFOCUS:
            s->focused = true;
            InvalidateRect(hwnd, nullptr, TRUE);
            notify(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            notify(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        // Reports the background as erased, since paint fills the whole client area itself.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paint(hwnd, *s); return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace plat::win32 {

LPCWSTR editClassName() {
    // The static initialiser registers the class once, on the first call. CS_DBLCLKS is needed for
    // WM_LBUTTONDBLCLK to be sent.
    static const LPCWSTR registered = registerControlClass(u"Edit", editProc, CS_DBLCLKS);
    (void)registered;
    return u"Edit";
}

}  // namespace plat::win32
