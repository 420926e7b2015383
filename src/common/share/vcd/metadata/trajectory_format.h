#pragma once
// What the readers and writers of the trajectory tags share: the point bits
// of the header's flag byte, a point in its coded form, and the completion
// that derives the centre or the box from what a point codes.

#include <cstdint>

enum class TrajectoryTag : std::uint8_t {
    Trajectory,      // tag 6
    Trajectory2,     // tag 66
    FaceTrajectory,  // tag 65
};

namespace trajectoryBits {
inline constexpr std::uint8_t kCenter = 0x01;  // tag 66: centre and base point
inline constexpr std::uint8_t kCorner = 0x02;  // left, top
inline constexpr std::uint8_t kMotion = 0x04;  // tags 6 and 66
inline constexpr std::uint8_t kSize = 0x08;    // width, height
inline constexpr std::uint8_t kOffset = 0x10;  // centre offset from the middle of the box
inline constexpr std::uint8_t kFlags = 0x20;   // per-point flags byte
inline constexpr std::uint8_t kFlag6 = 0x40;
inline constexpr std::uint8_t kFlag7 = 0x80;
inline constexpr std::uint8_t kPointBits = 0x3F;
}  // namespace trajectoryBits

// Chunk and field widths of the payload header. The defaults are what a
// reader takes for counts that cannot be read: 0, which is width 1 in the
// n+1 form and 0 in the direct form.
struct TrajectoryWidths {
    std::uint32_t time = 1;
    std::uint32_t skip = 0;
    std::uint32_t initialPosition = 1;
    std::uint32_t position = 1;
    std::uint32_t initialSize = 1;
    std::uint32_t size = 1;
    std::uint32_t initialOffset = 1;
    std::uint32_t offset = 0;
    std::uint32_t flags = 1;
    std::uint32_t initialMotion = 1;
    std::uint32_t motion = 1;
    std::uint32_t sizeValue = 1;     // tag 66
    std::uint32_t initialScore = 1;  // tag 65
    std::uint32_t score = 0;
};

// The low n bits of value as a two's complement number. A field of no bits
// is 0, and one of 32 bits or more is value itself.
inline std::uint32_t signExtendField(std::uint32_t value, std::uint64_t n) {
    if (n == 0) return 0;
    if (n >= 32) return value;
    const std::uint32_t sign = 1u << (n - 1);
    return ((value & ((sign << 1) - 1)) ^ sign) - sign;
}

// One point as the payload codes it. Coordinates wrap at 16 bits.
struct TrajectoryCodedPoint {
    std::int16_t centerX = 0;
    std::int16_t centerY = 0;
    std::int16_t baseX = 0;
    std::int16_t baseY = 0;
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t offsetX = 0;  // tag 66: doubled form
    std::int16_t offsetY = 0;
    std::int16_t motionX = 0;
    std::int16_t motionY = 0;
    std::uint32_t time = 0;
    std::uint32_t size = 0;   // tag 66
    std::uint32_t label = 0;  // tag 65
    std::uint16_t score = 0;  // tag 65
    std::uint16_t confidence = 0;
    std::uint8_t skipped = 0;
    std::uint8_t flags = 0;
    std::uint8_t hasMotion = 0;
};

// Centre from box (corner and offset coded, centre not) or box from centre
// (centre, size and offset coded, corner not); then right and bottom from the
// width and height. Tag 6 keeps the camera's rule for odd widths of boxes
// left of (above) zero. The point bits pick the fields by masks rather than
// tests: the completion runs for every point read and written.
template <TrajectoryTag tag>
inline void completeTrajectoryPoint(std::uint8_t pointBits, TrajectoryCodedPoint& p) {
    using namespace trajectoryBits;
    const int sizeMask = -static_cast<int>((pointBits / kSize) & 1);
    const int offsetMask = -static_cast<int>((pointBits / kOffset) & 1);
    const int w = p.width & sizeMask;
    const int h = p.height & sizeMask;
    const int ox = p.offsetX & offsetMask;
    const int oy = p.offsetY & offsetMask;
    const std::uint8_t form = pointBits & (kCenter | kCorner | kSize | kOffset);
    if ((form & ~kSize) == (kCorner | kOffset)) {
        const auto right = static_cast<std::int16_t>(p.left + w);
        const auto bottom = static_cast<std::int16_t>(p.top + h);
        if constexpr (tag == TrajectoryTag::Trajectory2) {
            p.centerX = static_cast<std::int16_t>((p.left + right + ox) / 2);
            p.centerY = static_cast<std::int16_t>((p.top + bottom + oy) / 2);
        } else {
            p.centerX = static_cast<std::int16_t>((p.left + right) / 2 + ox);
            p.centerY = static_cast<std::int16_t>((p.top + bottom) / 2 + oy);
        }
    } else if (form == (kCenter | kSize | kOffset)) {
        if constexpr (tag == TrajectoryTag::Trajectory2) {
            p.left = static_cast<std::int16_t>(p.centerX - (ox + w) / 2);
            p.top = static_cast<std::int16_t>(p.centerY - (oy + h) / 2);
        } else {
            p.left = static_cast<std::int16_t>(p.centerX - (w >> 1) - ox);
            p.top = static_cast<std::int16_t>(p.centerY - (h >> 1) - oy);
            if constexpr (tag == TrajectoryTag::Trajectory) {
                if ((w & 1) != 0 && p.left < 0) p.left = static_cast<std::int16_t>(p.left - 1);
                if ((h & 1) != 0 && p.top < 0) p.top = static_cast<std::int16_t>(p.top - 1);
            }
        }
    }
    p.right = static_cast<std::int16_t>(p.left + w);
    p.bottom = static_cast<std::int16_t>(p.top + h);
}
