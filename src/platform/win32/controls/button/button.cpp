/*
 * Runs the window procedure of push buttons, check boxes and radio buttons. The whole state sits
 * in the window's extra bytes, so there is nothing to allocate or free. Mouse and space key first
 * change the pushed bit through setPushed, and a completed press goes on to click, which tells the
 * parent with WM_COMMAND. Painting reads the same bits, so code that changes them also invalidates
 * the window.
 */
#include "platform/win32/controls/button/button.h"

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/win32/ui.h"

namespace {

// Win32 lets a system colour index plus one stand in for a brush; the offset keeps index 0
// distinct from a null handle.
HBRUSH sysBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(index + 1)); }

// Extra bytes: the check state, pushed and focus bits as BM_GETSTATE has them.
constexpr int kStateOffset = 0;

// The low two bits hold the check state, bit 4 pushed and bit 8 focus: a focused, checked box
// reads as 9.
UINT stateOf(HWND hwnd) { return static_cast<UINT>(GetWindowLongPtrW(hwnd, kStateOffset)); }
void setState(HWND hwnd, UINT state) { SetWindowLongPtrW(hwnd, kStateOffset, static_cast<LONG_PTR>(state)); }

DWORD typeOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & BS_TYPEMASK; }
// A range test over the values 2 to 4, which takes in the auto check box at 3.
bool isCheckType(DWORD type) { return type >= BS_CHECKBOX && type <= BS_RADIOBUTTON; }

bool cursorInside(HWND hwnd, LPARAM lParam) {
    RECT client;
    GetClientRect(hwnd, &client);
    // Under capture the point may lie outside the window, so the coordinates must be read as
    // signed: a cursor 5 pixels left of the button is x = -5, not 65531.
    const POINT p{GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
    return p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
}

void setPushed(HWND hwnd, bool pushed) {
    const UINT state = stateOf(hwnd);
    const UINT next = pushed ? (state | BST_PUSHED) : (state & ~BST_PUSHED);
    // Mouse moves call this repeatedly; without the early return each one would repaint the
    // button.
    if (next == state) return;
    setState(hwnd, next);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The click: an auto check box toggles, then the parent hears BN_CLICKED.
void click(HWND hwnd) {
    if (typeOf(hwnd) == BS_AUTOCHECKBOX) {
        const UINT state = stateOf(hwnd);
        // Replaces the low two bits and keeps pushed and focus: 9 (focus, checked) becomes 8, and
        // an indeterminate 2 becomes 1.
        setState(hwnd, (state & ~3u) | ((state & 3u) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED));
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    // Sent after the toggle, so a parent that asks BM_GETCHECK in its handler gets the new state.
    // The call is synchronous and the handler may destroy the button, hence nothing after it uses
    // the window.
    HWND parent = GetParent(hwnd);
    if (parent != nullptr)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), BN_CLICKED),
                     reinterpret_cast<LPARAM>(hwnd));
}

// The parent may choose the background and set up the DC; a null answer or a missing parent falls
// back to the button face colour.
HBRUSH ctlColorBrush(HWND hwnd, HDC dc) {
    HWND parent = GetParent(hwnd);
    HBRUSH brush = parent != nullptr ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORBTN,
                                                                             reinterpret_cast<WPARAM>(dc),
                                                                             reinterpret_cast<LPARAM>(hwnd)))
                                     : nullptr;
    return brush != nullptr ? brush : sysBrush(COLOR_BTNFACE);
}

void paintDefault(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(hwnd, &client);
    const int n = GetWindowTextLengthW(hwnd);
    // One unit more than the length, for the terminating zero that GetWindowTextW writes; the
    // resize below drops it again.
    std::u16string text(static_cast<std::size_t>(n) + 1, u'\0');
    GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    HGDIOBJ oldFont = nullptr;
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0))) oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const UINT state = stateOf(hwnd);
    if (isCheckType(typeOf(hwnd))) {
        const int box = 13;
        // Centres the box vertically: in a client area 21 high it runs from (21 - 13) / 2 = 4 to
        // 17.
        RECT r{client.left, (client.top + client.bottom - box) / 2, client.left + box,
               (client.top + client.bottom - box) / 2 + box};
        FillRect(dc, &r, sysBrush(COLOR_WINDOW));
        FrameRect(dc, &r, sysBrush(COLOR_WINDOWTEXT));
        if (state & BST_CHECKED) {
            // The mark is a filled square, 13 - 3 - 3 = 7 pixels wide.
            RECT tick{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
            FillRect(dc, &tick, sysBrush(COLOR_WINDOWTEXT));
        }
        RECT label{r.right + 4, client.top, client.right, client.bottom};
        DrawTextW(dc, text.c_str(), n, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    } else {
        FillRect(dc, &client, sysBrush(state & BST_PUSHED ? COLOR_BTNSHADOW : COLOR_BTNFACE));
        FrameRect(dc, &client, sysBrush(COLOR_WINDOWFRAME));
        RECT label = client;
        DrawTextW(dc, text.c_str(), n, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The font belongs to whoever set it, so it is taken out of the DC before EndPaint gives the
    // DC back.
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Tells the dialog code which buttons can take or lose the default role; check types
        // report only that they are buttons.
        case WM_GETDLGCODE: {
            const DWORD type = typeOf(hwnd);
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            return DLGC_BUTTON;
        }
        case BM_GETCHECK: return stateOf(hwnd) & 3u;
        case BM_SETCHECK: {
            // Only the three check states exist; anything else reads as checked.
            UINT check = static_cast<UINT>(wParam);
            if (check > BST_INDETERMINATE) check = BST_CHECKED;
            const UINT state = stateOf(hwnd);
            // Setting the present state again causes no repaint, and a change made here sends no
            // BN_CLICKED.
            if ((state & 3u) != check) {
                setState(hwnd, (state & ~3u) | check);
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        }
        case BM_GETSTATE: return stateOf(hwnd);
        case BM_SETSTATE: setPushed(hwnd, wParam != 0); return 0;
        case BM_SETSTYLE: {
            const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
            // Only the type bits come from wParam; the other style bits, such as visibility,
            // survive. lParam decides on the repaint.
            const DWORD next = (style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
            if (next != style) SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(next));
            if (lParam != 0) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case BM_CLICK: click(hwnd); return 0;
        // The second press of a double click counts as an ordinary press, so fast clicking loses
        // no click.
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetFocus(hwnd);
            // Capture keeps the moves and the release coming here after the cursor has left the
            // button.
            SetCapture(hwnd);
            setPushed(hwnd, true);
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == hwnd) setPushed(hwnd, cursorInside(hwnd, lParam));
            return 0;
        case WM_LBUTTONUP: {
            if (GetCapture() != hwnd) return 0;
            // Capture and pushed state are dropped before the click, so the parent's handler runs
            // with the mouse free and may open a window or destroy this one.
            const bool inside = cursorInside(hwnd, lParam);
            ReleaseCapture();
            setPushed(hwnd, false);
            if (inside) click(hwnd);
            return 0;
        }
        // Capture taken by another window abandons the press: the later release fails the
        // GetCapture test and no click follows.
        case WM_CAPTURECHANGED: setPushed(hwnd, false); return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE) setPushed(hwnd, true);
            return 0;
        case WM_KEYUP:
            // Clicks only if the button is pushed, so releasing a space bar that was pressed in
            // another control does nothing.
            if (wParam == VK_SPACE && (stateOf(hwnd) & BST_PUSHED)) {
                setPushed(hwnd, false);
                click(hwnd);
            }
            return 0;
        case WM_SETFOCUS:
            setState(hwnd, stateOf(hwnd) | BST_FOCUS);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_KILLFOCUS:
            setState(hwnd, stateOf(hwnd) & ~BST_FOCUS);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case WM_SETTEXT: {
            // The default procedure stores the text first; the repaint then reads it back.
            const LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(hwnd, &client);
            HDC dc = reinterpret_cast<HDC>(wParam);
            FillRect(dc, &client, ctlColorBrush(hwnd, dc));
            return 1;
        }
        case WM_PAINT: paintDefault(hwnd); return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace plat::win32 {

LPCWSTR buttonClassName() {
    // The static runs the registration once. The 8 extra bytes hold the one LONG_PTR at
    // kStateOffset.
    static const LPCWSTR registered = registerControlClass(u"Button", buttonProc, CS_PARENTDC, 8);
    (void)registered;
    return u"Button";
}

}  // namespace plat::win32
