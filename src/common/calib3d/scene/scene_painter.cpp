/*
 * Draws simple shapes through one of two back ends, chosen once in the constructor: the
 * scene-graph builder of the view's canvas, or GDI+ graphics when the canvas has no builder. The
 * shape methods take the same pixel coordinates and GDI+ style angles for both and convert them
 * for the builder. On the builder path a style node is made first, then the shape node that uses
 * it; the shape is added to the builder, and each node obtained is released once.
 */
#include "common/calib3d/scene/scene_painter.h"

#include <vector>

#include "common/calib3d/scene/view.h"
#include "common/overlay/canvas/canvas.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"

using calib3d::Vec2;

ScenePainter::ScenePainter(V3D* view) {
    if (view == nullptr || view->canvas() == nullptr) return;
    builder_ = view->canvas()->proxy();
    // Fetched only without a builder: the shape methods test graphics_ first, so setting both
    // would bypass the builder.
    if (builder_ == nullptr) graphics_ = view->graphics();
}

// Uses builder_ unchecked, so call it only on the builder path. The width node is built on the
// colour node, whose own reference is dropped here; the caller releases the returned pen, which it
// must test for null.
SG::Node* ScenePainter::penNode(std::uint32_t argb, float width) {
    SG::Node* colour = nullptr;
    builder_->penColour(&colour, argb, nullptr);
    SG::Node* pen = nullptr;
    builder_->penWidth(&pen, width, colour);
    if (colour != nullptr) colour->release();
    return pen;
}

SG::Node* ScenePainter::fillNode(std::uint32_t argb) {
    SG::Node* fill = nullptr;
    builder_->fillColour(&fill, argb, nullptr);
    return fill;
}

// Takes over the caller's reference, so the node must not be used afterwards. Null, from a builder
// call that made nothing, is ignored.
void ScenePainter::addAndRelease(SG::Node* node) {
    if (node == nullptr) return;
    builder_->add(node);
    node->release();
}

void ScenePainter::line(const Vec2& a, const Vec2& b, std::uint32_t argb, float width) {
    if (graphics_ != nullptr) {
        Gdiplus::Pen pen(Gdiplus::Color(argb), width);
        graphics_->DrawLine(&pen, a, b);
    } else if (builder_ != nullptr) {
        SG::Node* pen = penNode(argb, width);
        SG::Node* node = nullptr;
        builder_->line(&node, a, b, pen);
        addAndRelease(node);
        if (pen != nullptr) pen->release();
    }
}

void ScenePainter::polyline(const Vec2* points, int count, std::uint32_t argb, float width) {
    if (count < 2) return;
    if (graphics_ != nullptr) {
        Gdiplus::Pen pen(Gdiplus::Color(argb), width);
        graphics_->DrawLines(&pen, points, count);
    } else if (builder_ != nullptr) {
        SG::Node* pen = penNode(argb, width);
        SG::Node* node = nullptr;
        // The builder takes a begin and end pointer, the end being one past the last point.
        builder_->polyline(&node, points, points + count, pen);
        addAndRelease(node);
        if (pen != nullptr) pen->release();
    }
}

void ScenePainter::polygonOutline(const Vec2* points, int count, std::uint32_t argb, float width) {
    if (count < 2) return;
    if (graphics_ != nullptr) {
        Gdiplus::Pen pen(Gdiplus::Color(argb), width);
        graphics_->DrawPolygon(&pen, points, count);
    } else if (builder_ != nullptr) {
        std::vector<Vec2> closed(points, points + count);
        // DrawPolygon closes the figure itself, but a polyline stays open, so the first point is
        // repeated: a triangle is passed on as four points.
        closed.push_back(points[0]);
        polyline(closed.data(), static_cast<int>(closed.size()), argb, width);
    }
}

void ScenePainter::polygonFill(const Vec2* points, int count, std::uint32_t argb) {
    if (count < 3) return;
    if (graphics_ != nullptr) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
        graphics_->FillPolygon(&brush, points, count);
    } else if (builder_ != nullptr) {
        SG::Node* fill = fillNode(argb);
        SG::Node* node = nullptr;
        builder_->filledPolygon(&node, points, points + count, fill);
        addAndRelease(node);
        if (fill != nullptr) fill->release();
    }
}

void ScenePainter::circleFill(const Vec2& centre, float diameter, std::uint32_t argb) {
    // Centre (50, 40) and diameter 10 give GDI+ the corner (45, 35) with size 10, and the builder
    // the corners (45, 35) and (55, 45). The angles need no change of sign here because the sweep
    // is a full circle.
    const float r = diameter / 2.0f;
    if (graphics_ != nullptr) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
        graphics_->FillEllipse(&brush, centre.X - r, centre.Y - r, diameter, diameter);
    } else if (builder_ != nullptr) {
        SG::Node* fill = fillNode(argb);
        SG::Node* node = nullptr;
        builder_->filledArc(&node, Vec2(centre.X - r, centre.Y - r), Vec2(centre.X + r, centre.Y + r), 0.0f, 360.0f,
                            0.0f, fill);
        addAndRelease(node);
        if (fill != nullptr) fill->release();
    }
}

// x, y, width and height describe the box of the whole ellipse, not of the visible arc. A start of
// 30 and a sweep of 60 reach the builder as -30 and -60.
void ScenePainter::arc(float x, float y, float width, float height, float start, float sweep, std::uint32_t argb,
                       float penWidth) {
    if (graphics_ != nullptr) {
        Gdiplus::Pen pen(Gdiplus::Color(argb), penWidth);
        graphics_->DrawArc(&pen, x, y, width, height, start, sweep);
    } else if (builder_ != nullptr) {
        SG::Node* pen = penNode(argb, penWidth);
        SG::Node* node = nullptr;
        // The builder counts angles counter-clockwise.
        builder_->arc(&node, Vec2(x, y), Vec2(x + width, y + height), -start, -sweep, 0.0f, pen);
        addAndRelease(node);
        if (pen != nullptr) pen->release();
    }
}

void ScenePainter::dashedLine(const Vec2& a, const Vec2& b, std::uint32_t argb, float width, const float* pattern,
                              int count, float offset) {
    if (graphics_ != nullptr) {
        Gdiplus::Pen pen(Gdiplus::Color(argb), width);
        // GDI+ measures the pattern in pen widths: {4, 2} with width 2 draws dashes of 8 and gaps
        // of 4.
        pen.SetDashPattern(pattern, count);
        pen.SetDashOffset(offset);
        graphics_->DrawLine(&pen, a, b);
    } else if (builder_ != nullptr) {
        SG::Node* pen = penNode(argb, width);
        SG::Node* dashed = nullptr;
        builder_->dash(&dashed, offset, pattern, count, pen);
        SG::Node* node = nullptr;
        // Falls back to the solid pen when no dash node was made, so the line still appears. The
        // dash node is built on the pen, and both are released only after the line has been added.
        builder_->line(&node, a, b, dashed != nullptr ? dashed : pen);
        addAndRelease(node);
        if (dashed != nullptr) dashed->release();
        if (pen != nullptr) pen->release();
    }
}

void ScenePainter::pieFill(float x, float y, float width, float height, float start, float sweep,
                           std::uint32_t argb) {
    if (graphics_ != nullptr) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
        graphics_->FillPie(&brush, x, y, width, height, start, sweep);
    } else if (builder_ != nullptr) {
        SG::Node* fill = fillNode(argb);
        SG::Node* node = nullptr;
        // Both angles change sign as in arc; negating just one would fill a different sector.
        builder_->filledArc(&node, Vec2(x, y), Vec2(x + width, y + height), -start, -sweep, 0.0f, fill);
        addAndRelease(node);
        if (fill != nullptr) fill->release();
    }
}

void ScenePainter::handle(const Vec2& centre, float halfSide, std::uint32_t fill, std::uint32_t outline) {
    // Listed in order around the square; a crossed order would fill two triangles instead.
    const Vec2 corners[4] = {Vec2(centre.X - halfSide, centre.Y - halfSide), Vec2(centre.X + halfSide, centre.Y - halfSide),
                             Vec2(centre.X + halfSide, centre.Y + halfSide), Vec2(centre.X - halfSide, centre.Y + halfSide)};
    if (graphics_ != nullptr) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(fill)};
        graphics_->FillRectangle(&brush, centre.X - halfSide, centre.Y - halfSide, 2 * halfSide, 2 * halfSide);
        Gdiplus::Pen pen(Gdiplus::Color(outline), 1.0f);
        graphics_->DrawRectangle(&pen, centre.X - halfSide, centre.Y - halfSide, 2 * halfSide, 2 * halfSide);
    } else {
        // No test of builder_ is needed here because both calls make it themselves. The fill comes
        // first so that the outline stays visible on top of its edge; a halfSide of 3 gives a
        // square of 6 x 6.
        polygonFill(corners, 4, fill);
        polygonOutline(corners, 4, outline, 1.0f);
    }
}
