/*
 * Draws the shapes an operator edits on the picture and passes edits of fields, lines and crowd
 * fields to the editor as geometry records. Constructors attach to the editor first and then run
 * init, which needs that editor to pick a free index. Detector colours are chosen from the task
 * mask and alarm state just before the shared polygon code draws. Fields and lines in alarm go
 * into a scene graph twice, once per look, under time windows. Edits and drags run through the
 * polygon code first, so a record built afterwards describes the changed shape.
 */
#include "common/editor/graphic/detectors/detectors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "common/editor/graphic/geometry/geometry.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"

using Gdiplus::PointF;

namespace {

constexpr int kReferencePointColour = 95;  // style colours without a style-file name
constexpr int kZoneLineColour = 111;
constexpr int kNoRofoSensitive = 93;
constexpr int kNoRofoInsensitive = 94;

// Masks the alpha rather than setting it: an opaque 0xFF becomes 0x40, but an alpha without that
// bit becomes 0.
std::uint32_t withAlpha40(std::uint32_t c) { return c & 0x40FFFFFFu; }

}  // namespace

// ---- fields ----

GO_AreaDetector::GO_AreaDetector(GraphicEditorI* editor) : GO_DetectorBase(0, true) {
    attach(editor);
    init();
}

GO_AreaDetector::GO_AreaDetector(const GO_AreaDetector& other) : GO_DetectorBase(other) {
    flags = other.flags;
    attach(other.editor_);
    // The base copy brings over the index and the alarm. init clears the alarm and the PTZ
    // reference and picks an index anew against the editor's list.
    init();
}

GO_AreaDetector::~GO_AreaDetector() {
    // Detaching only notifies the editor; the script task is deleted by edit on kRemoved, not
    // here.
    attach(nullptr);
    index = -1;
}

// Gives null when memory runs out, so the caller has to check the result.
GraphicObject* GO_AreaDetector::clone() const { return new (std::nothrow) GO_AreaDetector(*this); }

void GO_AreaDetector::init() {
    kind = objectKind::kField;
    debounceTime = 500;
    capacity_ = 16;
    fill_ = 1;
    dashed_ = 1;
    builderAlarm = 0;
    resetAlarm();
    // Needs kind and editor_ to be set by now, because the search counts only objects of the same
    // kind in the editor's list.
    assignFreeIndex(editor_);
}

void GO_AreaDetector::applyColours(bool gdiplus) {
    // The countdown matters only for GDI+ drawing; in the scene graph the time windows end the
    // alarm look by themselves.
    const bool alarmed = alarm != 0 || (gdiplus && alarmCountdown > 0);
    // With no task bits set the inactive look wins, even over an alarm.
    if (taskMask == 0) {
        lineColor_ = penColour("GraphicInactive");
        fillColor_ = withAlpha40(penColour("GraphicInactive"));
    } else {
        lineColor_ = penColour(alarmed ? "GraphicAlarm" : "GraphicActive");
        fillColor_ = 0;
    }
}

void GO_AreaDetector::draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) {
    if (builder == nullptr) {
        applyColours(true);
        GO_EditablePolygon::draw(graphics, nullptr, ptz);
        return;
    }
    // drawAlarmWindows starts its window at frameTime, so the time has to be fetched before it
    // runs.
    if (canvas_ != nullptr) frameTime = canvas_->frameTime();
    if (alarm == 0) {
        builderAlarm = 0;
        applyColours(false);
        GO_EditablePolygon::draw(nullptr, builder, ptz);
        return;
    }
    builderAlarm = 1;
    // With frameTime 900000 the alarm look runs from 900000 to 2790000, and the normal look covers
    // the time before and after.
    drawAlarmWindows(*builder, kFieldAlarmTicks, false, [&](bool alarmLook) {
        // applyColours reads alarm, so the member is switched for that one call and put back
        // before the polygon is drawn. The real alarm state survives both passes.
        const std::uint8_t saved = alarm;
        alarm = alarmLook ? 1 : 0;
        applyColours(false);
        alarm = saved;
        GO_EditablePolygon::draw(nullptr, builder, ptz);
    });
}

ScriptGeometry GO_AreaDetector::record(bool modification, bool dragged) const {
    ScriptGeometry r;
    r.type = geometryField;
    r.id = r.componentId = static_cast<std::uint16_t>(scriptId());
    r.debounceMs = static_cast<std::uint32_t>(debounceTime);
    r.field.objectSetFlags = flags;
    r.field.spare = dragged ? 1 : 0;
    // Caps the copy at 16 points, however many the polygon stores.
    int n = std::min(storedCount_, 16);
    for (int i = 0; i < n; ++i) r.field.x[i] = stored_[i].X, r.field.y[i] = stored_[i].Y;
    if (modification) {
        // Repeats the last point up to three: a lone (5, 5) is sent three times, and A, B becomes
        // A, B, B. With no points n stays 0, as there is nothing to repeat.
        for (; n > 0 && n < 3; ++n) r.field.x[n] = r.field.x[n - 1], r.field.y[n] = r.field.y[n - 1];
        r.field.ptz = scriptPtz();
    }
    r.field.pointCount = static_cast<std::uint8_t>(n);
    return r;
}

bool GO_AreaDetector::edit(int event, float x, float y) {
    // Runs first so that the record built below already has the changed points.
    const bool result = GO_EditablePolygon::edit(event, x, y);
    if (editor_ == nullptr) return result;
    switch (event) {
    case kCreated:
        debounceTime = 500;
        editor_->addTask(record(false, false));
        break;
    case kDeleteNode:
    case kInsertNode:
    case kAddNode:
        editor_->modifyTask(record(true, false));
        break;
    case kRemoved:
        // The index goes to -1 after the delete, so a repeated kRemoved does not delete a second
        // time.
        if (index != -1) {
            editor_->deleteTask(index + 1, objectKind::kField);
            index = -1;
        }
        break;
    default:
        break;
    }
    return result;
}

void GO_AreaDetector::drag(int dx, int dy) {
    GO_EditablePolygon::drag(dx, dy);
    // Each drag step is reported at once, with spare set to 1 in the record to tell it from a node
    // edit.
    if (editor_ != nullptr) editor_->modifyTask(record(true, true));
}

void GO_AreaDetector::hover(const PointF& point) {
    if (state_ == kSelected) GO_EditablePolygon::hover(point);
}

// Builds the whole text first and then copies what fits. Index 0 with one point at (10, 20) gives
// "Field #1 := { Point(10, 20) };". The coordinates are the image points, while record sends the
// stored ones.
int GO_AreaDetector::writeFieldScript(char* buffer, std::size_t size) const {
    std::string text = "Field #" + std::to_string(scriptId()) + " := {";
    char point[96];
    for (int i = 0; i < imageCount_; ++i) {
        // Two points go on a line: the break and tab come before the third, the fifth and so on.
        if (i > 0 && i % 2 == 0) text += "\r\n\t";
        std::snprintf(point, sizeof point, " Point(%g, %g)", static_cast<double>(image_[i].X),
                      static_cast<double>(image_[i].Y));
        text += point;
    }
    text += " };";
    if (buffer == nullptr || size == 0) return 0;
    // One byte is kept for the terminator, which the returned count leaves out: a 10-byte buffer
    // takes 9 characters of a longer text and the result is 9.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// ---- lines ----

GO_LineDetector::GO_LineDetector(GraphicEditorI* editor, std::int32_t lineKind) : GO_DetectorBase(0, false) {
    attach(editor);
    init(lineKind);
}

GO_LineDetector::GO_LineDetector(const GO_LineDetector& other) : GO_DetectorBase(other), direction(other.direction) {
    flags = other.flags;
    attach(other.editor_);
    // init assigns kind and derives the capacity from it, so the source's kind has to be passed
    // on.
    init(other.kind);
}

GO_LineDetector::~GO_LineDetector() {
    attach(nullptr);
    index = -1;
}

GraphicObject* GO_LineDetector::clone() const { return new (std::nothrow) GO_LineDetector(*this); }

void GO_LineDetector::init(std::int32_t lineKind) {
    kind = lineKind;
    debounceTime = 100;
    // A calibration line is a single segment, hence two points.
    capacity_ = lineKind == objectKind::kCalibrationLine ? 2 : 16;
    closed_ = 0;
    dashed_ = 1;
    builderAlarm = 0;
    resetAlarm();
    assignFreeIndex(editor_);
}

void GO_LineDetector::applyColours(bool gdiplus) {
    // Calibration lines take two fixed style colours, whatever the task and alarm state.
    if (kind == objectKind::kCalibrationLine) {
        lineColor_ = penColour("ShipArea");
        secondColor_ = penColour("HorizontalShipArea");
        return;
    }
    const bool alarmed = alarm != 0 || (gdiplus && alarmCountdown > 0);
    lineColor_ = penColour(taskMask == 0 ? "GraphicInactive" : alarmed ? "GraphicAlarm" : "GraphicActive");
}

unsigned GO_LineDetector::editCapabilities(int x, int y) {
    // A calibration line reports no edit capabilities at any position.
    if (kind == objectKind::kCalibrationLine) return 0;
    return GO_EditablePolygon::editCapabilities(x, y);
}

// Puts one triangle at the middle of each segment, pointing across it; direction 2 turns it to the
// other side.
void GO_LineDetector::drawArrows(Gdiplus::Graphics* graphics, SG::Builder4* builder) {
    if ((direction != 1 && direction != 2) || kind == objectKind::kCalibrationLine) return;
    const float u = sizeUnit_;
    for (int i = 0; i + 1 < imageCount_; ++i) {
        const PointF& a = image_[i];
        const PointF& b = image_[i + 1];
        const float m = std::sqrt((b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y));
        // Two equal points have no direction, and skipping them avoids a division by zero. Written
        // as a negated test, it skips NaN as well.
        if (!(m > 0)) continue;
        const PointF mid((a.X + b.X) / 2, (a.Y + b.Y) / 2);
        const PointF d((b.X - a.X) * 2 * u / m, (b.Y - a.Y) * 2 * u / m);
        PointF n(-(b.Y - a.Y) * 2 * u / m, (b.X - a.X) * 2 * u / m);
        if (direction == 2) n = PointF(-n.X, -n.Y);
        // For a segment (0, 0) to (10, 0) with u = 1, mid is (5, 0), d is (2, 0) and n is (0, 2).
        // The tip is then (5, 2) and the base corners are (7, -2) and (3, -2); direction 2 moves
        // the tip to (5, -2). The fourth point repeats the first to close the outline.
        const PointF triangle[4] = {mid + n, mid - n + d, mid - n - d, mid + n};
        drawArrowTriangle(graphics, builder, triangle, lineColor_, lineWidth_);
    }
}

void GO_LineDetector::draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) {
    if (builder == nullptr) {
        applyColours(true);
        GO_EditablePolygon::draw(graphics, nullptr, ptz);
        drawArrows(graphics, nullptr);
        return;
    }
    if (canvas_ != nullptr) frameTime = canvas_->frameTime();
    if (alarm == 0) {
        builderAlarm = 0;
        applyColours(false);
        GO_EditablePolygon::draw(nullptr, builder, ptz);
        drawArrows(nullptr, builder);
        return;
    }
    builderAlarm = 1;
    // In line style the normal group is not windowed and the alarm group lies over it for 270000
    // ticks from frameTime. The arrows are built in both groups so that they change colour with
    // the line.
    drawAlarmWindows(*builder, kLineAlarmTicks, true, [&](bool alarmLook) {
        const std::uint8_t saved = alarm;
        alarm = alarmLook ? 1 : 0;
        applyColours(false);
        alarm = saved;
        GO_EditablePolygon::draw(nullptr, builder, ptz);
        drawArrows(nullptr, builder);
    });
}

ScriptGeometry GO_LineDetector::record(bool modification) const {
    ScriptGeometry r;
    r.type = static_cast<std::uint16_t>(kind);
    r.id = r.componentId = static_cast<std::uint16_t>(scriptId());
    r.debounceMs = static_cast<std::uint32_t>(debounceTime);
    r.line.flags = flags;
    r.line.direction = direction;
    int n = std::min(storedCount_, 16);
    for (int i = 0; i < n; ++i) r.line.x[i] = stored_[i].X, r.line.y[i] = stored_[i].Y;
    if (modification) {
        // The test looks at the image points, not the stored ones: only with fewer than two of
        // them is a lone stored point sent twice.
        if (imageCount_ < 2)
            for (; n > 0 && n < 2; ++n) r.line.x[n] = r.line.x[n - 1], r.line.y[n] = r.line.y[n - 1];
        r.line.ptz = scriptPtz();
    }
    // Set last, so that both counts include a repeated point.
    r.line.pointCount = r.line.pointCountCopy = static_cast<std::uint8_t>(n);
    return r;
}

bool GO_LineDetector::edit(int event, float x, float y) {
    const bool result = GO_EditablePolygon::edit(event, x, y);
    if (editor_ == nullptr) return result;
    switch (event) {
    case kCreated:
        debounceTime = 100;
        editor_->addTask(record(false));
        break;
    case kDeleteNode:
    case kInsertNode:
    case kAddNode:
        editor_->modifyTask(record(true));
        break;
    case kRemoved:
        if (index != -1) {
            // The object's own kind goes along, since this class serves more than one kind of
            // line.
            editor_->deleteTask(index + 1, kind);
            index = -1;
        }
        break;
    default:
        break;
    }
    return result;
}

void GO_LineDetector::drag(int dx, int dy) {
    GO_EditablePolygon::drag(dx, dy);
    if (editor_ != nullptr) editor_->modifyTask(record(true));
}

void GO_LineDetector::hover(const PointF& point) {
    if (state_ == kSelected) GO_EditablePolygon::hover(point);
}

// ---- crowd fields ----

GO_CrowdLevelDetector::GO_CrowdLevelDetector(GraphicEditorI* editor) : GO_DetectorBase(0, true) {
    attach(editor);
    init();
}

// init leaves shown, level and the level colours alone, so a copy of a visible field is visible
// too.
GO_CrowdLevelDetector::GO_CrowdLevelDetector(const GO_CrowdLevelDetector& other)
    : GO_DetectorBase(other), shown(other.shown), level(other.level) {
    std::copy(std::begin(other.levelColours), std::end(other.levelColours), std::begin(levelColours));
    flags = other.flags;
    attach(other.editor_);
    init();
}

GO_CrowdLevelDetector::~GO_CrowdLevelDetector() {
    // The editor is told while editor_ is still set, whereas attach(nullptr) clears it before the
    // call.
    if (editor_ != nullptr) editor_->notifyChanged();
    editor_ = nullptr;
    index = -1;
}

GraphicObject* GO_CrowdLevelDetector::clone() const { return new (std::nothrow) GO_CrowdLevelDetector(*this); }

void GO_CrowdLevelDetector::init() {
    kind = objectKind::kCrowdField;
    debounceTime = 500;
    capacity_ = 16;
    fill_ = 1;
    dashed_ = 1;
    resetAlarm();
    assignFreeIndex(editor_);
}

void GO_CrowdLevelDetector::applyColours() {
    // Inactive wins over alarm here too. There are no time windows for crowd fields, so the alarm
    // colour lasts as long as alarm is set.
    const char* group = taskMask == 0 ? "GraphicInactive" : alarm != 0 ? "GraphicAlarm" : "GraphicActive";
    lineColor_ = penColour(group);
    fillColor_ = withAlpha40(lineColor_);
    thick_ = 1;
}

void GO_CrowdLevelDetector::draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) {
    // shown starts at 0, so a new field stays invisible until it is set.
    if (shown == 0) return;
    applyColours();
    if (builder != nullptr && canvas_ != nullptr) frameTime = canvas_->frameTime();
    GO_EditablePolygon::draw(graphics, builder, ptz);
}

ScriptGeometry GO_CrowdLevelDetector::record(bool dragged) const {
    ScriptGeometry r;
    r.type = geometryCrowdField;
    r.id = r.componentId = static_cast<std::uint16_t>(scriptId());
    r.debounceMs = static_cast<std::uint32_t>(debounceTime);
    // A drag record carries no flags and is marked by spare instead; the other records carry the
    // flags and spare 0.
    r.field.objectSetFlags = dragged ? 0 : flags;
    r.field.spare = dragged ? 1 : 0;
    const int n = std::min(imageCount_, 16);
    for (int i = 0; i < n; ++i)
        r.field.x[i] = truncSaturated(image_[i].X), r.field.y[i] = truncSaturated(image_[i].Y);
    r.field.pointCount = static_cast<std::uint8_t>(n);
    return r;
}

bool GO_CrowdLevelDetector::edit(int event, float x, float y) {
    const bool result = GO_EditablePolygon::edit(event, x, y);
    // Stands before the editor check, so a removed field is hidden even when no editor is
    // attached.
    if (event == kRemoved) shown = 0;
    if (editor_ == nullptr) return result;
    switch (event) {
    case kCreated:
        debounceTime = 500;
        editor_->addTask(record(false));
        break;
    case kDeleteNode:
    case kInsertNode:
        editor_->modifyTask(record(false));
        break;
    default:
        break;
    }
    return result;
}

void GO_CrowdLevelDetector::drag(int dx, int dy) {
    GO_EditablePolygon::drag(dx, dy);
    if (editor_ != nullptr) editor_->modifyTask(record(true));
}

void GO_CrowdLevelDetector::hover(const PointF& point) {
    if (state_ == kSelected) GO_EditablePolygon::hover(point);
}

// ---- points ----

GO_Point::GO_Point(GraphicEditorI* editor, std::int32_t pointKind, std::uint32_t lineColor)
    : GO_DetectorBase(lineColor, false) {
    attach(editor);
    init(pointKind);
}

GO_Point::GO_Point(const GO_Point& other) : GO_DetectorBase(other) {
    flags = other.flags;
    lineColor_ = other.lineColor_;
    attach(other.editor_);
    init(other.kind);
}

GO_Point::~GO_Point() {
    attach(nullptr);
    index = -1;
}

GraphicObject* GO_Point::clone() const { return new (std::nothrow) GO_Point(*this); }

void GO_Point::init(std::int32_t pointKind) {
    kind = pointKind;
    debounceTime = 0;
    capacity_ = 1;
    dashed_ = 0;
    resetAlarm();
    assignFreeIndex(editor_);
}

void GO_Point::draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) {
    // Looked up at each draw, so a changed style shows the next time; other kinds keep the colour
    // they have.
    if (kind == objectKind::kReferencePoint) lineColor_ = Style::color(kReferencePointColour);
    updateSizeUnit();
    // Without a point or a canvas there is no cross, but the polygon part below still runs.
    if (imageCount_ >= 1 && canvas_ != nullptr) {
        const PointF& p = image_[0];
        const PointF h0(0, p.Y), h1(canvas_->widthF(), p.Y), v0(p.X, 0), v1(p.X, canvas_->heightF());
        if (builder != nullptr) {
            // Both lines share this pen node, so it is released only after the second one is
            // built.
            SG::Node* pen = makePen(*builder, lineColor_, lineWidth_);
            for (auto [a, b] : {std::pair{h0, h1}, std::pair{v0, v1}}) {
                SG::Node* line = nullptr;
                builder->line(&line, a, b, pen);
                addNodeAndRelease(*builder, line);
            }
            releaseNode(pen);
        } else if (graphics != nullptr) {
            // GDI+ gets twice lineWidth_, while the scene-graph pen gets it unchanged.
            Gdiplus::Pen pen(Gdiplus::Color(lineColor_), 2 * lineWidth_);
            graphics->DrawLine(&pen, h0, h1);
            graphics->DrawLine(&pen, v0, v1);
        }
    }
    GO_EditablePolygon::draw(graphics, builder, ptz);
}

bool GO_Point::edit(int event, float x, float y) {
    const bool result = GO_EditablePolygon::edit(event, x, y);
    // Removal is the one event a point turns into a task call; the others stop at the polygon
    // code.
    if (event == kRemoved && editor_ != nullptr && index != -1) {
        editor_->deleteTask(index + 1, kind);
        index = -1;
    }
    return result;
}

void GO_Point::invalidate() {
    if (canvas_ != nullptr) canvas_->invalidateRect(0, 0, canvas_->width(), canvas_->height());
}

void GO_Point::hover(const PointF& point) {
    if (state_ == kSelected) GO_EditablePolygon::hover(point);
}

// ---- zones ----

GO_SensitivePolygon::GO_SensitivePolygon(GraphicEditorI* editor, std::int32_t zoneKind, bool isSensitive)
    : GO_DetectorBase(0, true) {
    attach(editor);
    init(zoneKind, isSensitive);
}

GO_SensitivePolygon::GO_SensitivePolygon(const GO_SensitivePolygon& other)
    : GO_DetectorBase(other), zoneFlag(other.zoneFlag), sensitive(other.sensitive) {
    std::copy(std::begin(other.zoneData), std::end(other.zoneData), std::begin(zoneData));
    flags = other.flags;
    attach(other.editor_);
    init(other.kind, other.sensitive != 0);
}

GO_SensitivePolygon::~GO_SensitivePolygon() {
    attach(nullptr);
    index = -1;
}

GraphicObject* GO_SensitivePolygon::clone() const { return new (std::nothrow) GO_SensitivePolygon(*this); }

void GO_SensitivePolygon::init(std::int32_t zoneKind, bool isSensitive) {
    kind = zoneKind;
    sensitive = isSensitive ? 1 : 0;
    resetAlarm();
    debounceTime = 500;
    lineColor_ = Style::color(kZoneLineColour);
    // Has to come after attach, which derives a width from the canvas and would overwrite this
    // one.
    lineWidth_ = 0.25f;
    fill_ = 1;
    dashed_ = 1;
    capacity_ = zoneKind == objectKind::kShipArea ? 35 : 16;
    // setColorsByKind would switch the fill off in this case, so it is bypassed; a later call with
    // false does switch it off.
    if (zoneKind == objectKind::kShipArea && !isSensitive) {
        fillColor_ = 0;  // derived from the line colour; the fill stays on at init
    } else {
        setColorsByKind(isSensitive);
    }
    assignFreeIndex(editor_);
}

// Depends on kind, so init sets that first. The masks leave the RGB part alone and only cut the
// alpha: 0x3FFFFFFF turns 0xFF into 0x3F, 0x80FFFFFF turns it into 0x80.
void GO_SensitivePolygon::setColorsByKind(bool isSensitive) {
    sensitive = isSensitive ? 1 : 0;
    switch (kind) {
    case objectKind::kNoRofoZone:
        fillColor_ = Style::color(isSensitive ? kNoRofoSensitive : kNoRofoInsensitive) & 0x3FFFFFFFu;
        break;
    case objectKind::kShipArea:
        // For an insensitive ship area only the fill switch changes; fillColor_ keeps its earlier
        // value.
        fill_ = isSensitive ? 1 : 0;
        if (isSensitive) fillColor_ = penColour("ShipArea") & 0x3FFFFFFFu;
        break;
    case objectKind::kRofoZone:
        fillColor_ = penColour(isSensitive ? "VerticalShipArea" : "HorizontalShipArea") & 0x3FFFFFFFu;
        break;
    default:
        fillColor_ = isSensitive ? styleColourOf("foreground", "GraphicMotion") & 0x3FFFFFFFu
                                 : penColour("GraphicFillInsensitive") & 0x80FFFFFFu;
        break;
    }
}

void GO_SensitivePolygon::draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) {
    GO_EditablePolygon::draw(graphics, builder, ptz);
}

// No record or task call follows a zone edit, unlike edits of fields and lines.
bool GO_SensitivePolygon::edit(int event, float x, float y) { return GO_EditablePolygon::edit(event, x, y); }

void GO_SensitivePolygon::hover(const PointF& point) {
    if (state_ == kSelected) GO_EditablePolygon::hover(point);
}
