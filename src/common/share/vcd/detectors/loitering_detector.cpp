/*
 * Keeps for an object an anchor, either a global position or a pixel box, together with the time
 * from which the object counts as loitering. Each update compares the newest point with the
 * anchor: inside it nothing is written, outside it a new anchor is taken and the time is set to
 * now plus the duration. All of this lives in the caller's state bytes, which must pass through
 * resetObjectState before the first update. No event is sent; loiteringStartTime and loiteringBox
 * read the result.
 */
#include "common/share/vcd/detectors/loitering_detector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

#include "common/foundation/bit_reader.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/detectors/group_detector.h"
#include "common/share/vcd/scene/object_state.h"
#include "common/share/vcd/scene/vcd_calibration.h"

namespace {

std::int16_t clamp16(std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }

// trunc(min(1000, r / scale)) pixels; 0 without a scale.
std::int64_t halfSide(double r, std::int32_t scale) {
    // Without a scale the box shrinks to the point itself on this axis, so a move along it starts
    // again.
    if (scale == 0) return 0;
    const double q = r / scale;
    // With a radius of 200 cm, r is 131072: a scale of 1000 gives 131 pixels, and a scale of 100
    // would give 1310 and is cut to 1000.
    return static_cast<std::int64_t>(std::min(C_VCDLoiteringDetector::maxHalfSide, q));
}

}  // namespace

bool C_VCDLoiteringDetector::decodeSettings(const std::uint8_t* payload, std::uint32_t length) {
    if (payload == nullptr) return false;
    BitReader reader(payload, length);
    LoiteringSettings settings{};
    if (!decodeKIVConfigLoiteringSettings(reader, settings)) return false;
    id_ = settings.id;
    duration_ = settings.time;
    radius_ = settings.value;
    return true;
}

C_VCDLoiteringDetector::State C_VCDLoiteringDetector::loadState(const std::uint8_t* state) {
    State s;
    std::memcpy(&s, state, sizeof s);
    return s;
}

std::uint32_t C_VCDLoiteringDetector::loiteringStartTime(const std::uint8_t* state) const {
    return loadState(state).startTime;
}

void C_VCDLoiteringDetector::loiteringBox(const std::uint8_t* state, std::int32_t (&box)[4]) const {
    const State s = loadState(state);
    for (int i = 0; i < 4; ++i) box[i] = s.box[i];
}

void C_VCDLoiteringDetector::update(C_VCDObjectState& object, std::uint8_t* state) {
    State s = loadState(state);
    const std::uint32_t now = object.lastPointTime();
    // A position on just one side also starts again, since there is nothing to measure against.
    // The box is left alone here.
    if (object.globalPositionPresent != 0 || s.positionPresent != 0) {
        std::int64_t d = 0;
        if (object.globalPositionPresent != 0 && s.positionPresent != 0 &&
            positionDistance(object.globalPosition, s.position, d) && d <= radiusFromCentimetres(radius_)) {
            return;
        }
        s.positionPresent = object.globalPositionPresent != 0 ? 1 : 0;
        s.position = object.globalPositionPresent != 0 ? object.globalPosition : VCDGlobalPosition{};
        s.startTime = now + duration_;
        std::memcpy(state, &s, sizeof s);
        return;
    }
    if (!object.hasPoints()) return;
    const std::int32_t x = object.lastPoint().x2;
    const std::int32_t y = object.lastPoint().y2;
    // The edges belong to the box. After a reset all four are -1, so a point on the image falls
    // outside and takes the first anchor.
    if (x >= s.box[0] && x <= s.box[2] && y >= s.box[1] && y <= s.box[3]) return;
    const double r = radius_ * 655.36;
    std::int64_t hw = 0, hh = 0;
    if (calibration_ != nullptr) {
        hw = halfSide(r, calibration_->perspectiveScale(x, y));
        hh = halfSide(r, calibration_->verticalScale(x, y));
    }
    s.box[0] = clamp16(x - hw);
    s.box[1] = clamp16(y - hh);
    s.box[2] = clamp16(x + hw);
    s.box[3] = clamp16(y + hh);
    s.startTime = now + duration_;
    if (traceLogEnabled()) {
        traceLogPrintf("%u Loitering start %u: time: %u pos: [%d,%d - %d,%d] \n", object.id, unsigned{id_},
                       s.startTime, s.box[0], s.box[1], s.box[2], s.box[3]);
    }
    std::memcpy(state, &s, sizeof s);
}

void C_VCDLoiteringDetector::updateObject(C_VCDObjectState& object, std::uint8_t* state, C_EventSink*) {
    update(object, state);
}

void C_VCDLoiteringDetector::updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink*) {
    update(face, state);
}

void C_VCDLoiteringDetector::resetObjectState(std::uint8_t* state) {
    State s{};
    std::fill(std::begin(s.box), std::end(s.box), std::int16_t{-1});
    std::memcpy(state, &s, sizeof s);
}

