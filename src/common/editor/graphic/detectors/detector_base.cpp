/*
 * Gives detector objects their script index, their link to an editor and their stored PTZ
 * reference. An editor has to be attached before an index is chosen, since the search walks that
 * editor's object list. Attaching also takes over the canvas, whose size sets the scale of the
 * drawing.
 */
#include "common/editor/graphic/detectors/detector_base.h"

#include <cmath>

#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_colors.h"

std::uint32_t styleColourOf(const char* kind, const char* group) {
    const auto index = styleColorIndex(kind, group);
    return index ? Style::color(*index) : 0;
}

std::uint32_t penColour(const char* group) { return styleColourOf("pen", group); }

// With bits 0 to 2 set (0x7) the first pass finds both taken, the second finds 2 taken and returns
// 3.
std::int32_t GO_ID::lowestFreeIndex(std::uint32_t used) {
    for (std::int32_t i = 0; i < 32; i += 2) {
        if ((used & (1u << i)) == 0) return i;
        if ((used & (1u << (i + 1))) == 0) return i + 1;
    }
    return 32;
}

void GO_ID::assignFreeIndex(const GraphicEditorI* editor) {
    std::uint32_t used = 0;
    if (editor != nullptr) {
        for (GraphicObject* o = editor->objects(); o != nullptr; o = o->next()) {
            const auto* id = dynamic_cast<const GO_ID*>(o);
            if (id == nullptr || id == this || id->kind != kind || id->index < 0) continue;
            // Index 32, handed out when the set is full, shares bit 0 with index 0; the modulo
            // keeps the shift below the word size.
            used |= 1u << (id->index % 32);
        }
    }
    index = lowestFreeIndex(used);
}

GO_DetectorBase::GO_DetectorBase(std::uint32_t lineColor, bool closed) : GO_EditablePolygon(lineColor, closed) {
    markerShape_ = kSquare;
    edgeEditing_ = 1;
}

GO_DetectorBase::GO_DetectorBase(const GO_DetectorBase& other)
    : GO_ID(other),
      GO_EditablePolygon(other),
      alarm(other.alarm),
      alarmCountdown(other.alarmCountdown),
      frameTime(other.frameTime),
      alarmStart(other.alarmStart),
      alarmEnd(other.alarmEnd) {}

void GO_DetectorBase::resetAlarm() {
    alarm = 0;
    clearPtzReference();
}

void GO_DetectorBase::attach(GraphicEditorI* editor) {
    if (editor == nullptr && editor_ != nullptr) {
        GraphicEditorI* old = editor_;
        // Cleared before the call, so a second detach finds no editor and does not notify again.
        editor_ = nullptr;
        old->notifyChanged();
        return;
    }
    editor_ = editor;
    if (editor == nullptr) return;
    canvas_ = editor->canvas();
    if (canvas_ != nullptr) {
        // A 704 x 576 canvas gives sqrt(405504 / 25344) = 4 and a line width of 2.4; the product
        // is taken in double, so it cannot overflow an integer.
        sizeUnit_ = static_cast<float>(std::sqrt(static_cast<double>(canvas_->width()) * canvas_->height() / 25344.0));
        lineWidth_ = 0.6f * sizeUnit_;
    }
}

void GO_DetectorBase::setPtzReference(const ptzPosition& position) {
    if (position.zoom == 0) {
        clearPtzReference();
    } else if (!hasPtzReference()) {
        setStoredPtz(position);
    }
}

void GO_DetectorBase::replacePtzReference(const ptzPosition& position) {
    // Without the clear, setPtzReference would keep the old position.
    clearPtzReference();
    setPtzReference(position);
}

bool GO_DetectorBase::setPointsXY(const std::int32_t* xs, const std::int32_t* ys, int count) {
    // Checked before the fixed stack array is filled.
    if (count < 0 || count > kMaxPoints) return false;
    Gdiplus::Point points[kMaxPoints];
    for (int i = 0; i < count; ++i) points[i] = Gdiplus::Point(xs[i], ys[i]);
    return setStoredPoints(points, count);
}

ScriptPtz GO_DetectorBase::scriptPtz() const {
    ScriptPtz p{0, 0, 0};
    if (!hasPtzReference()) return p;
    // Pan 9000 becomes 27000 and pan 0 becomes 36000, not 0.
    p.panCode = static_cast<std::uint16_t>(36000 - storedPtz_.pan % 36000);
    p.tilt = storedPtz_.tilt;
    p.zoom = storedPtz_.zoom;
    return p;
}
