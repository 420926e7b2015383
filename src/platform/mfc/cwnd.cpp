#include "platform/mfc/cwnd.h"

#include <mutex>

#include "platform/mfc/cmenu.h"
#include "platform/mfc/handle_maps.h"
#include "platform/mfc/mfc_testing.h"
#include "platform/win32/ui.h"

namespace plat::mfc::detail {
namespace {

// A destroyed window leaves the map; its objects keep no handle.
void forgetWindow(HWND hwnd) {
    HandleMaps& maps = handleMaps();
    if (auto it = maps.permanent.find(hwnd); it != maps.permanent.end()) {
        it->second->m_hWnd = nullptr;
        maps.permanent.erase(it);
    }
    if (auto it = maps.temporaryWindows.find(hwnd); it != maps.temporaryWindows.end()) it->second->m_hWnd = nullptr;
}

}  // namespace

HandleMaps::~HandleMaps() { freeTemporaries(); }

void HandleMaps::freeTemporaries() {
    for (auto& [hwnd, wrapper] : temporaryWindows) wrapper->m_hWnd = nullptr;
    for (auto& [menu, wrapper] : temporaryMenus) wrapper->Detach();
    temporaryWindows.clear();
    temporaryMenus.clear();
}

HandleMaps& handleMaps() {
    static std::once_flag observing;
    std::call_once(observing, [] { plat::win32::setWindowRemovedObserver(forgetWindow); });
    thread_local HandleMaps maps;
    return maps;
}

}  // namespace plat::mfc::detail

using plat::mfc::detail::handleMaps;

CWnd::~CWnd() {
    if (m_hWnd != nullptr) Detach();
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

void plat::mfc::testing::resetTemporaries() { handleMaps().freeTemporaries(); }
