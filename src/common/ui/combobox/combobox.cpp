/*
 * Keeps a drop-down list's colours, placement and painting in step with the mouse and with its
 * list. Messages enter through WindowProc; hover, leave, lost focus and a closing list all end in
 * setHot, whose flag and background colour paint() reads. The closed field is drawn by paint(),
 * while the open rows come one at a time through DrawItem, which also puts the list under the
 * frame and tells the parent of a new highlight. The constructor sets the layout values first,
 * since create() needs them before there is a window.
 */
#include "common/ui/combobox/combobox.h"

#include "common/ui/dialog/dialog.h"
#include "common/ui/style/style.h"

namespace mui {
namespace {

constexpr char16_t kClosedGlyph = u'\uE147';
constexpr char16_t kOpenGlyph = u'\uE296';

void fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

}  // namespace

Combobox::Combobox(const std::u16string& caption, unsigned layoutFlags, int width)
    : ControlBase<CComboBox>(caption, layoutFlags, width) {
    flags |= kNoTabNavigation;
    insets.left = 0;
    insets.top = 9;
    insets.right = 0;
    hot = false;
    highlightedRow = -1;
    // Read by create(), so another row count has to be set before the window is made.
    minVisible = 10;
}

void Combobox::measure() {
    insets.left = 0;
    insets.top = 9;
    insets.right = 0;
    hot = false;
}

void Combobox::create(const RECT& r, LayoutHost* parent) {
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                        CBS_HASSTRINGS;
    if (!Create(style, r, parent != nullptr ? parent->hostWindow() : nullptr, static_cast<UINT>(tabOrder))) return;
    SetMinVisibleItems(minVisible);
}

void Combobox::place(const RECT& r, LayoutHost* parent) {
    ControlBase<CComboBox>::place(r, parent);
    // The width is set again at each placement, so the list follows a resized frame; before
    // creation there is nothing to set.
    if (m_hWnd != nullptr) SetDroppedWidth(static_cast<UINT>(r.right - r.left));
}

int Combobox::addString(const std::u16string& text) {
    const int index = AddString(text.c_str());
    // A negative index is the control's error code: no height is set then, and the caller gets the
    // code back.
    if (index >= 0) SetItemHeight(index, static_cast<UINT>(units(3)));
    return index;
}

void Combobox::setHot(bool value) {
    // An open list outweighs a request to cool down: setHot(false) on mouse leave with the list
    // dropped still gives true.
    const bool next = (m_hWnd != nullptr && GetDroppedState()) || value;
    // Mouse moves call this constantly, so an unchanged state returns before it costs a frame
    // redraw.
    if (next == hot) return;
    hot = next;
    background = Style::colorRef(hot ? 32 : 31);
    // Nothing moves or changes size here; SWP_FRAMECHANGED is what makes the system work out the
    // non-client frame again.
    if (m_hWnd != nullptr)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Combobox::DrawItem(LPDRAWITEMSTRUCT item) {
    // An item id of -1 comes from a list without rows, where there is no text to fetch.
    if (item == nullptr || static_cast<int>(item->itemID) == -1 || m_hWnd == nullptr) return;
    COMBOBOXINFO info{sizeof(COMBOBOXINFO), {}, {}, 0, nullptr, nullptr, nullptr};
    CWnd* parent = GetParent();
    if (GetComboBoxInfo(&info) && info.hwndList != nullptr && parent != nullptr) {
        // The frame moved up with the content of a scrolled dialog.
        POINT corner{rect.left, rect.bottom};
        // With rect.bottom 200 and a scroll position of 50, the list's top goes to y 150 of the
        // parent. A parent that is not a Dialog is taken as unscrolled.
        if (auto* dialog = dynamic_cast<Dialog*>(CWnd::FromHandlePermanent(parent->m_hWnd)))
            corner.y -= dialog->scroll.nPos;
        ::ClientToScreen(parent->m_hWnd, &corner);
        RECT list;
        ::GetWindowRect(info.hwndList, &list);
        // Rows are drawn often, so the list is moved only when it is out of place.
        if (list.left != corner.x || list.top != corner.y)
            ::SetWindowPos(info.hwndList, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A pure focus change alters nothing that is drawn here.
    if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) return;
    // This is the closed field rather than a row of the list; its text is left to paint().
    if (item->itemState & ODS_COMBOBOXEDIT) {
        recomputeFrame();
        return;
    }
    COLORREF back = Style::colorRef(31);
    COLORREF text = Style::colorRef(27);
    if (item->itemState & ODS_SELECTED) {
        back = Style::colorRef(13);
        text = Style::colorRef(18);
        // Redrawing the same row sends no second message. The widened, unsigned id cannot equal
        // the initial -1, so the first highlight is reported even for row 0.
        if (static_cast<std::int64_t>(item->itemID) != highlightedRow) {
            highlightedRow = item->itemID;
            if (parent != nullptr)
                ::SendMessageW(parent->m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), kComboHighlight),
                               reinterpret_cast<LPARAM>(m_hWnd));
        }
    }
    HDC dc = item->hDC;
    fill(dc, item->rcItem, back);
    ::SetBkColor(dc, back);
    ::SetTextColor(dc, text);
    const int n = static_cast<int>(::SendMessageW(m_hWnd, CB_GETLBTEXTLEN, item->itemID, 0));
    // One extra place holds the terminating null, and max() turns an error of -1 into an empty
    // row. A text of 5 characters gets 6 places and is cut back to 5 below.
    std::u16string row(static_cast<std::size_t>(std::max(n, 0)) + 1, u'\0');
    if (n > 0) GetLBText(static_cast<int>(item->itemID), row.data());
    row.resize(static_cast<std::size_t>(std::max(n, 0)));
    RECT r = item->rcItem;
    r.left += units(1);
    HGDIOBJ old = ::SelectObject(dc, Style::font(0));
    ::DrawTextW(dc, row.c_str(), static_cast<int>(row.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc, old);
}

void Combobox::MeasureItem(LPMEASUREITEMSTRUCT item) {
    if (item == nullptr) return;
    item->itemHeight = static_cast<UINT>(units(1.5));
    item->itemWidth = static_cast<UINT>(units(12));
}

BOOL Combobox::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == CBN_CLOSEUP) setHot(false);
    return ControlBase<CComboBox>::OnCommand(wParam, lParam);
}

// The class library reflects the parent's WM_COMMAND back to the control here, so the closing of
// its own list is seen without help from the parent.
BOOL Combobox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_CLOSEUP) setHot(false);
    return ControlBase<CComboBox>::OnChildNotify(message, wParam, lParam, result);
}

void Combobox::paint() {
    // Constructing the paint DC validates the update region; without it WM_PAINT would keep
    // coming.
    CPaintDC dc(this);
    RECT r;
    GetClientRect(&r);
    // The height comes from the layout rectangle less the insets, not from the client area.
    r.bottom = r.top + (rect.bottom - rect.top) - insets.top - insets.bottom;
    r.right -= units(1);
    // A list without rows is greyed like a disabled one, as there is nothing to choose.
    const bool grey = GetCount() == 0 || !IsWindowEnabled();
    const COLORREF choice = Style::colorRef(grey ? 29 : 27);
    HDC hdc = dc.m_hDC;
    HGDIOBJ old = ::SelectObject(hdc, Style::font(Style::kIconFont));
    ::SetTextColor(hdc, Style::colorRef(hot ? 27 : 35));
    ::SetBkColor(hdc, background);
    ::SetBkMode(hdc, OPAQUE);
    const char16_t glyph = GetDroppedState() ? kOpenGlyph : kClosedGlyph;
    RECT glyphRect = r;
    ::DrawTextW(hdc, &glyph, 1, &glyphRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    r.left += units(1);
    // Leaves room at the right for the arrow glyph, so a long text ends in an ellipsis before it.
    r.right -= units(2);
    r.top = units(0.8);
    ::SelectObject(hdc, Style::font(0));
    ::SetTextColor(hdc, choice);
    const int n = ::GetWindowTextLengthW(m_hWnd);
    std::u16string text(static_cast<std::size_t>(n) + 1, u'\0');
    ::GetWindowTextW(m_hWnd, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    ::DrawTextW(hdc, text.c_str(), n, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS);
    ::SelectObject(hdc, old);
}

LRESULT Combobox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Reports the background as erased, so the system does not fill the field before paint()
        // runs.
        case WM_ERASEBKGND: return 1;
        case WM_NCPAINT: paintFrame(false); return 0;
        case WM_PAINT: paint(); return 0;
        case WM_MOUSEMOVE: {
            setHot(true);
            const LRESULT r = ControlBase<CComboBox>::WindowProc(message, wParam, lParam);
            // The base call can run other handlers, so the window is checked again before it is
            // used.
            if (m_hWnd == nullptr) return r;
            // A leave request serves once, so each move renews it; otherwise WM_MOUSELEAVE would
            // not arrive and the frame would stay hot.
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&track);
            POINT screen{GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
            ClientToScreen(&screen);
            relayMouseMove(screen);
            return r;
        }
        case WM_MOUSELEAVE:
            setHot(false);
            ControlBase<CComboBox>::WindowProc(message, wParam, lParam);
            return 0;
        case WM_KILLFOCUS:
            setHot(false);
            return ControlBase<CComboBox>::WindowProc(message, wParam, lParam);
        default: return ControlBase<CComboBox>::WindowProc(message, wParam, lParam);
    }
}

}  // namespace mui
