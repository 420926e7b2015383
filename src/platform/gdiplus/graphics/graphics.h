#pragma once
// GDI+ drawing on a Bitmap, through cairo. Pixel centres lie at integer
// device coordinates (device point (x, y) is cairo's (x + 0.5, y + 0.5));
// the world transform maps drawing to device coordinates; pens below one
// device pixel draw one pixel wide and dash lengths count in that drawn
// width; the clip is a set of device pixels fixed when it is set. Failed
// calls draw nothing, return their status and keep it as the last status.

#include "platform/gdiplus/geometry/matrix.h"
#include "platform/gdiplus/geometry/path.h"
#include "platform/gdiplus/image/image.h"
#include "platform/gdiplus/paint/paint.h"
#include "platform/gdiplus/text/text.h"
#include "platform/gdiplus/types/types.h"

#include <functional>
#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_region cairo_region_t;

namespace Gdiplus {

class Graphics : public plat::gdi::LastStatus {
public:
    // Draws into the image's pixels; a null image or one without pixels
    // gives a graphics on which every call fails with InvalidParameter.
    explicit Graphics(Image* image);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    // The caller deletes it.
    static Graphics* FromImage(Image* image);
    // Draws into the DC's surface in the DC's logical coordinates (device
    // coordinates of this graphics are the DC's logical ones), its clip at
    // construction bounding every clip; a DC that draws nowhere (the
    // screen's) gives a graphics on which every call fails.
    explicit Graphics(HDC dc);
    static Graphics* FromHDC(HDC dc);

    void Flush();
    REAL GetDpiX() const { return 96.0f; }
    REAL GetDpiY() const { return 96.0f; }

    Status SetCompositingMode(CompositingMode mode);
    CompositingMode GetCompositingMode() const { return compositing_; }
    // Default, HighSpeed and None draw without antialiasing; HighQuality and
    // AntiAlias with it.
    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return smoothing_; }
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return interpolation_; }

    // The clip. A rectangle is taken in world coordinates at the call and
    // kept in device pixels: pixel i lies inside when left <= i < right with
    // the device edges rounded to nearest (floor(v + 0.5)).
    Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace);
    Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
    Status SetClip(const GraphicsPath* path, CombineMode mode = CombineModeReplace);
    Status IntersectClip(const Rect& rect) { return SetClip(rect, CombineModeIntersect); }
    Status IntersectClip(const RectF& rect) { return SetClip(rect, CombineModeIntersect); }
    Status ExcludeClip(const Rect& rect) { return SetClip(rect, CombineModeExclude); }
    Status ExcludeClip(const RectF& rect) { return SetClip(rect, CombineModeExclude); }
    Status ResetClip();
    // The clip's bounds in current world coordinates; without a clip the
    // whole image. The integer form is floor(min) .. ceil(max).
    Status GetClipBounds(RectF* rect) const;
    Status GetClipBounds(Rect* rect) const;
    BOOL IsClipEmpty() const;

    // The world transform (drawing to device).
    Status ResetTransform();
    Status SetTransform(const Matrix* matrix);
    Status GetTransform(Matrix* matrix) const;
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    // Page space is device space here (unit pixel, scale 1). Device to world
    // fails with InvalidParameter, points unchanged, when the transform has
    // no inverse. Integer points are rounded floor(v + 0.5).
    Status TransformPoints(CoordinateSpace destSpace, CoordinateSpace srcSpace, PointF* points, INT count) const;
    Status TransformPoints(CoordinateSpace destSpace, CoordinateSpace srcSpace, Point* points, INT count) const;

    // Every pixel inside the clip becomes the colour (compositing ignored).
    Status Clear(const Color& color);

    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, const Rect& rect);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangles(const Brush* brush, const RectF* rects, INT count);
    Status DrawRectangle(const Pen* pen, const RectF& rect);
    Status DrawRectangle(const Pen* pen, const Rect& rect);
    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);

    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(const Pen* pen, const PointF& a, const PointF& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
    Status DrawLine(const Pen* pen, const Point& a, const Point& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
    // At least 2 points.
    Status DrawLines(const Pen* pen, const PointF* points, INT count);
    Status DrawLines(const Pen* pen, const Point* points, INT count);
    // At least 3 points.
    Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
    Status DrawPolygon(const Pen* pen, const Point* points, INT count);
    Status FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode = FillModeAlternate);
    Status FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode = FillModeAlternate);

    Status DrawEllipse(const Pen* pen, const RectF& rect);
    Status DrawEllipse(const Pen* pen, const Rect& rect);
    Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height);
    Status FillEllipse(const Brush* brush, const RectF& rect);
    Status FillEllipse(const Brush* brush, const Rect& rect);
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height);

    // Degrees clockwise from +x, true angles on the ellipse; a zero or
    // negative width or height is InvalidParameter.
    Status DrawArc(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status DrawArc(const Pen* pen, const Rect& rect, REAL startAngle, REAL sweepAngle);
    Status DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status DrawArc(const Pen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    Status DrawPie(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status DrawPie(const Pen* pen, const Rect& rect, REAL startAngle, REAL sweepAngle);
    Status DrawPie(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status DrawPie(const Pen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    Status FillPie(const Brush* brush, const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status FillPie(const Brush* brush, const Rect& rect, REAL startAngle, REAL sweepAngle);
    Status FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status FillPie(const Brush* brush, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);

    // Every figure stroked (closed ones joined at the closure) or filled
    // (open ones closed) with the path's fill mode.
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    Status FillPath(const Brush* brush, const GraphicsPath* path);

    // At natural size, or scaled into a rectangle with bilinear filtering
    // (nearest neighbour with that interpolation mode), the pixel centres of
    // image and target aligned. Drawing a bitmap onto itself is
    // InvalidParameter.
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, REAL x, REAL y);
    Status DrawImage(Image* image, const Point& point) { return DrawImage(image, point.X, point.Y); }
    Status DrawImage(Image* image, const PointF& point) { return DrawImage(image, point.X, point.Y); }
    Status DrawImage(Image* image, const RectF& dest);
    Status DrawImage(Image* image, const Rect& dest);
    Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    // The source rectangle in pixels (unit pixel only).
    Status DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                     Unit srcUnit);
    Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit);

    // Text laid out in a rectangle by the format (null: the default), or
    // from a point (or an empty rectangle) without wrapping or clipping.
    // length -1: up to the terminator.
    Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                      const StringFormat* format, const Brush* brush);
    Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const Brush* brush);
    Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                      const StringFormat* format, const Brush* brush);
    // The box of the laid-out lines with their padding; the characters on
    // the visible lines and their number.
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                         const StringFormat* format, RectF* bounds, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr) const;
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin, RectF* bounds) const;
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                         const StringFormat* format, RectF* bounds) const;

private:
    struct Clip;
    Status ready() const;
    Status fill(const Brush* brush, const GraphicsPath& path, FillMode mode);
    Status stroke(const Pen* pen, const GraphicsPath& path);
    Status drawImage(Image* image, double x, double y, double width, double height, double sx, double sy, double sw,
                     double sh);
    // Draws a shape through the clip with the brush: directly, or through a
    // coverage mask when the clip is a pixel mask or the shape is made of
    // overlapping parts.
    template <typename Shape>
    void paintShape(const Brush* brush, bool separateParts, const Shape& shape);
    // paintShape for callers outside graphics.cpp (text).
    void paintShapeOf(const Brush* brush, const std::function<void()>& shape);
    void applyClip();
    Status combineClip(Clip next, CombineMode mode);
    Clip clipOfRect(const RectF& rect) const;
    Clip clipOfPath(const GraphicsPath& path) const;
    void deviceBoundsOfClip(double bounds[4]) const;
    // The world transform followed by the offset of an HDC's logical
    // coordinates on its surface.
    plat::gdi::Affine device() const;

    cairo_t* cr_ = nullptr;
    cairo_surface_t* target_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    Matrix world_;
    CompositingMode compositing_ = CompositingModeSourceOver;
    SmoothingMode smoothing_ = SmoothingModeNone;
    InterpolationMode interpolation_ = InterpolationModeBilinear;
    std::unique_ptr<Clip> clip_;
    int originX_ = 0;
    int originY_ = 0;
    cairo_region_t* base_ = nullptr;  // an HDC's clip in surface pixels
    GraphicsPath scratch_;
};

}  // namespace Gdiplus
