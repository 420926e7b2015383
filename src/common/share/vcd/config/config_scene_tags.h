#pragma once
// Records of the scene tags (0 and 36) and the detector setting tags, and
// their payload readers and writers over BitReader/BitWriter, without any
// id check. The detectors of the world model read their settings with the
// readers here, one detector per tag payload.
//
// A reader that returns false leaves its reader and its record as they
// were (but the first form of the scene with an inverse scale of 0, below);
// a writer that returns false leaves its writer where it was (bytes behind
// the position may have changed).

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/share/vcd/config/config_payload_blocks.h"

// Tags 0 and 36: the scene.
struct SettingsObjectBasedKIV {
    std::uint16_t word0;
    std::uint16_t word1;
    std::uint16_t width;   // frame width in pixels
    std::uint16_t height;  // frame height in pixels
    std::int32_t angleA;   // binary angles
    std::int32_t angleB;
    std::uint32_t elevation;    // 16.16 fixed point
    std::uint32_t focalScaleX;  // 2^-24 units: width / (focalScaleX * 2^-24) is the horizontal scale
    std::uint32_t focalScaleY;
    std::uint8_t cameraFlags;  // bit 7: the extension ext0..ext3 is present
    std::uint32_t ext0;
    std::int32_t ext1;
    std::int32_t ext2;
    std::int32_t ext3;
    std::int32_t pairA[2];
    std::int32_t pairB[2];
    std::uint8_t maskFlags;  // bit 7: the sensitivity mask is present
    KIVConfigBlockMask sensitivityMask;
    // The inverse scales of the first form as last read (0 when none): the
    // writer of the first form writes them again while the focal scales are
    // those they give, so that a scene read and written keeps its bytes.
    std::uint32_t inverseX;
    std::uint32_t inverseY;
};

inline constexpr std::uint8_t KIVConfigCameraExtension = 0x80;
inline constexpr std::uint8_t KIVConfigMaskPresent = 0x80;

// The focal scale of a frame side from the first form's inverse scale:
// trunc(side / (inverse * 2^-16) * 2^24) in single precision, saturated to
// u32. The inverse must not be 0.
std::uint32_t focalScaleFromInverse(std::uint16_t side, std::uint32_t inverse);
// trunc(side / (focalScale * 2^-24) * 2^16) in single precision, saturated
// to u32. The focal scale must not be 0.
std::uint32_t inverseFromFocalScale(std::uint16_t side, std::uint32_t focalScale);

// Tag 0. The fixed fields, then the mask. False when a fixed field is
// missing (nothing changes) or an inverse scale is 0: then the other fixed
// fields are taken, the focal scales kept, and the mask is still read. A
// mask that reads sets bit 7 of maskFlags; one that does not leaves the
// mask and maskFlags and does not change the result.
[[nodiscard]] bool decodeKIVConfigSettingsObjectBasedKIVFirstForm(BitReader& reader, SettingsObjectBasedKIV& record);
// Fails when a focal scale is 0 or gives an inverse scale of 0; always
// writes the mask.
[[nodiscard]] bool encodeKIVConfigSettingsObjectBasedKIVFirstForm(BitWriter& writer,
                                                                  const SettingsObjectBasedKIV& record);

// The camera-parameters block of tag 36: block size, angles, elevation,
// focal scales, camera flags, the extension when flagged, then pairA and
// pairB as the block size says (31 and 39, or 47 and 55 with the
// extension); pairs the block does not hold keep their values.
[[nodiscard]] bool decodeKIVConfigCameraParameters2(BitReader& reader, SettingsObjectBasedKIV& record);
// Always the whole block: size 39, or 55 with the extension.
[[nodiscard]] bool encodeKIVConfigCameraParameters2(BitWriter& writer, const SettingsObjectBasedKIV& record);

// Tag 36. Logs "SensitivityMask failed\n" or
// "decodeKIVConfigCameraParameters2 failed\n" when that part does not read.
[[nodiscard]] bool decodeKIVConfigSettingsObjectBasedKIV(BitReader& reader, SettingsObjectBasedKIV& record);
// The mask only when bit 7 of maskFlags is set.
[[nodiscard]] bool encodeKIVConfigSettingsObjectBasedKIV(BitWriter& writer, const SettingsObjectBasedKIV& record);

// Tags 2, 20 and 21 end in three optional words, tailA, tailB and tailC:
// read when any byte follows the points (0 otherwise), written when any of
// them is non-zero.

// Tag 2: a polygon of 3 to 16 points.
struct ImageArea {
    static constexpr std::uint32_t minPoints = 3;
    static constexpr std::uint32_t maxPoints = 16;

    std::uint16_t id;
    std::uint32_t time;  // 90 kHz ticks
    std::uint8_t byteA;
    std::uint8_t byteB;
    std::uint8_t workingCount;
    std::uint8_t pointCount;
    std::int32_t workingX[32];  // the detector's copies of the points
    std::int32_t workingY[32];
    std::int32_t pointsX[maxPoints];
    std::int32_t pointsY[maxPoints];
    std::uint16_t tailA;
    std::uint16_t tailB;
    std::uint16_t tailC;
};

// Tag 20: a line of 2 to 16 points.
struct LineSettings {
    static constexpr std::uint32_t minPoints = 2;
    static constexpr std::uint32_t maxPoints = 16;

    std::uint16_t id;
    std::uint32_t time;
    std::int32_t workingX[32];
    std::int32_t workingY[32];
    std::int32_t pointsX[maxPoints];
    std::int32_t pointsY[maxPoints];
    std::uint8_t byteB;
    std::uint8_t byteA;
    std::uint8_t workingCount;
    std::uint8_t pointCount;
    std::uint16_t tailA;
    std::uint16_t tailB;
    std::uint16_t tailC;
};

// Tag 21: a route of 2 to 8 weighted points.
struct TrackSettings {
    static constexpr std::uint32_t minPoints = 2;
    static constexpr std::uint32_t maxPoints = 8;

    std::uint16_t id;
    std::uint32_t time;
    std::int32_t workingX[16];
    std::int32_t workingY[16];
    std::uint16_t workingW[16];
    std::int32_t pointsX[maxPoints];
    std::int32_t pointsY[maxPoints];
    std::uint16_t pointsW[maxPoints];
    std::uint8_t lastByte;  // 0 when the payload ends before it
    std::uint8_t byteA;
    std::uint8_t byteC;
    std::uint8_t byteB;
    std::uint8_t workingCount;
    std::uint8_t pointCount;
    std::uint16_t tailA;
    std::uint16_t tailB;
    std::uint16_t tailC;
};

// Tag 10.
struct LoiteringSettings {
    std::uint16_t id;
    std::uint32_t time;  // 90 kHz ticks
    std::uint16_t value;
};

// Tag 29; on the wire byteA, byteC, byteB, byteD follow one another.
struct FlowDetector {
    std::uint16_t id;
    std::uint16_t word8;
    std::uint8_t byteA;
    std::uint8_t byteB;
    std::uint8_t byteC;
    std::uint8_t byteD;
    std::uint16_t wordE;
    std::uint16_t word10;
    std::uint8_t byte12;
    std::uint8_t byte13;
    std::uint16_t word14;
};

// Tag 55.
struct MotionDetectorSettings {
    std::uint16_t id;
    std::uint16_t word8;
    std::uint8_t byteA;
    std::uint8_t byteB;
    std::uint16_t wordC;
    std::uint16_t wordE;
};

// Tag 38.
struct KIVConfig_CounterSettingsTag {
    std::uint16_t id;
    std::uint32_t values[5];
    std::uint8_t block[64];
};

// Tag 44.
struct GroupSettings {
    std::uint16_t id;
    std::uint32_t value;
    std::uint16_t word8;
    std::uint16_t wordC;
    std::uint16_t wordE;
};

// Tag 56; the first value is the detector id.
struct BestFaceDetector {
    std::uint16_t values[6];
};

// Tag 33.
struct CrowdDensityEstimator {
    std::uint16_t id;
    std::uint8_t bytes[4];
    std::uint32_t value;
};

// Tags 34 and 74: up to 3 areas of 3 to 16 points.
struct CrowdDensityEstimatorSettings {
    static constexpr std::uint32_t maxAreas = 3;
    static constexpr std::uint32_t minPoints = 3;
    static constexpr std::uint32_t maxPoints = 16;

    std::uint8_t areaCount;
    std::uint8_t included[maxAreas];  // 1: the area counts, 0: it is excluded
    std::uint8_t pointCount[maxAreas];
    std::uint16_t x[maxAreas][maxPoints];
    std::uint16_t y[maxAreas][maxPoints];
    bool isTag34;  // set by the decoder: the tag read was 34 (not 74)
};

// Tag 19: colour and grey histograms.
struct KIVConfigTag19 {
    std::uint16_t id;
    std::uint16_t word2;
    std::uint16_t word4;
    std::uint8_t colour[128];
    std::uint8_t grey[16];
};

// Tag 22.
struct HSVDetectorSettings {
    std::uint16_t id;
    std::uint16_t word2;
    std::uint16_t word4;
    std::uint8_t hsv[192];
};

// Tag 23: size counts its own byte; size - 1 bytes follow.
struct HSVHistogramSettings {
    std::uint8_t size;
    std::uint8_t bytes[254];
};

// Refused for a point count outside 3..16 (the writer's range too).
[[nodiscard]] bool decodeKIVConfigRegionDetectorSettings(BitReader& reader, ImageArea& record);
[[nodiscard]] bool encodeKIVConfigRegionDetectorSettings(BitWriter& writer, const ImageArea& record);
// Refused for a point count outside 2..16.
[[nodiscard]] bool decodeKIVConfigLineSettings(BitReader& reader, LineSettings& record);
[[nodiscard]] bool encodeKIVConfigLineSettings(BitWriter& writer, const LineSettings& record);
// Refused for a point count outside 2..8.
[[nodiscard]] bool decodeKIVConfigTrackSettings(BitReader& reader, TrackSettings& record);
[[nodiscard]] bool encodeKIVConfigTrackSettings(BitWriter& writer, const TrackSettings& record);
// A payload of exactly 6 bytes holds whole seconds (the time saturates at
// the largest u32), any other u32 ticks; the writer always writes ticks.
[[nodiscard]] bool decodeKIVConfigLoiteringSettings(BitReader& reader, LoiteringSettings& record);
[[nodiscard]] bool encodeKIVConfigLoiteringSettings(BitWriter& writer, const LoiteringSettings& record);
[[nodiscard]] bool decodeKIVConfigFlowDetectorSettings(BitReader& reader, FlowDetector& record);
[[nodiscard]] bool encodeKIVConfigFlowDetectorSettings(BitWriter& writer, const FlowDetector& record);
[[nodiscard]] bool decodeKIVConfigMotionDetectorSettings(BitReader& reader, MotionDetectorSettings& record);
[[nodiscard]] bool encodeKIVConfigMotionDetectorSettings(BitWriter& writer, const MotionDetectorSettings& record);
[[nodiscard]] bool decodeKIVConfigCounterSettings(BitReader& reader, KIVConfig_CounterSettingsTag& record);
[[nodiscard]] bool encodeKIVConfigCounterSettings(BitWriter& writer, const KIVConfig_CounterSettingsTag& record);
[[nodiscard]] bool decodeKIVConfigGroupSettings(BitReader& reader, GroupSettings& record);
[[nodiscard]] bool encodeKIVConfigGroupSettings(BitWriter& writer, const GroupSettings& record);
[[nodiscard]] bool decodeKIVConfigBestFaceDetectorSettings(BitReader& reader, BestFaceDetector& record);
[[nodiscard]] bool encodeKIVConfigBestFaceDetectorSettings(BitWriter& writer, const BestFaceDetector& record);
[[nodiscard]] bool decodeKIVConfigCrowdDensityEstimator(BitReader& reader, CrowdDensityEstimator& record);
[[nodiscard]] bool encodeKIVConfigCrowdDensityEstimator(BitWriter& writer, const CrowdDensityEstimator& record);
// Refused for 4 or more areas or an area of more than 16 points; isTag34 is
// left as it is.
[[nodiscard]] bool decodeKIVConfigCrowdDensityEstimatorSettings(BitReader& reader,
                                                                CrowdDensityEstimatorSettings& record);
// Fails for more than 3 areas or an area outside 3..16 points.
[[nodiscard]] bool encodeKIVConfigCrowdDensityEstimatorSettings(BitWriter& writer,
                                                                const CrowdDensityEstimatorSettings& record);
// The histograms Huffman-coded as the metadata stream's object histograms.
[[nodiscard]] bool decodeKIVConfigColorDetectorSettings(BitReader& reader, KIVConfigTag19& record);
[[nodiscard]] bool encodeKIVConfigColorDetectorSettings(BitWriter& writer, const KIVConfigTag19& record);
[[nodiscard]] bool decodeKIVConfigHSVDetectorSettings(BitReader& reader, HSVDetectorSettings& record);
[[nodiscard]] bool encodeKIVConfigHSVDetectorSettings(BitWriter& writer, const HSVDetectorSettings& record);
// Refused for size 0, which would count less than its own byte.
[[nodiscard]] bool decodeKIVConfigHSVHistogramSettings(BitReader& reader, HSVHistogramSettings& record);
[[nodiscard]] bool encodeKIVConfigHSVHistogramSettings(BitWriter& writer, const HSVHistogramSettings& record);
