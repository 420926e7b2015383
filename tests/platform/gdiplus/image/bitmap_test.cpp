// Bitmaps: creation, pixels through premultiplied storage, locked pixels,
// copies, GDI bitmaps made from images and back, and saving as PNG.
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/image/image_testing.h"
#include "platform/win32/base/text_conversion.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using namespace Gdiplus;

TEST(BitmapCreate, NewBitmapsAreTransparentOrBlack) {
    struct Case {
        PixelFormat format;
        ARGB pixel;
    };
    // A format without an alpha channel has nothing to be transparent with, so a pixel that nobody
    // has painted reads as opaque black there and as fully transparent elsewhere.
    for (Case c : {Case{PixelFormat32bppARGB, 0x00000000}, Case{PixelFormat32bppPARGB, 0x00000000},
                   Case{PixelFormat32bppRGB, 0xFF000000}, Case{PixelFormat24bppRGB, 0xFF000000}}) {
        Bitmap bitmap(3, 2, c.format);
        ASSERT_EQ(bitmap.GetLastStatus(), Ok);
        EXPECT_EQ(bitmap.GetPixelFormat(), c.format);
        EXPECT_EQ(bitmap.GetWidth(), 3u);
        EXPECT_EQ(bitmap.GetHeight(), 2u);
        Color color;
        ASSERT_EQ(bitmap.GetPixel(2, 1, &color), Ok);
        EXPECT_EQ(color.GetValue(), c.pixel) << std::hex << c.format;
    }
}

TEST(BitmapCreate, BadSizesAndFormatsFail) {
    struct Case {
        INT w, h;
        PixelFormat format;
        Status status;
    };
    // 40000 by 2 needs only 320,000 bytes and is still refused, so the length of a side counts and
    // not just the total. 20000 by 20000 has shorter sides but would take 1.6 billion bytes.
    for (Case c : {Case{0, 5, PixelFormat32bppARGB, InvalidParameter}, Case{5, -1, PixelFormat32bppARGB, InvalidParameter},
                   Case{5, 5, 0x00030803, InvalidParameter}, Case{40000, 2, PixelFormat32bppARGB, OutOfMemory},
                   Case{20000, 20000, PixelFormat32bppARGB, OutOfMemory}}) {
        Bitmap bitmap(c.w, c.h, c.format);
        EXPECT_EQ(bitmap.GetLastStatus(), c.status) << c.w << " x " << c.h;
        // A bitmap that failed reports a width of zero, and a Graphics made over it is itself
        // failed. Reading that status does not make the Graphics usable: the fill that follows
        // still returns InvalidParameter.
        EXPECT_EQ(bitmap.GetWidth(), 0u);
        Graphics g(&bitmap);
        EXPECT_EQ(g.GetLastStatus(), InvalidParameter);
        SolidBrush brush(Color(0xFFFFFFFF));
        EXPECT_EQ(g.FillRectangle(&brush, 0, 0, 1, 1), InvalidParameter);
    }
}

// Stored premultiplied: alpha 255 and alpha 0 come back exactly; other
// alphas within the rounding of one channel step.
TEST(BitmapPixels, PremultiplicationRoundTrips) {
    Bitmap bitmap(4, 4, PixelFormat32bppARGB);
    struct Case {
        ARGB in;
        ARGB out;
    };
    // Each channel is stored as colour * alpha / 255 and divided back on reading. For 0x03C80000
    // red is 200 * 3 / 255 = 2.35, stored as 2, and returns as 2 * 255 / 3 = 170, which is 0xAA.
    // For 0x80808080 the stored value is 64, and 64 * 255 / 128 = 127.5 rounds up to 0x80. Alpha 0
    // stores zeros, so the colour is lost.
    for (Case c : {Case{0xFF123456, 0xFF123456}, Case{0xFFFFFFFF, 0xFFFFFFFF}, Case{0xFF000000, 0xFF000000},
                   Case{0x00FFFFFF, 0x00000000}, Case{0x00123456, 0x00000000}, Case{0x80FF0000, 0x80FF0000},
                   Case{0x80808080, 0x80808080}, Case{0x03C80000, 0x03AA0000}}) {
        ASSERT_EQ(bitmap.SetPixel(1, 2, Color(c.in)), Ok);
        Color back;
        ASSERT_EQ(bitmap.GetPixel(1, 2, &back), Ok);
        EXPECT_EQ(back.GetValue(), c.out) << std::hex << c.in;
    }
    // Every opaque colour survives.
    for (ARGB v = 0; v < 0x1000000; v += 0x010307) {
        // The stride adds 1 to red, 3 to green and 7 to blue, so 254 samples spread over the whole
        // range without walking all 16 million colours.
        bitmap.SetPixel(0, 0, Color(0xFF000000 | v));
        Color back;
        bitmap.GetPixel(0, 0, &back);
        ASSERT_EQ(back.GetValue(), 0xFF000000 | v);
    }
}

TEST(BitmapPixels, FormatsWithoutAlphaStayOpaqueAndOutOfRangeFails) {
    Bitmap bitmap(2, 2, PixelFormat24bppRGB);
    ASSERT_EQ(bitmap.SetPixel(0, 0, Color(0x40112233)), Ok);
    Color back;
    bitmap.GetPixel(0, 0, &back);
    EXPECT_EQ(back.GetValue(), 0xFF112233u);
    EXPECT_EQ(bitmap.SetPixel(2, 0, Color(0)), InvalidParameter);
    EXPECT_EQ(bitmap.GetPixel(0, -1, &back), InvalidParameter);
    EXPECT_EQ(bitmap.GetPixel(0, 0, nullptr), InvalidParameter);
    // Reading the status also resets it to Ok, which is why the same call gives a different answer
    // on the next line. Code that needs the failure twice has to keep it.
    EXPECT_EQ(bitmap.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(bitmap.GetLastStatus(), Ok);
}

TEST(BitmapLock, ReadsAndWritesEachFormat) {
    Bitmap bitmap(3, 2, PixelFormat32bppARGB);
    bitmap.SetPixel(1, 1, Color(0x80FF0000));
    bitmap.SetPixel(2, 1, Color(0xFF00FF00));
    struct Case {
        PixelFormat format;
        std::uint32_t translucent;  // pixel (1, 1) as read in the format
    };
    // Red 255 at alpha 128 premultiplies to 255 * 128 / 255 = 128, hence 0x80800000. The format
    // without alpha gets the straight colour made opaque, 0xFFFF0000, and not the colour darkened
    // as if over black.
    for (Case c : {Case{PixelFormat32bppARGB, 0x80FF0000}, Case{PixelFormat32bppPARGB, 0x80800000},
                   Case{PixelFormat32bppRGB, 0xFFFF0000}}) {
        BitmapData data{};
        // The area starts at (1, 1), so Scan0 points at that pixel and not at the bitmap's origin.
        // One row of two pixels is 8 bytes, which can be copied without looking at the stride.
        Rect area(1, 1, 2, 1);
        ASSERT_EQ(bitmap.LockBits(&area, ImageLockModeRead, c.format, &data), Ok);
        EXPECT_EQ(data.Width, 2u);
        EXPECT_EQ(data.Height, 1u);
        EXPECT_EQ(data.PixelFormat, c.format);
        std::uint32_t pixels[2];
        std::memcpy(pixels, data.Scan0, 8);
        EXPECT_EQ(pixels[0], c.translucent) << std::hex << c.format;
        EXPECT_EQ(pixels[1], 0xFF00FF00u);
        ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
    }
    BitmapData data{};
    ASSERT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data), Ok);
    EXPECT_EQ(data.Stride, 12);  // 9 bytes rounded up to 4
    // Rows are Stride bytes apart, not width * 3. Pixel (2, 1) starts at byte 2 * 3 = 6 of its
    // row, and green is the middle of its three bytes.
    const auto* row1 = static_cast<const std::uint8_t*>(data.Scan0) + data.Stride;
    EXPECT_EQ(row1[6], 0x00);
    EXPECT_EQ(row1[7], 0xFF);
    EXPECT_EQ(row1[8], 0x00);
    ASSERT_EQ(bitmap.UnlockBits(&data), Ok);

    // Writing: straight ARGB in, premultiplied storage, straight out.
    ASSERT_EQ(bitmap.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
    auto* row0 = static_cast<std::uint32_t*>(data.Scan0);
    row0[0] = 0x40336699;
    row0[1] = 0x00FFFFFF;
    ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
    Color c;
    bitmap.GetPixel(1, 0, &c);
    EXPECT_EQ(c.GetValue(), 0x00000000u);
    bitmap.GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetA(), 0x40);
    // At alpha 64 few steps are left per channel: 0x33 is 51 * 64 / 255 = 12.8, stored as 13, and
    // reads as 52; 0x99 is stored as 38 and reads as 151 instead of 153. Hence the tolerance of 2.
    EXPECT_NEAR(c.GetR(), 0x33, 2);
    EXPECT_NEAR(c.GetB(), 0x99, 2);

    // Premultiplied writes with colour above alpha are clamped to alpha.
    ASSERT_EQ(bitmap.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppPARGB, &data), Ok);
    // Red 255 is more than alpha 64 allows in premultiplied form, so 64 is stored. Read back
    // straight that is 64 * 255 / 64 = 255, and the value looks unchanged.
    static_cast<std::uint32_t*>(data.Scan0)[2] = 0x40FF0000;
    ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
    bitmap.GetPixel(2, 0, &c);
    EXPECT_EQ(c.GetValue(), 0x40FF0000u);
}

TEST(BitmapLock, OneLockAtATimeAndBadRequests) {
    Bitmap bitmap(4, 4, PixelFormat32bppARGB);
    BitmapData data{}, second{};
    Rect outside(2, 2, 3, 1);
    EXPECT_EQ(bitmap.LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &data), InvalidParameter);
    EXPECT_EQ(bitmap.LockBits(nullptr, 0, PixelFormat32bppARGB, &data), InvalidParameter);
    EXPECT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, 0x00030803, &data), InvalidParameter);
    ASSERT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
    EXPECT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &second), WrongState);
    Color c;
    EXPECT_EQ(bitmap.GetPixel(0, 0, &c), WrongState);
    // Unlocking needs the BitmapData that the lock filled in. The refusal keeps the lock in place,
    // so the right one still succeeds next, and only once.
    EXPECT_EQ(bitmap.UnlockBits(&second), InvalidParameter);
    ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
    EXPECT_EQ(bitmap.UnlockBits(&data), InvalidParameter);
}

TEST(BitmapLock, CallerBuffer) {
    Bitmap bitmap(2, 2, PixelFormat32bppARGB);
    // The pixels are in the buffer before the lock is taken, so a write lock must not clear or
    // overwrite the caller's memory. Pixel (1, 1) is buffer[1 * 2 + 1], the last entry.
    std::uint32_t buffer[4] = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C};
    BitmapData data{};
    data.Scan0 = buffer;
    data.Stride = 8;
    ASSERT_EQ(bitmap.LockBits(nullptr, ImageLockModeWrite | ImageLockModeUserInputBuf, PixelFormat32bppARGB, &data),
              Ok);
    EXPECT_EQ(data.Scan0, buffer);
    ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
    Color c;
    bitmap.GetPixel(1, 1, &c);
    EXPECT_EQ(c.GetValue(), 0xFF0A0B0Cu);
}

TEST(BitmapCopy, CloneKeepsPixelsAndConvertsFormats) {
    Bitmap bitmap(4, 3, PixelFormat32bppARGB);
    bitmap.SetPixel(2, 1, Color(0x80FF8000));
    std::unique_ptr<Image> copy(bitmap.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(plat::gdi::testing::pixelAt(*copy, 2, 1), 0x80FF8000u);
    bitmap.SetPixel(2, 1, Color(0));
    EXPECT_EQ(plat::gdi::testing::pixelAt(*copy, 2, 1), 0x80FF8000u);  // a copy, not a view

    bitmap.SetPixel(3, 2, Color(0x40102030));
    // The part's pixel (1, 1) is the source's (2 + 1, 1 + 1) = (3, 2), set with alpha 0x40 just
    // above. The format without alpha makes it opaque.
    std::unique_ptr<Bitmap> part(bitmap.Clone(Rect(2, 1, 2, 2), PixelFormat24bppRGB));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetWidth(), 2u);
    EXPECT_EQ(part->GetPixelFormat(), PixelFormat24bppRGB);
    Color c;
    part->GetPixel(1, 1, &c);
    EXPECT_EQ(c.GetA(), 0xFF);
    EXPECT_EQ(bitmap.Clone(Rect(3, 0, 2, 1), PixelFormat32bppARGB), nullptr);
    EXPECT_EQ(bitmap.GetLastStatus(), InvalidParameter);
}

TEST(GdiBitmap, GetHBITMAPOverATransparentBackgroundKeepsAlpha) {
    // Taken before any handle exists, so the count at the end shows that the one successful
    // DeleteObject released everything GetHBITMAP had made.
    int before = plat::gdi::liveObjectCount();
    Bitmap bitmap(3, 1, PixelFormat32bppARGB);
    bitmap.SetPixel(0, 0, Color(0x80FF0000));
    bitmap.SetPixel(1, 0, Color(0xFF00FF00));
    HBITMAP handle = nullptr;
    ASSERT_EQ(bitmap.GetHBITMAP(Color(0, 0, 0, 0), &handle), Ok);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetObjectType(handle), OBJ_BITMAP);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(handle, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidthBytes, 12);
    cairo_surface_t* surface = plat::gdi::surfaceOfBitmap(handle);
    EXPECT_EQ(plat::gdi::readPixel(surface, 0, 0), 0x80FF0000u);
    EXPECT_EQ(plat::gdi::readPixel(surface, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(plat::gdi::readPixel(surface, 2, 0), 0x00000000u);
    EXPECT_EQ(DeleteObject(handle), TRUE);
    EXPECT_EQ(DeleteObject(handle), FALSE);
    EXPECT_EQ(plat::gdi::liveObjectCount(), before);
}

TEST(GdiBitmap, GetHBITMAPOverAColourComposites) {
    Bitmap bitmap(2, 1, PixelFormat32bppARGB);
    bitmap.SetPixel(0, 0, Color(0x80FF0000));
    HBITMAP handle = nullptr;
    ASSERT_EQ(bitmap.GetHBITMAP(Color(0xFF0000FF), &handle), Ok);
    cairo_surface_t* surface = plat::gdi::surfaceOfBitmap(handle);
    std::uint32_t mixed = plat::gdi::readPixel(surface, 0, 0);
    EXPECT_EQ(mixed >> 24, 0xFFu);
    // Red is 255 * 128 / 255 = 128 and blue is what the pixel lets through, 255 * 127 / 255 = 127.
    // The tolerance of 1 covers rounding. The second pixel was never set, so it shows the
    // background alone.
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 0x80, 1);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 0x7F, 1);
    EXPECT_EQ(plat::gdi::readPixel(surface, 1, 0), 0xFF0000FFu);
    DeleteObject(handle);
}

TEST(GdiBitmap, FromHBITMAPIsAnOpaqueCopy) {
    const std::uint32_t bits[2] = {0x80800000, 0xFF00FF00};  // premultiplied
    HBITMAP handle = CreateBitmap(2, 1, 1, 32, bits);
    ASSERT_NE(handle, nullptr);
    std::unique_ptr<Bitmap> copy(Bitmap::FromHBITMAP(handle, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPixelFormat(), PixelFormat32bppRGB);
    // Alpha is discarded and the stored red 0x80 is kept as it is. Dividing it by the alpha would
    // have given 0xFF.
    EXPECT_EQ(plat::gdi::testing::pixelAt(*copy, 0, 0), 0xFF800000u);
    EXPECT_EQ(plat::gdi::testing::pixelAt(*copy, 1, 0), 0xFF00FF00u);
    DeleteObject(handle);
    EXPECT_EQ(Bitmap::FromHBITMAP(handle, nullptr), nullptr);
}

TEST(ImageSave, WritesAPngThatReadsBackAndRefusesOtherEncoders) {
    testsupport::TemporaryFolder folder;
    Bitmap bitmap(5, 4, PixelFormat32bppARGB);
    bitmap.SetPixel(4, 3, Color(0xFF336699));
    bitmap.SetPixel(0, 0, Color(0x80FFFFFF));
    std::u16string path = plat::utf8ToUtf16(folder / "out.png");
    ASSERT_EQ(bitmap.Save(path.c_str(), &plat::gdi::pngEncoderClsid()), Ok);
    Bitmap back(path.c_str());
    ASSERT_EQ(back.GetLastStatus(), Ok);
    EXPECT_EQ(plat::gdi::testing::pixelAt(back, 4, 3), 0xFF336699u);
    EXPECT_EQ(plat::gdi::testing::pixelAt(back, 0, 0), 0x80FFFFFFu);
    EXPECT_EQ(plat::gdi::testing::pixelAt(back, 1, 1), 0x00000000u);

    CLSID other = plat::gdi::pngEncoderClsid();
    other.Data1 ^= 1;
    EXPECT_EQ(bitmap.Save(plat::utf8ToUtf16(folder / "other.png").c_str(), &other), InvalidParameter);
    EXPECT_FALSE(std::filesystem::exists(folder / "other.png"));
    // A folder that does not exist: nothing is left behind.
    EXPECT_EQ(bitmap.Save(plat::utf8ToUtf16(folder / "no/such/out.png").c_str(), &plat::gdi::pngEncoderClsid()),
              Win32Error);
    // Just out.png may be in the folder. Counting entries also catches a leftover under a
    // temporary name or a created folder, which checks for known names would miss.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

}  // namespace
