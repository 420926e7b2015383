#pragma once
// Screenshots of a recording host's scene: the primitives of one time drawn
// through our GDI+ layer.

#include <memory>
#include <vector>

#include "host/sg/testhost/recording_host.h"
#include "platform/gdiplus/gdiplus.h"

namespace sgtest {

// Draws the primitives over a transparent width x height bitmap, the
// output coordinates scaled by (scaleX, scaleY). Arcs take negated builder
// angles; pens thinner than a pixel draw one pixel wide. Text is not drawn:
// the drawing layer has no text yet.
std::unique_ptr<Gdiplus::Bitmap> renderPrimitives(const std::vector<Primitive>& primitives, int width, int height,
                                                  float scaleX = 1, float scaleY = 1);

// The presented scene at time t, its presented size scaled to width x
// height (unscaled when nothing gave a size).
std::unique_ptr<Gdiplus::Bitmap> renderScene(const RecordingHost& host, SG::Time64 t, int width, int height);

}  // namespace sgtest
