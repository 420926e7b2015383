#pragma once
// Placing and showing windows: SetWindowPos and its flags, MoveWindow,
// ShowWindow, EnableWindow, re-parenting, hit tests on the tree, mapping
// points between windows, and the screen's metrics and work area.

#include "platform/win32/base/types.h"

inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_SHOWNA = 8;
// lParam of WM_SHOWWINDOW when an owner's change shows or hides the window.
inline constexpr LPARAM SW_PARENTCLOSING = 1;
inline constexpr LPARAM SW_PARENTOPENING = 3;

// ChildWindowFromPointEx.
inline constexpr UINT CWP_ALL = 0x0000;
inline constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
inline constexpr UINT CWP_SKIPDISABLED = 0x0002;
inline constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;

inline constexpr UINT SPI_GETWORKAREA = 0x0030;

// Sends WM_WINDOWPOSCHANGING (not with SWP_NOSENDCHANGING; the handler may
// change the WINDOWPOS), recomputes the client area (WM_NCCALCSIZE) when the
// size changes or with SWP_FRAMECHANGED, sends WM_NCPAINT at once with
// SWP_FRAMECHANGED (even when nothing moved), WM_WINDOWPOSCHANGED, then
// WM_MOVE and WM_SIZE when they changed. Unless SWP_NOREDRAW the parent's
// uncovered area and the whole moved or resized window are invalidated with
// erase. HWND_TOP puts the window on top of its siblings, HWND_BOTTOM at the
// bottom, a window after that window; HWND_TOPMOST and HWND_NOTOPMOST set
// and clear WS_EX_TOPMOST of a top-level window and put it on top.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// SetWindowPos with SWP_NOZORDER | SWP_NOACTIVATE (| SWP_NOREDRAW without
// repaint).
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// SW_HIDE hides, the other commands show. WM_SHOWWINDOW when the visibility
// changes; hiding the focus window or an ancestor of it drops the focus (to
// the owner for a top-level window). Showing a top-level window activates
// it, except with SW_SHOWNOACTIVATE and SW_SHOWNA; hiding the active one
// activates its owner. The owned windows that hid with a top-level window
// show again with it. The previous visibility.
BOOL ShowWindow(HWND hwnd, int command);
// WM_ENABLE when the state changes; disabling the focus window drops the
// focus. Whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
// Moves a child to another parent (null: the desktop, a top-level window),
// keeping its position in client coordinates; the old parent.
HWND SetParent(HWND hwnd, HWND newParent);

// Maps points from one window's client coordinates to another's (null: the
// screen); the offset as MAKELONG(dx, dy).
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// The deepest visible window under a screen point.
HWND WindowFromPoint(POINT point);
// The direct child under a client point, the window itself when no child is
// there, null outside its client area.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
HWND ChildWindowFromPoint(HWND parent, POINT point);
// Every descendant, depth first in z-order, until the procedure answers
// FALSE.
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);

// Sizes of the screen and of the non-client parts, scaled by dpi / 96.
int GetSystemMetrics(int index);
// SPI_GETWORKAREA into a RECT.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);
