/*
 * Lets the pointer reshape a polygon: it draws node markers, finds the node or edge under the
 * pointer, and inserts, appends, deletes or drags nodes. Each shape is held twice, as pixels in
 * image_ and as normalized points in stored_, and node edits need both counts to be equal. The
 * slot after the last node repeats the first, so each change to a list's length or first node has
 * to renew it. hover sets currentNode_ and hoverEdge_, which drag, edit and the validity checks
 * then use. Changes to the outline are bracketed by invalidate calls around rebuildPath, so that
 * the old and the new place are both repainted.
 */
#include "common/editor/graphic/objects/editable_polygon.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/editor/graphic/geometry/geometry.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_colors.h"

using Gdiplus::Point;
using Gdiplus::PointF;

namespace {

constexpr int kMarkerOutline = 83;

// Exact comparison of the floats; it finds coinciding nodes, not near ones.
bool same(const PointF& a, const PointF& b) { return a.X == b.X && a.Y == b.Y; }

// Falls back to colour 0 when the style has no pen entry for the group.
int styleIndex(const char* group) { return styleColorIndex("pen", group).value_or(0); }

// Truncated distance between two points.
int distance(const PointF& a, const PointF& b) { return pointDistanceF(a, b); }

}  // namespace

GO_EditablePolygon::GO_EditablePolygon(std::uint32_t lineColor, bool closed) : GO_Polygon(lineColor, closed) {}

GO_EditablePolygon::GO_EditablePolygon(const GO_EditablePolygon& other)
    : GO_Polygon(other),
      markerShape_(other.markerShape_),
      edgeEditing_(other.edgeEditing_),
      rectangle_(other.rectangle_),
      convex_(other.convex_) {}

// The allocation does not throw, so the result can be null.
GraphicObject* GO_EditablePolygon::clone() const { return new (std::nothrow) GO_EditablePolygon(*this); }

// ---- drawing ----

void GO_EditablePolygon::drawFilledShape(Gdiplus::Graphics& g, const PointF& p, int shape, bool current, float unit,
                                         const Gdiplus::Pen* pen, const Gdiplus::Brush* brush,
                                         const Gdiplus::Brush* currentBrush) {
    Gdiplus::Pen outline(Gdiplus::Color(Style::color(kMarkerOutline)), 0.5f);
    Gdiplus::SolidBrush fill(Gdiplus::Color(Style::color(styleIndex(current ? "GraphicNodeHover" : "GraphicNode"))));
    const Gdiplus::Pen* usePen = pen != nullptr ? pen : &outline;
    // The two brushes are chosen separately: a caller that passes only brush still gets the
    // style's hover fill for the current node.
    const Gdiplus::Brush* useBrush = current && currentBrush != nullptr ? currentBrush
                                     : !current && brush != nullptr  ? brush
                                                                      : &fill;
    if (shape == kCircle) {
        const float r = current ? 1.2f * unit : unit;
        g.FillEllipse(useBrush, p.X - r, p.Y - r, 2 * r, 2 * r);
        g.DrawEllipse(usePen, p.X - r, p.Y - r, 2 * r, 2 * r);
    } else {
        // A square's half side is 1.2 units, or 1.44 for the current node: 6 and 7.2 pixels with a
        // unit of 5. invalidate counts on 1.44 as the largest reach of a marker.
        const float h = current ? 1.2f * 1.2f * unit : 1.2f * unit;
        g.FillRectangle(useBrush, p.X - h, p.Y - h, 2 * h, 2 * h);
        g.DrawRectangle(usePen, p.X - h, p.Y - h, 2 * h, 2 * h);
    }
}

void GO_EditablePolygon::drawFilledShape(SG::Builder4& b, const PointF& p, int shape, bool current, float unit,
                                         std::uint32_t fill, float outlineWidth, std::uint32_t outline) {
    // A fill of 0 asks for the style colour, so fully transparent black cannot be requested
    // through this argument.
    const std::uint32_t fillColour =
        fill != 0 ? fill : Style::color(styleIndex(current ? "GraphicNodeHover" : "GraphicNode"));
    // Without a positive outlineWidth the outline colour is ignored too, and the style's colour is
    // used at width 0.6.
    const bool ownOutline = outlineWidth > 0;
    SG::Node* brush = makeFill(b, fillColour);
    SG::Node* pen = makePen(b, ownOutline ? outline : Style::color(kMarkerOutline), ownOutline ? outlineWidth : 0.6f);
    if (shape == kCircle) {
        const float r = current ? 1.2f * unit : unit;
        const PointF tl(p.X - r, p.Y - r), br(p.X + r, p.Y + r);
        SG::Node* disc = nullptr;
        b.filledArc(&disc, tl, br, 0, 360, 0, brush);
        addNodeAndRelease(b, disc);
        SG::Node* ring = nullptr;
        b.arc(&ring, tl, br, 0, 360, 0, pen);
        addNodeAndRelease(b, ring);
    } else {
        const float h = current ? 1.2f * 1.2f * unit : 1.2f * unit;
        const PointF corners[5] = {PointF(p.X - h, p.Y - h), PointF(p.X + h, p.Y - h), PointF(p.X + h, p.Y + h),
                                   PointF(p.X - h, p.Y + h), PointF(p.X - h, p.Y - h)};
        SG::Node* square = nullptr;
        // The fill takes four corners, while the border below takes all five, as its polyline
        // closes only through the repeated first corner.
        b.filledPolygon(&square, corners, corners + 4, brush);
        addNodeAndRelease(b, square);
        SG::Node* border = nullptr;
        b.polyline(&border, corners, corners + 5, pen);
        addNodeAndRelease(b, border);
    }
    // Released only here because the fill and border nodes built above both refer to them.
    releaseNode(brush);
    releaseNode(pen);
}

// Gives the place where a node's marker is shown. A node outside the image is pulled along the
// line to its neighbours' midpoint until it is 3 pixels inside the border, so that it can still be
// seen and grabbed. The node itself does not move.
PointF GO_EditablePolygon::markerPosition(int i) const {
    PointF p = image_[i];
    if (canvas_ == nullptr) return p;
    const float w = canvas_->widthF();
    const float h = canvas_->heightF();
    if (p.X >= 0 && p.Y >= 0 && p.X <= w && p.Y <= h) return p;
    const int n = imageCount_;
    const PointF& a = image_[(i + n - 1) % n];
    const PointF& c = image_[(i + 1) % n];
    // For p = (-20, 50) with neighbours (40, 20) and (40, 80), m is (40, 50) and the line x = 3 is
    // met at (3, 50), where the marker goes.
    const PointF m((a.X + c.X) / 2, (a.Y + c.Y) / 2);
    auto onto = [&](const PointF& l1, const PointF& l2) {
        PointF out = p;
        // p is replaced by the meeting point, so each later border test looks at the already moved
        // marker. When the line runs parallel to the border, p stays as it is.
        if (intersectLines(p, m, l1, l2, out)) p = out;
    };
    // The two points only give the border line its direction; intersectLines treats it as
    // infinite, so 1000 is no limit on the image size.
    if (p.X < 0) onto(PointF(3, -1000), PointF(3, 1000));
    if (p.Y < 0) onto(PointF(-1000, 3), PointF(1000, 3));
    if (p.X > w) onto(PointF(w - 3, -1000), PointF(w - 3, 1000));
    if (p.Y > h) onto(PointF(-1000, h - 3), PointF(1000, h - 3));
    return p;
}

void GO_EditablePolygon::drawEditable(Gdiplus::Graphics* graphics, SG::Builder4* builder) {
    if (state_ != kSelected || imageCount_ < 1) return;
    const int n = imageCount_;
    // hoverEdge_ may be left from a longer node list, hence the range check. Edge n - 1 runs from
    // the last node back to node 0.
    if (hoverEdge_ >= 0 && hoverEdge_ < n) {
        const PointF& a = image_[hoverEdge_];
        const PointF& c = image_[(hoverEdge_ + 1) % n];
        if (builder != nullptr) {
            if (!same(a, c)) {
                SG::Node* pen = makePen(*builder, lineColor_, 2 * lineWidth_);
                SG::Node* line = nullptr;
                builder->line(&line, a, c, pen);
                addNodeAndRelease(*builder, line);
                releaseNode(pen);
            }
        } else if (graphics != nullptr) {
            Gdiplus::Pen pen(Gdiplus::Color(lineColor_), 2 * lineWidth_);
            graphics->DrawLine(&pen, a, c);
        }
    }
    // The markers come after the highlighted edge so that they lie on top of its ends.
    for (int i = 0; i < n; ++i) {
        const PointF at = markerPosition(i);
        if (builder != nullptr) {
            drawFilledShape(*builder, at, markerShape_, i == currentNode_, sizeUnit_);
        } else if (graphics != nullptr) {
            drawFilledShape(*graphics, at, markerShape_, i == currentNode_, sizeUnit_);
        }
    }
}

void GO_EditablePolygon::draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) {
    // The plain shape goes first, otherwise it would cover the highlighted edge and the markers.
    GO_Polygon::draw(graphics, builder, ptz);
    drawEditable(graphics, builder);
}

void GO_EditablePolygon::invalidate() {
    if (canvas_ == nullptr) return;
    // The current node's square reaches 1.44 size units from the node; its
    // outline pen and the antialiasing add a pixel and a half.
    const int m = static_cast<int>(std::ceil(1.44f * sizeUnit_ + 1.5f));
    // With sizeUnit_ 5 the margin is 7.2 + 1.5 rounded up, 9 pixels, so the rectangle is 18 wider
    // and higher than box_.
    canvas_->invalidateRect(box_.X - m, box_.Y - m, box_.Width + 2 * m, box_.Height + 2 * m);
}

// ---- pointer tracking ----

void GO_EditablePolygon::hover(const PointF& point) {
    // A view that cut the shape shows points that are not its nodes.
    if (imageCount_ != storedCount_) {
        currentNode_ = hoverEdge_ = -1;
        return;
    }
    const int n = imageCount_;
    // The start values are the reach: an edge must be at most 4 whole pixels away and a node at
    // most 6. On a tie the lower index wins, as the comparison is strict.
    int bestEdge = 5, edge = -1, bestNode = 7, node = -1;
    for (int b = 0; b < n; ++b) {
        if (edgeEditing_) {
            const int d = distanceToSegment(point, image_[b], image_[(b + 1) % n]);
            if (d < bestEdge) bestEdge = d, edge = b;
        }
        // Measured to the marker and not to the node, so that a node outside the image can be
        // picked where it is shown.
        const int d = distance(point, markerPosition(b));
        if (d < bestNode) bestNode = d, node = b;
    }
    // A node in reach beats any edge, since the ends of an edge are near it as well. Open shapes
    // report no hover edge.
    const int newEdge = node < 0 && closed_ ? edge : -1;
    if (node != currentNode_ || newEdge != hoverEdge_) invalidate();
    currentNode_ = node;
    hoverEdge_ = newEdge;
}

int GO_EditablePolygon::distanceToCurrentNode(const PointF& point) const {
    // Unlike hover this measures to the node itself, so for a node outside the image the result
    // can be large although the pointer is on its marker. -1 means there is no current node.
    if (currentNode_ < 0 || currentNode_ >= imageCount_) return -1;
    return distance(point, image_[currentNode_]);
}

// ---- edits ----

void GO_EditablePolygon::refresh() {
    // Called before the rebuild for the place the shape leaves, and again at the end for the place
    // it takes.
    invalidate();
    storePoints();
    rebuildPath();
    invalidate();
}

bool GO_EditablePolygon::edit(int event, float x, float y) {
    // A rectangle takes no node edits; true is returned with nothing changed.
    if (rectangle_) return true;
    const bool result = editNodes(event, x, y);
    // Runs after refused edits too. addNode fills only the pixel list, so an appended node relies
    // on this call for its stored point.
    refresh();
    return result;
}

int GO_EditablePolygon::findInsertEdge(float x, float y) const {
    const PointF p(static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y)));
    const int n = imageCount_;
    int best = 20, index = -1;
    for (int i = 1; i <= n; ++i) {
        // An open shape has no edge from the last node back to the first.
        if (i == n && !closed_) break;
        const int d = distanceToSegment(p, image_[i - 1], image_[i % n]);
        // Returns the index the new node will have: the edge from node 1 to node 2 gives 2, the
        // closing edge gives 0. An edge 20 or more pixels away is not taken, and -1 means none was
        // near enough.
        if (d < best) best = d, index = i == n ? 0 : i;
    }
    return index;
}

bool GO_EditablePolygon::editNodes(int event, float x, float y) {
    if (rectangle_) return true;
    const float px = static_cast<float>(static_cast<int>(x));
    const float py = static_cast<float>(static_cast<int>(y));
    bool result = true;
    switch (event) {
    case kDeleteNode:
        // Finds the node again at the event's position, as the pointer may have moved since the
        // last hover.
        hover(PointF(px, py));
        // With no node in reach result stays true, so true does not prove that a node was deleted.
        // The same holds below for an insertion with no edge in reach.
        if (currentNode_ >= 0) result = deleteNode(currentNode_) >= 0;
        break;
    case kInsertNode:
        if (currentNode_ >= 0) {
            // A click on an existing node would place a second one on top of it.
            result = false;
        } else if (imageCount_ > 0) {
            const int index = findInsertEdge(px, py);
            if (index >= 0) result = insertNode(index, px, py);
        }
        break;
    case kAddNode:
        result = addNode(PointF(px, py));
        break;
    default:
        break;
    }
    return result;
}

// Node edits refuse while the image and stored lists differ (a PTZ mapping
// clipped the shape, or a node was placed outside the image past the end).
bool GO_EditablePolygon::insertNode(int index, float x, float y) {
    if (imageCount_ != storedCount_) return false;
    const int n = imageCount_;
    if (n < 1 || index < 0 || index > n) return false;
    // The new node goes between p and q. Index 0 makes them the last and the first node, which is
    // the closing edge.
    const PointF& p = image_[(index + n - 1) % n];
    const PointF& q = image_[index % n];
    const double lx = static_cast<double>(p.X) - q.X, ly = static_cast<double>(p.Y) - q.Y;
    const double length2 = lx * lx + ly * ly;
    // The projection below divides by the squared length.
    if (length2 == 0) return false;
    if (n >= capacity_ || n >= kMaxPoints) return false;
    // Projects the click onto the edge, with t = 0 at q and 1 at p. For q = (10, 0), p = (0, 0)
    // and a click at (4, 3), t = 60 / 100 = 0.6 and the node lands on (4, 0).
    const double t = ((x - q.X) * lx + (y - q.Y) * ly) / length2;
    const PointF np(static_cast<float>(q.X + t * lx), static_cast<float>(q.Y + t * ly));
    const int pIndex = (index + n - 1) % n;
    const int edges = closed_ ? n : n - 1;
    for (int i = 0; i < edges; ++i) {
        // The edge being split is skipped, because the new node lies on it by construction.
        if (i == pIndex) continue;
        const PointF& a = image_[i];
        const PointF& c = image_[(i + 1) % n];
        if (segmentsCross(p, np, a, c) || segmentsCross(np, q, a, c)) return false;
        if (same(a, np)) return false;
        if (isPointInsideSegment(np, a, c) || isPointInsideSegment(a, p, np) || isPointInsideSegment(a, np, q))
            return false;
    }
    // Stored for the shape's own camera position, as a dragged node is.
    const Point stored = toStoredPoint(np);
    // Runs from the top so that no node is overwritten before it has been copied. p and q refer
    // into image_ and change their meaning here, so np and stored must be ready beforehand.
    for (int i = n; i > index; --i) image_[i] = image_[i - 1], stored_[i] = stored_[i - 1];
    image_[index] = np;
    stored_[index] = stored;
    ++imageCount_;
    ++storedCount_;
    // With the count at kMaxPoints this writes slot kMaxPoints, so both lists need one slot more
    // than the node limit.
    image_[imageCount_] = image_[0];
    stored_[storedCount_] = stored_[0];
    return true;
}

// Drops the node from both lists without checking the shape or adjusting currentNode_; that is
// left to the callers. Removing node 0 of A B C followed by the repeated A shifts to B C A, and
// the last step turns the tail into B.
void GO_EditablePolygon::removeNode(int i) {
    if (i < 0 || i >= imageCount_ || i >= storedCount_) return;
    for (int k = i; k < imageCount_; ++k) image_[k] = image_[k + 1];
    for (int k = i; k < storedCount_; ++k) stored_[k] = stored_[k + 1];
    --imageCount_;
    --storedCount_;
    if (imageCount_ > 0) image_[imageCount_] = image_[0];
    if (storedCount_ > 0) stored_[storedCount_] = stored_[0];
}

bool GO_EditablePolygon::addNode(const PointF& point) {
    if (imageCount_ != storedCount_) return false;
    const int n = imageCount_;
    auto dropLast = [&] {
        removeNode(imageCount_ - 1);
        --currentNode_;
        if (closed_ && imageCount_ > 0) image_[imageCount_] = image_[0];
    };
    // A click within 5 whole pixels of the first node adds nothing. It takes the last node away
    // and returns false.
    if (storedCount_ > 1 && distance(point, image_[0]) < 6) {
        dropLast();
        return false;
    }
    if (storedCount_ > 2) {
        // A click near both of the last two nodes, as when the same spot is clicked again, also
        // drops the last one.
        if (distance(point, image_[n - 1]) < 6 && distance(point, image_[n - 2]) < 6) {
            dropLast();
            return false;
        }
        // This refusal, unlike the two above, leaves the nodes as they are.
        if (!isConvex(&point)) return false;
    }
    if (imageCount_ < capacity_ && imageCount_ < kMaxPoints) {
        ++imageCount_;
        ++storedCount_;
        // Starting from -1, currentNode_ becomes 0 with the first node and then keeps step with
        // the last one.
        ++currentNode_;
    } else if (!closed_ || imageCount_ == 0) {
        return false;
    }
    const int last = imageCount_ - 1;
    image_[last] = point;
    // Keeps the two nodes from being exactly equal, which would make an edge without length.
    if (last > 0 && same(image_[last], image_[last - 1])) image_[last].X += 0.1f;
    image_[imageCount_] = image_[0];
    return true;
}

int GO_EditablePolygon::deleteNode(int index) {
    if (imageCount_ != storedCount_) return -1;
    const int n = imageCount_;
    // A negative index asks for the current node, or for the last one when none is current.
    if (index < 0) index = currentNode_ >= 0 ? currentNode_ : n - 1;
    if (index < 0 || index >= n) return -1;
    if (closed_ && n < (rectangle_ ? 5 : 4)) return -1;
    if (n <= 2) return -1;
    // Removing an inner node joins its neighbours by a new edge p-q, which must not cross the rest
    // or run through a node. Removing an end of an open line creates no edge, so there is nothing
    // to check.
    if (closed_ || (index != 0 && index != n - 1)) {
        const PointF& p = image_[(index + n - 1) % n];
        const PointF& q = image_[(index + 1) % n];
        const int edges = closed_ ? n : n - 1;
        for (int i = 0; i < edges; ++i) {
            const int j = (i + 1) % n;
            // These edges vanish together with the node.
            if (i == index || j == index) continue;
            if (isPointInsideSegment(image_[i], p, q) || segmentsCross(image_[i], image_[j], p, q)) return -1;
        }
    }
    removeNode(index);
    // Reset only when it points past the end; otherwise it now names the node that moved into that
    // slot.
    if (currentNode_ >= imageCount_) currentNode_ = -1;
    return index;
}

void GO_EditablePolygon::clampDelta(float x, float y, int& dx, int& dy) const {
    // Shapes tied to a PTZ position may leave the visible image, so their movement is not limited
    // here.
    if (hasPtzReference() || canvas_ == nullptr) return;
    const float w = canvas_->widthF(), h = canvas_->heightF();
    if (x + dx < 0) dx = truncSaturated(-x);
    if (y + dy < 0) dy = truncSaturated(-y);
    // At x = 95 in an image 100 wide, dx = 10 becomes 5. Truncation toward zero keeps the result
    // inside the border.
    if (x + dx > w) dx = truncSaturated(w - x);
    if (y + dy > h) dy = truncSaturated(h - y);
}

Point GO_EditablePolygon::toStoredPoint(const PointF& image) {
    if (canvas_ == nullptr) return Point();
    PointF p = image;
    // The pixel belongs to the current camera view, so it is first taken back to the view the
    // shape is stored for and only then normalized.
    if (ptzApplies() && inverse_.prepare(canvas_->width(), canvas_->height(), currentPtz_, storedPtz_))
        (void)inverse_.mapPoint(p.X, p.Y);
    return canvas_->pointToNormalized(p);
}

void GO_EditablePolygon::drag(int dx, int dy) {
    if (imageCount_ != storedCount_) return;
    const int n = imageCount_;
    if (n == 0) return;
    // With neither a node nor an edge picked the whole shape moves.
    if (currentNode_ < 0 && hoverEdge_ < 0) {
        translate(static_cast<float>(dx), static_cast<float>(dy));
        return;
    }
    if (currentNode_ < 0) {
        const int e = hoverEdge_ % n;
        const int f = (e + 1) % n;
        invalidate();
        // Both ends limit the same delta one after the other, so the tighter one decides and the
        // edge keeps its length and direction. Ends at x = 95 and 98 in a width of 100 turn dx =
        // 10 into 5 and then 2.
        clampDelta(image_[e].X, image_[e].Y, dx, dy);
        clampDelta(image_[f].X, image_[f].Y, dx, dy);
        if (rectangle_) {
            // A rectangle's edges alternate, so the first one tells the direction of all. For (0,
            // 0), (10, 0), (10, 5), (0, 5) the first is horizontal; edge 1 is therefore vertical
            // and moves only sideways.
            const bool firstVertical = image_[0].X == image_[1].X;
            const bool vertical = (e % 2 == 0) == firstVertical;
            if (vertical) {
                dy = 0;
            } else {
                dx = 0;
            }
        }
        for (int k : {e, f}) {
            image_[k] = limited(PointF(image_[k].X + static_cast<float>(dx), image_[k].Y + static_cast<float>(dy)));
            stored_[k] = toStoredPoint(image_[k]);
        }
    } else {
        const int c = currentNode_;
        if (c >= n) return;
        clampDelta(image_[c].X, image_[c].Y, dx, dy);
        PointF target = limited(PointF(image_[c].X + static_cast<float>(dx), image_[c].Y + static_cast<float>(dy)));
        // Landing exactly on the previous node moves the target 6 pixels to the right instead of
        // refusing the drag.
        if (c > 0 && same(target, image_[c - 1])) target.X += 6;
        // The last node of an open line has no successor, marked by -1.
        const int successor = c + 1 < n ? c + 1 : closed_ ? 0 : -1;
        if ((c > 0 && closed_ && c != n - 1 && same(target, image_[n - 1])) ||
            (successor >= 0 && successor != c && same(target, image_[successor])))
            return;
        invalidate();
        if (rectangle_ && n == 4) {
            const PointF old = image_[c];
            // Each neighbour takes over the coordinate it shares with the dragged corner. Dragging
            // (10, 5) to (12, 7) turns (10, 0) into (12, 0) and (0, 5) into (0, 7). The test is
            // for exact equality, so shared coordinates must stay identical copies.
            for (int k : {(c + n - 1) % n, (c + 1) % n}) {
                if (image_[k].Y == old.Y) {
                    image_[k].Y = target.Y;
                } else if (image_[k].X == old.X) {
                    image_[k].X = target.X;
                }
                stored_[k] = toStoredPoint(image_[k]);
            }
        }
        image_[c] = target;
        stored_[c] = toStoredPoint(target);
    }
    // Node 0 may have been among the moved ones, so the repeated slots are renewed.
    image_[n] = image_[0];
    stored_[storedCount_] = stored_[0];
    rebuildPath();
    invalidate();
}

void GO_EditablePolygon::dragTo(int x, int y) {
    if (currentNode_ < 0 || canvas_ == nullptr || currentNode_ >= kMaxPoints) return;
    // A node past the last one only while the stored list can take it.
    const bool grows = currentNode_ == storedCount_ && storedCount_ < capacity_;
    if (currentNode_ >= imageCount_ && !grows) return;
    // Only positions outside the image are handled; a position on or within the border changes
    // nothing.
    if (x < 0 || y < 0 || x > canvas_->width() || y > canvas_->height()) {
        image_[currentNode_] = PointF(static_cast<float>(x), static_cast<float>(y));
        // Only the stored count grows, so the counts differ afterwards and insertNode, addNode,
        // deleteNode and drag refuse until they agree again.
        if (currentNode_ == storedCount_ && storedCount_ < capacity_) ++storedCount_;
        // A node counted in the stored list holds the stored form of where
        // it was placed, and the slots after the last nodes keep repeating
        // the first.
        if (currentNode_ < storedCount_) stored_[currentNode_] = toStoredPoint(image_[currentNode_]);
        if (storedCount_ > 0) stored_[storedCount_] = stored_[0];
        if (currentNode_ == 0 && imageCount_ > 0) image_[imageCount_] = image_[0];
    }
}

bool GO_EditablePolygon::isSimple() {
    if (!closed_) return true;
    const int n = imageCount_;
    if (n < 3) return true;
    // Wraps at both ends, so at(-1) is the last node and at(n) the first.
    auto at = [&](int i) -> const PointF& { return image_[(i % n + n) % n]; };
    auto nodeValid = [&](int i) {
        const PointF& prev = at(i - 1);
        const PointF& node = at(i);
        const PointF& next = at(i + 1);
        for (int j = 0; j < n; ++j) {
            const PointF& a = at(j);
            const PointF& b = at(j + 1);
            // Neighbouring edges only touch at their common node, which segmentsCross does not
            // count, so they need no exception.
            if (segmentsCross(prev, node, a, b) || segmentsCross(node, next, a, b)) return false;
            if (i != j && same(a, node)) return false;
            if (isPointInsideSegment(node, a, b) || isPointInsideSegment(a, prev, node) ||
                isPointInsideSegment(a, node, next))
                return false;
        }
        return true;
    };
    // With a current node only that node and its two edges are tested, on the assumption that the
    // others have not moved. A full check needs currentNode_ at -1.
    if (currentNode_ >= 0 && currentNode_ < n) return nodeValid(currentNode_);
    for (int i = 0; i < n; ++i)
        if (!nodeValid(i)) return false;
    return true;
}

bool GO_EditablePolygon::isConvex(const PointF* candidate) {
    if (!closed_ || !convex_) return true;
    const int n = imageCount_;
    int sign = 0;
    for (int i = 0; i < n; ++i) {
        // A convex outline turns the same way at each corner; straight corners give 0 and are
        // ignored. A star that winds twice would pass as well, so convexity does not replace
        // isSimple.
        const int o = orientation(image_[i], image_[(i + n - 1) % n], image_[(i + 1) % n]);
        if (o == 0) continue;
        if (sign == 0) sign = o;
        if (o != sign) return false;
    }
    if (candidate != nullptr && n > 0) {
        // Tests just the corner at the candidate, between the last and the first node. The
        // triangle (0, 0), (10, 0), (10, 10) has sign -1 throughout; (0, 10) gives -1 and is
        // accepted, (8, 4) gives 1 and is refused.
        const int o = orientation(*candidate, image_[n - 1], image_[0]);
        if (o != 0 && sign != 0 && o != sign) return false;
    }
    return true;
}

bool GO_EditablePolygon::moveLastNode(const PointF& point) {
    if (imageCount_ < 1 || imageCount_ != storedCount_) return false;
    invalidate();
    const int last = imageCount_ - 1;
    const PointF old = image_[last];
    // The move is tried in place because the checks read image_, and it is taken back if they
    // fail. stored_ is not updated here.
    image_[last] = point;
    if (!isSimple() || !isConvex(nullptr)) {
        image_[last] = old;
        return false;
    }
    rebuildPath();
    invalidate();
    return true;
}

bool GO_EditablePolygon::duplicateLastNode() {
    if (imageCount_ < 1 || imageCount_ != storedCount_ || imageCount_ >= capacity_ || imageCount_ >= kMaxPoints || storedCount_ >= kMaxPoints)
        return false;
    // The new node starts on top of the old last one; from then on moveLastNode moves the copy and
    // the original stays where it was placed.
    stored_[storedCount_] = stored_[storedCount_ - 1];
    image_[imageCount_] = image_[imageCount_ - 1];
    ++storedCount_;
    ++imageCount_;
    stored_[storedCount_] = stored_[0];
    image_[imageCount_] = image_[0];
    return true;
}

bool GO_EditablePolygon::finishDrawing() {
    // Makes isSimple below test all nodes and not just the one last moved. Nodes are then removed
    // from the end until the outline is valid, so the shape can be shorter even when the result is
    // false.
    currentNode_ = -1;
    if (imageCount_ != storedCount_) return false;
    if (closed_) {
        while (!isSimple() && imageCount_ > 1) removeNode(imageCount_ - 1);
        if (convex_)
            while (!isConvex(nullptr) && imageCount_ > 1) removeNode(imageCount_ - 1);
    }
    const int n = imageCount_;
    if (n <= 1 || (closed_ && n == 2)) return false;
    // Distances are truncated, so nodes 5.9 pixels apart count as 5 and are too close, while 6 is
    // enough.
    if (n <= 3 && distance(image_[0], image_[1]) < 6) return false;
    if (n == 2) return true;
    if (distance(image_[1], image_[2]) <= 5) return false;
    // The spacing tests cover only the first three nodes; later ones are not measured.
    return distance(image_[0], image_[2]) > 5;
}

unsigned GO_EditablePolygon::editCapabilities(int x, int y) {
    const int n = storedCount_;
    if (imageCount_ != n) return kCapBase;
    // The same minimums as in deleteNode, so that deletion is not offered where it would be
    // refused for the count.
    const bool canDelete = rectangle_ ? n > 4 : closed_ ? n > 3 : n > 2;
    const bool below = n < capacity_;
    // A negative coordinate means there is no pointer position, so the answer rests on the node
    // count alone.
    if (x < 0 || y < 0) return kCapBase | (below ? kCapInsert : 0u) | (canDelete ? kCapDelete : 0u);
    unsigned caps = currentNode_ >= 0 && canDelete ? (kCapBase | kCapDelete) : kCapBase;
    if (below) {
        const PointF p(static_cast<float>(x), static_cast<float>(y));
        int best = 999;
        for (int i = 0; i + 1 < imageCount_; ++i) best = std::min(best, distanceToSegment(p, image_[i], image_[i + 1]));
        if (closed_ && imageCount_ > 1)
            best = std::min(best, distanceToSegment(p, image_[imageCount_ - 1], image_[0]));
        // The same 20-pixel reach as findInsertEdge, so an insertion is offered where that method
        // finds an edge.
        if (best < 20) caps |= kCapInsert;
    }
    return caps;
}

bool GO_EditablePolygon::setPoints(const PointF* points, int count) {
    if (count < 0 || count > kMaxPoints) return false;
    // More points than capacity_ are taken only when the shape already holds that many. Both
    // refusals leave the shape unchanged.
    if (count > capacity_ && count != storedCount_) return false;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const PointF p = limited(points[i]);
        // Compared after limiting, since different points can become equal by it. A shape given as
        // two points keeps both even when they coincide.
        if (count > 2 && kept > 0 && same(p, image_[kept - 1])) continue;
        image_[kept++] = p;
    }
    // Drops a closing point that repeats the first: A A B C A is kept as A B C in a closed shape.
    if (closed_ && count > 2 && kept > 1 && same(image_[kept - 1], image_[0])) --kept;
    imageCount_ = storedCount_ = kept;
    // An empty list gets a zero point here, as there is no first node to repeat.
    image_[kept] = kept > 0 ? image_[0] : PointF();
    storePoints();
    rebuildPath();
    return true;
}
