// Image bytes as a bitmap is loaded from them (PNG through cairo, BMP
// through our decoder), then drawn scaled into a small bitmap.
#include "platform/gdiplus/gdiplus.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<Gdiplus::Bitmap> bitmap(plat::gdi::bitmapFromBytes({data, size}));
    if (!bitmap) return 0;
    Gdiplus::Status status = bitmap->GetLastStatus();
    if ((status == Gdiplus::Ok) != (bitmap->GetWidth() > 0)) __builtin_trap();
    if (status != Gdiplus::Ok) return 0;
    Gdiplus::Bitmap target(16, 16, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&target);
    if (g.DrawImage(bitmap.get(), Gdiplus::RectF(0, 0, 16, 16)) != Gdiplus::Ok) __builtin_trap();
    Gdiplus::Color c;
    bitmap->GetPixel(static_cast<INT>(bitmap->GetWidth() - 1), static_cast<INT>(bitmap->GetHeight() - 1), &c);
    return 0;
}
