/*
 * Converts lens, elevation and distance values into the fixed-point fields of a CalibrationLines
 * block and keeps the presence bits in step with them. The setters and applyLens change the block
 * in place; isComplete, presetRowOf and hintParts read value and flag together, so both have to be
 * written together. The vanishing point is computed from image points alone and touches no block.
 * Nothing is remembered between calls; the preset table is constant.
 */
#include "common/wizard/dialog/calibration/model/calibration_values.h"

#include <cmath>
#include <limits>

#include "common/editor/graphic/geometry/geometry.h"
#include "common/ui/translation/translation_catalogue.h"

namespace calibration {

// The position in this table is the lens row minus one, for presetRowOf and applyLens alike. The
// focal length 4160 is 4.16 mm, and k1 14155 is about 0.216 (14155 / 65536).
const LensPreset kLensPresets[kPresetCount] = {
    {"QLN-7702D-T8830_4.1mm_16:9", 4160, 14155, 13303},
    {"RWK-6103-G27QX", 9000, 10813, 2884},
};

namespace {

constexpr std::uint8_t kLensFlags = flag::kFocal | flag::kDistortion;

}  // namespace

CameraLens cameraLens(const ConfigDataBase& record) {
    CameraLens lens;
    if (!record.getOption(76)) return lens;
    // Each value is taken only under its own flag, so a camera may give a focal length and leave
    // k1 and k2 at 0.
    if (record.tag76.flag4) lens.focal = record.tag76.value2;
    if (record.tag76.flag5) {
        lens.k1 = record.tag76.value3;
        lens.k2 = record.tag76.value4;
    }
    return lens;
}

// A p7 with its top bit set reads as negative here and so fails the minimum test, instead of
// passing as a huge height.
std::int32_t elevationOf(const CalibrationLines& block) { return static_cast<std::int32_t>(block.p7); }

bool isComplete(const CalibrationLines& block) {
    constexpr std::uint8_t needed = flag::kElevation | flag::kDistance | flag::kFocal | flag::kVanishingPoint;
    // Both thresholds are strict while the setters accept equality: 0.1 m becomes 6553 (6553.6
    // truncated), which sets the elevation flag but does not count as complete.
    return (block.presence & needed) == needed && block.p5 > kFocalMin && elevationOf(block) > kElevationMin;
}

int presetRowOf(const CalibrationLines& block) {
    // After applyLens has chosen the arbitrary lens, the block may still hold a preset's numbers;
    // the cleared distortion flag makes this return 0 all the same.
    if ((block.presence & kLensFlags) != kLensFlags) return 0;
    for (int i = 0; i < kPresetCount; ++i) {
        const LensPreset& p = kLensPresets[i];
        if (block.p5 == p.focal && block.p4a == p.k1 && block.p4b == p.k2) return i + 1;
    }
    return 0;
}

std::int32_t toFixed(double metres) { return truncSaturated(metres * kFixedOne); }

std::uint32_t toMicrometres(double millimetres) {
    const double v = std::round(millimetres * 1000.0);
    // The negated test catches NaN as well as zero and negative input, since every comparison with
    // NaN is false.
    if (!(v > 0)) return 0;
    // Saturating first matters, because casting a double beyond the uint32 range is undefined
    // behaviour.
    if (v >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

std::int32_t toVanishingUnit(double pixel, std::int32_t side) {
    if (side <= 0) return 0;
    // The division is done in double, so half of the side gives half of fullFrame. Positions
    // outside the image are kept, negative ones included, as a vanishing point often lies there.
    return truncSaturated(pixel / side * ConfigDataBase::fullFrame);
}

void setElevation(CalibrationLines& block, double metres) {
    std::int32_t v = toFixed(metres);
    if (v < 0) v = 0;
    block.p7 = static_cast<std::uint32_t>(v);
    // A positive height below the minimum is stored without the flag: 0.05 m keeps p7 = 3276 but
    // counts as not given.
    if (v >= kElevationMin)
        block.presence |= flag::kElevation;
    else
        block.presence &= static_cast<std::uint8_t>(~flag::kElevation);
}

void setDistance(CalibrationLines& block, std::optional<double> metres) {
    if (!metres) {
        block.presence &= static_cast<std::uint8_t>(~flag::kDistance);
        block.p6 = 0;
        return;
    }
    // Any number sets the flag, 0 included; that is why an empty box has to arrive as nullopt.
    block.presence |= flag::kDistance;
    block.p6 = toFixed(*metres);
}

void setFocalLength(CalibrationLines& block, double boxMillimetres, std::uint32_t cameraFocal) {
    // The box wins if positive, then the camera's own focal length, then the default. With an
    // empty box (0) and no camera value, p5 becomes 3000 but the flag stays clear, so the default
    // does not pass as an entered value.
    const double fallback = cameraFocal != 0 ? cameraFocal / 1000.0 : kDefaultFocal;
    block.p5 = toMicrometres(boxMillimetres > 0 ? boxMillimetres : fallback);
    if ((boxMillimetres != 0 || cameraFocal != 0) && block.p5 >= kFocalMin)
        block.presence |= flag::kFocal;
    else
        block.presence &= static_cast<std::uint8_t>(~flag::kFocal);
}

void setDistortion(CalibrationLines& block, double k1, double k2) {
    block.p4a = toFixed(k1);
    block.p4b = toFixed(k2);
    // Tested after conversion, so coefficients that truncate to 0 (smaller than 1/65536) count as
    // no distortion.
    if (block.p4a != 0 || block.p4b != 0)
        block.presence |= flag::kDistortion;
    else
        block.presence &= static_cast<std::uint8_t>(~flag::kDistortion);
}

bool applyLens(CalibrationLines& block, int row) {
    if (row < 1 || row > kPresetCount) {
        // Focal length, k1 and k2 stay in the block as a starting point for editing; only the
        // distortion flag goes.
        block.presence &= static_cast<std::uint8_t>(~flag::kDistortion);
        return true;
    }
    const LensPreset& p = kLensPresets[row - 1];
    block.presence |= kLensFlags;
    block.p5 = p.focal;
    block.p4a = p.k1;
    block.p4b = p.k2;
    return false;
}

VanishingOutcome vanishingPoint(const Gdiplus::PointF (*lines)[2], int count) {
    if (count < 2) return {VanishingResult::tooFewLines, {}, nullptr};
    const int n = count < kMaxLines ? count : kMaxLines;
    double sx = 0;
    double sy = 0;
    for (int k = 0; k < n; ++k) {
        const Gdiplus::PointF* a = lines[k];
        // The modulo closes the ring: three lines give the pairs 0-1, 1-2 and 2-0. Two lines give
        // 0-1 and 1-0, the same meeting point twice, so the mean is unchanged. One pair without a
        // meeting point fails the whole computation.
        const Gdiplus::PointF* b = lines[(k + 1) % n];
        Gdiplus::PointF meet;
        if (!intersectLines(a[0], a[1], b[0], b[1], meet)) return {VanishingResult::notComputed, {}, kParallelText};
        sx += meet.X;
        sy += meet.Y;
    }
    const double x = sx / n;
    const double y = sy / n;
    // Written negated so that a NaN coordinate fails too.
    if (!(std::fabs(x) <= kVanishingRange) || !(std::fabs(y) <= kVanishingRange))
        return {VanishingResult::notComputed, {}, kOutOfRangeText};
    return {VanishingResult::placed, Gdiplus::PointF(static_cast<float>(x), static_cast<float>(y)), nullptr};
}

HintParts hintParts(const CalibrationLines& block, const HintState& state) {
    // The tests run in the order the user is led through, and the first unmet one gives the step.
    // The focal length is not asked for while its box is locked.
    if (state.lines >= 2) {
        if ((block.presence & flag::kElevation) == 0 || elevationOf(block) <= kElevationMin)
            return {u" Add elevation above water plane."};
        if ((block.presence & flag::kDistance) == 0) return {u" Add distance to ship border."};
        if (state.focalEditable && ((block.presence & flag::kFocal) == 0 || block.p5 <= kFocalMin))
            return {u" Add focal length."};
        if (!isComplete(block)) return {u" Move lines to get a vanishing point."};
        return {u" Calibration completed.",
                state.maximumDistance == 0 ? u" Optionally, set maximum detection distance." : nullptr};
    }
    if (state.lines == 1) return {kFirstLinesText};
    if (state.vanishingPointPresent) return {};
    return {u" Draw two or three vanishing lines."};
}

std::u16string hintText(const CalibrationLines& block, const HintState& state) {
    const HintParts parts = hintParts(block, state);
    std::u16string text = tr("Task_Wizard", kIntroText);
    // Each step text begins with its own space, so the parts are joined without a separator.
    if (parts.step != nullptr) text += tr("Task_Wizard", parts.step);
    if (parts.optional != nullptr) text += tr("Task_Wizard", parts.optional);
    return text;
}

}  // namespace calibration
