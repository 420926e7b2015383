#include "common/ui/dialog/dialog.h"

#include <algorithm>
#include <cstring>

#include "common/ui/style/style.h"

namespace mui {
namespace {

constexpr UINT kNoZOrder = SWP_NOZORDER | SWP_NOACTIVATE;

// The dialog whose tooltip was current at the last relayed move.
Dialog*& toolDialog() {
    thread_local Dialog* d = nullptr;
    return d;
}

}  // namespace

void registerPageTemplate() {
    static const bool done = [] {
        DialogTemplate t;
        t.style = WS_CHILD;
        t.cx = 246;
        t.cy = 320;
        t.fontFace = u"Tahoma";
        t.pointSize = 8;
        plat::win32::registerDialogTemplate(plat::win32::pluginInstance(), static_cast<WORD>(kPageTemplate), t);
        return true;
    }();
    (void)done;
}

void destroyToolTips() {
    if (toolDialog() != nullptr) toolDialog()->currentTool = -1;
    toolDialog() = nullptr;
}

Dialog::Dialog(Dialog* parent, UINT templateId)
    : CDialog(templateId, parent), parentWindow_(parent), templateId_(templateId) {
    scroll.cbSize = 28;
    entries_.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
    map_ = {&Dialog::baseMap, entries_.data()};
}

Dialog::Dialog(CWnd* window, UINT templateId)
    : CDialog(templateId, window != nullptr ? window->GetParent() : nullptr),
      parentWindow_(window != nullptr ? window->GetParent() : nullptr),
      templateId_(templateId) {
    scroll.cbSize = 28;
    entries_.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
    map_ = {&Dialog::baseMap, entries_.data()};
}

Dialog::~Dialog() {
    if (toolDialog() == this) toolDialog() = nullptr;
}

const AFX_MSGMAP* Dialog::baseMap() { return CDialog::GetThisMessageMap(); }
const AFX_MSGMAP* Dialog::GetMessageMap() const { return &map_; }

LRESULT Dialog::onUserMessage(WPARAM, LPARAM) { return 0; }

bool Dialog::create() {
    if (m_hWnd == nullptr) {
        if (templateId_ == kPageTemplate) registerPageTemplate();
        CDialog::Create(templateId_, parentWindow_);
    }
    return m_hWnd != nullptr;
}

void Dialog::show(int command) {
    if (m_hWnd == nullptr) {
        if (command == SW_HIDE) return;
        if (!create()) return;
    }
    ShowWindow(command);
}

RECT Dialog::getClientRect() const {
    RECT r{};
    if (m_hWnd != nullptr) GetClientRect(&r);
    return r;
}

void Dialog::setMessageEntries(const AFX_MSGMAP_ENTRY* table, std::size_t bytes) {
    const std::size_t n = bytes / sizeof(AFX_MSGMAP_ENTRY);
    entries_.assign(table, table + n);
    if (entries_.empty() || entries_.back().nSig != AfxSig_end || entries_.back().nMessage != 0)
        entries_.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
    map_ = {&Dialog::baseMap, entries_.data()};
}

std::vector<AFX_MSGMAP_ENTRY> Dialog::standardEntries() {
    using plat::mfc::detail::toPmsg;
    using ThisClass = Dialog;
    return {
        {WM_VSCROLL, 0, 0, 0, AfxSig_vwwx, GUNWALE_PMSG(void (CWnd::*)(UINT, UINT, CScrollBar*), onVScrollEntry)},
        {WM_MOUSEMOVE, 0, 0, 0, AfxSig_vwp, GUNWALE_PMSG(void (CWnd::*)(UINT, CPoint), onMouseMoveEntry)},
        {WM_CTLCOLOR, 0, 0, 0, AfxSig_hDWw, GUNWALE_PMSG(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), onCtlColorEntry)},
        {WM_HELP, 0, 0, 0, AfxSig_bHELPINFO, GUNWALE_PMSG(BOOL (CWnd::*)(HELPINFO*), onHelpEntry)},
        {kUserMessage, 0, 0, 0, AfxSig_lwl, GUNWALE_PMSG(LRESULT (CWnd::*)(WPARAM, LPARAM), onUserMessageEntry)},
    };
}

int Dialog::nextId() { return nextControlId++; }

void Dialog::setContentHeight(int height) {
    scroll.nMax = height;
    const int visible = rect.bottom - rect.top;
    if (visible >= height) return;
    scroll.nMin = 0;
    scroll.nPage = static_cast<UINT>(visible);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = height;
    info.nPage = static_cast<UINT>(visible);
    if (m_hWnd != nullptr) ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    scroll.nPos = 0;
}

void Dialog::placeInParent() {
    if (m_hWnd == nullptr) return;
    RECT area{};
    if (tabControl != nullptr && tabControl->visible() && tabControl->tabWindow() != nullptr &&
        tabControl->tabWindow()->m_hWnd != nullptr) {
        HWND tab = tabControl->tabWindow()->m_hWnd;
        HWND tabParent = ::GetParent(tab);
        ::GetClientRect(tabParent, &area);
        RECT display{};
        ::GetWindowRect(tab, &display);
        ::MapWindowPoints(nullptr, tabParent, reinterpret_cast<LPPOINT>(&display), 2);
        ::SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        area.top = display.top;
        ::SetWindowPos(m_hWnd, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                       kNoZOrder);
    } else {
        if (ownerDialog != nullptr) {
            area = ownerDialog->rect;
        } else if (HWND parent = ::GetParent(m_hWnd); parent != nullptr) {
            ::GetClientRect(parent, &area);
        } else {
            GetClientRect(&area);
        }
        ::SetWindowPos(m_hWnd, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                       kNoZOrder);
        ::ShowWindow(m_hWnd, SW_SHOW);
    }
    rect = {0, 0, area.right - area.left, area.bottom - area.top};
}

BOOL Dialog::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    placeInParent();
    return result;
}

void Dialog::arrangeButtons(const std::vector<LayoutInfo*>& buttons, int align) {
    int width = units(6);
    for (LayoutInfo* b : buttons) width = std::max(width, static_cast<int>(b->getSize().cx));
    const RECT area = getClientRect();
    const int band = units(4);
    RECT row{area.left + units(0.5), area.bottom - band, area.right - units(0.5), area.bottom};
    if (scroll.nMax != 0 && scroll.nMax > row.top) {
        row.top = scroll.nMax;
        row.bottom = scroll.nMax + band;
        const int content = scroll.nMax + band;
        if (content > rect.bottom - rect.top) setContentHeight(content);
        else scroll.nMax = content;
    }
    const int gap = units(2);
    const int total = static_cast<int>(buttons.size()) * (width + gap);
    const int rowWidth = std::min(static_cast<int>(row.right - row.left), total);
    switch (align) {
        case 0: row.left += (row.right - row.left - rowWidth) / 2; row.right = row.left + rowWidth; break;
        case 1: row.right = row.left + rowWidth; break;
        case 2: row.left = row.right - rowWidth; break;
        default: break;
    }
    { Grid grid(this, 0, buttons, &row); }
    rect.bottom -= band;
}

void Dialog::onVScroll(UINT code, UINT position) {
    const int old = scroll.nPos;
    const int page = static_cast<int>(scroll.nPage);
    const int step = units(3);
    int pos = old;
    switch (code) {
        case SB_LINEUP: pos = old - step; break;
        case SB_LINEDOWN: pos = old + step; break;
        case SB_PAGEUP: pos = old - page; break;
        case SB_PAGEDOWN: pos = old + page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: pos = static_cast<int>(position); break;
        default: return;
    }
    if (code <= SB_PAGEDOWN) pos = std::clamp(pos, 0, std::max(0, scroll.nMax - page));
    scroll.nPos = pos;
    if (m_hWnd == nullptr) return;
    ScrollWindow(0, old - pos);
    ::SetScrollPos(m_hWnd, SB_VERT, pos, FALSE);
}

void Dialog::onMouseMoveEntry(UINT, CPoint point) {
    POINT screen{point.x, point.y};
    ClientToScreen(&screen);
    relayMouseMove(m_hWnd, screen);
    Default();
}

HBRUSH Dialog::onCtlColorEntry(CDC* dc, CWnd* wnd, UINT type) {
    return Style::ctlColor(dc != nullptr ? dc->m_hDC : nullptr, wnd != nullptr ? wnd->m_hWnd : nullptr,
                           static_cast<int>(type));
}

void Dialog::relayMouseMove(HWND, POINT screen) {
    if (m_hWnd == nullptr) return;
    POINT client = screen;
    ScreenToClient(&client);
    ToolHit hit;
    currentTool = toolHitTest(client, &hit);
    toolDialog() = this;
}

INT_PTR Dialog::toolHitTest(POINT point, ToolHit* hit) const {
    if (m_hWnd == nullptr) return -1;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        LayoutInfo* node = LayoutInfo::fromWindow(c);
        if (node == nullptr) continue;
        const RECT& r = node->rect;
        if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
        if (node->toolTip.empty()) {
            // The child's own tools, relative to the control.
            if (auto* childDialog = dynamic_cast<Dialog*>(CWnd::FromHandlePermanent(c)))
                return childDialog->toolHitTest({point.x - r.left, point.y - r.top}, hit);
            return -1;
        }
        if (hit != nullptr) {
            hit->text = node->toolTip;
            hit->rect = r;
            hit->owner = m_hWnd;
            hit->id = static_cast<UINT_PTR>(node->tabOrder);
        }
        return node->tabOrder;
    }
    return -1;
}

BOOL Dialog::PreTranslateMessage(MSG* msg) {
    if (msg == nullptr || m_hWnd == nullptr) return FALSE;
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && msg->wParam == VK_RETURN) {
        if (!IsWindowVisible()) return FALSE;
        for (HWND w = m_hWnd; w != nullptr; w = ::GetParent(w)) {
            const auto answer = static_cast<DWORD>(::SendMessageW(w, DM_GETDEFID, 0, 0));
            if (HIWORD(answer) != DC_HASDEFID) continue;
            if (msg->message != WM_KEYDOWN) break;
            const WORD id = LOWORD(answer);
            ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(w, id)));
            return TRUE;
        }
        if (ownerDialog == nullptr) return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

}  // namespace mui
