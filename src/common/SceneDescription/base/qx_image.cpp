/*
 * Allocates, resizes, fills, copies, crops and scales images of one byte per pixel, each described
 * by a data pointer, a size and a stride. The same view type serves for a buffer that owns its
 * block and for a window into another image, so the caller must know which one it holds: only the
 * former may be released or resized. Scaling builds on the cropping and copying functions,
 * splitting large targets into windows.
 */
#include "common/SceneDescription/base/qx_image.h"

#include "common/SceneDescription/base/qx_memory_allocator.h"

#include <cstring>

namespace QXIM {

// Overwrites buffer.data without freeing it, so an old block must be released first. On failure
// the view is left null with zero sizes.
bool createImageBuffer(QXImageView& buffer, std::int32_t width, std::int32_t height, std::uint32_t flags,
                       const char* name) {
    void* block = nullptr;
    if (width >= 0 && height >= 0) {
        // Multiplied in 64 bits so that the product cannot wrap: 70000 x 70000 is 4900000000,
        // above the 32-bit limit, and is refused.
        std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height);
        if (bytes <= 0xFFFFFFFFu) block = QXBA::qxAlloc(static_cast<std::uint32_t>(bytes), name, flags);
    }
    buffer.data = static_cast<std::uint8_t*>(block);
    if (!block) {
        buffer.width = buffer.height = buffer.stride = 0;
        return false;
    }
    buffer.width = width;
    buffer.height = height;
    buffer.stride = width;
    return true;
}

// data must be the start of an allocated block, not a position inside one as subImageView yields.
void releaseImageBuffer(QXImageView& buffer) {
    if (!buffer.data) return;
    QXBA::qxFree(buffer.data);
    buffer = QXImageView{};
}

bool resizeImageBuffer(QXImageView& buffer, std::int32_t width, std::int32_t height, const char* name) {
    return resizeImageBuffer(buffer, width, height, 0, name);
}

bool resizeImageBuffer(QXImageView& buffer, std::int32_t width, std::int32_t height, std::uint32_t flags,
                       const char* name) {
    // Keeps the block when the byte count is unchanged, as from 640 x 480 to 480 x 640 (307200
    // both). The pixels are not rearranged, and flags and name go unused.
    if (buffer.data && std::int64_t(buffer.stride) * buffer.height == std::int64_t(width) * height) {
        buffer.width = width;
        buffer.height = height;
        buffer.stride = width;
        return true;
    }
    // The old block goes first, so if the allocation fails the former image is lost too.
    releaseImageBuffer(buffer);
    return createImageBuffer(buffer, width, height, flags, name);
}

void fillImageView(QXImageView& view, std::uint8_t value) {
    if (!view.data || view.width <= 0 || view.height <= 0) return;
    if (isContiguous(view)) {
        std::memset(view.data, value, std::size_t(view.width) * std::size_t(view.height));
        return;
    }
    // Row by row, the bytes between width and stride keep their values.
    for (std::int32_t y = 0; y < view.height; ++y) std::memset(view.data + std::ptrdiff_t(y) * view.stride, value, view.width);
}

void clearImageView(QXImageView& view) { fillImageView(view, 0); }

// The extent comes from source alone; destination needs at least as many rows and columns, and the
// two must not overlap.
void copyImageView(const QXImageView& source, QXImageView& destination) {
    if (!source.data || !destination.data || source.width <= 0 || source.height <= 0) return;
    if (isContiguous(source) && isContiguous(destination)) {
        std::memcpy(destination.data, source.data, std::size_t(source.width) * std::size_t(source.height));
        return;
    }
    for (std::int32_t y = 0; y < source.height; ++y)
        std::memcpy(destination.data + std::ptrdiff_t(y) * destination.stride,
                    source.data + std::ptrdiff_t(y) * source.stride, source.width);
}

// Shares the pixels of source and checks no bounds. Keeping its stride makes rows line up: with
// stride 100, x 10 and y 2 start at offset 210.
void subImageView(QXImageView& out, const QXImageView& source, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height) {
    out.data = source.data + std::ptrdiff_t(y) * source.stride + x;
    out.width = width;
    out.height = height;
    out.stride = source.stride;
}

void scaleNearestNeighbor(const QXImageView& source, QXImageView& destination) {
    intern::Scaler_NearestNeighbor<unsigned char> scaler;
    scaler.scale(source, destination);
}

namespace intern {

void Scaler_NearestNeighbor<unsigned char>::scale(const QXImageView& src, QXImageView& dst) {
    const std::int32_t sw = src.width, sh = src.height, dw = dst.width, dh = dst.height;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !src.data || !dst.data) return;
    if (sw == dw && sh == dh) {
        copyImageView(src, dst);
        return;
    }
    // The index tables hold tableSize entries, so a larger target is scaled in quarters,
    // recursively until each fits.
    if (dw > tableSize || dh > tableSize) {
        // Rounded up so that a source one pixel wide never yields an empty quarter; for odd sizes
        // the halves overlap, width 5 giving columns 0-2 and 2-4.
        const std::int32_t qw = (sw + 1) / 2, qh = (sh + 1) / 2;
        const std::int32_t sx[4] = {0, sw / 2, 0, sw / 2}, sy[4] = {0, 0, sh / 2, sh / 2};
        const std::int32_t dx[4] = {0, dw / 2, 0, dw / 2}, dy[4] = {0, 0, dh / 2, dh / 2};
        // Target parts must tile without gap or overlap, so the second takes the odd pixel: 5
        // splits into 2 and 3. An empty part returns at the size test.
        const std::int32_t ddw[4] = {dw / 2, (dw + 1) / 2, dw / 2, (dw + 1) / 2};
        const std::int32_t ddh[4] = {dh / 2, dh / 2, (dh + 1) / 2, (dh + 1) / 2};
        for (int q = 0; q < 4; ++q) {
            QXImageView s, d;
            subImageView(s, src, sx[q], sy[q], qw, qh);
            subImageView(d, dst, dx[q], dy[q], ddw[q], ddh[q]);
            scale(s, d);
        }
        return;
    }
    std::uint16_t row[tableSize], col[tableSize];
    std::int64_t acc = 0;
    // acc is i * sh, so row[i] is i * sh / dh rounded down and stays below sh. Scaling 4 rows to 6
    // picks 0, 0, 1, 2, 2, 3.
    for (std::int32_t i = 0; i < dh; ++i, acc += sh) row[i] = static_cast<std::uint16_t>(acc / dh);
    acc = 0;
    for (std::int32_t j = 0; j < dw; ++j, acc += sw) col[j] = static_cast<std::uint16_t>(acc / dw);
    for (std::int32_t i = 0; i < dh; ++i) {
        const std::uint8_t* s = src.data + std::ptrdiff_t(row[i]) * src.stride;
        std::uint8_t* d = dst.data + std::ptrdiff_t(i) * dst.stride;
        for (std::int32_t j = 0; j < dw; ++j) d[j] = s[col[j]];
    }
}

}  // namespace intern
}  // namespace QXIM
