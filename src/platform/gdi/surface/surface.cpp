/*
 * Creates, copies, reads and writes 32-bit cairo image surfaces, and moves them to and from PNG.
 * SurfaceRef carries ownership by holding one cairo reference, and an empty one signals failure.
 * Pixels are passed in and out as plain ARGB but stored premultiplied when the surface has alpha,
 * so readPixel and writePixel convert on the way. Code that touches the pixel memory directly
 * flushes the surface first and marks it dirty after writing, to stay in step with cairo's own
 * drawing. New surfaces and PNG headers pass the same size limit.
 */
#include "platform/gdi/surface/surface.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace plat::gdi {

// Takes over the caller's reference. A surface in an error state is destroyed here and an empty
// ref returned, so callers test the ref alone, not the cairo status.
SurfaceRef SurfaceRef::adopt(cairo_surface_t* surface) {
    SurfaceRef ref;
    if (surface == nullptr) return ref;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return ref;
    }
    ref.surface_ = surface;
    return ref;
}

// Adds a reference, so the caller still has to release its own; adopt does not.
SurfaceRef SurfaceRef::share(cairo_surface_t* surface) {
    SurfaceRef ref;
    if (surface != nullptr) ref.surface_ = cairo_surface_reference(surface);
    return ref;
}

SurfaceRef::SurfaceRef(const SurfaceRef& other) : surface_(other.surface_) {
    if (surface_ != nullptr) cairo_surface_reference(surface_);
}

// The source is emptied so that its destructor does not release the reference that moved here.
SurfaceRef::SurfaceRef(SurfaceRef&& other) noexcept : surface_(other.surface_) { other.surface_ = nullptr; }

// The parameter is already a copy or a moved value, so a swap is enough: the old surface is
// released when other goes, and self-assignment works.
SurfaceRef& SurfaceRef::operator=(SurfaceRef other) noexcept {
    std::swap(surface_, other.surface_);
    return *this;
}

SurfaceRef::~SurfaceRef() {
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

namespace {

// The arguments are 64-bit so that 32-bit PNG sizes fit unchanged, and both sides are bounded
// before they are multiplied.
bool sizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
           width * height <= kMaxSurfacePixels;
}

// The stride is in bytes and may be more than width * 4, so rows are reached through it and not by
// counting pixels. The offset is widened before the multiplication so that it is not limited to
// int.
std::uint32_t* rowOf(cairo_surface_t* surface, int y) {
    unsigned char* data = cairo_image_surface_get_data(surface);
    return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface));
}

}  // namespace

SurfaceRef createSurface(int width, int height, bool alpha) {
    if (!sizeAllowed(width, height)) return {};
    SurfaceRef ref = SurfaceRef::adopt(
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height));
    if (!ref) return ref;
    // cairo clears new image surfaces to 0; RGB24 then reads as opaque black.
    cairo_surface_flush(ref.get());
    // RGB24 leaves the top byte of each pixel unused. It is filled with 0xFF so that the raw words
    // also read as opaque ARGB.
    if (!alpha) {
        for (int y = 0; y < height; ++y) {
            std::uint32_t* row = rowOf(ref.get(), y);
            for (int x = 0; x < width; ++x) row[x] = 0xFF000000u;
        }
    }
    cairo_surface_mark_dirty(ref.get());
    return ref;
}

// Gives an empty ref for a null source or one without a size. Rows are copied as 4 bytes a pixel,
// which fits ARGB32 and RGB24.
SurfaceRef copySurface(cairo_surface_t* source) {
    if (source == nullptr) return {};
    int width = surfaceWidth(source);
    int height = surfaceHeight(source);
    SurfaceRef copy = createSurface(width, height, surfaceHasAlpha(source));
    if (!copy) return copy;
    cairo_surface_flush(source);
    std::size_t bytes = static_cast<std::size_t>(width) * 4;
    // Copied row by row because each surface is addressed by its own stride.
    for (int y = 0; y < height; ++y) std::memcpy(rowOf(copy.get(), y), rowOf(source, y), bytes);
    cairo_surface_mark_dirty(copy.get());
    return copy;
}

int surfaceWidth(cairo_surface_t* surface) { return surface ? cairo_image_surface_get_width(surface) : 0; }
int surfaceHeight(cairo_surface_t* surface) { return surface ? cairo_image_surface_get_height(surface) : 0; }
bool surfaceHasAlpha(cairo_surface_t* surface) {
    return surface != nullptr && cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
}

// Scales each colour by alpha / 255, rounded to nearest: with alpha 128, a channel of 200 becomes
// (200 * 128 + 127) / 255 = 100. Alpha 0 gives 0, so the colour of a fully transparent pixel is
// lost.
std::uint32_t premultiply(std::uint32_t argb) {
    std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    auto channel = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (channel((argb >> 16) & 0xFF) << 16) | (channel((argb >> 8) & 0xFF) << 8) | channel(argb & 0xFF);
}

// Undoes premultiply up to rounding: with alpha 128, a stored 100 becomes (100 * 255 + 64) / 128 =
// 199, where 200 went in. The early return for alpha 0 also keeps the division below from dividing
// by zero.
std::uint32_t unpremultiply(std::uint32_t stored) {
    std::uint32_t a = stored >> 24;
    if (a == 255) return stored;
    if (a == 0) return 0;
    auto channel = [a](std::uint32_t c) {
        std::uint32_t v = (c * 255 + a / 2) / a;
        // A stored channel greater than its alpha would exceed 8 bits and spill into the next
        // channel: 200 at alpha 100 gives 510, held to 255.
        return v > 255 ? 255u : v;
    };
    return (a << 24) | (channel((stored >> 16) & 0xFF) << 16) | (channel((stored >> 8) & 0xFF) << 8) |
           channel(stored & 0xFF);
}

// Outside the surface the result is 0, the same as for a fully transparent pixel, so a caller that
// must tell them apart checks the bounds itself.
std::uint32_t readPixel(cairo_surface_t* surface, int x, int y) {
    if (surface == nullptr || x < 0 || y < 0 || x >= surfaceWidth(surface) || y >= surfaceHeight(surface)) return 0;
    cairo_surface_flush(surface);
    std::uint32_t stored = rowOf(surface, y)[x];
    // Alpha is forced on again because the unused byte of RGB24 need not hold 0xFF after drawing.
    if (!surfaceHasAlpha(surface)) return stored | 0xFF000000u;
    return unpremultiply(stored);
}

// Coordinates outside the surface are ignored. Without alpha in the surface, the alpha given is
// dropped and the colour stored unscaled.
void writePixel(cairo_surface_t* surface, int x, int y, std::uint32_t argb) {
    if (surface == nullptr || x < 0 || y < 0 || x >= surfaceWidth(surface) || y >= surfaceHeight(surface)) return;
    cairo_surface_flush(surface);
    rowOf(surface, y)[x] = surfaceHasAlpha(surface) ? premultiply(argb) : (argb | 0xFF000000u);
    cairo_surface_mark_dirty_rectangle(surface, x, y, 1, 1);
}

namespace {

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    // A short write becomes a cairo error, which makes the PNG export fail.
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                   : CAIRO_STATUS_WRITE_ERROR;
}

// Read position over borrowed bytes; they have to outlive the decoding.
struct ByteReader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

cairo_status_t readFromBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    // at moves only after this test and so never passes the end, which keeps the unsigned
    // subtraction from wrapping.
    if (reader->bytes.size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t bigEndian32(const std::uint8_t* p) {
    // Each byte is widened before the shift, since a promoted int could overflow at 24 bits. Bytes
    // 0, 0, 1, 0 give 256.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

bool writePng(cairo_surface_t* surface, const std::string& path) {
    if (surface == nullptr || path.empty()) return false;
    // The temporary file lies next to the target, so the rename stays in one directory and
    // replaces the old file only once the new one is complete. mkstemp fills in the X characters
    // in place.
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        std::remove(temp.c_str());
        return false;
    }
    cairo_surface_flush(surface);
    bool written = cairo_surface_write_to_png_stream(surface, writeToFile, file) == CAIRO_STATUS_SUCCESS;
    // fclose stands first so that the file is closed even after a failed write; it also reports
    // errors from the last buffered bytes.
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool isPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

PngImage readPng(std::span<const std::uint8_t> bytes) {
    PngImage image;
    // Bytes without the signature leave image.result at its initial value.
    if (!isPng(bytes)) return image;
    // The header chunk comes first: length 13, "IHDR", width, height.
    if (bytes.size() < 8 + 8 + 8 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        image.result = PngReadResult::Corrupt;
        return image;
    }
    // 8 bytes of signature, 4 of length and 4 of chunk type put the width at offset 16 and the
    // height at 20.
    std::uint32_t width = bigEndian32(bytes.data() + 16);
    std::uint32_t height = bigEndian32(bytes.data() + 20);
    if (width == 0 || height == 0) {
        image.result = PngReadResult::Corrupt;
        return image;
    }
    // Tested on the header alone, before cairo allocates for the decoded image. Zero sides were
    // handled above, so a refusal here means too large.
    if (!sizeAllowed(width, height)) {
        image.result = PngReadResult::TooLarge;
        return image;
    }
    ByteReader reader{bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readFromBytes, &reader);
    cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        // cairo reports damaged data as a lack of memory too; the size was
        // checked above, so any failure here is taken as damage.
        cairo_surface_destroy(surface);
        image.result = PngReadResult::Corrupt;
        return image;
    }
    image.hasAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        // Other layouts are converted to ARGB32 by painting.
        SurfaceRef converted = createSurface(static_cast<int>(width), static_cast<int>(height), true);
        if (!converted) {
            cairo_surface_destroy(surface);
            image.result = PngReadResult::OutOfMemory;
            return image;
        }
        // The target starts fully transparent, so painting over it leaves just the decoded
        // picture.
        cairo_t* cr = cairo_create(converted.get());
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        // Shares the surface by adding a reference; converted drops its own at the end of the
        // block.
        image.surface = converted;
        image.hasAlpha = true;
    } else {
        // The decoded surface's only reference moves into the result, so it is not destroyed here.
        image.surface = SurfaceRef::adopt(surface);
    }
    image.result = PngReadResult::Ok;
    return image;
}

}  // namespace plat::gdi
