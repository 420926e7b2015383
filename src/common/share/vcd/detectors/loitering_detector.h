#pragma once
// The loitering detector (configuration tag 10): since when has an object
// stayed within a radius? An object that leaves the box around the point
// where it was last taken (or, with global positions, moves farther than
// the radius) starts again: it counts as loitering from then on plus the
// duration. No events; the world state's loitering query reads the start.
//
// Made from its tag: construct it with the world state's calibration (its
// scales turn the radius into pixels; none makes the box a point), call
// decodeSettings with the tag's payload, and on success hand it to
// C_VCDWorldState::addLoitering.

#include <cstdint>

#include "common/share/vcd/scene/detector_ifc.h"
#include "common/share/vcd/metadata/object_records.h"

class C_VCDCalibration;

inline constexpr char C_VCDLoiteringDetector_className[] = "C_VCDLoiteringDetector";

class C_VCDLoiteringDetector : public C_VCDPrimitiveOf<C_VCDLoiteringDetector, C_VCDLoiteringDetectorIfc, C_VCDLoiteringDetector_className> {
public:
    static constexpr std::uint32_t stateSize = 64;
    // The largest half side of the box, pixels.
    static constexpr double maxHalfSide = 1000.0;

    struct State {
        VCDGlobalPosition position;  // the object's, where it was last taken
        std::int16_t box[4];         // left, top, right, bottom; all -1 after reset
        std::uint8_t positionPresent;
        std::uint8_t spare[3];
        std::uint32_t startTime;
    };
    static_assert(sizeof(State) == stateSize);

    explicit C_VCDLoiteringDetector(const C_VCDCalibration* calibration = nullptr) : calibration_(calibration) {}
    C_VCDLoiteringDetector(const C_VCDLoiteringDetector&) = default;
    C_VCDLoiteringDetector& operator=(const C_VCDLoiteringDetector&) = default;

    // Id, duration and radius (cm). Two forms: 8 bytes with the duration in
    // ticks, or exactly 6 with it in whole seconds. False, the detector
    // unchanged, for a short payload.
    [[nodiscard]] bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) override;

    void updateObject(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) override;
    void updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink* sink) override;
    std::uint32_t objectStateSize() const override { return stateSize; }
    void resetObjectState(std::uint8_t* state) override;

    std::uint16_t detectorId() const override { return id_; }
    std::uint32_t loiteringStartTime(const std::uint8_t* state) const override;
    void loiteringBox(const std::uint8_t* state, std::int32_t (&box)[4]) const override;

    std::uint32_t duration() const { return duration_; }
    std::uint16_t radius() const { return radius_; }

    static State loadState(const std::uint8_t* state);

private:
    void update(C_VCDObjectState& object, std::uint8_t* state);

    const C_VCDCalibration* calibration_ = nullptr;
    std::uint16_t id_ = 0;
    std::uint32_t duration_ = 0;  // ticks
    std::uint16_t radius_ = 0;    // cm
};
