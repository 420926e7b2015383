// Graphics: DrawString and MeasureString over the shared string layout.
#include "platform/gdiplus/graphics/graphics.h"

#include <cairo.h>

#include <vector>

namespace Gdiplus {
namespace {

constexpr double kPixelCentre = 0.5;

// A view into the caller's buffer, not a copy, so it must not outlive the call. Any negative
// length, not just -1, means up to the terminator, and that scan needs a non-null pointer, which
// the callers check first.
std::u16string_view textOf(const WCHAR* text, INT length) {
    if (length < 0) return std::u16string_view(text);
    return std::u16string_view(text, static_cast<std::size_t>(length));
}

// The affine works on row vectors: x' = m11*x + m21*y + dx, and m12 and m22 give y'. With an
// identity transform, drawing point (3, 4) lands at cairo's (3.5, 4.5).
void setWorld(cairo_t* cr, const plat::gdi::Affine& a) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, a.m11, a.m12, a.m21, a.m22, a.dx + kPixelCentre, a.dy + kPixelCentre);
    cairo_set_matrix(cr, &m);
}

// Glyph outlines of one line at its baseline, run by run of one face; a
// character no face has becomes a hollow box half an em wide.
void addLinePath(cairo_t* cr, const plat::gdi::FontKey& key, const plat::gdi::StringLine& line, double baseline,
                 double ascent) {
    const plat::gdi::FontMeasurer& measurer = plat::gdi::fontMeasurer();
    std::vector<cairo_glyph_t> run;
    const plat::gdi::FontFace* runFace = nullptr;
    auto flush = [&] {
        if (runFace != nullptr && !run.empty()) {
            cairo_set_font_face(cr, runFace->cairoFace());
            cairo_set_font_size(cr, key.em);
            cairo_glyph_path(cr, run.data(), static_cast<int>(run.size()));
        }
        run.clear();
    };
    double x = line.x;
    const std::u16string& text = line.text;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = text[i];
        std::size_t units = 1;
        // A surrogate pair makes one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. A lone surrogate goes through as a single unit.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            units = 2;
        }
        i += units;
        // The pen moves by the measurer's advance for the font's key, whichever face ends up
        // drawing the character and even if none does.
        const double advance = measurer.advance(key, c);
        plat::gdi::FacePtr face = key.face;
        if (face == nullptr || !face->hasGlyph(c)) face = plat::gdi::fallbackFace(c, key.weight, key.italic);
        if (face == nullptr) {
            if (c != u' ') {
                flush();
                const double w = key.em / 2, h = ascent * 0.7;
                // Two nested rectangles: with an em of 20, w is 10, the outer one is 8 wide and
                // the inner one 6, which leaves walls 1 thick. The inner one becomes a hole only
                // under the even-odd fill rule that DrawString sets.
                cairo_rectangle(cr, x + 0.1 * w, baseline - h, 0.8 * w, h);
                cairo_rectangle(cr, x + 0.2 * w, baseline - h + 0.1 * w, 0.6 * w, h - 0.2 * w);
            }
            runFace = nullptr;
        } else {
            // flush reads runFace to pick the font, so it has to run before runFace takes the new
            // face.
            if (face.get() != runFace) {
                flush();
                runFace = face.get();
            }
            // Glyph positions are absolute in drawing coordinates; cairo adds no advances of its
            // own.
            run.push_back({face->glyphIndex(c), x, baseline});
        }
        x += advance;
    }
    flush();
}

}  // namespace

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush) {
    if (text == nullptr || font == nullptr || brush == nullptr) return keep(InvalidParameter);
    if (const Status s = ready(); s != Ok) return keep(s);
    const plat::gdi::StringLayout laid = plat::gdi::layoutString(textOf(text, length), *font, layout, format);
    // Nothing to draw counts as success. This return comes before cairo_save, so there is no state
    // to restore.
    if (laid.lines.empty()) return Ok;
    cairo_save(cr_);
    setWorld(cr_, device());
    // The clip is set while the world matrix is active, so the layout rectangle turns and scales
    // with the text. cairo keeps it in device space, so the later switch to the identity matrix
    // does not move it.
    if (laid.clip) {
        cairo_rectangle(cr_, layout.X, layout.Y, layout.Width, layout.Height);
        cairo_clip(cr_);
    }
    cairo_font_options_t* options = cairo_font_options_create();
    // Grey antialiasing regardless of the smoothing mode. Hinting of outlines and metrics is off,
    // so glyph shapes are not snapped to the pixel grid and scale evenly with the transform.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
    // Brush patterns stay aligned to device pixels.
    cairo_identity_matrix(cr_);
    paintShapeOf(brush, [&] {
        // The matrix is the identity at this point, so the shape brings in its own while it builds
        // the path.
        setWorld(cr_, device());
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_new_path(cr_);
        for (const plat::gdi::StringLine& line : laid.lines)
            addLinePath(cr_, font->key(), line, line.top + laid.ascent, laid.ascent);
        // Path points are already transformed when they are added, so going back to the identity
        // leaves the outlines in place and affects only how the brush pattern is mapped.
        cairo_identity_matrix(cr_);
        cairo_fill(cr_);
    });
    // A cairo context holds on to its first error, so one check after the whole sequence covers
    // the calls above.
    const bool failed = cairo_status(cr_) != CAIRO_STATUS_SUCCESS;
    cairo_restore(cr_);
    return failed ? keep(OutOfMemory) : Ok;
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                            const Brush* brush) {
    return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, brush);
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush) {
    return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), format, brush);
}

// Uses the same layout call as DrawString, so both see the same lines. ready() is not asked, so
// measuring also works on a graphics that cannot draw. On InvalidParameter the outputs stay
// untouched.
Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* bounds, INT* codepointsFitted,
                               INT* linesFilled) const {
    if (text == nullptr || font == nullptr || bounds == nullptr) return keep(InvalidParameter);
    const plat::gdi::StringLayout laid = plat::gdi::layoutString(textOf(text, length), *font, layout, format);
    *bounds = laid.bounds;
    if (codepointsFitted != nullptr) *codepointsFitted = laid.fitted;
    if (linesFilled != nullptr) *linesFilled = static_cast<INT>(laid.lines.size());
    return Ok;
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                               RectF* bounds) const {
    return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, bounds);
}

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                               const StringFormat* format, RectF* bounds) const {
    return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), format, bounds);
}

}  // namespace Gdiplus
