#pragma once
// The scene set-up file: the calibration, elevation and distances as the
// set-up pages collect them, the patches and their rectangles, one
// "key values" line each ('#' starts a comment). A missing calibration line
// leaves its validity flag clear. A binary 8-bit PGM file can give the patch
// mask instead of the rectangles.
//
//   image W H                     size of the patch mask (10..32767)
//   vanishing-point X Y           fractions of the width and height
//   camera-height M               metres above the water
//   camera-distance M             metres from the ship-border plane
//   opening-ratios RX RY          width and height over the focal length
//   rectification K1 K2
//   max-distance M
//   patch I horizontal|vertical OFFSET     patch I (0..7) is bit I of the mask
//   rect I X0 Y0 X1 Y1            fractions; sets bit I inside the rectangle

#include "common/SceneDescription/mob/mob_base.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QXSD {

struct SceneSetupFile {
    struct Rect {
        int patch = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    std::int32_t width = 0, height = 0;
    CMobBase::parameters params;
    std::vector<Rect> rects;
    std::vector<std::uint8_t> mask;  // width x height, built by buildMask or read from a PGM file
};

// False with "line N: reason" in error.
[[nodiscard]] bool readSceneSetupFile(const std::string& text, SceneSetupFile& out, std::string& error);
// The mask from the rectangles; points the record's mask view at it.
void buildSceneMask(SceneSetupFile& file);
// A binary PGM ("P5", maxval 255 or below) of the file's size into the mask.
[[nodiscard]] bool readSceneMaskPgm(const std::vector<std::uint8_t>& bytes, SceneSetupFile& file, std::string& error);

}  // namespace QXSD
