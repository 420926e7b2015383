#pragma once
// The overlay's per-frame object table: fixed-size records filled from the
// object packets and amended by object-extension packets, kept in three
// segments (ordinary, second colour, alarm); the label anchor of a record,
// the decoded object paths and the hit-test of a click.

#include <cstdint>
#include <map>
#include <vector>

#include "common/foundation/stopwatch.h"
#include "common/foundation/time64.h"
#include "common/share/vcd/metadata/object_records.h"

// The drawing colours a record starts with, from the style: "pen"
// "GraphicObject", "pen" "GraphicAlarm" and colour index 81.
struct ObjectColours {
    std::uint32_t object = 0;
    std::uint32_t alarm = 0;
    std::uint32_t secondColour = 0;
};

struct ObjectRecord {
    std::uint8_t alarmLatch = 0;
    std::uint8_t extensionShapeLatch = 0;
    std::uint8_t hasShape = 0;
    std::int32_t labelX = 0;  // 0, 0: not yet computed
    std::int32_t labelY = 0;
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    std::uint32_t extraId = 0;
    VCDObjectProperties currentShape;
    VCDObjectProperties extensionShape;
    VCDObjectPath path;
    std::uint32_t colour = 0;
    std::uint8_t segment = 0;
    std::uint8_t latchCountdown = 0;
    std::uint8_t selected = 0;
    std::int32_t smoothX = 0;
    std::int32_t smoothY = 0;
    std::uint8_t objectClass = 0;
    std::uint32_t detectorInfo = 0;
    std::uint8_t classValue = 0;
    std::uint8_t videoSource = 0;
    Stopwatch labelClock;
    // Time read from labelClock since its last restart.
    std::int64_t labelElapsedMs = 0;

    ObjectRecord();
};

// A decoded object path, kept for a number of fade steps.
struct ObjectPath {
    std::int32_t remainingTicks = 14;
    Time64 frameTime = 0;
    std::vector<C_VCDPolygonShape::FloatPoint> points;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
};
using ObjectPaths = std::map<std::int32_t, ObjectPath>;

class ObjectTable {
public:
    static constexpr std::uint32_t segmentCount = 3;
    // Records one segment takes in a frame; further objects are not shown.
    static constexpr std::uint32_t maxSegmentRecords = 2048;

    // A record reset for the object, or null when its segment is full.
    // Segment 0 moves objects with flag 0x40 to segment 2 (alarm colour) and
    // those with 0x80 to segment 1 (second colour).
    ObjectRecord* appendObject(std::uint32_t id, std::uint32_t flags, std::uint8_t segment,
                               const ObjectColours& colours);
    // Counts to 0; the records stay allocated.
    void clear();

    std::uint32_t total() const { return total_; }
    std::uint32_t count(std::uint32_t segment) const { return counts_[segment]; }
    // The i-th object, walking the segments in order; null beyond the total.
    ObjectRecord* at(std::uint32_t index);
    const ObjectRecord* at(std::uint32_t index) const;
    // The first record of the object in segment order, or null.
    ObjectRecord* find(std::uint32_t id);
    // Records allocated in a segment, used or not.
    std::size_t capacity(std::uint32_t segment) const { return segments_[segment].size(); }

private:
    std::vector<ObjectRecord> segments_[segmentCount];
    std::uint32_t total_ = 0;
    std::uint32_t counts_[segmentCount] = {};
};

// One object packet (tag 4) into the table: colour and keepColour come from
// the effect manager (both 0 without an effect for the object). A packet
// that does not decode changes nothing. Paths of two or more points go to
// `paths`, stamped with frameTime. False when the packet does not decode.
bool processObjects(ObjectTable& table, ObjectPaths& paths, const std::uint8_t* packet, std::uint32_t length,
                    std::uint32_t colour, std::uint32_t keepColour, const ObjectColours& colours, Time64 frameTime);

// One object-extension packet (tag 15) for an object of the table; ignored
// when it does not decode or the table does not hold the object.
void processObjectExtension(ObjectTable& table, const std::uint8_t* packet, std::uint32_t length);

// The label anchor at the upper right of the current shape, into labelX and
// labelY; width is the image width.
void labelAnchor(ObjectRecord& record, std::int32_t width);

// Moves smoothX/smoothY towards the anchor over 0.2 s of labelClock; force
// (or no smoothed position yet) puts it on the anchor at once.
void smoothLabel(ObjectRecord& record, bool force, std::int32_t width);

// The record a click at (x, y) (image pixels) selects, or null.
ObjectRecord* hitTest(ObjectTable& table, std::int32_t x, std::int32_t y);
