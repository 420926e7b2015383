/*
 * Turns the bytes of an image file into a cairo image surface with a pixel format and a status.
 * decodeImage picks a decoder from the leading bytes. The BMP path checks header, masks, palette
 * and pixel extent against the file size before it asks for a surface, then converts row by row.
 * The PNG path leaves the reading to readPng and translates its result. Errors leave through
 * failed(), so the caller gets a status other than Ok and no surface. Nothing is kept between
 * calls.
 */
#include "platform/gdiplus/codec/codec.h"

#include <cairo.h>

#include <bit>
#include <cstring>

namespace plat::gdi {

using Gdiplus::Status;

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::size_t kFileHeaderSize = 14;

// Built byte by byte, so p needs no alignment and the host's byte order doesn't matter. The caller
// must already have checked that four bytes are there.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

DecodedImage failed(Status status) {
    DecodedImage image;
    image.status = status;
    return image;
}

// One channel of a bit-field pixel scaled to 8 bits.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    int width = 0;

    static Field of(std::uint32_t mask) {
        Field f;
        f.mask = mask;
        // countr_zero(0) is 32, and shifting a 32-bit value by 32 is undefined, so an empty mask
        // keeps shift and width at zero.
        if (mask == 0) return f;
        f.shift = std::countr_zero(mask);
        // For mask 0x00FF0000 the shift is 16 and the width 8.
        f.width = std::popcount(mask >> f.shift);
        return f;
    }
    std::uint32_t get(std::uint32_t pixel) const {
        if (mask == 0) return 0;
        std::uint32_t v = (pixel & mask) >> shift;
        // A wide channel keeps its top 8 bits: 1023 in 10 bits gives 1023 >> 2 = 255.
        if (width >= 8) return v >> (width - 8);
        // A narrow channel is scaled with rounding so that its full value reaches 255. With 5 bits
        // max is 31, and 16 gives (16 * 255 + 15) / 31 = 132.
        std::uint32_t max = (1u << width) - 1;
        return (v * 255 + max / 2) / max;
    }
};

}  // namespace

DecodedImage decodeBmp(std::span<const std::uint8_t> bytes) {
    const std::size_t size = bytes.size();
    const std::uint8_t* data = bytes.data();
    // Repeats the test of decodeImage because the header also offers this decoder for direct
    // calls.
    if (size < 2 || data[0] != 'B' || data[1] != 'M') return failed(Gdiplus::UnknownImageFormat);
    // The four extra bytes are the header size field, read just below.
    if (size < kFileHeaderSize + 4) return failed(Gdiplus::InvalidParameter);
    const std::uint32_t offBits = le32(data + 10);
    const std::uint32_t headerSize = le32(data + kFileHeaderSize);
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
        return failed(Gdiplus::UnknownImageFormat);
    }
    if (size < kFileHeaderSize + headerSize) return failed(Gdiplus::InvalidParameter);
    const std::uint8_t* info = data + kFileHeaderSize;
    const std::int32_t width = static_cast<std::int32_t>(le32(info + 4));
    const std::int32_t rawHeight = static_cast<std::int32_t>(le32(info + 8));
    const std::uint16_t planes = le16(info + 12);
    const std::uint16_t bitCount = le16(info + 14);
    const std::uint32_t compression = le32(info + 16);
    const std::uint32_t colorsUsed = le32(info + 32);

    const bool bitfields = compression == kBiBitfields;
    if (!(compression == kBiRgb && (bitCount == 8 || bitCount == 24 || bitCount == 32)) &&
        !(bitfields && bitCount == 32)) {
        return failed(Gdiplus::UnknownImageFormat);
    }
    if (planes != 1 || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return failed(Gdiplus::InvalidParameter);
    // The sign of the height is the row order: negative means the first row in the file is the top
    // one.
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;

    // Bit-field masks follow a 40-byte header; longer headers hold them.
    std::size_t tableAt = kFileHeaderSize + headerSize;
    Field red, green, blue, alpha;
    if (bitfields) {
        // Longer headers hold the masks at this same offset, inside themselves. Only with the
        // 40-byte header do they need 12 more bytes, hence the extra size check.
        const std::uint8_t* masks = info + 40;
        if (headerSize == 40) {
            if (size < tableAt + 12) return failed(Gdiplus::InvalidParameter);
            masks = data + tableAt;
            tableAt += 12;
        }
        red = Field::of(le32(masks));
        green = Field::of(le32(masks + 4));
        blue = Field::of(le32(masks + 8));
        // Shorter headers end before byte 52, so alpha.mask stays zero and the image counts as
        // opaque.
        if (headerSize >= 56) alpha = Field::of(le32(info + 52));
    }

    std::uint32_t palette[256] = {};
    if (bitCount == 8) {
        std::uint32_t count = colorsUsed == 0 ? 256 : colorsUsed;
        if (count > 256) return failed(Gdiplus::InvalidParameter);
        if (size < tableAt + std::size_t{count} * 4) return failed(Gdiplus::InvalidParameter);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = data + tableAt + std::size_t{i} * 4;
            palette[i] = 0xFF000000u | (std::uint32_t{e[2]} << 16) | (std::uint32_t{e[1]} << 8) | e[0];
        }
        // A pixel byte can name any of 256 entries; those the file leaves out become opaque black
        // instead of the zero-alpha initial value.
        for (std::uint32_t i = count; i < 256; ++i) palette[i] = 0xFF000000u;
    }

    // Rows are padded to whole 32-bit words: width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4;
    // Dividing the remaining bytes by the stride avoids a product that could overflow. offBits is
    // compared first because size - offBits is unsigned and would wrap. Past this check the row
    // reads below stay inside the file.
    if (offBits > size || (size - offBits) / stride < static_cast<std::uint64_t>(height)) {
        return failed(Gdiplus::InvalidParameter);
    }
    const std::uint8_t* pixels = data + offBits;

    // 32-bit files without bit fields carry alpha only when some pixel's
    // fourth byte is not zero; bit-field files when they give an alpha mask.
    bool hasAlpha = false;
    if (bitCount == 32 && !bitfields) {
        for (std::int64_t y = 0; y < height && !hasAlpha; ++y) {
            const std::uint8_t* row = pixels + y * stride;
            for (std::int32_t x = 0; x < width; ++x) {
                if (row[x * 4 + 3] != 0) {
                    hasAlpha = true;
                    break;
                }
            }
        }
    } else if (bitfields) {
        hasAlpha = alpha.mask != 0;
    }

    // height is 64 bits wide, so the product is too and can't overflow.
    if (width > kMaxSurfaceSide || height > kMaxSurfaceSide || width * height > kMaxSurfacePixels) {
        return failed(Gdiplus::OutOfMemory);
    }
    DecodedImage image;
    image.surface = createSurface(width, static_cast<int>(height), hasAlpha);
    if (!image.surface) return failed(Gdiplus::OutOfMemory);
    cairo_surface_t* surface = image.surface.get();
    // cairo needs a flush before its pixels are written directly, and the mark_dirty after the
    // loop to notice the change.
    cairo_surface_flush(surface);
    unsigned char* target = cairo_image_surface_get_data(surface);
    const int targetStride = cairo_image_surface_get_stride(surface);

    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + y * stride;
        // Bottom-up files store the lowest row first: with height 4, file row 0 goes to surface
        // row 3.
        const std::int64_t ty = topDown ? y : height - 1 - y;
        auto* out = reinterpret_cast<std::uint32_t*>(target + ty * targetStride);
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t argb;
            switch (bitCount) {
            case 8:
                argb = palette[row[x]];
                break;
            case 24: {
                const std::uint8_t* p = row + x * 3;
                argb = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
                break;
            }
            default: {
                const std::uint8_t* p = row + x * 4;
                if (bitfields) {
                    std::uint32_t v = le32(p);
                    std::uint32_t a = hasAlpha ? alpha.get(v) : 255;
                    argb = (a << 24) | (red.get(v) << 16) | (green.get(v) << 8) | blue.get(v);
                } else {
                    std::uint32_t a = hasAlpha ? p[3] : 255;
                    argb = (a << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
                }
                break;
            }
            }
            // cairo's ARGB32 pixels hold colour already multiplied by alpha; opaque pixels need no
            // change.
            out[x] = hasAlpha ? premultiply(argb) : argb;
        }
    }
    cairo_surface_mark_dirty(surface);
    image.status = Gdiplus::Ok;
    // An 8-bit image is reported as 32bppRGB because its palette has already been resolved into
    // full colours.
    image.format = hasAlpha ? Gdiplus::PixelFormat32bppARGB
                   : bitCount == 24 ? Gdiplus::PixelFormat24bppRGB
                                    : Gdiplus::PixelFormat32bppRGB;
    return image;
}

DecodedImage decodePng(std::span<const std::uint8_t> bytes) {
    PngImage png = readPng(bytes);
    // Ok is the one listed result that goes on past the switch; the others return at once without
    // a surface.
    switch (png.result) {
    case PngReadResult::Ok: break;
    case PngReadResult::NotPng: return failed(Gdiplus::UnknownImageFormat);
    case PngReadResult::Corrupt: return failed(Gdiplus::InvalidParameter);
    case PngReadResult::TooLarge:
    case PngReadResult::OutOfMemory: return failed(Gdiplus::OutOfMemory);
    }
    DecodedImage image;
    image.status = Gdiplus::Ok;
    image.surface = png.surface;
    image.format = png.hasAlpha ? Gdiplus::PixelFormat32bppARGB : Gdiplus::PixelFormat24bppRGB;
    return image;
}

DecodedImage decodeImage(std::span<const std::uint8_t> bytes) {
    if (isPng(bytes)) return decodePng(bytes);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return decodeBmp(bytes);
    return failed(Gdiplus::UnknownImageFormat);
}

}  // namespace plat::gdi
