/*
 * Keeps the geometry statements of the task script and the shapes drawn on the canvas in step, in
 * both directions. Geometry edits go into the configuration's script model, then into scriptCopy_,
 * the last state both sides agreed on. Loading and rebuilding go the other way: the model is
 * compared with scriptCopy_ and just the differing objects are touched. Zones, crowd fields and
 * calibration objects come from separate configuration records and are replaced as whole kinds.
 * updating_ holds back text pushed to an open script editor, while builtWidth_ and builtHeight_
 * tell whether a canvas resize calls for a new load.
 */
#include <algorithm>
#include <new>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/overlay/canvas/canvas.h"

namespace {

// Gives null for a listed object that is not a detector, so callers must test the result.
GO_DetectorBase* asDetector(GraphicObject* o) { return dynamic_cast<GO_DetectorBase*>(o); }

// Packed 16-bit pairs of a polygon as stored points, at most `limit`.
int unpack(const KIVConfigPoint* points, std::uint32_t count, std::uint32_t limit, Gdiplus::Point* out) {
    // The clamp lets callers pass an array of exactly `limit` points: a count of 40 against a
    // limit of 16 writes 16 points and returns 16.
    const std::uint32_t n = std::min(count, limit);
    for (std::uint32_t i = 0; i < n; ++i) out[i] = Gdiplus::Point(points[i].x, points[i].y);
    return static_cast<int>(n);
}

}  // namespace

// ---- Geometry statements -----------------------------------------------------------------

bool GraphicEditorBase::addTask(const ScriptGeometry& geometry) {
    // Cleared before the first check, so each refusal below leaves 0 and only a completed
    // insertion leaves 1.
    lastAddAnswer_ = 0;
    if (owner_ == nullptr) return false;
    ConfigDataBase* config = owner_->configuration();
    if (config == nullptr) return false;
    ScriptContent& model = config->script;
    // Snapshot for the rollbacks below; it has to be taken before the resolution is touched, or a
    // refusal would keep that change.
    scriptCopy_ = model;
    // Only a script without a resolution gets the -1 to 1 range; one that already states its own
    // keeps it.
    if (taskClass() && !model.hasResolution()) {
        model.resolution.setMin(-1, -1);
        model.resolution.setMax(1, 1);
    }
    // A refused geometry leaves no trace, the Resolution statement the
    // insertion writes first included.
    if (model.insertGeometry(geometry) != 0) {
        model = scriptCopy_;
        return false;
    }
    // The owner is asked with the new geometry already in the model, so a refusal has to put the
    // snapshot back.
    if (!owner_->allows(0)) {
        model = scriptCopy_;
        return false;
    }
    // Moving the copy forward makes the next rebuildTaskObjects see no difference for this
    // geometry, so it is not reported as added again.
    scriptCopy_ = model;
    // The text is written to the editor only outside a rebuild; during one, updating_ is nonzero
    // and the push is skipped.
    if (scriptEditor_ != nullptr && updating_ == 0) scriptEditor_->setScriptText(model.text(), 0);
    if (listener_ == nullptr) ownerChanged();
    lastAddAnswer_ = 1;
    return true;
}

// Replaces the shape of a geometry the script already holds, found by id and type. It never
// inserts: an unknown pair gives false and leaves the script as it was.
bool GraphicEditorBase::modifyTask(const ScriptGeometry& geometry) {
    if (owner_ == nullptr) return false;
    ConfigDataBase* config = owner_->configuration();
    if (config == nullptr) return false;
    ScriptContent& model = config->script;
    const ScriptGeometry* existing = model.findGeometry(geometry.id, geometry.type);
    if (existing == nullptr) return false;
    // Works on a copy because the caller's record is const and lacks the script-side values, which
    // are merged in from the existing statement.
    ScriptGeometry record = geometry;
    // The parameters the task script set stay.
    record.span = existing->span;
    record.componentId = existing->componentId;
    record.debounceMs = existing->debounceMs;
    // So do the statement's flag clauses: a change of them alone leaves the
    // geometry equal for the comparison after a compile, so the object may
    // still carry the flags it had before.
    switch (record.type) {
    case geometryField: record.field.objectSetFlags = existing->field.objectSetFlags; break;
    case geometryLine: record.line.flags = existing->line.flags; break;
    case geometryRoute: record.route.flags = existing->route.flags; break;
    default: break;
    }
    // Taken before the replacement so that a refusal by the owner can restore the previous script;
    // after approval the copy moves on to the new one.
    scriptCopy_ = model;
    if (model.replaceGeometry(record.id, record.type, record) != 0) return false;
    if (!owner_->allows(0)) {
        model = scriptCopy_;
        return false;
    }
    scriptCopy_ = model;
    if (scriptEditor_ != nullptr && updating_ == 0) scriptEditor_->setScriptText(model.text(), 0);
    return true;
}

// Removes the statement if there is one, then clears the selection and tells the listener in
// either case. True therefore means the request was handled, not that a statement was found.
bool GraphicEditorBase::deleteTask(int id, int kind) {
    if (owner_ == nullptr) return false;
    ConfigDataBase* config = owner_->configuration();
    if (config == nullptr) return false;
    ScriptContent& model = config->script;
    if (const ScriptGeometry* g = model.findGeometry(id, kind)) {
        // The editor text goes first: g points into the model, and its span must be read before
        // removeGeometry takes the entry away.
        if (scriptEditor_ != nullptr && updating_ == 0) scriptEditor_->deleteTextRange(g->span);
        (void)model.removeGeometry(id, kind);
        // With the copy updated as well, a later rebuild does not report this geometry as removed
        // a second time.
        scriptCopy_ = model;
    }
    clearSelection();
    tellListener();
    return true;
}

// ---- Loading ----------------------------------------------------------------------------------

bool GraphicEditorBase::applyConfiguration() {
    if (canvas_ == nullptr || owner_ == nullptr) return false;
    ConfigDataBase* config = owner_->configuration();
    if (config == nullptr) return false;
    // The listener is detached for the whole load, so code that consults listener_ meanwhile finds
    // none. An early return added between here and the restore would lose it for good.
    SimpleCallback* aside = listener_;
    listener_ = nullptr;
    if (scriptEditor_ != nullptr) scriptEditor_->setScriptText(config->script.text(), 1);
    if (config->getOption(77) || config->getOption(68)) writeIdsOfKind(config->sensitiveArea.polygons, objectKind::kMask);
    // The ship area is loaded for the whole class, the zones with attributes and the calibration
    // objects only for one algorithm version.
    if (manOverboardClass()) {
        updateShipArea(config->tag89);
        if (algorithmId() == ConfigDataBase::mobVersion) {
            loadRofoZones(config->tagFF11, objectKind::kRofoZone);
            loadCalibrationObjects(config->tagFF10);
        }
    }
    if (config->getOption(34) || config->getOption(74)) loadCrowdFields(config->crowdEstimatorSettings);
    // The script shapes are updated by difference and not recreated, unlike the record-based
    // objects above, so unchanged ones survive a reload.
    rebuildTaskObjects(config->script, 0);
    listener_ = aside;
    // Recorded once the load is through; fitToCanvas compares the canvas with these values to
    // decide whether anything has to be done.
    builtWidth_ = canvas_->width();
    builtHeight_ = canvas_->height();
    return true;
}

void GraphicEditorBase::loadCrowdFields(const CrowdDensityEstimatorSettings& record) {
    if (canvas_ == nullptr || owner_ == nullptr) return;
    removeObjectsOfKind(objectKind::kCrowdField);
    ConfigDataBase* config = owner_->configuration();
    const KavrelFormat* format = config != nullptr ? &config->format : nullptr;
    // Block coordinates need a positive grid in both directions, which also keeps the divisions
    // below from dividing by zero. Without one the record's values are taken as pixels.
    const bool blocks = taskClass() && format != nullptr && format->blockColumns > 0 && format->blockRows > 0;
    const std::uint32_t fields = std::min<std::uint32_t>(record.areaCount, CrowdDensityEstimatorSettings::maxAreas);
    for (std::uint32_t k = 0; k < fields; ++k) {
        // A skipped area leaves a gap in the numbering: with areas 0 and 2 included, the objects
        // get index 0 and 2. showAlarmState relies on this to match levels to fields.
        if (record.included[k] == 0) continue;
        const int n = std::min<int>(record.pointCount[k], CrowdDensityEstimatorSettings::maxPoints);
        std::int32_t xs[CrowdDensityEstimatorSettings::maxPoints];
        std::int32_t ys[CrowdDensityEstimatorSettings::maxPoints];
        for (int i = 0; i < n; ++i) {
            float x = record.x[k][i];
            float y = record.y[k][i];
            if (blocks) {
                // Block units become pixels before normalizing: with 44 columns on a canvas 704
                // wide, x = 11 gives 11 * 704 / 44 = 176.
                x = x * canvas_->widthF() / format->blockColumns;
                y = y * canvas_->heightF() / format->blockRows;
            }
            const Gdiplus::Point stored = canvas_->pixelsToNormalized(x, y);
            xs[i] = stored.X;
            ys[i] = stored.Y;
        }
        auto* o = new (std::nothrow) GO_CrowdLevelDetector(this);
        // Out of memory ends the load; the fields linked so far stay.
        if (o == nullptr) return;
        o->index = static_cast<std::int32_t>(k);
        o->shown = record.included[k];
        (void)o->setPointsXY(xs, ys, n);
        link(o);
        o->attach(this);
        o->invalidate();
    }
}

bool GraphicEditorBase::fitToCanvas() {
    // Both sizes zero means nothing has been loaded yet, so there is nothing to fit. An unchanged
    // size also returns false, so false is not necessarily a failure.
    if (canvas_ == nullptr || (builtWidth_ == 0 && builtHeight_ == 0)) return false;
    if (canvas_->width() == builtWidth_ && canvas_->height() == builtHeight_) return false;
    // A gesture going on continues at the new size: its pointer positions
    // are scaled as the shapes are, so the next move's delta is the
    // pointer's own.
    const auto scaled = [](int v, int to, int from) {
        // Rounds to nearest for positions from zero up, in 64 bits so the product cannot overflow:
        // 101 going from 640 to 320 gives (32320 + 320) / 640 = 51. A zero old size leaves the
        // value alone.
        return from > 0 ? static_cast<int>((static_cast<long long>(v) * to + from / 2) / from) : v;
    };
    lastX_ = scaled(lastX_, canvas_->width(), builtWidth_);
    pressX_ = scaled(pressX_, canvas_->width(), builtWidth_);
    lastY_ = scaled(lastY_, canvas_->height(), builtHeight_);
    pressY_ = scaled(pressY_, canvas_->height(), builtHeight_);
    // Each axis is guarded by itself, since the check at the top lets one of the two old sizes be
    // zero.
    if (builtWidth_ > 0) lastPointer_.X = lastPointer_.X * canvas_->widthF() / static_cast<float>(builtWidth_);
    if (builtHeight_ > 0) lastPointer_.Y = lastPointer_.Y * canvas_->heightF() / static_cast<float>(builtHeight_);
    // The script's shapes are not built again when their statements did not
    // change: their stored points are shown for the new size.
    for (GraphicObject* o = head_; o != nullptr; o = o->next()) {
        auto* shape = dynamic_cast<GO_Polygon*>(o);
        if (shape == nullptr) continue;
        // The projection must precede the path, which is built from the projected points.
        shape->projectPoints();
        shape->rebuildPath();
        // A route also has a corridor to recompute for the new size; with fewer than two stored
        // points there is no segment to build it from.
        if (auto* route = dynamic_cast<GO_TrajectoryDetector*>(o); route != nullptr && route->storedCount() >= 2)
            route->corridorValid = route->updateCorridor(route->routeRecord()) ? 1 : 0;
    }
    // Reloads the record-based objects at the new size and stores that size, so the next call with
    // the same canvas does nothing.
    return applyConfiguration();
}

void GraphicEditorBase::writeIdsOfKind(const KIVConfigPolygonList& list, int kind) {
    if (owner_ == nullptr) return;
    // The whole kind is replaced, so an empty list leaves no object of it behind.
    removeObjectsOfKind(kind);
    const std::uint32_t count = std::min<std::uint32_t>(list.count, KIVConfigPolygonList::maxEntries);
    for (std::uint32_t i = 0; i < count; ++i) {
        const KIVConfigPolygonEntry* entry = list.entries[i];
        if (entry == nullptr) continue;
        GO_SensitivePolygon* o = addZoneObject(kind, entry->flagA);
        if (o == nullptr) return;
        Gdiplus::Point points[KIVConfigPolygonEntry::maxPoints];
        const int n = unpack(entry->points, entry->pointCount(), KIVConfigPolygonEntry::maxPoints, points);
        (void)o->setStoredPoints(points, n);
        o->invalidate();
    }
}

void GraphicEditorBase::updateShipArea(const ShipArea& record) {
    if (owner_ == nullptr) return;
    if (GO_DetectorBase* old = findObject(1, objectKind::kShipArea)) old->invalidate();
    // Done before the removal so that the selection cannot keep pointing at an object that is
    // about to go.
    clearSelection();
    removeObjectsOfKind(objectKind::kShipArea);
    // A zero flag leaves the canvas without a ship area, but the polygon list after this block is
    // loaded regardless.
    if (record.flag0) {
        GO_SensitivePolygon* o = addZoneObject(objectKind::kShipArea, false);
        if (o != nullptr) {
            o->setColorsByKind(record.flag0);
            Gdiplus::Point points[ShipArea::maxPoints];
            const int n = unpack(record.points, record.pointCount(), std::min<std::uint32_t>(ShipArea::maxPoints, GO_Polygon::kMaxPoints), points);
            // The capacity is only ever raised, and before the points are handed over, so that all
            // n of them fit.
            o->setCapacity(std::max(o->capacity(), n));
            (void)o->setStoredPoints(points, n);
            o->invalidate();
        }
    }
    writeIdsOfKind(record.polygons, objectKind::kNoRofoZone);
}

void GraphicEditorBase::loadRofoZones(const RofoZones& list, int kind) {
    removeObjectsOfKind(kind);
    const std::uint32_t count = std::min<std::uint32_t>(list.count, RofoZones::maxEntries);
    for (std::uint32_t i = 0; i < count; ++i) {
        const KIVConfigAttributedPolygon* entry = list.entries[i];
        if (entry == nullptr) continue;
        GO_SensitivePolygon* o = addZoneObject(kind, true);
        if (o == nullptr) return;
        Gdiplus::Point points[KIVConfigAttributedPolygon::maxPoints];
        const int n = unpack(entry->points, entry->pointCount(), KIVConfigAttributedPolygon::maxPoints, points);
        (void)o->setStoredPoints(points, n);
        std::copy(entry->items, entry->items + GO_SensitivePolygon::kZoneDataSize, o->zoneData);
        o->zoneFlag = entry->itemCount;
        if (algorithmId() == ConfigDataBase::mobVersion) {
            // The activity value decides both the sensitive mark and the colours, so the two agree
            // after loading.
            const std::uint8_t value = zoneActivity(entry->itemCount, entry->items);
            o->sensitive = value != 0 ? 1 : 0;
            o->setColorsByKind(value != 0);
        }
        o->invalidate();
    }
}

void GraphicEditorBase::loadCalibrationObjects(const CalibrationLines& record) {
    clearSelection();
    // Lines carry ids 1 to 3 and the reference point id 1; the old ones are taken out before new
    // ones are created, so a reload does not pile them up.
    for (int id = 1; id <= 3; ++id) {
        if (GO_DetectorBase* o = findObject(id, objectKind::kCalibrationLine)) removeListed(o, false);
    }
    if (GO_DetectorBase* p = findObject(1, objectKind::kReferencePoint)) removeListed(p, false);
    const std::uint32_t count = std::min<std::uint32_t>(record.segmentCount, CalibrationLines::maxSegments);
    for (std::uint32_t i = 0; i < count; ++i) {
        GO_LineDetector* line = createDetector(objectKind::kCalibrationLine);
        if (line == nullptr) break;
        const Gdiplus::Point points[2] = {Gdiplus::Point(record.starts[i].x, record.starts[i].y),
                                          Gdiplus::Point(record.ends[i].x, record.ends[i].y)};
        (void)line->setStoredPoints(points, 2);
        line->invalidate();
    }
    // The point has its own presence bit and is loaded even if the line loop stopped early.
    if ((record.presence & 0x08) != 0) {
        GO_Point* point = createPoint(objectKind::kReferencePoint);
        if (point != nullptr) {
            const Gdiplus::Point p(record.p3a, record.p3b);
            (void)point->setStoredPoints(&p, 1);
            point->invalidate();
        }
    }
}

void GraphicEditorBase::refreshTaskMask(GO_DetectorBase* object, const ScriptContent& model) {
    if (object == nullptr) return;
    // Objects count from 0 and script ids from 1, hence the + 1: the object with index 4 is
    // geometry 5.
    const std::uint32_t m = model.geometryTaskMask(object->index + 1, object->kind);
    if (m != object->taskMask) {
        object->taskMask = m;
        object->invalidate();
    }
}

void GraphicEditorBase::rebuildTaskObjects(const ScriptContent& model, int flag) {
    if (owner_ == nullptr) return;
    // With flag 0 the rebuild counts as an update, which stops the task methods from writing text
    // back into the script editor while objects change.
    updating_ = flag == 0 ? 1 : 0;
    if (canvas_ == nullptr) return;
    // A script over the owner's limit changes no object, and scriptCopy_ stays as it was, so a
    // later accepted script is still compared with the last one applied.
    if (model.scriptSize(true) > owner_->scriptSizeLimit()) {
        updating_ = 0;
        return;
    }
    auto* diff = new (std::nothrow) GeometryDiff;
    if (diff == nullptr) {
        updating_ = 0;
        return;
    }
    (void)scriptCopy_.compareGeometries(model, *diff);
    bool any = false;
    for (int i = std::min(diff->count, GeometryDiff::capacity) - 1; i >= 0; --i) {
        ScriptGeometry& r = diff->records[i];
        switch (diff->status[i]) {
        case GeometryDiff::changed:
            any = true;
            switch (r.type) {
            case objectKind::kLine: updateLineObject(r); break;
            case objectKind::kRoute: updateRouteObject(r); break;
            case objectKind::kField: updateFieldObject(r); break;
            case objectKind::kCounterDisplay: updateCounterObject(r); break;
            default: break;
            }
            // Runs for types without an update case too, since the tasks using a geometry can
            // change while its shape is kept elsewhere.
            refreshTaskMask(findObject(r.id, r.type), model);
            break;
        case GeometryDiff::added: {
            any = true;
            GO_DetectorBase* o = nullptr;
            switch (r.type) {
            case objectKind::kLine:
                // An object with this id and type may already be listed; then no second one is
                // made and only its task mask is refreshed below.
                if (findObject(r.id, r.type) == nullptr) o = addLineObject(r, objectKind::kLine);
                break;
            case objectKind::kRoute:
                if (findObject(r.id, r.type) == nullptr) o = addRouteObject(r);
                break;
            case objectKind::kField:
                if (findObject(r.id, r.type) == nullptr) o = addFieldObject(r);
                break;
            case objectKind::kCounterDisplay:
                if (findObject(r.id, r.type) == nullptr) o = addCounterObject(r);
                break;
            default: break;
            }
            refreshTaskMask(o != nullptr ? o : findObject(r.id, r.type), model);
            break;
        }
        case GeometryDiff::removed: {
            any = true;
            GO_DetectorBase* o = findObject(r.id, r.type);
            if (o == nullptr) break;
            // Crowd fields are built from the estimator record, not from the script, so losing the
            // statement changes their mask but does not delete them.
            if (o->kind == objectKind::kCrowdField) {
                refreshTaskMask(o, model);
                break;
            }
            // Must come before the delete, or the selection would refer to a freed object.
            if (selected() == o) clearSelection();
            // Its statement is already gone from the script: no removal event.
            o->invalidate();
            unlink(o);
            o->index = -1;
            delete o;
            break;
        }
        default:
            break;
        }
    }
    delete diff;
    // From here on the canvas matches this model, which becomes the base of the next comparison.
    scriptCopy_ = model;
    updating_ = 0;
    if (any) canvas_->postRepaint();
}

// ---- Updates from records --------------------------------------------------------------------

void GraphicEditorBase::updateFieldObject(const ScriptGeometry& record) {
    auto* o = dynamic_cast<GO_AreaDetector*>(findObject(record.id, objectKind::kField));
    if (o == nullptr) return;
    // Invalidated before and after the change, so that both the old and the new outline are
    // redrawn; the other update methods do the same.
    o->invalidate();
    // The nodes are in the frame of the new position: it goes first.
    o->replacePtzReference(referencePtz(record.field.ptz));
    (void)o->setPointsXY(record.field.x, record.field.y, std::min<int>(record.field.pointCount, 16));
    o->debounceTime = static_cast<std::int32_t>(record.debounceMs);
    o->flags = record.field.objectSetFlags;
    o->invalidate();
}

void GraphicEditorBase::updateLineObject(const ScriptGeometry& record) {
    auto* o = dynamic_cast<GO_LineDetector*>(findObject(record.id, objectKind::kLine));
    if (o == nullptr || record.line.pointCount > 16) return;
    o->invalidate();
    (void)o->setPointsXY(record.line.x, record.line.y, std::min<int>(record.line.pointCount, o->capacity()));
    o->debounceTime = static_cast<std::int32_t>(record.debounceMs);
    o->setPtzReference(ptz_);
    o->direction = record.line.direction;
    o->invalidate();
}

void GraphicEditorBase::updateRouteObject(const ScriptGeometry& record) {
    auto* o = dynamic_cast<GO_TrajectoryDetector*>(findObject(record.id, objectKind::kRoute));
    // A route with too many nodes is refused whole, before the object is touched; the limit is
    // also the size of the points array below.
    if (o == nullptr || record.route.pointCount > GO_TrajectoryDetector::kMaxNodes) return;
    o->invalidate();
    for (int i = 0; i < record.route.pointCount; ++i) o->setHalfWidth(i, record.route.distance[i]);
    o->flags = record.route.flags;
    o->direction = record.route.direction;
    o->minPercentage = record.route.minPercentage;
    o->maxGap = record.route.maxGap;
    // A shape changed in the script is drawn at the position its record
    // gives, whatever reference it had; its nodes are in that frame.
    o->replacePtzReference(referencePtz(record.route.routePtz));
    Gdiplus::Point points[GO_TrajectoryDetector::kMaxNodes];
    for (int i = 0; i < record.route.pointCount; ++i) points[i] = Gdiplus::Point(record.route.x[i], record.route.y[i]);
    (void)o->setStoredPoints(points, record.route.pointCount);
    o->invalidate();
}

void GraphicEditorBase::updateCounterObject(const ScriptGeometry& record) {
    auto* o = dynamic_cast<GO_CounterDisplay*>(findObject(record.id, objectKind::kCounterDisplay));
    if (o == nullptr || canvas_ == nullptr) return;
    o->invalidate();
    // One byte longer than the record's text and zero-filled, so the label is terminated even when
    // the text uses its full length.
    char label[sizeof record.counter.text + 1] = {};
    std::copy(record.counter.text, record.counter.text + sizeof record.counter.text, label);
    o->setLabel(label);
    const int x = record.counter.topLeftX;
    const int y = record.counter.topLeftY;
    o->setPosition(x, y);
    // The box scales with the canvas width and the label length: 720 wide gives u = 24, and six
    // characters give w = (12 + 8) * 24 / 3 = 160 and h = 26.
    const int u = canvas_->width() / 30;
    const int length = static_cast<int>(std::char_traits<char>::length(label));
    const int w = (2 * length + 8) * u / 3;
    const int h = u + 2;
    const Gdiplus::Point corners[4] = {canvas_->pixelsToNormalized(static_cast<float>(x), static_cast<float>(y)),
                                       canvas_->pixelsToNormalized(static_cast<float>(x + w), static_cast<float>(y)),
                                       canvas_->pixelsToNormalized(static_cast<float>(x + w), static_cast<float>(y + h)),
                                       canvas_->pixelsToNormalized(static_cast<float>(x), static_cast<float>(y + h))};
    (void)o->setStoredPoints(corners, 4);
    o->invalidate();
}

// ---- Task-script editor ---------------------------------------------------------------------

void GraphicEditorBase::openScriptEditor(int taskId) {
    if (owner_ == nullptr) return;
    // At most one editor is linked at a time; an open one is only shown again, without new text
    // and without scrolling to taskId.
    if (scriptEditor_ != nullptr) {
        scriptEditor_->show();
        return;
    }
    updating_ = 0;
    ScriptEditorLink* link = owner_->createScriptEditor();
    if (link == nullptr) return;
    scriptEditor_ = link;
    ConfigDataBase* config = owner_->configuration();
    if (config != nullptr) {
        link->setScriptText(config->script.text(), 1);
        if (taskId > 0) {
            TaskContent task;
            if (config->script.getTask(taskId, task) == 0) {
                const int line = static_cast<int>(task.span.startLine);
                // Turns the one-based start line into a zero-based one: 5 scrolls to 4, and 0
                // stays 0 instead of going negative.
                link->scrollToLine(line > 0 ? line - 1 : 0);
            }
        }
    }
    link->show();
}

// Only drops the link and destroys nothing. Afterwards the null checks skip text pushes, and
// openScriptEditor creates a new editor.
void GraphicEditorBase::closeScriptEditor() { scriptEditor_ = nullptr; }

// ---- Alarms ------------------------------------------------------------------------------------

void GraphicEditorBase::markAlarmedById(int id, std::uint64_t time) {
    for (GraphicObject* o = head_; o != nullptr; o = o->next()) {
        GO_DetectorBase* d = asDetector(o);
        // The search goes on after a match because ids are unique only together with a kind: a
        // line and a field that both have id 2 are both marked.
        if (d == nullptr || d->index + 1 != id) continue;
        d->alarm = 1;
        d->alarmStart = time;
        // The end is counted from the given time, so a repeated alarm starts the span again: time
        // 1000 ends at 181000, a second one at 5000 moves it to 185000.
        d->alarmEnd = time + 180000;
        d->alarmCountdown = 2;
        d->invalidate();
    }
}

void GraphicEditorBase::showAlarmState(const std::uint8_t* record) {
    if (record == nullptr) return;
    // Layout as read here: byte 0 the field count, bytes 1 to 3 a flag for each field, bytes 4 to
    // 6 the levels. Field index 2 uses bytes 3 and 6.
    const int n = record[0];
    for (GraphicObject* o = head_; o != nullptr; o = o->next()) {
        auto* c = dynamic_cast<GO_CrowdLevelDetector*>(o);
        // The fixed bound of 3 holds even if the count byte is larger, since a fourth flag would
        // already be read from the first level.
        if (c == nullptr || c->index < 0 || c->index >= n || c->index >= 3) continue;
        // A zero flag leaves the field at the level it showed before; it does not reset it.
        if (record[1 + c->index] == 0) continue;
        const int level = record[4 + c->index];
        if (level != c->level) {
            c->level = level;
            c->invalidate();
        }
    }
}
