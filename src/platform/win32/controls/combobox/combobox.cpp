/*
 * Builds a drop-down combo box from two windows: the field, run by comboProc, and a popup list,
 * whose listProc does little more than paint. One ComboState per field holds the rows and the
 * state of both, and listOwners leads from the list back to its field. While the list is open the
 * field keeps focus and capture, so keys and mouse arrive at comboProc, which maps points onto the
 * list. All opening and closing passes through open and close; setHighlight moves the provisional
 * row and setSelection commits one. The parent hears of it through notify, whose handlers may
 * destroy the control.
 */
#include "platform/win32/controls/combobox/combobox.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/dialog.h"
#include "platform/win32/ui.h"

namespace {

constexpr int kButtonWidth = 17;
constexpr int kDefaultMinVisible = 30;
// The answer to WM_MOUSEACTIVATE: a press on the list doesn't activate it, so focus stays with the
// field.
constexpr LRESULT kNoActivate = 3;

struct Row {
    std::u16string text;
};

struct ComboState {
    std::vector<Row> rows;
    // -1 means no row is chosen; otherwise an index into rows that insertion and deletion keep on
    // the same row.
    int selected = -1;
    // The marked row of the open list. It becomes the selection only when close accepts it, and is
    // -1 while the list is closed.
    int highlight = -1;
    int top = 0;  // the first row the open list shows
    int rowHeight = 16;
    int fieldHeight = 16;
    // Caps the rows shown at once; see visibleRows.
    int minVisible = kDefaultMinVisible;
    // 0 means as wide as the field.
    int droppedWidth = 0;
    bool dropped = false;
    bool dragged = false;  // the button went down to open and moved into the list
    bool focused = false;
    // Created in WM_CREATE and destroyed in WM_DESTROY by the field.
    HWND list = nullptr;
};

std::map<HWND, std::unique_ptr<ComboState>>& states() { return plat::win32::windowStates<ComboState>(); }
ComboState* stateOf(HWND hwnd) { return plat::win32::findWindowState<ComboState>(hwnd); }

// The combo box of a list window.
std::map<HWND, HWND>& listOwners() {
    // One map per thread needs no lock, as a window's messages are handled on the thread that
    // created it.
    thread_local std::map<HWND, HWND> map;
    return map;
}

HBRUSH sysBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(index + 1)); }
DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
bool ownerDraw(HWND combo) { return (styleOf(combo) & CBS_OWNERDRAWFIXED) != 0; }

// Synchronous: the parent's handler runs before this returns and may destroy the combo box, which
// frees its ComboState. Code that needs the state afterwards must check IsWindow first.
void notify(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (parent != nullptr)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

POINT pointOf(LPARAM lParam) {
    return {GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
}

// Field and list both ask with WM_CTLCOLORLISTBOX and pass the combo box as the control, so they
// share one background.
HBRUSH ctlBrush(HWND combo, HDC dc) {
    HWND parent = GetParent(combo);
    HBRUSH brush = parent != nullptr ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORLISTBOX,
                                                                             reinterpret_cast<WPARAM>(dc),
                                                                             reinterpret_cast<LPARAM>(combo)))
                                     : nullptr;
    return brush != nullptr ? brush : sysBrush(COLOR_WINDOW);
}

RECT fieldRect(HWND combo) {
    RECT client;
    GetClientRect(combo, &client);
    // In a client area 100 wide the field runs from x = 3 to 81 and the button from 81 to 98. The
    // max keeps the rectangle from turning inside out in a very narrow control.
    return RECT{client.left + 3, client.top + 3, std::max(client.left + 3, client.right - kButtonWidth - 2),
                client.bottom - 3};
}

RECT buttonRect(HWND combo) {
    RECT client;
    GetClientRect(combo, &client);
    return RECT{std::max(client.left, client.right - kButtonWidth - 2), client.top + 2, client.right - 2,
                client.bottom - 2};
}

int visibleRows(const ComboState& s) {
    // With minVisible 30, 5 rows show 5 and 100 rows show 30; an empty list shows 0.
    return std::min(static_cast<int>(s.rows.size()), std::max(s.minVisible, 1));
}

RECT listRowRect(HWND list, const ComboState& s, int row) {
    RECT client;
    GetClientRect(list, &client);
    // The 1 skips the border. With top 2 and rows 16 high, row 5 spans y = 1 + 3 * 16 = 49 to 65.
    const int y = 1 + (row - s.top) * s.rowHeight;
    return RECT{client.left + 1, y, client.right - 1, y + s.rowHeight};
}

// One item through the parent's WM_DRAWITEM (owner draw) or the default look.
void drawItem(HWND combo, const ComboState& s, HDC dc, int row, UINT action, UINT state, const RECT& r) {
    if (ownerDraw(combo)) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(combo));
        // A field without a selection passes row -1, which arrives as 0xFFFFFFFF; the parent must
        // test for it before using the id as an index.
        item.itemID = static_cast<UINT>(row);
        item.itemAction = action;
        item.itemState = state | (IsWindowEnabled(combo) ? 0u : ODS_DISABLED);
        item.hwndItem = combo;
        item.hDC = dc;
        item.rcItem = r;
        if (HWND parent = GetParent(combo))
            SendMessageW(parent, WM_DRAWITEM, static_cast<WPARAM>(item.CtlID), reinterpret_cast<LPARAM>(&item));
        return;
    }
    const bool selected = (state & ODS_SELECTED) != 0;
    RECT fill = r;
    FillRect(dc, &fill, selected ? sysBrush(COLOR_HIGHLIGHT) : ctlBrush(combo, dc));
    // Checked after the fill, so an empty field still gets its background.
    if (row < 0 || row >= static_cast<int>(s.rows.size())) return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    HGDIOBJ oldFont = nullptr;
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(combo, WM_GETFONT, 0, 0))) oldFont = SelectObject(dc, font);
    RECT text{r.left + 2, r.top, r.right, r.bottom};
    const auto& t = s.rows[static_cast<std::size_t>(row)].text;
    // DT_NOPREFIX shows an '&' in a row as it is, not as an underline.
    DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (oldFont != nullptr) SelectObject(dc, oldFont);
}

UINT fieldState(const ComboState& s) {
    UINT state = ODS_COMBOBOXEDIT;
    // The field looks selected only while closed; with the list open, the highlighted row carries
    // that mark.
    if (s.focused && !s.dropped) state |= ODS_SELECTED | ODS_FOCUS;
    return state;
}

// The field at once after a change of the selection, then a full repaint.
void redrawField(HWND combo, const ComboState& s) {
    if (IsWindowVisible(combo)) {
        if (HDC dc = GetDC(combo)) {
            drawItem(combo, s, dc, s.selected, ODA_DRAWENTIRE, fieldState(s), fieldRect(combo));
            ReleaseDC(combo, dc);
        }
    }
    InvalidateRect(combo, nullptr, TRUE);
}

// Commits a row, or none for -1, and mirrors its text as the window text. It sends no
// notification: CBN_SELCHANGE is left to the callers that act for the user, so CB_SETCURSEL stays
// silent.
void setSelection(HWND combo, ComboState& s, int row) {
    s.selected = row;
    const std::u16string text =
        row >= 0 && row < static_cast<int>(s.rows.size()) ? s.rows[static_cast<std::size_t>(row)].text : u"";
    // Goes straight to the default procedure, because comboProc refuses WM_SETTEXT.
    DefWindowProcW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    redrawField(combo, s);
}

void redrawListRow(HWND combo, const ComboState& s, int row, UINT state) {
    // Drops rows out of view and row -1, which lets setHighlight pass its old and new rows
    // unchecked.
    if (!s.dropped || row < s.top || row >= s.top + visibleRows(s) || row >= static_cast<int>(s.rows.size())) return;
    HDC dc = GetDC(s.list);
    if (dc == nullptr) return;
    drawItem(combo, s, dc, row, ODA_SELECT, state, listRowRect(s.list, s, row));
    ReleaseDC(s.list, dc);
}

void scrollList(ComboState& s, int top) {
    // With 40 rows and 30 visible, top stays within 0 to 10; a list that fits stays at 0.
    top = std::clamp(top, 0, std::max(0, static_cast<int>(s.rows.size()) - visibleRows(s)));
    if (top == s.top) return;
    s.top = top;
    InvalidateRect(s.list, nullptr, TRUE);
}

void setHighlight(HWND combo, ComboState& s, int row) {
    if (row == s.highlight) return;
    const int old = s.highlight;
    s.highlight = row;
    if (row >= 0) {
        // Scrolls just far enough: a row above becomes the first shown, a row below the last. With
        // top 0 and 30 visible, row 30 gives top 1.
        if (row < s.top) scrollList(s, row);
        else if (row >= s.top + visibleRows(s)) scrollList(s, row - visibleRows(s) + 1);
    }
    // Repaints the two affected rows instead of the whole list, the old one first without its
    // mark.
    redrawListRow(combo, s, old, 0);
    redrawListRow(combo, s, row, ODS_SELECTED);
}

void open(HWND combo, ComboState& s) {
    if (s.dropped || s.list == nullptr) return;
    SetFocus(combo);
    // Sent before any size is taken, so the parent can fill or change the rows in its handler and
    // the list opens with the right height.
    notify(combo, CBN_DROPDOWN);
    // The handler may have destroyed the control, and s with it.
    if (!IsWindow(combo)) return;
    RECT window;
    GetWindowRect(combo, &window);
    const int width = s.droppedWidth > 0 ? s.droppedWidth : window.right - window.left;
    // Five rows of 16 pixels give 82, including a border pixel above and below.
    const int height = visibleRows(s) * s.rowHeight + 2;
    s.highlight = s.selected;
    s.top = 0;
    // Opens with the selection in view: row 35 of a list showing 30 gives top 6, which puts it on
    // the last line.
    if (s.highlight >= visibleRows(s)) s.top = s.highlight - visibleRows(s) + 1;
    s.dropped = true;
    s.dragged = false;
    // Placed directly below the field in screen coordinates, without taking activation from the
    // window that owns it.
    SetWindowPos(s.list, HWND_TOP, window.left, window.bottom, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(s.list, nullptr, TRUE);
    // With capture, a press outside the list also arrives at comboProc, which can then close the
    // list.
    SetCapture(combo);
    InvalidateRect(combo, nullptr, TRUE);
}

// Hides the list and releases the capture before any notification.
void close(HWND combo, ComboState& s, int chosen) {
    if (!s.dropped) return;
    // Cleared first: hiding the list and releasing the capture can send messages back to
    // comboProc, and its handlers would otherwise close the list a second time as a cancel.
    s.dropped = false;
    s.highlight = -1;
    ShowWindow(s.list, SW_HIDE);
    if (GetCapture() == combo) ReleaseCapture();
    bool changed = false;
    // Accepting the row that is already selected changes nothing, so CBN_SELCHANGE is left out
    // while CBN_SELENDOK is still sent.
    if (chosen >= 0 && chosen != s.selected) {
        setSelection(combo, s, chosen);
        changed = true;
    } else {
        InvalidateRect(combo, nullptr, TRUE);
    }
    // The new selection is already in place, so each of these handlers reads the chosen row. The
    // order is CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE.
    if (chosen >= 0) {
        notify(combo, CBN_SELENDOK);
        notify(combo, CBN_CLOSEUP);
        if (changed && IsWindow(combo)) notify(combo, CBN_SELCHANGE);
    } else {
        notify(combo, CBN_SELENDCANCEL);
        notify(combo, CBN_CLOSEUP);
    }
}

// The list row under a point in the combo box's client coordinates, or -1.
int listRowAt(HWND combo, const ComboState& s, POINT p) {
    // Points come relative to the field, which holds the capture, so they pass through screen
    // coordinates into those of the list.
    ClientToScreen(combo, &p);
    RECT window;
    GetWindowRect(s.list, &window);
    if (p.x < window.left || p.x >= window.right || p.y < window.top || p.y >= window.bottom) return -1;
    ScreenToClient(s.list, &p);
    // For y = 35 and rows of 16 this is 34 / 16 = 2, the third row shown. Division rounds towards
    // zero, so y = 0 on the border would also give 0; the next line tests for that. The max avoids
    // a division by zero.
    const int offset = (p.y - 1) / std::max(1, s.rowHeight);
    if (p.y < 1 || offset >= visibleRows(s)) return -1;
    const int row = s.top + offset;
    return row < static_cast<int>(s.rows.size()) ? row : -1;
}

// Includes the border, unlike listRowAt, so a press on the border neither chooses a row nor closes
// the list.
bool insideList(HWND combo, const ComboState& s, POINT p) {
    ClientToScreen(combo, &p);
    RECT window;
    GetWindowRect(s.list, &window);
    return p.x >= window.left && p.x < window.right && p.y >= window.top && p.y < window.bottom;
}

bool insideClient(HWND hwnd, POINT p) {
    RECT client;
    GetClientRect(hwnd, &client);
    return p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
}

void paintField(HWND combo, ComboState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(combo, &ps);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(combo, &client);
    FillRect(dc, &client, ctlBrush(combo, dc));
    FrameRect(dc, &client, sysBrush(COLOR_WINDOWFRAME));
    drawItem(combo, s, dc, s.selected, ODA_DRAWENTIRE, fieldState(s), fieldRect(combo));
    RECT button = buttonRect(combo);
    FillRect(dc, &button, sysBrush(s.dropped ? COLOR_BTNSHADOW : COLOR_BTNFACE));
    // The drop arrow: a small downward triangle of lines.
    const int cx = (button.left + button.right) / 2;
    const int cy = (button.top + button.bottom) / 2 - 1;
    for (int i = 0; i < 4; ++i) {
        // Each line is two pixels shorter than the one above: widths 7, 5, 3 and 1, all centred on
        // cx.
        RECT line{cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1};
        FillRect(dc, &line, sysBrush(IsWindowEnabled(combo) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    }
    EndPaint(combo, &ps);
}

void paintList(HWND list) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(list, &ps);
    if (dc == nullptr) return;
    // While the field is being destroyed the list has no owner entry; then only the frame is
    // drawn.
    auto it = listOwners().find(list);
    ComboState* s = it != listOwners().end() ? stateOf(it->second) : nullptr;
    RECT client;
    GetClientRect(list, &client);
    if (s != nullptr) {
        HWND combo = it->second;
        FillRect(dc, &client, ctlBrush(combo, dc));
        const int last = std::min(static_cast<int>(s->rows.size()), s->top + visibleRows(*s));
        for (int row = s->top; row < last; ++row)
            drawItem(combo, *s, dc, row, ODA_DRAWENTIRE, row == s->highlight ? ODS_SELECTED : 0u,
                     listRowRect(list, *s, row));
    }
    FrameRect(dc, &client, sysBrush(COLOR_WINDOWFRAME));
    EndPaint(list, &ps);
}

void measure(HWND combo, ComboState& s) {
    if (!ownerDraw(combo)) return;
    HWND parent = GetParent(combo);
    if (parent == nullptr) return;
    RECT client;
    GetClientRect(combo, &client);
    // Asks the parent twice, -1 for the field and 0 for the rows, which all share one height. This
    // happens within WM_CREATE, so the parent must be ready to answer before the creating call
    // returns.
    for (const int id : {-1, 0}) {
        MEASUREITEMSTRUCT m{};
        m.CtlType = ODT_COMBOBOX;
        m.CtlID = static_cast<UINT>(GetDlgCtrlID(combo));
        m.itemID = static_cast<UINT>(id);
        m.itemWidth = static_cast<UINT>(client.right - client.left);
        // Filled in beforehand, so a parent that ignores the message leaves the present height.
        // Answers of 0 or above 255 are dropped below.
        m.itemHeight = static_cast<UINT>(id < 0 ? s.fieldHeight : s.rowHeight);
        SendMessageW(parent, WM_MEASUREITEM, static_cast<WPARAM>(m.CtlID), reinterpret_cast<LPARAM>(&m));
        if (m.itemHeight == 0 || m.itemHeight > 255) continue;
        (id < 0 ? s.fieldHeight : s.rowHeight) = static_cast<int>(m.itemHeight);
    }
}

LRESULT insertRow(HWND combo, ComboState& s, INT_PTR index, LPCWSTR text) {
    const auto count = static_cast<INT_PTR>(s.rows.size());
    // -1 and count both append; anything beyond them is refused and leaves the rows as they were.
    if (index < -1 || index > count) return CB_ERR;
    if (index == -1) index = count;
    s.rows.insert(s.rows.begin() + index, Row{text != nullptr ? std::u16string(text) : std::u16string()});
    // Keeps the selection on the same text: with row 2 selected, an insertion at 0 makes it row 3.
    // No selection (-1) is never moved, as index is at least 0 here.
    if (s.selected >= index) ++s.selected;
    if (s.dropped) InvalidateRect(s.list, nullptr, TRUE);
    InvalidateRect(combo, nullptr, TRUE);
    return index;
}

// The unsigned comparison rejects -1 as well, since it turns into a huge value.
bool validRow(const ComboState& s, WPARAM index) { return index < s.rows.size(); }

// With the list open the keys move only the highlight, and the selection waits for close. With it
// closed they change the selection at once and notify the parent.
LRESULT keyDown(HWND combo, ComboState& s, UINT vk, bool alt) {
    const int count = static_cast<int>(s.rows.size());
    if (s.dropped) {
        switch (vk) {
            case VK_UP: setHighlight(combo, s, std::max(0, s.highlight - 1)); break;
            case VK_DOWN:
                if (alt) close(combo, s, s.highlight);
                else if (count > 0) setHighlight(combo, s, std::min(count - 1, s.highlight + 1));
                break;
            case VK_HOME: if (count > 0) setHighlight(combo, s, 0); break;
            case VK_END: if (count > 0) setHighlight(combo, s, count - 1); break;
            case VK_RETURN:
            // Without a highlighted row this passes -1, and close reports a cancel.
            case VK_F4: close(combo, s, s.highlight); break;
            case VK_ESCAPE: close(combo, s, -1); break;
            default: break;
        }
        return 0;
    }
    if (vk == VK_F4 || (alt && vk == VK_DOWN)) {
        open(combo, s);
        return 0;
    }
    if (count == 0) return 0;
    int to = s.selected;
    switch (vk) {
        // With nothing selected both Up and Down lead to row 0.
        case VK_UP: to = s.selected < 0 ? 0 : s.selected - 1; break;
        case VK_DOWN: to = s.selected + 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = count - 1; break;
        default: return 0;
    }
    to = std::clamp(to, 0, count - 1);
    // At either end the clamp gives the same row back, so the parent hears nothing.
    if (to == s.selected) return 0;
    setSelection(combo, s, to);
    notify(combo, CBN_SELCHANGE);
    return 0;
}

LRESULT comboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboState* s = stateOf(hwnd);
    if (message == WM_NCCREATE) {
        // WS_VSCROLL is meant for the open list: the closed field has no bar.
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
        if (style & WS_VSCROLL) SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style & ~WS_VSCROLL));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Messages that arrive before WM_CREATE or after WM_NCDESTROY find no state and take the
    // default path; the cases below may therefore use s freely.
    if (s == nullptr && message != WM_CREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: {
            states()[hwnd] = std::make_unique<ComboState>();
            s = stateOf(hwnd);
            // Owned by the top-level window, so the popup stays above it even when the field is
            // nested in child windows.
            HWND owner = GetAncestor(hwnd, GA_ROOT);
            s->list = CreateWindowExW(WS_EX_TOOLWINDOW, plat::win32::comboListClassName(), u"", WS_POPUP, 0, 0, 10, 10,
                                      owner, nullptr, nullptr, nullptr);
            // -1 from WM_CREATE makes the creation of the combo box fail.
            if (s->list == nullptr) return -1;
            listOwners()[s->list] = hwnd;
            measure(hwnd, *s);
            return 0;
        }
        case WM_DESTROY:
            if (s->list != nullptr) {
                // Removed before the window goes, so a paint during its destruction can't reach
                // the combo box.
                listOwners().erase(s->list);
                DestroyWindow(s->list);
                s->list = nullptr;
            }
            return 0;
        case WM_NCDESTROY:
            // The state outlives WM_DESTROY, as messages in between still use it; s is dangling
            // from here on.
            states().erase(hwnd);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        // An open list claims all keys, so Enter and Escape act on it instead of on the dialog's
        // buttons.
        case WM_GETDLGCODE: return s->dropped ? DLGC_WANTALLKEYS : DLGC_WANTARROWS | DLGC_WANTCHARS;
        case CB_ADDSTRING: return insertRow(hwnd, *s, -1, reinterpret_cast<LPCWSTR>(lParam));
        case CB_INSERTSTRING: return insertRow(hwnd, *s, static_cast<INT_PTR>(wParam), reinterpret_cast<LPCWSTR>(lParam));
        case CB_DELETESTRING: {
            if (!validRow(*s, wParam)) return CB_ERR;
            const int index = static_cast<int>(wParam);
            s->rows.erase(s->rows.begin() + index);
            // Deleting the selected row leaves none selected; deleting an earlier one shifts the
            // index, so selection 4 becomes 3 after row 1 goes.
            if (s->selected == index) setSelection(hwnd, *s, -1);
            else if (s->selected > index) --s->selected;
            if (s->highlight >= static_cast<int>(s->rows.size())) s->highlight = -1;
            if (s->dropped) InvalidateRect(s->list, nullptr, TRUE);
            return static_cast<LRESULT>(s->rows.size());
        }
        case CB_RESETCONTENT:
            s->rows.clear();
            s->highlight = -1;
            s->top = 0;
            setSelection(hwnd, *s, -1);
            if (s->dropped) InvalidateRect(s->list, nullptr, TRUE);
            return 0;
        case CB_GETCOUNT: return static_cast<LRESULT>(s->rows.size());
        case CB_GETCURSEL: return s->selected;
        case CB_SETCURSEL: {
            const auto index = static_cast<INT_PTR>(wParam);
            const bool valid = index >= 0 && index < static_cast<INT_PTR>(s->rows.size());
            const int row = valid ? static_cast<int>(index) : -1;
            if (row != s->selected) setSelection(hwnd, *s, row);
            if (s->dropped) setHighlight(hwnd, *s, row);
            // An index out of range clears the selection and returns CB_ERR, also when -1 was
            // passed to clear it on purpose.
            return valid ? index : CB_ERR;
        }
        case CB_GETLBTEXT: {
            if (!validRow(*s, wParam)) return CB_ERR;
            const auto& t = s->rows[wParam].text;
            if (auto* out = reinterpret_cast<LPWSTR>(lParam)) {
                // The caller's buffer must hold the text and a terminating zero, one unit more
                // than CB_GETLBTEXTLEN reports. A null buffer just yields the length.
                std::copy(t.begin(), t.end(), out);
                out[t.size()] = 0;
            }
            return static_cast<LRESULT>(t.size());
        }
        case CB_GETLBTEXTLEN: return validRow(*s, wParam) ? static_cast<LRESULT>(s->rows[wParam].text.size()) : CB_ERR;
        case CB_SHOWDROPDOWN:
            if (wParam != FALSE) open(hwnd, *s);
            else close(hwnd, *s, -1);
            return TRUE;
        case CB_SETITEMHEIGHT: {
            const int h = static_cast<int>(static_cast<std::int64_t>(lParam));
            if (h <= 0 || h > 255) return CB_ERR;
            // -1 addresses the field; any other index sets the height shared by all rows.
            if (static_cast<INT_PTR>(wParam) == -1) s->fieldHeight = h;
            else s->rowHeight = h;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case CB_GETITEMHEIGHT: return static_cast<INT_PTR>(wParam) == -1 ? s->fieldHeight : s->rowHeight;
        case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
        case CB_SETDROPPEDWIDTH: {
            const int w = static_cast<int>(static_cast<INT_PTR>(wParam));
            if (w < 0) return CB_ERR;
            s->droppedWidth = w;
            RECT window;
            GetWindowRect(hwnd, &window);
            return std::max(w, static_cast<int>(window.right - window.left));
        }
        case CB_SETMINVISIBLE: {
            const int n = static_cast<int>(static_cast<INT_PTR>(wParam));
            if (n <= 0) return FALSE;
            s->minVisible = n;
            return TRUE;
        }
        case CB_GETDROPPEDCONTROLRECT: {
            auto* out = reinterpret_cast<RECT*>(lParam);
            if (out == nullptr) return CB_ERR;
            RECT window;
            GetWindowRect(hwnd, &window);
            const int width = s->droppedWidth > 0 ? s->droppedWidth : window.right - window.left;
            *out = RECT{window.left, window.top, window.left + width,
                        window.bottom + visibleRows(*s) * s->rowHeight + 2};
            return TRUE;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            const POINT p = pointOf(lParam);
            if (!s->dropped) {
                if (insideClient(hwnd, p)) open(hwnd, *s);
                return 0;
            }
            const int row = listRowAt(hwnd, *s, p);
            if (row >= 0) close(hwnd, *s, row);
            else if (!insideList(hwnd, *s, p)) close(hwnd, *s, -1);
            return 0;
        }
        case WM_MOUSEMOVE: {
            if (!s->dropped) return 0;
            const POINT p = pointOf(lParam);
            const int row = listRowAt(hwnd, *s, p);
            if (row >= 0) {
                // Records that the opening press was dragged into the list, so one press, drag and
                // release can pick a row.
                if (wParam & MK_LBUTTON) s->dragged = true;
                setHighlight(hwnd, *s, row);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            // After a plain click on the field dragged is still false, so the release leaves the
            // list open.
            if (!s->dropped || !s->dragged) return 0;
            const int row = listRowAt(hwnd, *s, pointOf(lParam));
            if (row >= 0) close(hwnd, *s, row);
            return 0;
        }
        case WM_MOUSEWHEEL:
            // Three rows per notch: a delta of 120 moves top up by 3, -120 down by 3, and 40 up by
            // 1. scrollList keeps the result in range.
            if (s->dropped) scrollList(*s, s->top - GET_WHEEL_DELTA_WPARAM(static_cast<std::uint64_t>(wParam)) * 3 / WHEEL_DELTA);
            return 0;
        case WM_CAPTURECHANGED:
            // Losing the capture to another window cancels the list; a message naming this window
            // itself is ignored.
            if (s->dropped && reinterpret_cast<HWND>(lParam) != hwnd) close(hwnd, *s, -1);
            return 0;
        case WM_KEYDOWN: return keyDown(hwnd, *s, static_cast<UINT>(wParam), false);
        case WM_SYSKEYDOWN:
            // Alt with either arrow is treated as Alt+Down, which opens a closed list and accepts
            // an open one.
            if (wParam == VK_DOWN || wParam == VK_UP) return keyDown(hwnd, *s, VK_DOWN, true);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_SETFOCUS:
            s->focused = true;
            InvalidateRect(hwnd, nullptr, TRUE);
            notify(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // Closing comes first, so the parent hears the cancel before CBN_KILLFOCUS. Its
            // handlers may destroy the control, hence the check before s is used again.
            close(hwnd, *s, -1);
            if (!IsWindow(hwnd)) return 0;
            s->focused = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            notify(hwnd, CBN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            if (wParam == FALSE) close(hwnd, *s, -1);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETTEXT: return CB_ERR;  // the text is the chosen row's
        // paintField covers the whole client area, so a separate erase would only flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paintField(hwnd, *s); return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT listProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEACTIVATE: return kNoActivate;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paintList(hwnd); return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

BOOL GetComboBoxInfo(HWND hwnd, PCOMBOBOXINFO info) {
    ComboState* s = stateOf(hwnd);
    // A window that isn't a combo box has no state and gets FALSE.
    if (s == nullptr || info == nullptr) return FALSE;
    info->rcItem = fieldRect(hwnd);
    info->rcButton = buttonRect(hwnd);
    info->stateButton = s->dropped ? 0x8 : 0;  // STATE_SYSTEM_PRESSED
    info->hwndCombo = hwnd;
    // The field is painted by the combo box itself, so there is no child window to report.
    info->hwndItem = nullptr;
    info->hwndList = s->list;
    return TRUE;
}

namespace plat::win32 {

LPCWSTR comboBoxClassName() {
    // With CS_DBLCLKS the second press of a quick pair arrives as WM_LBUTTONDBLCLK, which
    // comboProc handles like a first press.
    static const LPCWSTR registered = registerControlClass(u"ComboBox", comboProc, CS_DBLCLKS);
    (void)registered;
    comboListClassName();
    return u"ComboBox";
}

LPCWSTR comboListClassName() {
    static const LPCWSTR registered = registerControlClass(u"ComboLBox", listProc);
    (void)registered;
    return u"ComboLBox";
}

}  // namespace plat::win32
