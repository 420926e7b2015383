/*
 * Holds images as cairo surfaces with 32-bit pixels and moves them between files, GDI bitmaps and
 * caller buffers. Loading, decoding and creating hand their result to adopt, and a null surface
 * marks an image that failed, which the pixel methods test before they work. LockBits gives out a
 * converted copy of an area, and UnlockBits stores it back if writing was requested. Until then
 * the surface may lag behind that copy, so GetPixel, SetPixel, Save and GetHBITMAP return
 * WrongState. Code that touches pixel rows directly flushes the surface first and marks it dirty
 * after writing.
 */
#include "platform/gdiplus/image/image.h"

#include "platform/gdiplus/codec/codec.h"
#include "platform/gdiplus/image/image_testing.h"
#include "platform/win32/base/text_conversion.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace plat::gdi {

namespace {

constexpr CLSID kPngEncoder = {0x6E776770, 0x6E70, 0x0001, {0x67, 0x75, 0x6E, 0x77, 0x61, 0x6C, 0x65, 0x01}};
// Files larger than this are not read.
constexpr long kMaxFileBytes = 256L << 20;

// Turns backslashes into slashes so that Windows-style paths open through fopen. Replacing single
// bytes after the conversion cannot split a character, because the bytes of a multi-byte UTF-8
// sequence are all 0x80 or above. The filename must not be null; callers check that.
std::string pathOf(const WCHAR* filename) {
    std::string path = plat::utf16ToUtf8(filename);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

// The stride counts bytes, so the offset is added before the cast to pixels. Neither y nor the
// surface is checked here.
std::uint32_t* rowOf(cairo_surface_t* surface, int y) {
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                            static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface));
}

}  // namespace

// The one encoder id that Image::Save accepts, compared by value.
const CLSID& pngEncoderClsid() { return kPngEncoder; }

cairo_surface_t* surfaceOf(const Gdiplus::Image& image) { return image.surface(); }

bool supportedFormat(Gdiplus::PixelFormat format) {
    return format == Gdiplus::PixelFormat24bppRGB || format == Gdiplus::PixelFormat32bppRGB ||
           format == Gdiplus::PixelFormat32bppARGB || format == Gdiplus::PixelFormat32bppPARGB;
}

// A failed decode still returns a Bitmap, which carries the status and has no surface; null means
// only that the object could not be allocated. The caller deletes it.
Gdiplus::Bitmap* bitmapFromBytes(std::span<const std::uint8_t> bytes) {
    DecodedImage decoded = decodeImage(bytes);
    return new (std::nothrow) Gdiplus::Bitmap(decoded.surface, decoded.format, decoded.status);
}

}  // namespace plat::gdi

namespace Gdiplus {

using plat::gdi::SurfaceRef;

// What UnlockBits needs to undo a lock. scan0 points either into buffer or at the caller's own
// memory, in which case buffer stays empty and that memory must live until the unlock.
struct Image::LockState {
    Rect rect;
    UINT flags = 0;
    PixelFormat format = 0;
    std::vector<std::uint8_t> buffer;
    BitmapData* data = nullptr;
    void* scan0 = nullptr;
    INT stride = 0;
};

// A lock still open here is dropped without writing its pixels back. The destructor has to stay
// where LockState is a complete type.
Image::~Image() { delete lockData_; }

// Takes the surface if there is one and then ignores status. Without one the format becomes 0 and
// the status is recorded, with Ok turned into OutOfMemory so that an image without pixels never
// reports success.
void Image::adopt(SurfaceRef surface, PixelFormat format, Status status) {
    surface_ = std::move(surface);
    format_ = surface_ ? format : 0;
    if (!surface_) keep(status == Ok ? OutOfMemory : status);
}

void Image::loadFile(const WCHAR* filename) {
    if (filename == nullptr) {
        keep(InvalidParameter);
        return;
    }
    std::string path = plat::gdi::pathOf(filename);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        keep(FileNotFound);
        return;
    }
    std::vector<std::uint8_t> bytes;
    // The size comes from seeking to the end; a failure in any of these steps leaves ok false,
    // skips the reading and ends in Win32Error below.
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    // The limit is 268435456 bytes, and a file of exactly that size is still read. The check
    // precedes the allocation, so an oversized file costs no memory.
    if (ok && size > plat::gdi::kMaxFileBytes) {
        std::fclose(file);
        keep(OutOfMemory);
        return;
    }
    // Caught here so that the file is closed and the failure becomes a status instead of an
    // exception.
    try {
        if (ok) bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        keep(OutOfMemory);
        return;
    }
    // A short read counts as a failure. An empty file passes, since 0 bytes read equals 0 wanted,
    // and it is left to the decoder to judge.
    ok = ok && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!ok) {
        keep(Win32Error);
        return;
    }
    plat::gdi::DecodedImage decoded = plat::gdi::decodeImage(bytes);
    adopt(decoded.surface, decoded.format, decoded.status);
}

// The flag is ignored. A file that fails to load still gives an object, so callers look at its
// last status and not just for null. The caller deletes it.
Image* Image::FromFile(const WCHAR* filename, BOOL) { return new (std::nothrow) Bitmap(filename); }

// Copies the pixels, so the two images are independent. An open lock is not carried over, and
// edits still in its buffer are missing from the copy.
Image* Image::Clone() const {
    if (!surface_) {
        keep(InvalidParameter);
        return nullptr;
    }
    SurfaceRef copy = plat::gdi::copySurface(surface_.get());
    if (!copy) {
        keep(OutOfMemory);
        return nullptr;
    }
    return new (std::nothrow) Bitmap(copy, format_);
}

UINT Image::GetWidth() const { return static_cast<UINT>(plat::gdi::surfaceWidth(surface_.get())); }
UINT Image::GetHeight() const { return static_cast<UINT>(plat::gdi::surfaceHeight(surface_.get())); }

Status Image::Save(const WCHAR* filename, const CLSID* encoder, const EncoderParameters*) {
    if (filename == nullptr || encoder == nullptr || !surface_) return keep(InvalidParameter);
    if (!(*encoder == plat::gdi::pngEncoderClsid())) return keep(InvalidParameter);
    // Edits in a lock buffer have not reached the surface yet, so a file written now could miss
    // them.
    if (locked()) return keep(WrongState);
    if (!plat::gdi::writePng(surface_.get(), plat::gdi::pathOf(filename))) return keep(Win32Error);
    return Ok;
}

// ---- Bitmap --------------------------------------------------------------------

Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
    if (width <= 0 || height <= 0 || !plat::gdi::supportedFormat(format)) {
        keep(InvalidParameter);
        return;
    }
    // Only the alpha choice shapes the surface: a 24bpp image is stored in 32-bit pixels like
    // 32bppRGB, and its format is merely remembered.
    bool alpha = format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB;
    adopt(plat::gdi::createSurface(width, height, alpha), format, OutOfMemory);
}

Bitmap::Bitmap(const WCHAR* filename, BOOL) { loadFile(filename); }

Bitmap::Bitmap(SurfaceRef surface, PixelFormat format, Status status) { adopt(std::move(surface), format, status); }

Bitmap::~Bitmap() = default;

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL) { return new (std::nothrow) Bitmap(filename); }

// Copies the pixels, so later drawing on the GDI bitmap does not show in the result. With no
// surface behind the handle, or no memory for the copy, it returns null, as there is no object to
// hold a status.
Bitmap* Bitmap::FromHBITMAP(HBITMAP handle, HPALETTE) {
    cairo_surface_t* source = plat::gdi::surfaceOfBitmap(handle);
    if (source == nullptr) return nullptr;
    int width = plat::gdi::surfaceWidth(source), height = plat::gdi::surfaceHeight(source);
    SurfaceRef copy = plat::gdi::createSurface(width, height, false);
    if (!copy) return nullptr;
    cairo_surface_flush(source);
    cairo_surface_flush(copy.get());
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* in = plat::gdi::rowOf(source, y);
        std::uint32_t* out = plat::gdi::rowOf(copy.get(), y);
        // The result is opaque, so the top byte is forced whatever the source holds: 0x00123456
        // becomes 0xFF123456.
        for (int x = 0; x < width; ++x) out[x] = in[x] | 0xFF000000u;
    }
    cairo_surface_mark_dirty(copy.get());
    return new (std::nothrow) Bitmap(copy, PixelFormat32bppRGB);
}

Image* Bitmap::Clone() const { return Image::Clone(); }

Bitmap* Bitmap::Clone(const Rect& rect, PixelFormat format) const {
    // The rectangle must lie wholly inside the image; it is not trimmed. Comparing X with width -
    // Width avoids the overflow that X + Width could have: in an image 100 wide, a width of 30
    // allows X up to 70.
    if (!surface_ || !plat::gdi::supportedFormat(format) || rect.Width <= 0 || rect.Height <= 0 || rect.X < 0 ||
        rect.Y < 0 || rect.X > static_cast<INT>(GetWidth()) - rect.Width ||
        rect.Y > static_cast<INT>(GetHeight()) - rect.Height) {
        keep(InvalidParameter);
        return nullptr;
    }
    auto* copy = new (std::nothrow) Bitmap(rect.Width, rect.Height, format);
    // The constructor reports a failed surface through its status and not by a null pointer, so
    // both cases are tested; deleting null does nothing.
    if (copy == nullptr || !copy->surface_) {
        delete copy;
        keep(OutOfMemory);
        return nullptr;
    }
    for (INT y = 0; y < rect.Height; ++y) {
        for (INT x = 0; x < rect.Width; ++x) {
            // Going through the value that GetPixel and SetPixel also use lets source and copy
            // differ in whether they store alpha.
            plat::gdi::writePixel(copy->surface_.get(), x, y,
                                  plat::gdi::readPixel(surface_.get(), rect.X + x, rect.Y + y));
        }
    }
    return copy;
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
    // Bad arguments are reported ahead of an open lock, so InvalidParameter wins over WrongState.
    if (color == nullptr || !surface_ || x < 0 || y < 0 || x >= static_cast<INT>(GetWidth()) ||
        y >= static_cast<INT>(GetHeight())) {
        return keep(InvalidParameter);
    }
    if (locked()) return keep(WrongState);
    color->SetValue(plat::gdi::readPixel(surface_.get(), x, y));
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
    if (!surface_ || x < 0 || y < 0 || x >= static_cast<INT>(GetWidth()) || y >= static_cast<INT>(GetHeight())) {
        return keep(InvalidParameter);
    }
    if (locked()) return keep(WrongState);
    plat::gdi::writePixel(surface_.get(), x, y, color.GetValue());
    return Ok;
}

namespace {

// One stored pixel (premultiplied; surface without alpha: opaque) in a
// lock format, and back.
void toLockFormat(std::uint32_t stored, bool surfaceAlpha, PixelFormat format, std::uint8_t* out) {
    std::uint32_t straight = surfaceAlpha ? plat::gdi::unpremultiply(stored) : (stored | 0xFF000000u);
    std::uint32_t value;
    switch (format) {
    case PixelFormat32bppPARGB: value = surfaceAlpha ? stored : (stored | 0xFF000000u); break;
    case PixelFormat32bppRGB: value = straight | 0xFF000000u; break;
    // Bytes go out as blue, green, red: 0xFF112233 is stored as 33 22 11. Returning here skips the
    // four-byte copy below, which would run into the next pixel.
    case PixelFormat24bppRGB:
        out[0] = static_cast<std::uint8_t>(straight);
        out[1] = static_cast<std::uint8_t>(straight >> 8);
        out[2] = static_cast<std::uint8_t>(straight >> 16);
        return;
    default: value = straight; break;
    }
    // memcpy because a caller's buffer need not be aligned for 32-bit access.
    std::memcpy(out, &value, 4);
}

std::uint32_t fromLockFormat(const std::uint8_t* in, bool surfaceAlpha, PixelFormat format) {
    std::uint32_t value;
    if (format == PixelFormat24bppRGB) {
        value = 0xFF000000u | (std::uint32_t{in[2]} << 16) | (std::uint32_t{in[1]} << 8) | in[0];
    } else {
        std::memcpy(&value, in, 4);
    }
    switch (format) {
    case PixelFormat32bppPARGB: {
        // Premultiplied colour channels never exceed alpha.
        std::uint32_t a = value >> 24;
        auto clampChannel = [a](std::uint32_t c) { return c > a ? a : c; };
        // For example 0x80FF2010 has alpha 0x80, so red is cut from 0xFF to 0x80 and the result is
        // 0x80802010.
        std::uint32_t p = (a << 24) | (clampChannel((value >> 16) & 0xFF) << 16) |
                          (clampChannel((value >> 8) & 0xFF) << 8) | clampChannel(value & 0xFF);
        // A surface without alpha keeps straight colours, so the premultiplication is undone
        // before the pixel is made opaque: 0x80800000 becomes 0xFFFF0000.
        return surfaceAlpha ? p : (plat::gdi::unpremultiply(p) | 0xFF000000u);
    }
    case PixelFormat32bppRGB:
    case PixelFormat24bppRGB: return value | 0xFF000000u;
    default: return surfaceAlpha ? plat::gdi::premultiply(value) : (value | 0xFF000000u);
    }
}

}  // namespace

// Every failure returns before data is filled in, so a refused lock leaves the caller's structure
// as it was. A null rect means the whole image, and only one lock can be open at a time.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data) {
    if (data == nullptr || !surface_ || !plat::gdi::supportedFormat(format) ||
        (flags & (ImageLockModeRead | ImageLockModeWrite)) == 0) {
        return keep(InvalidParameter);
    }
    Rect area(0, 0, static_cast<INT>(GetWidth()), static_cast<INT>(GetHeight()));
    if (rect != nullptr) {
        if (rect->Width <= 0 || rect->Height <= 0 || rect->X < 0 || rect->Y < 0 || rect->X > area.Width - rect->Width ||
            rect->Y > area.Height - rect->Height) {
            return keep(InvalidParameter);
        }
        area = *rect;
    }
    if (locked()) return keep(WrongState);
    // Here Scan0 and Stride are inputs. The buffer must hold all rows of the area at that stride
    // and stay alive until UnlockBits.
    const bool userBuffer = (flags & ImageLockModeUserInputBuf) != 0;
    if (userBuffer && data->Scan0 == nullptr) return keep(InvalidParameter);
    const INT bytesPerPixel = static_cast<INT>(GetPixelFormatSize(format) / 8);
    auto* state = new (std::nothrow) LockState;
    if (state == nullptr) return keep(OutOfMemory);
    state->rect = area;
    state->flags = flags;
    state->format = format;
    state->data = data;
    if (userBuffer) {
        state->scan0 = data->Scan0;
        state->stride = data->Stride;
    } else {
        // Rows are padded to a multiple of 4 bytes: 5 pixels of 24bpp take 15 bytes and get a
        // stride of 16, while 4 pixels take 12 and stay at 12.
        state->stride = (area.Width * bytesPerPixel + 3) & ~3;
        try {
            // Without the read flag these zeros are what the caller starts from, and UnlockBits
            // stores them for pixels left unwritten.
            state->buffer.assign(static_cast<std::size_t>(state->stride) * static_cast<std::size_t>(area.Height), 0);
        } catch (const std::bad_alloc&) {
            delete state;
            return keep(OutOfMemory);
        }
        state->scan0 = state->buffer.data();
    }
    if ((flags & ImageLockModeRead) != 0) {
        cairo_surface_flush(surface_.get());
        bool alpha = plat::gdi::surfaceHasAlpha(surface_.get());
        for (INT y = 0; y < area.Height; ++y) {
            const std::uint32_t* in = plat::gdi::rowOf(surface_.get(), area.Y + y) + area.X;
            auto* out = static_cast<std::uint8_t*>(state->scan0) + static_cast<std::ptrdiff_t>(y) * state->stride;
            for (INT x = 0; x < area.Width; ++x) toLockFormat(in[x], alpha, format, out + x * bytesPerPixel);
        }
    }
    data->Width = static_cast<UINT>(area.Width);
    data->Height = static_cast<UINT>(area.Height);
    data->Stride = state->stride;
    data->PixelFormat = format;
    data->Scan0 = state->scan0;
    // The address serves as the token by which UnlockBits recognises its lock.
    data->Reserved = reinterpret_cast<UINT_PTR>(state);
    lockData_ = state;
    return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data) {
    if (data == nullptr || lockData_ == nullptr || data->Reserved != reinterpret_cast<UINT_PTR>(lockData_)) {
        return keep(InvalidParameter);
    }
    LockState* state = lockData_;
    // Changes made under a read-only lock are discarded.
    if ((state->flags & ImageLockModeWrite) != 0) {
        const INT bytesPerPixel = static_cast<INT>(GetPixelFormatSize(state->format) / 8);
        cairo_surface_flush(surface_.get());
        bool alpha = plat::gdi::surfaceHasAlpha(surface_.get());
        for (INT y = 0; y < state->rect.Height; ++y) {
            std::uint32_t* out = plat::gdi::rowOf(surface_.get(), state->rect.Y + y) + state->rect.X;
            // Address, stride and format come from the saved state, so changes the caller makes to
            // those fields of data have no effect.
            const auto* in = static_cast<const std::uint8_t*>(state->scan0) + static_cast<std::ptrdiff_t>(y) * state->stride;
            for (INT x = 0; x < state->rect.Width; ++x) out[x] = fromLockFormat(in + x * bytesPerPixel, alpha, state->format);
        }
        cairo_surface_mark_dirty(surface_.get());
    }
    delete state;
    lockData_ = nullptr;
    data->Reserved = 0;
    return Ok;
}

// The result always has an alpha channel. A background with alpha 0 copies the pixels as stored,
// and any other one is painted beneath the image. A translucent background stays translucent where
// the image is transparent.
Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* bitmap) {
    if (bitmap == nullptr || !surface_) return keep(InvalidParameter);
    *bitmap = nullptr;
    if (locked()) return keep(WrongState);
    int width = static_cast<int>(GetWidth()), height = static_cast<int>(GetHeight());
    SurfaceRef target = plat::gdi::createSurface(width, height, true);
    if (!target) return keep(OutOfMemory);
    cairo_surface_flush(surface_.get());
    if (background.GetA() == 0) {
        bool alpha = plat::gdi::surfaceHasAlpha(surface_.get());
        cairo_surface_flush(target.get());
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* in = plat::gdi::rowOf(surface_.get(), y);
            std::uint32_t* out = plat::gdi::rowOf(target.get(), y);
            for (int x = 0; x < width; ++x) out[x] = alpha ? in[x] : (in[x] | 0xFF000000u);
        }
        cairo_surface_mark_dirty(target.get());
    } else {
        cairo_t* cr = cairo_create(target.get());
        cairo_set_source_rgba(cr, background.GetR() / 255.0, background.GetG() / 255.0, background.GetB() / 255.0,
                              background.GetA() / 255.0);
        // SOURCE replaces the target's pixels with the background, alpha included; OVER then
        // blends the image on top.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, surface_.get(), 0, 0);
        cairo_paint(cr);
        // The status has to be read before the context is destroyed.
        bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        if (!ok) return keep(OutOfMemory);
    }
    *bitmap = plat::gdi::createBitmapOver(std::move(target));
    return *bitmap != nullptr ? Ok : keep(OutOfMemory);
}

}  // namespace Gdiplus

namespace plat::gdi::testing {

Gdiplus::ARGB pixelAt(const Gdiplus::Image& image, int x, int y) { return readPixel(image.surface(), x, y); }

// An image without a surface gives false and no file is written.
bool writePng(const Gdiplus::Image& image, const std::string& path) {
    return image.surface() != nullptr && plat::gdi::writePng(image.surface(), path);
}

}  // namespace plat::gdi::testing
