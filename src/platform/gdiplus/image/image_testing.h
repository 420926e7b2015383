#pragma once
// Test support for images: pixels read back as straight ARGB, and drawings
// written as PNG files for a person to look at.

#include "platform/gdiplus/image/image.h"

#include <string>

namespace plat::gdi::testing {

// 0xAARRGGBB, not premultiplied; 0 outside the image.
Gdiplus::ARGB pixelAt(const Gdiplus::Image& image, int x, int y);
// false when the file could not be written.
[[nodiscard]] bool writePng(const Gdiplus::Image& image, const std::string& path);

}  // namespace plat::gdi::testing
