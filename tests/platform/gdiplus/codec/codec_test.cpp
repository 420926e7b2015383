// Image files into bitmaps: the BMP fixtures against their PNG twins (made
// by data/make_bmp_fixtures.py), and the files the decoders refuse.
#include "platform/gdiplus/codec/codec.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/image/image_testing.h"
#include "platform/win32/base/text_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace Gdiplus;
using Bytes = std::vector<std::uint8_t>;

std::string fixture(const std::string& name) { return std::string(GUNWALE_TEST_DATA_DIR) + "/" + name; }

// Binary mode keeps every byte as stored. The empty braces are the end-of-stream iterator, and a
// file that cannot be opened yields an empty vector and no error.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The name serves as the stem of both files and as the test's name, so it is limited to letters,
// digits and underscores.
struct Twin {
    const char* name;
    PixelFormat bmpFormat;
};

// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const Twin& t, std::ostream* os) { *os << t.name; }

class BmpTwin : public ::testing::TestWithParam<Twin> {};

TEST_P(BmpTwin, EqualsItsPngPixelForPixel) {
    const Twin& t = GetParam();
    Bitmap bmp(plat::utf8ToUtf16(fixture(std::string(t.name) + ".bmp")).c_str());
    Bitmap png(plat::utf8ToUtf16(fixture(std::string(t.name) + ".png")).c_str());
    // These are assertions because the pixel loop only makes sense once both files have loaded
    // with the expected size.
    ASSERT_EQ(bmp.GetLastStatus(), Ok);
    ASSERT_EQ(png.GetLastStatus(), Ok);
    // Only the BMP's format is checked; the PNG serves as the reference for size and colours.
    EXPECT_EQ(bmp.GetPixelFormat(), t.bmpFormat);
    ASSERT_EQ(bmp.GetWidth(), 7u);
    ASSERT_EQ(bmp.GetHeight(), 5u);
    ASSERT_EQ(png.GetWidth(), 7u);
    ASSERT_EQ(png.GetHeight(), 5u);
    for (INT y = 0; y < 5; ++y) {
        for (INT x = 0; x < 7; ++x) {
            Color a, b;
            ASSERT_EQ(bmp.GetPixel(x, y, &a), Ok);
            ASSERT_EQ(png.GetPixel(x, y, &b), Ok);
            // Compares the whole ARGB value, so a difference in alpha fails even where the colours
            // agree.
            EXPECT_EQ(a.GetValue(), b.GetValue()) << t.name << " at (" << x << ", " << y << ")";
        }
    }
}

// Palette files are expected as 32-bit RGB, so the indices are resolved on loading. Each layout
// comes with rows stored upwards and downwards where a pair is listed, and both must read the same
// way up as their PNG.
INSTANTIATE_TEST_SUITE_P(Fixtures, BmpTwin,
                         ::testing::Values(Twin{"rgb24_bottom_up", PixelFormat24bppRGB},
                                           Twin{"rgb24_top_down", PixelFormat24bppRGB},
                                           Twin{"pal8_bottom_up", PixelFormat32bppRGB},
                                           Twin{"pal8_top_down", PixelFormat32bppRGB},
                                           Twin{"argb32_bottom_up", PixelFormat32bppARGB},
                                           Twin{"argb32_top_down", PixelFormat32bppARGB},
                                           Twin{"rgb32_alpha_zero", PixelFormat32bppRGB},
                                           Twin{"bitfields32_v5_top_down", PixelFormat32bppARGB},
                                           Twin{"bitfields32_10bit_bottom_up", PixelFormat32bppRGB}),
                         [](const ::testing::TestParamInfo<Twin>& info) { return std::string(info.param.name); });

TEST(BmpAlpha, TransparentPixelReadsAsZeroAndOpaqueOneExactly) {
    Bitmap bmp(plat::utf8ToUtf16(fixture("argb32_top_down.bmp")).c_str());
    ASSERT_EQ(bmp.GetLastStatus(), Ok);
    // The raw bytes give the expected colour independently of the decoder. The headers take 14 +
    // 40 = 54 bytes and a pixel 4, so pixel 1 starts at byte 58.
    Bytes raw = readFile(fixture("argb32_top_down.bmp"));
    // Row 0 is the first row in the file (top-down); pixel 1 is opaque.
    const std::uint8_t* p = raw.data() + 54 + 4;
    Color c;
    ASSERT_EQ(bmp.GetPixel(0, 0, &c), Ok);
    EXPECT_EQ(c.GetValue(), 0x00000000u);
    ASSERT_EQ(bmp.GetPixel(1, 0, &c), Ok);
    // The file stores blue, green, red, alpha, so the indices run backwards to suit MakeARGB.
    EXPECT_EQ(c.GetValue(), Color::MakeARGB(p[3], p[2], p[1], p[0]));
    EXPECT_EQ(c.GetA(), 255);
}

// ---- Refused files ------------------------------------------------------------

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    // Writes the low byte first, as BMP fields are stored: 30000 is 0x7530 and becomes 30 75 00
    // 00. The vector must already reach at + 4, as nothing here grows it.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A 24-bit 2 x 2 file; the edit changes it before use.
Bytes smallBmp() {
    // Headers of 54 bytes and two rows: 2 pixels x 3 bytes = 6, padded to 8, so 16 bytes of
    // pixels.
    Bytes b(54 + 16, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    // The fields the refusal cases edit by offset: 10 is where the pixels start, 14 the header
    // size, 18 the width, 22 the height, 26 the planes and 28 the bits per pixel. Offset 30, the
    // compression, and 46, the number of colours used, stay 0 here.
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, 2);
    put32(b, 22, 2);
    put16(b, 26, 1);
    put16(b, 28, 24);
    for (std::size_t i = 54; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i);
    return b;
}

// The bytes come from a function, so a file is built or read when its test runs and not while the
// tests are being registered.
struct Refusal {
    const char* name;
    std::function<Bytes()> bytes;
    Status status;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusedFile : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedFile, GivesItsStatusAndNoPixels) {
    const Refusal& r = GetParam();
    Bytes bytes = r.bytes();
    // The same bytes go through the decoder directly and then through a Bitmap, so both must agree
    // on the status.
    plat::gdi::DecodedImage decoded = plat::gdi::decodeImage(bytes);
    EXPECT_EQ(decoded.status, r.status);
    EXPECT_FALSE(decoded.surface);
    std::unique_ptr<Bitmap> bitmap(plat::gdi::bitmapFromBytes(bytes));
    // A refused file still yields an object; the failure shows in its status, its zero width and
    // its refusal to give pixels.
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetLastStatus(), r.status);
    EXPECT_EQ(bitmap->GetWidth(), 0u);
    Color c;
    EXPECT_EQ(bitmap->GetPixel(0, 0, &c), InvalidParameter);
}

// The statuses fall into three groups: UnknownImageFormat for data that is not recognised or a BMP
// variant that is not supported, InvalidParameter for a file that is damaged or contradicts
// itself, and OutOfMemory for dimensions no surface can have.
INSTANTIATE_TEST_SUITE_P(
    Decoders, RefusedFile,
    ::testing::Values(
        Refusal{"empty", [] { return Bytes(); }, UnknownImageFormat},
        Refusal{"text", [] { return Bytes{'h', 'e', 'l', 'l', 'o'}; }, UnknownImageFormat},
        Refusal{"bm_only", [] { return Bytes{'B', 'M'}; }, InvalidParameter},
        Refusal{"run_length_8", [] {
                    // The case needs both edits: 8 bits per pixel is accepted elsewhere in these
                    // tests, and it is compression 1 that makes this file run-length encoded.
                    Bytes b = smallBmp();
                    put16(b, 28, 8);
                    put32(b, 30, 1);
                    return b;
                }, UnknownImageFormat},
        Refusal{"sixteen_bit", [] {
                    Bytes b = smallBmp();
                    put16(b, 28, 16);
                    return b;
                }, UnknownImageFormat},
        Refusal{"bitfields_24_bit", [] {
                    Bytes b = smallBmp();
                    // Compression 3 means bit masks, which do not go with the 24 bits per pixel
                    // left in place.
                    put32(b, 30, 3);
                    return b;
                }, UnknownImageFormat},
        Refusal{"core_header", [] {
                    Bytes b = smallBmp();
                    put32(b, 14, 12);
                    return b;
                }, UnknownImageFormat},
        Refusal{"header_cut_short", [] {
                    Bytes b = smallBmp();
                    // Forty bytes end inside the 54 bytes of headers.
                    b.resize(40);
                    return b;
                }, InvalidParameter},
        Refusal{"pixels_cut_short", [] {
                    Bytes b = smallBmp();
                    // The byte removed is only padding of the last row, and the file is refused
                    // all the same: rows must be complete up to their padded length.
                    b.pop_back();
                    return b;
                }, InvalidParameter},
        Refusal{"pixel_offset_past_the_end", [] {
                    Bytes b = smallBmp();
                    put32(b, 10, 1000);
                    return b;
                }, InvalidParameter},
        Refusal{"two_planes", [] {
                    Bytes b = smallBmp();
                    put16(b, 26, 2);
                    return b;
                }, InvalidParameter},
        Refusal{"zero_width", [] {
                    Bytes b = smallBmp();
                    put32(b, 18, 0);
                    return b;
                }, InvalidParameter},
        Refusal{"zero_height", [] {
                    Bytes b = smallBmp();
                    put32(b, 22, 0);
                    return b;
                }, InvalidParameter},
        // A header announcing a huge image fails on its missing pixels
        // before anything is allocated.
        Refusal{"huge_without_pixels", [] {
                    Bytes b = smallBmp();
                    // A row would take 90000 bytes and the image 2.7 billion, while 16 are
                    // present.
                    put32(b, 18, 30000);
                    put32(b, 22, 30000);
                    return b;
                }, InvalidParameter},
        Refusal{"wider_than_a_surface", [] {
                    Bytes b = smallBmp();
                    put32(b, 18, 40000);
                    put32(b, 22, 1);
                    // A row of 40000 x 3 = 120000 bytes needs no padding, so all the pixels are
                    // present and only the width is at fault. A cairo image surface goes up to
                    // 32767.
                    b.resize(54 + 120000);
                    return b;
                }, OutOfMemory},
        Refusal{"palette_larger_than_256", [] {
                    Bytes b = smallBmp();
                    put16(b, 28, 8);
                    // An 8-bit index reaches 256 entries at most, so 300 is invalid whatever the
                    // file holds.
                    put32(b, 46, 300);
                    return b;
                }, InvalidParameter},
        Refusal{"palette_cut_short", [] {
                    Bytes b = smallBmp();
                    put16(b, 28, 8);
                    put32(b, 46, 16);  // 64 bytes of palette, 16 in the file
                    return b;
                }, InvalidParameter},
        Refusal{"png_damaged", [] {
                    Bytes b = readFile(fixture("rgb24_top_down.png"));
                    // Signature and header chunk end at byte 33 and the closing chunk takes the
                    // last 12, so the size still reads correctly and the damage lies in the data
                    // between them.
                    for (std::size_t i = 40; i < b.size() - 12; ++i) b[i] ^= 0x5A;
                    return b;
                }, InvalidParameter},
        Refusal{"png_cut_short", [] {
                    Bytes b = readFile(fixture("rgb24_top_down.png"));
                    b.resize(b.size() / 2);
                    return b;
                }, InvalidParameter},
        Refusal{"png_too_large", [] {
                    Bytes b = readFile(fixture("rgb24_top_down.png"));
                    const std::uint8_t big[8] = {0, 0, 0x9C, 0x40, 0, 0, 0x9C, 0x40};  // 40000 x 40000
                    // Width and height sit at bytes 16 to 23 of a PNG, high byte first. The
                    // header's checksum no longer matches after this, yet OutOfMemory is expected,
                    // so the size has to be judged first.
                    std::copy(big, big + 8, b.begin() + 16);
                    return b;
                }, OutOfMemory}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(BmpPalette, IndexPastTheColoursUsedIsBlack) {
    // 8-bit, 2 x 1, two palette entries; the second pixel indexes entry 5.
    Bytes b(54 + 8 + 4, 0);
    b[0] = 'B';
    b[1] = 'M';
    // The pixels start after the headers and two palette entries of 4 bytes: 54 + 8 = 62. The one
    // row holds 2 index bytes padded to 4.
    put32(b, 10, 62);
    put32(b, 14, 40);
    put32(b, 18, 2);
    put32(b, 22, 1);
    put16(b, 26, 1);
    put16(b, 28, 8);
    put32(b, 46, 2);
    // Entries are stored blue, green, red and an unused byte: entry 1 is AA BB CC, which reads
    // back as 0xFFCCBBAA, opaque although its fourth byte is 0.
    const std::uint8_t palette[8] = {0x10, 0x20, 0x30, 0, 0xAA, 0xBB, 0xCC, 0};
    std::copy(palette, palette + 8, b.begin() + 54);
    b[62] = 1;
    // Index 5 lies past the two entries, so the decoder must not read on into the pixel data for a
    // colour; the result is opaque black.
    b[63] = 5;
    std::unique_ptr<Bitmap> bitmap(plat::gdi::bitmapFromBytes(b));
    ASSERT_EQ(bitmap->GetLastStatus(), Ok);
    Color c;
    bitmap->GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), 0xFFCCBBAAu);
    bitmap->GetPixel(1, 0, &c);
    EXPECT_EQ(c.GetValue(), 0xFF000000u);
}

TEST(BmpTruncation, EveryShorterFileIsRefused) {
    Bytes whole = readFile(fixture("argb32_bottom_up.bmp"));
    // Runs from no bytes at all to one byte short of the whole, so cuts inside each header field
    // and each row are covered.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        plat::gdi::DecodedImage decoded = plat::gdi::decodeImage(cut);
        EXPECT_NE(decoded.status, Ok) << n << " bytes";
        EXPECT_FALSE(decoded.surface) << n << " bytes";
    }
}

TEST(ImageFile, MissingFileAndBackslashPath) {
    Bitmap missing(u"/nonexistent/folder/image.png");
    EXPECT_EQ(missing.GetLastStatus(), FileNotFound);
    EXPECT_EQ(missing.GetLastStatus(), Ok);  // handed out once
    // The path is rewritten with backslashes in place of all its slashes, so loading it proves
    // that the separators are converted before the file is opened.
    std::u16string path = plat::utf8ToUtf16(fixture("rgb24_bottom_up.bmp"));
    for (char16_t& c : path) {
        if (c == u'/') c = u'\\';
    }
    // FromFile returns a new object for the caller to delete, hence the unique_ptr.
    std::unique_ptr<Image> image(Image::FromFile(path.c_str()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetLastStatus(), Ok);
    EXPECT_EQ(image->GetWidth(), 7u);
}

}  // namespace
