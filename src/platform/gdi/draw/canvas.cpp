/*
 * Opens a cairo context on a DC's surface for one drawing call and supplies the colour, brush and
 * box fills the drawing functions share. The constructor resolves the DC, clips, then shifts to
 * logical coordinates. Callers test valid() before state(), and drawable() before setting a source
 * or filling, since a live DC can still have no context.
 */
#include "platform/gdi/draw/canvas.h"

#include "platform/gdi/paint/paint.h"
#include "platform/gdi/surface/surface.h"

namespace plat::gdi {

Canvas::Canvas(HDC dc) {
    state_ = dcState(dc);
    if (state_ == nullptr || !dcDevice(dc, device_)) {
        state_ = nullptr;
        return;
    }
    if (device_.surface == nullptr || cairo_region_is_empty(device_.clip)) return;
    cr_ = cairo_create(device_.surface);
    // cairo_create reports failure through an error context, not null, so the status decides.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr_);
        cr_ = nullptr;
        return;
    }
    // Clip rectangles are device pixels, so they enter the path before the translation; after it
    // they would be shifted by dx, dy.
    for (int i = 0; i < cairo_region_num_rectangles(device_.clip); ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(device_.clip, i, &r);
        cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    }
    cairo_clip(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr_, device_.dx, device_.dy);
}

Canvas::~Canvas() {
    // The surface is only flushed, not destroyed; the clip region is owned here.
    if (cr_ != nullptr) {
        cairo_destroy(cr_);
        cairo_surface_flush(device_.surface);
    }
    if (device_.clip != nullptr) cairo_region_destroy(device_.clip);
}

void Canvas::setColor(COLORREF color) { cairo_set_source_rgb(cr_, red(color), green(color), blue(color)); }

bool gdiHatchSet(int style, int x, int y) {
    // The second modulo folds negatives into 0..7: x = -1 gives 7, so the pattern continues across
    // zero.
    const int px = ((x % 8) + 8) % 8, py = ((y % 8) + 8) % 8;
    const bool horizontal = py == 7, vertical = px == 7;
    const bool forward = ((px - py) % 8 + 8) % 8 == 0, backward = (px + py) % 8 == 7;
    switch (style) {
        case HS_HORIZONTAL: return horizontal;
        case HS_VERTICAL: return vertical;
        case HS_FDIAGONAL: return forward;
        case HS_BDIAGONAL: return backward;
        case HS_CROSS: return horizontal || vertical;
        case HS_DIAGCROSS: return forward || backward;
        default: return false;
    }
}

bool Canvas::setBrush(HBRUSH brush) {
    LOGBRUSH lb;
    if (!brushDescription(brush, lb) || lb.lbStyle == BS_NULL) return false;
    if (lb.lbStyle != BS_HATCHED) {
        setColor(lb.lbColor);
        return true;
    }
    SurfaceRef tile = createSurface(8, 8, true);
    if (!tile) return false;
    // COLORREF has red in the low byte, ARGB words in the third: 0x0000FF becomes 0xFFFF0000.
    const std::uint32_t fore = 0xFF000000u | ((lb.lbColor & 0xFF) << 16) | (lb.lbColor & 0xFF00) | ((lb.lbColor >> 16) & 0xFF);
    const COLORREF bk = state_->backgroundColor;
    const std::uint32_t back = state_->backgroundMode == OPAQUE
                                   ? 0xFF000000u | ((bk & 0xFF) << 16) | (bk & 0xFF00) | ((bk >> 16) & 0xFF)
                                   : 0u;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) writePixel(tile.get(), x, y, gdiHatchSet(static_cast<int>(lb.lbHatch), x, y) ? fore : back);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile.get());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // Pattern pixel (0, 0) sits at the brush origin in device pixels.
    cairo_matrix_t m;
    // Maps logical to tile coordinates: with dx 10, origin 8 and brush origin 1, logical x 0 reads
    // tile column 1.
    cairo_matrix_init_translate(&m, device_.dx - device_.origin.x - state_->brushOrigin.x,
                                device_.dy - device_.origin.y - state_->brushOrigin.y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr_, pattern);
    cairo_pattern_destroy(pattern);
    return true;
}

void Canvas::fillBox(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    cairo_new_path(cr_);
    cairo_rectangle(cr_, left, top, right - left, bottom - top);
    cairo_fill(cr_);
}

}  // namespace plat::gdi
