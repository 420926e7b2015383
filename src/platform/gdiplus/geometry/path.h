#pragma once
// GDI+ paths: figures of lines and cubic Bezier curves, kept as points with
// point types as GDI+ keeps them. Arcs and ellipses become Bezier curves
// (at most a quarter turn each) on true angles of the ellipse.

#include "platform/gdiplus/geometry/matrix.h"
#include "platform/gdiplus/paint/paint.h"
#include "platform/gdiplus/types/types.h"

#include <vector>

namespace Gdiplus {

class Graphics;

class GraphicsPath : public plat::gdi::LastStatus {
public:
    explicit GraphicsPath(FillMode fillMode = FillModeAlternate);
    // A figure starts at the first point, at every Start point and after
    // every point marked CloseSubpath, whatever that point's type.
    GraphicsPath(const PointF* points, const BYTE* types, INT count, FillMode fillMode = FillModeAlternate);
    GraphicsPath(const Point* points, const BYTE* types, INT count, FillMode fillMode = FillModeAlternate);
    GraphicsPath(const GraphicsPath&) = delete;
    GraphicsPath& operator=(const GraphicsPath&) = delete;
    // A copy the caller deletes; null when memory ran out.
    GraphicsPath* Clone() const;

    Status Reset();
    FillMode GetFillMode() const { return fillMode_; }
    Status SetFillMode(FillMode mode);

    // Lines continue the open figure: from its last point to the first
    // point given (unless they are equal), then on.
    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddLine(const PointF& a, const PointF& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
    Status AddLine(INT x1, INT y1, INT x2, INT y2);
    Status AddLine(const Point& a, const Point& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
    Status AddLines(const PointF* points, INT count);
    Status AddLines(const Point* points, INT count);
    // A cubic curve from a through the control points c1, c2 to b.
    Status AddBezier(const PointF& a, const PointF& c1, const PointF& c2, const PointF& b);
    // Degrees clockwise from +x on the ellipse of the rectangle (true
    // angles); a sweep of 360 or more is the whole ellipse from the start.
    // The open figure is joined to the arc's start by a line.
    Status AddArc(const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddArc(const Rect& rect, REAL startAngle, REAL sweepAngle);
    Status AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    // Closed figures of their own.
    Status AddEllipse(const RectF& rect);
    Status AddEllipse(REAL x, REAL y, REAL width, REAL height);
    Status AddEllipse(const Rect& rect);
    Status AddEllipse(INT x, INT y, INT width, INT height);
    Status AddRectangle(const RectF& rect);
    Status AddRectangle(const Rect& rect);
    Status AddRectangles(const RectF* rects, INT count);
    Status AddPolygon(const PointF* points, INT count);
    Status AddPolygon(const Point* points, INT count);
    Status AddPie(const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddPath(const GraphicsPath* other, BOOL connect);

    // The next point starts a new figure; the current one stays open.
    Status StartFigure();
    Status CloseFigure();
    Status CloseAllFigures();

    // Every point through the matrix (null: unchanged).
    Status Transform(const Matrix* matrix);

    // The exact bounds of the curves after the matrix; with a pen widened by
    // half its drawn width (at least one pixel) on every side. The integer
    // form is floor(min) .. ceil(max). An empty path gives (0, 0, 0, 0).
    Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
    Status GetBounds(Rect* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;

    // The fill test of the path's fill mode (even-odd for Alternate), a
    // point on the boundary counting as inside. The graphics, when given,
    // transforms path and point alike and so changes nothing.
    BOOL IsVisible(REAL x, REAL y, const Graphics* graphics = nullptr) const;
    BOOL IsVisible(const PointF& point, const Graphics* graphics = nullptr) const {
        return IsVisible(point.X, point.Y, graphics);
    }
    BOOL IsVisible(INT x, INT y, const Graphics* graphics = nullptr) const {
        return IsVisible(static_cast<REAL>(x), static_cast<REAL>(y), graphics);
    }
    BOOL IsVisible(const Point& point, const Graphics* graphics = nullptr) const {
        return IsVisible(point.X, point.Y, graphics);
    }

    INT GetPointCount() const { return static_cast<INT>(points_.size()); }
    // InsufficientBuffer when count is below the point count.
    Status GetPathPoints(PointF* points, INT count) const;
    Status GetPathPoints(Point* points, INT count) const;
    Status GetPathTypes(BYTE* types, INT count) const;
    Status GetLastPoint(PointF* point) const;

    const std::vector<PointF>& points() const { return points_; }
    const std::vector<BYTE>& types() const { return types_; }

private:
    Status addPoints(const PointF* points, INT count, bool closed);
    Status appendArc(double x, double y, double width, double height, double start, double sweep, bool join);
    bool append(const PointF& point, BYTE type);
    bool figureOpen() const;

    std::vector<PointF> points_;
    std::vector<BYTE> types_;
    FillMode fillMode_;
    bool newFigure_ = true;
};

}  // namespace Gdiplus

namespace plat::gdi {

// The walk of a point list as figures of lines and cubic curves; the
// drawing code and the path queries share it.
class PathSink {
public:
    virtual ~PathSink() = default;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void curveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    virtual void close() = 0;
};
// Points go through the matrix on the way.
void walkPath(const std::vector<Gdiplus::PointF>& points, const std::vector<BYTE>& types, const Affine& matrix,
              PathSink& sink);

// The parametric angle (radians) of the point at a true angle (degrees) on
// an ellipse with half-axes a and b: atan2(a sin, b cos), continuous and
// equal to the angle itself at multiples of 90 degrees.
double ellipseParameter(double degrees, double a, double b);

// Figures of a path flattened to polygons (curves cut into short lines).
struct FlatFigure {
    std::vector<double> xy;  // x0, y0, x1, y1, ...
    bool closed = false;
};
std::vector<FlatFigure> flattenPath(const std::vector<Gdiplus::PointF>& points, const std::vector<BYTE>& types,
                                    const Affine& matrix);

}  // namespace plat::gdi
