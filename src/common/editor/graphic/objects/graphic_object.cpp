/*
 * Keeps each polygon twice, as stored normalized points and as image points in canvas pixels, and
 * draws it through GDI+ or the scene-graph builder. New stored points run through projectPoints to
 * the image points and then through rebuildPath, which derives path, length, bounds and box from
 * them. A move goes the other way: it changes the image points, writes them back with storePoints
 * and rebuilds. Drawing with a changed PTZ position projects and rebuilds first, so hit tests and
 * invalidation then work on the shape as last drawn.
 */
#include "common/editor/graphic/objects/graphic_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "common/editor/graphic/geometry/geometry.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"

using Gdiplus::Point;
using Gdiplus::PointF;
using Gdiplus::Rect;

namespace {

constexpr int kSelectedOutline = 83;  // style colour without a style-file name
constexpr std::uint32_t kSelectedOutlineBuilder = 0xFFF0F0F0u;

int trunc32(float v) { return truncSaturated(v); }

bool samePoint(const PointF& a, const PointF& b) { return a.X == b.X && a.Y == b.Y; }

}  // namespace

void releaseNode(SG::Node* node) {
    if (node != nullptr) node->release();
}

// Gives up the caller's reference once the builder has been handed the node, so the caller must
// not use or release the node afterwards. A null node, left by a failed creation, is skipped.
void addNodeAndRelease(SG::Builder4& b, SG::Node* node) {
    if (node == nullptr) return;
    b.add(node);
    node->release();
}

// The colour node is just an input to the width node, so its reference is dropped here. The caller
// owns the returned node and must release it.
SG::Node* makePen(SG::Builder4& b, std::uint32_t colour, float width) {
    SG::Node* c = nullptr;
    b.penColour(&c, colour, nullptr);
    SG::Node* p = nullptr;
    b.penWidth(&p, width, c);
    releaseNode(c);
    return p;
}

SG::Node* makeFill(SG::Builder4& b, std::uint32_t colour) {
    SG::Node* n = nullptr;
    b.fillColour(&n, colour, nullptr);
    return n;
}

// The fill takes the first three points, while the builder's outline runs through all four, so the
// fourth must repeat the first to close it. The GDI+ branch draws no outline and ignores the
// width.
void drawArrowTriangle(Gdiplus::Graphics* graphics, SG::Builder4* builder, const Gdiplus::PointF (&triangle)[4],
                       std::uint32_t colour, float width) {
    if (builder != nullptr) {
        SG::Node* brush = makeFill(*builder, colour);
        SG::Node* shape = nullptr;
        builder->filledPolygon(&shape, triangle, triangle + 3, brush);
        addNodeAndRelease(*builder, shape);
        releaseNode(brush);
        SG::Node* pen = makePen(*builder, 0xFFFFFFFFu, width);
        SG::Node* outline = nullptr;
        builder->polyline(&outline, triangle, triangle + 4, pen);
        addNodeAndRelease(*builder, outline);
        releaseNode(pen);
    } else if (graphics != nullptr) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
        graphics->FillPolygon(&brush, triangle, 3);
    }
}

// ---- GraphicObject ----

GraphicObject::GraphicObject(std::uint32_t lineColor) : lineColor_(lineColor) {}

// The copy shares the editor and canvas pointers of its source. The state is not copied, here or
// in GO_Polygon, so a copy does not take over a selection.
GraphicObject::GraphicObject(const GraphicObject& other)
    : editor_(other.editor_),
      canvas_(other.canvas_),
      box_(other.box_),
      lineColor_(other.lineColor_),
      secondColor_(other.secondColor_),
      lineWidth_(other.lineWidth_),
      sizeUnit_(other.sizeUnit_) {}

GraphicObject::~GraphicObject() = default;

// The result is the largest signed distance beyond the four sides: positive outside, zero or
// negative inside. With a box at (10, 10) of 20 by 20, the point (35, 15) gives 35 - 10 - 20 = 5,
// and (15, 15) gives -5 and counts as inside.
int GraphicObject::hitTest(const PointF& point, int& insideCount) {
    const int x = trunc32(point.X);
    const int y = trunc32(point.Y);
    const int result = std::max({x - box_.X - box_.Width, box_.X - x, y - box_.Y - box_.Height, box_.Y - y});
    if (result > 0) return result;
    ++insideCount;
    return std::min(result, 4);
}

// Invalidates before and after the move, because both the place left and the place reached need
// repainting.
void GraphicObject::drag(int dx, int dy) {
    invalidate();
    box_.X += dx;
    box_.Y += dy;
    invalidate();
}

void GraphicObject::invalidate() {
    if (canvas_ != nullptr) canvas_->invalidateRect(box_.X, box_.Y, box_.Width, box_.Height);
}

// ---- GO_Polygon ----

PointF GO_Polygon::limited(const PointF& p) {
    // NaN needs its own test, since its comparisons are all false and clamp would pass it through.
    auto limit = [](float v) { return v != v ? 0.0f : std::clamp(v, -kCoordinateLimit, kCoordinateLimit); };
    return PointF(limit(p.X), limit(p.Y));
}

GO_Polygon::GO_Polygon(std::uint32_t lineColor, bool closed) : GraphicObject(lineColor), closed_(closed ? 1 : 0) {}

GO_Polygon::GO_Polygon(const GO_Polygon& other)
    : GraphicObject(other),
      fill_(other.fill_),
      dashed_(other.dashed_),
      dashCount_(other.dashCount_),
      thick_(other.thick_),
      closed_(other.closed_),
      capacity_(other.capacity_),
      imageCount_(other.imageCount_),
      storedCount_(other.storedCount_) {
    std::copy(std::begin(other.image_), std::end(other.image_), std::begin(image_));
    std::copy(std::begin(other.stored_), std::end(other.stored_), std::begin(stored_));
    // The path is owned by one polygon and cannot be shared, so the copy builds its own from the
    // copied image points. This must come after both arrays are filled.
    rebuildPath();
}

GO_Polygon::~GO_Polygon() = default;

// Returns null when memory runs out; otherwise the caller owns the copy.
GraphicObject* GO_Polygon::clone() const { return new (std::nothrow) GO_Polygon(*this); }

// A zoom of 0 counts as no position. Mapping is needed when both positions are set and differ;
// otherwise plain scaling to the canvas is enough.
bool GO_Polygon::ptzApplies() const {
    return storedPtz_.zoom != 0 && currentPtz_.zoom != 0 && !storedPtz_.samePlace(currentPtz_);
}

// The unit grows with the square root of the canvas area, so markers and dashes keep pace with the
// picture. A canvas of 352 by 288 has 101376 pixels, 4 times 25344, which gives 2. The root is
// taken again when the area changes.
void GO_Polygon::updateSizeUnit() {
    if (canvas_ == nullptr) return;
    const std::int32_t area = canvas_->width() * canvas_->height();
    if (area == cachedArea_) return;
    cachedArea_ = area;
    sizeUnit_ = static_cast<float>(std::sqrt(static_cast<double>(area) / 25344.0));
}

// A count above the capacity is still accepted when it equals the present count, so a shape
// already over the limit can have its points replaced. A refusal leaves the shape unchanged.
bool GO_Polygon::setStoredPointsBase(const Point* points, int count) {
    if (count < 0 || count > kMaxPoints) return false;
    if (count > capacity_ && count != storedCount_) return false;
    // Each point is compared with the last one kept, so that one dropped
    // repeat does not shift the comparison onto the wrong neighbour.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        // Repeats are dropped when more than two points come in: A, A, B becomes A, B, but a pair
        // A, A stays, which keeps a two-point shape at two nodes.
        if (count > 2 && kept > 0 && points[i].X == stored_[kept - 1].X && points[i].Y == stored_[kept - 1].Y)
            continue;
        stored_[kept++] = points[i];
    }
    // A closed shape gets its last edge implicitly, so a final point equal to the first is
    // removed: A, B, C, A is kept as A, B, C.
    if (closed_ && count > 2 && kept > 1 && stored_[kept - 1].X == stored_[0].X && stored_[kept - 1].Y == stored_[0].Y)
        --kept;
    storedCount_ = kept;
    // The slot behind the last node repeats the first. With kMaxPoints nodes this writes index
    // kMaxPoints, so the array needs one element more than that.
    stored_[kept] = kept > 0 ? stored_[0] : Point();
    projectPoints();
    rebuildPath();
    return true;
}

// Fills the image points from the stored ones. Clipping at the view's edge can change the number
// of points, so imageCount_ may then differ from storedCount_; storePoints and translate test for
// this. When no mapping applies or it fails, the stored points are scaled straight to pixels.
// Without a canvas the old image points stay.
void GO_Polygon::projectPoints() {
    if (canvas_ == nullptr) {
        std::printf("Canvas not initialized\n");
        return;
    }
    imageCount_ = storedCount_;
    bool mapped = false;
    if (ptzApplies() && forward_.prepare(canvas_->width(), canvas_->height(), storedPtz_, currentPtz_)) {
        std::int32_t in[2 * kMaxPoints];
        for (int i = 0; i < storedCount_; ++i) in[2 * i] = stored_[i].X, in[2 * i + 1] = stored_[i].Y;
        float out[2 * HomoTransform::maxShapePoints];
        std::uint32_t n = 0;
        if (forward_.mapAndClip(in, static_cast<std::uint32_t>(storedCount_), out, n, closed_ != 0)) {
            // The clipped outline may have more points than the image array takes, so the surplus
            // is cut off.
            n = std::min<std::uint32_t>(n, kMaxPoints);
            for (std::uint32_t i = 0; i < n; ++i) image_[i] = PointF(out[2 * i], out[2 * i + 1]);
            imageCount_ = static_cast<int>(n);
            mapped = true;
        }
    }
    if (!mapped) {
        for (int i = 0; i < storedCount_; ++i) image_[i] = canvas_->normalizedToPixels(stored_[i]);
    }
    image_[imageCount_] = imageCount_ > 0 ? image_[0] : PointF();
}

void GO_Polygon::storePoints() {
    if (canvas_ == nullptr) {
        std::printf("Canvas not initialized\n");
        return;
    }
    // Image points cut at the view's edge by a PTZ mapping are no node list
    // of the stored shape; storing them would lose its nodes.
    if (imageCount_ != storedCount_) return;
    const int n = std::min(imageCount_, kMaxPoints);
    // The positions are passed in the opposite order to projectPoints, giving the way back from
    // the current view to the stored one.
    if (!ptzApplies() || !inverse_.prepare(canvas_->width(), canvas_->height(), currentPtz_, storedPtz_)) {
        for (int i = 0; i < n; ++i) stored_[i] = canvas_->pointToNormalized(image_[i]);
    } else {
        for (int i = 0; i < n; ++i) {
            // Maps a copy, because the image points must stay in the current view.
            PointF p = image_[i];
            (void)inverse_.mapPoint(p.X, p.Y);
            stored_[i] = canvas_->pointToNormalized(p);
        }
    }
    stored_[n] = n > 0 ? stored_[0] : Point();
}

// Must follow each change of the image points, as drawing, hit tests and invalidation read what it
// derives. With no points the path and length are cleared, while box and bounds keep their last
// values.
void GO_Polygon::rebuildPath() {
    path_.reset();
    totalLength_ = 0;
    const int n = std::min(imageCount_, kMaxPoints);
    if (n <= 0) return;
    image_[n] = image_[0];
    const int e = static_cast<int>(sizeUnit_ * 2);
    if (n == 1) {
        // A single node has no extent, so it gets 10 pixels plus the margin on each side. At (50,
        // 50) with a size unit of 2 the margin is 4, and the box starts at 36 with a size of 28.
        box_ = Rect(trunc32(image_[0].X - 10) - e, trunc32(image_[0].Y - 10) - e, 20 + 2 * e, 20 + 2 * e);
        bounds_[0] = bounds_[2] = image_[0].X;
        bounds_[1] = bounds_[3] = image_[0].Y;
        return;
    }
    path_.reset(new (std::nothrow) Gdiplus::GraphicsPath(Gdiplus::FillModeAlternate));
    for (int i = 0; i + 1 < n; ++i) {
        if (path_) path_->AddLine(image_[i], image_[i + 1]);
        totalLength_ += static_cast<float>(std::sqrt(squaredDistance(image_[i], image_[i + 1])));
    }
    bounds_[0] = bounds_[2] = image_[0].X;
    bounds_[1] = bounds_[3] = image_[0].Y;
    for (int i = 1; i < n; ++i) {
        bounds_[0] = std::min(bounds_[0], image_[i].X);
        bounds_[1] = std::min(bounds_[1], image_[i].Y);
        bounds_[2] = std::max(bounds_[2], image_[i].X);
        bounds_[3] = std::max(bounds_[3], image_[i].Y);
    }
    if (closed_ && path_) path_->CloseFigure();
    Rect box(0, 0, 1, 1);
    if (path_) {
        Gdiplus::Pen pen(Gdiplus::Color(lineColor_), lineWidth_);
        // Passing the pen makes the bounds include the line width, not just the bare geometry.
        path_->GetBounds(&box, nullptr, &pen);
    }
    // A box still at its starting value means the path gave no bounds, for instance because it
    // could not be allocated. The extent of the nodes plus the margin is used instead.
    if (box.X == 0 && box.Y == 0 && box.Width == 1 && box.Height == 1)
        box = Rect(trunc32(bounds_[0]) - e, trunc32(bounds_[1]) - e, trunc32(bounds_[2] - bounds_[0]) + 2 * e,
                   trunc32(bounds_[3] - bounds_[1]) + 2 * e);
    if (!closed_ || n == 2) box = Rect(box.X - e, box.Y - e, box.Width + 2 * e, box.Height + 2 * e);
    box_ = box;
}

// This is the mean of the nodes, not the centre of the area, so closely spaced nodes pull it
// towards them.
PointF GO_Polygon::centroid() const {
    if (imageCount_ <= 0) return PointF();
    double x = 0, y = 0;
    for (int i = 0; i < imageCount_; ++i) x += image_[i].X, y += image_[i].Y;
    return PointF(static_cast<float>(x / imageCount_), static_cast<float>(y / imageCount_));
}

// Smaller results are better hits, and 999 means out of reach. Points outside the box are turned
// away before any edge is measured.
int GO_Polygon::hitTest(const PointF& point, int& insideCount) {
    const int x = trunc32(point.X);
    const int y = trunc32(point.Y);
    if (x < box_.X || x > box_.X + box_.Width || y < box_.Y || y > box_.Y + box_.Height) return 999;
    const int n = imageCount_;
    int edge = 999;
    for (int i = 0; i + 1 < n; ++i) edge = std::min(edge, distanceToSegment(point, image_[i], image_[i + 1]));
    if (closed_ && n > 1) edge = std::min(edge, distanceToSegment(point, image_[n - 1], image_[0]));
    double best = -1;
    for (int i = 0; i < n; ++i) {
        const double d = squaredDistance(point, image_[i]);
        if (best < 0 || d < best) best = d;
    }
    // Nodes get a lead of 5 pixels over edges: 6 pixels from a node and 3 from an edge gives
    // min(3, 6 - 5) = 1. Exactly on a node the result is -5.
    const int vertex = best < 0 ? 999 + 5 : truncSaturated(std::sqrt(best));
    const int result = std::min(edge, vertex - 5);
    if (closed_ && path_ && path_->IsVisible(point)) {
        ++insideCount;
        // Anywhere inside a closed shape counts as at most 4 pixels away, so the middle of a large
        // shape can still be hit.
        return std::min(result, 4);
    }
    return result;
}

void GO_Polygon::translate(float dx, float dy) {
    // With clipped image points storePoints would do nothing, and the shape would move on screen
    // but not in its stored form.
    if (canvas_ == nullptr || imageCount_ != storedCount_) return;
    // Without a PTZ reference the move is shortened to keep the shape on the canvas: with a left
    // bound of 5, a dx of -8 becomes -5. The right and bottom limits come last and so win for a
    // shape larger than the canvas.
    if (!hasPtzReference()) {
        if (dx < 0 && bounds_[0] + dx < 0) dx = -bounds_[0];
        if (dy < 0 && bounds_[1] + dy < 0) dy = -bounds_[1];
        if (bounds_[2] + dx > canvas_->widthF()) dx = canvas_->widthF() - bounds_[2];
        if (bounds_[3] + dy > canvas_->heightF()) dy = canvas_->heightF() - bounds_[3];
    }
    invalidate();
    for (int i = 0; i < imageCount_; ++i) image_[i] = limited(PointF(image_[i].X + dx, image_[i].Y + dy));
    storePoints();
    rebuildPath();
    invalidate();
}

// A fill colour with zero alpha counts as unset and is replaced by the line's RGB. The alpha is
// then ORed in, not set: line colour 0xFF00FF00 gives 0x4000FF00 in the normal state, while an
// opaque fill colour stays opaque.
std::uint32_t GO_Polygon::effectiveFillColor() const {
    const std::uint32_t base = fillColor_ >= 0x01000000u ? fillColor_ : (lineColor_ & 0x00FFFFFFu);
    return base | (state_ != kNormal ? 0x50000000u : 0x40000000u);
}

void GO_Polygon::draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) {
    // Projects again just when the view has moved since the last projection, and before anything
    // below reads the image points.
    if (ptz != nullptr && hasPtzReference() && !ptz->samePlace(currentPtz_)) {
        currentPtz_ = *ptz;
        projectPoints();
        rebuildPath();
    }
    updateSizeUnit();
    if (imageCount_ < 2) return;
    if (builder != nullptr) {
        drawBuilder(*builder);
    } else if (graphics != nullptr) {
        drawGdiplus(*graphics);
    }
}

void GO_Polygon::drawGdiplus(Gdiplus::Graphics& g) {
    if (!path_) return;
    const float s = state_ != kNormal ? 1.5f : 1.0f;
    // GDI+ measures dashes in pen widths, so dividing by s keeps their length when the pen gets
    // thicker. With a size unit of 2 and line width 1, that is 6 widths of 1 or 4 widths of 1.5,
    // both 6 pixels.
    const float d = sizeUnit_ * 3 / s;
    if (fill_) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(effectiveFillColor())};
        g.FillPath(&brush, path_.get());
        if (state_ == kSelected) {
            Gdiplus::Pen outline(Gdiplus::Color(Style::color(kSelectedOutline)), s * lineWidth_);
            g.DrawPath(&outline, path_.get());
        }
    }
    Gdiplus::Pen pen(Gdiplus::Color(lineColor_), s * lineWidth_);
    if (dashed_) {
        // A solid line in the second colour goes underneath and shows through the gaps between the
        // dashes.
        Gdiplus::Pen under(Gdiplus::Color(secondColor_), s * lineWidth_);
        g.DrawPath(&under, path_.get());
        float dash = d;
        if (dashCount_ > 0) {
            // Dash lengths count in the drawn width (one device pixel at
            // least), so that the outline holds dashCount dash pairs.
            Gdiplus::Matrix m;
            float e[6] = {1, 0, 0, 1, 0, 0};
            if (g.GetTransform(&m) == Gdiplus::Ok) (void)m.GetElements(e);
            // The root of the determinant is the transform's mean scale. With k = 1, a length of
            // 400, 10 dash pairs and a drawn width of 2, a dash is 400 / 20 / 2 = 10 pen widths.
            const float k = std::sqrt(std::fabs(e[0] * e[3] - e[1] * e[2]));
            const float drawn = std::max(1.0f, k * s * lineWidth_);
            dash = totalLength_ / (2.0f * static_cast<float>(dashCount_)) * k / drawn;
        }
        const float pattern[2] = {dash, dash};
        pen.SetDashPattern(pattern, 2);
    }
    // Twice as wide and drawn before the main line, so it remains visible as a border on both
    // sides.
    if (thick_) {
        Gdiplus::Pen thick(Gdiplus::Color(secondColor_), 2 * s * lineWidth_);
        g.DrawPath(&thick, path_.get());
    }
    g.DrawPath(&pen, path_.get());
}

void GO_Polygon::drawBuilder(SG::Builder4& b) {
    const float s = state_ != kNormal ? 1.5f : 1.0f;
    std::vector<PointF> list(image_, image_ + imageCount_);
    // The polyline gets its closing edge from a repeated first point. Two nodes are left as they
    // are, so they are drawn as one line and not there and back.
    if (closed_ && imageCount_ > 2) list.push_back(image_[0]);
    const PointF* begin = list.data();
    const PointF* end = list.data() + list.size();
    const bool two = list.size() == 2;
    const bool degenerate = two && samePoint(list[0], list[1]);
    if (fill_ && list.size() > 2) {
        SG::Node* brush = makeFill(b, effectiveFillColor());
        SG::Node* polygon = nullptr;
        b.filledPolygon(&polygon, begin, end, brush);
        addNodeAndRelease(b, polygon);
        releaseNode(brush);
    }
    if (state_ == kSelected && fill_) {
        SG::Node* pen = makePen(b, kSelectedOutlineBuilder, lineWidth_);
        SG::Node* outline = nullptr;
        b.polyline(&outline, begin, end, pen);
        addNodeAndRelease(b, outline);
        releaseNode(pen);
    }
    if (thick_) {
        SG::Node* pen = makePen(b, secondColor_, 2 * s * lineWidth_);
        SG::Node* outline = nullptr;
        b.polyline(&outline, begin, end, pen);
        addNodeAndRelease(b, outline);
        releaseNode(pen);
    }
    // Each node's reference is released once the next node has been built from it. A dash node
    // replaces the pen as the style, so exactly one style remains to release at the end. Two
    // coinciding points draw nothing.
    auto stroke = [&](std::uint32_t colour, const float* dash) {
        if (degenerate) return;
        SG::Node* pen = makePen(b, colour, s * lineWidth_);
        SG::Node* style = pen;
        if (dash != nullptr) {
            style = nullptr;
            b.dash(&style, 0, dash, 2, pen);
            releaseNode(pen);
        }
        SG::Node* node = nullptr;
        if (two) {
            b.line(&node, list[0], list[1], style);
        } else {
            b.polyline(&node, begin, end, style);
        }
        addNodeAndRelease(b, node);
        releaseNode(style);
    };
    if (dashed_) {
        // With a dash count, the length goes to the builder without the conversion to pen widths
        // made in drawGdiplus.
        const float length = dashCount_ > 0 ? totalLength_ / (2.0f * static_cast<float>(dashCount_)) : sizeUnit_ * 3 / s;
        const float pattern[2] = {length, length};
        stroke(secondColor_, nullptr);
        stroke(lineColor_, pattern);
    } else {
        stroke(lineColor_, nullptr);
    }
}
