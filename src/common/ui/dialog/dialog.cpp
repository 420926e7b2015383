/*
 * Runs a dialog window from creation through placement, scrolling, tooltips and the Enter key.
 * create() makes the window, OnInitDialog then fits it to its parent, and the resulting rect is
 * the base for later layout. Scrolling moves the child windows but leaves their layout rectangles
 * alone, so hit tests add the scroll position. Mouse moves go through relayMouseMove and
 * toolHitTest to one tooltip window per thread, which the dialogs share.
 */
#include "common/ui/dialog/dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/ui/style/style.h"

namespace mui {
namespace {

constexpr UINT kNoZOrder = SWP_NOZORDER | SWP_NOACTIVATE;

// The dialog whose tooltip was current at the last relayed move.
Dialog*& toolDialog() {
    // One pointer per thread, since windows and their messages belong to the thread that made
    // them.
    thread_local Dialog* d = nullptr;
    return d;
}

// The toolkit's tooltip window of the thread and the tool it holds now. A
// plain window, not a class-library object: it outlives the dialogs.
struct ToolTips {
    HWND tip = nullptr;
    HWND owner = nullptr;
    UINT_PTR id = 0;
    // While this is false, owner and id are leftovers and mean nothing.
    bool hasTool = false;
};

ToolTips& toolTips() {
    thread_local ToolTips t;
    return t;
}

// The tooltip control identifies a tool by window and id together, so this pair is enough to
// delete one.
TOOLINFOW toolInfo(HWND owner, UINT_PTR id) {
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = owner;
    info.uId = id;
    return info;
}

void dropTool(ToolTips& t) {
    if (!t.hasTool) return;
    // Cleared before the window check, so the record is right even when the tip is already gone.
    t.hasTool = false;
    if (t.tip == nullptr || !::IsWindow(t.tip)) return;
    TOOLINFOW info = toolInfo(t.owner, t.id);
    ::SendMessageW(t.tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

// Makes the hit the tip's one tool (or none) and hands it the move.
void relayToTip(Dialog& dialog, INT_PTR id, const ToolHit& hit, POINT client) {
    ToolTips& t = toolTips();
    // The tip is owned by a root window and is destroyed along with it; a stale handle resets the
    // whole record so that a new tip can be made.
    if (t.tip != nullptr && !::IsWindow(t.tip)) t = ToolTips{};
    if (t.tip == nullptr) {
        // No tip is made until the mouse first reaches a tool.
        if (id < 0) return;
        t.tip = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, plat::win32::toolTipClassName(), u"", WS_POPUP, 0, 0,
                                  0, 0, ::GetAncestor(dialog.m_hWnd, GA_ROOT), nullptr, nullptr, nullptr);
        if (t.tip == nullptr) return;
    }
    // The tool is kept while the mouse stays on it, since replacing it at each move would disturb
    // the tip's delay. An id of -1 also enters, to drop the old tool.
    if (id < 0 || !t.hasTool || t.owner != hit.owner || t.id != hit.id) {
        dropTool(t);
        if (id >= 0) {
            TOOLINFOW info = toolInfo(hit.owner, hit.id);
            info.rect = hit.rect;
            info.lpszText = const_cast<LPWSTR>(hit.text.c_str());
            // Recorded only on success, so a refused tool is tried again at the next move.
            if (::SendMessageW(t.tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != FALSE) {
                t.hasTool = true;
                t.owner = hit.owner;
                t.id = hit.id;
            }
        }
    }
    // The message carries this dialog's handle and client coordinates because the tool's rectangle
    // is given in them. The casts keep the low 16 bits of each coordinate, which preserves small
    // negative values.
    MSG msg{dialog.m_hWnd, WM_MOUSEMOVE, 0,
            MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(client.x)), static_cast<WORD>(static_cast<SHORT>(client.y))),
            ::GetTickCount(), {0, 0}};
    ::GetCursorPos(&msg.pt);
    ::SendMessageW(t.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

}  // namespace

DialogTemplate pageTemplate() {
    DialogTemplate t;
    t.style = WS_CHILD;
    t.cx = 246;
    t.cy = 320;
    t.fontFace = u"Tahoma";
    t.pointSize = 8;
    return t;
}

void registerPageTemplate() {
    // A static local runs its initialiser once, so repeated calls register nothing more.
    static const bool done = [] {
        plat::win32::registerDialogTemplate(plat::win32::pluginInstance(), static_cast<WORD>(kPageTemplate),
                                            pageTemplate());
        return true;
    }();
    (void)done;
}

void destroyToolTips() {
    // The dialog is updated before the pointer to it is cleared.
    if (toolDialog() != nullptr) toolDialog()->currentTool = -1;
    toolDialog() = nullptr;
    ToolTips& t = toolTips();
    if (t.tip != nullptr && ::IsWindow(t.tip)) ::DestroyWindow(t.tip);
    t = ToolTips{};
}

HWND toolTipWindow() {
    ToolTips& t = toolTips();
    return t.tip != nullptr && ::IsWindow(t.tip) ? t.tip : nullptr;
}

Dialog::Dialog(Dialog* parent, UINT templateId)
    : CDialog(templateId, parent), parentWindow_(parent), templateId_(templateId) {
    // The size of SCROLLINFO: seven fields of 4 bytes.
    scroll.cbSize = 28;
    // The terminator ends the handler search, so even a dialog without entries has a valid table.
    entries_.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
    map_ = {&Dialog::baseMap, entries_.data()};
}

// The window given is a sibling: its parent becomes the dialog's parent, or none when it is null.
Dialog::Dialog(CWnd* window, UINT templateId)
    : CDialog(templateId, window != nullptr ? window->GetParent() : nullptr),
      parentWindow_(window != nullptr ? window->GetParent() : nullptr),
      templateId_(templateId) {
    scroll.cbSize = 28;
    entries_.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
    map_ = {&Dialog::baseMap, entries_.data()};
}

Dialog::Dialog(ChildOf, CWnd* parent, UINT templateId)
    : CDialog(templateId, parent), parentWindow_(parent), templateId_(templateId) {
    scroll.cbSize = 28;
    entries_.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
    map_ = {&Dialog::baseMap, entries_.data()};
}

Dialog::~Dialog() {
    // The thread's pointer must not outlive the dialog, because destroyToolTips() writes through
    // it.
    if (toolDialog() == this) toolDialog() = nullptr;
    ToolTips& t = toolTips();
    if (t.hasTool && t.owner == m_hWnd && m_hWnd != nullptr) dropTool(t);
}

const AFX_MSGMAP* Dialog::baseMap() { return CDialog::GetThisMessageMap(); }
// Returns the instance's own table, so two dialogs of one class can handle different messages;
// what it lacks is looked up in CDialog's map.
const AFX_MSGMAP* Dialog::GetMessageMap() const { return &map_; }

LRESULT Dialog::onUserMessage(WPARAM, LPARAM) { return 0; }

bool Dialog::create() {
    if (m_hWnd == nullptr) {
        // Registration has to come before Create, which looks the template up by its id.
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
    // A table without a terminator gets one: three plain entries become four.
    if (entries_.empty() || entries_.back().nSig != AfxSig_end || entries_.back().nMessage != 0)
        entries_.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
    // assign and push_back may move the storage, so the map is pointed at it again last.
    map_ = {&Dialog::baseMap, entries_.data()};
}

std::vector<AFX_MSGMAP_ENTRY> Dialog::standardEntries() {
    using plat::mfc::detail::toPmsg;
    using ThisClass = Dialog;
    // The list has no terminator of its own; setMessageEntries adds it.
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
    // Stored even when the content fits, because arrangeButtons uses it to find the end of the
    // content.
    scroll.nMax = height;
    const int visible = rect.bottom - rect.top;
    // Content of exactly the visible height needs no scrolling and leaves the bar as it is.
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
    // Under a visible tab strip the page fills the tab's parent below the strip, and its
    // visibility is left alone. In the other case it fills the owner's rectangle or the parent's
    // client area and is shown.
    if (tabControl != nullptr && tabControl->visible() && tabControl->tabWindow() != nullptr &&
        tabControl->tabWindow()->m_hWnd != nullptr) {
        HWND tab = tabControl->tabWindow()->m_hWnd;
        HWND tabParent = ::GetParent(tab);
        ::GetClientRect(tabParent, &area);
        RECT display{};
        ::GetWindowRect(tab, &display);
        ::MapWindowPoints(nullptr, tabParent, reinterpret_cast<LPPOINT>(&display), 2);
        ::SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        // Only the top of the tab's display area is used; the sides and the bottom stay those of
        // the parent.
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
    // Layout starts at 0,0 in the dialog's own coordinates, wherever the window was put.
    rect = {0, 0, area.right - area.left, area.bottom - area.top};
}

BOOL Dialog::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    placeInParent();
    return result;
}

// Places the buttons in a band at the bottom, with room for the widest of them and at least 6
// units each.
void Dialog::arrangeButtons(const std::vector<LayoutInfo*>& buttons, int align) {
    int width = units(6);
    for (LayoutInfo* b : buttons) width = std::max(width, static_cast<int>(b->getSize().cx));
    const RECT area = getClientRect();
    const int band = units(4);
    RECT row{area.left + units(0.5), area.bottom - band, area.right - units(0.5), area.bottom};
    // Content that reaches into the band pushes it down. With a client bottom of 300, a band of 40
    // and content of 280, the row moves from 260..300 to 280..320, and the content height becomes
    // 320.
    if (scroll.nMax != 0 && scroll.nMax > row.top) {
        row.top = scroll.nMax;
        row.bottom = scroll.nMax + band;
        const int content = scroll.nMax + band;
        if (content > rect.bottom - rect.top) setContentHeight(content);
        else scroll.nMax = content;
    }
    const int gap = units(2);
    const int total = static_cast<int>(buttons.size()) * (width + gap);
    // Too many buttons are limited to the available width instead of running out of the dialog.
    const int rowWidth = std::min(static_cast<int>(row.right - row.left), total);
    switch (align) {
        // Centres the row: in 400 pixels a row of 160 starts 120 further right. Case 1 keeps it
        // left, case 2 right, and other values use the full width.
        case 0: row.left += (row.right - row.left - rowWidth) / 2; row.right = row.left + rowWidth; break;
        case 1: row.right = row.left + rowWidth; break;
        case 2: row.left = row.right - rowWidth; break;
        default: break;
    }
    { Grid grid(this, 0, buttons, &row); }
    // Takes the band out of the layout area, so nodes laid out later end above the buttons. Each
    // call takes another band.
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
    // Line and page codes are 0 to 3 and compute a position that can leave the range; a height of
    // 500 with a page of 300 stops at 200. Thumb codes carry the bar's own position.
    if (code <= SB_PAGEDOWN) pos = std::clamp(pos, 0, std::max(0, scroll.nMax - page));
    scroll.nPos = pos;
    if (m_hWnd == nullptr) return;
    // Scrolling down from 0 to 30 moves the content by -30, that is upwards. Child windows move
    // too, but their layout rectangles do not.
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
    // A miss is relayed as well: the -1 makes relayToTip remove the old tool.
    currentTool = toolHitTest(client, &hit);
    toolDialog() = this;
    relayToTip(*this, currentTool, hit, client);
}

INT_PTR Dialog::toolHitTest(POINT point, ToolHit* hit) const {
    if (m_hWnd == nullptr) return -1;
    // The layout rectangles lie lower than the scrolled windows by the
    // scroll position.
    const int scrolled = scroll.nPos;
    // With a scroll position of 100, a click point at y 20 is compared as y 120.
    const POINT laid{point.x, point.y + scrolled};
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        LayoutInfo* node = LayoutInfo::fromWindow(c);
        if (node == nullptr) continue;
        const RECT& r = node->rect;
        // Right and bottom edges are outside, so two adjoining nodes cannot both claim a point.
        if (laid.x < r.left || laid.x >= r.right || laid.y < r.top || laid.y >= r.bottom) continue;
        CWnd* object = CWnd::FromHandlePermanent(c);
        // A control with parts answers before its node's own tooltip text is considered.
        if (auto* source = dynamic_cast<const ToolHitSource*>(object)) {
            // The control's parts, in its client coordinates.
            POINT inControl = point;
            ::MapWindowPoints(m_hWnd, c, &inControl, 1);
            TOOLINFOW info{};
            info.cbSize = sizeof info;
            const INT_PTR id = source->OnToolHitTest(CPoint(inControl.x, inControl.y), &info);
            if (id >= 0 && hit != nullptr) {
                hit->text = info.lpszText != nullptr ? std::u16string(info.lpszText) : std::u16string();
                POINT a{info.rect.left, info.rect.top}, b{info.rect.right, info.rect.bottom};
                ::MapWindowPoints(info.hwnd != nullptr ? info.hwnd : c, m_hWnd, &a, 1);
                ::MapWindowPoints(info.hwnd != nullptr ? info.hwnd : c, m_hWnd, &b, 1);
                hit->rect = {a.x, a.y, b.x, b.y};
                // The rectangle was mapped to this dialog, so the dialog has to be the tool's
                // owner too.
                hit->owner = m_hWnd;
                hit->id = info.uId;
            }
            // Freed after the copy and also on a miss, since the text belongs to the caller; a
            // null pointer is allowed.
            std::free(info.lpszText);
            return id;
        }
        if (node->toolTip.empty()) {
            // The child's own tools, relative to the control.
            if (auto* childDialog = dynamic_cast<Dialog*>(object))
                return childDialog->toolHitTest({laid.x - r.left, laid.y - r.top}, hit);
            // The first node under the point decides, so a node without a tip hides those behind
            // it.
            return -1;
        }
        if (hit != nullptr) {
            hit->text = node->toolTip;
            // Back from layout to window coordinates: a top of 120 scrolled by 100 is 20 on
            // screen.
            hit->rect = {r.left, r.top - scrolled, r.right, r.bottom - scrolled};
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
        // Starts at this dialog and climbs, so the nearest window with a default button gets the
        // Enter key.
        for (HWND w = m_hWnd; w != nullptr; w = ::GetParent(w)) {
            const auto answer = static_cast<DWORD>(::SendMessageW(w, DM_GETDEFID, 0, 0));
            if (HIWORD(answer) != DC_HASDEFID) continue;
            // The click is sent on key down alone; the character and key-up messages of the same
            // press must not click again.
            if (msg->message != WM_KEYDOWN) break;
            const WORD id = LOWORD(answer);
            ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(w, id)));
            return TRUE;
        }
        // Without an owner dialog an unused Enter ends here, so CDialog does not turn it into a
        // default command. With one it goes on to the base.
        if (ownerDialog == nullptr) return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

}  // namespace mui
