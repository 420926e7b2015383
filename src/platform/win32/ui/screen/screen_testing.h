#pragma once
// The simulated screen for tests and tools: the visible top-level windows'
// surfaces composited onto a screen of the screen seam's size, bottom of the
// z-order first, over 0xFF404040; snapshots of single windows; PNG files.

#include <cstdint>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/win32/base/types.h"

namespace plat::win32::testing {

struct Screen {
    static inline constexpr std::uint32_t kBackground = 0xFF404040;
    // The screen now (RGB24).
    [[nodiscard]] static plat::gdi::SurfaceRef snapshotScreen();
    // A copy of the window's area of its top-level window's surface: the
    // whole window, or only its client area; empty for a window that is none
    // or has not been shown.
    [[nodiscard]] static plat::gdi::SurfaceRef snapshotWindow(HWND hwnd, bool withFrame);
    // Runs paint rounds (WM_NCPAINT and WM_PAINT, sent) until no window of
    // the thread has anything to paint; the number of paint messages sent.
    static int paintAll();
    [[nodiscard]] static bool writePng(cairo_surface_t* surface, const std::string& path);
    // 0xAARRGGBB (alpha 0xFF on surfaces without alpha); 0 outside.
    static std::uint32_t pixelAt(cairo_surface_t* surface, int x, int y);
};

}  // namespace plat::win32::testing
