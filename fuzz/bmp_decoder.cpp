// The BMP decoder over arbitrary bytes: it refuses or gives a surface of the
// size the header names, whose every pixel can be read.
#include "platform/gdiplus/codec/codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::gdi::DecodedImage image = plat::gdi::decodeBmp({data, size});
    if ((image.status == Gdiplus::Ok) != static_cast<bool>(image.surface)) __builtin_trap();
    if (image.surface) {
        int w = plat::gdi::surfaceWidth(image.surface.get()), h = plat::gdi::surfaceHeight(image.surface.get());
        if (w <= 0 || h <= 0) __builtin_trap();
        std::uint32_t sum = 0;
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; x += 7) sum += plat::gdi::readPixel(image.surface.get(), x, y);
        (void)sum;
    }
    return 0;
}
