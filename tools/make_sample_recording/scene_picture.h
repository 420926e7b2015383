#pragma once
// The picture of the sample scene the overlay is drawn over: sky, sea, the
// ship's deck, rail and hull and the water, as plain shapes matching the
// scene's geometry.

namespace mobscene {

// Written whole (temporary file, then renamed) or not at all.
[[nodiscard]] bool writeScenePicture(const char* path);

}  // namespace mobscene
