/*
 * Edits and draws a route, a polyline of up to eight nodes, together with the corridor around it.
 * An edit such as a drag changes the stored nodes or half-widths, routeRecord packs them into a
 * record, and updateCorridor converts that to pixels, runs it through track_ and replaces the
 * outline. corridorValid keeps the verdict of the last edit, and reportCorridor passes a record on
 * only when it is set. Route and outline each have a current node; hover leaves at most one of
 * them set, which decides whether the pointer moves a node or changes a width.
 */
#include "common/editor/graphic/detectors/trajectory_detector.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/editor/graphic/geometry/geometry.h"
#include "common/overlay/canvas/canvas.h"

using Gdiplus::Point;
using Gdiplus::PointF;

// ---- corridor ----

GO_TrajectoryArea::GO_TrajectoryArea(Canvas* canvas, float sizeUnit, const PointF* points, int count)
    : GO_EditablePolygon(0, true) {
    canvas_ = canvas;
    sizeUnit_ = sizeUnit;
    lineWidth_ = 0.4f * sizeUnit;
    markerShape_ = kCircle;
    fill_ = 1;
    dashed_ = 1;
    edgeEditing_ = 0;
    capacity_ = 2 * GO_TrajectoryDetector::kMaxNodes;
    (void)setPoints(points, count);
}

GO_TrajectoryArea::~GO_TrajectoryArea() = default;

GraphicObject* GO_TrajectoryArea::clone() const { return new (std::nothrow) GO_TrajectoryArea(*this); }

void GO_TrajectoryArea::drag(int dx, int dy) {
    if (currentNode_ < 0 || currentNode_ >= imageCount_) return;
    PointF& p = image_[currentNode_];
    clampDelta(p.X, p.Y, dx, dy);
    p = limited(PointF(p.X + static_cast<float>(dx), p.Y + static_cast<float>(dy)));
    // The entry behind the last node repeats node 0. It is refreshed before the path is rebuilt,
    // as it would keep the old position after a drag of node 0.
    image_[imageCount_] = image_[0];
    rebuildPath();
}

// ---- route ----

GO_TrajectoryDetector::GO_TrajectoryDetector(GraphicEditorI* editor) : GO_DetectorBase(0, false) {
    kind = objectKind::kRoute;
    lineWidth_ = 0.75f;
    capacity_ = kMaxNodes;
    dashed_ = 1;
    attach(editor);
    assignFreeIndex(editor_);
}

// corridor_ and track_ are not copied: the copy starts without an outline and builds its own from
// the copied nodes and half-widths, so the two routes share no geometry.
GO_TrajectoryDetector::GO_TrajectoryDetector(const GO_TrajectoryDetector& other)
    : GO_DetectorBase(other),
      direction(other.direction),
      corridorValid(1),
      maxGap(other.maxGap),
      minPercentage(other.minPercentage) {
    kind = other.kind;
    flags = other.flags;
    std::copy(std::begin(other.halfWidths_), std::end(other.halfWidths_), std::begin(halfWidths_));
    attach(other.editor_);
    resetAlarm();
    assignFreeIndex(editor_);
    // Without the original's camera position the copy keeps the nodes where
    // they are shown, as the other shapes' copies do when they are created.
    if (canvas_ != nullptr && imageCount_ > 0 && imageCount_ == storedCount_) storePoints();
    if (storedCount_ >= 2) (void)updateCorridor(routeRecord());
}

GO_TrajectoryDetector::~GO_TrajectoryDetector() {
    corridor_.reset();
    attach(nullptr);
    index = -1;
}

GraphicObject* GO_TrajectoryDetector::clone() const { return new (std::nothrow) GO_TrajectoryDetector(*this); }

void GO_TrajectoryDetector::buildRouteRecord(ScriptGeometry& record, const Point* points, const std::uint32_t* widths,
                                             int count) const {
    // Without points, the widths and count arguments are ignored too, so that nodes and
    // half-widths come from the same route.
    if (points == nullptr) {
        points = stored_;
        widths = halfWidths_;
        count = storedCount_;
    }
    count = std::clamp(count, 0, kMaxNodes);
    record.type = geometryRoute;
    record.id = record.componentId = static_cast<std::uint16_t>(scriptId());
    record.debounceMs = 0;
    record.route.flags = flags;
    record.route.direction = direction;
    record.route.minPercentage = static_cast<std::uint8_t>(minPercentage);
    record.route.maxGap = static_cast<std::uint8_t>(maxGap);
    record.route.pointCount = static_cast<std::uint8_t>(count);
    for (int i = 0; i < count; ++i) {
        record.route.x[i] = points[i].X;
        record.route.y[i] = points[i].Y;
        record.route.distance[i] = widths != nullptr ? static_cast<std::uint16_t>(widths[i] & 0xFFFFu) : 0;
    }
    record.route.routePtz = scriptPtz();
}

ScriptGeometry GO_TrajectoryDetector::routeRecord() const {
    ScriptGeometry r;
    buildRouteRecord(r);
    return r;
}

// Without a canvas, with fewer than two nodes or when setRoute refuses, this returns false before
// corridor_ is touched, so the previous outline stays. Callers that keep the verdict store it in
// corridorValid themselves.
bool GO_TrajectoryDetector::updateCorridor(const ScriptGeometry& record) {
    if (canvas_ == nullptr) return false;
    const int n = std::min<int>(record.route.pointCount, kMaxNodes);
    C_VCDRoutePoint points[kMaxNodes];
    std::uint16_t widths[kMaxNodes];
    for (int i = 0; i < n; ++i) {
        // The route's own image points when the record holds its stored ones
        // (they may come through a PTZ mapping).
        const bool own = i < imageCount_ && record.route.x[i] == stored_[i].X && record.route.y[i] == stored_[i].Y;
        // Nodes that differ from the stored ones, as when setStoredPoints tries new ones, have no
        // image point yet and are converted through the canvas.
        const PointF p = own ? image_[i] : canvas_->normalizedToPixels(Point(record.route.x[i], record.route.y[i]));
        points[i] = {truncSaturated(std::round(p.X)), truncSaturated(std::round(p.Y))};
        widths[i] = static_cast<std::uint16_t>(canvas_->normalizedToPixelsX(record.route.distance[i]));
    }
    if (n < 2 || !track_.setRoute(points, widths, static_cast<std::uint32_t>(n))) return false;
    // The left corners fill the outline forwards and the right ones backwards, which gives one
    // ring. With n = 3 the left corners take 0, 1, 2 and the right corners of nodes 0, 1, 2 take
    // 5, 4, 3; dragTo relies on this order.
    PointF outline[2 * kMaxNodes];
    for (int i = 0; i < n; ++i) {
        C_VCDRoutePoint left, right;
        if (!track_.cornerPoints(static_cast<std::uint32_t>(i), left, right)) return false;
        outline[i] = PointF(static_cast<float>(left.x), static_cast<float>(left.y));
        outline[2 * n - 1 - i] = PointF(static_cast<float>(right.x), static_cast<float>(right.y));
    }
    if (corridor_ && !corridor_->setPoints(outline, 2 * n)) corridor_.reset();
    if (!corridor_) {
        corridor_.reset(new (std::nothrow) GO_TrajectoryArea(canvas_, sizeUnit_, outline, 2 * n));
        if (!corridor_) return false;
    }
    corridor_->setEdgeEditing(false);
    corridor_->setState(state_);
    box_ = corridor_->boundingBox();
    return true;
}

void GO_TrajectoryDetector::restoreFromRecord(const ScriptGeometry& record) {
    index = record.id - 1;
    debounceTime = static_cast<std::int32_t>(record.debounceMs);
    // A zoom of 0 marks a record without a camera position.
    if (record.route.routePtz.zoom != 0) {
        ptzPosition p;
        // The record counts pan in the opposite direction: 9000 becomes 27000. The outer modulo
        // keeps 0 at 0, where the subtraction alone would give 36000.
        p.pan = static_cast<std::uint16_t>((36000 - record.route.routePtz.panCode % 36000) % 36000);
        p.tilt = record.route.routePtz.tilt;
        p.zoom = record.route.routePtz.zoom;
        setStoredPtz(p);
    } else {
        clearPtzReference();
    }
    direction = record.route.direction;
    maxGap = record.route.maxGap;
    flags = record.route.flags;
    minPercentage = record.route.minPercentage;
    const int n = std::min<int>(record.route.pointCount, kMaxNodes);
    for (int i = 0; i < n; ++i) {
        stored_[i] = Point(record.route.x[i], record.route.y[i]);
        halfWidths_[i] = record.route.distance[i];
    }
    storedCount_ = n;
    stored_[n] = n > 0 ? stored_[0] : Point();
    // The nodes must be projected before the corridor is built, because updateCorridor takes
    // image_ for each node that matches its stored one.
    projectPoints();
    rebuildPath();
    corridorValid = updateCorridor(record) ? 1 : 0;
}

void GO_TrajectoryDetector::reportCorridor() {
    const ScriptGeometry r = routeRecord();
    corridorValid = updateCorridor(r) ? 1 : 0;
    // A corridor that could not be built is not passed on, so modifyTask gets only geometry the
    // track detector accepted.
    if (corridorValid && editor_ != nullptr) editor_->modifyTask(r);
}

void GO_TrajectoryDetector::setState(std::int32_t state) {
    state_ = state;
    if (corridor_) corridor_->setState(state);
}

int GO_TrajectoryDetector::hitTest(const PointF& point, int& insideCount) {
    return corridor_ ? corridor_->hitTest(point, insideCount) : 65535;
}

bool GO_TrajectoryDetector::isSimple() { return track_.updateTrackGeometry() && corridorValid != 0; }

void GO_TrajectoryDetector::drag(int dx, int dy) {
    if (!corridor_) {
        GO_EditablePolygon::drag(dx, dy);
        return;
    }
    projectPoints();
    // With an outline node current, the pointer is changing a half-width. dragTo does that from
    // the absolute position, so the relative move must not shift the route as well.
    if (corridor_->currentNode() >= 0) return;
    GO_EditablePolygon::drag(dx, dy);
    corridor_->invalidate();
    reportCorridor();
    // Tested again because updateCorridor can drop the outline when a new one cannot be allocated.
    if (corridor_) corridor_->invalidate();
}

void GO_TrajectoryDetector::dragTo(int x, int y) {
    if (!corridor_ || corridor_->currentNode() < 0 || canvas_ == nullptr) {
        GO_EditablePolygon::dragTo(x, y);
        return;
    }
    projectPoints();
    const int n = storedCount_;
    const int c = corridor_->currentNode();
    // Undoes the ring order of updateCorridor: with n = 3, outline nodes 0 to 2 are route nodes 0
    // to 2, while 3 belongs to node 2 and 5 to node 0. A c of 2 * n or more gives a negative node,
    // which the next test rejects.
    const int node = c < n ? c : 2 * n - 1 - c;
    if (node < 0 || node >= n) return;
    const std::uint16_t w = track_.setPointWidth(static_cast<std::uint32_t>(node), x, y, 4, 4, canvas_->width() - 4,
                                                 canvas_->height() - 4);
    // The track detector answers in pixels, while half-widths are kept in normalized units of 16
    // bits, as the record stores them.
    halfWidths_[node] = static_cast<std::uint32_t>(canvas_->pixelsToNormalizedX(w)) & 0xFFFFu;
    invalidate();
    reportCorridor();
    invalidate();
}

void GO_TrajectoryDetector::hover(const PointF& point) {
    if (state_ != kSelected) return;
    if (!corridor_) {
        GO_EditablePolygon::hover(point);
        return;
    }
    corridor_->hover(point);
    GO_EditablePolygon::hover(point);
    const int corridorDistance = corridor_->distanceToCurrentNode(point);
    const int routeDistance = distanceToCurrentNode(point);
    if (currentNode_ < 0) return;
    // The nearer node wins. At equal distance the outline keeps its node, so the route has to be
    // strictly closer, unless the outline's distance is negative.
    if (corridorDistance < 0 || routeDistance < corridorDistance) {
        corridor_->setCurrentNode(-1);
        corridor_->setHoverEdge(-1);
    } else {
        currentNode_ = -1;
        hoverEdge_ = -1;
    }
}

bool GO_TrajectoryDetector::edit(int event, float x, float y) {
    projectPoints();
    switch (event) {
    case kCreated: {
        const ScriptGeometry r = routeRecord();
        corridorValid = updateCorridor(r) ? 1 : 0;
        if (corridorValid && editor_ != nullptr) editor_->addTask(r);
        return true;
    }
    case kDeleteNode: {
        invalidate();
        const ScriptGeometry kept = routeRecord();
        GO_EditablePolygon::hover(PointF(static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y))));
        const int deleted = deleteNode(-1);
        // A refused deletion leaves the widths as they are.
        if (deleted >= 0) {
            // The half-widths close the gap so that each stays with its node: 10, 20, 30 without
            // node 1 becomes 10, 30, 0. If the track detector then refuses the route, kept brings
            // back nodes and widths together.
            for (int i = deleted; i + 1 < kMaxNodes; ++i) halfWidths_[i] = halfWidths_[i + 1];
            halfWidths_[kMaxNodes - 1] = 0;
            if (!updateCorridor(routeRecord())) restoreFromRecord(kept);
        }
        rebuildPath();
        invalidate();
        if (editor_ != nullptr) reportCorridor();
        return true;
    }
    case kInsertNode: {
        invalidate();
        const int at = findInsertEdge(x, y);
        if (at < 0) return true;
        const ScriptGeometry kept = routeRecord();
        if (!insertNode(at, static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y))))
            return false;
        const int n = storedCount_;
        // insertNode has already raised storedCount_. The widths move up from the end, so none is
        // overwritten before it is copied. Inserting at 1 between 10 and 30 first gives 10, 30,
        // 30, and then the new node gets the mean, 20. A new end node has one neighbour and takes
        // its width.
        for (int i = std::min(n, kMaxNodes) - 1; i > at; --i) halfWidths_[i] = halfWidths_[i - 1];
        if (at == 0) {
            halfWidths_[0] = halfWidths_[1];
        } else if (at == n - 1) {
            halfWidths_[at] = halfWidths_[at - 1];
        } else {
            halfWidths_[at] = (halfWidths_[at - 1] + halfWidths_[at + 1]) / 2;
        }
        if (updateCorridor(routeRecord())) {
            invalidate();
            // The new node is written at once, as every other edit is.
            if (editor_ != nullptr) reportCorridor();
        } else {
            restoreFromRecord(kept);
        }
        return true;
    }
    case kRemoved:
        // An index of -1 means the task is already withdrawn, so a repeated kRemoved does not
        // delete it twice.
        if (index != -1 && editor_ != nullptr) {
            editor_->deleteTask(index + 1, objectKind::kRoute);
            editor_->notifyChanged();
            index = -1;
        }
        return true;
    default:
        return true;
    }
}

bool GO_TrajectoryDetector::duplicateLastNode() {
    corridorValid = updateCorridor(routeRecord()) ? 1 : 0;
    if (!corridorValid) return false;
    if (!GO_EditablePolygon::duplicateLastNode()) return false;
    const int n = storedCount_;
    // The new last node starts with its neighbour's half-width, which must be set before the
    // corridor is built again.
    if (n >= 2 && n <= kMaxNodes) halfWidths_[n - 1] = halfWidths_[n - 2];
    corridorValid = updateCorridor(routeRecord()) ? 1 : 0;
    return corridorValid != 0;
}

bool GO_TrajectoryDetector::setStoredPoints(const Point* points, int count) {
    if (count < 0 || count > kMaxNodes) return false;
    ScriptGeometry r;
    // The new nodes are tried with the current half-widths before they are stored, so a refusal
    // leaves the stored ones alone. Callers must therefore set the widths first. After storing,
    // the corridor is built again from the projected nodes.
    buildRouteRecord(r, points, halfWidths_, count);
    corridorValid = updateCorridor(r) ? 1 : 0;
    if (!corridorValid) return false;
    if (!setStoredPointsBase(points, count)) return false;
    corridorValid = updateCorridor(routeRecord()) ? 1 : 0;
    return true;
}

void GO_TrajectoryDetector::applyColours(bool gdiplus) {
    // The GDI+ path also shows the alarm colour while alarmCountdown runs. The builder path does
    // not look at it, as draw sets alarm for each alarm window.
    const bool alarmed = alarm != 0 || (gdiplus && alarmCountdown > 0);
    if (taskMask != 0) {
        lineColor_ = penColour(alarmed ? "GraphicAlarm" : "GraphicActive");
        if (corridor_) corridor_->setFillColor(0);
    } else {
        lineColor_ = penColour("GraphicInactive");
        // The mask limits the top byte: 0xFF808080 becomes 0x40808080, about a quarter opaque as
        // an ARGB value.
        if (corridor_) corridor_->setFillColor(penColour("GraphicInactive") & 0x40FFFFFFu);
    }
    if (corridor_) corridor_->setLineColor(lineColor_);
}

void GO_TrajectoryDetector::drawArrows(Gdiplus::Graphics* graphics, SG::Builder4* builder) {
    if (direction != 1 && direction != 2) return;
    const float u = sizeUnit_;
    for (int i = 0; i + 1 < imageCount_; ++i) {
        const PointF& a = image_[i];
        const PointF& b = image_[i + 1];
        const float m = std::sqrt((b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y));
        // Skips coincident nodes, which would otherwise lead to a division by zero.
        if (!(m > 0)) continue;
        const PointF mid((a.X + b.X) / 2, (a.Y + b.Y) / 2);
        // d runs along the segment and p at right angles to it, both 2 * u long. For (0, 0) to
        // (10, 0) with u = 1, the tip is at (7, 0) and the base at (3, -2) and (3, 2). Direction 2
        // turns only d round, which puts the tip at (3, 0).
        PointF d((b.X - a.X) * 2 * u / m, (b.Y - a.Y) * 2 * u / m);
        const PointF p((b.Y - a.Y) * 2 * u / m, -(b.X - a.X) * 2 * u / m);
        if (direction == 2) d = PointF(-d.X, -d.Y);
        const PointF triangle[4] = {mid + d, mid - d + p, mid - d - p, mid + d};
        drawArrowTriangle(graphics, builder, triangle, lineColor_, lineWidth_);
    }
}

void GO_TrajectoryDetector::drawLook(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) {
    if (corridor_) corridor_->draw(graphics, builder, ptz);
    drawArrows(graphics, builder);
    GO_EditablePolygon::draw(graphics, builder, ptz);
    if (corridor_) box_ = corridor_->boundingBox();
}

void GO_TrajectoryDetector::followCamera(const ptzPosition* ptz) {
    if (ptz == nullptr || !hasPtzReference() || ptz->samePlace(currentPtz_)) return;
    currentPtz_ = *ptz;
    // The result of the corridor update below is dropped on purpose of scope: corridorValid judges
    // edits, and a camera move leaves it as it is.
    projectPoints();
    rebuildPath();
    // The corridor is built on the nodes as shown; a view that cuts the
    // route at its edge keeps the corridor it had.
    if (corridor_ && imageCount_ == storedCount_) (void)updateCorridor(routeRecord());
}

void GO_TrajectoryDetector::draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) {
    followCamera(ptz);
    if (builder == nullptr) {
        applyColours(true);
        drawLook(graphics, nullptr, ptz);
        return;
    }
    if (canvas_ != nullptr) frameTime = canvas_->frameTime();
    if (alarm == 0) {
        builderAlarm = 0;
        applyColours(false);
        drawLook(nullptr, builder, ptz);
        return;
    }
    builderAlarm = 1;
    drawAlarmWindows(*builder, kAlarmTicks, false, [&](bool alarmLook) {
        // applyColours reads alarm, so it is set to the look of this window and put back at once;
        // the real alarm state outlives the drawing.
        const std::uint8_t saved = alarm;
        alarm = alarmLook ? 1 : 0;
        applyColours(false);
        alarm = saved;
        drawLook(nullptr, builder, ptz);
    });
}
