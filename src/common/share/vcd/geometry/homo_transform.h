#pragma once
// The homography between two pan/tilt/zoom positions of a camera that only
// rotates about its centre, with the principal point in the image centre and
// a focal length of zoom / 100 image widths; the 4 x 4 matrix helpers it
// shares with the calibration editor.
//
// Matrices are 4 x 4 floats, row-major (element (r, c) at 4 r + c); a point
// is mapped as the column (x, y, z, 1) and divided by the fourth component.

#include <cstddef>
#include <cstdint>

#include "common/share/vcd/geometry/ptz_transform.h"

class HomoTransform : public PTZ_TransformIfc {
public:
    // The most points mapAndClip reads and writes; callers give room for this
    // many (x, y) pairs.
    static constexpr std::uint32_t maxShapePoints = 64;
    // Clipping keeps points up to this far outside the image.
    static constexpr std::int32_t clipMargin = 100;
    // Frames wider or higher than this are refused.
    static constexpr std::int32_t maxImageSize = 65535;

    HomoTransform();
    virtual ~HomoTransform() = default;

    // False also for a zero zoom at either position and for an image size
    // outside 1..maxImageSize. Repeated arguments (the fourth position words
    // aside) return the stored validity without recomputing.
    [[nodiscard]] bool prepare(std::int32_t width, std::int32_t height, const ptzPosition& from,
                               const ptzPosition& to) override;
    // Count 0 and false also for more than maxPoints points in or out.
    [[nodiscard]] bool apply(const std::int32_t* xs, const std::int32_t* ys, std::uint32_t count, std::int32_t* outXs,
                             std::int32_t* outYs, std::uint8_t& outCount, bool closed) override;

    // apply for interleaved (x, y) pairs in normalised units, written as
    // float pixel pairs; up to maxShapePoints points in and out.
    [[nodiscard]] bool mapAndClip(const std::int32_t* points, std::uint32_t count, float* outPoints,
                                  std::uint32_t& outCount,
                                  bool closed);
    // Maps one pixel position in place through H, divided by the signed Z
    // (infinite for a direction 90 degrees off the new axis); left as it
    // is, and false, without a valid prepare.
    [[nodiscard]] bool mapPoint(float& x, float& y) const;

    // m = R(a, b, c) with the translation column (tx, ty, tz) and the last
    // row (0, 0, 0, 1); angles in degrees.
    static void rotationTranslationMatrix(float* m, float tx, float ty, float tz, float a, float b, float c);
    // Writes only the upper-left 3 x 3 block of m with R(a, b, c):
    // row 0 = (cc ca, sc ca, -sa)
    // row 1 = (sb sa cc - sc cb, sb sa sc + cc cb, sb ca)
    // row 2 = (sc sb + sa cb cc, sa cb sc - sb cc, cb ca)
    // the transpose of Rz(c) Ry(a) Rx(b).
    static void eulerRotationMatrix(float* m, float a, float b, float c);
    // out = p q; out must be neither p nor q.
    static void composeHomography(const float* p, float* out, const float* q);
    // Degrees to radians: (float)(4 atan(1)) / 180 d.
    static float radians(float degrees);

    std::int32_t width = 0;
    std::int32_t height = 0;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float depthOffset = 0.0f;  // mapped points get z = 1 - depthOffset
    float H[16] = {};
    ptzPosition from;
    ptzPosition to;
    std::uint8_t valid = 0;

private:
    // Maps and clips count normalised points into out (pairs); false when a
    // list would exceed limit points.
    [[nodiscard]] bool mapClipped(const std::int32_t* xs, const std::int32_t* ys, std::size_t stride,
                                  std::uint32_t count,
                                  std::int32_t* out, std::uint32_t limit, std::uint32_t& outCount, bool closed) const;
};

// The overlay's point mapper: a list of points in normalised units drawn at
// `position`, mapped to pixels of the current camera position, or only
// scaled when PTZ mapping is off or the current position is unknown.
struct PtzPointMapper {
    static constexpr std::uint8_t closedMode = 2;

    HomoTransform transform;
    ptzPosition position;
    bool ptzEnabled = false;
    std::int32_t xs[PTZ_TransformIfc::maxPoints] = {};
    std::int32_t ys[PTZ_TransformIfc::maxPoints] = {};
    std::int32_t outXs[PTZ_TransformIfc::maxPoints] = {};
    std::int32_t outYs[PTZ_TransformIfc::maxPoints] = {};
    std::uint8_t count = 0;
    std::uint8_t outCount = 0;
    std::uint8_t mode = 0;  // closedMode: a closed polygon, else an open polyline

    // apply's result on the mapped path; false on the plain one.
    [[nodiscard]] bool mapPoints(std::int32_t width, std::int32_t height, const ptzPosition& current);
};
