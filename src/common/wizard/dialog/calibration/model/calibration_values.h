#pragma once
// The values of the calibration page: the calibration block's flags and
// thresholds, the lens presets, the camera's own lens data, the conversions
// of the page's boxes into the block, the vanishing point from two or three
// lines, and the hint the page's header shows.

#include <cstdint>
#include <optional>
#include <string>

#include "common/share/vcd/config/config_data_base.h"
#include "platform/gdiplus/types/types.h"

namespace calibration {

// Bits of the block's presence byte.
namespace flag {
inline constexpr std::uint8_t kElevation = 0x80;
inline constexpr std::uint8_t kDistance = 0x40;
inline constexpr std::uint8_t kFocal = 0x20;
inline constexpr std::uint8_t kDistortion = 0x10;
inline constexpr std::uint8_t kVanishingPoint = 0x08;
}  // namespace flag

inline constexpr double kFixedOne = 65536.0;
// 0.1 m in 16.16: the elevation flag is set from it on, the calibration
// counts as complete above it.
inline constexpr std::int32_t kElevationMin = 6553;
// Micrometres; the calibration counts as complete above it.
inline constexpr std::uint32_t kFocalMin = 100;
inline constexpr int kMaxLines = 3;
// Millimetres an arbitrary lens is taken with when nothing else is known.
inline constexpr double kDefaultFocal = 3.0;
// Pixels either coordinate of a vanishing point may lie from the origin.
inline constexpr double kVanishingRange = 1000000.0;

struct LensPreset {
    const char* name;
    std::uint32_t focal;  // micrometres
    std::int32_t k1, k2;  // 16.16
};
// The rows after "Arbitrary lens" (row 0) of the lens box.
inline constexpr int kPresetCount = 2;
extern const LensPreset kLensPresets[kPresetCount];

// The camera's own lens data (option 76); 0 for what the camera does not give.
struct CameraLens {
    std::uint32_t focal = 0;
    std::int32_t k1 = 0, k2 = 0;
};
CameraLens cameraLens(const ConfigDataBase& record);

// The elevation as the page holds it: signed 16.16 in the tag's bits.
std::int32_t elevationOf(const CalibrationLines& block);
// Flags 0x80, 0x40, 0x20 and 0x08, a focal length above 100 and an
// elevation above 6553.
bool isComplete(const CalibrationLines& block);
// The lens row whose preset the block holds exactly, 0 for none; 0 too
// unless the block holds both the focal and the distortion flag.
int presetRowOf(const CalibrationLines& block);

// metres x 65536 truncated toward zero, saturated to the int32 range (0 for
// NaN).
std::int32_t toFixed(double metres);
// millimetres x 1000 rounded, saturated to the uint32 range (0 for NaN).
std::uint32_t toMicrometres(double millimetres);
// A pixel position in 1/32768 units of an image side, truncated toward zero
// and saturated; 0 for a side that is not positive.
std::int32_t toVanishingUnit(double pixel, std::int32_t side);

// The value handlers' effect on the block. An elevation at or below 0 is
// refused: the block keeps 0 and the flag is cleared.
void setElevation(CalibrationLines& block, double metres);
// nullopt for an empty box.
void setDistance(CalibrationLines& block, std::optional<double> metres);
// `cameraFocal` is the camera's own focal length (0 for none). The focal
// flag follows the focal length this stores.
void setFocalLength(CalibrationLines& block, double boxMillimetres, std::uint32_t cameraFocal);
void setDistortion(CalibrationLines& block, double k1, double k2);
// Row 1 or 2 takes that preset; any other row leaves an arbitrary lens.
// True when the focal and distortion boxes may be edited afterwards.
bool applyLens(CalibrationLines& block, int row);

// Outcome of the vanishing-point computation.
enum class VanishingResult {
    placed = 0,
    tooFewLines = 1,
    notComputed = 2,  // parallel lines, or a point out of range
    lineMissing = 3,
};
struct VanishingOutcome {
    VanishingResult result;
    Gdiplus::PointF point;  // with placed
    // The header text for a failure (untranslated), else null.
    const char16_t* message;
};
// Lines given by two image points each; the mean of the meeting points of
// each line with the next one (the first after the last). Only the first
// three lines count.
VanishingOutcome vanishingPoint(const Gdiplus::PointF (*lines)[2], int count);

inline constexpr const char16_t* kLineMissingText = u"An internal error occurred on calculation.";
inline constexpr const char16_t* kParallelText =
    u"Two lines are parallel. The vanishing point cannot be calculated. Move one line.";
inline constexpr const char16_t* kOutOfRangeText = u"The vanishing point is outside the valid range. Move the lines.";

// What the header's hint depends on besides the block.
struct HintState {
    int lines = 0;
    bool vanishingPointPresent = false;
    bool focalEditable = true;
    std::uint16_t maximumDistance = 0;
};
// The step text behind the introduction (untranslated parts, in order).
// The rows that ask for the elevation and the focal length test the
// completeness thresholds, so that a value the flags accept but the
// calibration does not is asked for by name.
struct HintParts {
    const char16_t* step = nullptr;
    const char16_t* optional = nullptr;
};
HintParts hintParts(const CalibrationLines& block, const HintState& state);
// The introduction and the parts, each translated in "Task_Wizard".
std::u16string hintText(const CalibrationLines& block, const HintState& state);

inline constexpr const char16_t* kIntroText =
    u"Improve performance by adding 3D knowledge about perspective and camera placement.";
inline constexpr const char16_t* kFirstLinesText =
    u" Draw two or three vanishing lines.\nAdd lines for vanishing point calculation.";

}  // namespace calibration
