#pragma once
// Tag ids of the metadata stream, the sizes its readers and writers share,
// and the error bits of its decoders.

#include <cstddef>
#include <cstdint>

// Error flags of the layer and object decoders; they accumulate until reset.
enum VCDErrorFlags : std::uint32_t {
    BUFFER_LIMIT_REACHED = 0x1,  // a payload or fragment did not fit into the buffer
    CONTINUATION_ERROR = 0x2,    // a fragment did not continue the tag being joined
    INCOMPLETE_INPUT = 0x4,      // the input ended inside a fragmented element
};

// Layer tag ids (14 bits in the tag header).
inline constexpr std::uint16_t VCD_LayerInfoTag = 0;
inline constexpr std::uint16_t VCD_FrameInfoTag = 1;
inline constexpr std::uint16_t VCD_AlarmFlagsTag = 2;
inline constexpr std::uint16_t VCD_MotionMapTag = 3;
inline constexpr std::uint16_t VCD_ObjectPropTag = 4;
inline constexpr std::uint16_t VCD_EventStateTag = 5;
inline constexpr std::uint16_t VCD_TrajectoryTag = 6;
inline constexpr std::uint16_t VCD_SyncInfoTag = 7;
inline constexpr std::uint16_t VCD_TransparentDataTag = 8;
inline constexpr std::uint16_t VCD_IgnoreTag = 9;
inline constexpr std::uint16_t VCD_AlarmChangesTag = 10;
inline constexpr std::uint16_t VCD_MergeListTag = 11;
inline constexpr std::uint16_t VCD_SplitListTag = 12;
inline constexpr std::uint16_t VCD_ScreenshotTag = 13;
inline constexpr std::uint16_t VCD_PropertyHistoryTag = 14;
inline constexpr std::uint16_t VCD_ObjectExtensionTag = 15;
inline constexpr std::uint16_t VCD_SystemEventTag = 16;
inline constexpr std::uint16_t VCD_StdEvent1Tag = 17;
inline constexpr std::uint16_t VCD_StdEvent2Tag = 18;
inline constexpr std::uint16_t VCD_ObjectStateTag = 32;
inline constexpr std::uint16_t VCD_CounterTag = 38;
inline constexpr std::uint16_t VCD_ConfigInfoTag = 48;
inline constexpr std::uint16_t VCD_BlockTrackingMapTag = 49;
inline constexpr std::uint16_t VCD_AlarmEventTag = 50;
inline constexpr std::uint16_t VCD_ConfigNameTag = 51;
inline constexpr std::uint16_t VCD_BlockTrackingMapPolarTag = 52;
inline constexpr std::uint16_t VCD_CompressedBlockTrackingMapPolarTag = 53;
inline constexpr std::uint16_t VCD_FacePropTag = 54;
inline constexpr std::uint16_t VCD_CompressedMotionMapTag = 55;
inline constexpr std::uint16_t VCD_CrowdDensityTag = 56;
inline constexpr std::uint16_t VCD_CompressedCrowdDensityTag = 57;
inline constexpr std::uint16_t VCD_DomeInfoTag = 58;
inline constexpr std::uint16_t VCD_ConfigHashTag = 60;
inline constexpr std::uint16_t VCD_TextDisplayTag = 61;
inline constexpr std::uint16_t VCD_FaceObjectPropertiesTag = 62;
inline constexpr std::uint16_t VCD_DeletedObjectListTag = 63;
inline constexpr std::uint16_t VCD_DeletedFaceListTag = 64;
inline constexpr std::uint16_t VCD_FaceTrajectoryTag = 65;
inline constexpr std::uint16_t VCD_Trajectory2Tag = 66;
inline constexpr std::uint16_t VCD_AlarmEventExtTag = 67;
inline constexpr std::uint16_t VCD_XmlDataTag = 68;
inline constexpr std::uint16_t VCD_FlameDetectionInfoTag = 69;
inline constexpr std::uint16_t VCD_SmokeDetectionInfoTag = 70;
inline constexpr std::uint16_t VCD_CellValueMapTag = 71;
inline constexpr std::uint16_t VCD_CellBitMapTag = 72;
inline constexpr std::uint16_t VCD_FlameDetectionInfo2Tag = 73;
inline constexpr std::uint16_t VCD_SmokeDetectionInfo2Tag = 74;
inline constexpr std::uint16_t VCD_SyncInfo2Tag = 75;  // second id of SyncInfo, same payload
inline constexpr std::uint16_t VCD_StatusFlagsTag = 76;
inline constexpr std::uint16_t VCD_IlluminationMapTag = 77;
inline constexpr std::uint16_t VCD_Value32Tag = 78;
inline constexpr std::uint16_t VCD_DomePositionListTag = 79;
inline constexpr std::uint16_t VCD_OperatorConfigTag = 254;
inline constexpr std::uint16_t VCD_KIVConfigTag = 255;
inline constexpr std::uint16_t VCD_GOCStreamIdTag = 4097;
inline constexpr std::uint16_t VCD_AssignmentTableTag = 4098;
inline constexpr std::uint16_t VCD_ConcurrentAssignmentTableTag = 4100;

// A tag id and the name the stream dump gives it.
struct VCDTagName {
    std::uint16_t id;
    const char* name;
};

// Ids strictly ascending: each id has one name.
template <std::size_t N>
constexpr bool vcdTagNamesAscend(const VCDTagName (&names)[N]) {
    for (std::size_t i = 1; i < N; ++i)
        if (names[i - 1].id >= names[i].id) return false;
    return true;
}

// The named layer tags; the dump prints the others by id alone.
inline constexpr VCDTagName kVCDLayerTagNames[] = {
    {VCD_LayerInfoTag, "LayerInfo"},
    {VCD_FrameInfoTag, "FrameInfo"},
    {VCD_AlarmFlagsTag, "AlarmFlags"},
    {VCD_MotionMapTag, "MotionMap"},
    {VCD_ObjectPropTag, "ObjectProp"},
    {VCD_EventStateTag, "EventState"},
    {VCD_TrajectoryTag, "Trajectory"},
    {VCD_SyncInfoTag, "SyncInfo"},
    {VCD_TransparentDataTag, "TransparentData"},
    {VCD_IgnoreTag, "Ignore"},
    {VCD_AlarmChangesTag, "AlarmChanges"},
    {VCD_MergeListTag, "MergeList"},
    {VCD_SplitListTag, "SplitList"},
    {VCD_ScreenshotTag, "Screenshot"},
    {VCD_PropertyHistoryTag, "PropertyHistory"},
    {VCD_ObjectExtensionTag, "ObjectExtension"},
    {VCD_SystemEventTag, "SystemEvent"},
    {VCD_StdEvent1Tag, "StdEvent1"},
    {VCD_StdEvent2Tag, "StdEvent2"},
    {VCD_ObjectStateTag, "ObjectState"},
    {VCD_CounterTag, "Counter"},
    {VCD_ConfigInfoTag, "ConfigInfo"},
    {VCD_BlockTrackingMapTag, "BlockTrackingMap"},
    {VCD_AlarmEventTag, "AlarmEvent"},
    {VCD_ConfigNameTag, "ConfigName"},
    {VCD_BlockTrackingMapPolarTag, "BlockTrackingMapPolar"},
    {VCD_CompressedBlockTrackingMapPolarTag, "CompressedBlockTrackingMapPolar"},
    {VCD_FacePropTag, "FaceProp"},
    {VCD_CompressedMotionMapTag, "CompressedMotionMap"},
    {VCD_CrowdDensityTag, "CrowdDensity"},
    {VCD_CompressedCrowdDensityTag, "CompressedCrowdDensity"},
    {VCD_DomeInfoTag, "DomeInfo"},
    {VCD_ConfigHashTag, "ConfigHash"},
    {VCD_TextDisplayTag, "TextDisplay"},
    {VCD_FaceObjectPropertiesTag, "FaceObjectProperties"},
    {VCD_DeletedObjectListTag, "DeletedObjectList"},
    {VCD_DeletedFaceListTag, "DeletedFaceList"},
    {VCD_FaceTrajectoryTag, "FaceTrajectory"},
    {VCD_Trajectory2Tag, "Trajectory2"},
    {VCD_AlarmEventExtTag, "AlarmEventExt"},
    {VCD_XmlDataTag, "XmlData"},
    {VCD_FlameDetectionInfoTag, "FlameDetectionInfo"},
    {VCD_SmokeDetectionInfoTag, "SmokeDetectionInfo"},
    {VCD_FlameDetectionInfo2Tag, "FlameDetectionInfo2"},
    {VCD_SmokeDetectionInfo2Tag, "SmokeDetectionInfo2"},
    {VCD_OperatorConfigTag, "OperatorConfig"},
    {VCD_KIVConfigTag, "KIVConfig"},
    {VCD_GOCStreamIdTag, "GOCStreamId"},
    {VCD_AssignmentTableTag, "AssignmentTable"},
    {VCD_ConcurrentAssignmentTableTag, "ConcurrentAssignmentTable"},
};
static_assert(vcdTagNamesAscend(kVCDLayerTagNames));

// The 32-bit tag header: continuation (31), more (30), id (16-29),
// layer (12-15), fragment length (0-11).
inline constexpr std::uint32_t VCD_TAG_CONTINUATION = 0x80000000u;
inline constexpr std::uint32_t VCD_TAG_MORE = 0x40000000u;
inline constexpr std::uint32_t VCD_TAG_MAX_ID = 0x3FFF;
inline constexpr std::uint32_t VCD_TAG_MAX_LAYER = 0xF;
inline constexpr std::uint32_t VCD_TAG_MAX_LENGTH = 0xFFF;
inline constexpr std::uint32_t VCD_TAG_HEADER_SIZE = 4;

// The reassembly buffer of every reader of the stream, and the RTP header in
// front of each packet's tags.
inline constexpr std::uint32_t VCD_READER_BUFFER_SIZE = 4000;
inline constexpr std::uint32_t VCD_RTP_HEADER_SIZE = 12;
