#pragma once
// Test support for the class library.

namespace plat::mfc::testing {

// Frees the calling thread's temporary CWnd and CMenu wrappers, so that
// tests start from none.
void resetTemporaries();

}  // namespace plat::mfc::testing
