#pragma once
// The route detector (configuration tag 21): does an object follow a route?
// The route is a polyline of up to 8 points with a corridor half-width at
// each; the corridor is cut into one convex quadrilateral per segment and
// measured in percent of the route's length. Each object collects the
// percent stretches it passed through; reaching the end with enough of the
// route covered sends a route-completed event.
//
// Made from its tag: construct it without arguments, call decodeSettings
// with the tag's payload, and on success hand it to C_VCDWorldState::addTrack.
// Used on its own (the route editor): setRoute with pixel points and
// widths, then cornerPoints, setPointWidth and the progress queries.

#include <cstdint>

#include "common/share/vcd/scene/detector_ifc.h"

inline constexpr char C_VCDTrackDetector_className[] = "C_VCDTrackDetector";

struct C_VCDRoutePoint {
    std::int32_t x;
    std::int32_t y;
};

// cross(A - B, C - B), cross(B - C, D - C), cross(C - D, A - D) and
// cross(D - A, B - A) all strictly positive (worked in 64 bits), with
// cross(u, v) = u.x v.y - v.x u.y. A degenerate quad is not convex.
bool isConvexQuad(const C_VCDRoutePoint& a, const C_VCDRoutePoint& b, const C_VCDRoutePoint& c,
                  const C_VCDRoutePoint& d);

class C_VCDTrackDetector : public C_VCDPrimitiveOf<C_VCDTrackDetector, C_VCDTrackDetectorIfc, C_VCDTrackDetector_className> {
public:
    enum : std::uint8_t {
        DIRECTION_EITHER = 0,
        DIRECTION_FORWARD = 1,
        DIRECTION_BACKWARD = 2,
    };
    static constexpr std::uint8_t FLAG_BASE_POINT = 0x04;
    static constexpr std::uint32_t EVENT_ROUTE_COMPLETED = 0x200000;
    static constexpr std::uint32_t maxPoints = 8;
    static constexpr std::uint32_t maxCurrent = C_VCDPolygonGeometry::maxCurrent;
    static constexpr std::uint32_t percentBits = 100;
    static constexpr std::uint32_t stateSize = 40;

    struct State {
        std::uint32_t mask[4];  // bit k: the stretch k..k+1 percent was passed (k < 100)
        std::uint32_t startTime;
        std::uint8_t reached;  // progress reached, percent
        std::uint8_t covered;  // set mask bits at the last step
        std::uint8_t firstHit;  // 1 until the first counted stretch after a reset
        std::uint8_t spare[17];
    };
    static_assert(sizeof(State) == stateSize);

    C_VCDTrackDetector() = default;
    C_VCDTrackDetector(const C_VCDTrackDetector&) = default;
    C_VCDTrackDetector& operator=(const C_VCDTrackDetector&) = default;

    // Id, debounce, direction mode, progress step, minimum coverage, 2 to 8
    // points with half-widths, flags and the optional camera position. False,
    // the detector unchanged, for a payload that does not decode or a route
    // whose corridor cannot be built (see updateTrackGeometry).
    [[nodiscard]] bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) override;

    // Points as for lines, half-widths scaled by the frame width; then the
    // corridor is built again.
    void rescale(std::uint16_t width, std::uint16_t height, const ptzPosition& camera, PTZ_TransformIfc* transform,
                 bool force) override;
    void updateObject(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) override;
    void updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink* sink) override;
    std::uint32_t objectStateSize() const override { return stateSize; }
    void resetObjectState(std::uint8_t* state) override;

    std::uint16_t detectorId() const override { return id_; }

    // Replaces the current route by pixel points and half-widths (at most
    // 8) and builds the corridor; false when it cannot be built.
    [[nodiscard]] bool setRoute(const C_VCDRoutePoint* points, const std::uint16_t* halfWidths, std::uint32_t count);
    // Builds corners, percent of every point and the per-segment progress
    // mappings from the current points: false with fewer than 2 points, a
    // segment of length 0, an inner point whose corner lines do not meet, or
    // a corridor quad that is not convex.
    [[nodiscard]] bool updateTrackGeometry();
    // The half-width of point i from a handle dragged to (handleX,
    // handleY): the rounded distance, at least 1, kept only when the
    // point's corners stay within min..max (a bound of 0 or less is not
    // checked) and the quads before and after it stay convex. Returns the
    // half-width in force; 0 for an unknown point.
    std::uint16_t setPointWidth(std::uint32_t i, std::int32_t handleX, std::int32_t handleY, std::int32_t minX,
                                std::int32_t minY, std::int32_t maxX, std::int32_t maxY);
    // The left and right corner of point i; false for an unknown point or
    // a half-width of 0.
    [[nodiscard]] bool cornerPoints(std::uint32_t i, C_VCDRoutePoint& left, C_VCDRoutePoint& right) const;

    bool geometryValid() const { return valid_; }
    std::uint32_t pointCount() const { return count_; }
    C_VCDRoutePoint point(std::uint32_t i) const { return {points_[i].x, points_[i].y}; }
    std::uint16_t halfWidth(std::uint32_t i) const { return widths_[i]; }
    // Percent of the route's length at point i.
    std::uint8_t pointProgress(std::uint32_t i) const { return progress_[i]; }
    // The progress at (x, y) by segment s's mapping (segment s runs from
    // point s to s + 1), not clamped.
    double segmentProgress(std::uint32_t s, double x, double y) const;

    std::uint32_t debounce() const { return debounce_; }
    std::uint8_t directionMode() const { return direction_; }
    std::uint8_t progressStep() const { return step_; }
    std::uint8_t minimumCoverage() const { return minimumCoverage_; }
    std::uint8_t flags() const { return flags_; }

    static State loadState(const std::uint8_t* state);
    static std::uint32_t coveredBits(const State& s);

private:
    // Corners of point i for half-width w from the current points.
    [[nodiscard]] bool corners(std::uint32_t i, double w, C_VCDRoutePoint& left, C_VCDRoutePoint& right) const;
    bool quadConvex(std::uint32_t s) const;
    void update(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink);

    std::uint16_t id_ = 0;
    std::uint32_t debounce_ = 0;
    std::uint8_t direction_ = 0;
    std::uint8_t step_ = 0;
    std::uint8_t minimumCoverage_ = 0;
    std::uint8_t flags_ = 0;

    C_VCDPolygonGeometry geometry_;  // configured points, converted points
    std::uint16_t configuredWidths_[maxPoints] = {};

    // The current route the corridor is built from.
    std::uint32_t count_ = 0;
    C_VCDRoutePoint points_[maxCurrent] = {};
    std::uint16_t widths_[maxCurrent] = {};
    C_VCDRoutePoint left_[maxCurrent] = {};
    C_VCDRoutePoint right_[maxCurrent] = {};
    std::uint8_t progress_[maxCurrent] = {};
    // Per segment: progress = (num . (x, y, 1)) / (den . (x, y, 1)).
    double numerator_[maxCurrent][3] = {};
    double denominator_[maxCurrent][3] = {};
    bool valid_ = false;
};
