#pragma once
// The area detector (configuration tag 2): is an object inside a polygon?
// Each object's side is debounced; a change of the reported side sends an
// enter or leave event.
//
// Made from its tag: construct it without arguments, call decodeSettings
// with the tag's payload, and on success hand it to C_VCDWorldState::addArea.

#include <cstddef>
#include <cstdint>

#include "common/share/vcd/scene/detector_ifc.h"

inline constexpr char C_VCDRegionDetector_className[] = "C_VCDRegionDetector";

class C_VCDRegionDetector : public C_VCDPrimitiveOf<C_VCDRegionDetector, C_VCDAreaDetectorIfc, C_VCDRegionDetector_className> {
public:
    enum : std::uint8_t {
        MODE_BOX_TOP_LEFT = 0x01,  // with MODE_BOX: the variant anchored at the box's top-left corner
        MODE_BOX = 0x02,           // test the object's box
        MODE_BASE_POINT = 0x04,    // test the base point instead of the position
    };
    enum : std::uint32_t {
        EVENT_ENTER = 0x100000,
        EVENT_LEAVE = 0x110000,
    };
    // Flags of an object that make its first sight inside count as reported.
    static constexpr std::uint8_t reportOnSightFlags = 0x3C;
    static constexpr std::uint32_t stateSize = 24;

    // One object's slice.
    struct State {
        std::int8_t side;      // 1 inside, -1 outside, 0 not yet seen
        std::int8_t reported;  // the side the events and queries know
        std::uint8_t spare[2];
        std::uint32_t time;  // of the last change of side
        std::int32_t box[4];  // the object's box at that change
    };
    static_assert(sizeof(State) == stateSize);
    static_assert(offsetof(State, reported) == reportedSideOffset);

    C_VCDRegionDetector() = default;
    C_VCDRegionDetector(const C_VCDRegionDetector&) = default;
    C_VCDRegionDetector& operator=(const C_VCDRegionDetector&) = default;

    // Id, debounce, mode, points and the optional camera position. The
    // points are stored with a non-negative shoelace sum (reversed when it
    // is negative). False, the detector unchanged, for a payload that does
    // not decode (fewer than 3 or more than 16 points among them).
    [[nodiscard]] bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) override;

    // Converts the polygon and starts a new frame's inside count.
    void rescale(std::uint16_t width, std::uint16_t height, const ptzPosition& camera, PTZ_TransformIfc* transform,
                 bool force) override;
    void updateObject(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) override;
    void updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink* sink) override;
    std::uint32_t objectStateSize() const override { return stateSize; }
    void resetObjectState(std::uint8_t* state) override;

    std::uint16_t detectorId() const override { return id_; }
    const C_VCDPolygonGeometry& geometry() const override { return geometry_; }
    // The box overlaps the current polygon (edges included). Both anchors
    // give the same answer here: the overlap is computed exactly rather
    // than by widening the polygon around one corner.
    bool boxInside(const std::int32_t (&box)[4], bool topLeft) const override;
    // The mode byte, the reserved byte of the tag and the configured point
    // count.
    std::uint32_t settingWord() const override { return mode_; }
    std::uint32_t flagWord() const override { return reserved_; }
    std::uint32_t sizeWord() const override { return geometry_.configuredCount; }
    std::uint32_t insideCount() const override { return insideCount_; }

    std::uint32_t debounce() const override { return debounce_; }
    std::uint8_t mode() const { return mode_; }
    // The inside test of the current frame: 1 inside, -1 outside.
    std::int32_t side(const C_VCDObjectState& object) const;

    static State loadState(const std::uint8_t* state);

private:
    void update(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink);
    // The bounds of the current polygon, taken again whenever it changes.
    void updateBounds();
    // pointInPolygon over the current polygon, false at once outside its
    // bounds (where the crossings are none or even).
    bool insideCurrent(std::int32_t x, std::int32_t y, std::uint32_t n) const;

    std::uint16_t id_ = 0;
    std::uint32_t debounce_ = 0;  // ticks
    std::uint8_t mode_ = 0;
    std::uint8_t reserved_ = 0;
    std::uint32_t insideCount_ = 0;
    C_VCDPolygonGeometry geometry_;
    // Of the current polygon: left and top included, right and bottom the
    // largest coordinates (empty while it has no point).
    std::int32_t boundLeft_ = 1, boundTop_ = 1, boundRight_ = 0, boundBottom_ = 0;
};

// The closed box (left, top, right, bottom) and the closed polygon of count
// points (a segment for 2) share a point. Fewer than 2 points never do.
bool boxOverlapsPolygon(const std::int32_t (&box)[4], const std::int32_t* xs, const std::int32_t* ys,
                        std::uint32_t count);
