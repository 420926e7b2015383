#pragma once
// The standard scroll bars of a window. The layer keeps their range, page
// and position and reports presses as WM_VSCROLL / WM_HSCROLL; it never
// moves the position itself: the window does.

#include "platform/win32/base/types.h"

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = 0x0017;

inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;

// WM_VSCROLL / WM_HSCROLL codes (LOWORD(wParam)).
inline constexpr WORD SB_LINEUP = 0;
inline constexpr WORD SB_LINEDOWN = 1;
inline constexpr WORD SB_PAGEUP = 2;
inline constexpr WORD SB_PAGEDOWN = 3;
inline constexpr WORD SB_THUMBPOSITION = 4;
inline constexpr WORD SB_THUMBTRACK = 5;
inline constexpr WORD SB_ENDSCROLL = 8;

inline constexpr UINT ESB_ENABLE_BOTH = 0;
inline constexpr UINT ESB_DISABLE_BOTH = 3;

// Stores the fields fMask names; the page is clamped to the range's size,
// the position to [min, max - max(page - 1, 0)]. The bar shows (the window
// gains WS_VSCROLL / WS_HSCROLL and its client area shrinks by 17 px) when
// the range is larger than the page, and hides otherwise unless
// SIF_DISABLENOSCROLL, which keeps it shown and disabled. Redraw FALSE
// repaints nothing. The new position; 0 for a bad window or bar.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
// Clamped as SetScrollInfo; the previous position.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
// ESB_DISABLE_BOTH: presses on the bar do nothing.
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);
