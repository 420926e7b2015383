/*
 * Reads pictures of the windows back from their surfaces and drives painting without a message
 * loop. Only top-level windows own a surface, so a child's picture is cut out of the surface of
 * its top-level window. Snapshots show what has been drawn so far and paint nothing themselves:
 * call paintAll first when updates are pending.
 */
#include "platform/win32/ui/screen/screen_testing.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "platform/win32/ui.h"
#include "platform/win32/ui/window_record.h"

namespace plat::win32::testing {

using namespace plat::win32::detail;

plat::gdi::SurfaceRef Screen::snapshotScreen() {
    const SIZE size = screenSize();
    plat::gdi::SurfaceRef screen = plat::gdi::createSurface(size.cx, size.cy, false);
    if (!screen) return screen;
    cairo_t* cr = cairo_create(screen.get());
    cairo_set_source_rgb(cr, 0x40 / 255.0, 0x40 / 255.0, 0x40 / 255.0);
    cairo_paint(cr);
    std::vector<HWND> top = topLevelWindows();
    // The list is topmost first; walking it backwards lets upper windows cover lower ones.
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        WindowPtr w = findWindow(*it);
        if (w == nullptr || !(w->style & WS_VISIBLE) || !w->surface) continue;
        cairo_set_source_surface(cr, w->surface.get(), w->rect.left, w->rect.top);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(screen.get());
    return screen;
}

plat::gdi::SurfaceRef Screen::snapshotWindow(HWND hwnd, bool withFrame) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) return {};
    WindowPtr top = topLevelOf(w);
    if (top == nullptr || !top->surface) return {};
    // The position comes from the surface, the rectangle below gives only the size.
    const POINT at = withFrame ? windowOnSurface(*w) : clientOnSurface(*w);
    const RECT& r = withFrame ? w->rect : w->client;
    // A window with an empty client area still gives a surface, of 1 x 1.
    plat::gdi::SurfaceRef out = plat::gdi::createSurface(std::max(1, static_cast<int>(r.right - r.left)),
                                                         std::max(1, static_cast<int>(r.bottom - r.top)), false);
    if (!out) return out;
    cairo_t* cr = cairo_create(out.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Shifts the window's corner to (0, 0): with at = (8, 31), surface pixel (8, 31) lands on the
    // first pixel of the copy.
    cairo_set_source_surface(cr, top->surface.get(), -at.x, -at.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out.get());
    return out;
}

int Screen::paintAll() {
    int sent = 0;
    for (int round = 0; round < 1000; ++round) {
        bool any = false;
        MSG msg;
        // WM_PAINT is produced by the queue while a region is left (after
        // WM_NCPAINT for a frame that is due); posted messages stay queued.
        while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
            DispatchMessageW(&msg);
            any = true;
            ++sent;
        }
        // A handler may invalidate other windows, so only a round that finds nothing ends the
        // work.
        if (!any) break;
    }
    return sent;
}

bool Screen::writePng(cairo_surface_t* surface, const std::string& path) { return plat::gdi::writePng(surface, path); }

std::uint32_t Screen::pixelAt(cairo_surface_t* surface, int x, int y) { return plat::gdi::readPixel(surface, x, y); }

}  // namespace plat::win32::testing
