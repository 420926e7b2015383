#pragma once
// The analysis format chosen by a 32-bit format id: analysis size, block
// grid, and conversion between pixels and 1/32768 units of the frame.

#include <cstdint>

struct KavrelFormat {
    static constexpr std::uint32_t kDefaultFormatId = 0x70003;

    // The block-grid header that block masks and maps carry.
    std::uint8_t blockColumns;
    std::uint8_t blockRows;
    std::uint8_t blockWidth;
    std::uint8_t blockHeight;
    std::uint8_t gridOffsetX;
    std::uint8_t gridOffsetY;
    std::uint32_t unitCode;  // always 4; kept since records embedding it are copied whole
    std::int32_t width;      // analysis width in pixels, 32768 when resolution independent
    std::int32_t height;
    bool resolutionIndependent;

    // The default format (0x70003).
    KavrelFormat();
    // The default format, then setFormatId(formatId).
    explicit KavrelFormat(std::uint32_t formatId);

    // Never fails; logs resolution codes it does not know.
    void setFormatId(std::uint32_t formatId);
    // Stores both only when both are positive.
    void setFrameSize(std::int32_t frameWidth, std::int32_t frameHeight);

    // 1/32768 units to pixels: (v * size + 16384) >> 15.
    std::int32_t fromUnitX(std::int32_t v) const;
    std::int32_t fromUnitY(std::int32_t v) const;
    // Pixels, clamped to the image, to 1/32768 units, rounded; 0 while the
    // size is not positive.
    std::int32_t toUnitX(std::int32_t x) const;
    std::int32_t toUnitY(std::int32_t y) const;

    bool isResolutionIndependent() const { return resolutionIndependent; }
};
