#pragma once
// Records of one tracked object as the object records of the metadata stream
// carry them: the per-object property record with its shape, and the records
// of the sub-tags that have more than a value or two.

#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/polygon_shape.h"
#include "common/share/vcd/metadata/vcd_tags.h"

#include <cstdint>

// Sub-tag ids of object, object-extension and face records.
enum VCDObjectSubTagId : std::uint8_t {
    VCD_ObjectMotionTag = 0,
    VCD_ObjectStatisticsTag = 1,
    VCD_ObjectSplitInfoTag = 2,
    VCD_ObjectMergeInfoTag = 3,
    VCD_ObjectCurrentShapeTag = 4,
    VCD_ObjectFirstShapeTag = 5,
    VCD_ObjectClassTag = 6,
    VCD_ObjectColorHistogramTag = 7,
    VCD_ObjectHSVHistogramTag = 8,
    VCD_ObjectGlobalPositionTag = 9,
    VCD_ObjectRawFeaturesTag = 10,
    VCD_ObjectConcurrentIdTag = 16,
    VCD_ObjectCurrentPolygonShapeTag = 18,
    VCD_ObjectFirstPolygonShapeTag = 19,
    VCD_ObjectSubTag20 = 20,
    VCD_ObjectGreyHistogramTag = 21,
    VCD_ObjectMetricMotionTag = 22,
    VCD_ObjectMetricSizeTag = 23,
    VCD_ObjectVideoSourceTag = 24,
    VCD_ObjectPathTag = 25,
    VCD_ObjectDetectorInfoTag = 26,
    VCD_ObjectHadAlarmTag = 27,
    VCD_ObjectResearchTag = 112,
    VCD_ObjectResearchGroundTruthIdTag = 113,
};

// The named sub-tags, for the stream dump.
inline constexpr VCDTagName kVCDObjectSubTagNames[] = {
    {VCD_ObjectMotionTag, "ObjectMotion"},
    {VCD_ObjectStatisticsTag, "ObjectStatistics"},
    {VCD_ObjectSplitInfoTag, "ObjectSplitInfo"},
    {VCD_ObjectMergeInfoTag, "ObjectMergeInfo"},
    {VCD_ObjectCurrentShapeTag, "ObjectCurrentShape"},
    {VCD_ObjectFirstShapeTag, "ObjectFirstShape"},
    {VCD_ObjectClassTag, "ObjectClass"},
    {VCD_ObjectColorHistogramTag, "ObjectColorHistogram"},
    {VCD_ObjectHSVHistogramTag, "ObjectHSVHistogram"},
    {VCD_ObjectGlobalPositionTag, "ObjectGlobalPosition"},
    {VCD_ObjectRawFeaturesTag, "ObjectRawFeatures"},
    {VCD_ObjectConcurrentIdTag, "ObjectConcurrentId"},
    {VCD_ObjectCurrentPolygonShapeTag, "ObjectCurrentPolygonShape"},
    {VCD_ObjectFirstPolygonShapeTag, "ObjectFirstPolygonShape"},
    // The stream gives sub-tag 20 no name of its own.
    {VCD_ObjectSubTag20, "ObjectFirstPolygonShape"},
    {VCD_ObjectGreyHistogramTag, "ObjectGreyHistogram"},
    {VCD_ObjectMetricMotionTag, "ObjectMetricMotion"},
    {VCD_ObjectMetricSizeTag, "ObjectMetricSize"},
    {VCD_ObjectVideoSourceTag, "ObjectVideoSource"},
    {VCD_ObjectPathTag, "ObjectPath"},
    {VCD_ObjectDetectorInfoTag, "ObjectDetectorInfo"},
    {VCD_ObjectHadAlarmTag, "ObjectHadAlarm"},
    {VCD_ObjectResearchTag, "ObjectResearch"},
    {VCD_ObjectResearchGroundTruthIdTag, "ObjectResearchGroundTruthId"},
};
static_assert(vcdTagNamesAscend(kVCDObjectSubTagNames));

// Object flags byte.
enum VCDObjectFlags : std::uint8_t {
    VCD_OBJECT_POST_ALARM = 0x80,
    VCD_OBJECT_ALARM = 0x40,   // in a face record: the u32 faceExtra follows the header
    VCD_OBJECT_IDLE = 0x20,    // in an object record: the u32 extraId follows the flags
    VCD_OBJECT_REMOVED = 0x10,
    VCD_OBJECT_SPLIT_OFF = 0x08,
    VCD_OBJECT_START_TRACK = 0x04,
    VCD_OBJECT_DOME_TRACKING = 0x02,
    VCD_OBJECT_LOST_DOME_TRACKING = 0x01,
};

// Object classes of the class sub-tag; the name of a class outside 0..9 is
// null.
const char* vcdObjectClassName(std::uint8_t objectClass);

inline constexpr std::uint32_t VCD_SHAPE_CODE_BYTES = 1024;
inline constexpr std::uint32_t VCD_SHAPE_MAX_CODES = 2 * VCD_SHAPE_CODE_BYTES;

// The per-object property record: a polygon shape, or the chain codes of a
// box shape (3-bit codes kept one per nibble, high nibble first).
struct VCDObjectProperties : C_VCDPolygonShape {
    std::uint8_t codes[VCD_SHAPE_CODE_BYTES];
    std::uint32_t codeCount;
    // Width of the point deltas when writing; 0 = as narrow as they allow.
    std::uint32_t deltaBits;

    // Starts a polygon; the box-shape codes are dropped.
    [[nodiscard]] bool begin(std::int32_t x, std::int32_t y) {
        codeCount = 0;
        return C_VCDPolygonShape::begin(x, y);
    }
    // A writer over `codes` at the end of the codes held. It is made on
    // demand so that a copied record never writes into its original.
    BitWriter codeWriter() {
        BitWriter w(codes, VCD_SHAPE_CODE_BYTES);
        (void)w.skipBits(4 * codeCount);  // codeCount codes fit
        return w;
    }
    std::uint8_t code(std::uint32_t index) const {
        const std::uint8_t byte = codes[index / 2];
        return (index % 2) == 0 ? static_cast<std::uint8_t>(byte >> 4) : static_cast<std::uint8_t>(byte & 0x0F);
    }
};

// Empty: no points, codes or area; box (0xFFFF, 0xFFFF, 0, 0); valid set
// (the shape check still refuses it, it has no area).
void initVCDObjectProperties(VCDObjectProperties& record);
// The same but for the code and point arrays, which keep what they held:
// for a record reused by a reader that reads no more of them than the
// counts say.
void initVCDObjectPropertiesCounts(VCDObjectProperties& record);

// Sub-tag 9. x and y in degrees when geographic, else in metres. Doubles:
// a float of a longitude in degrees steps by up to 0.85 m, coarser than the
// stream's own units (objectGlobalPosition), and distances are taken from
// them.
struct VCDGlobalPosition {
    enum : std::uint8_t {
        GEOGRAPHIC = 0x01,
        HEIGHT = 0x02,
        HEIGHT_SPREAD = 0x04,
        SPREAD_AND_HEADING = 0x08,
    };
    std::uint8_t flags;
    double x;
    double y;
    float z;
    float zSpread;
    float spreadA;
    float spreadB;
    float heading;  // radians
};

// Sub-tag 25: a path of at most 50 points.
struct VCDObjectPath {
    static constexpr std::uint16_t maxPoints = 50;
    std::uint32_t timestampStart;
    C_VCDPolygonShape::Point points[maxPoints];
    std::uint16_t count;

    void clear() {
        timestampStart = 0;
        count = 0;
    }
};

// Sub-tag 20: the flags byte (bit 0: the three u32 present, bit 1: the two
// u64 and the u32 present), then the fields in stream order.
struct VCDObjectSubTag20 {
    std::uint8_t flags;
    std::uint32_t value1;
    std::uint32_t value2;
    std::uint32_t value3;
    std::uint64_t value4;
    std::uint64_t value5;
    std::uint32_t value6;
};

// The object's position that a global-position record gives (sub-tag 20,
// or its stored form): with flags bit 0 the plane position (x and y,
// signed 16.16 metres), else with bit 1 the geographic one (the upper 32
// bits of the wide latitude and longitude, signed, 2^31 = 180 degrees).
// False when the flags hold neither.
[[nodiscard]] bool objectGlobalPosition(std::uint8_t flags, std::uint32_t x, std::uint32_t y, std::uint64_t latitude,
                                        std::uint64_t longitude, VCDGlobalPosition& position);
[[nodiscard]] inline bool objectGlobalPosition(const VCDObjectSubTag20& record, VCDGlobalPosition& position) {
    return objectGlobalPosition(record.flags, record.value1, record.value2, record.value4, record.value5, position);
}

// Sub-tag 23: metric size (1/100 m2), width and height (1/100 m) when sent.
struct VCDViewedArea {
    std::uint16_t metricSize;
    std::uint16_t metricWidth;
    std::uint16_t metricHeight;
    bool hasWidth;
    bool hasHeight;
};
