#pragma once
// Update regions: the part of a window's client area that needs painting.
// While a visible window's region is not empty (and it did not turn redraw
// off with WM_SETREDRAW), its thread's queue produces WM_PAINT for it, after
// WM_NCPAINT when its frame is due; DefWindowProcW paints (BeginPaint,
// EndPaint) on WM_PAINT.

#include "platform/win32/base/types.h"

// Adds rect (client coordinates, null: the whole client area), clipped to
// the client area; erase marks the region for background erasing. Without
// WS_CLIPCHILDREN the visible children under it are invalidated too, their
// frames included.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Removes rect (null: everything) from the region.
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// The bounds of the region into rect (may be null); TRUE when it is not
// empty. erase is accepted and ignored: the background is erased when the
// window paints.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
