#pragma once
// What the world state asks of the detectors it keeps: each detector class
// derives from the interface of its kind (instead of from
// C_VCDGeometricPrimitive directly) and answers the world state's queries
// from its own data or from an object's state block. The primitive's
// operations keep their places; these follow them.

#include <cstdint>

#include "common/share/vcd/geometry/geometric_primitive.h"

class C_VCDDetectorIfc : public C_VCDGeometricPrimitive {
public:
    // The configured id (1-based).
    virtual std::uint16_t detectorId() const = 0;

protected:
    C_VCDDetectorIfc() = default;
    C_VCDDetectorIfc(const C_VCDDetectorIfc&) = default;
    C_VCDDetectorIfc& operator=(const C_VCDDetectorIfc&) = default;
};

// Area (tag 2). Per-object state: byte 0 the side, byte 1 the reported side
// (1 inside, -1 outside, 0 not yet seen).
class C_VCDAreaDetectorIfc : public C_VCDDetectorIfc {
public:
    static constexpr std::uint32_t reportedSideOffset = 1;

    // The current polygon in pixels.
    virtual const C_VCDPolygonGeometry& geometry() const = 0;
    // A box (left, top, right, bottom) against the polygon, anchored at the
    // box's bottom-right or top-left corner.
    virtual bool boxInside(const std::int32_t (&box)[4], bool topLeft) const = 0;
    virtual std::uint32_t settingWord() const = 0;
    virtual std::uint32_t flagWord() const = 0;
    virtual std::uint32_t sizeWord() const = 0;
    // The configured debounce time, in 90 kHz ticks.
    virtual std::uint32_t debounce() const = 0;
    // Objects found inside during the current frame.
    virtual std::uint32_t insideCount() const = 0;
};

// Line (tag 20) and route (tag 21): no queries beyond the id.
class C_VCDLineDetectorIfc : public C_VCDDetectorIfc {};
class C_VCDTrackDetectorIfc : public C_VCDDetectorIfc {};

// Group (tag 44).
class C_VCDGroupDetectorIfc : public C_VCDDetectorIfc {
public:
    // From an object's state block: when its group reached the minimum size.
    virtual std::uint32_t groupStartTime(const std::uint8_t* state) const = 0;
};

// Loitering (tag 10).
class C_VCDLoiteringDetectorIfc : public C_VCDDetectorIfc {
public:
    // From an object's state block: the time from which the object counts as
    // loitering, and the box it has to stay in.
    virtual std::uint32_t loiteringStartTime(const std::uint8_t* state) const = 0;
    virtual void loiteringBox(const std::uint8_t* state, std::int32_t (&box)[4]) const = 0;
};

// Best face (tag 56): no queries beyond the id.
class C_VCDBestFaceDetectorIfc : public C_VCDDetectorIfc {};

// Motion (tag 55).
class C_VCDMotionDetectorIfc : public C_VCDDetectorIfc {
public:
    // The alarm flag of the last evaluated frame.
    virtual std::uint32_t level() const = 0;
};

// Flow (tag 29).
class C_VCDFlowDetectorIfc : public C_VCDDetectorIfc {
public:
    static constexpr std::uint32_t directionWordCount = 8;
    virtual std::uint32_t level() const = 0;
    virtual void directionWords(std::uint32_t (&words)[directionWordCount]) const = 0;
};

// Crowd density (tag 33).
class C_VCDCrowdDetectorIfc : public C_VCDDetectorIfc {
public:
    virtual std::uint32_t alarm() const = 0;
    // The shown crowd level.
    virtual std::uint32_t crowdLevel() const = 0;
};
