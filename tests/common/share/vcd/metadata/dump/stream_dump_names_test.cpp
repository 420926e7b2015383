/*
 * Checks the names that the dump prints for layer tags, object sub-tags and object classes against
 * lists kept here, for named and unnamed ids alike. The tables live in one shared object that
 * streamDumpNames() builds on first use and that can be destroyed and built again. Two tests
 * destroy it to start from nothing, which is allowed only while no thread still holds a reference
 * to the tables.
 */
#include "common/share/vcd/metadata/dump/stream_dump_names.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the dump prints, written out here rather than taken from the tables.
const std::map<std::uint32_t, std::string> kLayerTags = {
    {0, "LayerInfo"}, {1, "FrameInfo"}, {2, "AlarmFlags"}, {3, "MotionMap"}, {4, "ObjectProp"},
    {5, "EventState"}, {6, "Trajectory"}, {7, "SyncInfo"}, {8, "TransparentData"}, {9, "Ignore"},
    {10, "AlarmChanges"}, {11, "MergeList"}, {12, "SplitList"}, {13, "Screenshot"}, {14, "PropertyHistory"},
    {15, "ObjectExtension"}, {16, "SystemEvent"}, {17, "StdEvent1"}, {18, "StdEvent2"}, {32, "ObjectState"},
    {38, "Counter"}, {48, "ConfigInfo"}, {49, "BlockTrackingMap"}, {50, "AlarmEvent"}, {51, "ConfigName"},
    {52, "BlockTrackingMapPolar"}, {53, "CompressedBlockTrackingMapPolar"}, {54, "FaceProp"},
    {55, "CompressedMotionMap"}, {56, "CrowdDensity"}, {57, "CompressedCrowdDensity"}, {58, "DomeInfo"},
    {60, "ConfigHash"}, {61, "TextDisplay"}, {62, "FaceObjectProperties"}, {63, "DeletedObjectList"},
    {64, "DeletedFaceList"}, {65, "FaceTrajectory"}, {66, "Trajectory2"}, {67, "AlarmEventExt"},
    {68, "XmlData"}, {69, "FlameDetectionInfo"}, {70, "SmokeDetectionInfo"}, {73, "FlameDetectionInfo2"},
    {74, "SmokeDetectionInfo2"}, {254, "OperatorConfig"}, {255, "KIVConfig"}, {4097, "GOCStreamId"},
    {4098, "AssignmentTable"}, {4100, "ConcurrentAssignmentTable"},
};

// Ids 19 and 20 share one name, so a name does not lead back to a single id, and the size check
// below counts both entries.
const std::map<std::uint32_t, std::string> kObjectSubTags = {
    {0, "ObjectMotion"}, {1, "ObjectStatistics"}, {2, "ObjectSplitInfo"}, {3, "ObjectMergeInfo"},
    {4, "ObjectCurrentShape"}, {5, "ObjectFirstShape"}, {6, "ObjectClass"}, {7, "ObjectColorHistogram"},
    {8, "ObjectHSVHistogram"}, {9, "ObjectGlobalPosition"}, {10, "ObjectRawFeatures"}, {16, "ObjectConcurrentId"},
    {18, "ObjectCurrentPolygonShape"}, {19, "ObjectFirstPolygonShape"}, {20, "ObjectFirstPolygonShape"},
    {21, "ObjectGreyHistogram"}, {22, "ObjectMetricMotion"}, {23, "ObjectMetricSize"}, {24, "ObjectVideoSource"},
    {25, "ObjectPath"}, {26, "ObjectDetectorInfo"}, {27, "ObjectHadAlarm"}, {112, "ObjectResearch"},
    {113, "ObjectResearchGroundTruthId"},
};

const std::map<std::uint32_t, std::string> kObjectClasses = {
    {0, "Other"}, {1, "Person"}, {2, "Head"}, {3, "Car"}, {4, "Group"},
    {5, "Bike"}, {6, "Truck"}, {7, "Small Object"}, {8, "Face"}, {9, "SOD"},
};

// A std::string must not be made from a null pointer, so a lookup without a result becomes a text
// that can be compared and printed.
std::string nameOrNull(const char* name) { return name == nullptr ? "(null)" : name; }

// An id missing from the list gives the same text as a null lookup, so one comparison covers named
// and unnamed ids.
std::string expectedName(const std::map<std::uint32_t, std::string>& names, std::uint32_t id) {
    const auto found = names.find(id);
    return found == names.end() ? "(null)" : found->second;
}

TEST(StreamDumpNames, EveryIdHasItsNameOrNone) {
    const VCDStreamDumpNames& names = streamDumpNames();
    // The counter is wider than the id: a 16-bit one would wrap from 0xFFFF to 0 and the loop
    // would not end. The same holds for the 8-bit ids below.
    for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
        ASSERT_EQ(nameOrNull(names.layerTagName(static_cast<std::uint16_t>(id))), expectedName(kLayerTags, id))
            << id;
    }
    for (std::uint32_t id = 0; id <= 0xFF; ++id) {
        const auto byte = static_cast<std::uint8_t>(id);
        EXPECT_EQ(nameOrNull(names.objectSubTagName(byte)), expectedName(kObjectSubTags, id)) << id;
        EXPECT_EQ(nameOrNull(names.objectClassName(byte)), expectedName(kObjectClasses, id)) << id;
    }
}

TEST(StreamDumpNames, BuiltFull) {
    // Whatever earlier tests built is dropped first, so that build() has to fill the tables from
    // nothing.
    streamDumpNamesObject().destroy();
    ASSERT_TRUE(streamDumpNamesObject().build());
    const VCDStreamDumpNames& names = streamDumpNamesObject().get();
    EXPECT_EQ(names.layerTags.size(), kLayerTags.size());
    EXPECT_EQ(names.objectSubTags.size(), kObjectSubTags.size());
    EXPECT_EQ(names.objectClasses.size(), kObjectClasses.size());
}

// Threads that look names up while the tables are first built see them
// whole: the first builds them, the others wait.
TEST(StreamDumpNames, FirstUseFromManyThreadsAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        // The threads of the round before have been joined by now, so none of them can still read
        // the tables that go away here.
        streamDumpNamesObject().destroy();
        std::atomic<int> ready{0};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                ++ready;
                // The threads spin until all eight have arrived, so that their first lookups fall
                // as close together as possible and really compete for the build.
                while (ready.load() < kThreads) {
                }
                const VCDStreamDumpNames& names = streamDumpNames();
                // Each thread starts at another place of the tables.
                for (std::uint32_t k = 0; k < 64; ++k) {
                    // Ids run up to 299, past the last one-byte id. The 8-bit lookups take the low
                    // byte, as the casts do: 299 becomes 43, which is why the expected name is
                    // looked up under id & 0xFF.
                    const std::uint32_t id = (k * 67 + static_cast<std::uint32_t>(t) * 13) % 300;
                    if (nameOrNull(names.layerTagName(static_cast<std::uint16_t>(id))) !=
                            expectedName(kLayerTags, id) ||
                        nameOrNull(names.objectSubTagName(static_cast<std::uint8_t>(id))) !=
                            expectedName(kObjectSubTags, id & 0xFF) ||
                        nameOrNull(names.objectClassName(static_cast<std::uint8_t>(id))) !=
                            expectedName(kObjectClasses, id & 0xFF)) {
                        // Mismatches are counted and asserted after the joins, because an ASSERT
                        // inside the lambda would return from the lambda alone and let the round
                        // go on.
                        ++wrong;
                    }
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        ASSERT_EQ(wrong.load(), 0) << "round " << round;
    }
}

}  // namespace
