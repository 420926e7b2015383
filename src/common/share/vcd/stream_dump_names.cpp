/*
 * Turns the numeric ids of layer tags, object sub-tags and object classes into printable names.
 * Constant arrays hold the pairs, fill() copies them into the maps of one shared object, and the
 * three name functions search those maps. streamDumpNames() fills before it returns, while
 * streamDumpNamesObject() hands the object out as it is, so through the latter a known id can
 * still give null if no fill has run.
 */
#include "common/share/vcd/stream_dump_names.h"

#include <iterator>

namespace {

// The key type follows the id's width: layer tags go beyond 255 and need 16 bits, the other two
// kinds fit in 8.
template <typename Key>
struct NameEntry {
    Key id;
    const char* name;
};

// The ids have gaps, such as 19 to 31 and 59, so each name carries its id instead of relying on
// its position. An id in a gap has no name.
constexpr NameEntry<std::uint16_t> kLayerTags[] = {
    {0, "LayerInfo"},
    {1, "FrameInfo"},
    {2, "AlarmFlags"},
    {3, "MotionMap"},
    {4, "ObjectProp"},
    {5, "EventState"},
    {6, "Trajectory"},
    {7, "SyncInfo"},
    {8, "TransparentData"},
    {9, "Ignore"},
    {10, "AlarmChanges"},
    {11, "MergeList"},
    {12, "SplitList"},
    {13, "Screenshot"},
    {14, "PropertyHistory"},
    {15, "ObjectExtension"},
    {16, "SystemEvent"},
    {17, "StdEvent1"},
    {18, "StdEvent2"},
    {32, "ObjectState"},
    {38, "Counter"},
    {48, "ConfigInfo"},
    {49, "BlockTrackingMap"},
    {50, "AlarmEvent"},
    {51, "ConfigName"},
    {52, "BlockTrackingMapPolar"},
    {53, "CompressedBlockTrackingMapPolar"},
    {54, "FaceProp"},
    {55, "CompressedMotionMap"},
    {56, "CrowdDensity"},
    {57, "CompressedCrowdDensity"},
    {58, "DomeInfo"},
    {60, "ConfigHash"},
    {61, "TextDisplay"},
    {62, "FaceObjectProperties"},
    {63, "DeletedObjectList"},
    {64, "DeletedFaceList"},
    {65, "FaceTrajectory"},
    {66, "Trajectory2"},
    {67, "AlarmEventExt"},
    {68, "XmlData"},
    {69, "FlameDetectionInfo"},
    {70, "SmokeDetectionInfo"},
    {73, "FlameDetectionInfo2"},
    {74, "SmokeDetectionInfo2"},
    {254, "OperatorConfig"},
    {255, "KIVConfig"},
    {4097, "GOCStreamId"},
    {4098, "AssignmentTable"},
    {4100, "ConcurrentAssignmentTable"},
};

// Ids 19 and 20 share one name, so the name alone does not tell these two apart.
constexpr NameEntry<std::uint8_t> kObjectSubTags[] = {
    {0, "ObjectMotion"},
    {1, "ObjectStatistics"},
    {2, "ObjectSplitInfo"},
    {3, "ObjectMergeInfo"},
    {4, "ObjectCurrentShape"},
    {5, "ObjectFirstShape"},
    {6, "ObjectClass"},
    {7, "ObjectColorHistogram"},
    {8, "ObjectHSVHistogram"},
    {9, "ObjectGlobalPosition"},
    {10, "ObjectRawFeatures"},
    {16, "ObjectConcurrentId"},
    {18, "ObjectCurrentPolygonShape"},
    {19, "ObjectFirstPolygonShape"},
    // The stream gives sub-tag 20 no name of its own.
    {20, "ObjectFirstPolygonShape"},
    {21, "ObjectGreyHistogram"},
    {22, "ObjectMetricMotion"},
    {23, "ObjectMetricSize"},
    {24, "ObjectVideoSource"},
    {25, "ObjectPath"},
    {26, "ObjectDetectorInfo"},
    {27, "ObjectHadAlarm"},
    {112, "ObjectResearch"},
    {113, "ObjectResearchGroundTruthId"},
};

constexpr NameEntry<std::uint8_t> kObjectClasses[] = {
    {0, "Other"}, {1, "Person"}, {2, "Head"},         {3, "Car"},  {4, "Group"},
    {5, "Bike"},  {6, "Truck"},  {7, "Small Object"}, {8, "Face"}, {9, "SOD"},
};

// N is deduced from the array, so a new entry needs no count changed. emplace() keeps the first
// name if an id is listed twice.
template <typename Key, std::size_t N>
void fillTable(std::map<Key, std::string>& table, const NameEntry<Key> (&entries)[N]) {
    for (const auto& entry : entries) table.emplace(entry.id, entry.name);
}

// The pointer leads into the string held by the map, so it is good only as long as that entry is
// neither changed nor removed.
template <typename Key>
const char* lookup(const std::map<Key, std::string>& table, Key id) {
    const auto found = table.find(id);
    return found == table.end() ? nullptr : found->second.c_str();
}

}  // namespace

// Each table is tested by itself, which makes repeated calls cheap. A table that already holds
// even one entry is left as it is, not completed.
void VCDStreamDumpNames::fill() {
    if (layerTags.empty()) fillTable(layerTags, kLayerTags);
    if (objectSubTags.empty()) fillTable(objectSubTags, kObjectSubTags);
    if (objectClasses.empty()) fillTable(objectClasses, kObjectClasses);
}

const char* VCDStreamDumpNames::layerTagName(std::uint16_t id) const { return lookup(layerTags, id); }
const char* VCDStreamDumpNames::objectSubTagName(std::uint8_t id) const { return lookup(objectSubTags, id); }
const char* VCDStreamDumpNames::objectClassName(std::uint8_t id) const { return lookup(objectClasses, id); }

// The static is constructed on the first call, so code that runs during static initialisation can
// use it too.
GlobalObject<VCDStreamDumpNames>& streamDumpNamesObject() {
    static GlobalObject<VCDStreamDumpNames> object;
    return object;
}

const VCDStreamDumpNames& streamDumpNames() {
    VCDStreamDumpNames& names = streamDumpNamesObject().get();
    names.fill();
    return names;
}
