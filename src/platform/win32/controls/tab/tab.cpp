/*
 * Runs a row of tabs on a per-window TabState, with an up-down child as scroll arrows while the
 * row is too wide. Tab positions are not stored: itemRects derives them from the texts, the font
 * and the first visible tab for painting, hit testing and queries. Whatever alters the tabs, their
 * size or the font must end in changed, which corrects the first tab and the arrows before the
 * repaint. The arrows report back through WM_HSCROLL. Clicks and arrow keys ask the parent before
 * they select, while TCM_SETCURSEL selects without notifying it.
 */
#include "platform/win32/controls/tab/tab.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/dialog.h"
#include "platform/win32/controls/updown/updown.h"
#include "platform/win32/ui.h"

namespace {

constexpr int kRowLeft = 2;
// The total for both sides: the text is drawn centred, so about 6 pixels remain on each.
constexpr int kTextPadding = 12;
constexpr int kArrowsWidth = 32;
constexpr int kArrowsId = 1;

// image is only stored and handed back, as paint draws no images. param also reaches an
// owner-drawing parent as itemData.
struct Tab {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
};

// selected is -1 when no tab is selected. first must not exceed the tab count, since itemRects
// starts there. itemWidth 0 means that no width was set. arrows is non-null only while the row
// overflows.
struct TabState {
    std::vector<Tab> tabs;
    int selected = -1;
    int first = 0;  // the first visible tab
    int itemWidth = 0;
    int itemHeight = 20;
    HWND arrows = nullptr;
};

std::map<HWND, std::unique_ptr<TabState>>& states() { return plat::win32::windowStates<TabState>(); }
TabState* stateOf(HWND hwnd) { return plat::win32::findWindowState<TabState>(hwnd); }

HBRUSH sysBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(index + 1)); }
DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// Measures with the font that paint uses, including the same fallback, so that the widths match
// the drawn text. Without a DC the width is 0.
int textWidth(HWND hwnd, const std::u16string& text) {
    HDC dc = GetDC(hwnd);
    if (dc == nullptr) return 0;
    HGDIOBJ old = nullptr;
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return size.cx;
}

// With TCS_FIXEDWIDTH each tab gets the set width, or 96 if none was set. Otherwise the set width
// is a minimum: a 50 pixel text gives 62, or 80 when itemWidth is 80.
int tabWidth(HWND hwnd, const TabState& s, int index) {
    if (styleOf(hwnd) & TCS_FIXEDWIDTH) return s.itemWidth > 0 ? s.itemWidth : 96;
    return std::max(s.itemWidth, textWidth(hwnd, s.tabs[static_cast<std::size_t>(index)].text) + kTextPadding);
}

// Nothing is cached, so each call measures the texts again and a new font takes effect by itself.
std::vector<int> widths(HWND hwnd, const TabState& s) {
    std::vector<int> w;
    for (int i = 0; i < static_cast<int>(s.tabs.size()); ++i) w.push_back(tabWidth(hwnd, s, i));
    return w;
}

int clientWidth(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    return client.right - client.left;
}

// Item rectangles in client coordinates; tabs left of the first visible one
// lie left of x = 2.
std::vector<RECT> itemRects(HWND hwnd, const TabState& s) {
    const std::vector<int> w = widths(hwnd, s);
    std::vector<RECT> rects(w.size());
    int x = kRowLeft;
    // Hidden tabs are laid out backwards from the left edge. With widths 50, 60, 70 and first 1,
    // tab 0 spans x -48 to 2, tab 1 spans 2 to 62 and tab 2 spans 62 to 132.
    for (int i = s.first - 1; i >= 0; --i) {
        rects[static_cast<std::size_t>(i)] = RECT{x - w[static_cast<std::size_t>(i)], 0, x, s.itemHeight};
        x -= w[static_cast<std::size_t>(i)];
    }
    x = kRowLeft;
    for (std::size_t i = static_cast<std::size_t>(s.first); i < w.size(); ++i) {
        rects[i] = RECT{x, 0, x + w[i], s.itemHeight};
        x += w[i];
    }
    return rects;
}

// The largest first visible tab: from it on, the rest fits left of the arrows.
int lastFirst(HWND hwnd, const TabState& s) {
    const std::vector<int> w = widths(hwnd, s);
    // Tabs are added from the last one backwards while they fit. A client 200 wide has room for
    // 166, so of four tabs of 80 the last two fit (160) and the result is 2.
    const int room = clientWidth(hwnd) - kRowLeft - kArrowsWidth;
    int used = 0;
    int first = static_cast<int>(w.size());
    while (first > 0 && used + w[static_cast<std::size_t>(first - 1)] <= room) used += w[static_cast<std::size_t>(--first)];
    // If even the last tab is too wide, the loop ends at the count itself; this brings it back to
    // the last tab. Without tabs the result is 0.
    return std::min(first, std::max(0, static_cast<int>(w.size()) - 1));
}

// Shows or hides the arrows as the row fits or overflows.
void updateArrows(HWND hwnd, TabState& s) {
    const std::vector<int> w = widths(hwnd, s);
    int total = kRowLeft;
    for (const int x : w) total += x;
    // Compared with the full width, as the strip for the arrows is needed only once the row
    // overflows.
    const bool overflow = total > clientWidth(hwnd);
    if (!overflow) {
        // With everything fitting, no tab may stay hidden on the left, and there would be no
        // arrows to bring it back.
        s.first = 0;
        if (s.arrows != nullptr) {
            DestroyWindow(s.arrows);
            s.arrows = nullptr;
        }
        return;
    }
    // Deleting tabs or widening the window can leave first too large, so it is corrected before
    // the arrows receive it.
    s.first = std::clamp(s.first, 0, lastFirst(hwnd, s));
    const int height = std::min(s.itemHeight, 20);
    const int x = clientWidth(hwnd) - kArrowsWidth;
    if (s.arrows == nullptr) {
        s.arrows = CreateWindowExW(0, plat::win32::upDownClassName(), u"", WS_CHILD | WS_VISIBLE | UDS_HORZ, x, 0,
                                   kArrowsWidth, height, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kArrowsId)), nullptr, nullptr);
    } else {
        // Keep a position the owner gave it, only follow the control's width.
        RECT r;
        GetWindowRect(s.arrows, &r);
        POINT p{r.left, r.top};
        ScreenToClient(hwnd, &p);
        SetWindowPos(s.arrows, nullptr, x, p.y, kArrowsWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The range is sent before the position, because an up-down control keeps its position within
    // its range. The low word is the maximum and the high word the minimum.
    if (s.arrows != nullptr)
        SendMessageW(s.arrows, UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lastFirst(hwnd, s)), 0));
    if (s.arrows != nullptr) SendMessageW(s.arrows, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(s.first), 0));
}

// The order matters: updateArrows may change the first visible tab, and the repaint has to show
// the result.
void changed(HWND hwnd, TabState& s) {
    updateArrows(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Returns the parent's answer, which counts only for TCN_SELCHANGING. The header can live on the
// stack because SendMessageW waits for the handler to finish.
LRESULT notify(HWND hwnd, UINT code) {
    HWND parent = GetParent(hwnd);
    if (parent == nullptr) return 0;
    NMHDR header{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
    return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

int hitTest(HWND hwnd, const TabState& s, POINT p) {
    // The arrows lie over the tabs, so a point on them hits no tab. The test uses screen
    // coordinates because GetWindowRect returns those.
    if (s.arrows != nullptr && IsWindowVisible(s.arrows)) {
        RECT r;
        GetWindowRect(s.arrows, &r);
        POINT screen = p;
        ClientToScreen(hwnd, &screen);
        if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) return -1;
    }
    const std::vector<RECT> rects = itemRects(hwnd, s);
    // Starts at the first visible tab; the one before it ends at x = 2 and would otherwise be hit
    // in the two pixels of margin. Right and bottom edges are exclusive, so neighbouring tabs
    // never both match.
    for (int i = s.first; i < static_cast<int>(rects.size()); ++i) {
        const RECT& r = rects[static_cast<std::size_t>(i)];
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return i;
    }
    return -1;
}

// Selects after asking the parent; true when the selection changed.
bool selectByUser(HWND hwnd, TabState& s, int index) {
    // Accepts the -1 that hitTest returns for a miss. The tab already selected causes no
    // notifications.
    if (index < 0 || index == s.selected) return false;
    // During this call the old tab is still the selected one, and a nonzero answer refuses the
    // change.
    if (notify(hwnd, TCN_SELCHANGING) != 0) return false;
    // The parent may have destroyed the control in its handler, and the state behind s would be
    // gone with it.
    if (!IsWindow(hwnd)) return false;
    // Set before TCN_SELCHANGE, so a parent that asks for the current tab there gets the new one.
    s.selected = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    notify(hwnd, TCN_SELCHANGE);
    return true;
}

void paint(HWND hwnd, TabState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, sysBrush(COLOR_BTNFACE));
    const std::vector<RECT> rects = itemRects(hwnd, s);
    const bool ownerDraw = (styleOf(hwnd) & TCS_OWNERDRAWFIXED) != 0;
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    // Selected before the loop, so an owner-drawing parent finds the control's font in the DC as
    // well.
    HGDIOBJ oldFont = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    for (int i = s.first; i < static_cast<int>(rects.size()); ++i) {
        RECT r = rects[static_cast<std::size_t>(i)];
        // Tabs run from left to right, so all later ones are out of view too.
        if (r.left >= client.right) break;
        // The parent draws the tab over the button face background; no frame or text is added
        // here.
        if (ownerDraw) {
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_TAB;
            item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
            item.itemID = static_cast<UINT>(i);
            item.itemAction = ODA_DRAWENTIRE;
            item.itemState = i == s.selected ? ODS_SELECTED : 0u;
            item.hwndItem = hwnd;
            item.hDC = dc;
            item.rcItem = r;
            item.itemData = static_cast<ULONG_PTR>(s.tabs[static_cast<std::size_t>(i)].param);
            if (HWND parent = GetParent(hwnd))
                SendMessageW(parent, WM_DRAWITEM, static_cast<WPARAM>(item.CtlID), reinterpret_cast<LPARAM>(&item));
            continue;
        }
        FillRect(dc, &r, sysBrush(i == s.selected ? COLOR_WINDOW : COLOR_BTNFACE));
        FrameRect(dc, &r, sysBrush(COLOR_WINDOWFRAME));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        const auto& t = s.tabs[static_cast<std::size_t>(i)].text;
        DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    // The display area's frame below the row.
    RECT display{client.left, s.itemHeight, client.right, client.bottom};
    // A window no taller than the tab row has no display area to frame.
    if (display.bottom > display.top) FrameRect(dc, &display, sysBrush(COLOR_WINDOWFRAME));
    EndPaint(hwnd, &ps);
}

LRESULT insertItem(HWND hwnd, TabState& s, WPARAM where, const TCITEMW* item) {
    if (item == nullptr) return -1;
    const int count = static_cast<int>(s.tabs.size());
    int index = static_cast<int>(static_cast<INT_PTR>(where));
    if (index < 0) return -1;
    // An index past the end appends, while a negative one has already failed with -1.
    index = std::min(index, count);
    Tab tab;
    if ((item->mask & TCIF_TEXT) && item->pszText != nullptr) tab.text = item->pszText;
    if (item->mask & TCIF_IMAGE) tab.image = item->iImage;
    if (item->mask & TCIF_PARAM) tab.param = item->lParam;
    s.tabs.insert(s.tabs.begin() + index, std::move(tab));
    // The first tab becomes the selected one without a notification. Later insertions keep the
    // selection on its tab: with tab 1 selected, inserting at 0 makes it 2.
    if (count == 0) s.selected = 0;
    else if (s.selected >= index) ++s.selected;
    changed(hwnd, s);
    return index;
}

// Fills only the fields named in the mask. The text is cut to cchTextMax - 1 units and always
// terminated: "Settings" with a size of 5 comes back as "Sett". Without a buffer or with a size of
// 0 the text is skipped and the call still succeeds.
BOOL getItem(const TabState& s, WPARAM index, TCITEMW* item) {
    if (item == nullptr || index >= s.tabs.size()) return FALSE;
    const Tab& tab = s.tabs[index];
    if ((item->mask & TCIF_TEXT) && item->pszText != nullptr && item->cchTextMax > 0) {
        const std::size_t n = std::min(tab.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
        std::copy_n(tab.text.begin(), n, item->pszText);
        item->pszText[n] = 0;
    }
    if (item->mask & TCIF_IMAGE) item->iImage = tab.image;
    if (item->mask & TCIF_PARAM) item->lParam = tab.param;
    return TRUE;
}

LRESULT tabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TabState* s = stateOf(hwnd);
    if (s == nullptr) {
        // The class library may send messages before WM_CREATE.
        if (message == WM_NCDESTROY) return DefWindowProcW(hwnd, message, wParam, lParam);
        s = (states()[hwnd] = std::make_unique<TabState>()).get();
    }
    switch (message) {
        case WM_CREATE: return 0;
        // Erasing the entry frees the state, so only the window handle is used afterwards.
        case WM_NCDESTROY: states().erase(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case TCM_GETITEMCOUNT: return static_cast<LRESULT>(s->tabs.size());
        case TCM_INSERTITEMW: return insertItem(hwnd, *s, wParam, reinterpret_cast<const TCITEMW*>(lParam));
        case TCM_DELETEITEM: {
            if (wParam >= s->tabs.size()) return FALSE;
            const int index = static_cast<int>(wParam);
            s->tabs.erase(s->tabs.begin() + index);
            // Deleting the selected tab leaves none selected; no neighbour takes over and the
            // parent is not told.
            if (s->selected == index) s->selected = -1;
            else if (s->selected > index) --s->selected;
            changed(hwnd, *s);
            return TRUE;
        }
        case TCM_DELETEALLITEMS:
            s->tabs.clear();
            s->selected = -1;
            s->first = 0;
            changed(hwnd, *s);
            return TRUE;
        case TCM_GETITEMW: return getItem(*s, wParam, reinterpret_cast<TCITEMW*>(lParam));
        case TCM_SETITEMW: {
            const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
            if (item == nullptr || wParam >= s->tabs.size()) return FALSE;
            Tab& tab = s->tabs[wParam];
            // A null pointer with TCIF_TEXT set empties the text.
            if (item->mask & TCIF_TEXT) tab.text = item->pszText != nullptr ? item->pszText : u"";
            if (item->mask & TCIF_IMAGE) tab.image = item->iImage;
            if (item->mask & TCIF_PARAM) tab.param = item->lParam;
            // A new text can change the tab's width and so the whole row, hence the full update.
            changed(hwnd, *s);
            return TRUE;
        }
        case TCM_GETITEMRECT: {
            auto* out = reinterpret_cast<RECT*>(lParam);
            if (out == nullptr || wParam >= s->tabs.size()) return FALSE;
            *out = itemRects(hwnd, *s)[wParam];
            return TRUE;
        }
        case TCM_GETCURSEL: return s->selected;
        case TCM_SETCURSEL: {
            const int old = s->selected;
            // A bad index leaves the selection as it was. The result -1 also occurs on success,
            // when no tab was selected before.
            if (wParam >= s->tabs.size()) return -1;
            s->selected = static_cast<int>(wParam);
            if (old != s->selected) InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case TCM_HITTEST: {
            auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
            if (info == nullptr) return -1;
            const int index = hitTest(hwnd, *s, info->pt);
            info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
            return index;
        }
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (r == nullptr) return 0;
            // Zero turns a window rectangle into its display area, nonzero does the reverse. With
            // a tab height of 20, (0, 0, 200, 100) becomes (2, 22, 198, 98), and the reverse call
            // restores it.
            const int sign = wParam != FALSE ? -1 : 1;
            r->top += sign * (s->itemHeight + 2);
            r->left += sign * 2;
            r->right -= sign * 2;
            r->bottom -= sign * 2;
            return 0;
        }
        case TCM_SETITEMSIZE: {
            const LRESULT old = MAKELRESULT(static_cast<WORD>(s->itemWidth), static_cast<WORD>(s->itemHeight));
            // A width of 0 is taken over and removes the minimum, whereas a height of 0 keeps the
            // current one.
            s->itemWidth = static_cast<int>(LOWORD(static_cast<std::uint64_t>(lParam)));
            const int h = static_cast<int>(HIWORD(static_cast<std::uint64_t>(lParam)));
            if (h > 0) s->itemHeight = h;
            changed(hwnd, *s);
            return old;
        }
        case WM_LBUTTONDOWN:
        // The second press of a double click is treated like an ordinary press.
        case WM_LBUTTONDBLCLK: {
            const POINT p{GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
            selectByUser(hwnd, *s, hitTest(hwnd, *s, p));
            return 0;
        }
        case WM_KEYDOWN: {
            const int count = static_cast<int>(s->tabs.size());
            if (count == 0) return 0;
            if (wParam == VK_LEFT && s->selected > 0) selectByUser(hwnd, *s, s->selected - 1);
            // With nothing selected, Right chooses tab 0 and Left does nothing. There is no
            // wrapping at the ends.
            if (wParam == VK_RIGHT && s->selected < count - 1) selectByUser(hwnd, *s, s->selected + 1);
            return 0;
        }
        case WM_HSCROLL:
            // The null check matters because a window's own scroll bar sends lParam 0, which would
            // equal a missing arrows handle.
            if (reinterpret_cast<HWND>(lParam) == s->arrows && s->arrows != nullptr && LOWORD(wParam) == SB_THUMBPOSITION) {
                s->first = std::clamp(static_cast<int>(static_cast<SHORT>(HIWORD(wParam))), 0, lastFirst(hwnd, *s));
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case WM_SIZE:
        case WM_SETFONT: {
            // The font has to be stored first, because the layout in changed reads it back through
            // WM_GETFONT.
            const LRESULT r = message == WM_SETFONT ? DefWindowProcW(hwnd, message, wParam, lParam) : 0;
            changed(hwnd, *s);
            return r;
        }
        // paint fills the whole client area, so erasing first would only cause flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paint(hwnd, *s); return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace plat::win32 {

LPCWSTR tabControlClassName() {
    static const LPCWSTR registered = registerControlClass(u"SysTabControl32", tabProc);
    (void)registered;
    // The arrows are windows of the up-down class, so it is registered along with this one.
    upDownClassName();
    return u"SysTabControl32";
}

}  // namespace plat::win32
