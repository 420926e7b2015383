/*
 * Runs a system tab control next to an array of page dialogs indexed by tab position, and paints
 * the strip itself. Creating the window adds a temporary tab, which the first insertTab replaces.
 * Mouse clicks and selectTab both end in switchPage, which hides the old page and shows the new
 * one. Painting relies on the strip rectangle that place computes, so place has to run first.
 */
#include "common/ui/tab_control/tab_control.h"

#include <algorithm>

#include "common/ui/style/style.h"

namespace mui {
namespace {

constexpr int kTitleBuffer = 99;

void fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

}  // namespace

TabControl::TabControl() : pages(4, nullptr) {}

void TabControl::PreSubclassWindow() {
    CTabCtrl::PreSubclassWindow();
    // This temporary tab is given no page. The placeholder flag tells insertTab to delete it
    // before the first real tab goes in.
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(u"0");
    ::SendMessageW(m_hWnd, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    placeholder = true;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | TCS_OWNERDRAWFIXED);
    Style::setWindowFont(m_hWnd, Style::kDefaultFont);
    ::SendMessageW(m_hWnd, TCM_SETITEMSIZE, 0, MAKELPARAM(10, static_cast<WORD>(rnd(3.25 * Style::layoutUnit()))));
}

void TabControl::place(CWnd* parent) {
    if (parent == nullptr && m_hWnd != nullptr) parent = GetParent();
    if (parent == nullptr || parent->m_hWnd == nullptr) return;
    RECT client;
    ::GetClientRect(parent->m_hWnd, &client);
    if (m_hWnd == nullptr) {
        int id = 0;
        if (auto* dialog = dynamic_cast<Dialog*>(parent)) id = dialog->nextId();
        if (!Create(WS_CHILD | WS_VISIBLE, client, parent, static_cast<UINT>(id))) return;
    }
    // With FALSE the message turns a window rectangle into the area left below the tabs. For a
    // client area 600 high and a display top of 30, the strip becomes the top 30 pixels.
    RECT display = client;
    ::SendMessageW(m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    stripRect = client;
    stripRect.bottom = display.top;
    ::SetWindowPos(m_hWnd, nullptr, stripRect.left, stripRect.top, stripRect.right - stripRect.left,
                   stripRect.bottom - stripRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

Dialog*& TabControl::pageSlot(int index) {
    // Grows the array on demand, with null in the gaps. The index must not be negative, since the
    // cast would make it enormous; insertTab rejects such values first.
    if (static_cast<std::size_t>(index) >= pages.size()) pages.resize(static_cast<std::size_t>(index) + 1, nullptr);
    return pages[static_cast<std::size_t>(index)];
}

Dialog* TabControl::pageAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= pages.size()) return nullptr;
    // The array starts with four null slots and can be longer than the row of tabs, so the tab
    // count limits the position as well.
    if (m_hWnd != nullptr && index >= GetItemCount()) return nullptr;
    return pages[static_cast<std::size_t>(index)];
}

void TabControl::addTab(const std::u16string& title, Dialog* page) {
    insertTab(m_hWnd != nullptr ? GetItemCount() : 0, title, page);
}

void TabControl::insertTab(int index, const std::u16string& title, Dialog* page) {
    if (index < 0) return;
    if (placeholder && m_hWnd != nullptr) {
        DeleteItem(0);
        placeholder = false;
        // Deleting the temporary tab lowers the count, so the position must be clamped again. The
        // first addTab asks for 1 because it counted that tab; min(1, 0) puts the title and the
        // page at 0.
        index = std::min(index, GetItemCount());
    }
    if (m_hWnd != nullptr) InsertItem(index, title.c_str());
    pageSlot(index) = page;
}

std::u16string TabControl::title(int index) const {
    char16_t buffer[kTitleBuffer + 1]{};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    // The limit includes the terminator, hence at most 98 units of text.
    item.cchTextMax = kTitleBuffer;
    if (!GetItem(index, &item)) return {};
    return std::u16string(buffer);
}

bool TabControl::removeTab(const std::u16string& name) {
    if (m_hWnd == nullptr) return false;
    const int count = GetItemCount();
    int index = -1;
    // Titles are compared as the control returns them, so a name longer than 98 units finds no
    // tab.
    for (int i = 0; i < count && index < 0; ++i)
        if (title(i) == name) index = i;
    if (index < 0) return false;
    if (Dialog* page = pageAt(index)) {
        page->show(SW_HIDE);
        if (page->m_hWnd != nullptr) page->DestroyWindow();
    }
    if (static_cast<std::size_t>(index) < pages.size()) {
        // Later pages move down with their tabs while the array keeps its length: removing 1 from
        // A, B, C, null leaves A, C, null, null.
        pages.erase(pages.begin() + index);
        pages.push_back(nullptr);
    }
    // Must run before DeleteItem, while the control still reports the removed tab as the current
    // one. After the erase, the slot at this index already holds the following page.
    if (GetCurSel() == index) {
        if (Dialog* now = pageAt(index)) now->show(SW_HIDE);
        if (Dialog* first = pageAt(0)) first->show(SW_SHOW);
    }
    return DeleteItem(index) != FALSE;
}

Dialog* TabControl::selectTab(int index) {
    // An index without a tab selects nothing, also inside the page array.
    const bool noTab = m_hWnd != nullptr && index >= GetItemCount();
    if (index < 0 || static_cast<std::size_t>(index) >= pages.size() || noTab) {
        return m_hWnd != nullptr ? pageAt(GetCurSel()) : nullptr;
    }
    const int old = m_hWnd != nullptr ? GetCurSel() : -1;
    // SetCurSel sends no selection notification, so the pages are switched by hand, using the
    // index read before the change.
    if (m_hWnd != nullptr) SetCurSel(index);
    switchPage(old, index);
    return pageAt(index);
}

void TabControl::show(bool value) {
    visible_ = value;
    if (m_hWnd == nullptr) return;
    Invalidate(TRUE);
    ShowWindow(value ? SW_SHOW : SW_HIDE);
}

// Hiding comes before showing, so a call with the same index twice leaves that page visible. A
// negative index, such as -1 for no selection, skips its half.
void TabControl::switchPage(int oldIndex, int newIndex) {
    if (oldIndex >= 0) {
        if (Dialog* page = pageAt(oldIndex)) page->show(SW_HIDE);
    }
    if (newIndex >= 0) {
        if (Dialog* page = pageAt(newIndex)) page->show(SW_SHOW);
    }
}

void TabControl::onLButtonDown(UINT keys, POINT point) {
    const int old = GetCurSel();
    // The base class finds the tab under the mouse and selects it, so the selection is read before
    // and after. The window may be gone once it returns, hence the check that follows.
    CTabCtrl::WindowProc(WM_LBUTTONDOWN, keys, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    if (m_hWnd == nullptr) return;
    const int now = GetCurSel();
    if (now != old) switchPage(old, now);
}

void TabControl::onLButtonUp(UINT keys, POINT point) {
    CTabCtrl::WindowProc(WM_LBUTTONUP, keys, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

void TabControl::paint() {
    // Has to be constructed even on the early return below, because it validates the window;
    // otherwise WM_PAINT would keep coming.
    CPaintDC paintDc(this);
    HWND arrows = ::GetWindow(m_hWnd, GW_CHILD);
    // The handle is remembered so that each arrow window is moved once. Without that, every paint
    // would shift it another 8 pixels and request yet another paint.
    if (arrows != nullptr && arrows != movedArrows_) {
        // The system's arrows sit 8 pixels higher than it puts them.
        RECT r;
        ::GetWindowRect(arrows, &r);
        POINT p{r.left, r.top};
        ScreenToClient(&p);
        ::SetWindowPos(arrows, nullptr, p.x, p.y - 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        movedArrows_ = arrows;
        Invalidate(TRUE);
        return;
    }
    HDC dc = paintDc.m_hDC;
    HGDIOBJ old = ::SelectObject(dc, Style::font(0));
    ::SetBkMode(dc, OPAQUE);
    // The strip rectangle is in the parent's coordinates, while drawing starts at 0,0 of this
    // window.
    RECT strip{0, 0, stripRect.right - stripRect.left, stripRect.bottom - stripRect.top};
    fill(dc, strip, Style::colorRef(31));
    RECT display = stripRect;
    ::SendMessageW(m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    const int displayTop = display.top - stripRect.top;
    fill(dc, RECT{0, displayTop - 2, strip.right, displayTop}, Style::colorRef(32));
    const int selected = GetCurSel();
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        RECT item{};
        if (!GetItemRect(i, &item)) continue;
        item.left += stripRect.left;
        item.right += stripRect.left;
        const std::u16string text = title(i);
        SIZE size{0, 0};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        // Centres the title: a tab from 10 to 90 with text 40 wide gives 30 to 70. The right edge
        // is then cut at the end of the strip.
        RECT t{item.left + (item.right - item.left - size.cx) / 2, item.top, 0, item.bottom};
        t.right = std::min(static_cast<LONG>(t.left + size.cx), stripRect.right);
        const bool isSelected = i == selected;
        if (t.right - t.left > 0) {
            ::SetTextColor(dc, Style::colorRef(isSelected ? 8 : 27));
            ::SetBkColor(dc, Style::colorRef(31));
            ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        if (isSelected) {
            RECT bar{item.left, item.bottom - 2, std::min(item.right, stripRect.right), item.bottom};
            fill(dc, bar, Style::colorRef(8));
        }
    }
    ::SelectObject(dc, old);
}

LRESULT TabControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT point{GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
    switch (message) {
        case WM_PAINT: paint(); return 0;
        case WM_LBUTTONDOWN: onLButtonDown(static_cast<UINT>(wParam), point); return 0;
        case WM_LBUTTONUP: onLButtonUp(static_cast<UINT>(wParam), point); return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
            // The subtraction turns the message into the control type: 1 for an edit, 2 for a list
            // box, 3 for a button and 6 for a static.
            return reinterpret_cast<LRESULT>(Style::ctlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                                             static_cast<int>(message - WM_CTLCOLORMSGBOX)));
        default: return CTabCtrl::WindowProc(message, wParam, lParam);
    }
}

}  // namespace mui
