/*
 * Turns the editor's zones of one kind into ZoneShapes, compares these with a configuration list
 * and writes them into it. The shapes are the common form between both sides: pixels become 16-bit
 * units when a shape is built, so comparing and replacing work on the same integers the records
 * hold. Comparison goes index by index, so the order of the editor's ids counts as well as the
 * content. A list owns its records, which come from the tracked allocator and go back to it.
 */
#include "common/wizard/dialog/zones/zone_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/foundation/tracked_memory.h"

namespace zones {

namespace {

// Adding 0.5 and truncating turns 2.5 into 3, but -1.7 into -1. The negated test also catches NaN,
// and both limits keep the cast to 32 bits defined.
std::int32_t roundedPixel(float v) {
    const double r = std::trunc(static_cast<double>(v) + 0.5);
    if (!(r > -2147483648.0)) return INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(r);
}

bool samePoints(const ZoneShape& shape, std::uint32_t pointCode, const KIVConfigPoint* points) {
    // Equal codes make shape.pointCount() the record's length as well, so the loop needs no second
    // bound.
    if (shape.pointCode != pointCode) return false;
    for (std::uint32_t i = 0; i < shape.pointCount(); ++i) {
        if (shape.points[i].x != points[i].x || shape.points[i].y != points[i].y) return false;
    }
    return true;
}

template <typename Record>
Record* newRecord() {
    void* block = trackedAlloc(KIVConfigRecordSource, __LINE__, sizeof(Record), 8);
    if (block == nullptr) return nullptr;
    // Fields that replace() does not set therefore hold zero.
    std::memset(block, 0, sizeof(Record));
    return static_cast<Record*>(block);
}

// Swaps the new records in and releases the old ones.
template <typename List, typename Record>
void swapIn(List& list, Record* const* made, std::uint32_t count) {
    // The stored count is capped at the table's size before it is used as an index. Afterwards
    // every slot is rewritten, so none beyond the new count keeps a freed pointer.
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(list.count, List::maxEntries); ++i) {
        if (list.entries[i] != nullptr) trackedFree(KIVConfigRecordSource, __LINE__, list.entries[i]);
    }
    for (std::uint32_t i = 0; i < List::maxEntries; ++i) list.entries[i] = i < count ? made[i] : nullptr;
    list.count = static_cast<std::uint8_t>(count);
}

template <typename Record>
bool makeAll(const ZoneShapes& shapes, Record** made) {
    for (std::uint32_t i = 0; i < shapes.count; ++i) {
        made[i] = newRecord<Record>();
        if (made[i] == nullptr) {
            // The array still holds the freed pointers after this, so the caller must return
            // without using them.
            for (std::uint32_t j = 0; j < i; ++j) trackedFree(KIVConfigRecordSource, __LINE__, made[j]);
            return false;
        }
    }
    return true;
}

}  // namespace

KIVConfigPoint toUnits(const KavrelFormat& format, const Gdiplus::PointF& pixel) {
    const std::int32_t x = format.toUnitX(roundedPixel(pixel.X));
    const std::int32_t y = format.toUnitY(roundedPixel(pixel.Y));
    // Clamped before narrowing: otherwise -5 would become 65531 and 65536 would become 0.
    return {static_cast<std::uint16_t>(std::clamp(x, 0, 0xFFFF)), static_cast<std::uint16_t>(std::clamp(y, 0, 0xFFFF))};
}

bool shapeOf(const GO_SensitivePolygon& zone, const KavrelFormat& format, ZoneShape& shape) {
    const int n = std::min<int>(zone.imageCount(), static_cast<int>(zoneRecord::kMaxPoints));
    if (n < 3) return false;
    // The slot may hold a shape from an earlier call; a zone rejected above leaves it untouched.
    shape = ZoneShape();
    shape.id = zone.scriptId();
    shape.styleFlag = zone.sensitive;
    // 3 points are stored as 0 and 16 points as 13.
    shape.pointCode = static_cast<std::uint8_t>(n - 3);
    for (int i = 0; i < n; ++i) shape.points[i] = toUnits(format, zone.imagePoint(i));
    shape.attributeCount = zone.zoneFlag;
    std::memcpy(shape.attributes, zone.zoneData, ZoneAttributes::kAreaSize);
    return true;
}

void collectShapes(const GraphicEditorBase& editor, int kind, const KavrelFormat& format, ZoneShapes& out) {
    out.count = 0;
    // Object indices run 0..31, so 32 ids always fit.
    int ids[32];
    int n = 32;
    if (!editor.listIdsOfKind(kind, ids, n)) n = 0;
    for (int i = 0; i < n && out.count < zoneRecord::kMaxZones; ++i) {
        const auto* zone = dynamic_cast<const GO_SensitivePolygon*>(editor.findObject(ids[i], kind));
        // The count moves only when shapeOf() succeeds, so a zone of two points leaves its slot to
        // the next one and the shapes have no gaps.
        if (zone != nullptr && shapeOf(*zone, format, out.shapes[out.count])) ++out.count;
    }
}

bool differs(const ZoneShapes& shapes, const RofoZones& list) {
    if (shapes.count != list.count) return true;
    for (std::uint32_t i = 0; i < shapes.count; ++i) {
        const RofoZoneRecord* r = list.entries[i];
        if (r == nullptr) return true;
        const ZoneShape& s = shapes.shapes[i];
        if (!samePoints(s, r->pointCountMinus3, r->points)) return true;
        // Bytes past the used part may differ without the zones counting as changed. The two
        // lengths must agree before memcmp, so that one length fits both blocks.
        const std::uint32_t used = ZoneAttributes::usedBytes(s.attributeCount, s.attributes);
        if (s.attributeCount != r->itemCount || used != ZoneAttributes::usedBytes(r->itemCount, r->items)) return true;
        if (std::memcmp(s.attributes, r->items, used) != 0) return true;
    }
    return false;
}

bool differs(const ZoneShapes& shapes, const KIVConfigPolygonList& list) {
    if (shapes.count != list.count) return true;
    for (std::uint32_t i = 0; i < shapes.count; ++i) {
        const NoRofoZoneRecord* r = list.entries[i];
        if (r == nullptr) return true;
        const ZoneShape& s = shapes.shapes[i];
        // The record keeps only whether the style flag is set, so flags 1 and 2 compare as equal.
        if ((s.styleFlag != 0) != r->flagA) return true;
        if (!samePoints(s, r->pointCountMinus3, r->points)) return true;
    }
    return false;
}

bool replace(RofoZones& list, const ZoneShapes& shapes) {
    // One slot for each zone collectShapes() can count; makeAll() does not check the number again.
    RofoZoneRecord* made[zoneRecord::kMaxZones] = {};
    if (!makeAll(shapes, made)) return false;
    for (std::uint32_t i = 0; i < shapes.count; ++i) {
        const ZoneShape& s = shapes.shapes[i];
        RofoZoneRecord& r = *made[i];
        r.kind = zoneRecord::kRofoZoneType;
        r.pointCountMinus3 = s.pointCode;
        std::copy(s.points, s.points + s.pointCount(), r.points);
        r.itemCount = s.attributeCount;
        std::memcpy(r.items, s.attributes, ZoneAttributes::kAreaSize);
    }
    // The list takes ownership of the new records here; nothing after makeAll() can fail, so none
    // is left without an owner.
    swapIn(list, made, shapes.count);
    return true;
}

bool replace(KIVConfigPolygonList& list, const ZoneShapes& shapes) {
    NoRofoZoneRecord* made[zoneRecord::kMaxZones] = {};
    if (!makeAll(shapes, made)) return false;
    for (std::uint32_t i = 0; i < shapes.count; ++i) {
        const ZoneShape& s = shapes.shapes[i];
        NoRofoZoneRecord& r = *made[i];
        r.flagA = s.styleFlag != 0;
        r.flagB = true;  // area code 1
        r.pointCountMinus3 = s.pointCode;
        std::copy(s.points, s.points + s.pointCount(), r.points);
    }
    swapIn(list, made, shapes.count);
    return true;
}

}  // namespace zones
