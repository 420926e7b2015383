#pragma once
// Scenes of the 3D calibration view for tests: a camera set from its angles,
// and a view drawn on a canvas both ways, with GDI+ on a bitmap and through
// the recording scene-graph host, into pictures of the same size.

#include <functional>
#include <memory>

#include "common/calib3d/scene/view.h"
#include "platform/gdiplus/gdiplus.h"

namespace testsupport {

struct CameraSetting {
    float roll = 0.0f;
    float tilt = -45.0f;
    float pan = 0.0f;
    float distance = 14.142136f;
    double focal = 200.0;
    double aspect = 1.0;
    float principalX = 88.0f;
    float principalY = 72.0f;
};
void setCamera(V3D& view, const CameraSetting& camera);

struct ScenePictures {
    std::unique_ptr<Gdiplus::Bitmap> gdiplus;
    std::unique_ptr<Gdiplus::Bitmap> builder;
    // The builder calls were balanced and the host saw no misuse.
    bool balanced = false;
};

// A fresh view of width x height on a canvas, handed to `build` to set the
// camera and add its nodes (which it may keep pointers to for the call),
// drawn once with GDI+ and once through the builder. The style gets its
// light colours when it has none.
ScenePictures drawSceneBothWays(int width, int height, const std::function<void(V3D&)>& build);
// The same with views made by `make` (a view of a derived kind, such as an
// editor), one for each back end.
ScenePictures drawViewBothWays(int width, int height, const std::function<std::unique_ptr<V3D>()>& make,
                               const std::function<void(V3D&)>& build);

}  // namespace testsupport
