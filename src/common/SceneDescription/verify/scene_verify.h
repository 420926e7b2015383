#pragma once
// The scene of a set-up under check: the set-up's polygons (the ship area
// and the zones, as fractions of the image) rasterised into a patch mask,
// one bit per polygon, and the set-up computation run on it with the
// calibration values of the set-up record.

#include "common/SceneDescription/base/qx_node_pool.h"
#include "common/SceneDescription/mob/mob_base.h"

#include <cstdint>

namespace QXSD {

struct SetupPolygon {
    static constexpr int maxPoints = 35;
    std::int32_t orientation = 0;  // 1 horizontal, 2 vertical
    float offset = 0;              // metres
    QXUT::QXVec2 points[maxPoints];
    std::int32_t pointCount = 0;
};

struct SceneVerifySetup {
    static constexpr int maxPolygons = 8;
    // The five calibration values below are valid.
    std::uint8_t calibrationPresent = 0;
    float openingRatioX = 0, openingRatioY = 0;
    float k1 = 0, k2 = 0;
    float vanishingPointX = 0, vanishingPointY = 0;  // fractions of the image
    float cameraHeight = 0;                          // metres above the water plane
    float cameraDistance = 0;                        // metres from the ship-border plane
    SetupPolygon polygons[maxPolygons];              // 0: the ship area, then the zones
    std::int32_t polygonCount = 0;
};

// A closed ring of mask pixels with its inclusive bounding box and centre.
class PolygonOutline {
public:
    static constexpr int capacity = 35;
    using Ring = QXUT::NodePoolList<QXPoint, capacity>;

    PolygonOutline() { ring_.init(); }

    // Appends a vertex and recomputes box and centre; false (nothing
    // changed) when the ring is full.
    [[nodiscard]] bool addVertex(std::int32_t x, std::int32_t y);
    void recompute();
    // Every node back to the pool; box and centre zero.
    void clear();

    const Ring& ring() const { return ring_; }
    std::int32_t count() const { return ring_.count; }
    const QXRect& box() const { return box_; }
    const QXPoint& centre() const { return centre_; }

private:
    Ring ring_;
    QXRect box_;
    QXPoint centre_;
};

class CMobBaseSceneVerify : public CMobBase {
public:
    CMobBaseSceneVerify() = default;
    ~CMobBaseSceneVerify() override;

    void reset() override { CMobBase::reset(); }
    // Takes the place of init: the parameter-resolution mask of width x
    // height, cleared, then the base's init. 1 when the mask cannot be had.
    // The stride is not used.
    [[nodiscard]] virtual std::int32_t initialize(std::int32_t width, std::int32_t height, std::int32_t stride);
    void release() override;
    bool getPersonHeightLine(const QXUT::QXVec2& p, float height, QXUT::QXVec2* image, QXUT::QXVec3* lsCs,
                             int& count) const override {
        return CMobBase::getPersonHeightLine(p, height, image, lsCs, count);
    }

    // Fills the own parameter record from the set-up and runs the set-up
    // computation without corrections: 2 when it allows 3D processing, 1
    // when only 2D, 0 when none.
    [[nodiscard]] std::int32_t setupFromPolygons(const SceneVerifySetup& setup);
    // Clears the parameter-resolution mask and fills polygon i with bit i.
    void rasterizePatchPolygons(const SetupPolygon* polygons, std::int32_t count);
    // Fills the outline with bit `bit` into the mask (other bits kept or
    // dropped); the number of pixels set.
    static std::int32_t scanFillPolygon(const PolygonOutline& outline, QXImageView& mask, std::uint8_t bit,
                                        bool keepOtherBits);
    // A point as fractions of the image, undistorted through the water pose.
    QXUT::QXVec2 undistortNormalizedPoint(const QXUT::QXVec2& p) const;

    const parameters& ownParameters() const { return params_; }

private:
    parameters params_;
    bool initialised_ = false;
};

}  // namespace QXSD
