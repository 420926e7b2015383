/*
 * Records what controls send to their parent by copying the messages into the OwnerDrawParent that
 * belongs to the window. The window procedure finds that object through a map keyed by window
 * handle, which the constructor fills and the destructor empties; a window without an entry gets
 * default handling.
 */
#include "owner_draw_parent.h"

#include <map>

namespace testsupport {
namespace {

// One map per thread is enough, because a window's procedure runs on the thread that created the
// window.
std::map<HWND, OwnerDrawParent*>& parents() {
    thread_local std::map<HWND, OwnerDrawParent*> map;
    return map;
}

LRESULT parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = parents().find(hwnd);
    OwnerDrawParent* p = it != parents().end() ? it->second : nullptr;
    if (p == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_MEASUREITEM: {
            auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // itemID is unsigned, so the field's -1 shows only after the cast. The height is
            // filled in before the copy is stored, so the record includes the answer.
            m->itemHeight = static_cast<int>(m->itemID) == -1 ? p->fieldHeight : p->rowHeight;
            p->measured.push_back(*m);
            return TRUE;
        }
        case WM_DRAWITEM: {
            const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            p->draws.push_back({d->CtlType, d->CtlID, d->itemID, d->itemAction, d->itemState, d->hwndItem, d->rcItem});
            return TRUE;
        }
        case WM_COMMAND:
            p->notices.push_back({WM_COMMAND, LOWORD(wParam), HIWORD(wParam)});
            // Runs after the notice is stored, while the control is still waiting in its send, so
            // the callback can query the control's state at that point.
            if (p->onCommand) p->onCommand(HIWORD(wParam));
            return 0;
        case WM_NOTIFY: {
            const auto* h = reinterpret_cast<const NMHDR*>(lParam);
            p->notices.push_back({WM_NOTIFY, static_cast<UINT>(h->idFrom), h->code});
            // TRUE refuses the tab change; other notifications get 0.
            return h->code == TCN_SELCHANGING ? p->selChangingAnswer : 0;
        }
        case WM_VKEYTOITEM: return p->vkeyAnswer;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LPCWSTR parentClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = u"GunwaleOwnerDrawParent";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return u"GunwaleOwnerDrawParent";
}

}  // namespace

OwnerDrawParent::OwnerDrawParent(int width, int height) {
    hwnd = CreateWindowExW(0, parentClass(), u"", WS_POPUP | WS_VISIBLE, 100, 100, width, height, nullptr, nullptr,
                           nullptr, nullptr);
    // Messages sent during CreateWindowExW arrive before this entry exists and so are not
    // recorded.
    parents()[hwnd] = this;
}

OwnerDrawParent::~OwnerDrawParent() {
    // The entry is still there while the window and its children go, so what they send is recorded
    // and may call onCommand. The last pump keeps leftover messages from the next test.
    DestroyWindow(hwnd);
    parents().erase(hwnd);
    plat::win32::testing::pumpUntilIdle();
}

std::vector<UINT> OwnerDrawParent::commandCodes() const {
    std::vector<UINT> out;
    for (const auto& n : notices)
        if (n.message == WM_COMMAND) out.push_back(n.code);
    return out;
}

std::vector<UINT> OwnerDrawParent::notifyCodes() const {
    std::vector<UINT> out;
    for (const auto& n : notices)
        if (n.message == WM_NOTIFY) out.push_back(n.code);
    return out;
}

HWND OwnerDrawParent::child(LPCWSTR className, DWORD style, int x, int y, int w, int h, int id) {
    // For a child window the menu argument carries the control id, which comes back in WM_COMMAND.
    return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

}  // namespace testsupport
