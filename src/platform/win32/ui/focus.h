#pragma once
// Keyboard focus and mouse capture, one of each per thread.

#include "platform/win32/base/types.h"

// WM_KILLFOCUS(new) to the old window, then WM_SETFOCUS(old) to the new
// one; returns the previous focus. Focusing a window activates its
// top-level window. A hidden or disabled window, or one of
// another thread, is refused (null, focus unchanged). Null drops the focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// While set, the thread's mouse input goes to the capture window. Changing
// or releasing it sends WM_CAPTURECHANGED (lParam the new capture window) to
// the window that loses it.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
