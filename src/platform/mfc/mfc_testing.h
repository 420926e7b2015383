#pragma once
// Test support for the class library.

#include "platform/win32/base/types.h"

namespace plat::mfc::testing {

// Frees the calling thread's temporary CWnd, CMenu, CDC and GDI object
// wrappers, so that tests start from none.
void resetTemporaries();
// CWnd objects alive now, temporaries included.
int liveCWndCount();

// The tooltip filter's current tool: the hit (-1 for none), its owner and id.
struct ToolTipHit {
    INT_PTR hit;
    HWND owner;
    UINT_PTR id;
};
ToolTipHit lastToolTipHit();

}  // namespace plat::mfc::testing
