#pragma once
// Window painting in the classic model: each top-level window has one
// surface (frame included) that its children draw into, and what was drawn
// stays until it is drawn over. Update regions say what is to be painted;
// BeginPaint takes them, erases the background (WM_ERASEBKGND) and gives a
// DC clipped to them. Window DCs draw at the window's client origin (or its
// top-left corner, GetWindowDC) clipped to its visible region: its client
// area inside its ancestors' client areas, without the visible siblings
// above it with WS_CLIPSIBLINGS and its visible children with
// WS_CLIPCHILDREN. A window whose class has CS_PARENTDC gets, as clip, its
// parent's visible client area, so it can draw beside itself.

#include "platform/gdi/gdi.h"
#include "platform/win32/base/types.h"

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;  // the background still needs erasing
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
inline constexpr UINT RDW_NOFRAME = 0x0800;

inline constexpr UINT SW_SCROLLCHILDREN = 0x0001;
inline constexpr UINT SW_INVALIDATE = 0x0002;
inline constexpr UINT SW_ERASE = 0x0004;

// Sends WM_NCPAINT when the frame is due, takes the update region (the
// window is valid afterwards), sends WM_ERASEBKGND when it was invalidated
// with erase (fErase: the handler did not erase). rcPaint: the region's
// bounds. Null for a window that is none.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// WM_NCPAINT when the frame is due, then WM_PAINT when the update region is
// not empty, sent at once; then the same for the descendants, parents
// before children.
BOOL UpdateWindow(HWND hwnd);
// RDW_INVALIDATE adds the rectangle or region (client coordinates; both
// null: the whole client area) with RDW_ERASE and RDW_FRAME;
// RDW_ALLCHILDREN reaches the children even with WS_CLIPCHILDREN,
// RDW_NOCHILDREN never; RDW_VALIDATE removes it; RDW_INTERNALPAINT asks for
// one WM_PAINT even with nothing to paint (RDW_NOINTERNALPAINT takes the
// request back); RDW_UPDATENOW paints at
// once as UpdateWindow does, RDW_ERASENOW only sends the WM_ERASEBKGND that
// is due (the update regions stay).
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRgn(HWND hwnd, HRGN region);
// The update region (client coordinates) into region; its kind.
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);

// Moves the pixels of the client area (or of scrollRect in it) by
// (dx, dy) and, with SW_SCROLLCHILDREN, every child window with them;
// the strip uncovered is invalidated with SW_INVALIDATE (erased with
// SW_ERASE) and given in updateRegion and updateRect. The kind of the
// uncovered region.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect, HRGN updateRegion,
                   LPRECT updateRect, UINT flags);
// ScrollWindowEx invalidating and erasing the strip; the children always
// move.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clipRect);
