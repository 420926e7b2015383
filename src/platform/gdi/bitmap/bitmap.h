#pragma once
// GDI bitmaps: HBITMAP objects over 32-bit premultiplied cairo surfaces.
// GDI drawing leaves their pixels opaque; bitmaps made from GDI+ images keep
// the image's alpha, which alpha blending reads.

#include "platform/gdi/object/object.h"
#include "platform/gdi/surface/surface.h"
#include "platform/win32/base/types.h"

struct BITMAP {
    LONG bmType;        // 0
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;  // bytes per row
    WORD bmPlanes;      // 1
    WORD bmBitsPixel;   // 32
    LPVOID bmBits;      // the pixels of a DIB section, null otherwise
};
using PBITMAP = BITMAP*;
struct HPALETTE__;
using HPALETTE = HPALETTE__*;
using LPBITMAP = BITMAP*;

// A w x h bitmap of one plane at 32 bits per pixel. bits, when given, holds
// the rows top-down as 0xAARRGGBB words (premultiplied, rows of w words);
// without it the bitmap is black (0xFF000000). Null with
// ERROR_INVALID_PARAMETER for other formats or sizes, ERROR_NOT_ENOUGH_MEMORY
// when no surface could be made.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: rows top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// A bitmap whose pixels the caller reads and writes through *bits: rows
// top-down of width 0xAARRGGBB words (premultiplied), all 0 at first. Only
// 32 bits per pixel, BI_RGB, top-down (negative height); null with
// ERROR_INVALID_PARAMETER otherwise.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
namespace plat::gdi {

class BitmapObject final : public GdiObject {
public:
    explicit BitmapObject(SurfaceRef surface, bool dib = false) : surface_(std::move(surface)), dib_(dib) {}
    DWORD type() const override { return OBJ_BITMAP; }
    int describe(int size, void* out) const override;
    cairo_surface_t* surface() const { return surface_.get(); }

private:
    SurfaceRef surface_;
    bool dib_;
};

// A bitmap handle over a surface (ARGB32); null for an empty surface or when
// memory ran out.
[[nodiscard]] HBITMAP createBitmapOver(SurfaceRef surface);
// The surface of a live bitmap, or null.
cairo_surface_t* surfaceOfBitmap(HBITMAP bitmap);

}  // namespace plat::gdi
