// The calibration page's values: completeness, the box conversions and their
// flags, the lens presets, the vanishing point and the header hint.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/wizard/dialog/calibration/model/calibration_values.h"

namespace {

using namespace calibration;
using Gdiplus::PointF;

// Checks the free functions that turn the calibration page's box entries into fields and presence
// flags of a CalibrationLines block, and those that judge or describe such a block. Nearly every
// test is a table: a block is built, one function runs on it, and the stored integer and the flags
// are compared with the row. Lengths in metres are held as value times 65536 and the focal length
// as millimetres times 1000, so the expected numbers sit right at the truncation and threshold
// edges. No state passes from one test to another.
constexpr std::uint8_t kAll = flag::kElevation | flag::kDistance | flag::kFocal | flag::kVanishingPoint;

// Value initialisation zeroes the fields not named here, so a test sees changes to the distortion,
// the distance or the vanishing point against a known zero.
CalibrationLines block(std::uint8_t presence, std::int32_t elevation, std::uint32_t focal) {
    CalibrationLines b{};
    b.presence = presence;
    // The field is unsigned but carries a signed number: -65536 goes in as 0xFFFF0000 and has to
    // be read back as signed. Compared as unsigned it would pass for a huge elevation, which the
    // negative row of the completeness table excludes.
    b.p7 = static_cast<std::uint32_t>(elevation);
    b.p5 = focal;
    return b;
}

// The flags alone do not make a block complete. The elevation must reach 6554, the first integer
// above 0.1 * 65536 = 6553.6, and the focal length must exceed 100. The distortion flag is
// optional and does no harm.
TEST(CalibrationComplete, NeedsFourFlagsAndBothThresholds) {
    struct Case {
        std::uint8_t presence;
        std::int32_t elevation;
        std::uint32_t focal;
        bool complete;
    } cases[] = {
        {kAll, 6554, 4160, true},
        {kAll, 6553, 4160, false},
        {kAll, 6554, 101, true},
        {kAll, 6554, 100, false},
        {kAll, -65536, 4160, false},  // a negative elevation is no elevation
        {kAll & ~flag::kElevation, 65536, 4160, false},
        {kAll & ~flag::kDistance, 65536, 4160, false},
        {kAll & ~flag::kFocal, 65536, 4160, false},
        {kAll & ~flag::kVanishingPoint, 65536, 4160, false},
        {kAll | flag::kDistortion, 65536, 4160, true},
    };
    for (const Case& c : cases) {
        // The presence is converted to int because a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(testing::Message() << std::hex << int{c.presence} << std::dec << " " << c.elevation << " " << c.focal);
        EXPECT_EQ(isComplete(block(c.presence, c.elevation, c.focal)), c.complete);
    }
}

// The metres are multiplied by 65536 and truncated, and the flag is decided on the resulting
// integer: 0.09 gives 5898 and no flag, 0.1 gives 6553 and the flag. That is one below what
// completeness asks for, so a block can carry the elevation flag and still be incomplete.
TEST(CalibrationBoxes, ElevationSetsItsFlagFromStoredValue) {
    struct Case {
        double metres;
        std::int32_t stored;
        bool flagged;
    } cases[] = {
        {0.09, 5898, false},
        {0.1, 6553, true},
        {0.1f, 6553, true},  // the value box hands over a float
        {2.5, 163840, true},
        {0, 0, false},
        {-3, 0, false},  // refused
        {1e9, std::numeric_limits<std::int32_t>::max(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        // The old elevation of 123456 shows that a zero or refused entry overwrites the field with
        // 0 instead of leaving it, and the distance flag shows that the other bits survive.
        CalibrationLines b = block(flag::kDistance, 123456, 0);
        setElevation(b, c.metres);
        EXPECT_EQ(elevationOf(b), c.stored);
        EXPECT_EQ((b.presence & flag::kElevation) != 0, c.flagged);
        EXPECT_EQ(b.presence & flag::kDistance, flag::kDistance);
    }
}

// One block goes through all the steps, so each expectation also depends on the calls before it:
// the distance has to be cleared again before the distortion flag can be expected to stand alone.
TEST(CalibrationBoxes, DistanceDistortionAndSaturation) {
    CalibrationLines b{};
    setDistance(b, 1.25);
    EXPECT_EQ(b.p6, 81920);
    EXPECT_EQ(b.presence, flag::kDistance);
    // Unlike the elevation, a negative distance is accepted, and beyond the 32-bit range it stops
    // at the limit instead of wrapping.
    setDistance(b, -1e12);
    EXPECT_EQ(b.p6, std::numeric_limits<std::int32_t>::min());
    // An empty optional means no distance given: value and flag both go.
    setDistance(b, std::nullopt);
    EXPECT_EQ(b.p6, 0);
    EXPECT_EQ(b.presence, 0);

    // 0.21599 * 65536 = 14155.1, stored as 14155. One nonzero coefficient, of either sign, is
    // enough for the flag; it takes two zeros to clear it.
    setDistortion(b, 0.21599, 0);
    EXPECT_EQ(b.p4a, 14155);
    EXPECT_EQ(b.p4b, 0);
    EXPECT_EQ(b.presence, flag::kDistortion);
    setDistortion(b, 0, -0.5);
    EXPECT_EQ(b.p4a, 0);
    EXPECT_EQ(b.p4b, -32768);
    EXPECT_EQ(b.presence, flag::kDistortion);
    setDistortion(b, 0, 0);
    EXPECT_EQ(b.presence, 0);
    // 40000 * 65536 exceeds the signed 32-bit range and saturates. NaN becomes 0, since converting
    // it straight to an integer would be undefined behaviour.
    setDistortion(b, 40000, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(b.p4a, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(b.p4b, 0);
}

// A box value of 0 means not given: the camera's own focal length is taken if there is one,
// otherwise 3000 is stored without the flag. The flag needs at least 100, while completeness needs
// more than 100. The 4.16f row guards the rounding: as a double it is about 4.1599998, and
// truncating 4159.9998 would give 4159.
TEST(CalibrationBoxes, FocalFlagFollowsTheNewValue) {
    struct Case {
        std::uint32_t before;  // focal length stored before the change
        double box;
        std::uint32_t camera;
        std::uint32_t stored;
        bool flagged;
    } cases[] = {
        {0, 4, 0, 4000, true},  // decided on the new value, not the old 0
        {4000, 0.05, 0, 50, false},
        {4000, 0.1, 0, 100, true},
        {4000, 0, 0, 3000, false},  // the default, not given
        {0, 0, 4160, 4160, true},  // the camera's own lens
        {0, 2.8, 4160, 2800, true},
        {0, 4.16f, 0, 4160, true},
        {0, 1e10, 0, std::numeric_limits<std::uint32_t>::max(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.box << " " << c.camera);
        // The flag starts out matching the old value, so a decision taken on that old value shows
        // up: the first row would stay unflagged and the second would keep its flag.
        CalibrationLines b = block(c.before >= 100 ? flag::kFocal : 0, 0, c.before);
        setFocalLength(b, c.box, c.camera);
        EXPECT_EQ(b.p5, c.stored);
        EXPECT_EQ((b.presence & flag::kFocal) != 0, c.flagged);
    }
}

// applyLens returns whether the boxes are free for editing: false for a preset, true for an
// arbitrary lens. Rows count from 1, so row 1 is kLensPresets[0].
TEST(CalibrationLens, PresetsAreTakenAndRecognised) {
    struct Preset {
        int row;
        std::uint32_t focal;
        std::int32_t k1, k2;
    } presets[] = {{1, 4160, 14155, 13303}, {2, 9000, 10813, 2884}};
    for (const Preset& p : presets) {
        SCOPED_TRACE(p.row);
        CalibrationLines b = block(flag::kElevation, 65536, 0);
        EXPECT_FALSE(applyLens(b, p.row));
        EXPECT_EQ(b.p5, p.focal);
        EXPECT_EQ(b.p4a, p.k1);
        EXPECT_EQ(b.p4b, p.k2);
        // Elevation was set beforehand and must remain; the preset adds the focal length and
        // distortion flags to it.
        EXPECT_EQ(b.presence, flag::kElevation | flag::kFocal | flag::kDistortion);
        EXPECT_EQ(presetRowOf(b), p.row);
        // Row 0 unlocks both boxes and drops the distortion flag only.
        EXPECT_TRUE(applyLens(b, 0));
        EXPECT_EQ(b.presence, flag::kElevation | flag::kFocal);
        EXPECT_EQ(b.p5, p.focal);
        EXPECT_EQ(presetRowOf(b), 0);
    }
    EXPECT_STREQ(kLensPresets[0].name, "QLN-7702D-T8830_4.1mm_16:9");
    EXPECT_STREQ(kLensPresets[1].name, "RWK-6103-G27QX");

    CalibrationLines b{};
    (void)applyLens(b, 2);
    // One unit off the preset's 2884 is enough to lose the match, so recognition is by exact
    // value.
    b.p4b = 2885;
    EXPECT_EQ(presetRowOf(b), 0);
    EXPECT_TRUE(applyLens(b, 3));  // no such row: an arbitrary lens
}

// The tag's fields count for nothing until option 76 is on: the same filled record gives a focal
// length of 0 before setOption and 4160 after it.
TEST(CalibrationLens, CameraLensNeedsOption76AndItsFlags) {
    ConfigDataBase record;
    record.tag76.flag4 = true;
    record.tag76.value2 = 4160;
    record.tag76.flag5 = true;
    record.tag76.value3 = 7;
    record.tag76.value4 = -9;
    EXPECT_EQ(cameraLens(record).focal, 0u);
    record.setOption(76, true);
    const CameraLens lens = cameraLens(record);
    EXPECT_EQ(lens.focal, 4160u);
    EXPECT_EQ(lens.k1, 7);
    EXPECT_EQ(lens.k2, -9);
    // The option stays on and the values stay in the record; with both flags down the lens still
    // reads as zeros.
    record.tag76.flag4 = false;
    record.tag76.flag5 = false;
    const CameraLens none = cameraLens(record);
    EXPECT_EQ(none.focal, 0u);
    EXPECT_EQ(none.k1, 0);
    EXPECT_EQ(none.k2, 0);
}

// Each pair of lines is intersected and the meeting points are averaged. The triangle meets at
// (90, 0), (0, 90) and (0, 0), which gives (30, 30). The lines are extended past their end points:
// the third line through (50, 50) is drawn only from y = 0 to 10. One parallel pair spoils the
// whole result, even when the other two pairs meet.
TEST(CalibrationVanishingPoint, MeanOfTheMeetingPoints) {
    struct Case {
        const char* what;
        std::vector<std::vector<PointF>> lines;
        VanishingResult result;
        PointF point;
        const char16_t* message;
    } cases[] = {
        {"cross", {{{0, 0}, {100, 100}}, {{0, 100}, {100, 0}}}, VanishingResult::placed, {50, 50}, nullptr},
        {"three through one point",
         {{{0, 0}, {100, 100}}, {{0, 100}, {100, 0}}, {{50, 0}, {50, 10}}},
         VanishingResult::placed,
         {50, 50},
         nullptr},
        {"triangle",
         {{{0, 0}, {90, 0}}, {{90, 0}, {0, 90}}, {{0, 90}, {0, 0}}},
         VanishingResult::placed,
         {30, 30},
         nullptr},
        {"far but in range", {{{0, 0}, {1, 0}}, {{0, 1}, {1000, 0}}}, VanishingResult::placed, {1000, 0}, nullptr},
        {"parallel", {{{0, 0}, {100, 0}}, {{0, 50}, {100, 50}}}, VanishingResult::notComputed, {}, kParallelText},
        {"parallel pair among three",
         {{{0, 0}, {100, 100}}, {{0, 0}, {100, 0}}, {{0, 50}, {100, 50}}},
         VanishingResult::notComputed,
         {},
         kParallelText},
        {"out of range", {{{0, 0}, {1, 0}}, {{0, 1}, {2000001, 0}}}, VanishingResult::notComputed, {}, kOutOfRangeText},
        {"one line", {{{0, 0}, {1, 0}}}, VanishingResult::tooFewLines, {}, nullptr},
        {"none", {}, VanishingResult::tooFewLines, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // There is room for three lines of two points, so a table row must not hold more; the
        // count passed on keeps unused entries out of the result.
        PointF lines[3][2];
        for (std::size_t i = 0; i < c.lines.size(); ++i) lines[i][0] = c.lines[i][0], lines[i][1] = c.lines[i][1];
        const VanishingOutcome out = vanishingPoint(lines, static_cast<int>(c.lines.size()));
        EXPECT_EQ(out.result, c.result);
        if (c.message == nullptr) {
            EXPECT_EQ(out.message, nullptr);
        } else {
            // This has to stop the test, because the next line builds a string from the pointer.
            // Strings are compared since comparing the pointers would compare addresses.
            ASSERT_NE(out.message, nullptr);
            EXPECT_EQ(std::u16string(out.message), std::u16string(c.message));
        }
        if (c.result == VanishingResult::placed) {
            EXPECT_NEAR(out.point.X, c.point.X, 1e-3);
            EXPECT_NEAR(out.point.Y, c.point.Y, 1e-3);
        }
    }
}

// A full side is 32768 units: 50 * 32768 / 704 = 2327.3, stored as 2327. Truncation is towards
// zero, so -56888.9 becomes -56888. A point outside the picture is legal, a huge one saturates,
// and a side of 0 gives 0 instead of a division by zero.
TEST(CalibrationVanishingPoint, StoredInUnitsOfEachSide) {
    struct Case {
        double pixel;
        std::int32_t side;
        std::int32_t unit;
    } cases[] = {
        {50, 704, 2327}, {50, 576, 2844}, {352, 704, 16384}, {-1000, 576, -56888},
        {-0.5, 704, -23},  {5e9, 704, std::numeric_limits<std::int32_t>::max()}, {50, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixel << " / " << c.side);
        EXPECT_EQ(toVanishingUnit(c.pixel, c.side), c.unit);
    }
}

// The number of lines is looked at first, so even a complete block gets the drawing hints with
// fewer than two. After that come elevation, distance and focal length, each asked for until it is
// good enough for completeness. With the focal box locked that step is skipped, and a block that
// is still incomplete ends at the advice to move the lines.
TEST(CalibrationHint, FirstRowThatHoldsGivesTheStep) {
    // 6554 is the smallest elevation that counts as complete, so the rows that lower one value or
    // drop one flag differ from this block in a single respect.
    const CalibrationLines complete = block(kAll, 6554, 4160);
    struct Case {
        const char* what;
        CalibrationLines block;
        HintState state;
        std::u16string step;
    } cases[] = {
        {"two lines, no elevation", block(kAll & ~flag::kElevation, 0, 4160), {2, true, true, 0},
         u" Add elevation above water plane."},
        {"elevation flagged at 0.1 m but below completeness", block(kAll, 6553, 4160), {2, true, true, 0},
         u" Add elevation above water plane."},
        {"no distance", block(kAll & ~flag::kDistance, 6554, 4160), {3, true, true, 0},
         u" Add distance to ship border."},
        {"no focal length", block(kAll & ~flag::kFocal, 6554, 4160), {2, true, true, 0}, u" Add focal length."},
        {"focal length at the threshold", block(kAll, 6554, 100), {2, true, true, 0}, u" Add focal length."},
        {"preset focal, locked box", block(kAll & ~flag::kFocal, 6554, 4160), {2, true, false, 0},
         u" Move lines to get a vanishing point."},
        {"no vanishing point", block(kAll & ~flag::kVanishingPoint, 6554, 4160), {2, false, true, 0},
         u" Move lines to get a vanishing point."},
        {"complete", complete, {2, true, true, 0},
         u" Calibration completed. Optionally, set maximum detection distance."},
        {"complete with distance", complete, {3, true, true, 150}, u" Calibration completed."},
        {"one line", complete, {1, true, true, 0}, kFirstLinesText},
        {"no line, a point", complete, {0, true, true, 0}, u""},
        {"no line", complete, {0, false, true, 0}, u" Draw two or three vanishing lines."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hintText(c.block, c.state), std::u16string(kIntroText) + c.step);
    }
}

}  // namespace
