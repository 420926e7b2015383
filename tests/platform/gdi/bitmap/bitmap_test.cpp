// GDI bitmap objects: creation, their description, the handle table and
// deletion.
#include "platform/gdi/gdi.h"
#include "platform/win32/base/last_error.h"

#include <gtest/gtest.h>

namespace {

TEST(CreateBitmap, BlackWithoutBitsAndTheGivenRowsWith) {
    HBITMAP black = CreateBitmap(3, 2, 1, 32, nullptr);
    ASSERT_NE(black, nullptr);
    // Without initial bits the pixels are opaque black, with the alpha byte set.
    EXPECT_EQ(plat::gdi::readPixel(plat::gdi::surfaceOfBitmap(black), 2, 1), 0xFF000000u);
    // Rows lie one after another from the top, three pixels each, so index 3 is column 0 of row 1.
    const std::uint32_t rows[6] = {1, 2, 3, 0xFF112233, 5, 6};
    HBITMAP given = CreateBitmap(3, 2, 1, 32, rows);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(plat::gdi::readPixel(plat::gdi::surfaceOfBitmap(given), 0, 1), 0xFF112233u);
    EXPECT_EQ(DeleteObject(black), TRUE);
    EXPECT_EQ(DeleteObject(given), TRUE);
}

TEST(CreateBitmap, OtherFormatsAndSizesFail) {
    struct Case {
        int w, h;
        UINT planes, bits;
    };
    // Each case breaks one thing: no width, a negative height, 24 bits, two planes, and a width of
    // 40000.
    for (Case c : {Case{0, 1, 1, 32}, Case{1, -1, 1, 32}, Case{4, 4, 1, 24}, Case{4, 4, 2, 32}, Case{40000, 1, 1, 32}}) {
        // The error is reset for every case, so a code left by the previous one cannot satisfy the
        // check.
        SetLastError(0);
        EXPECT_EQ(CreateBitmap(c.w, c.h, c.planes, c.bits, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(GdiObjects, DescriptionsAndUnknownHandles) {
    HBITMAP bitmap = CreateBitmap(7, 3, 1, 32, nullptr);
    // A null buffer asks for the size needed.
    EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    BITMAP bm{};
    // One byte short copies no partial description: the call returns 0 and sets an error.
    EXPECT_EQ(GetObjectW(bitmap, sizeof bm - 1, &bm), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmType, 0);
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 3);
    // Seven pixels of four bytes each.
    EXPECT_EQ(bm.bmWidthBytes, 28);
    EXPECT_EQ(bm.bmPlanes, 1);

    // The address of a local variable is a non-null handle that names no object, so each call has
    // to refuse it.
    int notAnObject = 0;
    EXPECT_EQ(GetObjectType(&notAnObject), 0u);
    EXPECT_EQ(GetObjectW(&notAnObject, sizeof bm, &bm), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DeleteObject(&notAnObject), FALSE);
    EXPECT_EQ(DeleteObject(nullptr), FALSE);
    EXPECT_EQ(DeleteObject(bitmap), TRUE);
    EXPECT_EQ(GetObjectType(bitmap), 0u);
}

TEST(GdiObjects, SelectedObjectsAreNotDeletedAndStockOnesStay) {
    HBITMAP bitmap = CreateBitmap(1, 1, 1, 32, nullptr);
    plat::gdi::GdiObject* object = plat::gdi::objectOf(bitmap);
    ASSERT_NE(object, nullptr);
    // A selected object refuses deletion and stays valid.
    object->select();
    EXPECT_EQ(DeleteObject(bitmap), FALSE);
    EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP);
    // The selection has to end first, or it would be what keeps the object. As a stock object it
    // then reports a successful deletion and yet remains.
    object->deselect();
    object->markStock();
    EXPECT_EQ(DeleteObject(bitmap), TRUE);
    EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP);
}

}  // namespace

namespace {

TEST(CreateDIBSection, TopDownPixelsThroughTheBitsPointer) {
    BITMAPINFO info{};
    // The negative height asks for rows stored from the top down; the description below reports it
    // as 3.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    cairo_surface_t* surface = plat::gdi::surfaceOfBitmap(dib);
    EXPECT_EQ(plat::gdi::readPixel(surface, 3, 2), 0u);  // transparent black at first
    auto* words = static_cast<std::uint32_t*>(bits);
    // The index is row * width + column, here 11, the last pixel. The surface shows the write at
    // once because it shares this memory.
    words[2 * 4 + 3] = 0xFF00FF00u;  // row 2 from the top
    EXPECT_EQ(plat::gdi::readPixel(surface, 3, 2), 0xFF00FF00u);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(dib, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBits, bits);
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_TRUE(DeleteObject(dib));

    struct Bad {
        LONG height;
        WORD bitCount;
        UINT usage;
    };
    // One field is wrong at a time: a bottom-up height, 24 bits, another colour usage, and no
    // height.
    for (const Bad& b : {Bad{3, 32, DIB_RGB_COLORS}, Bad{-3, 24, DIB_RGB_COLORS}, Bad{-3, 32, 1}, Bad{0, 32, 0}}) {
        info.bmiHeader.biHeight = b.height;
        info.bmiHeader.biBitCount = b.bitCount;
        SetLastError(0);
        EXPECT_EQ(CreateDIBSection(nullptr, &info, b.usage, &bits, nullptr, 0), nullptr);
        // A failed call also clears the caller's pointer, which on the first pass still held the
        // address of the deleted section.
        EXPECT_EQ(bits, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

}  // namespace
