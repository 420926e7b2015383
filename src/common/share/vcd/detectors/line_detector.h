#pragma once
// The line detector (configuration tag 20): did an object's last movement
// cross a polyline, and to which side? A crossing is held for the debounce
// time; a crossing back within it replaces the pending one, so only the
// last direction is reported.
//
// Made from its tag: construct it without arguments, call decodeSettings
// with the tag's payload, and on success hand it to C_VCDWorldState::addLine.

#include <cstdint>

#include "common/share/vcd/scene/detector_ifc.h"

inline constexpr char C_VCDLineCrossing_className[] = "C_VCDLineCrossing";

class C_VCDLineCrossing : public C_VCDPrimitiveOf<C_VCDLineCrossing, C_VCDLineDetectorIfc, C_VCDLineCrossing_className> {
public:
    enum : std::uint8_t {
        DIRECTION_BOTH = 0,
        DIRECTION_NEGATIVE = 1,  // only crossings to the negative side
        DIRECTION_POSITIVE = 2,  // (and above) only crossings to the positive side
    };
    static constexpr std::uint8_t MODE_BASE_POINT = 0x04;
    static constexpr std::uint32_t EVENT_CROSSING = 0x80000;
    static constexpr std::uint32_t stateSize = 24;

    struct State {
        std::int8_t pending;  // 1, -1, or 0 for none
        std::uint8_t spare[3];
        std::uint32_t time;  // of the pending crossing
        std::int32_t box[4];
    };
    static_assert(sizeof(State) == stateSize);

    C_VCDLineCrossing() = default;
    C_VCDLineCrossing(const C_VCDLineCrossing&) = default;
    C_VCDLineCrossing& operator=(const C_VCDLineCrossing&) = default;

    // Id, debounce, direction, mode, 2 to 16 points and the optional camera
    // position; false, the detector unchanged, otherwise.
    [[nodiscard]] bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) override;

    void rescale(std::uint16_t width, std::uint16_t height, const ptzPosition& camera, PTZ_TransformIfc* transform,
                 bool force) override;
    void updateObject(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) override;
    void updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink* sink) override;
    std::uint32_t objectStateSize() const override { return stateSize; }
    void resetObjectState(std::uint8_t* state) override;

    std::uint16_t detectorId() const override { return id_; }
    const C_VCDPolygonGeometry& geometry() const { return geometry_; }
    std::uint32_t debounce() const { return debounce_; }
    std::uint8_t direction() const { return direction_; }

    // The movement (x0, y0) -> (x1, y1) against the current polyline: for
    // the first segment A-B crossed properly, -1 when the end lies on the
    // side s(P) = (Px - Ax)(By - Ay) - (Py - Ay)(Bx - Ax) <= 0, else 1; 0
    // when no segment is crossed.
    std::int32_t crossing(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) const;

    static State loadState(const std::uint8_t* state);

private:
    void update(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink);

    std::uint16_t id_ = 0;
    std::uint32_t debounce_ = 0;
    std::uint8_t direction_ = 0;
    std::uint8_t mode_ = 0;
    C_VCDPolygonGeometry geometry_;
};
