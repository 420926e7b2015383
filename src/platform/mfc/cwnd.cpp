#include "platform/mfc/cwnd.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/mfc/cdc.h"
#include "platform/mfc/cmenu.h"
#include "platform/mfc/gdi_objects.h"
#include "platform/mfc/handle_maps.h"
#include "platform/mfc/mfc_testing.h"

namespace plat::mfc::detail {
namespace {

std::atomic<int> g_liveWindows{0};

// A destroyed window leaves the map; its objects keep no handle.
void forgetWindow(HWND hwnd) {
    HandleMaps& maps = handleMaps();
    if (auto it = maps.permanent.find(hwnd); it != maps.permanent.end()) {
        it->second->m_hWnd = nullptr;
        maps.permanent.erase(it);
    }
    if (auto it = maps.temporaryWindows.find(hwnd); it != maps.temporaryWindows.end()) it->second->m_hWnd = nullptr;
}

// How the message the procedure handles now was handled: a map entry, a
// child's reflection, or null until one of them took it.
const char*& handledMark() {
    thread_local const char* mark = nullptr;
    return mark;
}

// The message the thread's class-library procedure handles now.
MSG& currentMessage() {
    thread_local MSG current{};
    return current;
}

// The entry of a map chain for a message, code and id; null when none.
const AFX_MSGMAP_ENTRY* findEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id, bool matchId) {
    for (; map != nullptr; map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e != nullptr && e->nSig != AfxSig_end; ++e) {
            if (e->nMessage != message || e->nCode != code) continue;
            if (matchId && (id < e->nID || id > e->nLastID)) continue;
            return e;
        }
    }
    return nullptr;
}

CPoint pointOf(LPARAM lParam) {
    return {GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
}

bool isControlColour(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

}  // namespace

HandleMaps::~HandleMaps() { freeTemporaries(); }

void HandleMaps::freeTemporaries() {
    for (auto& [hwnd, wrapper] : temporaryWindows) wrapper->m_hWnd = nullptr;
    for (auto& [menu, wrapper] : temporaryMenus) wrapper->Detach();
    for (auto& [dc, wrapper] : temporaryDCs) wrapper->Detach();
    for (auto& [object, wrapper] : temporaryObjects) wrapper->Detach();
    temporaryWindows.clear();
    temporaryMenus.clear();
    temporaryDCs.clear();
    temporaryObjects.clear();
}

HandleMaps& handleMaps() {
    static std::once_flag observing;
    std::call_once(observing, [] { plat::win32::setWindowRemovedObserver(forgetWindow); });
    thread_local HandleMaps maps;
    return maps;
}

// Calls an entry's handler with the message cracked for its signature.
// False when the handler declined (a FALSE reflect _EX entry).
bool callEntryCracked(CWnd* target, const AFX_MSGMAP_ENTRY& e, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT* result);

bool callEntry(CWnd* target, const AFX_MSGMAP_ENTRY& e, UINT message, WPARAM wParam, LPARAM lParam,
               LRESULT* result) {
    // A copy: a handler may end its window, and with it a message table of
    // the instance's own.
    const AFX_MSGMAP_ENTRY entry = e;
    const bool handled = callEntryCracked(target, entry, message, wParam, lParam, result);
    const char*& mark = handledMark();
    if (handled && mark == nullptr) mark = "map";
    return handled;
}

bool callEntryCracked(CWnd* target, const AFX_MSGMAP_ENTRY& e, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT* result) {
    using plat::mfc::detail::fromPmsg;
    LRESULT r = 0;
    switch (e.nSig) {
        case AfxSig_vv: (target->*fromPmsg<void (CWnd::*)()>(e.pfn))(); break;
        case AfxSig_bv: r = (target->*fromPmsg<BOOL (CWnd::*)()>(e.pfn))(); break;
        case AfxSig_vw: (target->*fromPmsg<void (CWnd::*)(UINT)>(e.pfn))(LOWORD(wParam)); break;
        case AfxSig_lwl: r = (target->*fromPmsg<LRESULT (CWnd::*)(WPARAM, LPARAM)>(e.pfn))(wParam, lParam); break;
        case AfxSig_vwp:
            (target->*fromPmsg<void (CWnd::*)(UINT, CPoint)>(e.pfn))(static_cast<UINT>(wParam), pointOf(lParam));
            break;
        case AfxSig_bwsp:
            r = (target->*fromPmsg<BOOL (CWnd::*)(UINT, short, CPoint)>(e.pfn))(
                LOWORD(wParam), static_cast<short>(HIWORD(wParam)), pointOf(lParam));
            break;
        case AfxSig_vwwx:
            (target->*fromPmsg<void (CWnd::*)(UINT, UINT, CScrollBar*)>(e.pfn))(
                LOWORD(wParam), HIWORD(wParam),
                // Only a scroll bar is passed as one; other controls give null.
                dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam))));
            break;
        case AfxSig_hDWw:
            r = reinterpret_cast<LRESULT>((target->*fromPmsg<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(e.pfn))(
                CDC::FromHandle(reinterpret_cast<HDC>(wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),
                message - WM_CTLCOLORMSGBOX));
            break;
        case AfxSig_hDw:
            r = reinterpret_cast<LRESULT>((target->*fromPmsg<HBRUSH (CWnd::*)(CDC*, UINT)>(e.pfn))(
                CDC::FromHandle(reinterpret_cast<HDC>(wParam)), message - WM_CTLCOLORMSGBOX));
            break;
        case AfxSig_bHELPINFO:
            r = (target->*fromPmsg<BOOL (CWnd::*)(HELPINFO*)>(e.pfn))(reinterpret_cast<HELPINFO*>(lParam));
            break;
        case AfxSig_bD:
            r = (target->*fromPmsg<BOOL (CWnd::*)(CDC*)>(e.pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
            break;
        case AfxSig_vW:
            (target->*fromPmsg<void (CWnd::*)(CWnd*)>(e.pfn))(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
            break;
        case AfxSig_vb: (target->*fromPmsg<void (CWnd::*)(BOOL)>(e.pfn))(static_cast<BOOL>(wParam)); break;
        case AfxSig_vwii:
            (target->*fromPmsg<void (CWnd::*)(UINT, int, int)>(e.pfn))(
                static_cast<UINT>(wParam), LOWORD(static_cast<std::uint64_t>(lParam)),
                HIWORD(static_cast<std::uint64_t>(lParam)));
            break;
        case AfxSig_vbw:
            (target->*fromPmsg<void (CWnd::*)(BOOL, UINT)>(e.pfn))(static_cast<BOOL>(wParam),
                                                                   static_cast<UINT>(lParam));
            break;
        case AfxSig_bWww:
            r = (target->*fromPmsg<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(e.pfn))(
                CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(static_cast<std::uint64_t>(lParam)),
                HIWORD(static_cast<std::uint64_t>(lParam)));
            break;
        case AfxSig_vMINMAX:
            (target->*fromPmsg<void (CWnd::*)(MINMAXINFO*)>(e.pfn))(reinterpret_cast<MINMAXINFO*>(lParam));
            break;
        case AfxSig_vwSIZING:
            (target->*fromPmsg<void (CWnd::*)(UINT, LPRECT)>(e.pfn))(static_cast<UINT>(wParam),
                                                                     reinterpret_cast<LPRECT>(lParam));
            r = TRUE;
            break;
        case AfxSig_vWp:
            (target->*fromPmsg<void (CWnd::*)(CWnd*, CPoint)>(e.pfn))(
                CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), pointOf(lParam));
            break;
        case AfxSig_vwww:
            (target->*fromPmsg<void (CWnd::*)(UINT, UINT, UINT)>(e.pfn))(
                static_cast<UINT>(wParam), LOWORD(static_cast<std::uint64_t>(lParam)),
                HIWORD(static_cast<std::uint64_t>(lParam)));
            break;
        case AfxSig_vNMHDRpl:
            (target->*fromPmsg<void (CWnd::*)(NMHDR*, LRESULT*)>(e.pfn))(reinterpret_cast<NMHDR*>(lParam), &r);
            break;
        case AfxSig_viSTYLE:
            (target->*fromPmsg<void (CWnd::*)(int, LPSTYLESTRUCT)>(e.pfn))(static_cast<int>(wParam),
                                                                           reinterpret_cast<LPSTYLESTRUCT>(lParam));
            break;
        case AfxSig_vDRAWITEM:
            (target->*fromPmsg<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(e.pfn))(
                static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
            r = TRUE;
            break;
        case AfxSig_vMEASUREITEM:
            (target->*fromPmsg<void (CWnd::*)(int, LPMEASUREITEMSTRUCT)>(e.pfn))(
                static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
            r = TRUE;
            break;
        default: return false;
    }
    if (result != nullptr) *result = r;
    if (e.nSig == AfxSig_bv) return r != FALSE;
    return true;
}

}  // namespace plat::mfc::detail

using plat::mfc::detail::callEntry;
using plat::mfc::detail::currentMessage;
using plat::mfc::detail::findEntry;
using plat::mfc::detail::handleMaps;
using plat::mfc::detail::isControlColour;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

CWnd::CWnd() { plat::mfc::detail::g_liveWindows.fetch_add(1); }

CWnd::~CWnd() {
    if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) UnsubclassWindow();
    if (m_hWnd != nullptr) Detach();
    plat::mfc::detail::g_liveWindows.fetch_sub(1);
}

BOOL CWnd::Attach(HWND hwnd) {
    auto& maps = handleMaps();
    if (m_hWnd != nullptr || hwnd == nullptr || !IsWindow(hwnd) || maps.permanent.contains(hwnd)) return FALSE;
    m_hWnd = hwnd;
    maps.permanent[hwnd] = this;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (hwnd == nullptr) return nullptr;
    auto& maps = handleMaps();
    if (auto it = maps.permanent.find(hwnd); it != maps.permanent.end() && it->second == this) maps.permanent.erase(it);
    m_hWnd = nullptr;
    return hwnd;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    auto& maps = handleMaps();
    auto it = maps.permanent.find(hwnd);
    return it != maps.permanent.end() ? it->second : nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    if (hwnd == nullptr || !IsWindow(hwnd)) return nullptr;
    if (CWnd* attached = FromHandlePermanent(hwnd)) return attached;
    auto& temporaries = handleMaps().temporaryWindows;
    std::unique_ptr<CWnd>& wrapper = temporaries[hwnd];
    if (wrapper == nullptr) {
        wrapper = std::make_unique<CWnd>();
        wrapper->m_hWnd = hwnd;
    }
    return wrapper.get();
}

// ---- Creation and subclassing ------------------------------------------------------

void CWnd::subclass(HWND hwnd) {
    auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    if (own != &CWnd::WndProc) {
        m_pfnSuper = own;
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc));
    }
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW&) { return TRUE; }
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, LPVOID param) {
    if (m_hWnd != nullptr) return FALSE;
    CREATESTRUCTW cs{param,  plat::win32::pluginInstance(), menuOrId, parent, height, width, y, x,
                     static_cast<LONG>(style), windowName, className, exStyle};
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    plat::win32::setCreationHook([this](HWND hwnd) {
        if (!Attach(hwnd)) return;
        PreSubclassWindow();
        subclass(hwnd);
    });
    HWND hwnd = CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    plat::win32::setCreationHook(nullptr);
    return hwnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent != nullptr ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), param);
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  LPVOID param) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::DestroyWindow() { return m_hWnd != nullptr ? ::DestroyWindow(m_hWnd) : FALSE; }

BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!Attach(hwnd)) return FALSE;
    PreSubclassWindow();
    subclass(hwnd);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (parent == nullptr) return FALSE;
    HWND item = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    return item != nullptr ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (m_hWnd == nullptr) return nullptr;
    if (m_pfnSuper != nullptr &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &CWnd::WndProc)
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- Dispatch ------------------------------------------------------------------------

LRESULT CWnd::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (wnd == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    MSG& current = currentMessage();
    const MSG saved = current;
    current = MSG{hwnd, message, wParam, lParam, 0, {0, 0}};
    const char*& mark = plat::mfc::detail::handledMark();
    const char* outer = std::exchange(mark, nullptr);
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    plat::win32::reportHandledBy(hwnd, message, mark != nullptr ? mark : "default");
    mark = outer;
    current = saved;
    if (message == WM_NCDESTROY && FromHandlePermanent(hwnd) == wnd) {
        if (wnd->m_pfnSuper != nullptr)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wnd->m_pfnSuper));
        wnd->m_pfnSuper = nullptr;
        wnd->Detach();
        wnd->PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper != nullptr) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    const MSG& m = currentMessage();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

BOOL CWnd::ReflectLastMsg(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    CWnd* wnd = FromHandlePermanent(child);
    if (wnd == nullptr || !wnd->OnChildNotify(message, wParam, lParam, result)) return FALSE;
    plat::mfc::detail::handledMark() = "reflect";
    return TRUE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        if (result != nullptr) *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header == nullptr || header->hwndFrom == nullptr || !OnNotify(wParam, lParam, &r)) return FALSE;
        if (result != nullptr) *result = r;
        return TRUE;
    }
    if (message == WM_DRAWITEM || message == WM_MEASUREITEM) {
        HWND control = nullptr;
        if (message == WM_DRAWITEM) {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (item != nullptr && item->CtlType != ODT_MENU) control = item->hwndItem;
        } else if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); item != nullptr && item->CtlType != ODT_MENU) {
            control = ::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID));
        }
        if (control != nullptr && ReflectLastMsg(control, message, wParam, lParam, &r)) {
            if (result != nullptr) *result = r;
            return TRUE;
        }
    }
    if (isControlColour(message)) {
        if (const AFX_MSGMAP_ENTRY* e = findEntry(GetMessageMap(), WM_CTLCOLOR, 0, 0, false))
            return callEntry(this, *e, message, wParam, lParam, result) ? TRUE : FALSE;
        HWND control = reinterpret_cast<HWND>(lParam);
        if (control != m_hWnd && ReflectLastMsg(control, message, wParam, lParam, &r)) {
            if (result != nullptr) *result = r;
            return TRUE;
        }
        return FALSE;
    }
    if (const AFX_MSGMAP_ENTRY* e = findEntry(GetMessageMap(), message, 0, 0, false))
        return callEntry(this, *e, message, wParam, lParam, result) ? TRUE : FALSE;
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control != nullptr && ReflectLastMsg(control, WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
    const AFX_MSGMAP_ENTRY* e = findEntry(GetMessageMap(), WM_COMMAND, code, id, true);
    return e != nullptr && callEntry(this, *e, WM_COMMAND, wParam, lParam, nullptr) ? TRUE : FALSE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header == nullptr) return FALSE;
    if (ReflectLastMsg(header->hwndFrom, WM_NOTIFY, 0, lParam, result)) return TRUE;
    const AFX_MSGMAP_ENTRY* e =
        findEntry(GetMessageMap(), WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom), true);
    return e != nullptr && callEntry(this, *e, WM_NOTIFY, 0, lParam, result) ? TRUE : FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const AFX_MSGMAP* map = GetMessageMap();
    const AFX_MSGMAP_ENTRY* e = nullptr;
    if (message == WM_COMMAND) {
        e = findEntry(map, WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, false);
    } else if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header != nullptr) e = findEntry(map, WM_REFLECT_BASE + WM_NOTIFY, header->code, 0, false);
    } else if (isControlColour(message)) {
        e = findEntry(map, WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, false);
        if (e == nullptr) return FALSE;
        LRESULT brush = 0;
        callEntry(this, *e, message, wParam, lParam, &brush);
        if (brush == 0) return FALSE;  // a null brush leaves it to the parent's default
        if (result != nullptr) *result = brush;
        return TRUE;
    } else {
        e = findEntry(map, WM_REFLECT_BASE + message, 0, 0, false);
    }
    return e != nullptr && callEntry(this, *e, message, wParam, lParam, result) ? TRUE : FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG* msg) {
    if (m_toolTips && msg != nullptr && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST)
        FilterToolTipMessage(msg);
    return FALSE;
}

// ---- Wrappers ------------------------------------------------------------------------

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER) ? ::GetWindow(m_hWnd, GW_OWNER) : ::GetParent(m_hWnd)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
CWnd* CWnd::GetWindow(UINT command) const { return FromHandle(::GetWindow(m_hWnd, command)); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }

namespace {

BOOL modify(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags) {
    const auto old = static_cast<DWORD>(GetWindowLongPtrW(hwnd, index));
    const DWORD now = (old & ~remove) | add;
    if (now == old) return FALSE;
    SetWindowLongPtrW(hwnd, index, static_cast<LONG_PTR>(now));
    if (swpFlags != 0)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) { return modify(m_hWnd, GWL_STYLE, remove, add, swpFlags); }
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
    return modify(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}
int CWnd::GetWindowTextW(LPWSTR buffer, int maxCount) const { return ::GetWindowTextW(m_hWnd, buffer, maxCount); }
int CWnd::GetWindowTextLengthW() const { return ::GetWindowTextLengthW(m_hWnd); }
void CWnd::SetWindowTextW(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
void CWnd::ClientToScreen(LPRECT rect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2); }
void CWnd::ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
void CWnd::ScreenToClient(LPRECT rect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2); }
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(LPCRECT r, BOOL repaint) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint); }
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter != nullptr ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}
BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT rect, HRGN region, UINT flags) { return ::RedrawWindow(m_hWnd, rect, region, flags); }
void CWnd::SetRedraw(BOOL redraw) { ::SendMessageW(m_hWnd, WM_SETREDRAW, redraw, 0); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
BOOL CWnd::ReleaseCapture() { return ::ReleaseCapture(); }
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessageW(child, message, wParam, lParam);
        if (deep && IsWindow(child)) {
            CWnd* c = FromHandle(child);
            if (c != nullptr) c->SendMessageToDescendants(message, wParam, lParam, TRUE);
        }
    }
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc) { return dc != nullptr ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }
void CWnd::SetFont(CFont* font, BOOL redraw) {
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font != nullptr ? font->m_hObject : nullptr), redraw);
}
CFont* CWnd::GetFont() const {
    auto font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    return font != nullptr ? CFont::FromHandle(font) : nullptr;
}
void CWnd::ScrollWindow(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect) {
    ::ScrollWindow(m_hWnd, dx, dy, scrollRect, clipRect);
}

int plat::mfc::testing::liveCWndCount() { return plat::mfc::detail::g_liveWindows.load(); }
void plat::mfc::testing::resetTemporaries() { handleMaps().freeTemporaries(); }
