#pragma once
// Drawing targets of the GDI and GDI+ layers: cairo image surfaces in
// cairo's 32-bit layout, premultiplied (ARGB32, or RGB24 for targets without
// alpha), with the conversion between straight and premultiplied ARGB and
// PNG files read and written through cairo.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace plat::gdi {

// One reference to a surface; copies add a reference.
class SurfaceRef {
public:
    SurfaceRef() = default;
    // Takes over a reference the caller holds (null, or a surface in error,
    // gives an empty reference).
    static SurfaceRef adopt(cairo_surface_t* surface);
    // Adds a reference of its own.
    static SurfaceRef share(cairo_surface_t* surface);
    SurfaceRef(const SurfaceRef& other);
    SurfaceRef(SurfaceRef&& other) noexcept;
    SurfaceRef& operator=(SurfaceRef other) noexcept;
    ~SurfaceRef();

    cairo_surface_t* get() const { return surface_; }
    explicit operator bool() const { return surface_ != nullptr; }

private:
    cairo_surface_t* surface_ = nullptr;
};

// Largest side and area of a surface this layer makes; larger requests fail.
inline constexpr int kMaxSurfaceSide = 32767;
inline constexpr std::int64_t kMaxSurfacePixels = std::int64_t{1} << 26;

// A w x h surface of transparent black (with alpha) or black (without);
// empty when the size is out of range or memory runs out.
[[nodiscard]] SurfaceRef createSurface(int width, int height, bool alpha);
// A copy of the pixels of another surface, in the same layout.
[[nodiscard]] SurfaceRef copySurface(cairo_surface_t* source);

int surfaceWidth(cairo_surface_t* surface);
int surfaceHeight(cairo_surface_t* surface);
bool surfaceHasAlpha(cairo_surface_t* surface);

// Straight ARGB 0xAARRGGBB <-> the premultiplied word as stored, each
// channel rounded to nearest. Alpha 255 round-trips exactly; alpha 0 stores
// and reads back as 0.
std::uint32_t premultiply(std::uint32_t argb);
std::uint32_t unpremultiply(std::uint32_t stored);

// One pixel as straight ARGB (alpha 0xFF on surfaces without alpha); 0 out
// of range. Writing out of range does nothing.
std::uint32_t readPixel(cairo_surface_t* surface, int x, int y);
void writePixel(cairo_surface_t* surface, int x, int y, std::uint32_t argb);

// Writes the surface as a PNG file (straight alpha) through a temporary file
// renamed into place; false when it could not be written.
[[nodiscard]] bool writePng(cairo_surface_t* surface, const std::string& path);

// Whether the bytes start with the PNG signature.
bool isPng(std::span<const std::uint8_t> bytes);

enum class PngReadResult { Ok, NotPng, Corrupt, TooLarge, OutOfMemory };
struct PngImage {
    PngReadResult result = PngReadResult::NotPng;
    SurfaceRef surface;   // ARGB32 or RGB24
    bool hasAlpha = false;  // the file carries transparency
};
// Decodes a PNG file held in memory; an image larger than the limits above
// is refused before it is decoded.
[[nodiscard]] PngImage readPng(std::span<const std::uint8_t> bytes);

}  // namespace plat::gdi
