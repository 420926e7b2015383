#pragma once
// The path of one tracked object or face as the trajectory tags carry it: a
// short header and a list of control points whose items come from an item
// allocator owned elsewhere. After reading, the post-read operations make the
// points absolute (times, dropped points, motion precision); the editing
// operations (trajectory_edit.cpp) prepare a record for writing.

#include <cstdint>

#include "common/share/vcd/metadata/list_allocator.h"

// Control point of tags 6 and 66.
struct C_VCDTrajectoryControlPoint {
    std::int16_t centerX = 0;
    std::int16_t centerY = 0;
    std::int16_t baseX = 0;
    std::int16_t baseY = 0;
    std::int16_t left = 0;
    std::int16_t top = 0;  // the lower y value
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    std::int16_t motionX = 0;  // fixed point, motionPrecision fraction bits
    std::int16_t motionY = 0;
    std::uint32_t time = 0;     // offset from startTime in timeScale units
    std::uint8_t skipped = 0;   // points dropped between the previous point and this one
    std::uint8_t flags = 0;
    std::uint8_t hasMotion = 0;
    std::uint32_t size = 0;  // box area

    bool operator==(const C_VCDTrajectoryControlPoint&) const = default;
};

// Control point of tag 65.
struct C_VCDFaceTrajectoryControlPoint {
    std::int16_t centerX = 0;
    std::int16_t centerY = 0;
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    std::uint32_t time = 0;
    std::uint8_t skipped = 0;
    std::uint8_t flags = 0;
    std::uint16_t score = 0;
    std::uint16_t confidence = 0;
    std::uint32_t label = 0;  // 31 bits

    bool operator==(const C_VCDFaceTrajectoryControlPoint&) const = default;
};

// Box area as the tag 6 reader gives it: the 32-bit product of the 16-bit
// differences.
inline std::uint32_t boxArea(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
    const auto w = static_cast<std::int16_t>(right - left);
    const auto h = static_cast<std::int16_t>(bottom - top);
    return static_cast<std::uint32_t>(std::int32_t{h} * std::int32_t{w});
}

// A record holds at most this many points once interpolated, edited or
// written (the point count travels as a 16-bit number).
inline constexpr std::uint32_t kMaxTrajectoryPoints = 65535;
// timeScale of a stored trajectory that marks its deletion.
inline constexpr std::uint32_t kDeletedTrajectoryTimeScale = 1000000000;

// Fields and list shared by both forms.
template <typename Point>
class C_VCDTrajectoryRecord {
public:
    using PointType = Point;
    using Item = C_VCDSingleLinkedItem<Point>;

    std::uint32_t objectId = 0xFFFFFFFF;  // 0xFFFFFFFF = none
    std::uint16_t coordScale = 1;         // a stored coordinate c stands for c * coordScale
    std::uint32_t timeScale = 1;
    std::uint16_t tolerance = 1;
    std::uint32_t startTime = 0;
    std::uint8_t flag7 = 0;
    std::uint8_t flag6 = 0;
    List<Point> points;

    explicit C_VCDTrajectoryRecord(C_VCDAllocator<Point>* allocator = nullptr) : points(allocator) {}
    C_VCDTrajectoryRecord(const C_VCDTrajectoryRecord&) = delete;
    C_VCDTrajectoryRecord& operator=(const C_VCDTrajectoryRecord&) = delete;

protected:
    ~C_VCDTrajectoryRecord() = default;
    void resetFields() {
        objectId = 0xFFFFFFFF;
        coordScale = 1;
        timeScale = 1;
        tolerance = 1;
        startTime = 0;
        flag7 = 0;
        flag6 = 0;
        points.clear();
    }
};

// Trajectory form (tags 6 and 66).
class C_VCDTrajectory : public C_VCDTrajectoryRecord<C_VCDTrajectoryControlPoint> {
public:
    std::uint8_t motionPrecision = 4;  // fraction bits of motionX, motionY

    explicit C_VCDTrajectory(C_VCDAllocator<C_VCDTrajectoryControlPoint>* allocator = nullptr)
        : C_VCDTrajectoryRecord(allocator) {}

    // Fields to their defaults, points cleared; the allocator stays.
    void reset();

    // Post-read steps.
    // Point times to absolute times; timeScale 1, startTime 0.
    void rescaleTime();
    // Converts the motion vectors to p fraction bits, carrying the rounding
    // remainder from point to point.
    void setPrecision(std::uint8_t p);
    // Restores dropped points of tag 66 records. False, and the record is
    // left exactly as it was, when the points to restore cannot all be
    // allocated or the result would hold more than kMaxTrajectoryPoints
    // points; true whenever every dropped point was restored.
    [[nodiscard]] bool interpolate();
    // The same for tag 6 records, which carry no base point: base points are
    // taken from the boxes first.
    [[nodiscard]] bool interpolateDeltas();

    // Editing (trajectory_edit.cpp). Operations that would put a value out
    // of its field's range refuse and change nothing.
    // Re-expresses the point times in unit u; false for u = 0 or times that
    // do not fit.
    [[nodiscard]] bool changeTimeScale(std::uint32_t u);
    // Re-expresses the coordinates in unit u and gives the new tolerance.
    [[nodiscard]] bool rescaleSpace(std::uint16_t u, std::uint16_t& newTolerance);
    // Moves the first point's time into startTime; false for an empty list,
    // a start that does not fit or a point earlier than the first.
    [[nodiscard]] bool normaliseStart();
    // Largest time unit that keeps every point time within a of a multiple.
    std::uint32_t findTimeScale(std::uint32_t a) const;
    void fillMotion();
    void motionToDeltas();
    void motionFromDeltas();
    // Appends copies of other's points (of the same object, units and
    // start); false, changing nothing, when they cannot all be allocated.
    [[nodiscard]] bool append(const C_VCDTrajectory& other);
    [[nodiscard]] bool extend(std::uint32_t t);
    // Thinning: drops the points that interpolateDeltas (compact) or
    // interpolate (compact2) restores within the tolerance x.
    [[nodiscard]] bool compact(float x);
    [[nodiscard]] bool compact2(float x);
};

// Face form (tag 65).
class C_VCDFaceTrajectory : public C_VCDTrajectoryRecord<C_VCDFaceTrajectoryControlPoint> {
public:
    explicit C_VCDFaceTrajectory(C_VCDAllocator<C_VCDFaceTrajectoryControlPoint>* allocator = nullptr)
        : C_VCDTrajectoryRecord(allocator) {}

    void reset();

    void rescaleFaceTime();
    // As interpolate.
    [[nodiscard]] bool interpolateFace();

    [[nodiscard]] bool changeFaceTimeScale(std::uint32_t u);
    [[nodiscard]] bool rescaleFaceSpace(std::uint16_t u, std::uint16_t& newTolerance);
    [[nodiscard]] bool normaliseFaceStart();
    std::uint32_t findFaceTimeScale(std::uint32_t a) const;
    [[nodiscard]] bool appendFace(const C_VCDFaceTrajectory& other);
    [[nodiscard]] bool extendFace(std::uint32_t t);
    [[nodiscard]] bool compactFace(float x);
};
