/*
 * Paints a text label and leaves storing its text and font to DefWindowProcW. No state is kept per
 * window: each paint asks again for the brush, text, font and style.
 */
#include "platform/win32/controls/static/static_control.h"

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/win32/dialog.h"
#include "platform/win32/ui.h"

namespace {

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(hwnd, &client);
    HWND parent = GetParent(hwnd);
    auto brush = parent != nullptr ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC,
                                                                            reinterpret_cast<WPARAM>(dc),
                                                                            reinterpret_cast<LPARAM>(hwnd)))
                                   : nullptr;
    // The parent's brush is only borrowed; without one the button face colour is used, passed as
    // index plus one.
    FillRect(dc, &client, brush != nullptr ? brush : reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    const int n = GetWindowTextLengthW(hwnd);
    // One extra unit leaves room for the terminator that GetWindowTextW writes.
    std::u16string text(static_cast<std::size_t>(n) + 1, u'\0');
    GetWindowTextW(hwnd, text.data(), n + 1);
    HGDIOBJ oldFont = nullptr;
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0))) oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    // The low four bits hold the label type as a number, so they are compared as a whole; types
    // other than SS_CENTER are left-aligned.
    DrawTextW(dc, text.c_str(), n, &client, DT_WORDBREAK | ((style & 0xF) == SS_CENTER ? DT_CENTER : DT_LEFT));
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_SETTEXT: {
            const LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
            // Storing the text does not redraw it, so the label is invalidated afterwards.
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paint(hwnd); return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace plat::win32 {

LPCWSTR staticClassName() {
    static const LPCWSTR registered = registerControlClass(u"Static", staticProc);
    (void)registered;
    return u"Static";
}

}  // namespace plat::win32
