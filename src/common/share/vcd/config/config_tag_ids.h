#pragma once
// Ids of the configuration tags and the framing constants of the
// configuration container: u32 version word, tags (u16 id, 2- or 4-byte
// length, payload), end tag 00 00 00 00.

#include <cstdint>

namespace KIVConfigTagId {
inline constexpr std::uint16_t SettingsObjectBasedKIVFirstForm = 0;
inline constexpr std::uint16_t Tag1 = 1;
inline constexpr std::uint16_t ImageArea = 2;
inline constexpr std::uint16_t Tag3 = 3;
inline constexpr std::uint16_t Tag4 = 4;
inline constexpr std::uint16_t Tag5 = 5;
inline constexpr std::uint16_t Tag6 = 6;
inline constexpr std::uint16_t SettingsBlockBasedVMD = 8;
inline constexpr std::uint16_t Tag9 = 9;
inline constexpr std::uint16_t LoiteringSettings = 10;
inline constexpr std::uint16_t Tag11 = 11;
inline constexpr std::uint16_t Tag12 = 12;
inline constexpr std::uint16_t Tag13 = 13;
inline constexpr std::uint16_t EmbeddedConfiguration = 16;
inline constexpr std::uint16_t Script = 17;
inline constexpr std::uint16_t Tag18 = 18;
inline constexpr std::uint16_t Tag24 = 24;
inline constexpr std::uint16_t TrackingParameters = 27;
inline constexpr std::uint16_t OptionFlags = 31;
inline constexpr std::uint16_t CalibrationElements = 32;
inline constexpr std::uint16_t Tag35 = 35;
inline constexpr std::uint16_t SettingsObjectBasedKIV = 36;
inline constexpr std::uint16_t Tag37 = 37;
inline constexpr std::uint16_t Tag39 = 39;
inline constexpr std::uint16_t Tag43 = 43;
inline constexpr std::uint16_t Tag49 = 49;
inline constexpr std::uint16_t CalibrationLabel = 54;
inline constexpr std::uint16_t Tag63 = 63;
inline constexpr std::uint16_t Tag70 = 70;
inline constexpr std::uint16_t Tag72 = 72;
inline constexpr std::uint16_t FrameResolution = 75;
inline constexpr std::uint16_t Tag79 = 79;
inline constexpr std::uint16_t Tag80 = 80;
inline constexpr std::uint16_t ViewAngles = 87;
inline constexpr std::uint16_t Tag90 = 90;
inline constexpr std::uint16_t Tag0101 = 0x0101;
inline constexpr std::uint16_t Tag0110 = 0x0110;
inline constexpr std::uint16_t Tag0111 = 0x0111;
inline constexpr std::uint16_t Tag1000 = 0x1000;
inline constexpr std::uint16_t Tag1001 = 0x1001;
// Scene and detector setting tags.
inline constexpr std::uint16_t Tag19 = 19;
inline constexpr std::uint16_t LineSettings = 20;
inline constexpr std::uint16_t TrackSettings = 21;
inline constexpr std::uint16_t HSVDetectorSettings = 22;
inline constexpr std::uint16_t HSVHistogramSettings = 23;
inline constexpr std::uint16_t FlowDetector = 29;
inline constexpr std::uint16_t CrowdDensityEstimator = 33;
inline constexpr std::uint16_t CrowdDensityEstimatorSettings = 34;
inline constexpr std::uint16_t CounterSettings = 38;
inline constexpr std::uint16_t GroupSettings = 44;
inline constexpr std::uint16_t MotionDetectorSettings = 55;
inline constexpr std::uint16_t BestFaceDetector = 56;
inline constexpr std::uint16_t Tag74 = 74;
// Mask, zone and parameter-block tags.
inline constexpr std::uint16_t SettingsCrowdAnalysis = 26;
inline constexpr std::uint16_t Tag64 = 64;
inline constexpr std::uint16_t Tag65 = 65;
inline constexpr std::uint16_t Tag66 = 66;
inline constexpr std::uint16_t Tag67 = 67;
inline constexpr std::uint16_t Tag68 = 68;
inline constexpr std::uint16_t Tag69 = 69;
inline constexpr std::uint16_t Tag71 = 71;
inline constexpr std::uint16_t Tag73 = 73;
inline constexpr std::uint16_t Tag76 = 76;
inline constexpr std::uint16_t MaskingAreas = 77;
inline constexpr std::uint16_t Tag78 = 78;
inline constexpr std::uint16_t Tag81 = 81;
inline constexpr std::uint16_t Tag85 = 85;
inline constexpr std::uint16_t Tag86 = 86;
inline constexpr std::uint16_t ShipArea = 89;
inline constexpr std::uint16_t Tag93 = 93;
inline constexpr std::uint16_t Tag8102 = 0x8102;
inline constexpr std::uint16_t CalibrationLines = 0xFF10;
inline constexpr std::uint16_t RofoZones = 0xFF11;
inline constexpr std::uint16_t Tag8101 = 0x8101;
}  // namespace KIVConfigTagId

// The version word of a container that holds one detector tag for the
// task-script compiler.
inline constexpr std::uint32_t KIVConfigSingleDetectorVersion = 123;

// Tags whose id has the top four bits 1000 carry an extra word: the first
// four payload bytes, when the payload is longer than 4 bytes.
inline constexpr bool kivConfigTagHasExtraWord(std::uint16_t id, std::uint32_t length) {
    return (id & 0xF000) == 0x8000 && length > 4;
}

// A length below 0x8000 takes 2 bytes, others 4 bytes (top bit set).
inline constexpr std::uint32_t KIVConfigLongLengthFrom = 0x8000;
inline constexpr std::uint32_t kivConfigTagHeaderSize(std::uint32_t length) {
    return length < KIVConfigLongLengthFrom ? 4 : 6;
}
