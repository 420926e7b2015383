/*
 * Registers a window class whose messages go straight to DefWindowProcW and creates windows of it
 * at 0, 0 with no parent.
 */
#include "support/plain_window.h"

namespace testsupport {

LPCWSTR plainWindowClass() {
    // Runs on the first call only, since registering the same class name twice fails.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"GunwalePlainTestWindow";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return u"GunwalePlainTestWindow";
}

HWND createPlainWindow(DWORD style, int width, int height) {
    return CreateWindowExW(0, plainWindowClass(), u"", style, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

}  // namespace testsupport
