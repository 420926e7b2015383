#pragma once
// The verify bridge: reads the ship area, the calibration and the ROFO
// zones of a configuration record into a set-up record, lets a scene
// verify rasterise and compute it, and tells whether the set-up allows 3D
// (1), only 2D (3) or no (-1) man-overboard processing. In the 3D case it
// gives, for a base point of the image, the image line of a standing
// person and the base point's place in the local ship system.
//
// The record's parts given to init must stay valid until reset.

#include "common/SceneDescription/base/qx_math.h"
#include "common/SceneDescription/verify/scene_verify.h"
#include "common/share/vcd/config/config_mask_tags.h"
#include "common/share/vcd/config/config_tag_payloads.h"

#include <cstdint>
#include <memory>

class ConfigDataBase;

namespace QXSD {

// The plane of a zone as its attribute block gives it: tag 1 is the
// orientation (0 horizontal), tag 2 the distance to the reference plane
// in 16.16 metres. A missing tag reads 0, a zero-length entry 1; an entry
// running past the 64-byte area ends the search with 255 (tag 1) or -1
// (tag 2).
struct ZonePlane {
    std::int32_t orientationValue = 0;
    std::int32_t distanceValue = 0;
};
ZonePlane readZonePlane(std::uint8_t attributeCount, const std::uint8_t (&area)[64]);

class SceneVerifyAdapter {
public:
    static constexpr int lineCapacity = CMobBase::lineSamples;
    static constexpr int maxZones = SceneVerifySetup::maxPolygons - 1;
    // Point codes beyond the records' room.
    static constexpr std::uint32_t maxShipPointCode = ShipArea::maxPoints - 3;
    static constexpr std::uint32_t maxZonePointCode = KIVConfigAttributedPolygon::maxPoints - 3;

    enum State : std::int32_t { none = -1, valid3D = 1, lineComputed = 2, only2D = 3 };

    SceneVerifyAdapter() = default;
    ~SceneVerifyAdapter() { reset(); }
    SceneVerifyAdapter(const SceneVerifyAdapter&) = delete;
    SceneVerifyAdapter& operator=(const SceneVerifyAdapter&) = delete;

    // Keeps the parts (any may be null), makes a new scene verify and
    // returns update(true).
    std::int32_t init(const KIVConfig_FrameResolutionTag* imageSize, const KIVConfigTag76* lensData,
                      const CalibrationLines* calibration, const ShipArea* shipArea, const RofoZones* zones);
    // init with the record's analysis size, lens data, calibration block,
    // ship area and ROFO zones; the lens data counts only while the record
    // holds its tag.
    std::int32_t init(const ConfigDataBase& record);
    // 1, 3 or -1, which the state becomes too. Without the calibration only
    // the ship area counts.
    std::int32_t update(bool withCalibration);
    // The line of a person of `height` metres standing on (x, y) in mask
    // pixels; only after an update that gave 1. False leaves the line.
    bool computeHeightLine(float x, float y, float height);
    // The line's image points when `capacity` holds at least their number;
    // `capacity` becomes that number.
    const QXUT::QXVec2* getLine(std::int32_t& capacity) const;
    // State -1, the scene verify deleted.
    void reset();

    std::int32_t state() const { return state_; }
    std::int32_t pointCount() const { return pointCount_; }
    // x: distance to the camera, y: to the ship-border plane, z: elevation
    // above the water.
    const QXUT::QXVec3& footPoint() const { return foot_; }
    const CMobBaseSceneVerify* verifier() const { return verifier_.get(); }

private:
    void readCalibration(SceneVerifySetup& s) const;
    void readZones(SceneVerifySetup& s) const;

    const KIVConfig_FrameResolutionTag* imageSize_ = nullptr;
    const KIVConfigTag76* lens_ = nullptr;
    const CalibrationLines* calibration_ = nullptr;
    const RofoZones* zones_ = nullptr;
    const ShipArea* shipArea_ = nullptr;
    const ConfigDataBase* record_ = nullptr;
    std::int32_t pointCount_ = 0;
    std::int32_t state_ = none;
    QXUT::QXVec2 line_[lineCapacity];
    QXUT::QXVec3 foot_;
    std::unique_ptr<CMobBaseSceneVerify> verifier_;
};

}  // namespace QXSD
