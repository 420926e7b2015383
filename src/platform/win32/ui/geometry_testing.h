#pragma once
// Test seam of the screen: its size, work area and resolution.

#include "platform/win32/base/types.h"

namespace plat::win32::testing {

// Puts a screen in place for the life of the object (by default 1920 x
// 1080 at 96 dpi, the work area the whole screen).
class ScopedScreen {
public:
    ScopedScreen(SIZE size, RECT workArea, int dpi);
    ~ScopedScreen();
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;

private:
    int dpi_;
    SIZE size_;
    RECT workArea_;
};

}  // namespace plat::win32::testing
