/*
 * Makes a visible child window and logs each message that reaches it, so that a test can read them
 * back. The constructor hangs it under the root window of the given one; procedure() finds its
 * panel through the window's user data, or through creating while CreateWindowExW still runs.
 * window_ turns null again when the window is destroyed from outside, for instance along with its
 * parent.
 */
#include "support/host/host_panel.h"

#include "platform/win32/ui.h"

namespace pluginhost {

namespace {

constexpr const char16_t* kPanelClass = u"GunwaleHostPanel";

// The panel being made: messages sent during CreateWindowExW arrive before
// its user data is set.
thread_local HostPanel* creating = nullptr;

}  // namespace

HostPanel::HostPanel(HWND hostWindow, int x, int y, int width, int height) {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &HostPanel::procedure;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kPanelClass;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    HWND top = hostWindow != nullptr ? GetAncestor(hostWindow, GA_ROOT) : nullptr;
    // Without a host window no panel is made: window() stays null and optionValue() gives "0".
    if (top == nullptr) return;
    creating = this;
    window_ = CreateWindowExW(0, kPanelClass, u"", WS_CHILD | WS_VISIBLE, x, y, width, height, top, nullptr, nullptr,
                              nullptr);
    creating = nullptr;
    if (window_ != nullptr) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HostPanel::~HostPanel() {
    if (window_ != nullptr && IsWindow(window_)) {
        // Unhooked first, so the messages of this destruction are not recorded.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

std::string HostPanel::optionValue() const {
    return std::to_string(reinterpret_cast<std::uintptr_t>(window_));
}

std::vector<HostPanel::Message> HostPanel::received(UINT message) const {
    std::vector<Message> out;
    for (const Message& m : messages_) {
        if (m.message == message) out.push_back(m);
    }
    return out;
}

LRESULT HostPanel::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* panel = reinterpret_cast<HostPanel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (panel == nullptr) panel = creating;
    if (panel != nullptr) panel->messages_.push_back({message, wParam, lParam});
    // The last message of a window that goes before its panel; forgetting the handle here keeps
    // the destructor from using it.
    if (message == WM_NCDESTROY && panel != nullptr && panel->window_ == window) panel->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace pluginhost
