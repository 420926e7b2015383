/*
 * Decides whether tracked objects are inside an image polygon and sends enter and leave events
 * once a change of side has lasted for the debounce time. decodeSettings loads the polygon and
 * rescale adapts it; both keep cached bounds in step, which insideCurrent and boxInside use to
 * skip the exact tests. For each object, update asks side for 1 or -1 and compares it with the
 * state bytes kept for that object. Those bytes must be zeroed before an object's first update.
 */
#include "common/share/vcd/detectors/area_detector.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "common/foundation/bit_reader.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/scene/object_state.h"
#include "common/share/vcd/geometry/vector_math.h"

namespace {

// Sign of (b - a) x (c - a), exact for any 32-bit coordinates.
int orientation(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t cx,
                std::int64_t cy) {
    // Differences of 32-bit coordinates need up to 33 bits with sign, so a product can exceed 64
    // bits. For (0,0), (10,0), (5,5) the value is 10 * 5 - 0 * 5 = 50, giving 1.
    const __int128 v = static_cast<__int128>(bx - ax) * (cy - ay) - static_cast<__int128>(by - ay) * (cx - ax);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool onSegment(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t px,
               std::int64_t py) {
    // Tests only the segment's bounding box, so it is valid only for a point already known to be
    // on the line: (10,0) passes for (0,0)-(10,10).
    return px >= std::min(ax, bx) && px <= std::max(ax, bx) && py >= std::min(ay, by) && py <= std::max(ay, by);
}

// The closed segments a-b and c-d share a point.
bool segmentsMeet(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t cx,
                  std::int64_t cy, std::int64_t dx, std::int64_t dy) {
    const int o1 = orientation(ax, ay, bx, by, cx, cy);
    const int o2 = orientation(ax, ay, bx, by, dx, dy);
    const int o3 = orientation(cx, cy, dx, dy, ax, ay);
    const int o4 = orientation(cx, cy, dx, dy, bx, by);
    if (o1 != o2 && o3 != o4) return true;
    // Collinear segments have four zero orientations and are decided here: (0,0)-(4,0) and
    // (2,0)-(6,0) meet because (2,0) is on the first, while (5,0)-(6,0) does not meet it.
    return (o1 == 0 && onSegment(ax, ay, bx, by, cx, cy)) || (o2 == 0 && onSegment(ax, ay, bx, by, dx, dy)) ||
           (o3 == 0 && onSegment(cx, cy, dx, dy, ax, ay)) || (o4 == 0 && onSegment(cx, cy, dx, dy, bx, by));
}

}  // namespace

bool boxOverlapsPolygon(const std::int32_t (&box)[4], const std::int32_t* xs, const std::int32_t* ys,
                        std::uint32_t count) {
    if (count < 2) return false;
    const std::int64_t l = std::min(box[0], box[2]), r = std::max(box[0], box[2]);
    const std::int64_t t = std::min(box[1], box[3]), b = std::max(box[1], box[3]);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (xs[i] >= l && xs[i] <= r && ys[i] >= t && ys[i] <= b) return true;
    }
    // A box wholly inside the polygon: its corner is.
    if (count >= 3 && pointInPolygon(xs, ys, count, static_cast<std::int32_t>(l), static_cast<std::int32_t>(t))) {
        return true;
    }
    const std::int64_t cornersX[4] = {l, r, r, l};
    const std::int64_t cornersY[4] = {t, t, b, b};
    // Two points form a single line; a second pass would only test the same edge backwards.
    const std::uint32_t edges = count == 2 ? 1 : count;
    for (std::uint32_t i = 0; i < edges; ++i) {
        const std::uint32_t j = (i + 1) % count;
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t m = (k + 1) % 4;
            if (segmentsMeet(xs[i], ys[i], xs[j], ys[j], cornersX[k], cornersY[k], cornersX[m], cornersY[m])) {
                return true;
            }
        }
    }
    return false;
}

bool C_VCDRegionDetector::decodeSettings(const std::uint8_t* payload, std::uint32_t length) {
    if (payload == nullptr) return false;
    BitReader reader(payload, length);
    ImageArea settings{};
    if (!decodeKIVConfigRegionDetectorSettings(reader, settings)) return false;
    const std::uint32_t n = settings.pointCount;
    // Shoelace sum in 64 bits: the full frame alone sums to 2^31.
    std::int64_t sum = 0;
    for (std::uint32_t i = 0, k = n - 1; i < n; k = i++) {
        // k trails i by one vertex and starts at the last, closing the polygon. (0,0), (10,0),
        // (10,10) sum to 100 and keep their order; the reverse order gives -100 and is turned
        // round.
        sum += std::int64_t{settings.pointsX[k]} * settings.pointsY[i] - std::int64_t{settings.pointsY[k]} * settings.pointsX[i];
    }
    if (sum < 0) {
        std::reverse(settings.pointsX, settings.pointsX + n);
        std::reverse(settings.pointsY, settings.pointsY + n);
    }
    const ptzPosition drawnAt{settings.tailA, settings.tailB, settings.tailC, 0};
    C_VCDPolygonGeometry geometry;
    if (!geometry.configure(settings.pointsX, settings.pointsY, n, drawnAt)) return false;
    // Members change only from here on, after decoding and configure have succeeded, so a refused
    // payload leaves the previous settings working.
    id_ = settings.id;
    debounce_ = settings.time;
    mode_ = settings.byteA;
    reserved_ = settings.byteB;
    insideCount_ = 0;
    geometry_ = geometry;
    updateBounds();
    return true;
}

void C_VCDRegionDetector::rescale(std::uint16_t width, std::uint16_t height, const ptzPosition& camera,
                                  PTZ_TransformIfc* transform, bool force) {
    if (geometry_.rescale(width, height, camera, transform, force, true)) updateBounds();
    // insideCount_ counts the updates that found an object inside since the last rescale or
    // decodeSettings, so it restarts even when the geometry did not change.
    insideCount_ = 0;
}

void C_VCDRegionDetector::updateBounds() {
    const std::uint32_t n = std::min(geometry_.currentCount, C_VCDPolygonGeometry::maxCurrent);
    // Left 1 and right 0 form an empty range: every x is below 1 or at least 0, so insideCurrent
    // rejects every point while there is no polygon.
    boundLeft_ = boundTop_ = 1;
    boundRight_ = boundBottom_ = 0;
    if (n == 0) return;
    boundLeft_ = boundRight_ = geometry_.currentX[0];
    boundTop_ = boundBottom_ = geometry_.currentY[0];
    for (std::uint32_t i = 1; i < n; ++i) {
        boundLeft_ = std::min(boundLeft_, geometry_.currentX[i]);
        boundRight_ = std::max(boundRight_, geometry_.currentX[i]);
        boundTop_ = std::min(boundTop_, geometry_.currentY[i]);
        boundBottom_ = std::max(boundBottom_, geometry_.currentY[i]);
    }
}

bool C_VCDRegionDetector::insideCurrent(std::int32_t x, std::int32_t y, std::uint32_t n) const {
    // A crossing lies between its edge's ends: none to the right of the
    // bounds, every one (an even number) to their left, none above or below.
    if (x < boundLeft_ || x >= boundRight_ || y < boundTop_ || y >= boundBottom_) return false;
    return pointInPolygon(geometry_.currentX, geometry_.currentY, n, x, y);
}

bool C_VCDRegionDetector::boxInside(const std::int32_t (&box)[4], bool) const {
    // A closed box apart from the polygon's bounds shares no point with it.
    if (std::max(box[0], box[2]) < boundLeft_ || std::min(box[0], box[2]) > boundRight_ ||
        std::max(box[1], box[3]) < boundTop_ || std::min(box[1], box[3]) > boundBottom_) {
        return false;
    }
    return boxOverlapsPolygon(box, geometry_.currentX, geometry_.currentY,
                              std::min(geometry_.currentCount, C_VCDPolygonGeometry::maxCurrent));
}

std::int32_t C_VCDRegionDetector::side(const C_VCDObjectState& object) const {
    const std::uint32_t n = std::min(geometry_.currentCount, C_VCDPolygonGeometry::maxCurrent);
    // The answer is 1 or -1 and never 0, because 0 in the state means not yet seen. An object
    // without points counts as outside.
    if (n < 2 || !object.hasPoints()) return -1;
    const C_VCDTrajectoryPoint& p = object.lastPoint();
    bool inside;
    if ((mode_ & MODE_BASE_POINT) != 0) {
        inside = insideCurrent(p.x2, p.y2, n);
    } else if ((mode_ & MODE_BOX) != 0) {
        const std::int32_t box[4] = {object.left, object.top, object.right, object.bottom};
        inside = boxInside(box, (mode_ & MODE_BOX_TOP_LEFT) != 0);
    } else {
        inside = insideCurrent(p.x, p.y, n);
    }
    return inside ? 1 : -1;
}

C_VCDRegionDetector::State C_VCDRegionDetector::loadState(const std::uint8_t* state) {
    State s;
    // The state arrives as plain bytes; copying them avoids relying on their alignment.
    std::memcpy(&s, state, sizeof s);
    return s;
}

void C_VCDRegionDetector::update(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) {
    State s = loadState(state);
    const std::int32_t r = side(object);
    if (r == 1) ++insideCount_;
    const std::uint32_t now = object.lastPointTime();
    if (s.side == 0) {
        s.side = static_cast<std::int8_t>(r);
        // Outside on first sight is settled at once, so a later entry is announced. Inside is
        // settled at once only with one of the flags; otherwise reported stays 0 until some side
        // has lasted, and that first settling sends no event.
        s.reported = static_cast<std::int8_t>(r == -1 || (object.flags & reportOnSightFlags) != 0 ? r : 0);
        s.time = now;
    } else if (r != s.side) {
        s.side = static_cast<std::int8_t>(r);
        s.time = now;
        s.box[0] = object.left;
        s.box[1] = object.top;
        s.box[2] = object.right;
        s.box[3] = object.bottom;
    }
    // With a debounce of 500, an entry at 1000 is announced at 1500 with time 1000; going back out
    // at 1300 restores the reported side and sends nothing. The signed difference of unsigned
    // times also holds across a wrap of the clock.
    if (r != s.reported && static_cast<std::int32_t>(now - s.time) >= static_cast<std::int32_t>(debounce_)) {
        const bool announce = s.reported != 0;
        s.reported = static_cast<std::int8_t>(r);
        // Faces still settle their side and add to insideCount_, but send no event.
        if (announce && object.classMask != C_VCDObjectState::faceClass && sink != nullptr) {
            C_EventKIV event;
            event.type = (r == 1 ? EVENT_ENTER : EVENT_LEAVE) + id_;
            event.time = s.time;
            event.startTime = s.time;
            event.objectId = object.id;
            // An announced side differs from the one reported before, so the change branch has run
            // and the box is the one from that change.
            std::copy(std::begin(s.box), std::end(s.box), event.box);
            event.objectFlags = object.flags;
            event.classMask = object.classMask;
            // The state is stored before the sink runs and not written again after it, so a reset
            // made from within the handler is kept.
            std::memcpy(state, &s, sizeof s);
            sink->processEvent(&event);
            return;
        }
    }
    std::memcpy(state, &s, sizeof s);
}

void C_VCDRegionDetector::updateObject(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) {
    update(object, state, sink);
}

void C_VCDRegionDetector::updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink* sink) {
    update(face, state, sink);
}

// All zeros give side 0, so the next update treats the object as seen for the first time.
void C_VCDRegionDetector::resetObjectState(std::uint8_t* state) { std::memset(state, 0, stateSize); }

