#pragma once
// Image files into drawing surfaces: the file kind from its first bytes,
// PNG through cairo, and our own BMP decoder (uncompressed 8-bit with a
// palette, 24- and 32-bit, 32-bit with bit fields; bottom-up and top-down).

#include "platform/gdi/surface/surface.h"
#include "platform/gdiplus/types/types.h"

#include <cstdint>
#include <span>

namespace plat::gdi {

struct DecodedImage {
    // UnknownImageFormat: not a PNG or BMP, or a BMP variant not read
    // (compressed, other bit depths, other header layouts); InvalidParameter:
    // a damaged or truncated file; OutOfMemory: larger than the surface
    // limits, or memory ran out.
    Gdiplus::Status status = Gdiplus::UnknownImageFormat;
    SurfaceRef surface;  // ARGB32 with transparency, RGB24 without
    Gdiplus::PixelFormat format = 0;
};

[[nodiscard]] DecodedImage decodeImage(std::span<const std::uint8_t> bytes);
[[nodiscard]] DecodedImage decodeBmp(std::span<const std::uint8_t> bytes);
[[nodiscard]] DecodedImage decodePng(std::span<const std::uint8_t> bytes);

}  // namespace plat::gdi
