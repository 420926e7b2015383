#pragma once
// GDI+ images: Image and Bitmap over a cairo surface (premultiplied, as
// cairo stores it; the API speaks straight ARGB). Files are PNG or BMP;
// images are saved as PNG.

#include "platform/gdi/bitmap/bitmap.h"
#include "platform/gdi/surface/surface.h"
#include "platform/gdiplus/types/types.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Gdiplus {

struct EncoderParameters;

class Image : public plat::gdi::LastStatus {
public:
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A PNG or BMP file ('\' or '/' separators); the caller deletes the
    // image. A missing file gives an image whose status is FileNotFound.
    static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);

    // A copy the caller deletes; null for an image without pixels.
    virtual Image* Clone() const;

    UINT GetWidth() const;
    UINT GetHeight() const;
    PixelFormat GetPixelFormat() const { return format_; }
    ImageType GetType() const { return surface_ ? ImageTypeBitmap : ImageTypeUnknown; }

    // PNG only (plat::gdi::pngEncoderClsid()); written whole or not at all.
    Status Save(const WCHAR* filename, const CLSID* encoder, const EncoderParameters* parameters = nullptr);

    // The layer's own: the surface (null when the image has no pixels).
    cairo_surface_t* surface() const { return surface_.get(); }
    bool locked() const { return lockData_ != nullptr; }

protected:
    Image() = default;
    // Takes a decoded or created surface; an empty one leaves the image
    // without pixels and keeps status as its last status.
    void adopt(plat::gdi::SurfaceRef surface, PixelFormat format, Status status);
    void loadFile(const WCHAR* filename);

    plat::gdi::SurfaceRef surface_;
    PixelFormat format_ = 0;
    // The buffer handed out by LockBits, while locked.
    struct LockState;
    LockState* lockData_ = nullptr;
};

class Bitmap : public Image {
public:
    // Transparent black (formats with alpha) or black. Formats:
    // 24bppRGB, 32bppRGB, 32bppARGB, 32bppPARGB.
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    // The layer's own: an image over a surface (a decoded file, a copy); an
    // empty surface gives an image without pixels whose status is status.
    Bitmap(plat::gdi::SurfaceRef surface, PixelFormat format, Status status = Ok);
    ~Bitmap() override;

    static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    // A 32bppRGB copy of a GDI bitmap (GDI ignores alpha, so the copy is
    // opaque); null for a handle that is no bitmap.
    static Bitmap* FromHBITMAP(HBITMAP bitmap, HPALETTE palette);

    Image* Clone() const override;
    Bitmap* Clone(const Rect& rect, PixelFormat format) const;
    Bitmap* Clone(INT x, INT y, INT width, INT height, PixelFormat format) const {
        return Clone(Rect(x, y, width, height), format);
    }

    Status GetPixel(INT x, INT y, Color* color) const;
    Status SetPixel(INT x, INT y, const Color& color);

    // Pixels of a rectangle (null: the whole image) in one of the four
    // formats above; written back by UnlockBits when locked for writing.
    // One lock at a time (WrongState otherwise).
    Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data);
    Status UnlockBits(BitmapData* data);

    // A GDI bitmap of the image composited over the background; with a
    // background of alpha 0 the pixels are copied unchanged, transparency
    // included. The caller deletes it with DeleteObject.
    Status GetHBITMAP(const Color& background, HBITMAP* bitmap);
};

}  // namespace Gdiplus

namespace plat::gdi {

// The class id that selects the PNG encoder in Image::Save.
const CLSID& pngEncoderClsid();
// The surface of an image, for the drawing code and the test host.
cairo_surface_t* surfaceOf(const Gdiplus::Image& image);
// An image decoded from bytes held in memory; the caller deletes it. Its
// status (GetLastStatus) tells why it has no pixels.
[[nodiscard]] Gdiplus::Bitmap* bitmapFromBytes(std::span<const std::uint8_t> bytes);
// Whether the format is one this layer makes bitmaps of.
bool supportedFormat(Gdiplus::PixelFormat format);

}  // namespace plat::gdi
