/*
 * Feeds text set-ups and in-memory PGM masks to the two readers and compares the filled
 * SceneSetupFile, or the exact error text, with what is expected. The text has to be read first:
 * its image line sets the size against which the mask reader checks the PGM.
 */
#include "common/SceneDescription/setup_file/scene_setup_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace QXSD;

TEST(SceneSetupFile, ReadsEveryKey) {
    SceneSetupFile f;
    std::string error;
    ASSERT_TRUE(readSceneSetupFile("# comment\nimage 100 50\nvanishing-point 0.3 0.4\ncamera-height 12\n"
                                   "camera-distance -2\nopening-ratios 1.2 0.9\nrectification 0.1 0.2\n"
                                   "max-distance 150\npatch 0 vertical 0\npatch 2 horizontal 6.5  # deck\n"
                                   "rect 0 0.5 0 1 1\nrect 2 0 0 0.1 0.2\n",
                                   f, error))
        << error;
    EXPECT_EQ(f.width, 100);
    EXPECT_EQ(f.height, 50);
    const auto& p = f.params;
    EXPECT_TRUE(p.calElVanishingPntNormalizedIsValid_b);
    EXPECT_FLOAT_EQ(p.calParCamDistanceFromLocalShipBorderPlane_f32, -2);
    EXPECT_TRUE(p.calParRectificationCoeffsAreValid_b);
    EXPECT_FLOAT_EQ(p.detDistMax_f32, 150);
    // The count reaches up to the highest patch number: lines for patches 0 and 2 give 3, although
    // patch 1 has no line.
    EXPECT_EQ(p.patchCnt_ui32, 3u);
    EXPECT_EQ(p.patchOrientation[2], 1);
    EXPECT_FLOAT_EQ(p.patchOffset_f32[2], 6.5f);
    ASSERT_EQ(f.mask.size(), 5000u);
    // A patch number n is stored as bit 1 << n, so patch 2 writes 4 and patch 0 writes 1. Pixels
    // are row by row, at index y * width + x.
    EXPECT_EQ(f.mask[0], 4);            // rect 2 covers (0..9, 0..9)
    EXPECT_EQ(f.mask[49 * 100 + 99], 1);
    EXPECT_EQ(f.mask[20 * 100 + 20], 0);
    // The view points into f.mask itself, so the parameters depend on that vector staying alive
    // and not being reallocated.
    EXPECT_EQ(p.patchMaskParImgRes_imgViewUi8.data, f.mask.data());
}

TEST(SceneSetupFile, MissingLinesLeaveTheirFlagsClear) {
    SceneSetupFile f;
    std::string error;
    ASSERT_TRUE(readSceneSetupFile("image 10 10\n", f, error));
    EXPECT_FALSE(f.params.calParOpeningRatiosAreValid_b);
    EXPECT_FALSE(f.params.detDistMaxIsValid_b);
    EXPECT_EQ(f.params.patchCnt_ui32, 0u);
}

TEST(SceneSetupFile, Refusals) {
    // The numbers sit just past their limits: width 9 under the minimum of 10, patch 8 over the
    // maximum of 7. 1e999 overflows a double and is refused like a missing number. Line numbers in
    // the messages start at 1.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "no image line"},
        {"image 9 10\n", "line 1: image needs a width and a height of 10 to 32767"},
        {"image 10 10\nopening-ratios 0 1\n", "line 2: opening-ratios needs two numbers above 0"},
        {"image 10 10\ncamera-height nan\n", "line 2: camera-height needs a number above 0"},
        {"image 10 10\npatch 8 vertical 0\n", "line 2: patch needs a number 0 to 7, horizontal or vertical, and an offset"},
        {"image 10 10\nrect 0 0 0 1.5 1\n", "line 2: rect fractions lie in 0 to 1"},
        {"image 10 10\nvanishing-point 1e999 0\n", "line 2: vanishing-point needs two numbers"},
        {"image 10 10\ntilt 3\n", "line 2: unknown key \"tilt\""},
    };
    for (const auto& c : cases) {
        SceneSetupFile f;
        std::string error;
        EXPECT_FALSE(readSceneSetupFile(c.text, f, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(SceneSetupFile, PgmMask) {
    SceneSetupFile f;
    std::string error;
    ASSERT_TRUE(readSceneSetupFile("image 10 10\n", f, error));
    std::string pgm = "P5\n# made by hand\n10 10\n255\n" + std::string(100, '\3');
    ASSERT_TRUE(readSceneMaskPgm(std::vector<std::uint8_t>(pgm.begin(), pgm.end()), f, error)) << error;
    EXPECT_EQ(f.mask[55], 3);
    // The 12x10 case carries all of its 120 pixels, so the size mismatch is its one defect; the
    // cut-short case lacks a single byte of 100.
    const struct {
        std::string bytes;
        const char* error;
    } bad[] = {
        {"P2\n10 10\n255\n", "not a binary PGM file"},
        {"P5\n10 10\n65535\n", "damaged PGM header"},
        {"P5\n10\n", "damaged PGM header"},
        {"P5\n10 10\n255\n" + std::string(99, '\1'), "the PGM pixels are cut short"},
        {"P5\n12 10\n255\n" + std::string(120, '\1'), "the mask is 12x10, the parameters say 10x10"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(readSceneMaskPgm(std::vector<std::uint8_t>(b.bytes.begin(), b.bytes.end()), f, error));
        EXPECT_EQ(error, b.error);
    }
}

}  // namespace
