/*
 * Draws shapes and images onto a cairo surface taken from an Image or an HDC. Rectangle, line,
 * polygon, ellipse, arc and pie calls build their outline in the shared scratch_ path and hand it
 * to fill or stroke; DrawPath and FillPath pass the caller's path. Both map the points through
 * world_, the origin and a half-pixel shift, then paint through paintShape, which applies brush,
 * compositing mode and clip. Images go through drawImage, without the half pixel. The clip is kept
 * in device pixels, so later transform changes leave it in place: applyClip sets a region on cr_,
 * while a mask is applied by each drawing.
 */
#include "platform/gdiplus/graphics/graphics.h"

#include "platform/gdi/dc/dc.h"
#include "platform/gdi/surface/surface.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace Gdiplus {

using plat::gdi::Affine;
using plat::gdi::SurfaceRef;

// A clip: every pixel (none), a set of whole pixels (region) or a pixel mask
// (A8, 0 or 255 per pixel, the size of the target).
struct Graphics::Clip {
    // The state is read in the order all, mask, region. When all is false one of the other two
    // holds the clip; a Clip with all false and neither of them set is how a failed build reaches
    // combineClip.
    bool all = true;
    // Owned: reset destroys it, so a region may sit in one Clip at a time. Code that takes it out
    // must null the field.
    cairo_region_t* region = nullptr;
    SurfaceRef mask;
    // Filled by combineClip through findMaskBounds once the mask has its final pixels. A Clip
    // fresh from clipOfPath still has zeros here.
    int maskBounds[4] = {0, 0, 0, 0};  // left, top, right, bottom of the set pixels

    Clip() = default;
    // The member initialisers run before this body, so the assignment's reset sees a null region
    // and not garbage.
    Clip(Clip&& other) noexcept { *this = std::move(other); }
    // Takes over the region pointer and nulls it in the source, otherwise both destructors would
    // destroy the same region. Declaring the moves also removes the implicit copy, which would
    // share the pointer in the same way.
    Clip& operator=(Clip&& other) noexcept {
        if (this != &other) {
            reset();
            all = other.all;
            region = other.region;
            other.region = nullptr;
            mask = std::move(other.mask);
            std::copy(other.maskBounds, other.maskBounds + 4, maskBounds);
            // Leaves the source as a valid "no clip", since its region and mask are gone.
            other.all = true;
        }
        return *this;
    }
    ~Clip() { reset(); }
    // Back to the default state; the move assignment calls it first so the region held until then
    // is not leaked.
    void reset() {
        if (region != nullptr) cairo_region_destroy(region);
        region = nullptr;
        mask = SurfaceRef();
        all = true;
    }
};

namespace {

// In cairo pixel 0 spans 0 to 1, so its centre lies at 0.5.
constexpr double kPixelCentre = 0.5;

// The other smoothing modes that SetSmoothingMode accepts draw with hard edges.
bool antialiased(SmoothingMode mode) { return mode == SmoothingModeHighQuality || mode == SmoothingModeAntiAlias; }

// The walk of a path into the current cairo path.
class CairoSink final : public plat::gdi::PathSink {
public:
    // Borrows the context without taking a reference, so the sink must not outlive it. bindPath
    // keeps it on the stack for a single walk.
    explicit CairoSink(cairo_t* cr) : cr_(cr) {}
    void moveTo(double x, double y) override { cairo_move_to(cr_, x, y); }
    void lineTo(double x, double y) override { cairo_line_to(cr_, x, y); }
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3) override {
        cairo_curve_to(cr_, x1, y1, x2, y2, x3, y3);
    }
    void close() override { cairo_close_path(cr_); }

private:
    cairo_t* cr_;
};

// The ends of the open figures of a path, with the direction each line
// leaves its end, for caps cairo cannot draw (different caps at the two
// ends of a line).
struct FigureEnd {
    double x, y, dx, dy;  // point and unit direction pointing outwards
};

// Finds the two ends of each open figure and the direction in which a cap has to stick out there.
// Closed figures and single points have no ends. A figure whose points all coincide gives no
// direction and so gets no cap.
void openEnds(const std::vector<plat::gdi::FlatFigure>& figures, std::vector<FigureEnd>& starts,
              std::vector<FigureEnd>& ends) {
    for (const auto& f : figures) {
        std::size_t n = f.xy.size() / 2;
        if (f.closed || n < 2) continue;
        // The direction runs from the inner point to the end point, which makes it point out of
        // the line. False means the two coincide, and the caller tries a point further in.
        auto dir = [&](std::size_t from, std::size_t to, FigureEnd& e) {
            double dx = f.xy[2 * to] - f.xy[2 * from], dy = f.xy[2 * to + 1] - f.xy[2 * from + 1];
            double len = std::hypot(dx, dy);
            if (len == 0) return false;
            e = {f.xy[2 * to], f.xy[2 * to + 1], dx / len, dy / len};
            return true;
        };
        FigureEnd e;
        // Skips repeated points at the start: for (0,0), (0,0), (10,0) the point at i = 1 has
        // length 0, and i = 2 gives the direction (-1, 0) at (0,0).
        for (std::size_t i = 1; i < n; ++i) {
            if (dir(i, 0, e)) {
                starts.push_back(e);
                break;
            }
        }
        // The test decrements i before the body runs, so the first index used is n - 2 and the
        // last is 0; with an unsigned index a plain "i >= 0" would not end. For (0,0), (0,0),
        // (10,0) it starts at i = 1 and gives (1, 0) at (10,0).
        for (std::size_t i = n - 1; i-- > 0;) {
            if (dir(i, n - 1, e)) {
                ends.push_back(e);
                break;
            }
        }
    }
}

// Adds the cap's outline to the current path and leaves the filling to the caller. The normal (nx,
// ny) is the outward direction turned by 90 degrees, so plus and minus halfWidth along it are the
// two corners of the line's flat end. With the end at (10,0), direction (1,0) and halfWidth 3, the
// triangle is (10,3), (13,0), (10,-3).
void addCap(cairo_t* cr, const FigureEnd& e, LineCap cap, double halfWidth) {
    double nx = -e.dy, ny = e.dx;
    switch (cap) {
    case LineCapSquare:
        cairo_move_to(cr, e.x + nx * halfWidth, e.y + ny * halfWidth);
        cairo_line_to(cr, e.x + nx * halfWidth + e.dx * halfWidth, e.y + ny * halfWidth + e.dy * halfWidth);
        cairo_line_to(cr, e.x - nx * halfWidth + e.dx * halfWidth, e.y - ny * halfWidth + e.dy * halfWidth);
        cairo_line_to(cr, e.x - nx * halfWidth, e.y - ny * halfWidth);
        cairo_close_path(cr);
        break;
    case LineCapRound:
        // Without a new sub-path cairo_arc would draw a line from the current point, left by the
        // cap before, to the start of the circle.
        cairo_new_sub_path(cr);
        // A whole circle is enough: its inner half lies over the line's end, and paintShape counts
        // the overlap once.
        cairo_arc(cr, e.x, e.y, halfWidth, 0, 2 * M_PI);
        cairo_close_path(cr);
        break;
    case LineCapTriangle:
        cairo_move_to(cr, e.x + nx * halfWidth, e.y + ny * halfWidth);
        cairo_line_to(cr, e.x + e.dx * halfWidth, e.y + e.dy * halfWidth);
        cairo_line_to(cr, e.x - nx * halfWidth, e.y - ny * halfWidth);
        cairo_close_path(cr);
        break;
    case LineCapFlat: break;
    }
}

// Triangle has no cairo counterpart and would fall to butt here. stroke keeps it away by drawing
// triangle caps through addCap.
cairo_line_cap_t cairoCap(LineCap cap) {
    switch (cap) {
    case LineCapSquare: return CAIRO_LINE_CAP_SQUARE;
    case LineCapRound: return CAIRO_LINE_CAP_ROUND;
    default: return CAIRO_LINE_CAP_BUTT;
    }
}

// The brush as a cairo source aligned to device pixels.
cairo_pattern_t* patternOf(const Brush* brush) {
    // The tile pattern gets no matrix and cr_ keeps its identity transform, so hatch cell (0,0)
    // sits on the surface's first pixel. Moving or scaling the world does not move or scale the
    // hatch. The caller destroys the returned pattern; null means that the tile could not be made.
    if (brush->GetType() == BrushTypeHatchFill) {
        const auto* hatch = static_cast<const HatchBrush*>(brush);
        Color fore, back;
        hatch->GetForegroundColor(&fore);
        hatch->GetBackgroundColor(&back);
        cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        if (cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(tile);
            return nullptr;
        }
        // Cairo asks for a flush before its pixels are touched directly and for mark_dirty
        // afterwards, otherwise it may work with stale contents.
        cairo_surface_flush(tile);
        unsigned char* data = cairo_image_surface_get_data(tile);
        int stride = cairo_image_surface_get_stride(tile);
        // ARGB32 surfaces hold premultiplied colour, unlike cairo_pattern_create_rgba below, which
        // takes plain components.
        std::uint32_t f = plat::gdi::premultiply(fore.GetValue()), b = plat::gdi::premultiply(back.GetValue());
        for (int y = 0; y < 8; ++y) {
            // The stride counts bytes, so the row is found on the byte pointer before the cast to
            // 32-bit pixels.
            auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
            for (int x = 0; x < 8; ++x) row[x] = plat::gdi::hatchPixelSet(hatch->GetHatchStyle(), x, y) ? f : b;
        }
        cairo_surface_mark_dirty(tile);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
        // The pattern holds its own reference to the tile, so only ours is dropped.
        cairo_surface_destroy(tile);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        // Nearest keeps the tile's pixels as they are; a smoothing filter could blend the two
        // hatch colours.
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        return pattern;
    }
    Color color;
    // A brush that is neither hatch nor solid leaves the colour at its default value.
    if (brush->GetType() == BrushTypeSolidColor) static_cast<const SolidBrush*>(brush)->GetColor(&color);
    return cairo_pattern_create_rgba(color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0,
                                     color.GetA() / 255.0);
}

// World to cairo device coordinates: the world transform, then the half
// pixel that puts pixel centres at integer device coordinates.
Affine toCairo(Affine a) {
    // Added after the world transform, so the shift is half a device pixel at any scale. World
    // (0,5) under the identity becomes (0.5, 5.5), and a horizontal line one pixel wide there
    // covers 5 to 6, which is exactly row 5.
    a.dx += kPixelCentre;
    a.dy += kPixelCentre;
    return a;
}

// Replaces the context's current path. The points are transformed here and not by cairo, so cr_
// stays in device pixels and line widths are given in pixels too.
void bindPath(cairo_t* cr, const GraphicsPath& path, const Affine& m) {
    CairoSink sink(cr);
    cairo_new_path(cr);
    plat::gdi::walkPath(path.points(), path.types(), m, sink);
}

// Rejects NaN as well as both infinities, before such a value can reach a rounding or a cast to
// int.
bool finiteAll(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

}  // namespace

// On failure cr_ stays null, which is what ready tests. Our own reference to the surface is given
// back in the destructor, so the surface object lives at least as long as this Graphics.
Graphics::Graphics(Image* image) {
    if (image == nullptr || image->surface() == nullptr) {
        keep(InvalidParameter);
        return;
    }
    target_ = image->surface();
    cairo_surface_reference(target_);
    cr_ = cairo_create(target_);
    // cairo_create returns an error context and not null when it fails, so the status has to be
    // asked, and the error context is destroyed like a real one.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr_);
        cr_ = nullptr;
        cairo_surface_destroy(target_);
        target_ = nullptr;
        keep(OutOfMemory);
        return;
    }
    width_ = plat::gdi::surfaceWidth(target_);
    height_ = plat::gdi::surfaceHeight(target_);
}

// dcDevice hands over a clip region that belongs to us from then on: the failure paths after it
// destroy it, and success keeps it in base_. The starting clip is a copy of that region, because
// clip_ changes with SetClip while base_ must stay as the outer limit.
Graphics::Graphics(HDC dc) {
    plat::gdi::DcDevice dev;
    if (!plat::gdi::dcDevice(dc, dev)) {
        keep(InvalidParameter);
        return;
    }
    if (dev.surface == nullptr) {
        cairo_region_destroy(dev.clip);
        keep(InvalidParameter);
        return;
    }
    target_ = cairo_surface_reference(dev.surface);
    cr_ = cairo_create(target_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr_);
        cr_ = nullptr;
        cairo_surface_destroy(target_);
        target_ = nullptr;
        cairo_region_destroy(dev.clip);
        keep(OutOfMemory);
        return;
    }
    width_ = plat::gdi::surfaceWidth(target_);
    height_ = plat::gdi::surfaceHeight(target_);
    // The DC's offset on its surface. device adds it to the transform, so callers draw in the DC's
    // own coordinates.
    originX_ = dev.dx;
    originY_ = dev.dy;
    base_ = dev.clip;
    clip_.reset(new (std::nothrow) Clip);
    if (clip_) {
        clip_->all = false;
        clip_->region = cairo_region_copy(base_);
    }
    applyClip();
}

// Null only when memory ran out. A DC that cannot be drawn on still gives an object, whose later
// calls then fail in ready.
Graphics* Graphics::FromHDC(HDC dc) { return new (std::nothrow) Graphics(dc); }

// World coordinates to surface pixels, without the half pixel that toCairo adds. The origin is
// added to the finished translation and so is not scaled: with a world scale of 2 and an origin of
// 10, x = 3 becomes 16.
Affine Graphics::device() const {
    Affine a = Affine::of(world_);
    a.dx += originX_;
    a.dy += originY_;
    return a;
}

// The flush comes first so that pending drawing has reached the pixels, then the context goes,
// then our reference to its surface. A non-null cr_ implies a non-null target_, because the
// constructors clear both together on failure.
Graphics::~Graphics() {
    if (base_ != nullptr) cairo_region_destroy(base_);
    if (cr_ != nullptr) {
        cairo_surface_flush(target_);
        cairo_destroy(cr_);
    }
    if (target_ != nullptr) cairo_surface_destroy(target_);
}

Graphics* Graphics::FromImage(Image* image) { return new (std::nothrow) Graphics(image); }

// The gate for calls that touch cr_: it turns a failed construction into InvalidParameter, where
// cairo would otherwise be handed a null context.
Status Graphics::ready() const { return cr_ != nullptr ? Ok : keep(InvalidParameter); }

// Finishes pending cairo drawing so that code reading the surface's memory directly sees it.
void Graphics::Flush() {
    if (cr_ != nullptr) cairo_surface_flush(target_);
}

Status Graphics::SetCompositingMode(CompositingMode mode) {
    if (Status s = ready(); s != Ok) return s;
    // Refused values leave the old mode in force, here and in the two setters below.
    if (mode != CompositingModeSourceOver && mode != CompositingModeSourceCopy) return keep(InvalidParameter);
    compositing_ = mode;
    return Ok;
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
    if (Status s = ready(); s != Ok) return s;
    // A range test, so it relies on Default being the lowest and AntiAlias the highest accepted
    // enumerator.
    if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias) return keep(InvalidParameter);
    smoothing_ = mode;
    return Ok;
}

// The modes are stored as given, but drawImage tells apart only nearest neighbour and the rest,
// which it draws bilinear.
Status Graphics::SetInterpolationMode(InterpolationMode mode) {
    if (Status s = ready(); s != Ok) return s;
    if (mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic) return keep(InvalidParameter);
    interpolation_ = mode;
    return Ok;
}

// ---- Clip ---------------------------------------------------------------------

Graphics::Clip Graphics::clipOfRect(const RectF& rect) const {
    const REAL* m = world_.elements();
    Clip clip;
    clip.all = false;
    if (m[1] == 0 && m[2] == 0) {
        Affine a = device();
        // Two opposite corners suffice without rotation. A negative scale or size swaps them,
        // hence the min and max below.
        double x0 = a.x(rect.X, rect.Y), y0 = a.y(rect.X, rect.Y);
        double x1 = a.x(rect.X + rect.Width, rect.Y + rect.Height), y1 = a.y(rect.X + rect.Width, rect.Y + rect.Height);
        // Edges round half up to whole pixels: 10.4 becomes 10 and 10.5 becomes 11. Rectangles
        // that share an edge therefore share the rounded edge, with neither gap nor overlap.
        double left = std::floor(std::min(x0, x1) + 0.5), right = std::floor(std::max(x0, x1) + 0.5);
        double top = std::floor(std::min(y0, y1) + 0.5), bottom = std::floor(std::max(y0, y1) + 0.5);
        // Clamping while still in double keeps the casts to int below within range, however large
        // the rectangle is.
        left = std::clamp(left, 0.0, static_cast<double>(width_));
        right = std::clamp(right, 0.0, static_cast<double>(width_));
        top = std::clamp(top, 0.0, static_cast<double>(height_));
        bottom = std::clamp(bottom, 0.0, static_cast<double>(height_));
        cairo_rectangle_int_t r = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                                   static_cast<int>(bottom - top)};
        // A rectangle with no pixels gives an empty region, which clips everything. It must not
        // become a null region, which combineClip takes as a failure.
        clip.region = r.width > 0 && r.height > 0 ? cairo_region_create_rectangle(&r) : cairo_region_create();
        return clip;
    }
    // Turned by the transform: the rectangle as a polygon.
    GraphicsPath path;
    path.AddRectangle(rect);
    return clipOfPath(path);
}

// Draws the path into an A8 surface the size of the target, using the same half-pixel mapping as
// fill, so clip and filled shape agree on their pixels. A mask that could not be made leaves the
// Clip with neither region nor mask.
Graphics::Clip Graphics::clipOfPath(const GraphicsPath& path) const {
    Clip clip;
    clip.all = false;
    clip.mask = SurfaceRef::adopt(cairo_image_surface_create(CAIRO_FORMAT_A8, width_, height_));
    if (!clip.mask) return clip;
    cairo_t* cr = cairo_create(clip.mask.get());
    // No antialiasing, so a pixel is either 0 or 255 and combining masks yields full or empty
    // pixels again.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, path.GetFillMode() == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    bindPath(cr, path, toCairo(device()));
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    return clip;
}

namespace {

// Turns a region into the mask form so that it can be combined with a mask. The rectangles lie on
// whole pixels, so their fill leaves no partly covered pixels. An empty region gives an empty
// mask.
SurfaceRef maskOfRegion(const cairo_region_t* region, int width, int height) {
    SurfaceRef mask = SurfaceRef::adopt(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    if (!mask) return mask;
    cairo_t* cr = cairo_create(mask.get());
    for (int i = 0; i < cairo_region_num_rectangles(region); ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    return mask;
}

// Scans the mask for the smallest box around its set pixels, with right and bottom exclusive: set
// pixels (2,1) and (4,3) give 2, 1, 5, 4.
void findMaskBounds(cairo_surface_t* mask, int bounds[4]) {
    cairo_surface_flush(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
    // Starts inside out, so the first set pixel fixes all four sides. If none is found right stays
    // 0, and the test after the loop turns the box into zeros.
    int left = w, top = h, right = 0, bottom = 0;
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = data + y * stride;
        for (int x = 0; x < w; ++x) {
            if (row[x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    if (right <= left) left = top = right = bottom = 0;
    bounds[0] = left;
    bounds[1] = top;
    bounds[2] = right;
    bounds[3] = bottom;
}

}  // namespace

// Merges next into the current clip, limits the result to base_, stores it and puts it on cr_. Two
// regions stay a region, which cairo can clip by itself; as soon as one side is a mask both are
// treated as masks. next is taken by value, since its region or mask may become the result.
Status Graphics::combineClip(Clip next, CombineMode mode) {
    if (!next.region && !next.mask) return keep(OutOfMemory);
    if (mode < CombineModeReplace || mode > CombineModeComplement) return keep(InvalidParameter);
    Clip current;
    if (mode != CombineModeReplace) {
        // No clip means the whole drawable area, which has to be spelled out for the set
        // operations: excluding a rectangle from "everything" needs a finite region to subtract
        // from.
        if (!clip_ || clip_->all) {
            cairo_rectangle_int_t whole = {0, 0, width_, height_};
            current.all = false;
            current.region = base_ != nullptr ? cairo_region_copy(base_) : cairo_region_create_rectangle(&whole);
        } else {
            current = std::move(*clip_);
        }
    }
    Clip result;
    if (mode == CombineModeReplace) {
        result = std::move(next);
    } else if (current.region && next.region) {
        result.all = false;
        result.region = current.region;
        // result owns the region now; without this, current's destructor would destroy it as well.
        current.region = nullptr;
        cairo_status_t status = CAIRO_STATUS_SUCCESS;
        switch (mode) {
        case CombineModeIntersect: status = cairo_region_intersect(result.region, next.region); break;
        case CombineModeUnion: status = cairo_region_union(result.region, next.region); break;
        case CombineModeXor: status = cairo_region_xor(result.region, next.region); break;
        case CombineModeExclude: status = cairo_region_subtract(result.region, next.region); break;
        case CombineModeComplement:
            // Complement is next minus current, the reverse of Exclude. The subtraction works in
            // place on next, so the swap moves the answer into result and leaves the old region
            // for next's destructor.
            status = cairo_region_subtract(next.region, result.region);
            std::swap(result.region, next.region);
            break;
        default: break;
        }
        if (status != CAIRO_STATUS_SUCCESS) return keep(OutOfMemory);
    } else {
        // Whichever side is still a region is drawn as a mask first.
        SurfaceRef a = current.mask ? current.mask : maskOfRegion(current.region, width_, height_);
        SurfaceRef b = next.mask ? next.mask : maskOfRegion(next.region, width_, height_);
        if (!a || !b) {
            if (clip_ && mode != CombineModeReplace && (current.region || current.mask)) {
                *clip_ = std::move(current);  // the clip stays as it was
                applyClip();
            }
            return keep(OutOfMemory);
        }
        // The current mask is ours alone after the move; combine into it.
        cairo_t* cr = cairo_create(a.get());
        cairo_set_source_surface(cr, b.get(), 0, 0);
        // Here a is the destination and b the source, and with values of 0 and 255 each operator
        // acts as a set operation. DEST_OUT keeps a where b is empty (Exclude), and OUT keeps b
        // where a is empty (Complement). For a pixel set in both, XOR and the two subtractions
        // give 0, IN and OVER give 255.
        switch (mode) {
        case CombineModeIntersect: cairo_set_operator(cr, CAIRO_OPERATOR_IN); break;
        case CombineModeUnion: cairo_set_operator(cr, CAIRO_OPERATOR_OVER); break;
        case CombineModeXor: cairo_set_operator(cr, CAIRO_OPERATOR_XOR); break;
        case CombineModeExclude: cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT); break;
        case CombineModeComplement: cairo_set_operator(cr, CAIRO_OPERATOR_OUT); break;
        default: break;
        }
        cairo_paint(cr);
        bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        if (!ok) return keep(OutOfMemory);
        result.all = false;
        result.mask = a;
    }
    // Needed after the combination too, because Replace and Complement can bring in pixels that
    // were outside the old clip.
    if (base_ != nullptr) {
        // An HDC's clip at construction bounds every clip.
        if (result.region != nullptr) {
            cairo_region_intersect(result.region, base_);
        } else if (result.mask) {
            SurfaceRef baseMask = maskOfRegion(base_, width_, height_);
            if (!baseMask) return keep(OutOfMemory);
            cairo_t* cr = cairo_create(result.mask.get());
            cairo_set_source_surface(cr, baseMask.get(), 0, 0);
            cairo_set_operator(cr, CAIRO_OPERATOR_IN);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
    }
    // Has to follow the limit by base_, otherwise the stored bounds could include pixels that were
    // just removed.
    if (result.mask) findMaskBounds(result.mask.get(), result.maskBounds);
    if (!clip_) {
        clip_.reset(new (std::nothrow) Clip);
        if (!clip_) return keep(OutOfMemory);
    }
    *clip_ = std::move(result);
    applyClip();
    return Ok;
}

// Rebuilds cairo's clip from scratch, because cairo_clip can only shrink the one in force. Call it
// after each change of clip_, and with cr_ valid.
void Graphics::applyClip() {
    cairo_reset_clip(cr_);
    if (!clip_ || clip_->all || clip_->mask) return;  // masks are applied per drawing
    cairo_new_path(cr_);
    for (int i = 0; i < cairo_region_num_rectangles(clip_->region); ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(clip_->region, i, &r);
        cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    }
    // An empty region leaves an empty path, and clipping to that shuts out all drawing, as it
    // should. cairo_clip also clears the path.
    cairo_clip(cr_);
}

// The rectangle is in world coordinates and is converted with the present transform; changing the
// transform later does not move the clip.
Status Graphics::SetClip(const RectF& rect, CombineMode mode) {
    if (Status s = ready(); s != Ok) return s;
    if (!finiteAll({rect.X, rect.Y, rect.Width, rect.Height})) return keep(InvalidParameter);
    return combineClip(clipOfRect(rect), mode);
}

Status Graphics::SetClip(const Rect& rect, CombineMode mode) {
    return SetClip(RectF(static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
                         static_cast<REAL>(rect.Height)),
                   mode);
}

Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode) {
    if (Status s = ready(); s != Ok) return s;
    if (path == nullptr) return keep(InvalidParameter);
    // The path's own fill mode decides which pixels belong to the clip.
    return combineClip(clipOfPath(*path), mode);
}

// An image target goes back to no clip, a null clip_. An HDC target goes back to a copy of the
// region it was created with.
Status Graphics::ResetClip() {
    if (Status s = ready(); s != Ok) return s;
    clip_.reset();
    if (base_ != nullptr) {
        clip_.reset(new (std::nothrow) Clip);
        if (!clip_) return keep(OutOfMemory);
        clip_->all = false;
        clip_->region = cairo_region_copy(base_);
    }
    applyClip();
    return Ok;
}

// Left, top, right, bottom in surface pixels, with right and bottom exclusive. An empty clip gives
// a box of no width or height, which the callers test for.
void Graphics::deviceBoundsOfClip(double b[4]) const {
    if (!clip_ || clip_->all) {
        b[0] = 0;
        b[1] = 0;
        b[2] = width_;
        b[3] = height_;
    } else if (clip_->mask) {
        for (int i = 0; i < 4; ++i) b[i] = clip_->maskBounds[i];
    } else {
        cairo_rectangle_int_t r;
        cairo_region_get_extents(clip_->region, &r);
        b[0] = r.x;
        b[1] = r.y;
        b[2] = r.x + r.width;
        b[3] = r.y + r.height;
    }
}

// Maps the clip's device box back to world coordinates. With a scale of 2 and no origin, device 10
// to 30 becomes 5 to 15. Under a rotation the result is the upright box around the four mapped
// corners, so it can be larger than the clip.
Status Graphics::GetClipBounds(RectF* rect) const {
    if (Status s = ready(); s != Ok) return s;
    if (rect == nullptr) return keep(InvalidParameter);
    double b[4];
    deviceBoundsOfClip(b);
    // Tested before the inverse is needed, so an empty clip is reported even under a transform
    // that cannot be inverted.
    if (b[2] <= b[0] || b[3] <= b[1]) {
        *rect = RectF(0, 0, 0, 0);
        return Ok;
    }
    const Affine d = device();
    Matrix inverse(static_cast<REAL>(d.m11), static_cast<REAL>(d.m12), static_cast<REAL>(d.m21),
                   static_cast<REAL>(d.m22), static_cast<REAL>(d.dx), static_cast<REAL>(d.dy));
    // A transform that flattens the plane has no way back to world coordinates.
    if (inverse.Invert() != Ok) return keep(InvalidParameter);
    PointF corners[4] = {PointF(static_cast<REAL>(b[0]), static_cast<REAL>(b[1])),
                         PointF(static_cast<REAL>(b[2]), static_cast<REAL>(b[1])),
                         PointF(static_cast<REAL>(b[2]), static_cast<REAL>(b[3])),
                         PointF(static_cast<REAL>(b[0]), static_cast<REAL>(b[3]))};
    inverse.TransformPoints(corners, 4);
    REAL minX = corners[0].X, maxX = corners[0].X, minY = corners[0].Y, maxY = corners[0].Y;
    for (const PointF& p : corners) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    *rect = RectF(minX, minY, maxX - minX, maxY - minY);
    return Ok;
}

// Widens outwards to whole numbers so the result contains the real bounds: X = 1.5 with Width = 3
// covers 1.5 to 4.5 and becomes X = 1, Width = 4.
Status Graphics::GetClipBounds(Rect* rect) const {
    if (rect == nullptr) return keep(InvalidParameter);
    RectF bounds;
    if (Status s = GetClipBounds(&bounds); s != Ok) return s;
    double left = std::floor(bounds.X), top = std::floor(bounds.Y);
    // Added in double, so the sum is not rounded to REAL before the ceiling is taken.
    double right = std::ceil(static_cast<double>(bounds.X) + bounds.Width);
    double bottom = std::ceil(static_cast<double>(bounds.Y) + bounds.Height);
    *rect = Rect(plat::gdi::roundHalfUp(left), plat::gdi::roundHalfUp(top), plat::gdi::roundHalfUp(right - left),
                 plat::gdi::roundHalfUp(bottom - top));
    return Ok;
}

// A Graphics without a context counts as empty, since nothing can be drawn with it. A mask without
// set pixels has zero bounds and is empty too.
BOOL Graphics::IsClipEmpty() const {
    if (cr_ == nullptr) return TRUE;
    double b[4];
    deviceBoundsOfClip(b);
    return b[2] <= b[0] || b[3] <= b[1];
}

// ---- Transform -------------------------------------------------------------------

Status Graphics::ResetTransform() {
    if (Status s = ready(); s != Ok) return s;
    return keep(world_.Reset());
}

Status Graphics::SetTransform(const Matrix* matrix) {
    if (Status s = ready(); s != Ok) return s;
    if (matrix == nullptr) return keep(InvalidParameter);
    const REAL* e = matrix->elements();
    // Copies the six numbers, so the caller's matrix may change or go away afterwards.
    return keep(world_.SetElements(e[0], e[1], e[2], e[3], e[4], e[5]));
}

Status Graphics::GetTransform(Matrix* matrix) const {
    if (Status s = ready(); s != Ok) return s;
    if (matrix == nullptr) return keep(InvalidParameter);
    const REAL* e = world_.elements();
    // Reports the world transform alone; the DC's origin stays hidden from the caller.
    return keep(matrix->SetElements(e[0], e[1], e[2], e[3], e[4], e[5]));
}

Status Graphics::MultiplyTransform(const Matrix* matrix, MatrixOrder order) {
    if (Status s = ready(); s != Ok) return s;
    return keep(world_.Multiply(matrix, order));
}

// order decides on which side of the present transform the new step is applied. This and the scale
// and rotate calls change world_ only; the next drawing picks it up through device.
Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
    if (Status s = ready(); s != Ok) return s;
    return keep(world_.Translate(dx, dy, order));
}

Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
    if (Status s = ready(); s != Ok) return s;
    return keep(world_.Scale(sx, sy, order));
}

Status Graphics::RotateTransform(REAL angle, MatrixOrder order) {
    if (Status s = ready(); s != Ok) return s;
    return keep(world_.Rotate(angle, order));
}

namespace {

// Keeps other integer values cast to the enum out of TransformPoints, which would otherwise treat
// them like page or device.
bool validSpace(CoordinateSpace space) {
    return space == CoordinateSpaceWorld || space == CoordinateSpacePage || space == CoordinateSpaceDevice;
}

}  // namespace

// Converts in place with world_ and not with device(), so "device" here means relative to the DC's
// origin and not to the surface. With a scale of 2, world (3,4) becomes device (6,8), and the
// reverse direction inverts a local copy of the matrix.
Status Graphics::TransformPoints(CoordinateSpace destSpace, CoordinateSpace srcSpace, PointF* points, INT count) const {
    if (Status s = ready(); s != Ok) return s;
    if (points == nullptr || count <= 0 || !validSpace(destSpace) || !validSpace(srcSpace)) return keep(InvalidParameter);
    bool fromWorld = srcSpace == CoordinateSpaceWorld, toWorld = destSpace == CoordinateSpaceWorld;
    if (fromWorld == toWorld) return Ok;  // page and device coincide
    const REAL* e = world_.elements();
    Matrix m(e[0], e[1], e[2], e[3], e[4], e[5]);
    if (toWorld && m.Invert() != Ok) return keep(InvalidParameter);
    return keep(m.TransformPoints(points, count));
}

Status Graphics::TransformPoints(CoordinateSpace destSpace, CoordinateSpace srcSpace, Point* points, INT count) const {
    if (Status s = ready(); s != Ok) return s;
    if (points == nullptr || count <= 0 || !validSpace(destSpace) || !validSpace(srcSpace)) return keep(InvalidParameter);
    bool fromWorld = srcSpace == CoordinateSpaceWorld, toWorld = destSpace == CoordinateSpaceWorld;
    // Both spaces are on the same side of the world transform, so the points stay as they are.
    if (fromWorld == toWorld) return Ok;
    const REAL* e = world_.elements();
    Matrix m(e[0], e[1], e[2], e[3], e[4], e[5]);
    if (toWorld && m.Invert() != Ok) return keep(InvalidParameter);
    return keep(m.TransformPoints(points, count));
}

// ---- Drawing ------------------------------------------------------------------------

template <typename Shape>
void Graphics::paintShape(const Brush* brush, bool separateParts, const Shape& shape) {
    cairo_pattern_t* source = patternOf(brush);
    if (source == nullptr) {
        keep(OutOfMemory);
        return;
    }
    cairo_save(cr_);
    cairo_set_operator(cr_, compositing_ == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    // A region clip is already on cr_, so only a mask needs the detour through a group.
    const bool maskClip = clip_ && clip_->mask;
    if (!maskClip && !separateParts) {
        cairo_set_source(cr_, source);
        shape();
    } else {
        // The shape's coverage as one mask (parts that overlap count once),
        // limited by the clip mask, then the brush through it.
        cairo_push_group_with_content(cr_, CAIRO_CONTENT_ALPHA);
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgba(cr_, 0, 0, 0, 1);
        shape();
        if (maskClip) {
            // DEST_IN keeps the group's coverage only where the clip mask is set.
            cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_IN);
            cairo_set_source_surface(cr_, clip_->mask.get(), 0, 0);
            cairo_paint(cr_);
        }
        cairo_pattern_t* coverage = cairo_pop_group(cr_);
        cairo_set_operator(cr_, compositing_ == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
        cairo_set_source(cr_, source);
        // With the SOURCE operator cairo replaces pixels in proportion to the mask, so those
        // outside the coverage keep their contents.
        cairo_mask(cr_, coverage);
        cairo_pattern_destroy(coverage);
    }
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) keep(OutOfMemory);
    cairo_restore(cr_);
    cairo_pattern_destroy(source);
}

// The mode parameter decides the fill rule; the path's own mode is not looked at. An empty path is
// a success that draws nothing. Callers have checked brush and ready before.
Status Graphics::fill(const Brush* brush, const GraphicsPath& path, FillMode mode) {
    if (path.GetPointCount() == 0) return Ok;
    const Affine m = toCairo(device());
    const bool aa = antialiased(smoothing_);
    paintShape(brush, false, [&] {
        cairo_set_antialias(cr_, aa ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        cairo_set_fill_rule(cr_, mode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        bindPath(cr_, path, m);
        cairo_fill(cr_);
    });
    return Ok;
}

// Strokes in device pixels: the points are transformed first and the width is one number, so a
// line is equally thick in each direction even under an uneven scale. Caps that cairo can draw are
// left to it; for others the line is stroked with flat ends and the caps are filled as shapes of
// their own.
Status Graphics::stroke(const Pen* pen, const GraphicsPath& path) {
    if (path.GetPointCount() == 0) return Ok;
    const Brush* brush = pen->GetBrush();
    if (brush == nullptr) return keep(InvalidParameter);
    const Affine m = toCairo(device());
    const bool aa = antialiased(smoothing_);
    // Widths below one device pixel draw one pixel wide; dashes count in
    // the drawn width.
    const double width = std::max(1.0, pen->GetWidth() * Affine::of(world_).axisScale());
    const std::vector<REAL>& pattern = pen->dashPattern();
    std::vector<double> dashes;
    try {
        // A pattern of 3, 1 with a drawn width of 2 becomes 6 pixels on and 2 off.
        for (REAL d : pattern) dashes.push_back(d * width);
    } catch (const std::bad_alloc&) {
        return keep(OutOfMemory);
    }
    const bool dashed = !dashes.empty();
    const LineCap startCap = pen->GetStartCap(), endCap = pen->GetEndCap();
    // Cairo has one cap setting for both ends, so differing caps and triangles need addCap. Dashed
    // lines stay with cairo, and their dash cap takes the place of the start and end caps.
    const bool cairoCaps = dashed || (startCap == endCap && startCap != LineCapTriangle);
    std::vector<FigureEnd> starts, ends;
    if (!cairoCaps) {
        try {
            // Flattened with the same matrix as the stroke, so the ends fall on the stroked line.
            // On a curve the nearest short piece gives the cap its direction.
            openEnds(plat::gdi::flattenPath(path.points(), path.types(), m), starts, ends);
        } catch (const std::bad_alloc&) {
            return keep(OutOfMemory);
        }
    }
    // Joins other than bevel and round are drawn as mitres, the kind the miter limit below applies
    // to.
    cairo_line_join_t join = pen->GetLineJoin() == LineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                             : pen->GetLineJoin() == LineJoinRound ? CAIRO_LINE_JOIN_ROUND
                                                                   : CAIRO_LINE_JOIN_MITER;
    // Line and caps overlap when the caps are separate, so they have to be gathered into one
    // coverage.
    paintShape(brush, !cairoCaps, [&] {
        cairo_set_antialias(cr_, aa ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr_, width);
        cairo_set_line_join(cr_, join);
        cairo_set_miter_limit(cr_, pen->GetMiterLimit());
        if (dashed) {
            cairo_set_line_cap(cr_, pen->GetDashCap() == DashCapRound ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
            // The offset counts in pen widths like the pattern and is scaled the same way.
            cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), pen->GetDashOffset() * width);
        } else {
            // Flat ends here keep cairo from adding a cap where addCap is going to put its own.
            cairo_set_line_cap(cr_, cairoCaps ? cairoCap(startCap) : CAIRO_LINE_CAP_BUTT);
        }
        bindPath(cr_, path, m);
        cairo_stroke(cr_);
        if (!cairoCaps) {
            cairo_new_path(cr_);
            // Half the drawn width, so a cap is as wide as the line even when the width was raised
            // to one pixel.
            for (const FigureEnd& e : starts) addCap(cr_, e, startCap, width / 2);
            for (const FigureEnd& e : ends) addCap(cr_, e, endCap, width / 2);
            cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr_);
        }
    });
    return Ok;
}

// Replaces the pixels within the clip, alpha included, whatever the compositing mode is. A region
// clip already limits cairo_paint; a mask has to be passed to cairo by hand.
Status Graphics::Clear(const Color& color) {
    if (Status s = ready(); s != Ok) return s;
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0, color.GetA() / 255.0);
    if (clip_ && clip_->mask) {
        cairo_mask_surface(cr_, clip_->mask.get(), 0, 0);
    } else {
        cairo_paint(cr_);
    }
    bool ok = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    cairo_restore(cr_);
    return ok ? Ok : keep(OutOfMemory);
}

// Empties scratch_, builds the new outline in it and returns from the calling method if that
// fails. It is a macro because build must run after the Reset and the return must leave the
// caller; an argument of a function would be evaluated before either. The do/while makes it a
// single statement.
#define GUNWALE_SCRATCH(build)                          \
    do {                                                \
        scratch_.Reset();                               \
        if (Status s_ = (build); s_ != Ok) return keep(s_); \
    } while (false)

// This form does the work; the overloads below convert their arguments and end up here, and the
// other shapes follow the same pattern.
Status Graphics::FillRectangle(const Brush* brush, const RectF& rect) {
    if (Status s = ready(); s != Ok) return s;
    if (brush == nullptr || !finiteAll({rect.X, rect.Y, rect.Width, rect.Height})) return keep(InvalidParameter);
    GUNWALE_SCRATCH(scratch_.AddRectangle(rect));
    return fill(brush, scratch_, FillModeAlternate);
}
Status Graphics::FillRectangle(const Brush* brush, const Rect& rect) {
    // The casts select the REAL overload; with plain INT arguments the call would pick the INT
    // one, which casts in turn.
    return FillRectangle(brush, static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
                         static_cast<REAL>(rect.Height));
}
Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
    return FillRectangle(brush, RectF(x, y, width, height));
}
Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
    return FillRectangle(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                         static_cast<REAL>(height));
}
Status Graphics::FillRectangles(const Brush* brush, const RectF* rects, INT count) {
    if (Status s = ready(); s != Ok) return s;
    if (brush == nullptr || rects == nullptr || count <= 0) return keep(InvalidParameter);
    // The rectangles are collected before anything is painted, so a failure halfway draws none of
    // them.
    scratch_.Reset();
    for (INT i = 0; i < count; ++i) {
        if (Status s = scratch_.AddRectangle(rects[i]); s != Ok) return keep(s);
    }
    // Winding keeps an area covered by two rectangles filled. Under the alternate rule it would be
    // crossed twice and left out. Being one fill, a translucent brush also colours it once.
    return fill(brush, scratch_, FillModeWinding);
}

// The outline is closed, so stroke finds no ends and the pen's start and end caps do not show.
Status Graphics::DrawRectangle(const Pen* pen, const RectF& rect) {
    if (Status s = ready(); s != Ok) return s;
    if (pen == nullptr || !finiteAll({rect.X, rect.Y, rect.Width, rect.Height})) return keep(InvalidParameter);
    GUNWALE_SCRATCH(scratch_.AddRectangle(rect));
    return stroke(pen, scratch_);
}
Status Graphics::DrawRectangle(const Pen* pen, const Rect& rect) {
    return DrawRectangle(pen, static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
                         static_cast<REAL>(rect.Height));
}
Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
    return DrawRectangle(pen, RectF(x, y, width, height));
}
Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height) {
    return DrawRectangle(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                         static_cast<REAL>(height));
}

// One open figure of two points, so both pen caps apply.
Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    if (Status s = ready(); s != Ok) return s;
    if (pen == nullptr || !finiteAll({x1, y1, x2, y2})) return keep(InvalidParameter);
    GUNWALE_SCRATCH(scratch_.AddLine(x1, y1, x2, y2));
    return stroke(pen, scratch_);
}
Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
    return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

// The points form one open line; joins are drawn at the inner points and caps at the two ends.
Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count) {
    if (Status s = ready(); s != Ok) return s;
    if (pen == nullptr || points == nullptr || count < 2) return keep(InvalidParameter);
    GUNWALE_SCRATCH(scratch_.AddLines(points, count));
    return stroke(pen, scratch_);
}
Status Graphics::DrawLines(const Pen* pen, const Point* points, INT count) {
    if (Status s = ready(); s != Ok) return s;
    if (pen == nullptr || points == nullptr || count < 2) return keep(InvalidParameter);
    GUNWALE_SCRATCH(scratch_.AddLines(points, count));
    return stroke(pen, scratch_);
}

// Needs three points, one more than DrawLines, and closes the figure back to the first.
Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, INT count) {
    if (Status s = ready(); s != Ok) return s;
    if (pen == nullptr || points == nullptr || count < 3) return keep(InvalidParameter);
    GUNWALE_SCRATCH(scratch_.AddPolygon(points, count));
    return stroke(pen, scratch_);
}
Status Graphics::DrawPolygon(const Pen* pen, const Point* points, INT count) {
    if (Status s = ready(); s != Ok) return s;
    if (pen == nullptr || points == nullptr || count < 3) return keep(InvalidParameter);
    GUNWALE_SCRATCH(scratch_.AddPolygon(points, count));
    return stroke(pen, scratch_);
}
Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode) {
    if (Status s = ready(); s != Ok) return s;
    // The mode is checked here because fill treats any value other than winding as alternate.
    if (brush == nullptr || points == nullptr || count < 3 || (mode != FillModeAlternate && mode != FillModeWinding)) {
        return keep(InvalidParameter);
    }
    GUNWALE_SCRATCH(scratch_.AddPolygon(points, count));
    return fill(brush, scratch_, mode);
}
Status Graphics::FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode) {
    if (Status s = ready(); s != Ok) return s;
    if (brush == nullptr || points == nullptr || count < 3 || (mode != FillModeAlternate && mode != FillModeWinding)) {
        return keep(InvalidParameter);
    }
    GUNWALE_SCRATCH(scratch_.AddPolygon(points, count));
    return fill(brush, scratch_, mode);
}

Status Graphics::DrawEllipse(const Pen* pen, const RectF& rect) {
    if (Status s = ready(); s != Ok) return s;
    if (pen == nullptr || !finiteAll({rect.X, rect.Y, rect.Width, rect.Height})) return keep(InvalidParameter);
    // An ellipse without area is a success that draws nothing, while a non-finite size was already
    // refused above.
    if (rect.Width <= 0 || rect.Height <= 0) return Ok;
    GUNWALE_SCRATCH(scratch_.AddEllipse(rect));
    return stroke(pen, scratch_);
}
Status Graphics::DrawEllipse(const Pen* pen, const Rect& rect) {
    return DrawEllipse(pen, static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
                       static_cast<REAL>(rect.Height));
}
Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
    return DrawEllipse(pen, RectF(x, y, width, height));
}
Status Graphics::DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height) {
    return DrawEllipse(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                       static_cast<REAL>(height));
}
Status Graphics::FillEllipse(const Brush* brush, const RectF& rect) {
    if (Status s = ready(); s != Ok) return s;
    if (brush == nullptr || !finiteAll({rect.X, rect.Y, rect.Width, rect.Height})) return keep(InvalidParameter);
    if (rect.Width <= 0 || rect.Height <= 0) return Ok;
    GUNWALE_SCRATCH(scratch_.AddEllipse(rect));
    return fill(brush, scratch_, FillModeAlternate);
}
Status Graphics::FillEllipse(const Brush* brush, const Rect& rect) {
    return FillEllipse(brush, static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
                       static_cast<REAL>(rect.Height));
}
Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
    return FillEllipse(brush, RectF(x, y, width, height));
}
Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height) {
    return FillEllipse(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                       static_cast<REAL>(height));
}

// Size and angles are not checked here; the status of AddArc decides. The arc is an open figure
// and so gets the pen's caps.
Status Graphics::DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
    if (Status s = ready(); s != Ok) return s;
    if (pen == nullptr) return keep(InvalidParameter);
    GUNWALE_SCRATCH(scratch_.AddArc(x, y, width, height, startAngle, sweepAngle));
    return stroke(pen, scratch_);
}
Status Graphics::DrawArc(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle) {
    // RectF members select the REAL overload, while the Rect form below reaches the INT one and is
    // cast there.
    return DrawArc(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}
Status Graphics::DrawArc(const Pen* pen, const Rect& rect, REAL startAngle, REAL sweepAngle) {
    return DrawArc(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}
Status Graphics::DrawArc(const Pen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle) {
    return DrawArc(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height),
                   startAngle, sweepAngle);
}

// Unlike the arc this is a closed figure, so it has joins at its corners and no caps.
Status Graphics::DrawPie(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
    if (Status s = ready(); s != Ok) return s;
    if (pen == nullptr) return keep(InvalidParameter);
    GUNWALE_SCRATCH(scratch_.AddPie(x, y, width, height, startAngle, sweepAngle));
    return stroke(pen, scratch_);
}
Status Graphics::DrawPie(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle) {
    return DrawPie(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}
Status Graphics::DrawPie(const Pen* pen, const Rect& rect, REAL startAngle, REAL sweepAngle) {
    return DrawPie(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}
Status Graphics::DrawPie(const Pen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle) {
    return DrawPie(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height),
                   startAngle, sweepAngle);
}

Status Graphics::FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                         REAL sweepAngle) {
    if (Status s = ready(); s != Ok) return s;
    if (brush == nullptr) return keep(InvalidParameter);
    GUNWALE_SCRATCH(scratch_.AddPie(x, y, width, height, startAngle, sweepAngle));
    // A pie is a single figure, so it is filled under the alternate rule like the ellipse.
    return fill(brush, scratch_, FillModeAlternate);
}
Status Graphics::FillPie(const Brush* brush, const RectF& rect, REAL startAngle, REAL sweepAngle) {
    return FillPie(brush, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}
Status Graphics::FillPie(const Brush* brush, const Rect& rect, REAL startAngle, REAL sweepAngle) {
    return FillPie(brush, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}
Status Graphics::FillPie(const Brush* brush, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle) {
    return FillPie(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                   static_cast<REAL>(height), startAngle, sweepAngle);
}

#undef GUNWALE_SCRATCH

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
    if (Status s = ready(); s != Ok) return s;
    if (pen == nullptr || path == nullptr) return keep(InvalidParameter);
    // Strokes the caller's path directly; scratch_ is not touched and the path is not changed.
    return stroke(pen, *path);
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
    if (Status s = ready(); s != Ok) return s;
    if (brush == nullptr || path == nullptr) return keep(InvalidParameter);
    // Here the path's own fill mode counts, unlike the shape calls, which choose one themselves.
    return fill(brush, *path, path->GetFillMode());
}

// ---- Images ----------------------------------------------------------------------

Status Graphics::drawImage(Image* image, double x, double y, double width, double height, double sx, double sy,
                           double sw, double sh) {
    // Maps the source rectangle (sx, sy, sw, sh) of the image onto the destination rectangle in
    // world coordinates. A negative width or height mirrors the image, because the scale turns
    // negative. The source size must be positive, since it is divided by.
    if (Status s = ready(); s != Ok) return s;
    if (image == nullptr || image->surface() == nullptr || !finiteAll({x, y, width, height, sx, sy, sw, sh}) ||
        sw <= 0 || sh <= 0) {
        return keep(InvalidParameter);
    }
    // Cairo gives no defined result for reading and writing the same surface in one operation.
    if (image->surface() == target_) return keep(InvalidParameter);
    if (image->locked()) return keep(WrongState);
    if (width == 0 || height == 0) return Ok;
    cairo_surface_t* source = image->surface();
    const int iw = plat::gdi::surfaceWidth(source), ih = plat::gdi::surfaceHeight(source);

    // The source rectangle: a sub-surface when it is whole pixels inside the
    // image (so filtering stops at its edges), else the image itself.
    SurfaceRef part;
    double originX = sx, originY = sy;
    // Whole numbers inside the image, but not the entire image, for which the image's own edge
    // already does the job. With a larger surface as source, bilinear filtering at the rectangle's
    // edge would mix in pixels from beyond it.
    if (sx == std::floor(sx) && sy == std::floor(sy) && sw == std::floor(sw) && sh == std::floor(sh) && sx >= 0 &&
        sy >= 0 && sx + sw <= iw && sy + sh <= ih && !(sx == 0 && sy == 0 && sw == iw && sh == ih)) {
        part = SurfaceRef::adopt(cairo_surface_create_for_rectangle(source, sx, sy, sw, sh));
        if (!part) return keep(OutOfMemory);
        source = part.get();
        // The sub-surface starts at its own (0,0), so the source offset must not be applied a
        // second time.
        originX = 0;
        originY = 0;
    }
    cairo_surface_flush(image->surface());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    // Repeats the edge pixels outwards, so filtering at the border does not blend with
    // transparency. It also makes the pattern endless, which is why the drawing below is limited
    // to the destination outline.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, interpolation_ == InterpolationModeNearestNeighbor ? CAIRO_FILTER_NEAREST
                                                                                          : CAIRO_FILTER_BILINEAR);
    // Image pixels to cairo device coordinates: the source rectangle onto
    // the destination rectangle, then the world transform. Image corners
    // land on pixel corners, so pixel centres meet pixel centres.
    const Affine w = device();
    const double kx = width / sw, ky = height / sh;
    cairo_matrix_t forward;
    // u -> x + (u - originX) kx, then world.
    double ax = kx, ay = ky, bx = x - originX * kx, by = y - originY * ky;
    cairo_matrix_init(&forward, ax * w.m11, ax * w.m12, ay * w.m21, ay * w.m22, bx * w.m11 + by * w.m21 + w.dx,
                      bx * w.m12 + by * w.m22 + w.dy);
    // Cairo's pattern matrix leads from the drawing surface back to the pattern, so it needs the
    // inverse of the mapping just built.
    cairo_matrix_t inverse = forward;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(pattern);
        return Ok;  // collapses to nothing
    }
    cairo_pattern_set_matrix(pattern, &inverse);

    cairo_save(cr_);
    cairo_set_operator(cr_, compositing_ == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr_, antialiased(smoothing_) ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    auto corner = [&](double px, double py) { cairo_line_to(cr_, w.x(px, py), w.y(px, py)); };
    cairo_new_path(cr_);
    // With no current point the first cairo_line_to acts as a move. The corners go through the
    // full transform, so a rotated world gives a rotated outline.
    corner(x, y);
    corner(x + width, y);
    corner(x + width, y + height);
    corner(x, y + height);
    cairo_close_path(cr_);
    if (clip_ && clip_->mask) {
        // cairo_mask_surface is not bound by a path, so the outline becomes a clip first;
        // otherwise the padded edge pixels would fill the whole clip mask. The restore below
        // removes this clip again.
        cairo_clip(cr_);
        cairo_set_source(cr_, pattern);
        cairo_mask_surface(cr_, clip_->mask.get(), 0, 0);
    } else {
        cairo_set_source(cr_, pattern);
        cairo_fill(cr_);
    }
    bool ok = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
    return ok ? Ok : keep(OutOfMemory);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y) {
    // The size is read before drawImage makes its own check, so null has to be caught here.
    if (image == nullptr) return keep(InvalidParameter);
    double w = image->GetWidth(), h = image->GetHeight();
    // Source and destination have the same size, so without a world scale one image pixel covers
    // one device pixel.
    return drawImage(image, x, y, w, h, 0, 0, w, h);
}
Status Graphics::DrawImage(Image* image, INT x, INT y) {
    return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y));
}
Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height) {
    if (image == nullptr) return keep(InvalidParameter);
    return drawImage(image, x, y, width, height, 0, 0, image->GetWidth(), image->GetHeight());
}
Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
    return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                     static_cast<REAL>(height));
}
Status Graphics::DrawImage(Image* image, const RectF& dest) {
    return DrawImage(image, dest.X, dest.Y, dest.Width, dest.Height);
}
Status Graphics::DrawImage(Image* image, const Rect& dest) {
    return DrawImage(image, dest.X, dest.Y, dest.Width, dest.Height);
}
Status Graphics::DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                           Unit srcUnit) {
    // Tested before anything else, so another unit gives NotImplemented even with a null image.
    if (srcUnit != UnitPixel) return keep(NotImplemented);
    return drawImage(image, dest.X, dest.Y, dest.Width, dest.Height, srcX, srcY, srcWidth, srcHeight);
}
Status Graphics::DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight,
                           Unit srcUnit) {
    if (srcUnit != UnitPixel) return keep(NotImplemented);
    return drawImage(image, dest.X, dest.Y, dest.Width, dest.Height, srcX, srcY, srcWidth, srcHeight);
}

// Gives paintShape an ordinary signature: the template's body is in this source file, while
// std::function lets any callable be passed from elsewhere. separateParts is false, so without a
// clip mask overlapping fills in shape are painted one over the other.
void Graphics::paintShapeOf(const Brush* brush, const std::function<void()>& shape) {
    paintShape(brush, false, shape);
}

}  // namespace Gdiplus
