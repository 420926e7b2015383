/*
 * Implements the GDI fills, lines, shapes and blits on top of Canvas. Each function builds a
 * Canvas for its DC, fails if the DC or its arguments are bad, and succeeds without painting when
 * there is nothing to draw on. Shapes paint the brush first and the pen over it, both read from
 * the DC's state. Blits that need a source copy its pixels into a temporary surface with
 * sourcePixels, which settles their alpha, and then paintScaled maps that surface onto the
 * destination rectangle.
 */
#include "platform/gdi/draw/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/draw/canvas.h"
#include "platform/gdi/paint/paint.h"
#include "platform/gdi/surface/surface.h"
#include "platform/win32/base/last_error.h"

using namespace plat::gdi;

namespace {

struct PenInfo {
    bool draws = false;
    int width = 1;
    COLORREF color = 0;
};

// A missing pen and a PS_NULL pen both give draws = false, so callers test one flag. Width 0 is
// raised to 1, which also sends it down the pixel-exact path of drawSegment.
PenInfo penInfo(const DcState& s) {
    PenInfo p;
    const PenObject* pen = penOf(s.pen);
    if (pen == nullptr || pen->description().lopnStyle == PS_NULL) return p;
    p.draws = true;
    p.width = std::max(1, static_cast<int>(pen->description().lopnWidth.x));
    p.color = pen->description().lopnColor;
    return p;
}

// The pixels of a one-pixel line from a up to, not including, b.
void addLinePixels(cairo_t* cr, int x0, int y0, int x1, int y1) {
    // Integer Bresenham walk: err holds the balance between the two axes, and a step may move
    // along x, y or both. From (0, 0) to (3, 1), dx = 3, dy = -1 and err starts at 2; the pixels
    // are (0, 0), (1, 0) and (2, 1).
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // The test comes before the pixel is added, so the end point is left out and a line whose ends
    // coincide adds nothing.
    while (x0 != x1 || y0 != y1) {
        cairo_rectangle(cr, x0, y0, 1, 1);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// One-pixel lines are built from whole pixels because a cairo stroke would not follow GDI's rule
// for which pixels a line covers. Wider pens are stroked with round caps, so they reach past both
// end points by half the pen width.
void drawSegment(Canvas& c, const PenInfo& pen, POINT a, POINT b) {
    c.setColor(pen.color);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    if (pen.width == 1) {
        addLinePixels(cr, a.x, a.y, b.x, b.y);
        cairo_fill(cr);
        return;
    }
    cairo_set_line_width(cr, pen.width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Integer coordinates name pixel corners; the half moves the stroke's axis to the pixel
    // centres.
    cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
    cairo_line_to(cr, b.x + 0.5, b.y + 0.5);
    cairo_stroke(cr);
}

// Lets Rectangle and Ellipse take their corners in any order, so the widths and heights computed
// afterwards are never negative. FillRect and FrameRect do not use it: for them a reversed
// rectangle is empty.
void normalise(int& left, int& top, int& right, int& bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Canvas c(dc);
    LOGBRUSH lb;
    // An unknown brush fails here with 0, whereas a null brush passes, paints nothing and still
    // returns 1. setBrush alone could not tell the two apart, as it returns false for both.
    if (!c.valid() || rect == nullptr || !brushDescription(brush, lb)) return 0;
    if (c.drawable() && c.setBrush(brush)) c.fillBox(rect->left, rect->top, rect->right, rect->bottom);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Canvas c(dc);
    LOGBRUSH lb;
    if (!c.valid() || rect == nullptr || !brushDescription(brush, lb)) return 0;
    if (!c.drawable() || !c.setBrush(brush)) return 1;
    const RECT& r = *rect;
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    // Four strips one pixel thick lie inside the edges; for 0..10 they are rows 0 and 9 and
    // columns 0 and 9. They overlap at the corners, so the winding rule is needed: even-odd would
    // leave the corners unpainted.
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, 1);
    cairo_rectangle(cr, r.left, r.bottom - 1, r.right - r.left, 1);
    cairo_rectangle(cr, r.left, r.top, 1, r.bottom - r.top);
    cairo_rectangle(cr, r.right - 1, r.top, 1, r.bottom - r.top);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    return 1;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    Canvas c(dc);
    cairo_region_t* r = regionOf(region);
    LOGBRUSH lb;
    if (!c.valid() || r == nullptr || !brushDescription(brush, lb)) return FALSE;
    if (!c.drawable() || !c.setBrush(brush)) return TRUE;
    // Region coordinates are logical, as the DC maps them.
    cairo_new_path(c.cr());
    // The boxes are collected into one path and filled once, with the brush source already set.
    // The region still belongs to the caller and is not destroyed.
    for (int i = 0; i < cairo_region_num_rectangles(r); ++i) {
        cairo_rectangle_int_t box;
        cairo_region_get_rectangle(r, i, &box);
        cairo_rectangle(c.cr(), box.x, box.y, box.width, box.height);
    }
    cairo_fill(c.cr());
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    Canvas c(dc);
    if (!c.valid()) return FALSE;
    // The start point is copied before MoveToEx replaces it at the end. The position moves even
    // when nothing is drawn, for instance with a null pen or an empty clip, so that a chain of
    // LineTo calls stays in step.
    const POINT from = c.state().position;
    const PenInfo pen = penInfo(c.state());
    if (c.drawable() && pen.draws) drawSegment(c, pen, from, {x, y});
    return MoveToEx(dc, x, y, nullptr);
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    Canvas c(dc);
    if (!c.valid() || points == nullptr || count < 2) return FALSE;
    const PenInfo pen = penInfo(c.state());
    if (!c.drawable() || !pen.draws) return TRUE;
    // With a one-pixel pen each segment omits its end, which the next segment paints as its start;
    // the last point of the whole polyline stays unpainted.
    for (int i = 1; i < count; ++i) drawSegment(c, pen, points[i - 1], points[i]);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Canvas c(dc);
    if (!c.valid()) return FALSE;
    if (!c.drawable()) return TRUE;
    normalise(left, top, right, bottom);
    const PenInfo pen = penInfo(c.state());
    // Without a pen the brush covers one pixel less to the right and bottom.
    const int inset = pen.draws ? pen.width : 0;
    // A null brush skips only the interior; the outline below is drawn either way.
    if (c.setBrush(c.state().brush)) {
        if (pen.draws) {
            c.fillBox(left + inset, top + inset, right - inset, bottom - inset);
        } else {
            c.fillBox(left, top, right - 1, bottom - 1);
        }
    }
    if (pen.draws) {
        c.setColor(pen.color);
        cairo_t* cr = c.cr();
        cairo_new_path(cr);
        // Even-odd turns the two nested rectangles into a frame. For 0..10 with a pen of 2, the
        // outer box is 10 x 10 and the hole 6 x 6 at (2, 2), exactly the box the brush filled.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        // When the pen leaves no room for a hole the frame becomes solid: a 3 x 3 box with a pen
        // of 2 fails 3 > 4, and the inner rectangle would have had a negative size.
        if (right - left > 2 * inset && bottom - top > 2 * inset)
            cairo_rectangle(cr, left + inset, top + inset, right - left - 2 * inset, bottom - top - 2 * inset);
        cairo_fill(cr);
    }
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    Canvas c(dc);
    if (!c.valid()) return FALSE;
    if (!c.drawable()) return TRUE;
    normalise(left, top, right, bottom);
    if (right - left < 1 || bottom - top < 1) return TRUE;
    cairo_t* cr = c.cr();
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    // Builds the path as a scaled unit circle. The restore drops the scale but keeps the path, so
    // a later stroke has an even width instead of one stretched with the ellipse. The floor of
    // 0.01 keeps the scale from reaching zero, which cairo rejects as an invalid matrix.
    auto ellipse = [&](double inset) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, std::max(rx - inset, 0.01), std::max(ry - inset, 0.01));
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    const PenInfo pen = penInfo(c.state());
    if (c.setBrush(c.state().brush)) {
        ellipse(0);
        cairo_fill(cr);
    }
    if (pen.draws) {
        c.setColor(pen.color);
        // A stroke straddles its path, so the path moves in by half the pen to keep the outline in
        // the box: with radius 5 and pen 2 the path has radius 4 and the stroke covers 3 to 5.
        ellipse(pen.width / 2.0);
        cairo_set_line_width(cr, pen.width);
        cairo_stroke(cr);
    }
    return TRUE;
}

// ---- Blits ------------------------------------------------------------------------

namespace {

// Whether a blit honours the alpha stored in the source or forces its pixels to full alpha.
// Keeping it has an effect only if the source surface has an alpha channel.
enum class SourceAlpha { opaque, keep };

// The source rectangle (logical coordinates of the source DC) as a new
// ARGB32 surface; pixels outside the source are black. With a key colour,
// pixels of that colour become transparent.
SurfaceRef sourcePixels(HDC src, int sx, int sy, int width, int height, SourceAlpha alpha, const COLORREF* key) {
    DcDevice device;
    if (!dcDevice(src, device)) return {};
    // dcDevice hands over a clip region that must be released here; the source's clip does not
    // limit what is read.
    cairo_region_destroy(device.clip);
    SurfaceRef out = createSurface(width, height, true);
    if (!out || device.surface == nullptr) return out;
    cairo_surface_t* s = device.surface;
    // The pixels are read straight from memory, so pending cairo drawing must reach it first.
    // Copying into a separate surface also lets a DC be blitted onto itself with overlapping
    // rectangles.
    cairo_surface_flush(s);
    const bool sourceAlpha = surfaceHasAlpha(s) && alpha == SourceAlpha::keep;
    const int sw = surfaceWidth(s), sh = surfaceHeight(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    cairo_surface_flush(out.get());
    unsigned char* outData = cairo_image_surface_get_data(out.get());
    const int outStride = cairo_image_surface_get_stride(out.get());
    std::uint32_t keyRgb = 0;
    // Brings the key into the byte order of the pixel words: COLORREF 0x0000FF, red, becomes
    // 0xFF0000.
    if (key != nullptr) keyRgb = ((*key & 0xFF) << 16) | (*key & 0xFF00) | ((*key >> 16) & 0xFF);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(outData + static_cast<std::ptrdiff_t>(y) * outStride);
        const int py = sy + y + device.dy;
        for (int x = 0; x < width; ++x) {
            const int px = sx + x + device.dx;
            std::uint32_t word = 0xFF000000u;
            if (px >= 0 && py >= 0 && px < sw && py < sh) {
                word = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(py) * stride)[px];
                if (!sourceAlpha) word |= 0xFF000000u;
            }
            // Only the colour bits are compared. A match becomes a zero word, fully transparent;
            // others are made opaque. Pixels outside the source are black by now, so a black key
            // makes them transparent too.
            if (key != nullptr) word = (word & 0xFFFFFF) == keyRgb ? 0u : (word | 0xFF000000u);
            row[x] = word;
        }
    }
    // Tells cairo that the memory was changed behind its back, before the surface is used as a
    // source.
    cairo_surface_mark_dirty(out.get());
    return out;
}

// Paints a source surface scaled into the destination rectangle.
void paintScaled(Canvas& c, cairo_surface_t* pixels, int x, int y, int width, int height, int sw, int sh,
                 cairo_filter_t filter, cairo_operator_t op, double alpha) {
    cairo_t* cr = c.cr();
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pixels);
    cairo_matrix_t m;
    // A pattern matrix maps destination to source, hence sw / width, and the translation applies
    // before the scale. With x = 100, width = 50 and sw = 10, the point 100 maps to 0 and 150 maps
    // to 10.
    cairo_matrix_init_scale(&m, static_cast<double>(sw) / width, static_cast<double>(sh) / height);
    cairo_matrix_translate(&m, -x, -y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, filter);
    // Padding repeats the edge pixels, so a bilinear filter does not mix transparency into the
    // borders. It also makes the pattern endless, so the clip below is what confines the paint to
    // the rectangle.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_save(cr);
    cairo_set_operator(cr, op);
    cairo_set_source(cr, pattern);
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    if (alpha >= 1.0) {
        cairo_paint(cr);
    } else {
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

// Positive sizes keep the scale in paintScaled free of division by zero; negative sizes, which
// would mean mirroring, are refused.
bool blitArgsValid(int width, int height, int sw, int sh) { return width > 0 && height > 0 && sw > 0 && sh > 0; }

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
    Canvas c(dst);
    if (!c.valid()) return FALSE;
    // An empty rectangle succeeds before the raster operation or the source is looked at.
    if (width <= 0 || height <= 0) return TRUE;
    switch (rop) {
        case BLACKNESS:
        case WHITENESS:
            if (c.drawable()) {
                c.setColor(rop == BLACKNESS ? 0x000000 : 0xFFFFFF);
                c.fillBox(x, y, x + width, y + height);
            }
            return TRUE;
        case PATCOPY:
            if (c.drawable() && c.setBrush(c.state().brush)) c.fillBox(x, y, x + width, y + height);
            return TRUE;
        case SRCCOPY: break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    // Checked only now because the fills above need no source, so src may be null for them.
    if (dcState(src) == nullptr) return FALSE;
    if (!c.drawable()) return TRUE;
    SurfaceRef pixels = sourcePixels(src, sx, sy, width, height, SourceAlpha::opaque, nullptr);
    if (!pixels) return FALSE;
    // Equal sizes give a scale of 1, and the SOURCE operator replaces the destination pixels
    // instead of blending.
    paintScaled(c, pixels.get(), x, y, width, height, width, height, CAIRO_FILTER_NEAREST, CAIRO_OPERATOR_SOURCE, 1);
    return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    Canvas c(dst);
    if (!c.valid() || dcState(src) == nullptr || rop != SRCCOPY || !blitArgsValid(width, height, sw, sh)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!c.drawable()) return TRUE;
    SurfaceRef pixels = sourcePixels(src, sx, sy, sw, sh, SourceAlpha::opaque, nullptr);
    if (!pixels) return FALSE;
    const cairo_filter_t filter = c.state().stretchMode == HALFTONE ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST;
    paintScaled(c, pixels.get(), x, y, width, height, sw, sh, filter, CAIRO_OPERATOR_SOURCE, 1);
    return TRUE;
}

BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                    UINT keyColor) {
    Canvas c(dst);
    if (!c.valid() || dcState(src) == nullptr || !blitArgsValid(width, height, sw, sh)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!c.drawable()) return TRUE;
    const COLORREF key = keyColor & 0xFFFFFF;
    SurfaceRef pixels = sourcePixels(src, sx, sy, sw, sh, SourceAlpha::opaque, &key);
    if (!pixels) return FALSE;
    // OVER leaves the destination visible where the key made pixels transparent. Nearest neighbour
    // keeps each pixel either fully opaque or fully transparent, with no blended fringe at the
    // key's edges.
    paintScaled(c, pixels.get(), x, y, width, height, sw, sh, CAIRO_FILTER_NEAREST, CAIRO_OPERATOR_OVER, 1);
    return TRUE;
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend) {
    Canvas c(dst);
    if (!c.valid() || dcState(src) == nullptr || !blitArgsValid(width, height, sw, sh) ||
        blend.BlendOp != AC_SRC_OVER) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!c.drawable()) return TRUE;
    const SourceAlpha alpha = (blend.AlphaFormat & AC_SRC_ALPHA) ? SourceAlpha::keep : SourceAlpha::opaque;
    SurfaceRef pixels = sourcePixels(src, sx, sy, sw, sh, alpha, nullptr);
    if (!pixels) return FALSE;
    // The constant alpha scales whatever alpha the pixels carry: 255 gives 1.0 and a plain paint,
    // 128 about 0.5, and 0 leaves the destination unchanged.
    paintScaled(c, pixels.get(), x, y, width, height, sw, sh, CAIRO_FILTER_NEAREST, CAIRO_OPERATOR_OVER,
                blend.SourceConstantAlpha / 255.0);
    return TRUE;
}
