#pragma once
// One tracked object or face of the world state: its ids, alarm and event
// state words, box and shape, the properties decoded from its records, the
// ring of its last 32 trajectory points and its best-face data. A plain
// record: the world state zeroes and copies it as bytes.

#include <cstdint>

#include "common/share/vcd/scene/hsv_colour.h"
#include "common/share/vcd/metadata/object_records.h"

// One trajectory point.
struct C_VCDTrajectoryPoint {
    std::uint32_t time;  // stream time, 90 kHz ticks
    std::int32_t ticks;  // since the previous frame
    std::int16_t x;      // reference point, pixels
    std::int16_t y;
    std::int16_t x2;  // second shape point
    std::int16_t y2;
    std::int16_t dx;  // motion, scaled to the frame interval
    std::int16_t dy;
    std::uint8_t motionValid;  // the object already had points
};
static_assert(sizeof(C_VCDTrajectoryPoint) == 24);

class C_VCDObjectState {
public:
    static constexpr std::uint32_t ringSize = 32;
    static constexpr std::int32_t maxPoints = 31;
    static constexpr std::uint32_t maxShapePoints = 100;
    static constexpr std::uint32_t debouncedStates = 32;

    // flags: as decoded from the record (VCDObjectFlags).
    // updateFlags:
    enum : std::uint8_t {
        SPLIT_PENDING = 0x01,
        MERGE_PENDING = 0x02,
        EVALUATE_PENDING = 0x04,
    };
    // The class mask of a face.
    static constexpr std::uint32_t faceClass = 8;

    // Adds a point to the ring (at most 31 are counted) and sums the motion
    // of the newest points with motion into the motion summary: the walk
    // back from the newest point stops once the summed motion's squared
    // length exceeds a threshold that starts at 11058 and falls by 1843 with
    // every point added. velocityValid: the summed ticks are not 0.
    void pushTrajectoryPoint(const C_VCDTrajectoryPoint& point);

    bool hasPoints() const { return trajectoryCount > 0; }
    // The newest point; meaningful only while hasPoints.
    const C_VCDTrajectoryPoint& lastPoint() const {
        return trajectory[static_cast<std::uint32_t>(trajectoryHead) % ringSize];
    }
    // The time of the newest point, 0 without points.
    std::uint32_t lastPointTime() const { return hasPoints() ? lastPoint().time : 0; }
    bool hasColourHistogram() const { return (colourState & 1) != 0; }

    std::uint32_t id;
    // For objects the partner of the last split or merge; for faces the
    // owning object.
    std::uint32_t relatedId;

    std::uint32_t alarmWord;          // per-object debounced state bits
    std::uint32_t previousAlarmWord;  // alarmWord at the frame start
    std::uint32_t alarmHistory;       // every bit ever set

    std::uint16_t eventStateMask;  // bit n - 1 = event state n (1..16)
    std::uint16_t eventStateHistory;

    std::uint8_t videoSource;

    std::int32_t trajectoryHead;   // 0..31
    std::int32_t trajectoryCount;  // at most 31

    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
    std::int32_t area;

    C_VCDPolygonShape::Point shape[maxShapePoints];
    std::uint32_t shapeCount;

    // Motion summary of the newest points (pushTrajectoryPoint).
    std::int32_t sumDx;
    std::int32_t sumDy;
    std::int32_t sumTicks;
    std::uint8_t velocityValid;

    // Decoded properties.
    std::uint16_t velocity;  // 1/64 m/s
    std::uint8_t velocityPresent;
    std::uint16_t viewedArea[3];  // 1/100: metric size, width, height
    std::uint8_t viewedAreaPresent[3];
    std::int32_t headValue;
    std::int32_t maxHeadValue;
    std::uint8_t headState;  // bit 0 present, the rest counts updates
    std::uint32_t classValue;
    std::uint32_t classMask;     // one bit: 1 << (class - 1), or a subclass bit
    std::uint32_t classHistory;  // every class bit ever set
    std::uint16_t subclassValue;
    std::uint8_t classConfidence;
    std::uint8_t classPresent;
    std::uint32_t detectorValue;
    std::uint8_t bestPersonConfidence;
    std::uint32_t bestPersonTime;
    std::uint8_t colourHistogram[hsvBinCount];
    std::uint8_t colourState;  // bit 0 present, the rest counts updates
    VCDGlobalPosition globalPosition;
    std::uint8_t globalPositionPresent;
    std::uint8_t videoSourceFlags;

    std::uint32_t bestFaceTime;
    std::uint8_t flags;
    std::uint8_t updateFlags;
    std::uint8_t pointFlags;

    // Start times of the per-object debounced states 1..32.
    std::uint32_t debounceStart[debouncedStates];

    C_VCDTrajectoryPoint trajectory[ringSize];

    // Faces.
    std::int16_t faceBox[4];
    std::uint16_t faceScore;
    std::uint16_t faceQuality;
    std::uint16_t bestScore;
    std::int16_t bestBox[4];
    std::uint32_t bestOwner;
    std::uint8_t hasBest;
    std::uint8_t bestSent;
};
