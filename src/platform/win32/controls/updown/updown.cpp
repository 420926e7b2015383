/*
 * Runs a two-button stepper whose position is kept per window from WM_CREATE to WM_NCDESTROY. A
 * press goes through halfAt to find the direction and then to step, which moves the position and
 * sends the parent two scroll messages. Each press makes one step; holding the button does not
 * repeat it. The pressed half is remembered only so that paint can darken it until the button is
 * released or the capture is lost.
 */
#include "platform/win32/controls/updown/updown.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/gdi/gdi.h"
#include "platform/win32/ui.h"

namespace {

// lower may be greater than upper, which reverses the direction. Code that needs ordered bounds
// takes the min and max of the two.
struct UpDownState {
    int lower = 0;
    int upper = 100;
    int pos = 0;
    int pressed = 0;  // -1 the lower half, 1 the upper half
};

std::map<HWND, UpDownState>& states() {
    thread_local std::map<HWND, UpDownState> map;
    return map;
}

HBRUSH sysBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(index + 1)); }
bool horizontal(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & UDS_HORZ) != 0; }

// The half under a client point: -1 down, 1 up, 0 none.
int halfAt(HWND hwnd, POINT p) {
    RECT client;
    GetClientRect(hwnd, &client);
    if (p.x < client.left || p.x >= client.right || p.y < client.top || p.y >= client.bottom) return 0;
    // The middle pixel belongs to the right half: in a control 33 wide, x from 0 to 15 steps down
    // and 16 to 32 steps up.
    if (horizontal(hwnd)) return p.x < (client.left + client.right) / 2 ? -1 : 1;
    return p.y < (client.top + client.bottom) / 2 ? 1 : -1;
}

// Moves the position by one and tells the parent. With lower 10 and upper 0, direction 1 takes
// position 5 to 4.
void step(HWND hwnd, UpDownState& s, int direction) {
    const int lo = std::min(s.lower, s.upper);
    const int hi = std::max(s.lower, s.upper);
    // A reversed range steps the other way.
    int next = s.pos + (s.upper >= s.lower ? direction : -direction);
    if (next < lo) next = (GetWindowLongPtrW(hwnd, GWL_STYLE) & UDS_WRAP) ? hi : lo;
    // At 100 in a range of 0 to 100, a step up gives 101, which becomes 0 with UDS_WRAP and 100
    // without it.
    if (next > hi) next = (GetWindowLongPtrW(hwnd, GWL_STYLE) & UDS_WRAP) ? lo : hi;
    // At a limit without wrapping nothing changes, so the parent hears nothing.
    if (next == s.pos) return;
    s.pos = next;
    HWND parent = GetParent(hwnd);
    if (parent == nullptr) return;
    // The position travels as 16 bits, so -3 arrives as 0xFFFD and the parent has to read the high
    // word as signed.
    SendMessageW(parent, horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(static_cast<SHORT>(next))),
                 reinterpret_cast<LPARAM>(hwnd));
    // The parent may destroy the control while handling the first message. The state would go with
    // it, so from here on only next is used, not s.
    if (IsWindow(hwnd))
        SendMessageW(parent, horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(static_cast<SHORT>(next))),
                     reinterpret_cast<LPARAM>(hwnd));
}

// A small solid triangle pointing in the direction, centred in r.
void arrow(HDC dc, const RECT& r, bool horz, int direction, HBRUSH brush) {
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    // Four lines of 1, 3, 5 and 7 pixels, growing from the tip; both directions cover the same
    // four columns or rows.
    for (int i = 0; i < 4; ++i) {
        // i = 0 is the tip.
        RECT line{};
        if (horz) {
            const int x = direction < 0 ? cx - 2 + i : cx + 1 - i;
            line = RECT{x, cy - i, x + 1, cy + i + 1};
        } else {
            const int y = direction > 0 ? cy - 2 + i : cy + 1 - i;
            line = RECT{cx - i, y, cx + i + 1, y + 1};
        }
        FillRect(dc, &line, brush);
    }
}

void paint(HWND hwnd, const UpDownState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(hwnd, &client);
    const bool horz = horizontal(hwnd);
    RECT down = client, up = client;
    if (horz) {
        // Split at the same midpoint as in halfAt, so the half drawn as pressed is the one that
        // was hit.
        down.right = up.left = (client.left + client.right) / 2;
    } else {
        up.bottom = down.top = (client.top + client.bottom) / 2;
    }
    const HBRUSH text = sysBrush(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (const auto& [r, dir] : {std::pair{down, -1}, std::pair{up, 1}}) {
        RECT face = r;
        FillRect(dc, &face, sysBrush(s.pressed == dir ? COLOR_BTNSHADOW : COLOR_BTNFACE));
        FrameRect(dc, &face, sysBrush(COLOR_WINDOWFRAME));
        arrow(dc, r, horz, dir, text);
    }
    EndPaint(hwnd, &ps);
}

LRESULT upDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = states().find(hwnd);
    if (it == states().end() && message != WM_CREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: states()[hwnd] = UpDownState{}; return 0;
        case WM_NCDESTROY: states().erase(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
        case UDM_SETRANGE:
            // Both words are read as signed, so 0xFFF6 means -10. The position is not moved into
            // the new range here; the next step or UDM_SETPOS does that.
            it->second.upper = static_cast<SHORT>(LOWORD(static_cast<std::uint64_t>(lParam)));
            it->second.lower = static_cast<SHORT>(HIWORD(static_cast<std::uint64_t>(lParam)));
            return 0;
        case UDM_GETRANGE:
            return MAKELRESULT(static_cast<WORD>(it->second.upper), static_cast<WORD>(it->second.lower));
        case UDM_SETPOS: {
            const int old = it->second.pos;
            const int lo = std::min(it->second.lower, it->second.upper);
            const int hi = std::max(it->second.lower, it->second.upper);
            // clamp needs its bounds in order, hence lo and hi. The parent is not told of a
            // position set this way.
            it->second.pos = std::clamp(static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<std::uint64_t>(lParam)))), lo, hi);
            return old;
        }
        case UDM_GETPOS: return it->second.pos;
        case WM_LBUTTONDOWN:
        // The second press of a fast pair can arrive as a double click and steps like any other.
        case WM_LBUTTONDBLCLK: {
            const POINT p{GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
            const int half = halfAt(hwnd, p);
            if (half == 0) return 0;
            it->second.pressed = half;
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            // Comes last because the parent runs inside it and may destroy the control together
            // with its state.
            step(hwnd, it->second, half);
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (it->second.pressed != 0) {
                it->second.pressed = 0;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            // Releasing the capture sends WM_CAPTURECHANGED back here; pressed is already 0 by
            // then, so it does nothing more.
            if (message == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
            return 0;
        // The arrows change between the normal and the grey text colour.
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paint(hwnd, it->second); return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace plat::win32 {

LPCWSTR upDownClassName() {
    // Registered once, on the first call, through the static local.
    static const LPCWSTR registered = registerControlClass(u"msctls_updown32", upDownProc);
    (void)registered;
    return u"msctls_updown32";
}

}  // namespace plat::win32
