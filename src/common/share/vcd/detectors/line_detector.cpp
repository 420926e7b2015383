/*
 * Reports when an object's path crosses a drawn line of one or more segments. Each update tests
 * the step between the last two trajectory points; a crossing is first held as pending in the
 * object's state buffer and becomes an event once the debounce time has passed without a crossing
 * the other way. Objects and faces take the same path, and both can send events.
 */
#include "common/share/vcd/detectors/line_detector.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "common/foundation/bit_reader.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/scene/object_state.h"

namespace {

// (P - A) x (B - A) in the image's orientation; <= 0 is the negative side.
bool negativeSide(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t px,
                  std::int64_t py) {
    // For a line from (0,0) to (0,10), the point (5,0) gives 50 and is on the positive side.
    // Points exactly on the line count as negative, so every point has one side and touching the
    // line, then moving on, is not counted twice.
    const __int128 s = static_cast<__int128>(px - ax) * (by - ay) - static_cast<__int128>(py - ay) * (bx - ax);
    return s <= 0;
}

}  // namespace

bool C_VCDLineCrossing::decodeSettings(const std::uint8_t* payload, std::uint32_t length) {
    if (payload == nullptr) return false;
    BitReader reader(payload, length);
    LineSettings settings{};
    if (!decodeKIVConfigLineSettings(reader, settings)) return false;
    // Geometry is built in a local, so points that cannot be configured leave the detector as it
    // was.
    C_VCDPolygonGeometry geometry;
    const ptzPosition drawnAt{settings.tailA, settings.tailB, settings.tailC, 0};
    if (!geometry.configure(settings.pointsX, settings.pointsY, settings.pointCount, drawnAt)) return false;
    id_ = settings.id;
    debounce_ = settings.time;
    direction_ = settings.byteA;
    mode_ = settings.byteB;
    geometry_ = geometry;
    return true;
}

void C_VCDLineCrossing::rescale(std::uint16_t width, std::uint16_t height, const ptzPosition& camera,
                                PTZ_TransformIfc* transform, bool force) {
    geometry_.rescale(width, height, camera, transform, force, false);
}

// Returns 1 for a step to the positive side, -1 for one to the negative side and 0 for none. The
// first segment crossed, in drawing order, decides; fewer than two points give 0.
std::int32_t C_VCDLineCrossing::crossing(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) const {
    const std::uint32_t n = std::min(geometry_.currentCount, C_VCDPolygonGeometry::maxCurrent);
    for (std::uint32_t i = 1; i < n; ++i) {
        const std::int64_t ax = geometry_.currentX[i - 1], ay = geometry_.currentY[i - 1];
        const std::int64_t bx = geometry_.currentX[i], by = geometry_.currentY[i];
        const bool from = negativeSide(ax, ay, bx, by, x0, y0);
        const bool to = negativeSide(ax, ay, bx, by, x1, y1);
        if (from == to) continue;
        // The step changed sides of the endless line through the segment; it crosses the segment
        // itself only if the segment's ends lie on different sides of the step.
        if (negativeSide(x0, y0, x1, y1, ax, ay) == negativeSide(x0, y0, x1, y1, bx, by)) continue;
        return to ? -1 : 1;
    }
    return 0;
}

C_VCDLineCrossing::State C_VCDLineCrossing::loadState(const std::uint8_t* state) {
    State s;
    std::memcpy(&s, state, sizeof s);
    return s;
}

void C_VCDLineCrossing::update(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) {
    // One point makes no step, and the reset also drops a pending crossing.
    if (object.trajectoryCount < 2) {
        resetObjectState(state);
        return;
    }
    const C_VCDTrajectoryPoint& newest = object.lastPoint();
    const C_VCDTrajectoryPoint& previous =
        object.trajectory[(static_cast<std::uint32_t>(object.trajectoryHead) + C_VCDObjectState::ringSize - 1) %
                          C_VCDObjectState::ringSize];
    const bool base = (mode_ & MODE_BASE_POINT) != 0;
    const std::int32_t r = base ? crossing(previous.x2, previous.y2, newest.x2, newest.y2)
                                : crossing(previous.x, previous.y, newest.x, newest.y);
    const std::uint32_t now = newest.time;
    State s = loadState(state);
    // Crossing again in the same direction does not restart the wait. The opposite direction
    // replaces the pending one: with debounce 2000, +1 at 1000 and -1 at 1500 leave only -1, due
    // at 3500.
    if (r != 0 && r != s.pending) {
        s.pending = static_cast<std::int8_t>(r);
        s.time = now;
        s.box[0] = object.left;
        s.box[1] = object.top;
        s.box[2] = object.right;
        s.box[3] = object.bottom;
    }
    if (s.pending != 0 && static_cast<std::int32_t>(now - s.time) >= static_cast<std::int32_t>(debounce_)) {
        // Direction is judged only now, so a crossing in an unwanted direction still cancels a
        // pending wanted one. Any setting other than both or negative means positive.
        const bool allowed = direction_ == DIRECTION_BOTH || (direction_ == DIRECTION_NEGATIVE ? s.pending == -1
                                                                                               : s.pending == 1);
        C_EventKIV event;
        if (allowed) {
            event.type = EVENT_CROSSING + id_;
            // Time and box are those of the crossing, not of the later moment when it is reported.
            event.time = s.time;
            event.startTime = s.time;
            event.objectId = object.id;
            event.value = 0;
            std::copy(std::begin(s.box), std::end(s.box), event.box);
            event.objectFlags = object.flags;
            event.classMask = object.classMask;
        }
        // Cleared and stored before the sink is called, so that one crossing is reported once; an
        // unwanted one is dropped here silently.
        s.pending = 0;
        std::memcpy(state, &s, sizeof s);
        if (allowed && sink != nullptr) sink->processEvent(&event);
        return;
    }
    std::memcpy(state, &s, sizeof s);
}

void C_VCDLineCrossing::updateObject(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) {
    update(object, state, sink);
}

void C_VCDLineCrossing::updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink* sink) {
    update(face, state, sink);
}

// All zeros means nothing is pending.
void C_VCDLineCrossing::resetObjectState(std::uint8_t* state) { std::memset(state, 0, stateSize); }

