/*
 * Records which parts of windows need painting and picks the window to paint next. InvalidateRect
 * and ValidateRect grow and shrink a window's region, and nextPaintWindow searches the window tree
 * for one that has something due. Regions are changed through findOwnWindow, so only by the thread
 * that owns the window.
 */
#include "platform/win32/ui/update_region.h"

#include "platform/win32/base/last_error.h"
#include "platform/win32/ui/window.h"
#include "platform/win32/ui/window_record.h"

namespace plat::win32::detail {

UpdateRegion::UpdateRegion() : region(cairo_region_create()) {}

UpdateRegion::~UpdateRegion() { cairo_region_destroy(region); }

// Drops the flags along with the area, so a due frame or an internal paint request is cancelled
// too.
void UpdateRegion::clear() {
    cairo_region_destroy(region);
    region = cairo_region_create();
    erase = false;
    frame = false;
    internal = false;
}

namespace {

// Right and bottom are exclusive: {10, 20, 30, 50} is a box of 20 x 30 at (10, 20).
cairo_rectangle_int_t boxOf(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// The window, then its descendants, children from the bottom of the z-order
// up: the first one of this thread that is visible and has a region.
HWND firstToPaint(HWND hwnd, DWORD thread, HWND filter) {
    WindowPtr w = findWindow(hwnd);
    // A hidden window, or one with redraw off, ends the search for its whole subtree.
    if (w == nullptr || !(w->style & WS_VISIBLE) || w->noRedraw) return nullptr;
    // A due frame or internal request counts even when the region is empty. The filter limits
    // which window is returned, not the descent, so a filtered child is still reached through its
    // parents.
    if (w->thread == thread && (!w->update.empty() || w->update.frame || w->update.internal) && (filter == nullptr || filter == hwnd))
        return hwnd;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (HWND found = firstToPaint(*it, thread, filter)) return found;
    return nullptr;
}

}  // namespace

HWND nextPaintWindow(HWND filter) {
    DWORD thread = GetCurrentThreadId();
    std::vector<HWND> top = topLevelWindows();
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        if (HWND found = firstToPaint(*it, thread, filter)) return found;
    return nullptr;
}

}  // namespace plat::win32::detail

using namespace plat::win32::detail;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (rect == nullptr) {
        invalidate(hwnd, nullptr, erase != FALSE, false);
        return TRUE;
    }
    cairo_rectangle_int_t box = boxOf(*rect);
    // An empty or inverted rectangle must become an empty region, since a null one would
    // invalidate the whole client area.
    if (box.width <= 0 || box.height <= 0) box = {0, 0, 0, 0};
    cairo_region_t* added = cairo_region_create_rectangle(&box);
    invalidate(hwnd, added, erase != FALSE, false);
    cairo_region_destroy(added);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (rect == nullptr) {
        w->update.clear();
        return TRUE;
    }
    cairo_rectangle_int_t box = boxOf(*rect);
    if (box.width > 0 && box.height > 0) cairo_region_subtract_rectangle(w->update.region, &box);
    // Once the last piece is gone, a leftover erase or frame flag must not keep the window due.
    if (w->update.empty()) w->update.clear();
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    cairo_rectangle_int_t box{};
    cairo_region_get_extents(w->update.region, &box);
    if (rect != nullptr) {
        *rect = w->update.empty() ? RECT{0, 0, 0, 0} : RECT{box.x, box.y, box.x + box.width, box.y + box.height};
    }
    return w->update.empty() ? FALSE : TRUE;
}
