#include "platform/win32/ui/paint.h"

#include <algorithm>

#include "platform/win32/base/last_error.h"
#include "platform/win32/ui/geometry.h"
#include "platform/win32/ui/messages.h"
#include "platform/win32/ui/update_region.h"
#include "platform/win32/ui/window.h"
#include "platform/win32/ui/window_record.h"

namespace plat::win32::detail {
namespace {

LRESULT send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return callProcedure(hwnd, message, wParam, lParam, Delivery::sent);
}

cairo_rectangle_int_t boxAt(POINT origin, const RECT& r) {
    return {origin.x, origin.y, std::max(0, static_cast<int>(r.right - r.left)), std::max(0, static_cast<int>(r.bottom - r.top))};
}

// Window rectangle of a child on the surface.
cairo_rectangle_int_t windowBox(const Window& w) { return boxAt(windowOnSurface(w), w.rect); }
cairo_rectangle_int_t clientBox(const Window& w) { return boxAt(clientOnSurface(w), w.client); }

enum class Children { byStyle, all, none };

// Pixels of the surface a window may draw on: its client area (or window
// area) inside its ancestors' client areas, without the siblings above it
// with WS_CLIPSIBLINGS and, unless keepChildren, its children with
// WS_CLIPCHILDREN. forceSiblings and forceChildren clip as those styles do
// whatever the window's own style.
cairo_region_t* visibleRegion(const WindowPtr& w, bool windowArea, bool keepChildren = false, bool forceSiblings = false,
                              bool forceChildren = false) {
    if (!IsWindowVisible(w->handle)) return cairo_region_create();
    cairo_rectangle_int_t own = windowArea ? windowBox(*w) : clientBox(*w);
    cairo_region_t* region = cairo_region_create_rectangle(&own);
    WindowPtr cur = w;
    while (isChildWindow(*cur)) {
        WindowPtr parent = findWindow(cur->parent);
        if (parent == nullptr) break;
        cairo_rectangle_int_t pc = clientBox(*parent);
        cairo_region_intersect_rectangle(region, &pc);
        if ((cur->style & WS_CLIPSIBLINGS) || (forceSiblings && cur == w)) {
            for (HWND s : parent->children) {
                if (s == cur->handle) break;
                WindowPtr sib = findWindow(s);
                if (sib == nullptr || !(sib->style & WS_VISIBLE)) continue;
                cairo_rectangle_int_t sb = windowBox(*sib);
                cairo_region_subtract_rectangle(region, &sb);
            }
        }
        cur = parent;
    }
    if (cur->surface) {
        cairo_rectangle_int_t all{0, 0, plat::gdi::surfaceWidth(cur->surface.get()),
                                  plat::gdi::surfaceHeight(cur->surface.get())};
        cairo_region_intersect_rectangle(region, &all);
    }
    if (((w->style & WS_CLIPCHILDREN) || forceChildren) && !keepChildren) {
        for (HWND c : w->children) {
            WindowPtr child = findWindow(c);
            if (child == nullptr || !(child->style & WS_VISIBLE)) continue;
            cairo_rectangle_int_t cb = windowBox(*child);
            cairo_region_subtract_rectangle(region, &cb);
        }
    }
    return region;
}

void invalidateIn(const WindowPtr& w, const cairo_region_t* region, bool erase, bool frame, Children children) {
    cairo_rectangle_int_t client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    cairo_region_t* added = cairo_region_create_rectangle(&client);
    if (region != nullptr) cairo_region_intersect(added, region);
    if (!cairo_region_is_empty(added)) {
        cairo_region_union(w->update.region, added);
        if (erase) w->update.erase = true;
    }
    if (frame) w->update.frame = true;
    const bool reach = children == Children::all || (children == Children::byStyle && !(w->style & WS_CLIPCHILDREN));
    if (reach && !cairo_region_is_empty(added)) {
        for (HWND c : w->children) {
            WindowPtr child = findWindow(c);
            if (child == nullptr || !(child->style & WS_VISIBLE)) continue;
            cairo_region_t* part = cairo_region_copy(added);
            cairo_rectangle_int_t cr{child->rect.left, child->rect.top, child->rect.right - child->rect.left,
                                     child->rect.bottom - child->rect.top};
            cairo_region_intersect_rectangle(part, &cr);
            if (!cairo_region_is_empty(part)) {
                cairo_region_translate(part, -child->client.left, -child->client.top);
                // The parent's painting covers the child's frame too, and
                // whatever the child painted onto the parent from WM_NCPAINT.
                invalidateIn(child, part, erase, true, children == Children::all ? Children::all : Children::byStyle);
            }
            cairo_region_destroy(part);
        }
    }
    cairo_region_destroy(added);
}

class Surfaces final : public plat::gdi::WindowSurfaces {
public:
    bool target(HWND hwnd, DWORD flags, plat::gdi::DcTarget& out) override {
        const bool windowArea = (flags & DCX_WINDOW) != 0;
        WindowPtr w = findWindow(hwnd);
        if (w == nullptr) return false;
        WindowPtr top = topLevelOf(w);
        if (top == nullptr) return false;
        if (!top->surface) {
            top->surface = plat::gdi::createSurface(std::max(1, static_cast<int>(top->rect.right - top->rect.left)),
                                                    std::max(1, static_cast<int>(top->rect.bottom - top->rect.top)), false);
        }
        out.surface = top->surface;
        out.window = hwnd;
        out.origin = windowArea ? windowOnSurface(*w) : clientOnSurface(*w);
        WindowPtr parent = isChildWindow(*w) ? findWindow(w->parent) : nullptr;
        const bool parentClip = (flags & DCX_PARENTCLIP) || (w->windowClass->info.style & CS_PARENTDC);
        if (!windowArea && parent != nullptr && parentClip && IsWindowVisible(hwnd)) {
            out.visible = visibleRegion(parent, false, true);
        } else {
            out.visible = visibleRegion(w, windowArea, false, (flags & DCX_CLIPSIBLINGS) != 0,
                                        (flags & DCX_CLIPCHILDREN) != 0);
        }
        return true;
    }
};

}  // namespace

void installWindowSurfaces() {
    static Surfaces surfaces;
    plat::gdi::setWindowSurfaces(&surfaces);
}

WindowPtr topLevelOf(const WindowPtr& w) {
    WindowPtr cur = w;
    while (cur != nullptr && isChildWindow(*cur)) cur = findWindow(cur->parent);
    return cur;
}

POINT windowOnSurface(const Window& w) {
    if (!isChildWindow(w)) return {0, 0};
    WindowPtr parent = findWindow(w.parent);
    POINT p = parent != nullptr ? clientOnSurface(*parent) : POINT{0, 0};
    return {p.x + w.rect.left, p.y + w.rect.top};
}

POINT clientOnSurface(const Window& w) {
    if (!isChildWindow(w)) return {w.client.left - w.rect.left, w.client.top - w.rect.top};
    WindowPtr parent = findWindow(w.parent);
    POINT p = parent != nullptr ? clientOnSurface(*parent) : POINT{0, 0};
    return {p.x + w.client.left, p.y + w.client.top};
}

void ensureSurface(Window& w) {
    if (isChildWindow(w)) {
        w.surface = plat::gdi::SurfaceRef();
        return;
    }
    if (!w.surface && !(w.style & WS_VISIBLE)) return;
    const int width = std::max(1, static_cast<int>(w.rect.right - w.rect.left));
    const int height = std::max(1, static_cast<int>(w.rect.bottom - w.rect.top));
    if (w.surface && plat::gdi::surfaceWidth(w.surface.get()) == width &&
        plat::gdi::surfaceHeight(w.surface.get()) == height)
        return;
    plat::gdi::SurfaceRef next = plat::gdi::createSurface(width, height, false);
    if (!next) return;
    if (w.surface) {
        cairo_t* cr = cairo_create(next.get());
        cairo_set_source_surface(cr, w.surface.get(), 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    w.surface = next;
}

bool mayPaint(const Window& w) {
    if (w.noRedraw || !(w.style & WS_VISIBLE)) return false;
    if (!isChildWindow(w)) return true;
    WindowPtr parent = findWindow(w.parent);
    return parent != nullptr && mayPaint(*parent);
}

void invalidate(HWND hwnd, const cairo_region_t* region, bool erase, bool frame) {
    WindowPtr w = findWindow(hwnd);
    if (w != nullptr) invalidateIn(w, region, erase, frame, Children::byStyle);
}

void invalidateParentArea(const Window& w, const RECT& r) {
    if (!isChildWindow(w)) return;
    WindowPtr parent = findWindow(w.parent);
    if (parent == nullptr) return;
    cairo_rectangle_int_t box{r.left, r.top, r.right - r.left, r.bottom - r.top};
    cairo_region_t* region = cairo_region_create_rectangle(&box);
    invalidateIn(parent, region, true, false, Children::byStyle);
    cairo_region_destroy(region);
}

void paintFrameNow(HWND hwnd) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr || !w->update.frame) return;
    w->update.frame = false;
    send(hwnd, WM_NCPAINT, 1, 0);
}

LRESULT defaultEraseBackground(HWND hwnd, HDC dc) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr || dc == nullptr) return 0;
    HBRUSH brush = w->windowClass->info.hbrBackground;
    if (brush == nullptr) return 0;
    RECT client;
    GetClientRect(hwnd, &client);
    return FillRect(dc, &client, brush) ? 1 : 0;
}

void defaultPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    if (BeginPaint(hwnd, &ps) != nullptr) EndPaint(hwnd, &ps);
}

LRESULT defaultNcPaint(HWND hwnd) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) return 0;
    const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    const POINT co = clientOnSurface(*w), wo = windowOnSurface(*w);
    const RECT inner{co.x - wo.x, co.y - wo.y, co.x - wo.x + (w->client.right - w->client.left),
                     co.y - wo.y + (w->client.bottom - w->client.top)};
    if (inner.left == 0 && inner.top == 0 && inner.right == width && inner.bottom == height) return 0;
    HDC dc = GetWindowDC(hwnd);
    if (dc == nullptr) return 0;
    HRGN frame = CreateRectRgn(0, 0, width, height);
    HRGN hole = CreateRectRgn(inner.left, inner.top, inner.right, inner.bottom);
    CombineRgn(frame, frame, hole, RGN_DIFF);
    auto sys = [](int index) { return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1)); };
    FillRgn(dc, frame, sys(COLOR_BTNFACE));
    DeleteObject(frame);
    DeleteObject(hole);
    if (w->style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) {
        RECT all{0, 0, width, height};
        FrameRect(dc, &all, sys(COLOR_WINDOWFRAME));
    }
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        const int top = inner.top - 23;
        RECT caption{inner.left, std::max(0, top), inner.right + ((w->style & WS_VSCROLL) ? 17 : 0), inner.top};
        FillRect(dc, &caption, sys(COLOR_ACTIVECAPTION));
        RECT textBox{caption.left + 4, caption.top, caption.right - 4, caption.bottom};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        HGDIOBJ old = SelectObject(dc, w->font != nullptr ? static_cast<HGDIOBJ>(w->font) : GetStockObject(DEFAULT_GUI_FONT));
        DrawTextW(dc, w->text.c_str(), static_cast<int>(w->text.size()), &textBox,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, old);
    }
    auto bar = [&](RECT r, bool vertical) {
        FillRect(dc, &r, sys(COLOR_SCROLLBAR));
        RECT first = vertical ? RECT{r.left, r.top, r.right, r.top + 17} : RECT{r.left, r.top, r.left + 17, r.bottom};
        RECT last = vertical ? RECT{r.left, r.bottom - 17, r.right, r.bottom} : RECT{r.right - 17, r.top, r.right, r.bottom};
        for (RECT* a : {&first, &last}) {
            FillRect(dc, a, sys(COLOR_BTNFACE));
            FrameRect(dc, a, sys(COLOR_BTNSHADOW));
        }
        // The thumb, along the bar as the scroll state places it.
        const int which = vertical ? 1 : 0;
        const ScrollGeometry g = scrollGeometry(*w, which);
        // From screen coordinates to the window DC's.
        RECT windowOnScreen{};
        GetWindowRect(hwnd, &windowOnScreen);
        const int shift = vertical ? windowOnScreen.top : windowOnScreen.left;
        RECT thumb = vertical ? RECT{r.left, g.thumb - shift, r.right, g.thumb - shift + g.thumbLength}
                              : RECT{g.thumb - shift, r.top, g.thumb - shift + g.thumbLength, r.bottom};
        if (!w->scroll[static_cast<std::size_t>(which)].disabled && g.thumbLength > 0) {
            FillRect(dc, &thumb, sys(COLOR_BTNFACE));
            FrameRect(dc, &thumb, sys(COLOR_BTNSHADOW));
        }
    };
    if (w->style & WS_VSCROLL) bar({inner.right, inner.top, inner.right + 17, inner.bottom}, true);
    if (w->style & WS_HSCROLL) bar({inner.left, inner.bottom, inner.right, inner.bottom + 17}, false);
    ReleaseDC(hwnd, dc);
    return 0;
}

}  // namespace plat::win32::detail

using namespace plat::win32::detail;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr || paint == nullptr) {
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    paintFrameNow(hwnd);
    if (!IsWindow(hwnd)) return nullptr;
    cairo_region_t* update = cairo_region_copy(w->update.region);
    const bool erase = w->update.erase;
    w->update.clear();
    plat::gdi::DcTarget target;
    installWindowSurfaces();
    HDC dc = nullptr;
    cairo_rectangle_int_t bounds;
    cairo_region_get_extents(update, &bounds);
    {
        // The DC's clip: the update region inside the visible region (all of
        // the parent's visible client area with CS_PARENTDC).
        HDC probe = GetDC(hwnd);
        plat::gdi::DcDevice device;
        if (probe != nullptr && plat::gdi::dcDevice(probe, device)) {
            target.surface = plat::gdi::SurfaceRef::share(device.surface);
            target.origin = device.origin;
            target.window = hwnd;
            target.visible = device.clip;
            const bool parentDc = (w->windowClass->info.style & CS_PARENTDC) && isChildWindow(*w);
            if (!parentDc) {
                cairo_region_t* area = cairo_region_copy(update);
                cairo_region_translate(area, device.origin.x, device.origin.y);
                cairo_region_intersect(target.visible, area);
                cairo_region_destroy(area);
            }
            dc = plat::gdi::createTargetDc(std::move(target));
        }
        if (probe != nullptr) ReleaseDC(hwnd, probe);
    }
    cairo_region_destroy(update);
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = bounds.width > 0 ? RECT{bounds.x, bounds.y, bounds.x + bounds.width, bounds.y + bounds.height}
                                      : RECT{0, 0, 0, 0};
    if (erase) {
        const LRESULT erased = dc != nullptr ? callProcedure(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0,
                                                             Delivery::sent)
                                             : 0;
        paint->fErase = erased == 0 ? TRUE : FALSE;
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint == nullptr || paint->hdc == nullptr) return FALSE;
    ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr) return FALSE;
    if (mayPaint(*w)) {
        paintFrameNow(hwnd);
        if (IsWindow(hwnd) && !w->update.empty()) callProcedure(hwnd, WM_PAINT, 0, 0, Delivery::sent);
    }
    if (!IsWindow(hwnd)) return TRUE;
    const std::vector<HWND> children = w->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (IsWindow(*it)) UpdateWindow(*it);
    return TRUE;
}

namespace {

// A rectangle or region as a new cairo region; null for the whole area.
cairo_region_t* areaOf(const RECT* rect, HRGN region) {
    if (cairo_region_t* r = plat::gdi::regionOf(region)) return cairo_region_copy(r);
    if (rect == nullptr) return nullptr;
    cairo_rectangle_int_t box{rect->left, rect->top, std::max(0, static_cast<int>(rect->right - rect->left)),
                              std::max(0, static_cast<int>(rect->bottom - rect->top))};
    return cairo_region_create_rectangle(&box);
}

}  // namespace

namespace {

// Erases what is to be erased now, the window and then its descendants; the
// update regions stay for WM_PAINT.
void eraseNow(HWND hwnd, bool children) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) return;
    if (mayPaint(*w) && w->update.erase && !w->update.empty()) {
        w->update.erase = false;
        HDC dc = GetDC(hwnd);
        if (dc != nullptr) {
            HRGN clip = plat::gdi::createRegionFrom(w->update.region);
            SelectClipRgn(dc, clip);
            DeleteObject(clip);
            callProcedure(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0, Delivery::sent);
            ReleaseDC(hwnd, dc);
        }
    }
    if (!children || !IsWindow(hwnd)) return;
    const std::vector<HWND> list = w->children;
    for (auto it = list.rbegin(); it != list.rend(); ++it) eraseNow(*it, true);
}

}  // namespace

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr) return FALSE;
    cairo_region_t* area = areaOf(rect, region);
    if (flags & RDW_INVALIDATE) {
        const Children children = (flags & RDW_ALLCHILDREN) ? Children::all
                                  : (flags & RDW_NOCHILDREN) ? Children::none
                                                             : Children::byStyle;
        invalidateIn(w, area, (flags & RDW_ERASE) && !(flags & RDW_NOERASE), (flags & RDW_FRAME) != 0, children);
    } else if (flags & RDW_VALIDATE) {
        if (area == nullptr) {
            w->update.clear();
        } else {
            cairo_region_subtract(w->update.region, area);
            if (w->update.empty()) w->update.clear();
        }
        if (flags & RDW_NOFRAME) w->update.frame = false;
    }
    if (flags & RDW_INTERNALPAINT) {
        w->update.internal = true;
    } else if (flags & RDW_NOINTERNALPAINT) {
        w->update.internal = false;
    }
    if (area != nullptr) cairo_region_destroy(area);
    if (flags & RDW_UPDATENOW) {
        UpdateWindow(hwnd);
    } else if (flags & RDW_ERASENOW) {
        eraseNow(hwnd, !(flags & RDW_NOCHILDREN));
    }
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0u));
}

BOOL ValidateRgn(HWND hwnd, HRGN region) { return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE); }

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL) {
    WindowPtr w = findOwnWindow(hwnd);
    auto* out = plat::gdi::objectAs<plat::gdi::RegionObject>(region, OBJ_REGION);
    if (w == nullptr || out == nullptr) return RGN_ERROR;
    out->replace(cairo_region_copy(w->update.region));
    return plat::gdi::regionKind(w->update.region);
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect, HRGN updateRegion,
                   LPRECT updateRect, UINT flags) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr) return RGN_ERROR;
    cairo_rectangle_int_t client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    cairo_region_t* area = cairo_region_create_rectangle(&client);
    if (scrollRect != nullptr) {
        cairo_rectangle_int_t box{scrollRect->left, scrollRect->top, scrollRect->right - scrollRect->left,
                                  scrollRect->bottom - scrollRect->top};
        cairo_region_intersect_rectangle(area, &box);
    }
    if (clipRect != nullptr) {
        cairo_rectangle_int_t box{clipRect->left, clipRect->top, clipRect->right - clipRect->left,
                                  clipRect->bottom - clipRect->top};
        cairo_region_intersect_rectangle(area, &box);
    }
    // The pixels that can move: the area as far as it is visible (children
    // included, they move with it).
    const POINT origin = clientOnSurface(*w);
    cairo_region_t* visible = visibleRegion(w, false, true);
    cairo_region_translate(visible, -origin.x, -origin.y);
    cairo_region_t* source = cairo_region_copy(area);
    cairo_region_intersect(source, visible);
    cairo_region_t* landed = cairo_region_copy(source);
    cairo_region_translate(landed, dx, dy);
    cairo_region_intersect(landed, source);
    WindowPtr top = topLevelOf(w);
    if (top != nullptr && top->surface && !cairo_region_is_empty(landed)) {
        plat::gdi::SurfaceRef copy = plat::gdi::copySurface(top->surface.get());
        if (copy) {
            cairo_t* cr = cairo_create(top->surface.get());
            for (int i = 0; i < cairo_region_num_rectangles(landed); ++i) {
                cairo_rectangle_int_t r;
                cairo_region_get_rectangle(landed, i, &r);
                cairo_rectangle(cr, r.x + origin.x, r.y + origin.y, r.width, r.height);
            }
            cairo_clip(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, copy.get(), dx, dy);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_flush(top->surface.get());
        }
    }
    // What the window still had to paint moves with its pixels.
    cairo_region_t* pending = cairo_region_copy(w->update.region);
    cairo_region_translate(pending, dx, dy);
    cairo_region_intersect(pending, area);
    cairo_region_subtract(w->update.region, area);
    cairo_region_union(w->update.region, pending);
    cairo_region_destroy(pending);
    cairo_region_t* uncovered = cairo_region_copy(area);
    cairo_region_subtract(uncovered, landed);
    const int kind = plat::gdi::regionKind(uncovered);
    if (auto* out = plat::gdi::objectAs<plat::gdi::RegionObject>(updateRegion, OBJ_REGION))
        out->replace(cairo_region_copy(uncovered));
    if (updateRect != nullptr) {
        cairo_rectangle_int_t b;
        cairo_region_get_extents(uncovered, &b);
        *updateRect = cairo_region_is_empty(uncovered) ? RECT{0, 0, 0, 0} : RECT{b.x, b.y, b.x + b.width, b.y + b.height};
    }
    if (flags & SW_SCROLLCHILDREN) {
        const std::vector<HWND> children = w->children;
        for (HWND c : children) {
            WindowPtr child = findWindow(c);
            if (child == nullptr) continue;
            SetWindowPos(c, nullptr, child->rect.left + dx, child->rect.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    }
    if (flags & SW_INVALIDATE) invalidateIn(w, uncovered, (flags & SW_ERASE) != 0, false, Children::byStyle);
    cairo_region_destroy(uncovered);
    cairo_region_destroy(landed);
    cairo_region_destroy(source);
    cairo_region_destroy(visible);
    cairo_region_destroy(area);
    return kind;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clipRect) {
    const UINT flags = SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN;
    return ScrollWindowEx(hwnd, dx, dy, rect, clipRect, nullptr, nullptr, flags) != RGN_ERROR ? TRUE : FALSE;
}
