/*
 * Runs a scrolling list on a per-window ListState found by HWND. Messages change the rows, the
 * selection, the caret or the top row, and then either redraw single rows at once through
 * redrawRow or invalidate the client area for paint. Mouse, keyboard and LB_SETCURSEL all pick
 * rows through select, but only mouse and keyboard input is reported to the parent. A change of
 * the row count, the row height or the window size must be followed by updateScrollBar, which
 * brings the top row back into range.
 */
#include "platform/win32/controls/listbox/listbox.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/dialog.h"
#include "platform/win32/ui.h"

namespace {

// The text is what sorting compares and the default drawing shows. The data value is not
// interpreted here: it is stored, returned and handed to an owner-drawing parent as itemData.
struct Row {
    std::u16string text;
    ULONG_PTR data = 0;
};

// selected is -1 when no row is selected, while caret stays a row index even then (0 for an empty
// list), so the keyboard has a place to start from. top is the first visible row. rowHeight is in
// pixels and stays within 1 to 255, because measure and LB_SETITEMHEIGHT both refuse other values.
struct ListState {
    std::vector<Row> rows;
    int selected = -1;
    int caret = 0;
    int top = 0;
    int rowHeight = 16;
    bool focused = false;
};

std::map<HWND, std::unique_ptr<ListState>>& states() { return plat::win32::windowStates<ListState>(); }
ListState* stateOf(HWND hwnd) { return plat::win32::findWindowState<ListState>(hwnd); }

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
// Win32 accepts a system colour index plus one in place of a brush handle; the plus one keeps
// colour 0 apart from a null brush. Such a value is not a GDI object and needs no deleting.
HBRUSH sysBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(index + 1)); }

// The style check covers every code, focus and double-click ones included. SendMessageW returns
// only after the parent's handler has run, and that handler may change the list, so the callers
// here do this as their last step.
void notify(HWND hwnd, WORD code) {
    if ((styleOf(hwnd) & LBS_NOTIFY) == 0) return;
    HWND parent = GetParent(hwnd);
    if (parent != nullptr)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

int clientHeight(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    return client.bottom - client.top;
}

// Whole rows the client area shows (at least one).
int pageRows(HWND hwnd, const ListState& s) { return std::max(1, clientHeight(hwnd) / std::max(1, s.rowHeight)); }

// The largest top row that still fills the page: 10 rows with 4 to a page give 6, and a list
// shorter than a page gives 0.
int maxTop(HWND hwnd, const ListState& s) {
    return std::max(0, static_cast<int>(s.rows.size()) - pageRows(hwnd, s));
}

void updateScrollBar(HWND hwnd, ListState& s) {
    // Without a bar and with all rows fitting there is nothing to set up. If the style is still
    // present the range is sent even when the rows fit, since that call is what lets the bar
    // disappear.
    if ((styleOf(hwnd) & WS_VSCROLL) == 0 && clientHeight(hwnd) >= static_cast<int>(s.rows.size()) * s.rowHeight) {
        s.top = 0;
        return;
    }
    // The bar itself takes WS_VSCROLL away when everything fits.
    s.top = std::clamp(s.top, 0, maxTop(hwnd, s));
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The range is inclusive, so the maximum is the last row index. With 10 rows and a page of 4
    // the bar's last position is 9 - 4 + 1 = 6, the same as maxTop.
    info.nMax = std::max(0, static_cast<int>(s.rows.size()) - 1);
    info.nPage = static_cast<UINT>(pageRows(hwnd, s));
    info.nPos = s.top;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    // Setting the range can show or hide the bar, so the limit is worked out again from the client
    // area as it is now.
    s.top = std::clamp(s.top, 0, maxTop(hwnd, s));
}

// The position is relative to the top row: with top 3 and a height of 16, row 5 spans y 32 to 48.
// Rows above the top get negative coordinates, and the index is not checked.
RECT rowRect(HWND hwnd, const ListState& s, int row) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int y = (row - s.top) * s.rowHeight;
    return RECT{client.left, y, client.right, y + s.rowHeight};
}

// The focus flag follows the caret and not the selection; the two differ after the selection is
// cleared, because the caret then keeps its row.
UINT rowState(HWND hwnd, const ListState& s, int row) {
    UINT state = 0;
    if (row == s.selected) state |= ODS_SELECTED;
    if (s.focused && row == s.caret) state |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd)) state |= ODS_DISABLED;
    return state;
}

// The parent may answer WM_CTLCOLORLISTBOX with its own brush, which is only used here and not
// deleted. Without a parent or an answer the system window colour is taken.
HBRUSH listBrush(HWND hwnd, HDC dc) {
    HWND parent = GetParent(hwnd);
    HBRUSH brush = parent != nullptr ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORLISTBOX,
                                                                             reinterpret_cast<WPARAM>(dc),
                                                                             reinterpret_cast<LPARAM>(hwnd)))
                                     : nullptr;
    return brush != nullptr ? brush : sysBrush(COLOR_WINDOW);
}

// Needs a valid row index, since the row vector is read unchecked. In owner-draw mode the parent
// paints the whole rectangle, background included, and nothing is drawn here. Otherwise the
// parent's brush is requested only for unselected rows, as selected ones use the highlight colour.
void drawRow(HWND hwnd, const ListState& s, HDC dc, int row, UINT action) {
    const RECT r = rowRect(hwnd, s, row);
    const UINT state = rowState(hwnd, s, row);
    if (styleOf(hwnd) & LBS_OWNERDRAWFIXED) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        item.itemID = static_cast<UINT>(row);
        item.itemAction = action;
        item.itemState = state;
        item.hwndItem = hwnd;
        item.hDC = dc;
        item.rcItem = r;
        item.itemData = s.rows[static_cast<std::size_t>(row)].data;
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_DRAWITEM, static_cast<WPARAM>(item.CtlID), reinterpret_cast<LPARAM>(&item));
        return;
    }
    RECT fill = r;
    const bool selected = (state & ODS_SELECTED) != 0;
    FillRect(dc, &fill, selected ? sysBrush(COLOR_HIGHLIGHT) : listBrush(hwnd, dc));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    HGDIOBJ oldFont = nullptr;
    // Without a font set on the window the DC keeps its own, and oldFont stays null so that
    // nothing is put back below.
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0))) oldFont = SelectObject(dc, font);
    RECT text{r.left + 2, r.top, r.right, r.bottom};
    const auto& t = s.rows[static_cast<std::size_t>(row)].text;
    // The length is passed explicitly, and DT_NOPREFIX shows an ampersand as it is instead of
    // turning it into an underline.
    DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (oldFont != nullptr) SelectObject(dc, oldFont);
}

// Redraws one row at once (a selection or focus change), as ODA_SELECT.
void redrawRow(HWND hwnd, const ListState& s, int row, UINT action) {
    // Takes -1 without complaint, so select can pass "no selection" as the old or new row.
    if (row < 0 || row >= static_cast<int>(s.rows.size()) || row < s.top) return;
    // A row whose upper edge is still inside the client area counts as visible, so a partly cut
    // off bottom row is redrawn too.
    if ((row - s.top) * s.rowHeight >= clientHeight(hwnd) || !IsWindowVisible(hwnd)) return;
    HDC dc = GetDC(hwnd);
    if (dc == nullptr) return;
    drawRow(hwnd, s, dc, row, action);
    ReleaseDC(hwnd, dc);
}

// Callers may pass a target beyond either end. With 10 rows and a page of 4, a request for 9
// becomes 6; if that is already the top row, nothing is repainted.
void scrollTo(HWND hwnd, ListState& s, int top) {
    top = std::clamp(top, 0, maxTop(hwnd, s));
    if (top == s.top) return;
    s.top = top;
    SetScrollPos(hwnd, SB_VERT, top, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls by the least amount that brings the row fully into the page. With top 0 and a page of 4,
// row 7 gives top 4, so rows 4 to 7 are shown.
void showRow(HWND hwnd, ListState& s, int row) {
    if (row < s.top) scrollTo(hwnd, s, row);
    else if (row >= s.top + pageRows(hwnd, s)) scrollTo(hwnd, s, row - pageRows(hwnd, s) + 1);
}

// Selects a row (-1 none); true when the selection changed.
bool select(HWND hwnd, ListState& s, int row) {
    const int old = s.selected;
    const int oldCaret = s.caret;
    // Clearing the selection leaves the caret where it was.
    if (row >= 0) s.caret = row;
    // The selection is the same, so at most the focus mark has moved; false keeps the callers from
    // notifying the parent.
    if (row == old) {
        if (oldCaret != s.caret) {
            redrawRow(hwnd, s, oldCaret, ODA_FOCUS);
            redrawRow(hwnd, s, s.caret, ODA_FOCUS);
        }
        return false;
    }
    s.selected = row;
    // Scrolling has to come before the redraws, because redrawRow works out visibility and
    // position from the top row.
    if (row >= 0) showRow(hwnd, s, row);
    redrawRow(hwnd, s, old, ODA_SELECT);
    // The old caret row needs its own redraw only if it is neither the old nor the new selection.
    // With nothing selected, the caret on 3 and row 5 chosen, row 3 still has to lose its focus
    // mark.
    if (oldCaret != old && oldCaret != row) redrawRow(hwnd, s, oldCaret, ODA_FOCUS);
    redrawRow(hwnd, s, row, ODA_SELECT);
    return true;
}

// The row nearest the point, and whether the point lies outside every row.
std::pair<int, bool> rowFromPoint(HWND hwnd, const ListState& s, POINT p) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int count = static_cast<int>(s.rows.size());
    if (count == 0) return {0, true};
    const bool outsideClient = p.x < client.left || p.x >= client.right || p.y < client.top || p.y >= client.bottom;
    // Integer division rounds toward zero, so -5 / 16 would give 0 and hit the top row; the
    // explicit -1 leads to the row above it. With top 3 and a height of 16, y 40 gives 3 + 2 = row
    // 5.
    const int offset = p.y < 0 ? -1 : p.y / std::max(1, s.rowHeight);
    int row = s.top + offset;
    // This must be decided before the clamp, which turns a point below the last row into a valid
    // index.
    bool outside = outsideClient || row >= count;
    row = std::clamp(row, 0, count - 1);
    return {row, outside};
}

// Draws from the top row until the client area is full, the last row possibly cut off, then fills
// what is left. Every pixel has to be covered here because WM_ERASEBKGND erases nothing.
void paint(HWND hwnd, ListState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(hwnd, &client);
    const int count = static_cast<int>(s.rows.size());
    const HBRUSH brush = listBrush(hwnd, dc);
    int y = 0;
    for (int row = s.top; row < count && y < client.bottom; ++row, y += s.rowHeight)
        drawRow(hwnd, s, dc, row, ODA_DRAWENTIRE);
    if (y < client.bottom) {
        RECT below{client.left, y, client.right, client.bottom};
        FillRect(dc, &below, brush);
    }
    EndPaint(hwnd, &ps);
}

// The parent sees the current height as a proposal and may overwrite it in the structure. An
// answer outside 1 to 255 is ignored and the old height stays.
void measure(HWND hwnd, ListState& s) {
    if ((styleOf(hwnd) & LBS_OWNERDRAWFIXED) == 0) return;
    RECT client;
    GetClientRect(hwnd, &client);
    MEASUREITEMSTRUCT m{};
    m.CtlType = ODT_LISTBOX;
    m.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    m.itemID = 0;
    m.itemWidth = static_cast<UINT>(client.right - client.left);
    m.itemHeight = static_cast<UINT>(s.rowHeight);
    if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, WM_MEASUREITEM, static_cast<WPARAM>(m.CtlID), reinterpret_cast<LPARAM>(&m));
    if (m.itemHeight > 0 && m.itemHeight < 256) s.rowHeight = static_cast<int>(m.itemHeight);
}

void moveCaret(HWND hwnd, ListState& s, UINT vk) {
    const int count = static_cast<int>(s.rows.size());
    if (count == 0) return;
    // Movement starts at the selection, or at the caret when nothing is selected. In that second
    // case both Up and Down choose row 0, while the page keys count from the caret.
    const int from = s.selected >= 0 ? s.selected : s.caret;
    int to = from;
    switch (vk) {
        case VK_UP: to = s.selected < 0 ? 0 : from - 1; break;
        case VK_DOWN: to = s.selected < 0 ? 0 : from + 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = count - 1; break;
        case VK_PRIOR: to = from - pageRows(hwnd, s); break;
        case VK_NEXT: to = from + pageRows(hwnd, s); break;
        default: return;
    }
    // Overshooting lands on the first or last row: from row 8 of 10, a page of 4 asks for 12 and
    // gets 9. Down on the last row yields the same row again, so no notification follows.
    to = std::clamp(to, 0, count - 1);
    if (select(hwnd, s, to)) notify(hwnd, LBN_SELCHANGE);
}

LRESULT insertRow(HWND hwnd, ListState& s, int index, LPCWSTR text) {
    Row row;
    if (text != nullptr) row.text = text;
    const int count = static_cast<int>(s.rows.size());
    // An index of -1 appends. Other values outside 0 to count fail before anything has changed.
    if (index < 0 || index > count) {
        if (index != -1) return LB_ERR;
        index = count;
    }
    s.rows.insert(s.rows.begin() + index, std::move(row));
    // The selection stays with its row: if row 2 is selected and a row is inserted at 2, the
    // selection becomes 3.
    if (s.selected >= index) ++s.selected;
    // count is the size before the insertion. For the first row the caret must stay 0, as 1 would
    // be past the end.
    if (s.caret >= index && count > 0) ++s.caret;
    updateScrollBar(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return index;
}

// Finds the place after any equal texts, so duplicates keep the order in which they were added.
// The comparison goes by UTF-16 code units, which puts "Z" before "a". The binary search relies on
// the rows already being in that order.
int sortedIndex(const ListState& s, const std::u16string& text) {
    auto it = std::upper_bound(s.rows.begin(), s.rows.end(), text,
                               [](const std::u16string& t, const Row& r) { return t < r.text; });
    return static_cast<int>(it - s.rows.begin());
}

// The index is unsigned, so a -1 sent as WPARAM becomes a huge number and fails this one test too.
bool validRow(const ListState& s, WPARAM index) { return index < s.rows.size(); }

LRESULT listProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListState* s = stateOf(hwnd);
    // The first message creates the state, whichever it is; WM_NCDESTROY is left out so that no
    // state is made just to be dropped.
    if (s == nullptr) {
        // The class library may send messages before WM_CREATE.
        if (message == WM_NCDESTROY) return DefWindowProcW(hwnd, message, wParam, lParam);
        s = (states()[hwnd] = std::make_unique<ListState>()).get();
    }
    switch (message) {
        case WM_CREATE:
            // The height comes first, because the page size used for the scroll bar depends on it.
            measure(hwnd, *s);
            updateScrollBar(hwnd, *s);
            return 0;
        case WM_NCDESTROY:
            // This frees the state, so s must not be used after it.
            states().erase(hwnd);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case LB_ADDSTRING: {
            auto text = reinterpret_cast<LPCWSTR>(lParam);
            // Without LBS_SORT the -1 makes insertRow append.
            int index = -1;
            if (styleOf(hwnd) & LBS_SORT) index = sortedIndex(*s, text != nullptr ? text : u"");
            return insertRow(hwnd, *s, index, text);
        }
        case LB_INSERTSTRING:
            return insertRow(hwnd, *s, static_cast<int>(static_cast<INT_PTR>(wParam)), reinterpret_cast<LPCWSTR>(lParam));
        case LB_DELETESTRING: {
            if (!validRow(*s, wParam)) return LB_ERR;
            const int index = static_cast<int>(wParam);
            s->rows.erase(s->rows.begin() + index);
            // Deleting the selected row leaves nothing selected, and the parent is not notified.
            if (s->selected == index) s->selected = -1;
            else if (s->selected > index) --s->selected;
            // The size is already the reduced one. With 5 rows and the caret on 4, deleting row 4
            // leaves 4 rows and moves the caret to 3; in an emptied list it stays 0.
            if (s->caret > index || s->caret >= static_cast<int>(s->rows.size())) s->caret = std::max(0, s->caret - 1);
            updateScrollBar(hwnd, *s);
            InvalidateRect(hwnd, nullptr, TRUE);
            return static_cast<LRESULT>(s->rows.size());
        }
        case LB_RESETCONTENT:
            s->rows.clear();
            s->selected = -1;
            s->caret = 0;
            s->top = 0;
            updateScrollBar(hwnd, *s);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case LB_SETCURSEL: {
            const auto index = static_cast<INT_PTR>(wParam);
            // An index out of range also clears the selection. Passing -1 to clear it returns
            // LB_ERR as well, so that result alone does not tell a failure.
            if (index < -1 || index >= static_cast<INT_PTR>(s->rows.size())) {
                select(hwnd, *s, -1);
                return LB_ERR;
            }
            select(hwnd, *s, static_cast<int>(index));
            return index < 0 ? LB_ERR : index;
        }
        case LB_GETCURSEL: return s->selected;
        case LB_GETTEXT: {
            if (!validRow(*s, wParam)) return LB_ERR;
            const auto& t = s->rows[wParam].text;
            // The buffer must hold the text plus a terminator, one unit more than LB_GETTEXTLEN
            // reports. A null buffer just yields the length.
            if (auto* out = reinterpret_cast<LPWSTR>(lParam)) {
                std::copy(t.begin(), t.end(), out);
                out[t.size()] = 0;
            }
            return static_cast<LRESULT>(t.size());
        }
        case LB_GETTEXTLEN: return validRow(*s, wParam) ? static_cast<LRESULT>(s->rows[wParam].text.size()) : LB_ERR;
        case LB_GETCOUNT: return static_cast<LRESULT>(s->rows.size());
        case LB_GETTOPINDEX: return s->top;
        case LB_SETTOPINDEX:
            if (!validRow(*s, wParam)) return LB_ERR;
            scrollTo(hwnd, *s, static_cast<int>(wParam));
            return 0;
        case LB_GETITEMRECT: {
            auto* out = reinterpret_cast<RECT*>(lParam);
            if (!validRow(*s, wParam) || out == nullptr) return LB_ERR;
            *out = rowRect(hwnd, *s, static_cast<int>(wParam));
            return 1;
        }
        case LB_GETITEMDATA: return validRow(*s, wParam) ? static_cast<LRESULT>(s->rows[wParam].data) : LB_ERR;
        case LB_SETITEMDATA:
            if (!validRow(*s, wParam)) return LB_ERR;
            s->rows[wParam].data = static_cast<ULONG_PTR>(lParam);
            return 0;
        case LB_SETITEMHEIGHT: {
            // The height applies to all rows; wParam is not looked at.
            const int h = static_cast<int>(LOWORD(static_cast<std::uint64_t>(lParam)));
            if (h <= 0 || h > 255) return LB_ERR;
            s->rowHeight = h;
            updateScrollBar(hwnd, *s);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case LB_GETITEMHEIGHT: return s->rowHeight;
        case LB_ITEMFROMPOINT: {
            const POINT p{GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
            const auto [row, outside] = rowFromPoint(hwnd, *s, p);
            // The low word holds the nearest row and the high word is 1 for a point outside the
            // rows.
            return MAKELRESULT(static_cast<WORD>(row), outside ? 1 : 0);
        }
        case WM_LBUTTONDOWN: {
            // Focus is taken first, so LBN_SETFOCUS precedes LBN_SELCHANGE. A press below the last
            // row takes the focus but leaves the selection alone.
            SetFocus(hwnd);
            const POINT p{GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
            const auto [row, outside] = rowFromPoint(hwnd, *s, p);
            if (!outside && select(hwnd, *s, row)) notify(hwnd, LBN_SELCHANGE);
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            const POINT p{GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
            // Nothing is selected here, because the first press of the pair has already done that
            // through WM_LBUTTONDOWN.
            if (!rowFromPoint(hwnd, *s, p).second) notify(hwnd, LBN_DBLCLK);
            return 0;
        }
        case WM_KEYDOWN: {
            if (styleOf(hwnd) & LBS_WANTKEYBOARDINPUT) {
                HWND parent = GetParent(hwnd);
                const LRESULT answer =
                    parent != nullptr
                        ? SendMessageW(parent, WM_VKEYTOITEM, MAKEWPARAM(static_cast<WORD>(wParam), static_cast<WORD>(s->caret)),
                                       reinterpret_cast<LPARAM>(hwnd))
                        : -1;
                // The parent's answer decides: -2 means it handled the key, 0 or more names a row
                // to select, and -1 falls through to the normal movement. A row past the end uses
                // up the key without effect.
                if (answer == -2) return 0;
                if (answer >= 0) {
                    if (answer < static_cast<LRESULT>(s->rows.size()) && select(hwnd, *s, static_cast<int>(answer)))
                        notify(hwnd, LBN_SELCHANGE);
                    return 0;
                }
            }
            moveCaret(hwnd, *s, static_cast<UINT>(wParam));
            return 0;
        }
        case WM_MOUSEWHEEL: {
            const int delta = GET_WHEEL_DELTA_WPARAM(static_cast<std::uint64_t>(wParam));
            // One wheel step of 120 moves three rows, up for a positive delta. Multiplying before
            // dividing lets a delta of 40 still move one row.
            scrollTo(hwnd, *s, s->top - delta * 3 / WHEEL_DELTA);
            return 0;
        }
        case WM_VSCROLL: {
            const int page = pageRows(hwnd, *s);
            switch (LOWORD(wParam)) {
                case SB_LINEUP: scrollTo(hwnd, *s, s->top - 1); break;
                case SB_LINEDOWN: scrollTo(hwnd, *s, s->top + 1); break;
                case SB_PAGEUP: scrollTo(hwnd, *s, s->top - page); break;
                case SB_PAGEDOWN: scrollTo(hwnd, *s, s->top + page); break;
                case SB_THUMBPOSITION:
                // The bar reports its position in row units, so it serves directly as the top row.
                case SB_THUMBTRACK: scrollTo(hwnd, *s, static_cast<int>(HIWORD(wParam))); break;
                default: break;
            }
            return 0;
        }
        case WM_SIZE:
            updateScrollBar(hwnd, *s);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS:
            // Set before the redraw, since rowState reads it to decide on the focus mark.
            s->focused = true;
            redrawRow(hwnd, *s, s->caret, ODA_FOCUS);
            notify(hwnd, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            redrawRow(hwnd, *s, s->caret, ODA_FOCUS);
            notify(hwnd, LBN_KILLFOCUS);
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        // Claims the background as erased, which avoids flicker; paint fills the whole client area
        // itself.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paint(hwnd, *s); return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace plat::win32 {

LPCWSTR listBoxClassName() {
    // The local static runs the registration on the first call only. CS_DBLCLKS is required for
    // the window to receive WM_LBUTTONDBLCLK.
    static const LPCWSTR registered = registerControlClass(u"ListBox", listProc, CS_DBLCLKS);
    (void)registered;
    return u"ListBox";
}

}  // namespace plat::win32
