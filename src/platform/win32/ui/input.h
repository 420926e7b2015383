#pragma once
// Mouse and keyboard input: activation, hit testing, mouse-leave tracking
// and the injected key state. Input reaches windows from the thread's raw
// input (see input_testing.h), converted to messages when retrieved.

#include "platform/win32/base/types.h"

// WM_NCHITTEST codes.
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
// A top-level window answering this passes the point to the windows below.
inline constexpr LRESULT HTTRANSPARENT = -1;
inline constexpr LRESULT HTCAPTION = 2;
inline constexpr LRESULT HTHSCROLL = 6;
inline constexpr LRESULT HTVSCROLL = 7;
inline constexpr LRESULT HTLEFT = 10;
inline constexpr LRESULT HTRIGHT = 11;
inline constexpr LRESULT HTTOP = 12;
inline constexpr LRESULT HTTOPLEFT = 13;
inline constexpr LRESULT HTTOPRIGHT = 14;
inline constexpr LRESULT HTBOTTOM = 15;
inline constexpr LRESULT HTBOTTOMLEFT = 16;
inline constexpr LRESULT HTBOTTOMRIGHT = 17;
inline constexpr LRESULT HTBORDER = 18;
inline constexpr LRESULT HTCLOSE = 20;

// WM_SIZING wParam.
inline constexpr WPARAM WMSZ_LEFT = 1;
inline constexpr WPARAM WMSZ_RIGHT = 2;
inline constexpr WPARAM WMSZ_TOP = 3;
inline constexpr WPARAM WMSZ_TOPLEFT = 4;
inline constexpr WPARAM WMSZ_TOPRIGHT = 5;
inline constexpr WPARAM WMSZ_BOTTOM = 6;
inline constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
inline constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

// WM_ACTIVATE wParam.
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM WA_CLICKACTIVE = 2;

inline constexpr DWORD TME_HOVER = 0x00000001;
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_CANCEL = 0x80000000;

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;

// TME_LEAVE: WM_MOUSELEAVE once, when the cursor next leaves the client area
// of hwndTrack (to another window, or the window is hidden), not while that
// window has the capture; posted at once when the cursor is outside it now.
// TME_CANCEL ends the request. TME_HOVER is not supported (FALSE).
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);

// The active top-level window of the thread. Activation sends
// WM_ACTIVATE(WA_INACTIVE, new) to the old window, then
// WM_ACTIVATE(WA_ACTIVE, old) to the new one. A child activates its
// top-level window.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

// The injected key and button state, as input_testing.h has put it:
// bit 15 while down.
SHORT GetAsyncKeyState(int virtualKey);
