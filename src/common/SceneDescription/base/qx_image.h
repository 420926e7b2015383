#pragma once
// 8-bit image views of the QX library, image buffers (views that own their
// memory, taken through the allocator hook) and the nearest-neighbour scaler.

#include <cstdint>

struct QXImageView {
    std::uint8_t* data = nullptr;
    std::int32_t width = 0;   // bytes used per row
    std::int32_t height = 0;  // rows
    std::int32_t stride = 0;  // bytes from one row to the next
};

namespace QXIM {

inline bool isContiguous(const QXImageView& v) { return v.stride == v.width; }

// width x height bytes; on failure width and height are 0 and the result false.
[[nodiscard]] bool createImageBuffer(QXImageView& buffer, std::int32_t width, std::int32_t height, std::uint32_t flags,
                                     const char* name);
void releaseImageBuffer(QXImageView& buffer);
// Keeps the memory when stride x height already equals width x height; the
// result tells whether memory is held.
[[nodiscard]] bool resizeImageBuffer(QXImageView& buffer, std::int32_t width, std::int32_t height, const char* name);
[[nodiscard]] bool resizeImageBuffer(QXImageView& buffer, std::int32_t width, std::int32_t height, std::uint32_t flags,
                                     const char* name);

void fillImageView(QXImageView& view, std::uint8_t value);
void clearImageView(QXImageView& view);
// Same sizes.
void copyImageView(const QXImageView& source, QXImageView& destination);
void subImageView(QXImageView& out, const QXImageView& source, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height);
void scaleNearestNeighbor(const QXImageView& source, QXImageView& destination);

namespace intern {

template <class T>
class Scaler {
public:
    virtual ~Scaler() = default;
    virtual void scale(const QXImageView& source, QXImageView& destination) = 0;
};

template <class T>
class Scaler_NearestNeighbor;

// Destinations above 512 in either dimension are split into quadrants until
// every piece fits the 512-entry index tables.
template <>
class Scaler_NearestNeighbor<unsigned char> : public Scaler<unsigned char> {
public:
    static constexpr std::int32_t tableSize = 512;
    void scale(const QXImageView& source, QXImageView& destination) override;
};

}  // namespace intern
}  // namespace QXIM
