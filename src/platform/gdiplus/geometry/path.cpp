/*
 * Builds paths as two parallel arrays, points_ and types_, and answers questions about them.
 * Straight shapes are added through addPoints, arcs, ellipses and pies through appendArc; both cut
 * the arrays back to their old length when memory runs out. newFigure_ carries state between
 * calls: it says whether the next point opens a figure or continues the last one. Reading goes
 * through walkPath, which transforms the points and reports moves, lines, curves and closes to a
 * PathSink. One sink gathers bounds, the other turns curves into short lines for hit tests and
 * flattenPath callers.
 */
#include "platform/gdiplus/geometry/path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

namespace Gdiplus {

namespace {

constexpr BYTE kStart = PathPointTypeStart;
constexpr BYTE kLine = PathPointTypeLine;
constexpr BYTE kBezier = PathPointTypeBezier;
constexpr BYTE kClose = PathPointTypeCloseSubpath;
constexpr double kQuarter = std::numbers::pi / 2;

bool finite(double v) { return std::isfinite(v); }

// cos and sin of a parameter, exact at quarter turns.
void cosSin(double t, double& c, double& s) {
    // t counted in quarter turns. Within the tolerance of a whole number the result is exactly 0,
    // 1 or -1, so arc ends at quarter turns fall exactly on the ellipse's axes.
    double q = t / kQuarter;
    double r = std::round(q);
    if (std::fabs(q - r) < 1e-12) {
        long k = static_cast<long>(r) % 4;
        // % keeps the sign: -1 quarter turn becomes 3, giving c = 0 and s = -1.
        if (k < 0) k += 4;
        c = k == 0 ? 1 : k == 2 ? -1 : 0;
        s = k == 1 ? 1 : k == 3 ? -1 : 0;
        return;
    }
    c = std::cos(t);
    s = std::sin(t);
}

}  // namespace

GraphicsPath::GraphicsPath(FillMode fillMode) : fillMode_(fillMode) {
    if (fillMode != FillModeAlternate && fillMode != FillModeWinding) {
        // A constructor can't return a status, so an unknown mode is replaced by a usable one and
        // the error is kept for GetLastStatus.
        fillMode_ = FillModeAlternate;
        keep(InvalidParameter);
    }
}

GraphicsPath::GraphicsPath(const PointF* points, const BYTE* types, INT count, FillMode fillMode)
    : GraphicsPath(fillMode) {
    if (count < 0 || (count > 0 && (points == nullptr || types == nullptr))) {
        keep(InvalidParameter);
        return;
    }
    try {
        points_.assign(points, points + count);
        types_.assign(types, types + count);
    } catch (const std::bad_alloc&) {
        // The points may already be stored when the types fail, so both arrays are emptied to keep
        // their lengths equal.
        points_.clear();
        types_.clear();
        keep(OutOfMemory);
        return;
    }
    // A close flag on the last point means that figure is finished and the next point opens
    // another; without it, later calls continue the figure.
    newFigure_ = types_.empty() || (types_.back() & kClose) != 0;
}

GraphicsPath::GraphicsPath(const Point* points, const BYTE* types, INT count, FillMode fillMode)
    : GraphicsPath(fillMode) {
    if (count < 0 || (count > 0 && (points == nullptr || types == nullptr))) {
        keep(InvalidParameter);
        return;
    }
    try {
        for (INT i = 0; i < count; ++i) points_.emplace_back(points[i]);
        types_.assign(types, types + count);
    } catch (const std::bad_alloc&) {
        points_.clear();
        types_.clear();
        keep(OutOfMemory);
        return;
    }
    newFigure_ = types_.empty() || (types_.back() & kClose) != 0;
}

GraphicsPath* GraphicsPath::Clone() const {
    auto* copy = new (std::nothrow) GraphicsPath(points_.data(), types_.data(), GetPointCount(), fillMode_);
    if (copy == nullptr) return nullptr;
    // The constructor reports lack of memory only through its status, so a half-made copy is found
    // and deleted here.
    if (copy->GetLastStatus() != Ok) {
        delete copy;
        return nullptr;
    }
    // The constructor derives this flag from the last type byte alone, which would lose a
    // StartFigure made after an open figure.
    copy->newFigure_ = newFigure_;
    return copy;
}

Status GraphicsPath::Reset() {
    points_.clear();
    types_.clear();
    fillMode_ = FillModeAlternate;
    newFigure_ = true;
    return Ok;
}

Status GraphicsPath::SetFillMode(FillMode mode) {
    if (mode != FillModeAlternate && mode != FillModeWinding) return keep(InvalidParameter);
    fillMode_ = mode;
    return Ok;
}

bool GraphicsPath::append(const PointF& point, BYTE type) {
    try {
        points_.push_back(point);
        try {
            types_.push_back(type);
        } catch (...) {
            // Takes the point back so the arrays stay equally long, then rethrows to the outer
            // handler, which turns the failure into false.
            points_.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool GraphicsPath::figureOpen() const {
    // The emptiness test has to come before types_.back(), which needs an element.
    return !newFigure_ && !points_.empty() && (types_.back() & kClose) == 0;
}

// Appends the points as one run of lines. When a figure is open the first point is joined to it by
// a line, or dropped if it equals the last point: after a line from (0, 0) to (10, 0), adding (10,
// 0) and (10, 5) stores just (10, 5).
Status GraphicsPath::addPoints(const PointF* points, INT count, bool closed) {
    std::size_t before = points_.size();
    bool wasNew = newFigure_;
    // Makes figureOpen() false, so a closed shape starts a figure of its own instead of being
    // joined to the current one.
    if (closed) newFigure_ = true;
    for (INT i = 0; i < count; ++i) {
        bool ok;
        if (i == 0) {
            if (figureOpen()) {
                ok = points[0].Equals(points_.back()) || append(points[0], kLine);
            } else {
                ok = append(points[0], kStart);
                newFigure_ = false;
            }
        } else {
            ok = append(points[i], kLine);
        }
        if (!ok) {
            // Both arrays may have grown by some points; cutting them back and restoring the flag
            // leaves the path as it was before the call.
            points_.resize(before);
            types_.resize(before);
            newFigure_ = wasNew;
            return keep(OutOfMemory);
        }
    }
    if (closed && !types_.empty()) {
        // The flag stands for the closing line, so the first point isn't repeated: a rectangle
        // stores four points, the last being a line point with the close flag.
        types_.back() |= kClose;
        newFigure_ = true;
    }
    return Ok;
}

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
    const PointF points[2] = {{x1, y1}, {x2, y2}};
    return addPoints(points, 2, false);
}

Status GraphicsPath::AddLine(INT x1, INT y1, INT x2, INT y2) {
    return AddLine(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

Status GraphicsPath::AddLines(const PointF* points, INT count) {
    if (points == nullptr || count <= 0) return keep(InvalidParameter);
    return addPoints(points, count, false);
}

Status GraphicsPath::AddLines(const Point* points, INT count) {
    if (points == nullptr || count <= 0) return keep(InvalidParameter);
    std::vector<PointF> copy;
    try {
        copy.assign(points, points + count);
    } catch (const std::bad_alloc&) {
        return keep(OutOfMemory);
    }
    return addPoints(copy.data(), count, false);
}

Status GraphicsPath::AddBezier(const PointF& a, const PointF& c1, const PointF& c2, const PointF& b) {
    std::size_t before = points_.size();
    bool wasNew = newFigure_;
    bool ok;
    if (figureOpen()) {
        // As in addPoints, a start point equal to the current end is shared, so the segment then
        // adds just its three Bezier points.
        ok = a.Equals(points_.back()) || append(a, kLine);
    } else {
        ok = append(a, kStart);
        newFigure_ = false;
    }
    // && stops at the first failed append, and the block below removes whatever went in before it.
    ok = ok && append(c1, kBezier) && append(c2, kBezier) && append(b, kBezier);
    if (!ok) {
        points_.resize(before);
        types_.resize(before);
        newFigure_ = wasNew;
        return keep(OutOfMemory);
    }
    return Ok;
}

// Adds an arc of the ellipse inscribed in the box as cubic Bezier pieces. The angles are turned
// into ellipse parameters first. With join the arc's first point continues an open figure;
// otherwise it starts a new one.
Status GraphicsPath::appendArc(double x, double y, double width, double height, double start, double sweep,
                               bool join) {
    if (!finite(x) || !finite(y) || !finite(width) || !finite(height) || !finite(start) || !finite(sweep) ||
        width <= 0 || height <= 0) {
        return keep(InvalidParameter);
    }
    double a = width / 2, b = height / 2;
    double cx = x + a, cy = y + b;
    double t1 = plat::gdi::ellipseParameter(start, a, b);
    double t2;
    // Sweeps of a full turn or more are cut to exactly one turn in their direction, so 720 degrees
    // draws the same as 360.
    if (sweep >= 360) {
        t2 = t1 + 2 * std::numbers::pi;
    } else if (sweep <= -360) {
        t2 = t1 - 2 * std::numbers::pi;
    } else {
        t2 = plat::gdi::ellipseParameter(start + sweep, a, b);
    }
    auto at = [&](double t) {
        double c, s;
        cosSin(t, c, s);
        return PointF(static_cast<REAL>(cx + a * c), static_cast<REAL>(cy + b * s));
    };

    std::size_t before = points_.size();
    bool wasNew = newFigure_;
    PointF first = at(t1);
    bool ok;
    if (join && figureOpen()) {
        ok = first.Equals(points_.back()) || append(first, kLine);
    } else {
        ok = append(first, kStart);
        newFigure_ = false;
    }
    double span = t2 - t1;
    // One cubic covers at most a quarter turn: 100 degrees on a circle gives ceil(1.11) = 2
    // pieces. The small subtraction keeps a quarter turn that rounding pushed just above 1 from
    // costing a second piece. A zero sweep adds no curve, only the first point.
    int pieces = span == 0 ? 0 : std::max(1, static_cast<int>(std::ceil(std::fabs(span) / kQuarter - 1e-9)));
    double step = pieces > 0 ? span / pieces : 0;
    // Length of the control arms relative to the radii, about 0.5523 for a quarter turn. A
    // negative sweep makes step and k negative, which turns the arms the other way.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces && ok; ++i) {
        double ta = t1 + step * i;
        // The last piece ends on t2 itself, not on a sum of steps, so rounding doesn't move the
        // arc's end.
        double tb = i + 1 == pieces ? t2 : t1 + step * (i + 1);
        double ca, sa, cb, sb;
        cosSin(ta, ca, sa);
        cosSin(tb, cb, sb);
        // The tangent at parameter t is (-a sin t, b cos t). c1 goes k along it from the piece's
        // start and c2 goes k back along it from the piece's end, so neighbouring pieces meet
        // smoothly.
        PointF c1(static_cast<REAL>(cx + a * (ca - k * sa)), static_cast<REAL>(cy + b * (sa + k * ca)));
        PointF c2(static_cast<REAL>(cx + a * (cb + k * sb)), static_cast<REAL>(cy + b * (sb - k * cb)));
        ok = append(c1, kBezier) && append(c2, kBezier) && append(at(tb), kBezier);
    }
    if (!ok) {
        points_.resize(before);
        types_.resize(before);
        newFigure_ = wasNew;
        return keep(OutOfMemory);
    }
    return Ok;
}

Status GraphicsPath::AddArc(const RectF& rect, REAL startAngle, REAL sweepAngle) {
    return appendArc(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle, true);
}
Status GraphicsPath::AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
    return appendArc(x, y, width, height, startAngle, sweepAngle, true);
}
Status GraphicsPath::AddArc(const Rect& rect, REAL startAngle, REAL sweepAngle) {
    return appendArc(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle, true);
}
Status GraphicsPath::AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle) {
    return appendArc(x, y, width, height, startAngle, sweepAngle, true);
}

Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL width, REAL height) {
    // Written as a negated comparison so that NaN fails too. Rejecting here, before newFigure_ is
    // set, leaves an open figure open.
    if (!(width > 0) || !(height > 0)) return keep(InvalidParameter);
    newFigure_ = true;
    // Starts at the rightmost point and stores 13 points: the start and four quarter curves of
    // three points each.
    Status status = appendArc(x, y, width, height, 0, 360, false);
    if (status == Ok) {
        types_.back() |= kClose;
        newFigure_ = true;
    }
    return status;
}
Status GraphicsPath::AddEllipse(const RectF& rect) { return AddEllipse(rect.X, rect.Y, rect.Width, rect.Height); }
Status GraphicsPath::AddEllipse(const Rect& rect) { return AddEllipse(rect.X, rect.Y, rect.Width, rect.Height); }
Status GraphicsPath::AddEllipse(INT x, INT y, INT width, INT height) {
    return AddEllipse(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height));
}

Status GraphicsPath::AddRectangle(const RectF& rect) {
    if (!finite(rect.X) || !finite(rect.Y) || !finite(rect.Width) || !finite(rect.Height)) return keep(InvalidParameter);
    // An empty rectangle is accepted and adds nothing, whereas AddEllipse rejects one.
    if (rect.Width <= 0 || rect.Height <= 0) return Ok;
    const PointF corners[4] = {{rect.X, rect.Y},
                               {rect.X + rect.Width, rect.Y},
                               {rect.X + rect.Width, rect.Y + rect.Height},
                               {rect.X, rect.Y + rect.Height}};
    return addPoints(corners, 4, true);
}

Status GraphicsPath::AddRectangle(const Rect& rect) {
    return AddRectangle(RectF(static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
                              static_cast<REAL>(rect.Height)));
}

Status GraphicsPath::AddRectangles(const RectF* rects, INT count) {
    if (rects == nullptr || count <= 0) return keep(InvalidParameter);
    for (INT i = 0; i < count; ++i) {
        // Stops at the first failure; rectangles added before it stay in the path.
        if (Status s = AddRectangle(rects[i]); s != Ok) return s;
    }
    return Ok;
}

Status GraphicsPath::AddPolygon(const PointF* points, INT count) {
    if (points == nullptr || count < 3) return keep(InvalidParameter);
    return addPoints(points, count, true);
}

Status GraphicsPath::AddPolygon(const Point* points, INT count) {
    if (points == nullptr || count < 3) return keep(InvalidParameter);
    std::vector<PointF> copy;
    try {
        copy.assign(points, points + count);
    } catch (const std::bad_alloc&) {
        return keep(OutOfMemory);
    }
    return addPoints(copy.data(), count, true);
}

// Builds the figure from the centre, a line to the arc's start, the arc, and a close flag that
// stands for the line back to the centre.
Status GraphicsPath::AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
    if (!(width > 0) || !(height > 0)) return keep(InvalidParameter);
    std::size_t before = points_.size();
    newFigure_ = true;
    if (!append(PointF(x + width / 2, y + height / 2), kStart)) return keep(OutOfMemory);
    // Must be cleared before appendArc, which joins the arc to the centre only while a figure is
    // open.
    newFigure_ = false;
    Status status = appendArc(x, y, width, height, startAngle, sweepAngle, true);
    if (status != Ok) {
        // appendArc undoes its own points; this also removes the centre added above.
        points_.resize(before);
        types_.resize(before);
        newFigure_ = true;
        return status;
    }
    types_.back() |= kClose;
    newFigure_ = true;
    return Ok;
}

Status GraphicsPath::AddPie(const RectF& rect, REAL startAngle, REAL sweepAngle) {
    return AddPie(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status GraphicsPath::AddPath(const GraphicsPath* other, BOOL connect) {
    if (other == nullptr) return keep(InvalidParameter);
    if (other->points_.empty()) return Ok;
    // Works on copies because other may be this path: inserting a vector's own range into itself
    // is not allowed. The copy also lets the first type be changed without touching other.
    std::vector<PointF> points = other->points_;
    std::vector<BYTE> types = other->types_;
    std::size_t before = points_.size();
    bool join = connect && figureOpen();
    if (join) {
        // Only the point type is replaced and the flag bits stay. Turning the start into a line
        // point is what connects the two figures.
        types[0] = static_cast<BYTE>((types[0] & ~PathPointTypePathTypeMask) | kLine);
    } else {
        types[0] = static_cast<BYTE>((types[0] & ~PathPointTypePathTypeMask) | kStart);
    }
    try {
        points_.insert(points_.end(), points.begin(), points.end());
        types_.insert(types_.end(), types.begin(), types.end());
    } catch (const std::bad_alloc&) {
        points_.resize(before);
        types_.resize(before);
        return keep(OutOfMemory);
    }
    // The path now ends with other's last figure, so its close flag decides whether later points
    // continue it.
    newFigure_ = (types_.back() & kClose) != 0;
    return Ok;
}

Status GraphicsPath::StartFigure() {
    newFigure_ = true;
    return Ok;
}

Status GraphicsPath::CloseFigure() {
    if (!points_.empty()) types_.back() |= kClose;
    newFigure_ = true;
    return Ok;
}

Status GraphicsPath::CloseAllFigures() {
    for (std::size_t i = 0; i < types_.size(); ++i) {
        // A figure ends at the last point of the path or just before a start point. For start,
        // line, start, line the flag goes on indexes 1 and 3.
        bool last = i + 1 == types_.size() || (types_[i + 1] & PathPointTypePathTypeMask) == kStart;
        if (last) types_[i] |= kClose;
    }
    newFigure_ = true;
    return Ok;
}

Status GraphicsPath::Transform(const Matrix* matrix) {
    if (matrix == nullptr) return Ok;
    // TransformPoints rejects a count of zero, so an empty path has to succeed here.
    if (points_.empty()) return Ok;
    return keep(matrix->TransformPoints(points_.data(), GetPointCount()));
}

namespace {

// Bounds of every point a walk passes and of the curves' extremes.
class BoundsSink final : public plat::gdi::PathSink {
public:
    void moveTo(double x, double y) override {
        add(x, y);
        lastX_ = x;
        lastY_ = y;
    }
    void lineTo(double x, double y) override { moveTo(x, y); }
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3) override {
        // Runs before moveTo, because the curve begins at lastX_, lastY_ and moveTo overwrites
        // them.
        extremes(lastX_, x1, x2, x3, lastY_, y1, y2, y3);
        moveTo(x3, y3);
    }
    // The closing line joins two points already counted, so it can't widen the bounds.
    void close() override {}

    bool empty() const { return empty_; }
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

private:
    void add(double x, double y) {
        // The first point sets all four sides; otherwise the initial zeros would pull the origin
        // into the bounds.
        if (empty_) {
            minX = maxX = x;
            minY = maxY = y;
            empty_ = false;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    static double cubic(double p0, double p1, double p2, double p3, double t) {
        double u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
    }
    void extremes(double x0, double x1, double x2, double x3, double y0, double y1, double y2, double y3) {
        // The derivative of a cubic is quadratic, so each axis gives at most two roots and four
        // places are enough.
        double roots[4];
        int n = 0;
        for (int axis = 0; axis < 2; ++axis) {
            double p0 = axis == 0 ? x0 : y0, p1 = axis == 0 ? x1 : y1, p2 = axis == 0 ? x2 : y2,
                   p3 = axis == 0 ? x3 : y3;
            // a, b and c are the coefficients of one third of the derivative, a t^2 + b t + c. For
            // values 0, 10, 10, 0 they are 0, -20 and 10, so t = 0.5 and the curve's extreme is
            // 7.5, well short of the control value 10.
            double a = -p0 + 3 * p1 - 3 * p2 + p3;
            double b = 2 * (p0 - 2 * p1 + p2);
            double c = p1 - p0;
            // With a almost zero the quadratic formula would divide by it, so the linear equation
            // is solved instead. If b is almost zero as well, no root is taken for this axis.
            if (std::fabs(a) < 1e-12) {
                if (std::fabs(b) > 1e-12) roots[n++] = -c / b;
            } else {
                double d = b * b - 4 * a * c;
                if (d >= 0) {
                    double r = std::sqrt(d);
                    roots[n++] = (-b + r) / (2 * a);
                    roots[n++] = (-b - r) / (2 * a);
                }
            }
        }
        for (int i = 0; i < n; ++i) {
            double t = roots[i];
            // Ends of the curve are added by the callers as plain points. Adding a whole curve
            // point for a root of one axis does no harm to the other, since that point is on the
            // curve too.
            if (t > 0 && t < 1) add(cubic(x0, x1, x2, x3, t), cubic(y0, y1, y2, y3, t));
        }
    }

    bool empty_ = true;
    double lastX_ = 0, lastY_ = 0;
};

bool computeBounds(const GraphicsPath& path, const Matrix* matrix, const Pen* pen, double bounds[4]) {
    plat::gdi::Affine affine = matrix ? plat::gdi::Affine::of(*matrix) : plat::gdi::Affine{};
    BoundsSink sink;
    plat::gdi::walkPath(path.points(), path.types(), affine, sink);
    if (sink.empty()) return false;
    double grow = 0;
    // Half the pen width is added on all four sides, with the scaled width taken as at least 1.
    // Width 4 under a scale of 2 grows the bounds by 4; width 0.5 unscaled grows them by 0.5.
    if (pen != nullptr) grow = std::max(1.0, pen->GetWidth() * affine.axisScale()) / 2;
    bounds[0] = sink.minX - grow;
    bounds[1] = sink.minY - grow;
    bounds[2] = sink.maxX + grow;
    bounds[3] = sink.maxY + grow;
    return true;
}

}  // namespace

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const Pen* pen) const {
    if (bounds == nullptr) return keep(InvalidParameter);
    double b[4];
    if (!computeBounds(*this, matrix, pen, b)) {
        *bounds = RectF(0, 0, 0, 0);
        return Ok;
    }
    *bounds = RectF(static_cast<REAL>(b[0]), static_cast<REAL>(b[1]), static_cast<REAL>(b[2] - b[0]),
                    static_cast<REAL>(b[3] - b[1]));
    return Ok;
}

Status GraphicsPath::GetBounds(Rect* bounds, const Matrix* matrix, const Pen* pen) const {
    if (bounds == nullptr) return keep(InvalidParameter);
    double b[4];
    if (!computeBounds(*this, matrix, pen, b)) {
        *bounds = Rect(0, 0, 0, 0);
        return Ok;
    }
    // Rounds outwards so the integer rectangle covers the real one: 0.2 to 9.1 becomes 0 to 10.
    double left = std::floor(b[0]), top = std::floor(b[1]);
    double right = std::ceil(b[2]), bottom = std::ceil(b[3]);
    constexpr double lo = std::numeric_limits<INT>::min(), hi = std::numeric_limits<INT>::max();
    // The extents are tested apart from the edges, because -2e9 and 2e9 both fit an INT while
    // their difference does not. The negated form sends NaN to the overflow branch as well.
    if (!(left >= lo && top >= lo && right <= hi && bottom <= hi && right - left <= hi && bottom - top <= hi)) {
        return keep(ValueOverflow);
    }
    *bounds = Rect(static_cast<INT>(left), static_cast<INT>(top), static_cast<INT>(right - left),
                   static_cast<INT>(bottom - top));
    return Ok;
}

// Flattens the path without a transform, then casts a ray from the point towards larger x and
// counts the edges it crosses. A point on an edge counts as inside under either fill mode.
BOOL GraphicsPath::IsVisible(REAL x, REAL y, const Graphics*) const {
    std::vector<plat::gdi::FlatFigure> figures;
    try {
        figures = plat::gdi::flattenPath(points_, types_, plat::gdi::Affine{});
    } catch (const std::bad_alloc&) {
        keep(OutOfMemory);
        return FALSE;
    }
    const double px = x, py = y;
    int crossings = 0;
    int winding = 0;
    for (const auto& figure : figures) {
        std::size_t n = figure.xy.size() / 2;
        if (n < 2) continue;
        for (std::size_t i = 0; i < n; ++i) {
            double x0 = figure.xy[2 * i], y0 = figure.xy[2 * i + 1];
            // Wraps from the last point to the first, so an open figure is tested as if it were
            // closed.
            std::size_t j = (i + 1) % n;
            double x1 = figure.xy[2 * j], y1 = figure.xy[2 * j + 1];
            // On the boundary.
            double dx = x1 - x0, dy = y1 - y0;
            double len2 = dx * dx + dy * dy;
            // Position on the edge nearest to the point, clamped to its two ends. An edge of zero
            // length uses its start point and avoids the division.
            double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
            // This is a squared distance, so the tolerance is 1e-5 units.
            if (ex * ex + ey * ey <= 1e-10) return TRUE;
            // Counting one end as above and the other as not above makes a ray through a shared
            // vertex count a passing outline once. Horizontal edges fail the test, so dy isn't
            // zero in the division below.
            if ((y0 > py) != (y1 > py)) {
                double xi = x0 + (py - y0) * dx / dy;
                if (px < xi) {
                    crossings ^= 1;
                    winding += y1 > y0 ? 1 : -1;
                }
            }
        }
    }
    // With two nested squares drawn in the same direction, a point in the inner one has two
    // crossings and winding 2 or -2: outside for alternate, inside for winding.
    return fillMode_ == FillModeAlternate ? crossings != 0 : winding != 0;
}

Status GraphicsPath::GetPathPoints(PointF* points, INT count) const {
    if (points == nullptr || count <= 0) return keep(InvalidParameter);
    // count is the room in the caller's buffer. If it is too small nothing is written; if larger,
    // the rest is left untouched.
    if (count < GetPointCount()) return keep(InsufficientBuffer);
    std::copy(points_.begin(), points_.end(), points);
    return Ok;
}

Status GraphicsPath::GetPathPoints(Point* points, INT count) const {
    if (points == nullptr || count <= 0) return keep(InvalidParameter);
    if (count < GetPointCount()) return keep(InsufficientBuffer);
    for (std::size_t i = 0; i < points_.size(); ++i) {
        points[i] = Point(plat::gdi::roundHalfUp(points_[i].X), plat::gdi::roundHalfUp(points_[i].Y));
    }
    return Ok;
}

Status GraphicsPath::GetPathTypes(BYTE* types, INT count) const {
    if (types == nullptr || count <= 0) return keep(InvalidParameter);
    if (count < GetPointCount()) return keep(InsufficientBuffer);
    std::copy(types_.begin(), types_.end(), types);
    return Ok;
}

Status GraphicsPath::GetLastPoint(PointF* point) const {
    if (point == nullptr || points_.empty()) return keep(InvalidParameter);
    *point = points_.back();
    return Ok;
}

}  // namespace Gdiplus

namespace plat::gdi {

// Reports the path to the sink in transformed coordinates. Curves are passed on as curves, which
// is exact because an affine map of a Bezier is the Bezier of the mapped points.
void walkPath(const std::vector<Gdiplus::PointF>& points, const std::vector<BYTE>& types, const Affine& m,
              PathSink& sink) {
    using namespace Gdiplus;
    std::size_t n = std::min(points.size(), types.size());
    bool start = true;
    for (std::size_t i = 0; i < n; ++i) {
        BYTE type = types[i];
        double x = m.x(points[i].X, points[i].Y), y = m.y(points[i].X, points[i].Y);
        // The first point and the one after a close are moves whatever their type says, so a sink
        // gets a moveTo before other calls for a figure.
        if (start || (type & PathPointTypePathTypeMask) == PathPointTypeStart) {
            sink.moveTo(x, y);
            start = false;
        } else if ((type & PathPointTypePathTypeMask) == PathPointTypeBezier && i + 2 < n &&
                   (types[i + 1] & PathPointTypePathTypeMask) == PathPointTypeBezier &&
                   (types[i + 2] & PathPointTypePathTypeMask) == PathPointTypeBezier) {
            // Reached only when three Bezier points follow in a row; a Bezier point without two
            // successors falls through to lineTo.
            const PointF& b = points[i + 1];
            const PointF& c = points[i + 2];
            sink.curveTo(x, y, m.x(b.X, b.Y), m.y(b.X, b.Y), m.x(c.X, c.Y), m.y(c.X, c.Y));
            i += 2;
            // The close flag sits on the curve's end point, so the test below must look at that
            // type and not at the first control point's.
            type = types[i];
        } else {
            sink.lineTo(x, y);
        }
        if ((type & PathPointTypeCloseSubpath) != 0) {
            sink.close();
            start = true;
        }
    }
}

// Converts the direction of a ray from the centre into the parameter t at which (a cos t, b sin t)
// lies on that ray. For a = 10, b = 5 and 45 degrees, t is about 63.4 degrees and the point is
// about (4.47, 4.47).
double ellipseParameter(double degrees, double a, double b) {
    double r = degrees * std::numbers::pi / 180.0;
    // On the axes and on a circle the two angles agree, so the value passes through without
    // trigonometric rounding.
    if (std::fmod(degrees, 90.0) == 0 || a == b) return r;
    double t = std::atan2(a * std::sin(r), b * std::cos(r));
    // atan2 forgets whole turns. Adding only the nearest difference keeps the result in the turn
    // of the input, so 405 degrees stays near 405 and appendArc's t2 - t1 keeps the size and sign
    // of the sweep.
    return r + std::remainder(t - r, 2 * std::numbers::pi);
}

namespace {

class FlattenSink final : public PathSink {
public:
    explicit FlattenSink(std::vector<FlatFigure>& out) : out_(out) {}
    void moveTo(double x, double y) override {
        // Each move opens a new figure. point() relies on this, since it writes to out_.back().
        out_.emplace_back();
        point(x, y);
    }
    void lineTo(double x, double y) override { point(x, y); }
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3) override {
        // The length of the control polygon is never less than that of the curve, so it serves as
        // a cheap upper estimate.
        double len = std::hypot(x1 - lastX_, y1 - lastY_) + std::hypot(x2 - x1, y2 - y1) + std::hypot(x3 - x2, y3 - y2);
        // About one step for each 2 units, between 8 and 256: length 100 gives 50 steps and length
        // 5 gives 8.
        int steps = std::clamp(static_cast<int>(std::ceil(len / 2)), 8, 256);
        // Saved because point() moves lastX_ and lastY_ on with each step, while the formula needs
        // the curve's start throughout.
        double x0 = lastX_, y0 = lastY_;
        for (int i = 1; i <= steps; ++i) {
            double t = static_cast<double>(i) / steps, u = 1 - t;
            double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            if (i == steps) {
                // The end is stored as given, so the next segment starts without a rounding gap.
                point(x3, y3);
            } else {
                point(a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3);
            }
        }
    }
    void close() override {
        // Only sets a mark; the first point isn't repeated, so users of the figure must add the
        // closing edge themselves.
        if (!out_.empty()) out_.back().closed = true;
    }

private:
    void point(double x, double y) {
        out_.back().xy.push_back(x);
        out_.back().xy.push_back(y);
        lastX_ = x;
        lastY_ = y;
    }
    std::vector<FlatFigure>& out_;
    double lastX_ = 0, lastY_ = 0;
};

}  // namespace

std::vector<FlatFigure> flattenPath(const std::vector<Gdiplus::PointF>& points, const std::vector<BYTE>& types,
                                    const Affine& matrix) {
    std::vector<FlatFigure> figures;
    FlattenSink sink(figures);
    // The matrix is applied before curves are split, so the number of steps follows the
    // transformed size and not the path's own units.
    walkPath(points, types, matrix, sink);
    return figures;
}

}  // namespace plat::gdi
