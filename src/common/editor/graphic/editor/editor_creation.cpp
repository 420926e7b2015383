/*
 * Puts shapes on the canvas from geometry records, pointer presses, default places or the
 * clipboard, and removes the selected ones along with tasks that use them. A creating method
 * typically fills a ScriptGeometry, lets an add method build and link the object, and then offers
 * it to the script through addTask or a kCreated event. A field or route that is refused is
 * unlinked and deleted again. Methods that start a drawing leave the last node current and set
 * state_, so that the pointer goes on with that node. clipboard_ is a separate chain of objects,
 * and gPasteCounter sets how far a paste is shifted.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <new>
#include <string>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/foundation/show_message_box.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/translation/translation_catalogue.h"
#include "platform/win32/win32.h"

namespace {

// Set by copySelection, counted up by every paste, cleared by a deletion.
int gPasteCounter = 0;

// Gives null for a shape that is not a detector and also for a null pointer, so paste can pass it
// an empty selection.
GO_DetectorBase* asDetector(GraphicObject* o) { return dynamic_cast<GO_DetectorBase*>(o); }

// The quota left for the kinds of a kind bit; 1 for a bit that has none.
int quotaOfBit(const EditorQuotas& q, std::uint32_t bit) {
    switch (bit) {
    case kindBit::kField: return q.fields;
    case kindBit::kLine: return q.lines;
    case kindBit::kRoute: return q.routes;
    case kindBit::kCrowdField: return q.crowdFields;
    case kindBit::kMask: return q.masks;
    case kindBit::kShipArea: return q.shipArea;
    case kindBit::kRofoZone: return q.rofoZones;
    case kindBit::kNoRofoZone: return q.noRofoZones;
    case kindBit::kCalibrationLine: return q.calibrationLines;
    default: return 1;
    }
}

}  // namespace

int GraphicEditorBase::pasteCounter() { return gPasteCounter; }

std::uint8_t GraphicEditorBase::footPointFlags() const {
    const std::uint32_t id = algorithmId();
    // Only ids with 0x000A in the upper half can get the flag. Then either condition is enough:
    // 0x000A0009 gets it even without an owner, where versionByte is 0.
    if ((id & 0xFFFF0000u) != 0x000A0000u) return 0;
    const int versionByte = owner_ != nullptr ? owner_->configurationVersionByte() : 0;
    return versionByte >= 6 || (id & 0xFF) >= 9 ? GO_DetectorBase::kFootPoint : 0;
}

// ---- Factories from geometry records -------------------------------------------

GO_AreaDetector* GraphicEditorBase::addFieldObject(const ScriptGeometry& record) {
    auto* o = new (std::nothrow) GO_AreaDetector(this);
    if (o == nullptr) return nullptr;
    // Record ids count from 1 and indices from 0, so id 3 becomes index 2. An id of 0 means the
    // record has none, and the object keeps the index it was constructed with.
    if (record.id != 0) o->index = record.id - 1;
    const int n = std::min<int>(record.field.pointCount, 16);
    (void)o->setPointsXY(record.field.x, record.field.y, n);
    o->debounceTime = static_cast<std::int32_t>(record.debounceMs);
    o->flags = record.field.objectSetFlags;
    o->setPtzReference(referencePtz(record.field.ptz));
    link(o);
    o->invalidate();
    return o;
}

GO_LineDetector* GraphicEditorBase::addLineObject(const ScriptGeometry& record, int kind) {
    auto* o = new (std::nothrow) GO_LineDetector(this, kind);
    if (o == nullptr) return nullptr;
    if (record.id != 0) o->index = record.id - 1;
    const ConfigDataBase* c = owner_ != nullptr ? owner_->configuration() : nullptr;
    // The capacity has to be lowered before n is taken from it. With a part2Version from 1 to 261,
    // a record of more than two points is cut to its first two.
    if (c != nullptr && c->part2Version != 0 && c->part2Version < 262) o->setCapacity(2);
    const int n = std::min<int>(record.line.pointCount, o->capacity());
    (void)o->setPointsXY(record.line.x, record.line.y, n);
    o->direction = record.line.direction;
    o->flags = record.line.flags;
    o->debounceTime = static_cast<std::int32_t>(record.debounceMs);
    o->setPtzReference(referencePtz(record.line.ptz));
    link(o);
    o->invalidate();
    return o;
}

// The record is changed as well: its nodes are overwritten with the positions the object shows, so
// a caller that needs the original coordinates must keep a copy.
GO_TrajectoryDetector* GraphicEditorBase::addRouteObject(ScriptGeometry& record) {
    auto* o = new (std::nothrow) GO_TrajectoryDetector(this);
    if (o == nullptr) return nullptr;
    if (record.id != 0) o->index = record.id - 1;
    const int n = std::min<int>(record.route.pointCount, GO_TrajectoryDetector::kMaxNodes);
    o->flags = record.route.flags;
    o->direction = record.route.direction;
    o->minPercentage = record.route.minPercentage;
    o->maxGap = record.route.maxGap;
    // The half-widths go in before the points, because setStoredPoints builds the corridor from
    // them and stores no nodes if that fails.
    for (int i = 0; i < n; ++i) o->setHalfWidth(i, record.route.distance[i]);
    Gdiplus::Point points[GO_TrajectoryDetector::kMaxNodes];
    for (int i = 0; i < n; ++i) points[i] = Gdiplus::Point(record.route.x[i], record.route.y[i]);
    (void)o->setStoredPoints(points, n);
    o->setPtzReference(referencePtz(record.route.routePtz));
    // The record takes the object's nodes rounded to whole pixels.
    if (canvas_ != nullptr) {
        for (int i = 0; i < n && i < o->imageCount(); ++i) {
            const Gdiplus::PointF p = o->imagePoint(i);
            // Adding 0.5 before floor rounds to the nearest pixel: 10.4 gives 10 and 10.5 gives
            // 11.
            const Gdiplus::Point q = canvas_->pixelsToNormalized(std::floor(p.X + 0.5f), std::floor(p.Y + 0.5f));
            record.route.x[i] = q.X;
            record.route.y[i] = q.Y;
        }
    }
    link(o);
    o->invalidate();
    return o;
}

GO_CrowdLevelDetector* GraphicEditorBase::addCrowdFieldObject(const ScriptGeometry& record) {
    auto* o = new (std::nothrow) GO_CrowdLevelDetector(this);
    if (o == nullptr) return nullptr;
    if (record.id != 0) o->index = record.id - 1;
    const int n = std::min<int>(record.field.pointCount, 16);
    (void)o->setPointsXY(record.field.x, record.field.y, n);
    o->debounceTime = static_cast<std::int32_t>(record.debounceMs);
    // The camera position in the record is not read here. The reference takes the editor's current
    // one with the zoom set to 0.
    ptzPosition p = ptz_;
    p.zoom = 0;
    o->setPtzReference(p);
    o->shown = 1;
    link(o);
    o->invalidate();
    return o;
}

ptzPosition GraphicEditorBase::referencePtz(const ScriptPtz& p) const {
    // Zoom 0 marks a record without a camera position; the shape is then tied to the current one.
    if (p.zoom == 0) return ptz_;
    ptzPosition r;
    // Pan runs the other way in the record: 1000 becomes 35000. The outer modulo turns the 36000
    // that panCode 0 would give back into 0.
    r.pan = static_cast<std::uint16_t>((36000 - p.panCode % 36000) % 36000);
    r.tilt = p.tilt;
    r.zoom = p.zoom;
    return r;
}

GO_CounterDisplay* GraphicEditorBase::addCounterObject(const ScriptGeometry& record) {
    // The extra zeroed byte ends the label even when the text fills its whole field in the record.
    char label[sizeof record.counter.text + 1] = {};
    std::memcpy(label, record.counter.text, sizeof record.counter.text);
    auto* o = new (std::nothrow)
        GO_CounterDisplay(canvas_, record.counter.topLeftX, record.counter.topLeftY, record.id - 1, label);
    if (o == nullptr) return nullptr;
    o->attach(this);
    link(o);
    o->invalidate();
    return o;
}

GO_SensitivePolygon* GraphicEditorBase::addZoneObject(int kind, bool active) {
    auto* o = new (std::nothrow) GO_SensitivePolygon(this, kind, active);
    if (o == nullptr) return nullptr;
    link(o);
    o->invalidate();
    return o;
}

// ---- Interactive creation ---------------------------------------------------------------

bool GraphicEditorBase::startPolygon(GraphicObject* object, int x, int y) {
    // Without an object, the first one in the list is drawn anew. A clone of it replaces the
    // clipboard before its nodes are overwritten, so the old shape can still be pasted.
    if (object == nullptr) {
        object = head_;
        if (object == nullptr) return false;
        destroyList(clipboard_);
        GraphicObject* saved = object->clone();
        if (saved != nullptr) clipboard_ = saved;
    }
    auto* polygon = dynamic_cast<GO_EditablePolygon*>(object);
    if (polygon == nullptr) return false;
    polygon->invalidate();
    Gdiplus::Point p(x, y);
    if (canvas_ != nullptr) p = canvas_->pixelsToNormalized(static_cast<float>(x), static_cast<float>(y));
    // Two nodes at the point (the second one unit aside, as repeats are
    // dropped): the second is the one the pointer moves.
    polygon->setCapacity(std::max(polygon->capacity(), 2));
    const Gdiplus::Point two[2] = {p, Gdiplus::Point(p.X + 1, p.Y)};
    // A shape that refuses two nodes starts with one. The next line makes whichever node is last
    // the current one, since that is the node to be drawn on.
    if (!polygon->setStoredPoints(two, 2)) (void)polygon->setStoredPoints(&p, 1);
    polygon->setCurrentNode(polygon->storedCount() - 1);
    selectOnly(polygon);
    state_ = kDrawing;
    lastX_ = x;
    lastY_ = y;
    polygon->invalidate();
    return true;
}

// createField checks the quota and adds the task; the drawing then starts over at the pointer with
// the object it returned, which is already linked and selected.
void GraphicEditorBase::createFieldAt(int x, int y) {
    GO_AreaDetector* o = createField();
    if (o != nullptr) (void)startPolygon(o, x, y);
}

void GraphicEditorBase::createCrowdFieldAt(int x, int y) {
    if (canvas_ == nullptr) return;
    // The square reaches 25 pixels to each side, so a centre at least 31 pixels from the edges
    // keeps it inside the picture: a press at x = 10 is moved to 31, and the corners lie at 6 and
    // 56.
    const int cx = std::min(std::max(x, 31), canvas_->width() - 31);
    const int cy = std::min(std::max(y, 31), canvas_->height() - 31);
    ScriptGeometry r;
    r.type = objectKind::kCrowdField;
    r.debounceMs = 500;
    const int xs[4] = {cx - 25, cx + 25, cx + 25, cx - 25};
    const int ys[4] = {cy - 25, cy - 25, cy + 25, cy + 25};
    for (int i = 0; i < 4; ++i) {
        const Gdiplus::Point p = canvas_->pixelsToNormalized(static_cast<float>(xs[i]), static_cast<float>(ys[i]));
        r.field.x[i] = p.X;
        r.field.y[i] = p.Y;
    }
    r.field.pointCount = 4;
    GO_CrowdLevelDetector* o = addCrowdFieldObject(r);
    if (o != nullptr) (void)startPolygon(o, cx, cy);
}

// The object leaves the list before it is freed, so no link to it remains there. The selection is
// not touched: a caller that may have selected the object must clear the selection first.
void GraphicEditorBase::dropNewObject(GraphicObject* object) {
    unlink(object);
    object->invalidate();
    delete object;
}

bool GraphicEditorBase::createLineAt(int x, int y, int kind) {
    auto* o = new (std::nothrow) GO_LineDetector(this, kind);
    if (o == nullptr) return false;
    const Gdiplus::PointF nodes[2] = {Gdiplus::PointF(static_cast<float>(x), static_cast<float>(y)),
                                      Gdiplus::PointF(static_cast<float>(x + 1), static_cast<float>(y))};
    (void)o->setPoints(nodes, 2);
    link(o);
    o->direction = kind == objectKind::kCalibrationLine ? 0 : 1;
    o->flags = footPointFlags();
    o->setCurrentNode(o->imageCount() - 1);
    selectOnly(o);
    state_ = kDrawing;
    lastX_ = x;
    lastY_ = y;
    o->invalidate();
    // Reset so that an answer left from an earlier shape is not taken for this one. Only 0 counts
    // as a refusal; if kCreated asks nobody, the value stays -1 and the line is kept.
    lastAddAnswer_ = -1;
    o->edit(GO_EditablePolygon::kCreated, -1, -1);
    // A line whose statement the script or the owner refuses goes again, as
    // a refused field or route does; a calibration line has no statement.
    if (lastAddAnswer_ == 0 && kind == objectKind::kLine) {
        clearSelection();
        dropNewObject(o);
        return false;
    }
    tellListener();
    return true;
}

bool GraphicEditorBase::createRouteAt(int x, int y) {
    if (canvas_ == nullptr) return false;
    ScriptGeometry r;
    r.type = objectKind::kRoute;
    const Gdiplus::Point a = canvas_->pointToNormalized(Gdiplus::PointF(static_cast<float>(x), static_cast<float>(y)));
    const Gdiplus::Point b =
        canvas_->pointToNormalized(Gdiplus::PointF(static_cast<float>(x), static_cast<float>(y + 2)));
    r.route.x[0] = a.X;
    r.route.y[0] = a.Y;
    r.route.x[1] = b.X;
    r.route.y[1] = b.Y;
    // The half-widths are in normalized units like the coordinates, not in pixels.
    r.route.distance[0] = r.route.distance[1] = 964;
    r.route.pointCount = 2;
    r.route.flags = footPointFlags();
    r.route.direction = 1;
    r.route.minPercentage = 80;
    r.route.maxGap = 10;
    GO_TrajectoryDetector* o = addRouteObject(r);
    if (o == nullptr) return false;
    r.id = static_cast<std::uint16_t>(o->index + 1);
    r.componentId = r.id;
    // Fills the record from the object before it is offered to the script. As no points are given,
    // the stored nodes and half-widths are used, and they replace the rounded nodes that
    // addRouteObject wrote back.
    o->buildRouteRecord(r);
    // The route is selected only after it was accepted, so a refused one can be dropped without
    // clearing the selection.
    if (!addTask(r)) {
        dropNewObject(o);
        return false;
    }
    o->setCurrentNode(o->storedCount() - 1);
    selectOnly(o);
    tellListener();
    state_ = kRouteDrawing;
    pressX_ = lastX_ = x;
    pressY_ = lastY_ = y;
    o->invalidate();
    return true;
}

void GraphicEditorBase::createZoneAt(int x, int y, int kind, bool active) {
    GO_SensitivePolygon* o = addZoneObject(kind, active);
    if (o != nullptr) (void)startPolygon(o, x, y);
}

// ---- Default placement ----------------------------------------------------------------------

Gdiplus::Point GraphicEditorBase::findFreeSpot(Gdiplus::Point start) const {
    if (canvas_ == nullptr) return start;
    const int w = canvas_->width();
    const int h = canvas_->height();
    // A picture of 60 pixels or less has no room for a random spot.
    if (w <= 60 || h <= 60) return start;
    Gdiplus::Point c = start;
    for (int round = 0; round < 10000; ++round) {
        bool free = true;
        for (GraphicObject* o = head_; o != nullptr && free; o = o->next()) {
            const auto* p = dynamic_cast<const GO_Polygon*>(o);
            if (p == nullptr) continue;
            const Gdiplus::PointF m = p->centroid();
            // A spot counts as taken only when a polygon's centroid lies exactly on it, so shapes
            // may overlap. The aim is that new ones do not hide each other completely.
            if (m.X == static_cast<float>(c.X) && m.Y == static_cast<float>(c.Y)) free = false;
        }
        if (free) return c;
        // Tries the next spot down the diagonal: if (320, 240) is taken, (324, 244) follows. Once
        // that comes within 30 pixels of the right or bottom edge, a random spot is used. In a
        // picture 640 wide, rand() % 580 + 30 gives an x from 30 to 609.
        c.X += 4;
        c.Y += 4;
        if (c.X > w - 30 || c.Y > h - 30) {
            c.Y = std::rand() % (h - 60) + 30;
            c.X = std::rand() % (w - 60) + 30;
        }
    }
    // After 10000 rounds the last candidate is returned without a further test, which keeps the
    // search finite.
    return c;
}

GO_AreaDetector* GraphicEditorBase::createField() {
    if (canvas_ == nullptr || remainingQuota().fields <= 0) return nullptr;
    const Gdiplus::Point c = findFreeSpot(Gdiplus::Point(canvas_->width() / 2, canvas_->height() / 2));
    ScriptGeometry r;
    r.type = objectKind::kField;
    r.debounceMs = 500;
    r.field.objectSetFlags = footPointFlags();
    // The corners go round the centre from the top left, so the edges of the 50 pixel square do
    // not cross.
    const int xs[4] = {c.X - 25, c.X + 25, c.X + 25, c.X - 25};
    const int ys[4] = {c.Y - 25, c.Y - 25, c.Y + 25, c.Y + 25};
    for (int i = 0; i < 4; ++i) {
        const Gdiplus::Point p = canvas_->pixelsToNormalized(static_cast<float>(xs[i]), static_cast<float>(ys[i]));
        r.field.x[i] = p.X;
        r.field.y[i] = p.Y;
    }
    r.field.pointCount = 4;
    GO_AreaDetector* o = addFieldObject(r);
    if (o == nullptr) return nullptr;
    ScriptGeometry task = o->record(false, false);
    // Task ids count from 1, so the id is the index plus 1. deleteSelectedTask looks for the tasks
    // of a shape by the same number.
    task.id = task.componentId = static_cast<std::uint16_t>(o->index + 1);
    // On refusal the selection is cleared before the object is freed, so that it cannot hold a
    // pointer to it.
    if (!addTask(task)) {
        clearSelection();
        dropNewObject(o);
        return nullptr;
    }
    selectOnly(o);
    tellListener();
    return o;
}

GO_LineDetector* GraphicEditorBase::createDetector(int kind) {
    if (canvas_ == nullptr) return nullptr;
    const EditorQuotas q = remainingQuota();
    // Each kind other than a calibration line draws on the quota for lines.
    if ((kind == objectKind::kCalibrationLine ? q.calibrationLines : q.lines) < 1) return nullptr;
    const Gdiplus::Point c = findFreeSpot(Gdiplus::Point(canvas_->width() / 2, canvas_->height() / 2));
    int xs[2];
    int ys[2];
    if (kind == objectKind::kLine) {
        xs[0] = xs[1] = c.X;
        ys[0] = c.Y - 25;
        ys[1] = c.Y + 25;
    } else if (findObject(1, kind) == nullptr) {
        // Calibration lines get different directions so that they do not cover each other. With
        // the centre at (320, 240), the first is level from x = 80 to 560, the second upright from
        // y = 60 to 420, and once object 2 exists, a further one runs diagonally from (80, 420) to
        // (560, 60).
        xs[0] = c.X / 4;
        xs[1] = 7 * c.X / 4;
        ys[0] = ys[1] = c.Y;
    } else if (findObject(2, kind) != nullptr) {
        xs[0] = c.X / 4;
        ys[0] = 7 * c.Y / 4;
        xs[1] = 7 * c.X / 4;
        ys[1] = c.Y / 4;
    } else {
        xs[0] = xs[1] = c.X;
        ys[0] = c.Y / 4;
        ys[1] = 7 * c.Y / 4;
    }
    ScriptGeometry r;
    r.type = static_cast<std::uint16_t>(kind == objectKind::kLine ? kind : 0);
    r.debounceMs = 100;
    r.line.direction = kind == objectKind::kLine ? 1 : 0;
    r.line.flags = footPointFlags();
    for (int i = 0; i < 2; ++i) {
        const Gdiplus::Point p = canvas_->pixelsToNormalized(static_cast<float>(xs[i]), static_cast<float>(ys[i]));
        r.line.x[i] = p.X;
        r.line.y[i] = p.Y;
    }
    r.line.pointCount = r.line.pointCountCopy = 2;
    GO_LineDetector* o = addLineObject(r, kind);
    if (o == nullptr) return nullptr;
    // Only a detection line is offered to the script, as a calibration line has no statement
    // there.
    if (kind == objectKind::kLine) {
        ScriptGeometry task = o->record(false);
        task.id = task.componentId = static_cast<std::uint16_t>(o->index + 1);
        (void)addTask(task);
    }
    selectOnly(o);
    tellListener();
    return o;
}

bool GraphicEditorBase::createShipArea(int kind, bool active) {
    if (canvas_ == nullptr) return false;
    const EditorQuotas q = remainingQuota();
    // A kind other than the two Rofo zones counts against the quota for masks.
    const int quota = kind == objectKind::kRofoZone ? q.rofoZones : kind == objectKind::kNoRofoZone ? q.noRofoZones
                                                                                                 : q.masks;
    if (quota < 1) return false;
    const Gdiplus::Point c = findFreeSpot(Gdiplus::Point(canvas_->width() / 2, canvas_->height() / 2));
    GO_SensitivePolygon* o = addZoneObject(kind, active);
    if (o == nullptr) return false;
    const int xs[4] = {c.X - 25, c.X + 25, c.X + 25, c.X - 25};
    const int ys[4] = {c.Y - 25, c.Y - 25, c.Y + 25, c.Y + 25};
    Gdiplus::Point points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = canvas_->pixelsToNormalized(static_cast<float>(xs[i]), static_cast<float>(ys[i]));
    (void)o->setStoredPoints(points, 4);
    selectOnly(o);
    tellListener();
    return true;
}

GO_Point* GraphicEditorBase::createPointAt(int kind, const Gdiplus::PointF& point) {
    // There is one point for each kind: if it exists already, it is moved, and no second one is
    // made.
    auto* o = dynamic_cast<GO_Point*>(findObject(1, kind));
    if (o == nullptr) {
        o = new (std::nothrow) GO_Point(this, kind);
        if (o == nullptr) return nullptr;
        o->index = 0;
        link(o);
    }
    // Without a canvas there is nothing to convert with, so the coordinates are stored as given,
    // with their fractions cut off.
    Gdiplus::Point p(static_cast<int>(point.X), static_cast<int>(point.Y));
    if (canvas_ != nullptr) p = canvas_->pointToNormalized(point);
    (void)o->setStoredPoints(&p, 1);
    o->invalidate();
    return o;
}

GO_Point* GraphicEditorBase::createPoint(int kind) {
    const Gdiplus::PointF centre = canvas_ != nullptr ? Gdiplus::PointF(canvas_->widthF() / 2, canvas_->heightF() / 2)
                                                      : Gdiplus::PointF(0, 0);
    GO_Point* o = createPointAt(kind, centre);
    tellListener();
    return o;
}

// ---- Clipboard --------------------------------------------------------------------------------

void GraphicEditorBase::copySelection() {
    if (owner_ == nullptr || singleAreaClass()) return;
    destroyList(clipboard_);
    for (int i = 0; i < selectionCount_; ++i) {
        GraphicObject* copy = selection_[i]->clone();
        if (copy == nullptr) continue;
        // The originals are selected at this moment; the copies must not carry that state into the
        // clipboard.
        copy->setState(GraphicObject::kNormal);
        // Each copy goes to the front, so the clipboard holds the selection in reverse: A, B
        // becomes B, A.
        copy->setNext(clipboard_);
        clipboard_ = copy;
    }
    // Starts at 1 so that the first paste is already shifted and does not cover the original.
    gPasteCounter = 1;
}

void GraphicEditorBase::paste() {
    if (owner_ == nullptr || singleAreaClass()) return;
    // A shape being drawn is finished first, as a right click would: the
    // copy is selected next, and the drawing's presses and moves must not
    // go on with it.
    if (state_ == kDrawing) {
        state_ = kIdle;
        if (GO_DetectorBase* drawn = asDetector(selected())) {
            if (drawn->finishDrawing()) {
                // A move by zero shifts nothing, but a route's drag still rebuilds the corridor
                // and reports the finished shape through modifyTask.
                drawn->drag(0, 0);
            } else {
                // No usable shape: it goes without passing through the
                // clipboard, which holds what is pasted.
                clearSelection();
                // The object must still exist while it is redrawn and withdraws its task through
                // kRemoved, so the delete comes last.
                unlink(drawn);
                drawn->invalidate();
                drawn->edit(GO_EditablePolygon::kRemoved, -1, -1);
                delete drawn;
            }
            ownerChanged();
        }
    }
    for (GraphicObject* source = clipboard_; source != nullptr; source = source->next()) {
        // Asked again for each copy, because the one pasted before has used up part of the quota.
        const EditorQuotas q = remainingQuota();
        // The tool mode's quota, and the pasted kind's own: a zone pasted in
        // another mode must not pass the count its page can store.
        const GO_DetectorBase* pasted = asDetector(source);
        const int ownQuota = pasted != nullptr ? quotaOfBit(q, kindBit::of(pasted->kind)) : 1;
        if (quotaOfBit(q, toolMode_) <= 0 || ownQuota <= 0 || q.pasteAllowed <= 0) return;
        GraphicObject* copy = source->clone();
        if (copy == nullptr) return;
        // The index has to be settled before kCreated, which hands the record with its id to
        // addTask.
        if (GO_DetectorBase* d = asDetector(copy)) d->assignFreeIndex(this);
        // A copy whose geometry the script refuses is dropped; a calibration
        // line has no statement there (its page stores it), so the script's
        // answer says nothing about it.
        lastAddAnswer_ = -1;
        copy->edit(GO_EditablePolygon::kCreated, -1, -1);
        const bool scriptShape = pasted == nullptr || pasted->kind != objectKind::kCalibrationLine;
        // The copy is neither linked nor selected yet, so deleting it is enough.
        if (lastAddAnswer_ == 0 && scriptShape) {
            delete copy;
            return;
        }
        // Repeated pastes move on by 5 pixels each: 5, 10, 15. After a deletion the counter is 0,
        // and the first paste lands in the old place. The move comes after kCreated because a
        // route reports it with modifyTask, which needs the task to be there.
        copy->drag(5 * gPasteCounter, 5 * gPasteCounter);
        link(copy);
        copy->invalidate();
        selectOnly(copy);
        copy->invalidate();
    }
    ++gPasteCounter;
    ownerChanged();
    tellListener();
}

void GraphicEditorBase::addCounterDisplays() {
    if (canvas_ == nullptr) return;
    for (int i = 0; i < selectionCount_; ++i) {
        // A selected shape that is not a detector has no index of its own, and its display gets 0.
        const GO_DetectorBase* d = asDetector(selection_[i]);
        auto* o = new (std::nothrow)
            GO_CounterDisplay(canvas_, canvas_->width() - 31, canvas_->height() - 31, d != nullptr ? d->index : 0, "In:");
        if (o == nullptr) return;
        o->attach(this);
        link(o);
        o->invalidate();
    }
}

// ---- Deletion -----------------------------------------------------------------------------------

void GraphicEditorBase::deleteSelectedTask() {
    if (owner_ == nullptr || singleAreaClass()) return;
    ConfigDataBase* config = owner_->configuration();
    if (config == nullptr) return;
    // Decides what happens to the removed objects: with none of these tool bits set they go to the
    // clipboard, which is emptied first, and can be pasted back; otherwise they are freed.
    const bool keep = (toolMode_ & 0x3D8) == 0;
    if (keep) destroyList(clipboard_);
    // The search runs on a copy in which all tasks are enabled, so that disabled tasks using the
    // shape are found too while the configuration keeps its own states.
    ScriptContent* scratch = new (std::nothrow) ScriptContent(config->script);
    if (scratch == nullptr) return;
    (void)scratch->enableAllTasks();
    bool refused = false;
    GraphicObject* removed[64];
    int removedCount = 0;
    for (int s = 0; s < selectionCount_; ++s) {
        GraphicObject* o = selection_[s];
        const GO_DetectorBase* d = asDetector(o);
        int listed[32];
        int listedCount = 0;
        std::u16string names;
        if (d != nullptr) {
            // Bit t - 1 stands for task t: a mask of 0x5 means that tasks 1 and 3 use the shape.
            // There are 32 bits, so listed cannot overflow.
            const std::uint32_t m = scratch->geometryTaskMask(d->index + 1, d->kind);
            for (int t = 1; t <= 32; ++t) {
                if ((m & (1u << (t - 1))) == 0) continue;
                const int current = owner_->currentTaskId();
                // With editable_ at 0x27 each task using the shape is listed. Otherwise the
                // current task is left out: with task 2 current, task 3 is listed and task 2 is
                // not, and with no current task the list stays empty and no question is asked.
                if (!(editable_ == 0x27 || (current != 0 && current != t))) continue;
                listed[listedCount++] = t;
                TaskContent task;
                smart_wstring name;
                if (scratch->getTask(t, task) == 0) name = smart_wstring::fromUtf8(task.name().c_str());
                names += u"\"";
                if (name.c_str() != nullptr) names += name.c_str();
                names += u"\"\n";
            }
        }
        if (listedCount > 0) {
            HWND window = owner_->setupWindow();
            // Without a window the question cannot be put, which counts as a no: the shape and its
            // tasks stay.
            if (window == nullptr) {
                refused = true;
                continue;
            }
            const bool one = listedCount == 1;
            std::u16string text = tr("Menu", one ? u"The selected item is used by the following task:"
                                                 : u"The selected item is used by the following tasks:");
            text += u"\n";
            text += names;
            text += u"\n\n";
            text += tr("Menu", one ? u"Do you want to delete this task?" : u"Do you want to delete these tasks?");
            const int answer = showMessageBox(window, smart_wstring::fromText(text.c_str(), text.size()),
                                              smart_wstring::borrow(tr("Menu", u"Note")), MB_YESNO);
            if (answer == 0) {
                delete scratch;
                return;
            }
            // A no spares this shape only; the loop goes on with the next one, and refused selects
            // the partial clean-up below.
            if (answer != IDYES) {
                refused = true;
                continue;
            }
            // The tasks are removed from the configuration itself, not from scratch. The editor's
            // script copy and the open script text are brought into line right after, so that
            // neither still shows the removed tasks.
            for (int i = 0; i < listedCount; ++i) (void)config->script.removeTask(listed[i]);
            scriptCopy_ = config->script;
            if (scriptEditor_ != nullptr) scriptEditor_->setScriptText(config->script.text(), 1);
            tellListener();
        }
        // Removing: out of the list, its geometry withdrawn.
        unlink(o);
        o->invalidate();
        o->edit(GO_EditablePolygon::kRemoved, -1, -1);
        // The object is only noted here and not freed, because selection_ still points to it and
        // the loop is still running over that array.
        if (removedCount < 64) removed[removedCount++] = o;
    }
    delete scratch;
    if (refused) {
        // Objects already removed stay removed.
        for (int i = 0; i < removedCount; ++i) {
            // Takes the removed objects out of the selection by putting the last entry in their
            // place: A, B, C without A becomes C, B. The shapes that were kept stay selected. This
            // comes before the object is freed or handed to the clipboard.
            for (int s = 0; s < selectionCount_; ++s)
                if (selection_[s] == removed[i]) selection_[s] = selection_[--selectionCount_];
            if (keep) {
                removed[i]->setNext(clipboard_);
                clipboard_ = removed[i];
            } else {
                delete removed[i];
            }
        }
        tellListener();
        return;
    }
    // The selection is wound up while the removed objects still exist; they are freed or moved to
    // the clipboard only afterwards.
    finishSelected();
    state_ = kIdle;
    selectionChanged(0, 0);
    for (int i = 0; i < removedCount; ++i) {
        if (keep) {
            removed[i]->setNext(clipboard_);
            clipboard_ = removed[i];
        } else {
            delete removed[i];
        }
    }
    // With the counter at 0 the first paste has no offset, so the deleted shapes return to where
    // they were.
    gPasteCounter = 0;
    if (listener_ == nullptr) owner_->editChanged();
    ownerChanged();
    tellListener();
}
