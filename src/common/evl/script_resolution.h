#pragma once
// The coordinate system of a task script: the picture size, the Min and Max
// of its Resolution statement and the stored range, with the conversions
// between script, stored (0..rangeX), pixel and normalised (-1..1)
// coordinates. All arithmetic is single precision, left to right, integer
// fields converted to float first; integer results truncate toward zero.

#include <cstdint>

// Truncation toward zero that stays defined for every float: NaN gives 0,
// values beyond the 32-bit range its nearest end.
std::int32_t truncateToInt32(float v);

struct ScriptResolution {
    std::int32_t decimals = 1;
    std::int32_t minX = 0;
    std::int32_t minY = 0;
    std::int32_t maxX = 0;
    std::int32_t maxY = 0;
    std::int32_t width = 176;
    std::int32_t height = 144;
    std::int32_t spareWidth = 176;
    std::int32_t spareHeight = 144;
    std::int32_t rangeX = 32768;
    std::int32_t rangeY = 32768;

    // Also sets decimals to 10^floor(4 b / 10), b the bit length of
    // min(width, height) (0 when not positive).
    void setSize(std::int32_t w, std::int32_t h);
    void setMin(std::int32_t x, std::int32_t y);
    void setMax(std::int32_t x, std::int32_t y);
    // Packed pairs: x in the low 16 bits, y in the high 16 bits; signed for
    // Min and Max, unsigned for the size.
    void setSize(std::uint32_t packed);
    void setMin(std::uint32_t packed);
    void setMax(std::uint32_t packed);

    bool isCustomRange() const;
    bool isRanged() const;
    bool isValidRange() const;

    // Script coordinates to stored units.
    std::int32_t xToStored(float x) const;
    std::int32_t yToStored(float y) const;
    // Script coordinates to pixels (counter positions).
    std::int32_t xToPixel(float x) const;
    std::int32_t yToPixel(float y) const;
    // Stored units to script coordinates, rounded to `decimals`.
    float xFromStored(std::int32_t a) const;
    float yFromStored(std::int32_t a) const;
    float lengthFromStored(std::int32_t a) const;
    // Pixels to script coordinates.
    float xFromPixel(std::int32_t a) const;
    float yFromPixel(std::int32_t a) const;
    // Between pixels and -1..1 (rules XML).
    float lengthToNormalized(float a) const;
    float xToNormalized(float a) const;
    float yToNormalized(float a) const;
    std::int32_t lengthFromNormalized(float x) const;
    std::int32_t xFromNormalized(float x) const;
    std::int32_t yFromNormalized(float y) const;

    friend bool operator==(const ScriptResolution&, const ScriptResolution&) = default;
};
static_assert(sizeof(ScriptResolution) == 44);
