/*
 * Implements 32-bit bitmap handles on top of cairo image surfaces. Both creation functions check
 * their arguments, allocate a surface, wrap it in a BitmapObject and register that to get the
 * handle. CreateBitmap copies the caller's pixels in, while CreateDIBSection hands out a pointer
 * to the surface's own memory. When creation fails they return null and set the last error.
 */
#include "platform/gdi/bitmap/bitmap.h"

#include "platform/win32/base/last_error.h"

#include <cairo.h>

#include <cstring>
#include <memory>
#include <new>

namespace plat::gdi {

// A null or too small buffer is left untouched and the required size is returned, the same value
// as after a successful fill.
int BitmapObject::describe(int size, void* out) const {
    constexpr int needed = static_cast<int>(sizeof(BITMAP));
    if (out == nullptr || size < needed) return needed;
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = surfaceWidth(surface_.get());
    bm.bmHeight = surfaceHeight(surface_.get());
    bm.bmWidthBytes = bm.bmWidth * 4;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = 32;
    // Only a DIB section reveals its pixel memory; other bitmaps report null here.
    bm.bmBits = dib_ ? cairo_image_surface_get_data(surface_.get()) : nullptr;
    std::memcpy(out, &bm, sizeof bm);
    return needed;
}

// Takes over the surface and sets no last error itself, so callers that need one must set it when
// null comes back.
HBITMAP createBitmapOver(SurfaceRef surface) {
    if (!surface) return nullptr;
    std::unique_ptr<BitmapObject> object(new (std::nothrow) BitmapObject(std::move(surface)));
    if (!object) return nullptr;
    return static_cast<HBITMAP>(registerObject(std::move(object)));
}

cairo_surface_t* surfaceOfBitmap(HBITMAP bitmap) {
    auto* object = objectAs<BitmapObject>(bitmap, OBJ_BITMAP);
    return object != nullptr ? object->surface() : nullptr;
}

}  // namespace plat::gdi

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    using namespace plat::gdi;
    // The product is taken in 64 bits, so two large sides cannot overflow before the comparison
    // with the pixel limit.
    if (planes != 1 || bitsPerPixel != 32 || width <= 0 || height <= 0 || width > kMaxSurfaceSide ||
        height > kMaxSurfaceSide || std::int64_t{width} * height > kMaxSurfacePixels) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SurfaceRef surface = createSurface(width, height, true);
    if (!surface) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards;
    // otherwise pending drawing or cached contents could disagree with the memory.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    const auto* source = static_cast<const std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
        // Destination rows are a stride apart, but source rows are packed with width pixels each:
        // at width 3, row 2 starts at source pixel 6.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        if (source != nullptr) {
            std::memcpy(row, source + static_cast<std::ptrdiff_t>(y) * width, static_cast<std::size_t>(width) * 4);
        } else {
            // Without source bits the bitmap starts as opaque black.
            for (int x = 0; x < width; ++x) row[x] = 0xFF000000u;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    HBITMAP bitmap = createBitmapOver(std::move(surface));
    if (bitmap == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return bitmap;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    using namespace plat::gdi;
    // Cleared before any check, so every failure leaves the caller with a null pointer.
    if (bits != nullptr) *bits = nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Only top-down sections pass: a biHeight of -100 becomes 100, while a positive one turns
    // negative and is rejected below. Widening before the negation keeps the smallest 32-bit value
    // from overflowing.
    const std::int64_t width = h.biWidth, height = -static_cast<std::int64_t>(h.biHeight);
    if (h.biPlanes != 1 || h.biBitCount != 32 || h.biCompression != BI_RGB || width <= 0 || height <= 0 ||
        width > kMaxSurfaceSide || height > kMaxSurfaceSide || width * height > kMaxSurfacePixels) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SurfaceRef surface = createSurface(static_cast<int>(width), static_cast<int>(height), true);
    if (!surface) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Taken before the move below empties the owning reference; the pixel pointer is fetched
    // through it at the end.
    cairo_surface_t* s = surface.get();
    std::unique_ptr<BitmapObject> object(new (std::nothrow) BitmapObject(std::move(surface), true));
    HBITMAP bitmap = object ? static_cast<HBITMAP>(registerObject(std::move(object))) : nullptr;
    if (bitmap == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Handed out only once registration has succeeded, so a failed call never gives away a pointer
    // into a surface that is being released.
    if (bits != nullptr) *bits = cairo_image_surface_get_data(s);
    return bitmap;
}
