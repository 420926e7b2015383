#pragma once
// The pan/tilt/zoom transform: maps points drawn at one camera position to
// where the same directions appear at another. HomoTransform implements it.

#include <cstdint>

// A camera position: pan and tilt in hundredths of a degree (0..36000), zoom
// in hundredths of the focal length in image widths, 0 when no position is
// known. The fourth word is carried along and never compared. Unsigned: the
// positions of the configuration and of the stream cover 0..36000, which a
// signed 16-bit word cannot hold.
struct ptzPosition {
    std::uint16_t pan = 0;
    std::uint16_t tilt = 0;
    std::uint16_t zoom = 0;
    std::uint16_t extra = 0;

    // Pan, tilt and zoom equal.
    bool samePlace(const ptzPosition& other) const {
        return pan == other.pan && tilt == other.tilt && zoom == other.zoom;
    }
};

class PTZ_TransformIfc {
public:
    // The most points apply writes; callers give room for this many.
    static constexpr std::uint32_t maxPoints = 32;

    // Sets up (and caches by these arguments) the mapping from `from` to `to`
    // for a frame of width x height pixels; false when no valid transform
    // results.
    [[nodiscard]] virtual bool prepare(std::int32_t width, std::int32_t height, const ptzPosition& from,
                                       const ptzPosition& to) = 0;
    // Maps count points in 1/32768 units to pixels and clips a closed polygon
    // or an open polyline to the image; writes the new count. Count 0 and
    // false without a valid prepare.
    [[nodiscard]] virtual bool apply(const std::int32_t* xs, const std::int32_t* ys, std::uint32_t count,
                                     std::int32_t* outXs,
                                     std::int32_t* outYs, std::uint8_t& outCount, bool closed) = 0;

protected:
    ~PTZ_TransformIfc() = default;
};
