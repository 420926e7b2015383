/*
 * Shows tooltips through one tooltip window per thread. FilterToolTipMessage takes a mouse
 * message, asks OnToolHitTest which tool lies under the pointer and compares the answer with the
 * last hit in ToolTipState; on a change it swaps the tool in the control, otherwise it relays the
 * message. AddTool and UpdateTipText for a window also record its text in the same state, where
 * the default hit test finds it. The state is thread-local, so tools registered on one thread are
 * unknown to another.
 */
#include "platform/mfc/tooltip.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/mfc/mfc_testing.h"

namespace plat::mfc {
namespace {

struct ToolTipState {
    std::unique_ptr<CToolTipCtrl> tip;
    // The filter's last hit: its owner and tool, -1 for none.
    INT_PTR lastHit = -1;
    HWND lastOwner = nullptr;
    // lastId and lastFlags are kept to rebuild the tool's TOOLINFOW when it is removed; the filter
    // reads them only while lastHit is not -1.
    UINT_PTR lastId = 0;
    UINT lastFlags = 0;
    std::unordered_map<HWND, std::u16string> texts;
};

// Created on a thread's first call, and needs no lock because no other thread reaches it.
ToolTipState& state() {
    thread_local ToolTipState s;
    return s;
}

// The const_cast only satisfies the structure's field type. The text is not copied here, so it
// must outlive the message that the structure is sent with.
TOOLINFOW toolInfo(UINT flags, HWND owner, UINT_PTR id, LPCWSTR text) {
    TOOLINFOW ti{};
    ti.cbSize = sizeof(TOOLINFOW);
    ti.uFlags = flags;
    ti.hwnd = owner;
    ti.uId = id;
    ti.lpszText = const_cast<LPWSTR>(text);
    return ti;
}

HWND ownerOf(CWnd* tool) {
    CWnd* parent = tool->GetParent();
    return parent != nullptr ? parent->GetSafeHwnd() : nullptr;
}

// A malloc'ed copy that the filter frees; null when memory ran out.
LPWSTR mallocCopy(const std::u16string& text) {
    auto* copy = static_cast<LPWSTR>(std::malloc((text.size() + 1) * sizeof(char16_t)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return copy;
}

}  // namespace

CToolTipCtrl* threadToolTip(bool create, CWnd* topLevel) {
    ToolTipState& s = state();
    // The window can be gone while its wrapper remains, for instance when its owner was destroyed.
    // Dropping the wrapper here lets a new tooltip be made. topLevel counts only then; an existing
    // tooltip keeps its owner.
    if (s.tip && s.tip->GetSafeHwnd() == nullptr) s.tip.reset();
    if (s.tip || !create) return s.tip.get();
    auto tip = std::make_unique<CToolTipCtrl>();
    if (!tip->Create(topLevel, TTS_ALWAYSTIP | TTS_NOPREFIX)) return nullptr;
    s.tip = std::move(tip);
    return s.tip.get();
}

void destroyThreadToolTip() {
    ToolTipState& s = state();
    if (s.tip && s.tip->GetSafeHwnd() != nullptr) s.tip->DestroyWindow();
    s.tip.reset();
    s.lastHit = -1;
    s.lastOwner = nullptr;
}

// The pointer leads into the map and is good only until the entry is changed or erased. Entries of
// destroyed windows are dropped here, when they are next looked up.
const std::u16string* registeredToolText(HWND tool) {
    ToolTipState& s = state();
    auto it = s.texts.find(tool);
    if (it == s.texts.end()) return nullptr;
    if (!IsWindow(tool)) {
        s.texts.erase(it);
        return nullptr;
    }
    return &it->second;
}

}  // namespace plat::mfc

using plat::mfc::state;

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    // An owner has to be a top-level window, so a child passed as parent is replaced by its root.
    HWND owner = parent != nullptr && parent->GetSafeHwnd() != nullptr ? ::GetAncestor(parent->GetSafeHwnd(), GA_ROOT)
                                                                     : nullptr;
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, plat::win32::toolTipClassName(), u"", WS_POPUP | style, 0, 0, 0,
                    0, owner, nullptr);
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, LPCWSTR text) {
    if (tool == nullptr || tool->GetSafeHwnd() == nullptr) return FALSE;
    // A null text is stored as an empty string, which still counts as registered for the hit test.
    state().texts[tool->GetSafeHwnd()] = text != nullptr ? std::u16string(text) : std::u16string();
    TOOLINFOW ti = plat::mfc::toolInfo(TTF_IDISHWND | TTF_SUBCLASS, plat::mfc::ownerOf(tool),
                                       reinterpret_cast<UINT_PTR>(tool->GetSafeHwnd()), text);
    return SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != 0 ? TRUE : FALSE;
}

BOOL CToolTipCtrl::AddTool(CWnd* owner, LPCWSTR text, LPCRECT rect, UINT_PTR id) {
    if (owner == nullptr) return FALSE;
    TOOLINFOW ti = plat::mfc::toolInfo(0, owner->GetSafeHwnd(), id, text);
    if (rect != nullptr) ti.rect = *rect;
    else ::GetClientRect(owner->GetSafeHwnd(), &ti.rect);
    return SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != 0 ? TRUE : FALSE;
}

void CToolTipCtrl::DelTool(CWnd* tool, UINT_PTR id) {
    if (tool == nullptr) return;
    // id 0 means the window itself is the tool, any other id a rectangle of it. The control knows
    // a tool by hwnd and uId together, so both must be formed as in AddTool.
    TOOLINFOW ti = id == 0 ? plat::mfc::toolInfo(TTF_IDISHWND, plat::mfc::ownerOf(tool),
                                                 reinterpret_cast<UINT_PTR>(tool->GetSafeHwnd()), nullptr)
                           : plat::mfc::toolInfo(0, tool->GetSafeHwnd(), id, nullptr);
    if (id == 0) state().texts.erase(tool->GetSafeHwnd());
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* tool, UINT_PTR id) {
    if (tool == nullptr) return;
    TOOLINFOW ti = id == 0 ? plat::mfc::toolInfo(TTF_IDISHWND, plat::mfc::ownerOf(tool),
                                                 reinterpret_cast<UINT_PTR>(tool->GetSafeHwnd()), text)
                           : plat::mfc::toolInfo(0, tool->GetSafeHwnd(), id, text);
    if (id == 0) state().texts[tool->GetSafeHwnd()] = text != nullptr ? std::u16string(text) : std::u16string();
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }

void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate, 0); }

void CToolTipCtrl::Pop() { SendMessage(TTM_POP); }

int CToolTipCtrl::GetToolCount() const {
    return static_cast<int>(::SendMessageW(m_hWnd, TTM_GETTOOLCOUNT, 0, 0));
}

// ---- The CWnd side: tooltip sources ----------------------------------------------------

BOOL CWnd::EnableToolTips(BOOL enable) {
    const BOOL was = m_toolTips ? TRUE : FALSE;
    m_toolTips = enable != FALSE;
    plat::mfc::ToolTipState& s = state();
    // The tip on show may belong to another window of the thread, so it is popped only when this
    // window owns the last hit.
    if (!m_toolTips && s.lastOwner != nullptr && s.lastOwner == m_hWnd) {
        if (CToolTipCtrl* tip = plat::mfc::threadToolTip(false)) tip->Pop();
        s.lastHit = -1;
        s.lastOwner = nullptr;
    }
    return was;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFOW* info) const {
    HWND child = ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE);
    // ChildWindowFromPointEx returns the window itself where no child lies under the point, and
    // null outside it; neither is a tool.
    if (child == nullptr || child == m_hWnd || info == nullptr) return -1;
    const std::u16string* text = plat::mfc::registeredToolText(child);
    if (text == nullptr) return -1;
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&r), 2);
    info->hwnd = m_hWnd;
    info->uId = reinterpret_cast<UINT_PTR>(child);
    info->uFlags |= TTF_IDISHWND;
    info->rect = r;
    // The caller takes over this copy and has to release it with free.
    info->lpszText = plat::mfc::mallocCopy(*text);
    return ::GetDlgCtrlID(child);
}

void CWnd::FilterToolTipMessage(MSG* msg) {
    if (msg == nullptr || msg->message < WM_MOUSEFIRST || msg->message > WM_MOUSELAST || m_hWnd == nullptr) return;
    RECT bounds;
    ::GetWindowRect(m_hWnd, &bounds);
    // Both sides are in screen coordinates, and the right and bottom edges count as outside.
    const bool over = ::IsWindowVisible(m_hWnd) && msg->pt.x >= bounds.left && msg->pt.x < bounds.right &&
                      msg->pt.y >= bounds.top && msg->pt.y < bounds.bottom;
    TOOLINFOW ti{};
    ti.cbSize = sizeof(TOOLINFOW);
    INT_PTR hit = -1;
    if (over) {
        POINT p = msg->pt;
        ::ScreenToClient(m_hWnd, &p);
        hit = OnToolHitTest(CPoint(p.x, p.y), &ti);
    }
    if (hit != -1 && ti.hwnd == nullptr) ti.hwnd = m_hWnd;
    // Without TTF_IDISHWND the hit value itself serves as the tool's id.
    if (hit != -1 && !(ti.uFlags & TTF_IDISHWND)) ti.uId = static_cast<UINT_PTR>(hit);
    plat::mfc::ToolTipState& s = state();
    const HWND owner = hit != -1 ? ti.hwnd : nullptr;
    // A point outside the window ends only a tip of this window.
    const bool mine = over || s.lastOwner == m_hWnd || (s.lastOwner != nullptr && ::IsChild(m_hWnd, s.lastOwner));
    // The owner is compared too, since two windows may report the same value: going from hit 5 in
    // one to hit 5 in the other is still a change of tool.
    if (mine && (hit != s.lastHit || owner != s.lastOwner)) {
        CToolTipCtrl* tip = plat::mfc::threadToolTip(false);
        if (tip != nullptr && s.lastHit != -1) {
            tip->Pop();
            // The old tool must be removed before the fields below are overwritten, because they
            // are all that identifies it.
            TOOLINFOW old = plat::mfc::toolInfo(s.lastFlags, s.lastOwner, s.lastId, nullptr);
            tip->SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&old));
        }
        s.lastHit = hit;
        s.lastOwner = owner;
        s.lastId = ti.uId;
        s.lastFlags = ti.uFlags & ~TTF_SUBCLASS;
        if (hit != -1) {
            tip = plat::mfc::threadToolTip(true, GetTopLevelParent());
            if (tip != nullptr) {
                TOOLINFOW added = ti;
                // The filter relays mouse messages itself, so the control must not subclass the
                // window and receive them as well.
                added.uFlags &= ~TTF_SUBCLASS;
                tip->SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&added));
                tip->RelayEvent(msg);
            }
        }
    } else if (hit != -1) {
        if (CToolTipCtrl* tip = plat::mfc::threadToolTip(false)) tip->RelayEvent(msg);
    }
    // Has to stay after TTM_ADDTOOLW, as added shares this pointer. An override of OnToolHitTest
    // must therefore supply malloc'ed text or LPSTR_TEXTCALLBACKW, which is a marker and not
    // memory.
    if (ti.lpszText != nullptr && ti.lpszText != LPSTR_TEXTCALLBACKW) std::free(ti.lpszText);
}

namespace plat::mfc::testing {

// The id can be left over from an earlier tool and means something only while the hit is not -1.
ToolTipHit lastToolTipHit() {
    const ToolTipState& s = state();
    return {s.lastHit, s.lastOwner, s.lastId};
}

}  // namespace plat::mfc::testing
