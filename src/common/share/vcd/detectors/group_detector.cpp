/*
 * Tracks, for each object, which others stay within a radius, and sends an event when that group
 * grows. The detector itself holds only settings; the neighbour table lives in a byte buffer
 * passed in per object, which update() copies out, changes and writes back. A buffer must go
 * through resetObjectState before its first update. Objects and faces share the same path, but
 * faces send no event.
 */
#include "common/share/vcd/detectors/group_detector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>

#include "common/foundation/bit_reader.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/scene/object_state.h"
#include "common/share/vcd/scene/world_state_ifc.h"

// Plane points 3 m and 4 m apart along the axes give 5 x 65536 = 327680. When false is returned,
// distance is left untouched.
bool positionDistance(const VCDGlobalPosition& a, const VCDGlobalPosition& b, std::int64_t& distance) {
    const bool geoA = (a.flags & VCDGlobalPosition::GEOGRAPHIC) != 0;
    const bool geoB = (b.flags & VCDGlobalPosition::GEOGRAPHIC) != 0;
    if (geoA != geoB) return false;
    double d;
    if (!geoA) {
        d = std::hypot(double{a.x} - b.x, double{a.y} - b.y) * 65536.0;
    } else {
        constexpr double radians = 3.14159265358979323846 / 180.0;
        const double dLat = (double{a.x} - b.x) * radians;
        const double dLon = (double{a.y} - b.y) * radians;
        const double meanLat = (double{a.x} + b.x) * 0.5 * radians;
        d = std::sqrt(dLat * dLat + std::pow(std::cos(meanLat) * dLon, 2.0)) * 417529856000.0;
        // Written as a negation so that a NaN is rejected as well.
        if (!(d <= 2147483647.0)) {
            if (traceLogEnabled()) traceLogPrintf("Distance too high %.2f\n", d);
            return false;
        }
    }
    // The upper bound keeps the cast below inside the range of a 64-bit integer.
    if (!std::isfinite(d) || d > 9.0e18) return false;
    distance = static_cast<std::int64_t>(d);
    return true;
}

bool C_VCDGroupDetector::decodeSettings(const std::uint8_t* payload, std::uint32_t length) {
    if (payload == nullptr) return false;
    BitReader reader(payload, length);
    GroupSettings settings{};
    if (!decodeKIVConfigGroupSettings(reader, settings)) return false;
    id_ = settings.id;
    debounce_ = settings.value;
    distance_ = settings.word8;
    minimumSize_ = settings.wordC;
    countUnconfirmed_ = settings.wordE;
    return true;
}

// Copied with memcpy because the buffer is plain bytes with no promised alignment for State.
C_VCDGroupDetector::State C_VCDGroupDetector::loadState(const std::uint8_t* state) {
    State s;
    std::memcpy(&s, state, sizeof s);
    return s;
}

std::uint32_t C_VCDGroupDetector::groupStartTime(const std::uint8_t* state) const {
    std::uint32_t t;
    std::memcpy(&t, state + offsetof(State, startTime), sizeof t);
    return t;
}

// The object's own data picks the method: if it has a global position, the other must have one of
// the same kind, with no fallback to the image. Otherwise the last trajectory points are compared.
// The radius itself is excluded; 250 cm becomes 163840, exactly 2.5 m.
bool C_VCDGroupDetector::isNear(const C_VCDObjectState& object, const C_VCDObjectState& other) const {
    const std::int64_t radius = radiusFromCentimetres(distance_);
    if (object.globalPositionPresent != 0) {
        std::int64_t d = 0;
        return other.globalPositionPresent != 0 && positionDistance(object.globalPosition, other.globalPosition, d) &&
               d < radius;
    }
    if (!object.hasPoints() || !other.hasPoints()) return false;
    const C_VCDTrajectoryPoint& o = object.lastPoint();
    const C_VCDTrajectoryPoint& b = other.lastPoint();
    // Both scales are taken at this object's point and applied to the whole offset. Comparing
    // squares avoids a root.
    const std::int64_t h = world_ != nullptr ? world_->perspectiveScale(o.x2, o.y2) : 0;
    const std::int64_t v = world_ != nullptr ? world_->verticalScale(o.x2, o.y2) : 0;
    // Pixels times 16.16 metres per pixel: squares reach 2^70, so 128 bits.
    const __int128 dy = static_cast<__int128>(std::int64_t{o.y2} - b.y) * v;
    const __int128 dx = static_cast<__int128>(std::int64_t{o.x2} - b.x) * h;
    return static_cast<__int128>(radius) * radius > dy * dy + dx * dx;
}

void C_VCDGroupDetector::update(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) {
    if (world_ == nullptr) return;
    State s = loadState(state);
    const std::uint32_t now = object.lastPointTime();
    // Signed, so it survives a wrap of the tick counter and is negative for times still ahead,
    // which marks an entry in its debounce.
    auto since = [now](std::uint32_t t) { return static_cast<std::int32_t>(now - t); };
    // Moves the last entry into the gap, so entries 0 to lastUsed stay dense, but their order is
    // not kept.
    auto removeEntry = [&s](std::int32_t i) {
        s.entries[i] = s.entries[s.lastUsed];
        s.entries[s.lastUsed] = Entry{freeId, 0, 0, {}};
        --s.lastUsed;
    };
    const bool trace = traceLogEnabled();
    bool overflow = false;
    for (const C_VCDObjectState* b = world_->firstObject(); b != nullptr && !overflow; b = world_->nextObject(b)) {
        if (b == &object || b->id == object.id) continue;
        std::int32_t index = -1;
        for (std::int32_t i = 0; i <= s.lastUsed; ++i) {
            if (s.entries[i].objectId == b->id) {
                index = i;
                break;
            }
        }
        if (isNear(object, *b)) {
            if (trace) traceLogPrintf("Group %d: is near %d\n", id_, b->id);
            if (index < 0) {
                if (s.lastUsed >= static_cast<std::int16_t>(maxEntries - 1)) {
                    if (trace) traceLogPuts("Warning: Group map overflow\n");
                    overflow = true;
                    break;
                }
                ++s.lastUsed;
                if (trace) traceLogPrintf("Group: -> Add in group at %d\n", s.lastUsed);
                // The time lies in the future: at now = 1000000 with debounce 90000 it is 1090000.
                // Later updates leave it alone until then, after which a near object is confirmed.
                s.entries[s.lastUsed] = Entry{b->id, now + debounce_, 0, {}};
            } else if (since(s.entries[index].time) >= 0) {
                if (trace) traceLogPrintf("Group %d: keep object %d\n", id_, b->id);
                s.entries[index].confirmed = 1;
                s.entries[index].time = now;
            }
        } else if (index >= 0) {
            // A neighbour that leaves during the debounce is dropped and must start over. One that
            // leaves later stays listed unconfirmed, and is confirmed again as soon as it is near,
            // without a new debounce.
            s.entries[index].confirmed = 0;
            if (since(s.entries[index].time) < 0) {
                if (trace) traceLogPrintf("Group %d: object %d left in debounce time\n", id_, b->id);
                removeEntry(index);
            } else {
                s.entries[index].time = now;
            }
        }
    }
    // A full table ends the pass early: the entries changed so far are stored, but size, start
    // time and event are left for a later update.
    if (overflow) {
        std::memcpy(state, &s, sizeof s);
        return;
    }
    // Size is at least 1 after any completed update, so 0 means the state is fresh.
    if (s.size == 0) s.startTime = now;
    // Runs downwards so that the entry removeEntry moves into the gap has already been checked.
    // Entries of objects still in the world were refreshed above, so only vanished ones expire
    // here.
    for (std::int32_t i = s.lastUsed; i >= 0; --i) {
        if (since(s.entries[i].time) > static_cast<std::int32_t>(entryExpiry)) {
            if (trace) traceLogPrintf("Group %d: object gone since 5s remove id %d\n", id_, s.entries[i].objectId);
            removeEntry(i);
        }
    }
    // The object counts itself, so a minimum size of 3 needs two neighbours.
    std::uint32_t size = 1;
    for (std::int32_t i = 0; i <= s.lastUsed; ++i) {
        const Entry& e = s.entries[i];
        if (since(e.time) >= 0 && (e.confirmed != 0 || countUnconfirmed_ != 0)) ++size;
    }
    const std::uint32_t before = s.size;
    s.size = static_cast<std::uint16_t>(size);
    if (size < minimumSize_) {
        // Keeps moving the start while the group is too small, so it stops at the last update
        // before the minimum was reached.
        s.startTime = now;
    } else if (size > before && object.classMask != C_VCDObjectState::faceClass) {
        if (trace) traceLogPrintf("Event Group %d increased: %d\n", id_, size);
        C_EventKIV event;
        event.type = EVENT_GROUP_INCREASED + id_;
        event.time = now;
        event.startTime = now;
        event.objectId = object.id;
        std::copy(std::begin(s.box), std::end(s.box), event.box);
        event.objectFlags = object.flags;
        event.classMask = object.classMask;
        // The state is stored before the sink is called, so the buffer is already up to date while
        // the event is handled.
        std::memcpy(state, &s, sizeof s);
        if (sink != nullptr) sink->processEvent(&event);
        return;
    }
    std::memcpy(state, &s, sizeof s);
}

void C_VCDGroupDetector::updateObject(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) {
    update(object, state, sink);
}

void C_VCDGroupDetector::updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink* sink) {
    update(face, state, sink);
}

void C_VCDGroupDetector::resetObjectState(std::uint8_t* state) {
    State s{};
    for (Entry& e : s.entries) e.objectId = freeId;
    // A zero here would claim that entry 0 is in use.
    s.lastUsed = -1;
    std::memcpy(state, &s, sizeof s);
}

