#pragma once
// What GDI+ fills and strokes with: solid and hatch brushes, and pens (a
// brush, a width and the stroke style: dashes, caps, joins).

#include "platform/gdiplus/types/types.h"

#include <memory>
#include <vector>

namespace Gdiplus {

class Brush : public plat::gdi::LastStatus {
public:
    virtual ~Brush() = default;
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    // A copy the caller deletes; null when memory ran out.
    virtual Brush* Clone() const = 0;
    BrushType GetType() const { return type_; }

protected:
    explicit Brush(BrushType type) : type_(type) {}

private:
    BrushType type_;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) : Brush(BrushTypeSolidColor), color_(color) {}
    Brush* Clone() const override;
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color) {
        color_ = color;
        return Ok;
    }

private:
    Color color_;
};

// An 8 x 8 pattern aligned to the target's device pixels: the fore colour on
// the pattern's pixels, the back colour (transparent unless given) on the
// others. Styles 0 to 18.
class HatchBrush : public Brush {
public:
    HatchBrush(HatchStyle style, const Color& fore, const Color& back = Color(0x00000000));
    Brush* Clone() const override;
    HatchStyle GetHatchStyle() const { return style_; }
    Status GetForegroundColor(Color* color) const;
    Status GetBackgroundColor(Color* color) const;

private:
    HatchStyle style_;
    Color fore_;
    Color back_;
};

class Pen : public plat::gdi::LastStatus {
public:
    Pen(const Color& color, REAL width = 1.0f);
    Pen(const Brush* brush, REAL width = 1.0f);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    Pen* Clone() const;

    // Colour pens only (WrongState for a pen made from another brush).
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);
    Status SetBrush(const Brush* brush);
    // The pen's own brush; it stays the pen's.
    const Brush* GetBrush() const { return brush_.get(); }
    PenType GetPenType() const;

    // World units; 0 and widths below one device pixel draw one pixel wide.
    Status SetWidth(REAL width);
    REAL GetWidth() const { return width_; }

    // Dash lengths and the offset are multiples of the drawn width.
    Status SetDashStyle(DashStyle style);
    DashStyle GetDashStyle() const { return dashStyle_; }
    Status SetDashPattern(const REAL* lengths, INT count);
    INT GetDashPatternCount() const { return static_cast<INT>(dashPattern().size()); }
    Status GetDashPattern(REAL* lengths, INT count) const;
    Status SetDashOffset(REAL offset) {
        dashOffset_ = offset;
        return Ok;
    }
    REAL GetDashOffset() const { return dashOffset_; }
    Status SetDashCap(DashCap cap);
    DashCap GetDashCap() const { return dashCap_; }

    Status SetLineCap(LineCap start, LineCap end, DashCap dash);
    Status SetStartCap(LineCap cap);
    Status SetEndCap(LineCap cap);
    LineCap GetStartCap() const { return startCap_; }
    LineCap GetEndCap() const { return endCap_; }
    Status SetLineJoin(LineJoin join);
    LineJoin GetLineJoin() const { return join_; }
    Status SetMiterLimit(REAL limit);
    REAL GetMiterLimit() const { return miterLimit_; }

    // The pattern in effect: empty for solid lines.
    const std::vector<REAL>& dashPattern() const;

private:
    std::unique_ptr<Brush> brush_;
    REAL width_ = 1.0f;
    DashStyle dashStyle_ = DashStyleSolid;
    std::vector<REAL> customDashes_;
    REAL dashOffset_ = 0;
    DashCap dashCap_ = DashCapFlat;
    LineCap startCap_ = LineCapFlat;
    LineCap endCap_ = LineCapFlat;
    LineJoin join_ = LineJoinMiter;
    REAL miterLimit_ = 10.0f;
};

}  // namespace Gdiplus

namespace plat::gdi {

// Whether pixel (x, y) of the device carries the fore colour of a hatch
// style (the pattern repeats every 8 pixels both ways).
bool hatchPixelSet(Gdiplus::HatchStyle style, int x, int y);
inline constexpr int kHatchStyleCount = 19;

}  // namespace plat::gdi
