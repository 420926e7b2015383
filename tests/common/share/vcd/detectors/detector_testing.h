#pragma once
// Test fixtures for the detectors: a recording event sink, a stand-alone
// object or face with its own state block that follows a scripted
// trajectory, a big-endian payload builder for the settings tags, and a
// pan/tilt/zoom transform that shifts points or has no valid mapping.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "common/share/evtmgr/event_ifc.h"
#include "common/share/vcd/geometry/geometric_primitive.h"
#include "common/share/vcd/scene/object_state.h"
#include "common/share/vcd/geometry/ptz_transform.h"

namespace detector_testing {

struct RecordingSink : C_EventSink {
    std::vector<C_EventKIV> events;
    void processEvent(C_Event* event) override {
        if (event->isA(C_EventKIV_className)) events.push_back(*static_cast<C_EventKIV*>(event));
    }
    // The event types in order.
    std::vector<std::uint32_t> types() const {
        std::vector<std::uint32_t> t;
        for (const C_EventKIV& e : events) t.push_back(e.type);
        return t;
    }
};

// One trajectory step: the time, the position and the base point, and the
// half size of the box drawn around the position.
struct Step {
    std::uint32_t time;
    std::int16_t x;
    std::int16_t y;
    std::int16_t baseX;
    std::int16_t baseY;
    std::int16_t halfSize = 2;
};

// A step whose base point is its position.
inline Step at(std::uint32_t time, std::int16_t x, std::int16_t y, std::int16_t halfSize = 2) {
    return Step{time, x, y, x, y, halfSize};
}

// An object (or, with faceClass, a face) outside any world state, with a
// state block for the detector under test.
struct ScriptedObject {
    static constexpr std::uint32_t blockSize = C_VCDGeometricPrimitive::stateBudget;

    C_VCDObjectState object{};
    alignas(8) std::uint8_t state[blockSize] = {};

    explicit ScriptedObject(std::uint32_t id = 7, std::uint32_t classMask = 0) {
        object.id = id;
        object.classMask = classMask;
    }

    // Adds the step's point and moves the box around the position.
    void move(const Step& s) {
        C_VCDTrajectoryPoint p{};
        p.time = s.time;
        p.x = s.x;
        p.y = s.y;
        p.x2 = s.baseX;
        p.y2 = s.baseY;
        p.motionValid = object.hasPoints() ? 1 : 0;
        object.pushTrajectoryPoint(p);
        object.left = s.x - s.halfSize;
        object.top = s.y - s.halfSize;
        object.right = s.x + s.halfSize;
        object.bottom = s.y + s.halfSize;
    }

    void reset(C_VCDGeometricPrimitive& d) { d.resetObjectState(state); }

    // Moves through the steps, running the detector's object step after
    // each (or its face step).
    void drive(C_VCDGeometricPrimitive& d, C_EventSink* sink, std::initializer_list<Step> steps, bool face = false) {
        drive(d, sink, std::vector<Step>(steps), face);
    }
    void drive(C_VCDGeometricPrimitive& d, C_EventSink* sink, const std::vector<Step>& steps, bool face = false) {
        for (const Step& s : steps) {
            move(s);
            if (face) {
                d.updateFace(object, state, sink);
            } else {
                d.updateObject(object, state, sink);
            }
        }
    }
};

// Big-endian payload of a settings tag.
struct Payload {
    std::vector<std::uint8_t> bytes;

    Payload& u8(std::uint32_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Payload& u16(std::uint32_t v) { return u8(v >> 8).u8(v); }
    Payload& u32(std::uint32_t v) { return u16(v >> 16).u16(v); }
    Payload& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    const std::uint8_t* data() const { return bytes.data(); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }
};

// Debounce of the settings tags in 1/256 s from ticks (the tests use whole
// multiples of 1/256 s: 351.5625 ticks, so ticks = wire x 5625 / 16).
inline std::uint16_t debounceWire(double seconds) { return static_cast<std::uint16_t>(seconds * 256 + 0.5); }

// Maps configured points by a pixel shift after the usual rescale, or, with
// valid false, has no mapping and gives 0 points. Counts its calls.
struct ShiftTransform : PTZ_TransformIfc {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    bool validMapping = true;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t prepares = 0;
    std::uint32_t applies = 0;

    bool prepare(std::int32_t w, std::int32_t h, const ptzPosition&, const ptzPosition&) override {
        ++prepares;
        width = w;
        height = h;
        return validMapping;
    }
    bool apply(const std::int32_t* xs, const std::int32_t* ys, std::uint32_t count, std::int32_t* outXs,
               std::int32_t* outYs, std::uint8_t& outCount, bool) override {
        ++applies;
        if (!validMapping) {
            outCount = 0;
            return false;
        }
        for (std::uint32_t i = 0; i < count && i < maxPoints; ++i) {
            outXs[i] = rescaleCoordinate(xs[i], width) + dx;
            outYs[i] = rescaleCoordinate(ys[i], height) + dy;
        }
        outCount = static_cast<std::uint8_t>(count < maxPoints ? count : maxPoints);
        return true;
    }
};

}  // namespace detector_testing
