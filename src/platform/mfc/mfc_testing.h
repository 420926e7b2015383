#pragma once
// Test support for the class library.

namespace plat::mfc::testing {

// Frees the calling thread's temporary CWnd, CMenu, CDC and GDI object
// wrappers, so that tests start from none.
void resetTemporaries();
// CWnd objects alive now, temporaries included.
int liveCWndCount();

}  // namespace plat::mfc::testing
