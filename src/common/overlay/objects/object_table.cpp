/*
 * Keeps the overlay's tracked objects in per-segment arrays and fills them from metadata packets.
 * processObjects decodes a packet, appends a record and fills it from the sub-tags, while
 * processObjectExtension only updates a record that find can already locate, so an object's main
 * packet has to come before its extension. Trajectories go into a separate map keyed by object id
 * and so outlive a clear of the table. The remaining functions work on filled records: labelAnchor
 * and smoothLabel place the label, and hitTest maps a picture position back to a record.
 */
#include "common/overlay/objects/object_table.h"

#include <algorithm>

#include "common/share/vcd/metadata/object_decoder.h"

// Runs only when a slot is first created; a reused slot keeps its old contents and relies on the
// resets in appendObject.
ObjectRecord::ObjectRecord() {
    initVCDObjectProperties(currentShape);
    initVCDObjectProperties(extensionShape);
    path.clear();
    path.points[0] = {0, 0};
}

// Segment 0 means "choose by flags": 0x40 selects segment 2 and the alarm colour, 0x80 selects
// segment 1 and the second colour, and 0x40 wins when both are set. A non-zero segment is used as
// given, with the plain object colour. The id is not checked for duplicates.
ObjectRecord* ObjectTable::appendObject(std::uint32_t id, std::uint32_t flags, std::uint8_t segment,
                                        const ObjectColours& colours) {
    std::uint32_t colour = colours.object;
    if (segment == 0) {
        if ((flags & 0x40) != 0) {
            colour = colours.alarm;
            segment = 2;
        } else if ((flags & 0x80) != 0) {
            colour = colours.secondColour;
            segment = 1;
        }
    }
    // A full or out-of-range segment drops the object, so callers must handle nullptr.
    if (segment >= segmentCount || counts_[segment] >= maxSegmentRecords) {
        return nullptr;
    }
    std::vector<ObjectRecord>& records = segments_[segment];
    // The vector grows only past its highest fill so far. Growing may move the records, so a
    // pointer returned earlier for this segment must not be kept across an append.
    if (records.size() <= counts_[segment]) {
        records.resize(counts_[segment] + 1);
    }
    ObjectRecord& r = records[counts_[segment]];
    // The slot may still hold an object from before the last clear, so a new per-object field
    // needs a reset here too. The two shapes are not wiped; hasShape and extensionShapeLatch start
    // at 0 and tell whether they were filled for this object. Zero in the smooth and label
    // positions makes smoothLabel start afresh.
    r.path.count = 0;
    r.path.points[0] = {0, 0};
    r.videoSource = 0;
    r.latchCountdown = 0;
    r.selected = 0;
    r.alarmLatch = 0;
    r.extensionShapeLatch = 0;
    r.hasShape = 0;
    r.extraId = 0;
    r.smoothX = 0;
    r.smoothY = 0;
    r.labelX = 0;
    r.labelY = 0;
    r.objectClass = 0;
    r.detectorInfo = 0;
    r.classValue = 0;
    r.segment = segment;
    r.colour = colour;
    r.id = id;
    r.flags = flags;
    ++total_;
    ++counts_[segment];
    return &r;
}

// Resets the counts only. The records stay allocated for reuse, and at and find stop at the
// counts, so they no longer reach them.
void ObjectTable::clear() {
    total_ = 0;
    for (std::uint32_t& c : counts_) {
        c = 0;
    }
}

ObjectRecord* ObjectTable::at(std::uint32_t index) {
    return const_cast<ObjectRecord*>(static_cast<const ObjectTable*>(this)->at(index));
}

// Treats the segments as one list, segment 0 first. With 3 and 2 records in the first two
// segments, index 4 becomes 4 - 3 = 1, the second record of segment 1.
const ObjectRecord* ObjectTable::at(std::uint32_t index) const {
    if (index >= total_) {
        return nullptr;
    }
    for (std::uint32_t s = 0; s < segmentCount; ++s) {
        if (index < counts_[s]) {
            return &segments_[s][index];
        }
        index -= counts_[s];
    }
    return nullptr;
}

// Linear search; if an id occurs twice, the record in the lowest segment, then the earliest one,
// is returned.
ObjectRecord* ObjectTable::find(std::uint32_t id) {
    for (std::uint32_t s = 0; s < segmentCount; ++s) {
        for (std::uint32_t i = 0; i < counts_[s]; ++i) {
            if (segments_[s][i].id == id) {
                return &segments_[s][i];
            }
        }
    }
    return nullptr;
}

namespace {

// Turns a decoded path into a map entry with its bounding box. Points (10,20), (40,5), (25,30)
// give x 10, y 5, w 30, h 25. A path of fewer than two points has no line to draw: it is cleared
// in the record, and an entry already stored for the id stays.
void storePath(ObjectRecord& record, ObjectPaths& paths, Time64 frameTime) {
    const VCDObjectPath& path = record.path;
    if (path.count < 2) {
        record.path.count = 0;
        record.path.points[0] = {0, 0};
        return;
    }
    ObjectPath entry;
    entry.remainingTicks = 14;
    entry.frameTime = frameTime;
    std::int32_t minX = path.points[0].x;
    std::int32_t maxX = minX;
    std::int32_t minY = path.points[0].y;
    std::int32_t maxY = minY;
    // The count is capped because it may exceed the fixed point array.
    const std::uint16_t count = std::min(path.count, VCDObjectPath::maxPoints);
    entry.points.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        const C_VCDPolygonShape::Point p = path.points[i];
        entry.points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    entry.x = minX;
    entry.y = minY;
    entry.w = maxX - minX;
    entry.h = maxY - minY;
    // Replaces an earlier entry of the same id, which also starts its remainingTicks anew.
    paths[static_cast<std::int32_t>(record.id)] = std::move(entry);
}

}  // namespace

// Returns false only when the packet cannot be decoded; an object dropped by a full segment still
// counts as success. The flags override the passed colour only if keepColour is 0.
bool processObjects(ObjectTable& table, ObjectPaths& paths, const std::uint8_t* packet, std::uint32_t length,
                    std::uint32_t colour, std::uint32_t keepColour, const ObjectColours& colours, Time64 frameTime) {
    // The decoder holds a 4 KB join buffer; one per call keeps the table free
    // of decoder state.
    C_VCDObjectDecoder decoder;
    if (!decoder.decode(packet, length)) {
        return false;
    }
    const std::uint32_t flags = decoder.getObjectFlags();
    if (keepColour == 0) {
        if ((flags & 0x40) != 0) {
            colour = colours.alarm;
        } else if ((flags & 0x80) != 0) {
            colour = colours.secondColour;
        }
    }
    ObjectRecord* record = table.appendObject(decoder.getObjectId(), flags, 0, colours);
    if (record == nullptr) {
        return true;
    }
    // Colour 0 means "none given" and leaves the colour appendObject chose.
    if (colour != 0) {
        record->colour = colour;
    }
    record->extraId = decoder.getExtraId();
    for (; decoder.hasSubTag(); (void)decoder.nextSubTag()) {
        switch (decoder.getSubTagId()) {
            case VCD_ObjectCurrentShapeTag:
            case VCD_ObjectCurrentPolygonShapeTag:
                if (decoder.decodeObjectCurrentShape(record->currentShape)) {
                    record->hasShape = 1;
                }
                break;
            case VCD_ObjectClassTag: {
                std::uint8_t value = 0;
                std::uint8_t objectClass = 0;
                if (decoder.decodeObjectClass(value, objectClass)) {
                    record->objectClass = objectClass;
                    // The detector info sub-tag writes classValue as well, so whichever of the two
                    // comes later in the packet decides it.
                    record->classValue = value;
                    if (objectClass == 8) {
                        record->alarmLatch = 1;
                        record->latchCountdown = 100;
                    }
                }
                break;
            }
            case VCD_ObjectVideoSourceTag: {
                std::uint8_t source = 0;
                if (decoder.decodeObjectVideoSourceId(source)) {
                    record->videoSource = source;
                }
                break;
            }
            case VCD_ObjectPathTag:
                if (decoder.decodeObjectPath(record->path)) {
                    storePath(*record, paths, frameTime);
                } else {
                    // A failed decode may leave part of a path behind, so it is emptied.
                    record->path.count = 0;
                    record->path.points[0] = {0, 0};
                }
                break;
            case VCD_ObjectDetectorInfoTag: {
                std::uint32_t detector = 0;
                std::uint8_t type = 0;
                std::uint32_t certainty = 0;
                if (decoder.decodeObjectDetectorInfo(detector, type, certainty)) {
                    record->detectorInfo = detector;
                    record->classValue = type;
                }
                break;
            }
            default:
                break;
        }
    }
    return true;
}

// Adds to an object already in the table; an unknown id is ignored.
void processObjectExtension(ObjectTable& table, const std::uint8_t* packet, std::uint32_t length) {
    C_VCDObjectExtensionDecoder decoder;
    if (!decoder.decode(packet, length)) {
        return;
    }
    ObjectRecord* record = table.find(decoder.getObjectId());
    if (record == nullptr) {
        return;
    }
    if (record->latchCountdown < 2) {
        record->alarmLatch = 0;
    } else {
        record->latchCountdown = static_cast<std::uint8_t>(record->latchCountdown - 3);
    }
    // The class read so far in this packet; a shape before any class is
    // ignored.
    std::uint8_t currentClass = 0;
    for (; decoder.hasSubTag(); (void)decoder.nextSubTag()) {
        switch (decoder.getSubTagId()) {
            case VCD_ObjectClassTag: {
                std::uint8_t value = 0;
                std::uint8_t objectClass = 0;
                if (decoder.decodeObjectClass(value, objectClass)) {
                    currentClass = objectClass;
                    record->objectClass = objectClass;
                    record->classValue = value;
                }
                break;
            }
            case VCD_ObjectCurrentShapeTag:
            case VCD_ObjectCurrentPolygonShapeTag:
                // Classes 8 and 2 share extensionShape, so the later shape replaces the earlier
                // one. Here the alarm latch needs a decoded shape, whereas in processObjects class
                // 8 alone sets it.
                if (currentClass == 8) {
                    if (decoder.decodeObjectCurrentShape(record->extensionShape)) {
                        record->alarmLatch = 1;
                        record->latchCountdown = 100;
                    }
                } else if (currentClass == 2) {
                    if (decoder.decodeObjectCurrentShape(record->extensionShape)) {
                        record->extensionShapeLatch = 1;
                    }
                }
                break;
            default:
                break;
        }
    }
}

namespace {

// Searches for the upper right corner of an outline. A point wins if it has a larger x - y and
// lies at most 5 pixels left of or below the current best. From (100,50), the point (97,40) is
// taken: 97 >= 95, 40 <= 55 and 57 > 50.
struct Best {
    std::int32_t x;
    std::int32_t y;
    void offer(std::int32_t px, std::int32_t py) {
        if (px >= x - 5 && py <= y + 5 && px - py > x - y) {
            x = px;
            y = py;
        }
    }
};

}  // namespace

// Derives the anchor from the chain code if there is one, else from the polygon points, else from
// the box. labelY ends up at 10 or more, so a computed anchor is never (0, 0), the value
// smoothLabel takes as "not set".
void labelAnchor(ObjectRecord& record, std::int32_t width) {
    const VCDObjectProperties& shape = record.currentShape;
    Best best{shape.start.x, shape.start.y};
    if (shape.codeCount > 0) {
        std::int32_t x = shape.start.x;
        std::int32_t y = shape.start.y;
        // Steps run counter-clockwise from 0 = right, with y growing downwards: codes 0, 1 lead
        // from (10,10) to (11,10) and (12,9). Codes above 7 do not move the point.
        static constexpr std::int8_t dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
        static constexpr std::int8_t dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
        const std::uint32_t codes = std::min(shape.codeCount, VCD_SHAPE_MAX_CODES);
        for (std::uint32_t i = 0; i < codes; ++i) {
            const std::uint8_t step = shape.code(i);
            if (step < 8) {
                x += dx[step];
                y += dy[step];
            }
            best.offer(x, y);
        }
    } else if (shape.pointCount > 0) {
        for (std::uint32_t i = 0; i < shape.pointCount; ++i) {
            const C_VCDPolygonShape::Point p = shape.points[i < C_VCDPolygonShape::maxPoints ? i : 0];
            best.offer(p.x, p.y);
        }
    } else {
        // Four fifths of the way along the box: x0 100 and x1 200 give 180. The y stays that of
        // the shape's start.
        best.x = static_cast<std::int32_t>((shape.box.x0 + 4 * shape.box.x1) * 0.2);
    }
    if (best.x < 5) {
        record.labelX = 4;
    } else {
        // Keeps the label off the right border unless the box itself begins further right. With
        // width 640, best.x 630 and x0 600 the result is min(629, max(600, 590)) = 600.
        record.labelX = std::min(best.x - 1, std::max(shape.box.x0, width - 50));
    }
    record.labelY = std::max(best.y + 2, 10);
}

// Moves the drawn position towards the anchor, or straight onto it when forced or on the first
// call for a record. The anchor is computed here only while unset, so later calls keep it until
// the record is reset or labelAnchor is called again.
void smoothLabel(ObjectRecord& record, bool force, std::int32_t width) {
    if (record.labelX == 0 && record.labelY == 0) {
        labelAnchor(record, width);
    }
    if ((record.smoothX == 0 && record.smoothY == 0) || force) {
        record.labelClock.restart();
        record.labelElapsedMs = 0;
        record.smoothX = record.labelX;
        record.smoothY = record.labelY;
        return;
    }
    record.labelElapsedMs += record.labelClock.elapsedMs();
    const double t = static_cast<double>(record.labelElapsedMs) * 0.001;
    double fraction = 1.0;
    if (t <= 0.2) {
        // The fraction applies to the remaining gap: at 50 ms it is 0.25, so a gap of 40 shrinks
        // by 10. Past 0.2 s it is 1 and the label lands on the anchor.
        fraction = t / 0.2;
    } else {
        record.labelClock.restart();
        record.labelElapsedMs = 0;
    }
    // The cast drops fractions, so a gap of 3 at 0.25 does not move yet.
    record.smoothX += static_cast<std::int32_t>(fraction * (record.labelX - record.smoothX));
    record.smoothY += static_cast<std::int32_t>(fraction * (record.labelY - record.smoothY));
}

// Returns the one box containing the point; with several, the one whose border is furthest from
// it, and the earlier record on a tie. Returns nullptr if nothing is close enough.
ObjectRecord* hitTest(ObjectTable& table, std::int32_t x, std::int32_t y) {
    ObjectRecord* containing = nullptr;
    std::uint32_t containingCount = 0;
    ObjectRecord* nearest = nullptr;
    std::int32_t bestDistance = 2;
    for (std::uint32_t i = 0; i < table.total(); ++i) {
        ObjectRecord* r = table.at(i);
        const C_VCDPolygonShape::Box& b = r->currentShape.box;
        // Signed distance to the box, zero or less inside. For a box from 10 to 20 on both axes,
        // (21,15) gives 1 and still hits, while (22,15) gives 2 and misses.
        const std::int32_t d = std::max({x - b.x1, b.x0 - x, y - b.y1, b.y0 - y});
        if (d <= 0) {
            ++containingCount;
            containing = r;
        }
        if (d < bestDistance) {
            bestDistance = d;
            nearest = r;
        }
    }
    if (containingCount == 1 || (containing != nullptr && nearest == nullptr)) {
        return containing;
    }
    return nearest;
}
