#include "common/ui/listbox/listbox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/ui/style/style.h"

namespace mui {
namespace {

constexpr char16_t kActionGlyph = u'\uE118';
constexpr char16_t kButtonGlyph = u'\uE8A1';
// Rows from here on are drawn without text.
constexpr UINT kFirstRowWithoutText = 1000;

void fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

}  // namespace

Listbox::Listbox(unsigned layoutFlags, const std::u16string& caption, int rows, int width,
                 const std::u16string& buttonToolTip)
    : button(kButtonGlyph, buttonToolTip), label(Style::kCaptionFont) {
    const int h = units(3);
    label.flags = 0;
    label.margins = {units(2), units(1), units(1), units(1)};
    label.text = caption;
    flags = layoutFlags;
    actionRow = -1;
    hoverRow = -1;
    count = 0;
    rowHeight = h;
    const bool hasLabel = !caption.empty();
    rect = {0, 0, width, h * (rows + (hasLabel ? 1 : 0) + (readOnly() ? 0 : 1)) + 4};
    insets = {0, hasLabel ? h : 0, 0, readOnly() ? 0 : h};
}

void Listbox::create(const RECT& r, LayoutHost* parent) {
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED |
                        LBS_HASSTRINGS | LBS_WANTKEYBOARDINPUT;
    Create(style, r, parent != nullptr ? parent->hostWindow() : nullptr, static_cast<UINT>(tabOrder));
}

void Listbox::place(const RECT& r, LayoutHost* parent) {
    if (parent != nullptr) host_ = parent;
    LayoutInfo::place(r, parent);
    if (m_hWnd == nullptr) return;
    Style::setWindowFont(m_hWnd, Style::kDefaultFont);
    SetItemHeight(0, static_cast<UINT>(rowHeight));
    if (!readOnly()) relayout();
}

int Listbox::addString(const std::u16string& text) {
    const int index = AddString(text.c_str());
    ++count;
    relayout();
    return index;
}

void Listbox::clear() {
    ResetContent();
    count = 0;
    relayout();
}

void Listbox::setVisibleRows(int n) {
    const int captionRows = label.m_hWnd != nullptr ? 1 : 0;
    rect = {0, rect.top, rect.right - rect.left, rowHeight * (n + captionRows + (readOnly() ? 0 : 1)) + 4};
}

void Listbox::relayout() {
    int wanted = std::max(count, 1) * rowHeight + 4;
    wanted = std::min(wanted, static_cast<int>(rect.bottom - rect.top - insets.top - insets.bottom));
    if (m_hWnd != nullptr)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, rect.right - rect.left, wanted, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (readOnly()) return;
    // In a scrolled dialog the windows lie higher than their layout
    // rectangles by the scroll position; the button's rectangle stays a
    // layout rectangle like the others.
    int scrolled = 0;
    if (m_hWnd != nullptr)
        if (auto* dialog = dynamic_cast<Dialog*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
            scrolled = dialog->scroll.nPos;
    const int top = rect.top + insets.top + wanted - scrolled;
    button.layout(kAlignEnd | kTop, rect.left, top, rect.right, top + button.getSize().cy, host_);
    button.rect.top += scrolled;
    button.rect.bottom += scrolled;
}

void Listbox::onMouseMove(POINT point) {
    if (hoverRow == -1) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
    }
    BOOL outside = FALSE;
    const int row = static_cast<int>(ItemFromPoint(CPoint(point.x, point.y), outside));
    RECT client;
    GetClientRect(&client);
    const int action = point.x > client.right - units(4) ? row : -1;
    if (row != hoverRow || action != actionRow) {
        hoverRow = row;
        actionRow = action;
        Invalidate(TRUE);
    }
    POINT screen = point;
    ClientToScreen(&screen);
    relayMouseMove(screen);
}

void Listbox::onLButtonDown(UINT keys, POINT point) {
    if (actionRow != -1 && GetCurSel() == hoverRow) {
        if (CWnd* parent = GetParent())
            ::SendMessageW(parent->m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), kListAction),
                           reinterpret_cast<LPARAM>(m_hWnd));
        return;
    }
    CListBox::WindowProc(WM_LBUTTONDOWN, keys, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

void Listbox::DrawItem(LPDRAWITEMSTRUCT item) {
    if (item == nullptr) return;
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    const int row = static_cast<int>(item->itemID);
    std::u16string text;
    if (item->itemID < kFirstRowWithoutText) {
        const int n = GetTextLen(row);
        if (n > 0) {
            text.assign(static_cast<std::size_t>(n) + 1, u'\0');
            GetText(row, text.data());
            text.resize(static_cast<std::size_t>(n));
        }
    }
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    if (row == hoverRow) {
        fill(dc, r, Style::colorRef(32));
        ::SetBkColor(dc, Style::colorRef(32));
        if (selected && !readOnly()) {
            RECT glyph = r;
            glyph.right -= units(1);
            HGDIOBJ old = ::SelectObject(dc, Style::font(Style::kIconFont));
            ::SetTextColor(dc, Style::colorRef(actionRow != -1 ? 5 : 7));
            ::SetBkMode(dc, TRANSPARENT);
            ::DrawTextW(dc, &kActionGlyph, 1, &glyph, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
            ::SelectObject(dc, old);
        }
    } else {
        fill(dc, r, Style::colorRef(31));
        ::SetBkColor(dc, Style::colorRef(31));
    }
    fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, Style::colorRef(35));
    RECT textRect{r.left + units(1), r.top, r.right - units(2.5), r.bottom};
    HGDIOBJ old = ::SelectObject(dc, Style::font(0));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Style::colorRef(selected ? 30 : 27));
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    ::SelectObject(dc, old);
}

void Listbox::MeasureItem(LPMEASUREITEMSTRUCT item) {
    if (item == nullptr) return;
    RECT client{};
    if (m_hWnd != nullptr) GetClientRect(&client);
    item->itemWidth = static_cast<UINT>(client.right - client.left);
    item->itemHeight = static_cast<UINT>(rowHeight);
}

INT_PTR Listbox::OnToolHitTest(CPoint point, TOOLINFOW* info) const {
    if (m_hWnd == nullptr) return -1;
    BOOL outside = FALSE;
    const int row = static_cast<int>(const_cast<Listbox*>(this)->ItemFromPoint(point, outside));
    if (outside || row < 0) return -1;
    const INT_PTR id = ::GetDlgCtrlID(m_hWnd) + 4 * row + 4;
    if (info != nullptr) {
        info->hwnd = m_hWnd;
        info->uId = static_cast<UINT_PTR>(id);
        GetItemRect(row, &info->rect);
        info->lpszText = nullptr;
        if (!toolTip.empty()) {
            const std::size_t bytes = (toolTip.size() + 1) * sizeof(char16_t);
            if (auto* copy = static_cast<char16_t*>(std::malloc(bytes))) {
                std::memcpy(copy, toolTip.c_str(), bytes);
                info->lpszText = copy;
            }
        }
    }
    return id;
}

void Listbox::paintCaption() {
    if (label.text.empty()) return;
    CWnd* parent = GetParent();
    if (parent == nullptr) return;
    HDC dc = ::GetWindowDC(parent->m_hWnd);
    if (dc == nullptr) return;
    RECT r;
    GetWindowRect(&r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ScreenToClient(parent->m_hWnd, &a);
    ::ScreenToClient(parent->m_hWnd, &b);
    RECT caption{a.x + units(2), a.y - units(2), b.x, b.y};
    HGDIOBJ old = ::SelectObject(dc, Style::font(Style::kCaptionFont));
    ::SetTextColor(dc, Style::colorRef(27));
    ::SetBkColor(dc, Style::colorRef(31));
    ::SetBkMode(dc, OPAQUE);
    ::DrawTextW(dc, label.text.c_str(), static_cast<int>(label.text.size()), &caption, DT_SINGLELINE | DT_LEFT | DT_TOP);
    ::SelectObject(dc, old);
    fill(dc, RECT{a.x, a.y - 2, b.x, a.y}, Style::colorRef(35));
    ::ReleaseDC(parent->m_hWnd, dc);
}

LRESULT Listbox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT point{GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
    switch (message) {
        case WM_MOUSEMOVE: onMouseMove(point); return 0;
        case WM_MOUSELEAVE:
            hoverRow = -1;
            Invalidate(TRUE);
            return 0;
        case WM_LBUTTONDOWN: onLButtonDown(static_cast<UINT>(wParam), point); return 0;
        case WM_NCPAINT: {
            const LRESULT r = CListBox::WindowProc(message, wParam, lParam);
            paintCaption();
            return r;
        }
        default: return CListBox::WindowProc(message, wParam, lParam);
    }
}

}  // namespace mui
