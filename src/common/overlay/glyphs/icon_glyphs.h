#pragma once
// The line-art glyphs of the object label (person, car, group of persons,
// two-wheeler, truck) and the two primitives they are drawn with, each in
// a GDI+ form (drawn into a Graphics at the label anchor) and a
// scene-graph form (nodes added to the builder's open group).
//
// A glyph's coordinates are relative to its origin O = (X + 0.75, Y - 20),
// (X, Y) being the label anchor. Pen 0 is the thin pen, pen 1 the thick
// one; the width drawn is the line width x 0.35.

#include <cstdint>

#include "host/sg/sg.h"
#include "platform/gdiplus/gdiplus.h"

class IconGlyphs {
public:
    static constexpr int kMaxPathPoints = 27;
    static constexpr float kPenScale = 0.35f;
    static constexpr float kThinLineWidth = 1.15f;
    static constexpr float kThickLineWidth = 1.45f;
    // Offset of the glyph origin from the label anchor.
    static constexpr float kOriginX = 0.75f;
    static constexpr float kOriginY = -20.0f;
    // The three persons of the group glyph are shifted by this in x.
    static constexpr float kGroupShift = 2.7125f;

    // colour: the icon foreground ("foreground" "GraphicIcon").
    explicit IconGlyphs(std::uint32_t colour, float thinLineWidth = kThinLineWidth,
                        float thickLineWidth = kThickLineWidth);
    ~IconGlyphs();
    IconGlyphs(const IconGlyphs&) = delete;
    IconGlyphs& operator=(const IconGlyphs&) = delete;

    // The Graphics the GDI+ forms draw into; null draws nothing.
    void setGraphics(Gdiplus::Graphics* graphics) { graphics_ = graphics; }
    Gdiplus::Graphics* graphics() const { return graphics_; }
    std::uint32_t colour() const { return colour_; }
    float lineWidth(int penIndex) const { return lineWidth_[penIndex & 1]; }
    // The width drawn: lineWidth x 0.35.
    float penWidth(int penIndex) const { return lineWidth(penIndex) * kPenScale; }
    const Gdiplus::Pen& pen(int penIndex) const { return *pens_[penIndex & 1]; }

    // The arc of the ellipse in the rectangle points[0]..points[1] from
    // start sweeping sweep (degrees, as the builder takes them; GDI+ gets
    // both negated); a sweep of 360 is the full ellipse. True when drawn.
    [[nodiscard]] bool emitArc(const Gdiplus::PointF points[2], int penIndex, float start, float sweep);
    // An open polyline; more than 27 points are refused.
    [[nodiscard]] bool emitPolyline(const Gdiplus::PointF* points, int count, int penIndex);
    [[nodiscard]] bool emitArc(SG::Builder4& builder, const Gdiplus::PointF points[2], int penIndex, float start,
                               float sweep) const;
    [[nodiscard]] bool emitPolyline(SG::Builder4& builder, const Gdiplus::PointF* points, int count,
                                    int penIndex) const;

    // The glyphs at the label anchor (X, Y): 1 standing person, 3 car,
    // 4 group of persons, 5 two-wheeler, 6 truck. True when anything was
    // drawn.
    bool drawGlyph1(float x, float y) { return drawKind(1, x, y, nullptr); }
    bool drawGlyph3(float x, float y) { return drawKind(3, x, y, nullptr); }
    bool drawGlyph4(float x, float y) { return drawKind(4, x, y, nullptr); }
    bool drawGlyph5(float x, float y) { return drawKind(5, x, y, nullptr); }
    bool drawGlyph6(float x, float y) { return drawKind(6, x, y, nullptr); }
    bool drawGlyph1(SG::Builder4& b, float x, float y) { return drawKind(1, x, y, &b); }
    bool drawGlyph3(SG::Builder4& b, float x, float y) { return drawKind(3, x, y, &b); }
    bool drawGlyph4(SG::Builder4& b, float x, float y) { return drawKind(4, x, y, &b); }
    bool drawGlyph5(SG::Builder4& b, float x, float y) { return drawKind(5, x, y, &b); }
    bool drawGlyph6(SG::Builder4& b, float x, float y) { return drawKind(6, x, y, &b); }
    // By icon kind; other kinds draw nothing.
    bool drawGlyph(int kind, float x, float y) { return drawKind(kind, x, y, nullptr); }
    bool drawGlyph(SG::Builder4& b, int kind, float x, float y) { return drawKind(kind, x, y, &b); }

    // One line of a glyph table (defined with the tables).
    struct Primitive;

private:
    bool drawKind(int kind, float x, float y, SG::Builder4* builder);
    bool drawTable(const Primitive* begin, const Primitive* end, float ox, float oy, SG::Builder4* builder);
    SG::Node* sgPen(SG::Builder4& builder, int penIndex) const;

    std::uint32_t colour_;
    float lineWidth_[2];
    Gdiplus::Pen* pens_[2];
    BYTE pathTypes_[kMaxPathPoints];
    Gdiplus::Graphics* graphics_ = nullptr;
};
