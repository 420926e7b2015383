/*
 * Keeps the settings of brushes and pens and decides which pixels a hatch style sets. A pen owns a
 * private copy of its brush, made through the virtual Clone, so the caller's brush may change or
 * go away afterwards. Setters that can refuse a value check it before storing it, and keep hands
 * the error status back to be returned. The dash getters read dashPattern, which turns the style
 * in effect into lengths.
 */
#include "platform/gdiplus/paint/paint.h"

#include <cmath>
#include <new>

namespace Gdiplus {

Brush* SolidBrush::Clone() const { return new (std::nothrow) SolidBrush(color_); }

Status SolidBrush::GetColor(Color* color) const {
    if (color == nullptr) return keep(InvalidParameter);
    *color = color_;
    return Ok;
}

// A style outside 0 to 18 becomes horizontal lines with status InvalidParameter, because
// hatchPixelSet sets no pixel for unknown values. A clone takes the replaced style and so does not
// repeat the error.
HatchBrush::HatchBrush(HatchStyle style, const Color& fore, const Color& back)
    : Brush(BrushTypeHatchFill), style_(style), fore_(fore), back_(back) {
    if (static_cast<int>(style) < 0 || static_cast<int>(style) >= plat::gdi::kHatchStyleCount) {
        style_ = HatchStyleHorizontal;
        keep(InvalidParameter);
    }
}

Brush* HatchBrush::Clone() const { return new (std::nothrow) HatchBrush(style_, fore_, back_); }

Status HatchBrush::GetForegroundColor(Color* color) const {
    if (color == nullptr) return keep(InvalidParameter);
    *color = fore_;
    return Ok;
}

Status HatchBrush::GetBackgroundColor(Color* color) const {
    if (color == nullptr) return keep(InvalidParameter);
    *color = back_;
    return Ok;
}

namespace {

bool validWidth(REAL width) { return std::isfinite(width) && width >= 0; }

}  // namespace

// brush_ stays null when its allocation fails, which is why other methods test it before use. A
// negative, infinite or NaN width becomes 1; zero is accepted.
Pen::Pen(const Color& color, REAL width) : brush_(new (std::nothrow) SolidBrush(color)), width_(width) {
    if (!brush_) keep(OutOfMemory);
    if (!validWidth(width)) {
        width_ = 1.0f;
        keep(InvalidParameter);
    }
}

Pen::Pen(const Brush* brush, REAL width) : width_(width) {
    if (brush == nullptr) {
        brush_.reset(new (std::nothrow) SolidBrush(Color()));
        keep(InvalidParameter);
    } else {
        brush_.reset(brush->Clone());
        if (!brush_) keep(OutOfMemory);
    }
    if (!validWidth(width)) {
        width_ = 1.0f;
        keep(InvalidParameter);
    }
}

Pen::~Pen() = default;

Pen* Pen::Clone() const {
    Pen* copy = new (std::nothrow) Pen(brush_.get(), width_);
    if (copy == nullptr) return nullptr;
    try {
        // Copying the vector is the one step here that can throw, so the half-built pen is deleted
        // on failure. The members below are plain values and cannot fail.
        copy->customDashes_ = customDashes_;
    } catch (const std::bad_alloc&) {
        delete copy;
        return nullptr;
    }
    copy->dashStyle_ = dashStyle_;
    copy->dashOffset_ = dashOffset_;
    copy->dashCap_ = dashCap_;
    copy->startCap_ = startCap_;
    copy->endCap_ = endCap_;
    copy->join_ = join_;
    copy->miterLimit_ = miterLimit_;
    return copy;
}

Status Pen::GetColor(Color* color) const {
    if (color == nullptr) return keep(InvalidParameter);
    if (!brush_ || brush_->GetType() != BrushTypeSolidColor) return keep(WrongState);
    return keep(static_cast<const SolidBrush*>(brush_.get())->GetColor(color));
}

// A solid brush is recoloured in place, so a pointer from GetBrush stays valid. Any other brush is
// replaced, but only once the new one exists, so a failed allocation changes nothing.
Status Pen::SetColor(const Color& color) {
    if (brush_ && brush_->GetType() == BrushTypeSolidColor) {
        return keep(static_cast<SolidBrush*>(brush_.get())->SetColor(color));
    }
    std::unique_ptr<Brush> solid(new (std::nothrow) SolidBrush(color));
    if (!solid) return keep(OutOfMemory);
    brush_ = std::move(solid);
    return Ok;
}

Status Pen::SetBrush(const Brush* brush) {
    if (brush == nullptr) return keep(InvalidParameter);
    // Copying before the old brush is released lets a caller pass the pen's own GetBrush().
    std::unique_ptr<Brush> copy(brush->Clone());
    if (!copy) return keep(OutOfMemory);
    brush_ = std::move(copy);
    return Ok;
}

PenType Pen::GetPenType() const {
    return brush_ && brush_->GetType() == BrushTypeHatchFill ? PenTypeHatchFill : PenTypeSolidColor;
}

Status Pen::SetWidth(REAL width) {
    if (!validWidth(width)) return keep(InvalidParameter);
    width_ = width;
    return Ok;
}

Status Pen::SetDashStyle(DashStyle style) {
    switch (style) {
    case DashStyleSolid:
    case DashStyleDash:
    case DashStyleDot:
    case DashStyleDashDot:
    case DashStyleDashDotDot:
        dashStyle_ = style;
        return Ok;
    case DashStyleCustom:
        // The stored lengths survive a change to another style, so custom can be chosen again
        // later; it is refused only while no pattern was ever set.
        if (customDashes_.empty()) return keep(InvalidParameter);
        dashStyle_ = style;
        return Ok;
    }
    return keep(InvalidParameter);
}

Status Pen::SetDashPattern(const REAL* lengths, INT count) {
    if (lengths == nullptr || count <= 0) return keep(InvalidParameter);
    // Every length is checked before any is stored: {3, 0} is refused and leaves the old pattern
    // and style in place.
    for (INT i = 0; i < count; ++i) {
        if (!std::isfinite(lengths[i]) || lengths[i] <= 0) return keep(InvalidParameter);
    }
    try {
        customDashes_.assign(lengths, lengths + count);
    } catch (const std::bad_alloc&) {
        return keep(OutOfMemory);
    }
    dashStyle_ = DashStyleCustom;
    return Ok;
}

Status Pen::GetDashPattern(REAL* lengths, INT count) const {
    const std::vector<REAL>& pattern = dashPattern();
    if (lengths == nullptr || count <= 0) return keep(InvalidParameter);
    // A larger buffer is fine, as only the pattern's entries are written: dash-dot refuses a count
    // of 3 and fills the first four of 6.
    if (static_cast<std::size_t>(count) < pattern.size()) return keep(InsufficientBuffer);
    std::copy(pattern.begin(), pattern.end(), lengths);
    return Ok;
}

Status Pen::SetDashCap(DashCap cap) {
    if (cap != DashCapFlat && cap != DashCapRound && cap != DashCapTriangle) return keep(InvalidParameter);
    dashCap_ = cap;
    return Ok;
}

Status Pen::SetLineCap(LineCap start, LineCap end, DashCap dash) {
    if (Status s = SetStartCap(start); s != Ok) return s;
    if (Status s = SetEndCap(end); s != Ok) return s;
    return SetDashCap(dash);
}

namespace {
bool validCap(LineCap cap) { return cap >= LineCapFlat && cap <= LineCapTriangle; }
}  // namespace

Status Pen::SetStartCap(LineCap cap) {
    if (!validCap(cap)) return keep(InvalidParameter);
    startCap_ = cap;
    return Ok;
}

Status Pen::SetEndCap(LineCap cap) {
    if (!validCap(cap)) return keep(InvalidParameter);
    endCap_ = cap;
    return Ok;
}

Status Pen::SetLineJoin(LineJoin join) {
    if (join < LineJoinMiter || join > LineJoinMiterClipped) return keep(InvalidParameter);
    join_ = join;
    return Ok;
}

Status Pen::SetMiterLimit(REAL limit) {
    if (!std::isfinite(limit)) return keep(InvalidParameter);
    // A miter is never shorter than the line is wide, so 0.5 is stored as 1.
    miterLimit_ = limit < 1.0f ? 1.0f : limit;
    return Ok;
}

// Returns a reference: the built-in lists are shared by all pens, while the custom one changes
// with the next SetDashPattern. Entries alternate between drawn and gap.
const std::vector<REAL>& Pen::dashPattern() const {
    static const std::vector<REAL> solid;
    static const std::vector<REAL> dash{3, 1};
    static const std::vector<REAL> dot{1, 1};
    static const std::vector<REAL> dashDot{3, 1, 1, 1};
    static const std::vector<REAL> dashDotDot{3, 1, 1, 1, 1, 1};
    switch (dashStyle_) {
    case DashStyleSolid: return solid;
    case DashStyleDash: return dash;
    case DashStyleDot: return dot;
    case DashStyleDashDot: return dashDot;
    case DashStyleDashDotDot: return dashDotDot;
    case DashStyleCustom: return customDashes_;
    }
    return solid;
}

}  // namespace Gdiplus

namespace plat::gdi {

namespace {

// Ordered-dither thresholds: the n-percent patterns set the pixels whose
// threshold lies below n percent of 64.
constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// Cross-multiplying keeps the test in integers. At 5 percent the limit is 320, so thresholds 0 to
// 3 pass and 4 of the 64 pixels are set. x and y must already lie in 0 to 7.
bool dither(int percent, int x, int y) { return kBayer[y][x] * 100 < percent * 64; }

// The % operator keeps the sign of v: -1 % 8 is -1, and adding 8 and reducing again gives 7.
// Negative coordinates thus continue the pattern and stay valid as table indexes.
int mod(int v, int m) { return ((v % m) + m) % m; }

}  // namespace

bool hatchPixelSet(Gdiplus::HatchStyle style, int x, int y) {
    x = mod(x, 8);
    y = mod(y, 8);
    const bool horizontal = y == 7;
    const bool vertical = x == 7;
    // x - y can be negative even after the reduction above, hence mod again.
    const bool forward = mod(x - y, 8) == 0;     // '\'
    const bool backward = mod(x + y, 8) == 7;    // '/'
    using namespace Gdiplus;
    switch (style) {
    case HatchStyleHorizontal: return horizontal;
    case HatchStyleVertical: return vertical;
    case HatchStyleForwardDiagonal: return forward;
    case HatchStyleBackwardDiagonal: return backward;
    case HatchStyleCross: return horizontal || vertical;
    case HatchStyleDiagonalCross: return forward || backward;
    case HatchStyle05Percent: return dither(5, x, y);
    case HatchStyle10Percent: return dither(10, x, y);
    case HatchStyle20Percent: return dither(20, x, y);
    // Computed, not dithered: pixels 0 and 4 on even rows, 2 and 6 on odd ones, 16 of 64.
    case HatchStyle25Percent: return mod(x + 2 * y, 4) == 0;
    case HatchStyle30Percent: return dither(30, x, y);
    case HatchStyle40Percent: return dither(40, x, y);
    case HatchStyle50Percent: return dither(50, x, y);
    case HatchStyle60Percent: return dither(60, x, y);
    case HatchStyle70Percent: return dither(70, x, y);
    case HatchStyle75Percent: return dither(75, x, y);
    case HatchStyle80Percent: return dither(80, x, y);
    case HatchStyle90Percent: return dither(90, x, y);
    case HatchStyleLightDownwardDiagonal: return mod(x - y, 4) == 0;
    }
    return false;
}

}  // namespace plat::gdi
