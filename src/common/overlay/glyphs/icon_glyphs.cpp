/*
 * Draws small object icons from constant stroke tables, either with GDI+ or as scene nodes.
 * drawKind() picks a table by kind code, and drawTable() shifts each stroke to the icon's place
 * and hands it to the matching emitArc() or emitPolyline(); a null builder selects the GDI+
 * overloads. The GDI+ pens are made once in the constructor, while scene pens are built and
 * released for each stroke. The returned bool says whether at least one stroke was emitted.
 */
#include "common/overlay/glyphs/icon_glyphs.h"

#include <iterator>

using Gdiplus::PointF;

// For an ellipse or arc the first two points are opposite corners of the bounding rectangle, and
// only arcs and ellipses use start and sweep, in degrees. For a polyline the points are its
// vertices, at most 8.
struct IconGlyphs::Primitive {
    enum Kind { ellipse, arc, polyline };
    Kind kind;
    int pen;
    float start;
    float sweep;
    int count;
    PointF points[8];
};

namespace {

// These are indices into lineWidth_ and pens_, so they must match the order in which the
// constructor fills both arrays.
constexpr int thin = 0;
constexpr int thick = 1;

using P = PointF;

}  // namespace

// The rectangles are the design rectangles inset by half a pen width.

// Kind 1: standing person.
static const IconGlyphs::Primitive kPerson[] = {
    {IconGlyphs::Primitive::ellipse, thick, 0, 360, 2, {P(3.45625f, 0.30625f), P(4.94375f, 1.79375f)}},
    {IconGlyphs::Primitive::arc, thick, 0, 180, 2, {P(2.96625f, 2.02125f), P(5.43375f, 3.89375f)}},
    {IconGlyphs::Primitive::polyline, thick, 0, 0, 4,
     {P(2.96625f, 2.70375f), P(2.96625f, 4.99625f), P(3.45625f, 4.99625f), P(3.45625f, 7.98875f)}},
    {IconGlyphs::Primitive::polyline, thick, 0, 0, 4,
     {P(5.43375f, 2.9575f), P(5.43375f, 4.99625f), P(4.94375f, 4.99625f), P(4.94375f, 7.98875f)}},
};

// Kind 3: car.
static const IconGlyphs::Primitive kCar[] = {
    {IconGlyphs::Primitive::polyline, thin, 0, 0, 2, {P(2.19625f, 5.74f), P(5.76625f, 5.74f)}},
    {IconGlyphs::Primitive::polyline, thin, 0, 0, 3, {P(6.93875f, 5.74f), P(7.91f, 5.74f), P(7.91f, 4.725f)}},
    {IconGlyphs::Primitive::arc, thin, -5, 80, 2, {P(6.99125f, 4.26125f), P(7.90125f, 5.17125f)}},
    {IconGlyphs::Primitive::polyline, thin, 0, 0, 3, {P(7.595f, 4.305f), P(5.67f, 3.955f), P(4.9f, 3.395f)}},
    {IconGlyphs::Primitive::arc, thin, 40, 55, 2, {P(3.07125f, 3.15875f), P(5.22375f, 4.85625f)}},
    {IconGlyphs::Primitive::polyline, thin, 0, 0, 2, {P(4.27f, 3.1675f), P(1.89f, 3.1675f)}},
    {IconGlyphs::Primitive::arc, thin, 112, 70, 2, {P(0.44625f, 3.01875f), P(5.18875f, 6.67625f)}},
    {IconGlyphs::Primitive::polyline, thin, 0, 0, 3, {P(0.4375f, 4.6725f), P(0.4375f, 5.53f), P(0.9275f, 5.705f)}},
    {IconGlyphs::Primitive::ellipse, thin, 0, 360, 2, {P(1.02375f, 5.13625f), P(2.19625f, 6.30875f)}},
    {IconGlyphs::Primitive::ellipse, thin, 0, 360, 2, {P(5.76625f, 5.13625f), P(6.93875f, 6.30875f)}},
};

// Kind 5: two-wheeler.
static const IconGlyphs::Primitive kTwoWheeler[] = {
    {IconGlyphs::Primitive::ellipse, thick, 0, 360, 2, {P(0.49875f, 4.15625f), P(2.77375f, 6.43125f)}},
    {IconGlyphs::Primitive::ellipse, thick, 0, 360, 2, {P(5.62625f, 4.15625f), P(7.90125f, 6.43125f)}},
    {IconGlyphs::Primitive::arc, thin, 20, 80, 2, {P(3.64875f, 2.38875f), P(5.59125f, 4.22625f)}},
    {IconGlyphs::Primitive::arc, thin, 68, 54, 2, {P(5.03125f, 3.35125f), P(8.37375f, 6.02875f)}},
    {IconGlyphs::Primitive::polyline, thin, 0, 0, 4,
     {P(1.6275f, 5.4075f), P(3.01f, 4.4975f), P(4.7775f, 4.4975f), P(5.775f, 3.5f)}},
    {IconGlyphs::Primitive::polyline, thin, 0, 0, 6,
     {P(3.815f, 5.3025f), P(3.99f, 4.4975f), P(4.795f, 4.4975f), P(4.6025f, 5.3025f), P(3.43f, 5.3025f),
      P(2.695f, 4.7775f)}},
    {IconGlyphs::Primitive::polyline, thin, 0, 0, 7,
     {P(1.8025f, 4.06f), P(1.225f, 3.325f), P(2.205f, 3.325f), P(3.4125f, 3.5175f), P(4.0075f, 3.115f),
      P(5.6f, 3.115f), P(6.755f, 5.3025f)}},
};

// Kind 6: truck; its wheels at w = 2.65, 7.3 and 17.8 units of 0.35.
#define GUNWALE_TRUCK_WHEEL(w)                                                                          \
    {IconGlyphs::Primitive::ellipse, thin, 0, 360, 2,                                                   \
     {P(0.20125f + 0.35f * (w), 5.50375f), P(0.35f * ((w) + 3.5f) - 0.20125f, 6.25625f)}}
// The lower body line stops at the wheels: its gaps run from 0.35 * w to 0.35 * (w + 3.5), for w =
// 2.65 from 0.9275 to 2.1525. Moving a wheel therefore means moving the neighbouring line ends
// too.
static const IconGlyphs::Primitive kTruck[] = {
    {IconGlyphs::Primitive::polyline, thin, 0, 0, 2, {P(5.8275f, 5.915f), P(5.8275f, 3.0625f)}},
    {IconGlyphs::Primitive::polyline, thin, 0, 0, 8,
     {P(7.455f, 5.915f), P(8.05f, 5.915f), P(8.05f, 4.69f), P(6.65f, 4.69f), P(6.65f, 3.0625f), P(0.3325f, 3.0625f),
      P(0.3325f, 5.915f), P(0.9275f, 5.915f)}},
    {IconGlyphs::Primitive::polyline, thin, 0, 0, 2, {P(2.1525f, 5.915f), P(2.555f, 5.915f)}},
    {IconGlyphs::Primitive::polyline, thin, 0, 0, 2, {P(3.78f, 5.915f), P(6.23f, 5.915f)}},
    {IconGlyphs::Primitive::arc, thin, -5, 100, 2, {P(5.57375f, 3.05375f), P(8.05875f, 5.92375f)}},
    GUNWALE_TRUCK_WHEEL(2.65f),
    GUNWALE_TRUCK_WHEEL(7.3f),
    GUNWALE_TRUCK_WHEEL(17.8f),
};
#undef GUNWALE_TRUCK_WHEEL

IconGlyphs::IconGlyphs(std::uint32_t colour, float thinLineWidth, float thickLineWidth)
    : colour_(colour), lineWidth_{thinLineWidth, thickLineWidth} {
    for (int i = 0; i < 2; ++i) pens_[i] = new Gdiplus::Pen(Gdiplus::Color(colour), lineWidth_[i] * kPenScale);
    // Each point is marked as a line point once, so emitPolyline() can pass this array unchanged
    // for a path of any permitted length.
    for (BYTE& t : pathTypes_) t = Gdiplus::PathPointTypeLine;
}

// The pens are owned raw pointers. As GDI+ objects they must be deleted before GDI+ is shut down,
// so this object must go first.
IconGlyphs::~IconGlyphs() {
    for (Gdiplus::Pen* p : pens_) delete p;
}

bool IconGlyphs::emitArc(const PointF points[2], int penIndex, float start, float sweep) {
    if (graphics_ == nullptr) return false;
    const Gdiplus::RectF r(points[0].X, points[0].Y, points[1].X - points[0].X, points[1].Y - points[0].Y);
    // The tables count angles counter-clockwise and GDI+ counts them clockwise, hence the negated
    // values in DrawArc. The person's shoulder arc, start 0 and sweep 180, thus runs over the top
    // of its rectangle. A full turn needs no angles and is drawn as an ellipse.
    if (sweep == 360.0f)
        graphics_->DrawEllipse(pens_[penIndex & 1], r);
    else
        graphics_->DrawArc(pens_[penIndex & 1], r, -start, -sweep);
    return true;
}

bool IconGlyphs::emitPolyline(const PointF* points, int count, int penIndex) {
    // GraphicsPath reads one type per point, so a count above kMaxPathPoints would run past
    // pathTypes_.
    if (graphics_ == nullptr || count > kMaxPathPoints || count < 1) return false;
    Gdiplus::GraphicsPath path(points, pathTypes_, count, Gdiplus::FillModeAlternate);
    graphics_->DrawPath(pens_[penIndex & 1], &path);
    return true;
}

// The caller receives a reference and must release it; the result may be null. The colour node is
// let go here once the width node has been built on it.
SG::Node* IconGlyphs::sgPen(SG::Builder4& builder, int penIndex) const {
    SG::Node* colour = nullptr;
    builder.penColour(&colour, colour_, nullptr);
    SG::Node* pen = nullptr;
    builder.penWidth(&pen, penWidth(penIndex), colour);
    if (colour != nullptr) colour->release();
    return pen;
}

bool IconGlyphs::emitArc(SG::Builder4& builder, const PointF points[2], int penIndex, float start,
                         float sweep) const {
    SG::Node* pen = sgPen(builder, penIndex);
    SG::Node* arc = nullptr;
    // Unlike the GDI+ version, this passes the two corners and the angles as the table has them,
    // without a sign change.
    builder.arc(&arc, points[0], points[1], start, sweep, 0.0f, pen);
    // The pen is released before the arc is checked, so the failure path does not leak it.
    if (pen != nullptr) pen->release();
    if (arc == nullptr) return false;
    builder.add(arc);
    arc->release();
    return true;
}

// There is no upper limit on the count here, because this path needs no array of point types.
bool IconGlyphs::emitPolyline(SG::Builder4& builder, const PointF* points, int count, int penIndex) const {
    if (count < 1) return false;
    SG::Node* pen = sgPen(builder, penIndex);
    SG::Node* line = nullptr;
    builder.polyline(&line, points, points + count, pen);
    if (pen != nullptr) pen->release();
    if (line == nullptr) return false;
    builder.add(line);
    line->release();
    return true;
}

bool IconGlyphs::drawTable(const Primitive* begin, const Primitive* end, float ox, float oy,
                           SG::Builder4* builder) {
    bool drew = false;
    for (const Primitive* p = begin; p != end; ++p) {
        // As large as the points array of a Primitive, so a table entry's count must not exceed 8.
        PointF pts[8];
        for (int i = 0; i < p->count; ++i) pts[i] = PointF(p->points[i].X + ox, p->points[i].Y + oy);
        bool ok;
        if (p->kind == Primitive::polyline)
            ok = builder != nullptr ? emitPolyline(*builder, pts, p->count, p->pen)
                                    : emitPolyline(pts, p->count, p->pen);
        else
            ok = builder != nullptr ? emitArc(*builder, pts, p->pen, p->start, p->sweep)
                                    : emitArc(pts, p->pen, p->start, p->sweep);
        // A stroke that fails does not stop the rest; the result is true as soon as one was
        // emitted.
        drew = drew || ok;
    }
    return drew;
}

bool IconGlyphs::drawKind(int kind, float x, float y, SG::Builder4* builder) {
    const float ox = x + kOriginX;
    const float oy = y + kOriginY;
    switch (kind) {
    case 1:
        return drawTable(std::begin(kPerson), std::end(kPerson), ox, oy, builder);
    case 3:
        return drawTable(std::begin(kCar), std::end(kCar), ox, oy, builder);
    case 4: {
        bool drew = false;
        // Kind 4 is three persons side by side. drawTable() has to stand left of the ||: the other
        // way round, the first success would short-circuit the call and the remaining persons
        // would not be drawn.
        for (float shift : {-kGroupShift, 0.0f, kGroupShift})
            drew = drawTable(std::begin(kPerson), std::end(kPerson), ox + shift, oy, builder) || drew;
        return drew;
    }
    case 5:
        return drawTable(std::begin(kTwoWheeler), std::end(kTwoWheeler), ox, oy, builder);
    case 6:
        return drawTable(std::begin(kTruck), std::end(kTruck), ox, oy, builder);
    default:
        // Kinds without a table, such as 2, draw nothing, and the caller learns this from the
        // result.
        return false;
    }
}
