/*
 * Turns canvas messages into edits of graphic objects: a press selects, extends or creates a
 * shape, moves pull it along, and a release, double click or right press ends the gesture.
 * onMessage dispatches on the message, but a route being drawn gets it first through routeStep.
 * The handlers share lastX_/lastY_, the position the shape was last dragged to, and
 * pressX_/pressY_, where the gesture began; the difference between the two tells endDrag whether
 * anything moved. Changes are reported through tellListener and ownerChanged. GraphicEditor at the
 * end builds the context menu, whose chosen id comes back through command.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/translation/translation_catalogue.h"
#include "platform/mfc/mfc.h"

namespace {

// These values equal the Win32 window messages (WM_KEYDOWN is 0x0100, WM_LBUTTONDOWN is 0x0201),
// so onMessage can compare the number it receives directly.
constexpr unsigned kKeyDown = 0x0100;
constexpr unsigned kChar = 0x0102;
constexpr unsigned kCommand = 0x0111;
constexpr unsigned kMouseMove = 0x0200;
constexpr unsigned kLeftDown = 0x0201;
constexpr unsigned kLeftUp = 0x0202;
constexpr unsigned kLeftDouble = 0x0203;
constexpr unsigned kRightDown = 0x0204;
// MK_SHIFT, the bit of a mouse message's wParam that is set while Shift is held.
constexpr unsigned kShiftKey = 0x0004;

// A dynamic_cast of null gives null, so callers pass selected() unchecked and test only the
// result.
GO_DetectorBase* asDetector(GraphicObject* o) { return dynamic_cast<GO_DetectorBase*>(o); }

}  // namespace

// Rounds to the nearest pixel and confines it to the configured picture, both ends included: with
// a width of 704, X = 10.6 gives 11 and X = 900 gives 704. The configuration is used without a
// null test, which is why onMessage checks owner and configuration first.
void GraphicEditorBase::integerPosition(const Gdiplus::PointF& p, int& x, int& y) const {
    const ConfigDataBase* c = owner_->configuration();
    const int w = c->format.width;
    const int h = c->format.height;
    // The clamp has to come before the cast, because converting a double beyond the range of int
    // is undefined; 1.0e9 still fits.
    const double fx = std::clamp(static_cast<double>(p.X) + 0.5, -1.0e9, 1.0e9);
    const double fy = std::clamp(static_cast<double>(p.Y) + 0.5, -1.0e9, 1.0e9);
    // std::clamp needs a lower bound no greater than the upper one, so a negative width or height
    // is raised to 0.
    x = std::clamp(static_cast<int>(fx), 0, std::max(w, 0));
    y = std::clamp(static_cast<int>(fy), 0, std::max(h, 0));
}

// The order of the tests matters: canvas attachment works without an owner, page 1 then takes
// every message, a route being drawn comes next, and only what is left reaches the switch. Every
// path answers 0.
int GraphicEditorBase::onMessage(unsigned message, unsigned wParam, int /*lParam*/, const Gdiplus::PointF& point) {
    if (message == Canvas::kInstalled || message == Canvas::kBackgroundAttached) {
        attachCanvas(canvas_);
        (void)fitToCanvas();
        return 0;
    }
    if (owner_ == nullptr || owner_->configuration() == nullptr) return 0;
    int x = 0;
    int y = 0;
    integerPosition(point, x, y);
    // While page 1 shows, a left press only selects and reports; other messages are dropped, so
    // none of the handlers below runs.
    if (owner_->showsPage(1)) {
        if (message == kLeftDown) {
            selectAt(point);
            owner_->editChanged();
        }
        return 0;
    }
    // A 0 from routeStep means the message is used up. A 1 lets the same message go on, so a press
    // that ended the route is then handled by leftPress like an ordinary one.
    if (state_ == kRouteDrawing && routeStep(message, wParam, point, x, y) == 0) return 0;
    switch (message) {
    case kKeyDown:
        // VK_ESCAPE. There are three cases: a redrawn single polygon gets its saved points back,
        // another shape being drawn is deleted, and a plain drag merely stops.
        if (wParam == 0x1B) {
            GO_DetectorBase* drawn = asDetector(selected());
            if (state_ == kDrawing && singleAreaClass() && drawn != nullptr) {
                // Cancelled: the one polygon keeps the shape it had.
                state_ = kIdle;
                (void)drawn->finishDrawing();
                restoreRedrawn(drawn);
                ownerChanged();
            } else if (state_ == kDrawing) {
                deleteSelectedTask();
                state_ = kIdle;
            } else {
                // A drag is no drawing: the dragged shape is not deleted.
                state_ = kIdle;
            }
            tellListener();
        } else if (wParam == 0x2E) {
            // 0x2E is VK_DELETE.
            deleteSelectedTask();
            tellListener();
        }
        break;
    case kChar:
        // WM_CHAR delivers Ctrl with a letter as a control character: 0x18 is Ctrl+X, 0x03 is
        // Ctrl+C and 0x16 is Ctrl+V. With the crowd field tool on, none of the three edits
        // anything.
        if (wParam == 0x18) {
            if ((toolMode_ & kindBit::kCrowdField) == 0) deleteSelectedTask();
            tellListener();
        } else if ((toolMode_ & kindBit::kCrowdField) == 0) {
            if (wParam == 0x03) copySelection();
            if (wParam == 0x16) paste();
        }
        break;
    case kCommand:
        // WM_COMMAND carries the command id in the low 16 bits of wParam; the high word is a
        // notification code and is cut off.
        command(wParam & 0xFFFF, point, x, y);
        break;
    case kMouseMove:
        mouseMove(wParam, point, x, y);
        break;
    case kLeftDown:
        leftPress(point, x, y);
        break;
    case kLeftUp:
        endDrag();
        break;
    case kLeftDouble:
        doubleClick(wParam, point, x, y);
        break;
    case kRightDown:
        rightPress(point, x, y);
        break;
    case kFrameTick:
        frameTick();
        break;
    default:
        break;
    }
    return 0;
}

// Handles one message for a route being drawn. The current node follows the pointer; a press
// leaves it in place and appends a copy that follows from then on. A press close to the last one,
// a double click or a right press ends the route.
int GraphicEditorBase::routeStep(unsigned message, unsigned /*wParam*/, const Gdiplus::PointF& point, int x, int y) {
    auto* r = dynamic_cast<GO_TrajectoryDetector*>(selected());
    // The selection may have changed since the route was begun. The state then falls back to idle
    // and the message is treated as an ordinary one.
    if (r == nullptr) {
        state_ = kIdle;
        return 1;
    }
    switch (message) {
    case kMouseMove:
        // drag takes the step since the last position, dragTo the position itself. lastX_ and
        // lastY_ must follow at once, or the next step would count this one again.
        r->drag(x - lastX_, y - lastY_);
        r->dragTo(x, y);
        lastX_ = x;
        lastY_ = y;
        return 0;
    case kLeftDown:
    case kLeftDouble:
        // A press within 8 pixels of the previous one on both axes ends the route: after (100,
        // 50), a press at (106, 45) ends it, while (109, 50) sets another node.
        if (std::abs(x - pressX_) <= 8 && std::abs(y - pressY_) <= 8) {
            // With two nodes or fewer, removing the moving one would leave no segment, so the
            // press is ignored and drawing goes on.
            if (r->storedCount() <= 2) return 0;
            // The previous press already fixed the last wanted node, so the one still following
            // the pointer is surplus. The -1, -1 stands in for a position, and the current node is
            // removed.
            r->edit(GO_EditablePolygon::kDeleteNode, -1, -1);
            ownerChanged();
            return 1;
        }
        r->drag(x - lastX_, y - lastY_);
        r->dragTo(x, y);
        lastX_ = x;
        lastY_ = y;
        if (message == kLeftDouble) {
            ownerChanged();
            r->invalidate();
            return 1;
        }
        // Without kCapInsert no node can be added, so the code below ends the route with this
        // press.
        if ((r->editCapabilities(-1, -1) & GO_EditablePolygon::kCapInsert) != 0) {
            // The copy makes a zero-length segment, which the corridor
            // refuses until the pointer moves on: whether it was appended
            // is told by the node count, not by the answer.
            const int before = r->storedCount();
            (void)r->duplicateLastNode();
            // The copy becomes the current node, so later moves pull it while the node just placed
            // stays where it is.
            if (r->storedCount() > before) r->setCurrentNode(r->storedCount() - 1);
            // The press point moves along too, because the 8-pixel test measures from the latest
            // press.
            pressX_ = lastX_ = x;
            pressY_ = lastY_ = y;
            r->invalidate();
            return 0;
        }
        ownerChanged();
        r->invalidate();
        return 1;
    case kRightDown: {
        // The node under the pointer ends the route: a copy appended and
        // the current node removed leave it there, reported to the script.
        const int before = r->storedCount();
        (void)r->duplicateLastNode();
        state_ = kIdle;
        if (r->storedCount() > before) {
            r->setCurrentNode(r->storedCount() - 1);
            selectAt(point);
            r->edit(GO_EditablePolygon::kDeleteNode, -1, -1);
        } else {
            selectAt(point);
            // No copy was appended, so there is no surplus node to remove; the zero drag commits
            // the route as it stands.
            r->drag(0, 0);
        }
        r->invalidate();
        tellListener();
        ownerChanged();
        return 0;
    }
    default:
        // Anything else is used up, so keys, commands and button releases have no effect while a
        // route is drawn. In particular a release does not reach endDrag.
        return 0;
    }
}

// Pulls a corner of a ship area being drawn onto the canvas edge, within 40 pixels at the sides
// and 20 at top and bottom. On a canvas 704 wide, x = 670 becomes 704 and x = 650 stays. toolMode_
// is tested for equality, so a mode that combines several kinds does not snap.
void GraphicEditorBase::snap(int& x, int& y) const {
    if (toolMode_ != kindBit::kShipArea || state_ != kDrawing || canvas_ == nullptr) return;
    const int w = canvas_->width();
    const int h = canvas_->height();
    if (x <= 40) x = 0;
    else if (x >= w - 40) x = w;
    if (y <= 20) y = 0;
    else if (y >= h - 20) y = h;
}

// Unless a press took hold of an object and the button is still down, a move in the idle or
// dragging state only updates the hover. A shape being drawn follows the pointer with the button
// up as well.
void GraphicEditorBase::mouseMove(unsigned /*wParam*/, const Gdiplus::PointF& point, int x, int y) {
    if (!(pressConsumed_ != 0 && button_ != 0) && (state_ == kIdle || state_ == kDragging)) {
        updateHover(point);
        return;
    }
    lastPointer_ = point;
    // The pointer has to travel more than 3 pixels on one axis before a press becomes a drag, so a
    // shaky click shifts nothing. From (100, 100), a move to (103, 102) is ignored and one to
    // (104, 100) starts the drag.
    if (state_ == kIdle && std::max(std::abs(x - lastX_), std::abs(y - lastY_)) <= 3) return;
    if (state_ != kDrawing) state_ = kDragging;
    for (int i = 0; i < selectionCount_; ++i) {
        GraphicObject* o = selection_[i];
        // x and y are changed in place, so lastX_ and lastY_ below record the snapped position the
        // shape really took.
        snap(x, y);
        o->drag(x - lastX_, y - lastY_);
        o->dragTo(x, y);
        if (GO_DetectorBase* d = asDetector(o)) d->setPtzReference(ptz_);
    }
    lastX_ = x;
    lastY_ = y;
}

// Tries three meanings of a press in turn: take hold of or extend the selected object, redraw the
// single polygon, or create an object with the current tool. pressConsumed_ marks the first, and
// mouseMove needs it to begin a drag.
void GraphicEditorBase::leftPress(const Gdiplus::PointF& point, int x, int y) {
    // button_ still set means no release arrived for the previous press, so that drag is ended and
    // reported before a new one begins.
    if (button_ != 0) {
        lastX_ = x;
        lastY_ = y;
        endDrag();
    }
    button_ = 1;
    if (singleAreaClass() || (taskClass() && editable_ != 0x27)) {
        pressX_ = lastX_ = x;
        pressY_ = lastY_ = y;
        // While drawing, the press belongs to the shape in hand; looking up the object under the
        // pointer could give the selection to another one.
        if (state_ != kDrawing) {
            selectAt(point);
            state_ = kIdle;
        }
    } else {
        selectAt(point);
    }
    pressConsumed_ = 0;
    GO_DetectorBase* o = asDetector(selected());
    if (o != nullptr && isEditable(o)) {
        pressX_ = lastX_ = x;
        pressY_ = lastY_ = y;
        // Without the owner's consent the object is still selected, but pressConsumed_ stays 0, so
        // mouseMove has no drag to start for it.
        if (owner_->allows(50)) {
            pressConsumed_ = 1;
            if (state_ == kDrawing) {
                snap(x, y);
                if ((o->editCapabilities(-1, -1) & GO_EditablePolygon::kCapInsert) != 0) {
                    // A refused node ends the drawing at this press. endDrawing then keeps the
                    // shape if finishDrawing accepts it, and otherwise restores or deletes it.
                    if (!o->edit(GO_EditablePolygon::kAddNode, static_cast<float>(x), static_cast<float>(y))) {
                        state_ = kIdle;
                        endDrawing(o);
                    }
                } else {
                    state_ = kIdle;
                }
            } else {
                state_ = kIdle;
            }
        }
    }
    tellListener();
    // Only a press that took hold of nothing, with no drawing under way, goes on to begin a shape.
    if (pressConsumed_ != 0 || state_ != kIdle) return;
    if (singleAreaClass()) {
        (void)startPolygon(nullptr, x, y);
        return;
    }
    if (!taskClass()) return;
    EditorQuotas q = remainingQuota();
    // A refusal here withdraws fields, lines and routes alone; the other kinds still depend on
    // their own quotas.
    if (!owner_->allows(200)) q.fields = q.lines = q.routes = 0;
    // The tool mode has to equal one kind's bit. A mode that combines kinds matches no case, so a
    // press creates nothing and creation is left to the menu.
    switch (toolMode_) {
    case kindBit::kField:
        if (q.fields > 0) createFieldAt(x, y);
        break;
    case kindBit::kLine:
        if (q.lines > 0) (void)createLineAt(x, y, objectKind::kLine);
        break;
    case kindBit::kRoute:
        if (q.routes > 0) (void)createRouteAt(x, y);
        break;
    case kindBit::kCrowdField:
        if (q.crowdFields > 0) createCrowdFieldAt(x, y);
        break;
    case kindBit::kMask:
        if (q.masks > 0) createZoneAt(x, y, objectKind::kMask, false);
        break;
    case kindBit::kShipArea:
        if (q.shipArea > 0) createZoneAt(x, y, objectKind::kShipArea, true);
        break;
    case kindBit::kRofoZone:
        if (q.rofoZones > 0) createZoneAt(x, y, objectKind::kRofoZone, false);
        break;
    case kindBit::kNoRofoZone:
        if (q.noRofoZones > 0) createZoneAt(x, y, objectKind::kNoRofoZone, false);
        break;
    case kindBit::kCalibrationLine:
        if (q.calibrationLines > 0) (void)createLineAt(x, y, objectKind::kCalibrationLine);
        break;
    default:
        break;
    }
}

// Ends a drawing; on a finished shape it inserts a node, or with Shift held deletes one.
void GraphicEditorBase::doubleClick(unsigned wParam, const Gdiplus::PointF& point, int x, int y) {
    GO_DetectorBase* o = asDetector(selected());
    // The single polygon is taken from the head of the list when nothing is selected, so a double
    // click with Shift still reaches it.
    if (o == nullptr && singleAreaClass()) o = asDetector(head_);
    if (o == nullptr || !isEditable(o)) return;
    if (state_ == kDrawing) {
        // The node the double click's first press added goes before the
        // owner is told, so that what it stores is the finished shape.
        o->edit(GO_EditablePolygon::kDeleteNode, static_cast<float>(x), static_cast<float>(y));
        endDrawing(o);
    } else if ((wParam & kShiftKey) != 0) {
        o->edit(GO_EditablePolygon::kDeleteNode, static_cast<float>(x), static_cast<float>(y));
        // A node edit is told as the menu's "Delete Node" tells it.
        tellListener();
        ownerChanged();
        state_ = kIdle;
        return;
    } else {
        insertNodeAt(point);
    }
    tellListener();
    state_ = kIdle;
}

// Settles a shape after its last node. finishDrawing answers whether a usable shape remains. The
// owner is told in every case, as a deletion or a restored outline also has to reach what it
// stores.
void GraphicEditorBase::endDrawing(GO_DetectorBase* o) {
    if (o->finishDrawing()) {
        // Nodes finishDrawing dropped are written before the owner stores
        // the script.
        o->drag(0, 0);
    } else if (singleAreaClass()) {
        // The one polygon is not deleted: it gets back the shape it had.
        restoreRedrawn(o);
    } else {
        // This deletes the selection and does not look at o, so callers must pass the selected
        // object.
        deleteSelectedTask();
    }
    ownerChanged();
}

// Finishes a shape being drawn; with none in hand it opens the context menu.
void GraphicEditorBase::rightPress(const Gdiplus::PointF& point, int /*x*/, int /*y*/) {
    GO_DetectorBase* o = asDetector(selected());
    if (o == nullptr || state_ != kDrawing) {
        showContextMenu(point);
        return;
    }
    // The state has to be idle before endDrag runs, because endDrag leaves out its committing zero
    // drag while state_ is kDrawing.
    state_ = kIdle;
    if (o->finishDrawing()) {
        // The finished shape is a change also where the pointer stayed at
        // the last press, which endDrag does not report.
        const bool moved = lastX_ != pressX_ || lastY_ != pressY_;
        endDrag();
        if (!moved) {
            tellListener();
            ownerChanged();
        }
    } else if (taskClass()) {
        deleteSelectedTask();
        endDrag();
    } else {
        restoreRedrawn(o);
        endDrag();
    }
}

// While the single polygon is redrawn, clipboard_ holds its earlier points, and these are written
// back into o. If the clipboard holds no polygon, o keeps its points and is only selected.
void GraphicEditorBase::restoreRedrawn(GO_DetectorBase* o) {
    auto* saved = dynamic_cast<GO_Polygon*>(clipboard_);
    if (saved != nullptr) {
        // The given-up outline is repainted away, not only the restored one.
        o->invalidate();
        Gdiplus::Point points[GO_Polygon::kSlots];
        const int n = std::min(saved->storedCount(), GO_Polygon::kMaxPoints);
        for (int i = 0; i < n; ++i) points[i] = saved->storedPoint(i);
        (void)o->setStoredPoints(points, n);
        // The zero drag moves nothing; it commits the restored points.
        o->drag(0, 0);
    }
    // The restored object stays selected.
    selectOnly(o);
}

void GraphicEditorBase::command(unsigned id, const Gdiplus::PointF& point, int x, int y) {
    // Node commands need the spot where the menu was opened, not the one where the pointer picked
    // the entry. Without a canvas the message's own point is used.
    const Gdiplus::PointF menuPoint = canvas_ != nullptr ? canvas_->menuPoint() : point;
    switch (id) {
    case 0x8100:
        deleteSelectedTask();
        break;
    case 0x8101:
        copySelection();
        break;
    case 0x8102:
        paste();
        break;
    case 0x8103:
        addCounterDisplays();
        break;
    case 0x8104:
        insertNodeAt(menuPoint);
        break;
    case 0x8105:
        // Each selected object gets the deletion at the same whole-pixel position; listener and
        // owner are told once, after the loop.
        for (int i = 0; i < selectionCount_; ++i)
            selection_[i]->edit(GO_EditablePolygon::kDeleteNode, static_cast<float>(static_cast<int>(menuPoint.X)),
                                static_cast<float>(static_cast<int>(menuPoint.Y)));
        tellListener();
        ownerChanged();
        break;
    case 0x8109:
        // A command sent past the menu still keeps to the quotas.
        if (remainingQuota().crowdFields > 0) createCrowdFieldAt(x, y);
        break;
    case 0x810A:
        if (remainingQuota().fields > 0) createFieldAt(x, y);
        break;
    case 0x810B:
        if (remainingQuota().lines > 0) (void)createLineAt(x, y, objectKind::kLine);
        break;
    case 0x810C:
        if (remainingQuota().routes > 0) (void)createRouteAt(x, y);
        break;
    case 0x810D:
        if (remainingQuota().masks > 0) createZoneAt(x, y, objectKind::kMask, false);
        break;
    case 0x8117:
        if (canvas_ != nullptr) canvas_->setPlane(1, alternate_[0]);
        break;
    case 0x8118:
        if (canvas_ != nullptr) canvas_->setPlane(1, alternate_[1]);
        notifyChanged();
        break;
    case 0x8119:
        openScriptEditor(0);
        break;
    case 0x811C:
        rawView_ = rawView_ != 0 ? 0 : 1;
        break;
    case 0x811D:
        invalidate();
        break;
    default:
        // Each of these ids stands for one display flag. The present state is read from the canvas
        // and inverted, so the same command both shows and hides.
        if (id >= 0x810E && id <= 0x8116) {
            const unsigned flag = displayFlagOf(id);
            const bool set = canvas_ != nullptr && (canvas_->displayFlags() & flag) != 0;
            setDisplayFlag(id, !set);
            invalidate();
        }
        break;
    }
}

// Acts on every sixth tick. An alarmCountdown of 3, as set by markAlarmedObjects, therefore runs
// out 13 to 18 ticks later, depending on where ticks_ stood.
void GraphicEditorBase::frameTick() {
    if (++ticks_ <= 5) return;
    ticks_ = 0;
    for (GraphicObject* o = head_; o != nullptr; o = o->next()) {
        GO_DetectorBase* d = asDetector(o);
        if (d == nullptr || d->alarmCountdown <= 0) continue;
        // Repaints once, when the countdown reaches 0; objects already at 0 are skipped above.
        if (--d->alarmCountdown == 0) d->invalidate();
    }
}

// Looks for two candidates: near is the closest object at a distance below 10, within is one that
// hitTest reports as enclosing the point. An outline 4 away thus beats an enclosing shape whose
// own outline is 30 away. Objects that are not selectable are passed over, and kind 0 accepts
// every kind.
GraphicObject* GraphicEditorBase::objectAt(const Gdiplus::PointF& point, int kind) const {
    int inside = 0;
    GraphicObject* near = nullptr;
    int nearDistance = 10;
    GraphicObject* within = nullptr;
    int withinCount = 0;
    int withinDistance = 999;
    for (GraphicObject* o = head_; o != nullptr; o = o->next()) {
        if (!isSelectable(o)) continue;
        const GO_DetectorBase* d = dynamic_cast<const GO_DetectorBase*>(o);
        if (kind != 0 && (d == nullptr || d->kind != kind)) continue;
        const int distance = o->hitTest(point, inside);
        if (distance < nearDistance) {
            near = o;
            nearDistance = distance;
        }
        // A later object takes over only if its inside value is higher and its distance is smaller
        // as well; being better in one of them is not enough.
        if (inside > withinCount && distance < withinDistance) {
            within = o;
            withinCount = inside;
            withinDistance = distance;
        }
    }
    if (near == nullptr) return within;
    // At equal distance the enclosing object is preferred to one that is merely close.
    if (within != nullptr && withinDistance == nearDistance) return within;
    return near;
}

// Moves the highlight to the object under the pointer. A selected object keeps its state and is
// only told the position; another one turns to kHover. The last loop resets the rest, so at most
// one object stays in kHover.
void GraphicEditorBase::updateHover(const Gdiplus::PointF& point) {
    GraphicObject* o = objectAt(point, 0);
    // hover_ is looked up in the list before it is used, as it may have left the list since the
    // last move. The far-off point lies outside the picture, so the old object no longer has the
    // pointer on it.
    if (o != hover_ && hover_ != nullptr && isListed(hover_)) hover_->hover(Gdiplus::PointF(-1000, -1000));
    hover_ = o;
    if (o != nullptr) {
        if (o->state() == GraphicObject::kSelected) {
            o->hover(point);
        } else if (o->state() != GraphicObject::kHover) {
            o->setState(GraphicObject::kHover);
            o->invalidate();
        }
    }
    for (GraphicObject* other = head_; other != nullptr; other = other->next()) {
        if (other == o || other->state() != GraphicObject::kHover) continue;
        other->setState(GraphicObject::kNormal);
        other->invalidate();
    }
}

// Ends a gesture: shapes that became invalid are moved back, finished ones are committed, and a
// change of position is reported.
void GraphicEditorBase::endDrag() {
    if (owner_ == nullptr) return;
    for (int i = 0; i < selectionCount_; ++i) {
        GraphicObject* o = selection_[i];
        // A shape that crosses itself or is not convex goes back to where the press began. Pressed
        // at (100, 100) and last at (130, 90), it is dragged by (-30, 10). It is invalidated
        // before and after, since both outlines need repainting.
        if (!o->isSimple() || !o->isConvex(nullptr)) {
            o->invalidate();
            o->dragTo(pressX_, pressY_);
            o->drag(pressX_ - lastX_, pressY_ - lastY_);
            o->invalidate();
        }
        // A shape being drawn keeps its rubber-band node where the pointer
        // put it: a commit would push it off a node it lies on.
        if (state_ != kDrawing) o->drag(0, 0);
    }
    button_ = 0;
    // Equal positions mean a plain click, which is not reported as a change.
    if (lastX_ != pressX_ || lastY_ != pressY_) {
        tellListener();
        ownerChanged();
    }
}

// Adds a node to the selected object if it can take one at this spot and the owner allows it;
// otherwise nothing is changed or reported.
void GraphicEditorBase::insertNodeAt(const Gdiplus::PointF& point) {
    GraphicObject* o = selected();
    if (owner_ == nullptr || o == nullptr) return;
    const int x = static_cast<int>(std::clamp(point.X, -1.0e9f, 1.0e9f));
    const int y = static_cast<int>(std::clamp(point.Y, -1.0e9f, 1.0e9f));
    if ((o->editCapabilities(x, y) & GO_EditablePolygon::kCapInsert) == 0 || !owner_->allows(20)) return;
    o->edit(GO_EditablePolygon::kInsertNode, static_cast<float>(x), static_cast<float>(y));
    // The outline has a new node under the pointer, so the hover is worked out again.
    updateHover(point);
    tellListener();
    ownerChanged();
}

// ---- GraphicEditor ------------------------------------------------------------------------

GraphicEditor::GraphicEditor() = default;
GraphicEditor::~GraphicEditor() = default;

// Null, objects that are no detector and reference points all give false, so the menu code may
// pass selected() or clipboard_ unchecked.
bool GraphicEditor::isCreatable(const GraphicObject* object) const {
    const auto* d = dynamic_cast<const GO_DetectorBase*>(object);
    if (d == nullptr || d->kind == objectKind::kReferencePoint) return false;
    return (kindBit::of(d->kind) & toolMode_) != 0;
}

// displayFlagOf gives 0 for an id outside its range, so such an id reads as not set.
bool GraphicEditor::isDisplayFlagSet(unsigned menuId) const {
    return canvas_ != nullptr && (canvas_->displayFlags() & displayFlagOf(menuId)) != 0;
}

// An object is in alarm when its taskMask shares a bit with mask: 0x05 switches on a taskMask of
// 0x04 but not 0x02. Only a change of state touches the object, so a lasting alarm keeps its first
// start time and causes no repaints.
void GraphicEditor::markAlarmedObjects(std::uint32_t mask, std::uint64_t time) {
    for (GraphicObject* o = head_; o != nullptr; o = o->next()) {
        GO_DetectorBase* d = dynamic_cast<GO_DetectorBase*>(o);
        if (d == nullptr) continue;
        const std::uint8_t on = (mask & d->taskMask) != 0 ? 1 : 0;
        if (on == d->alarm) continue;
        d->alarm = on;
        if (on != 0) {
            d->alarmStart = time;
            d->alarmEnd = time + 270000;
            d->alarmCountdown = 3;
        }
        d->invalidate();
    }
}

namespace {
// MF_GRAYED (1) together with MF_DISABLED (2).
constexpr UINT kGrayed = 3;
LPCWSTR menuText(const char16_t* source) { return tr("Menu", source); }
}  // namespace

// Fills the menu for the present selection, tool and quotas. It fails only if the main popup
// cannot be created; a submenu that cannot be created is left out.
bool GraphicEditor::buildContextMenu(CMenu& menu, CMenu& create, CMenu& show, CMenu& advanced,
                                     const Gdiplus::PointF& point) {
    if (!menu.CreatePopupMenu()) return false;
    // 0x8111 is the "Items" entry further down. With it off, capabilities, quotas and n stay 0, so
    // Cut, Copy and the node entries are missing and the create entries appear grayed.
    const bool shown = isDisplayFlagSet(0x8111);
    unsigned capabilities = 0;
    EditorQuotas q{};
    const int x = static_cast<int>(std::clamp(point.X, -1.0e9f, 1.0e9f));
    const int y = static_cast<int>(std::clamp(point.Y, -1.0e9f, 1.0e9f));
    if (shown) {
        for (int i = 0; i < selectionCount_; ++i) capabilities |= selection_[i]->editCapabilities(x, y);
        q = remainingQuota();
        // Clearing all quotas grays the create and paste entries but does not remove them.
        if (owner_ != nullptr && !owner_->allows(200)) q = EditorQuotas{};
    }
    const int n = shown ? selectionCount_ : 0;
    const bool single = singleAreaClass();
    if (!single) {
        if (n > 0 && !hasToolBit(kindBit::kCrowdField) && isCreatable(selected())) {
            menu.AppendMenuW(shown ? 0 : kGrayed, 0x8100, menuText(u"Cut"));
            menu.AppendMenuW(0, 0x8101, menuText(u"Copy"));
        }
        if (!hasToolBit(kindBit::kCrowdField) && isCreatable(clipboard_)) {
            menu.AppendMenuW(q.pasteAllowed > 0 && clipboard_ != nullptr ? 0 : kGrayed, 0x8102, menuText(u"Paste"));
            // 0x800 is MF_SEPARATOR; further down, 0x8 is MF_CHECKED and 0x10 is MF_POPUP.
            menu.AppendMenuW(0x800, 0, nullptr);
        }
    }
    // A task class offers creation here only while editable_ is 0x27. With another mask, leftPress
    // creates the shape on a plain press instead.
    const bool createItems = !single && (editable_ == 0x27 || !taskClass());
    struct CreateItem {
        std::uint32_t bit;
        unsigned id;
        const char16_t* text;
        const char16_t* shortText;
        std::int32_t quota;
    };
    const CreateItem items[] = {
        {kindBit::kCrowdField, 0x8109, u"Create Crowd Field", u"Crowd Field", q.crowdFields},
        {kindBit::kField, 0x810A, u"Create Field", u"Field", q.fields},
        {kindBit::kLine, 0x810B, u"Create Line", u"Line", q.lines},
        {kindBit::kRoute, 0x810C, u"Create Route", u"Route", q.routes},
        {kindBit::kMask, 0x810D, u"Create KIV Mask", u"KIV Mask", q.masks},
    };
    // With no node to edit at this point, the create entries go straight into the menu under their
    // full texts. Otherwise the node entries come first and creation moves to a submenu with the
    // short texts.
    if (capabilities == 0) {
        if (createItems) {
            for (const CreateItem& it : items)
                if (hasToolBit(it.bit)) menu.AppendMenuW(it.quota < 1 ? kGrayed : 0, it.id, menuText(it.text));
            if (hasToolBit(0xFF)) menu.AppendMenuW(0x800, 0, nullptr);
        }
    } else if (hasToolBit(0xFF)) {
        // Bit 8 of the capabilities enables insertion and bit 4 deletion. Insertion also needs the
        // owner's consent, which insertNodeAt asks for again when the command arrives.
        const bool insert = (capabilities & 8) != 0 && (owner_ == nullptr || owner_->allows(20));
        menu.AppendMenuW(insert ? 0 : kGrayed, 0x8104, menuText(u"Insert Node"));
        menu.AppendMenuW((capabilities & 4) != 0 ? 0 : kGrayed, 0x8105, menuText(u"Delete Node"));
        menu.AppendMenuW(0x800, 0, nullptr);
        if (createItems && create.CreatePopupMenu()) {
            for (const CreateItem& it : items)
                if (hasToolBit(it.bit)) create.AppendMenuW(it.quota < 1 ? kGrayed : 0, it.id, menuText(it.shortText));
            // Detach hands the handle to the parent menu, which destroys its submenus along with
            // itself. Without it the CMenu destructor would destroy a submenu that is still
            // attached.
            menu.AppendMenuW(0x10, reinterpret_cast<UINT_PTR>(create.Detach()), menuText(u"Create"));
        }
    }
    if (show.CreatePopupMenu()) {
        auto checked = [this](unsigned id) -> UINT { return isDisplayFlagSet(id) ? 0x8 : 0; };
        const bool zonesShown = !hasSelectableBit(kindBit::kMask | kindBit::kCrowdField);
        if (!single && zonesShown)
            show.AppendMenuW(checked(0x810E), 0x810E, menuText(taskClass() ? u"KIV Mask" : u"Sensitive Area"));
        show.AppendMenuW(checked(0x810F), 0x810F, menuText(u"Object Outlines"));
        show.AppendMenuW(checked(0x8110), 0x8110, menuText(u"Object Bounding Boxes"));
        if (zonesShown) show.AppendMenuW(checked(0x8111), 0x8111, menuText(u"Items"));
        // One entry serves two trajectory displays. trajectoryMenuId remembers the one used last,
        // so after switching it off the same entry brings it back. If both flags are set, 0x8116
        // wins.
        unsigned trajectory = trajectoryMenuId;
        if (isDisplayFlagSet(0x8113)) trajectory = 0x8113;
        if (isDisplayFlagSet(0x8116)) {
            trajectory = 0x8116;
            if (owner_ != nullptr && owner_->advancedMode() < 0)
                show.AppendMenuW(checked(0x8113), 0x8113, u"Bary Center Trajectories");
        }
        trajectoryMenuId = trajectory;
        show.AppendMenuW(isDisplayFlagSet(0x8113) || isDisplayFlagSet(0x8116) ? 0x8 : 0, trajectory,
                         menuText(u"Trajectories"));
        menu.AppendMenuW(0x10, reinterpret_cast<UINT_PTR>(show.Detach()), menuText(u"Show"));
    }
    const int advancedMode = owner_ != nullptr ? owner_->advancedMode() : 0;
    if ((advancedMode != 0 || (owner_ != nullptr && owner_->showsPage(0))) && advanced.CreatePopupMenu()) {
        if (!single && advancedMode != 0) advanced.AppendMenuW(rawView_ != 0 ? 0x8 : 0, 0x811C, u"View Original Data");
        menu.AppendMenuW(0x10, reinterpret_cast<UINT_PTR>(advanced.Detach()), menuText(u"Advanced"));
    }
    return true;
}

// The local CMenu objects destroy on return whatever was not detached. No member may be used after
// showMenu, because this object may no longer exist by then.
void GraphicEditor::showContextMenu(const Gdiplus::PointF& point) {
    CMenu menu;
    CMenu create;
    CMenu show;
    CMenu advanced;
    if (!buildContextMenu(menu, create, show, advanced, point)) return;
    // The chosen command comes back as WM_COMMAND; a false answer means this
    // editor went away while the menu was open.
    (void)showMenu(menu);
}
