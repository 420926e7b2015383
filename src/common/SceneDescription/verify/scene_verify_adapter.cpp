/*
 * Turns the parts of a configuration record into one set-up record for the scene verify and keeps
 * the outcome as a state. update checks the image size, fills polygon 0 from the ship area and the
 * following polygons from the zones, then lets the scene verify judge the set-up. Zones are read
 * only behind a complete calibration, so a gap in the calibration data leaves the ship area alone.
 * computeHeightLine works only after a 3D result and stores the line and the foot point that
 * getLine and footPoint hand out.
 */
#include "common/SceneDescription/verify/scene_verify_adapter.h"

#include "common/SceneDescription/base/qx_log.h"
#include "common/share/vcd/config/config_data_base.h"
#include "common/share/vcd/config/zone_attributes.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace QXSD {

namespace {

using QXUT::QXVec2;
using QXUT::QXVec3;

constexpr const char* logPrefix = "SceneVerifyAdapter::update: ";
// Scale of polygon points and of the vanishing point: a stored 16384 becomes 0.5.
constexpr float unitScale = 1.0f / 32768.0f;
// Scale of 16.16 fixed-point values: a stored 98304 becomes 1.5.
constexpr float fixedScale = 1.0f / 65536.0f;
// The largest image the set-up computation takes.
constexpr std::uint32_t maxImageSide = 32767;

// The record's presence bit of the camera's lens data.
constexpr std::uint16_t lensDataOption = 76;

// Bits of the calibration block's presence byte. readCalibration tests them nested in the order
// vanishing point, elevation, distance, focal length, distortion, so a value is read only when
// those before it are present.
constexpr std::uint8_t flagVanishingPoint = 0x08;
constexpr std::uint8_t flagDistortion = 0x10;
constexpr std::uint8_t flagFocalLength = 0x20;
constexpr std::uint8_t flagDistance = 0x40;
constexpr std::uint8_t flagElevation = 0x80;

// Writes n points without a bound check, so callers compare n with the source's maxPoints first.
// An n of 0 gives an empty polygon.
void setPoints(SetupPolygon& polygon, const KIVConfigPoint* points, std::uint32_t n) {
    polygon.pointCount = std::int32_t(n);
    for (std::uint32_t k = 0; k < n; ++k)
        polygon.points[k] = QXVec2{float(points[k].x) * unitScale, float(points[k].y) * unitScale};
}

}  // namespace

ZonePlane readZonePlane(std::uint8_t attributeCount, const std::uint8_t (&area)[64]) {
    ZonePlane plane;
    const ZoneAttributes::Lookup orientation = ZoneAttributes::find(attributeCount, area, zoneAttribute::kOrientation);
    plane.orientationValue = orientation.found == ZoneAttributes::Found::damaged ? 255
                             : orientation.found == ZoneAttributes::Found::yes   ? orientation.lastByte
                                                                                 : 0;
    const ZoneAttributes::Lookup distance = ZoneAttributes::find(attributeCount, area, zoneAttribute::kDistance);
    plane.distanceValue = distance.found == ZoneAttributes::Found::damaged ? -1 : std::int32_t(distance.value);
    return plane;
}

std::int32_t SceneVerifyAdapter::init(const KIVConfig_FrameResolutionTag* imageSize, const KIVConfigTag76* lensData,
                                      const CalibrationLines* calibration, const ShipArea* shipArea,
                                      const RofoZones* zones) {
    imageSize_ = imageSize;
    lens_ = lensData;
    calibration_ = calibration;
    shipArea_ = shipArea;
    zones_ = zones;
    // Without a record the lens data's own flag alone decides whether it counts.
    record_ = nullptr;
    // The old scene verify is freed before the new one is made. A failed allocation leaves null,
    // which update answers with none.
    verifier_.reset();
    verifier_.reset(new (std::nothrow) CMobBaseSceneVerify);
    return update(true);
}

std::int32_t SceneVerifyAdapter::init(const ConfigDataBase& record) {
    imageSize_ = &record.frameResolution;
    lens_ = &record.tag76;
    calibration_ = &record.tagFF10;
    shipArea_ = &record.tag89;
    zones_ = &record.tagFF11;
    record_ = &record;
    verifier_.reset();
    verifier_.reset(new (std::nothrow) CMobBaseSceneVerify);
    return update(true);
}

void SceneVerifyAdapter::reset() {
    state_ = none;
    verifier_.reset();
}

// Fills the calibration fields step by step and sets calibrationPresent only when the required
// parts are there and usable. Values read before a missing part stay in the set-up, so
// calibrationPresent decides whether they mean anything.
void SceneVerifyAdapter::readCalibration(SceneVerifySetup& s) const {
    const CalibrationLines& c = *calibration_;
    const std::uint8_t flags = c.presence;
    bool complete = false;
    if ((flags & flagVanishingPoint) != 0) {
        s.vanishingPointX = float(c.p3a) * unitScale;
        s.vanishingPointY = float(c.p3b) * unitScale;
        if ((flags & flagElevation) != 0) {
            // The elevation is signed; a camera at or below the water is no calibration.
            const std::int32_t elevation = std::int32_t(c.p7);
            // The elevation was cast to a signed value: a stored 0xFFFF0000 is -65536 and gives
            // -1.0 m here.
            s.cameraHeight = float(elevation) * fixedScale;
            if ((flags & flagDistance) != 0) {
                s.cameraDistance = float(c.p6) * fixedScale;
                if ((flags & flagFocalLength) != 0) {
                    const bool imager = lens_ != nullptr && lens_->flag3 &&
                                        (record_ == nullptr || record_->getOption(lensDataOption));
                    // A focal length of 0 makes the ratios infinite or NaN; the isfinite tests
                    // below then keep the calibration from counting as complete.
                    const float focal = float(c.p5);
                    s.openingRatioX = imager ? float(lens_->value0) / focal : 0.0f;
                    s.openingRatioY = imager ? float(lens_->value1) / focal : 0.0f;
                    // Distortion is optional: without it k1 and k2 keep the set-up's initial
                    // values and the calibration can still be complete.
                    if ((flags & flagDistortion) != 0) {
                        s.k1 = float(c.p4a) * fixedScale;
                        s.k2 = float(c.p4b) * fixedScale;
                    }
                    const bool ratios = std::isfinite(s.openingRatioX) && std::isfinite(s.openingRatioY) &&
                                        s.openingRatioX > 0 && s.openingRatioY > 0;
                    if (!imager) QXBA::qxWarn(logPrefix, "no imager size in the lens data -> calibration not complete");
                    else if (!ratios) QXBA::qxWarn(logPrefix, "opening ratios not usable -> calibration not complete");
                    if (elevation <= 0) QXBA::qxWarn(logPrefix, "elevation ", s.cameraHeight, " m not above the water -> calibration not complete");
                    complete = ratios && elevation > 0;
                }
            }
        }
    }
    s.calibrationPresent = complete ? 1 : 0;
}

void SceneVerifyAdapter::readZones(SceneVerifySetup& s) const {
    const std::uint32_t count = std::min<std::uint32_t>(zones_->count, RofoZones::maxEntries);
    std::uint32_t unused = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const KIVConfigAttributedPolygon* zone = zones_->entries[i];
        if (zone == nullptr) continue;
        const std::uint32_t code = zone->pointCountMinus3;
        // The count is stored less 3 and wraps at 256: code 1 means 4 points, code 253 means 0.
        const std::uint32_t n = (code + 3) % 256;
        if (n > KIVConfigAttributedPolygon::maxPoints) {
            QXBA::qxWarn(logPrefix, "ROFO zone ", i + 1, ": point code ", code, " out of range -> zone not used");
            continue;
        }
        // Polygon 0 already holds the ship area, so zones fill the rest. Further zones are only
        // counted, for one warning after the loop.
        if (s.polygonCount >= SceneVerifySetup::maxPolygons) {
            ++unused;
            continue;
        }
        SetupPolygon& polygon = s.polygons[s.polygonCount++];
        setPoints(polygon, zone->points, n);
        const ZonePlane plane = readZonePlane(std::uint8_t(zone->itemCount), zone->items);
        // 0 is horizontal and becomes 1; any other value, also the 255 of a damaged block, counts
        // as vertical (2).
        polygon.orientation = plane.orientationValue != 0 ? 2 : 1;
        polygon.offset = float(plane.distanceValue) * fixedScale;
    }
    if (unused != 0)
        QXBA::qxWarn(logPrefix, unused, " ROFO zone(s) beyond the ", maxZones, "th not used");
}

std::int32_t SceneVerifyAdapter::update(bool withCalibration) {
    // Set first, so that the early returns below leave the state at none.
    state_ = none;
    if (imageSize_ == nullptr || imageSize_->width == 0 || imageSize_->height == 0) return none;
    const std::int32_t w = imageSize_->width, h = imageSize_->height;
    if (std::uint32_t(w) > maxImageSide || std::uint32_t(h) > maxImageSide) {
        QXBA::qxWarn(logPrefix, "image size ", w, " x ", h, " not appropriate");
        return none;
    }
    // After reset there is no scene verify, so update gives none until init makes a new one.
    if (!verifier_ || verifier_->initialize(w, h, w) != 0) return none;

    SceneVerifySetup s;
    s.calibrationPresent = 0;
    if (withCalibration && calibration_ != nullptr) readCalibration(s);

    // Patch 0 is the ship area, vertical at offset 0.
    SetupPolygon& ship = s.polygons[0];
    s.polygonCount = 1;
    ship.orientation = 2;
    ship.offset = 0;
    if (shipArea_ != nullptr) {
        const std::uint32_t code = shipArea_->pointCountMinus3;
        const std::uint32_t n = (code + 3) % 256;
        if (!shipArea_->flag0) QXBA::qxWarn(logPrefix, "no ship area -> no set-up");
        else if (n > ShipArea::maxPoints) QXBA::qxWarn(logPrefix, "ship area point code ", code, " out of range -> no ship area");
        else setPoints(ship, shipArea_->points, n);
    }
    if (s.calibrationPresent && zones_ != nullptr) readZones(s);

    const std::int32_t r = verifier_->setupFromPolygons(s);
    // Any other result keeps the none set at the start.
    if (r == 2) state_ = valid3D;
    else if (r == 1) state_ = only2D;
    return state_;
}

// Can be called repeatedly, since lineComputed admits the call as well as valid3D. When the scene
// verify refuses, the state falls back to valid3D while line_, pointCount_ and foot_ keep their
// last values.
bool SceneVerifyAdapter::computeHeightLine(float x, float y, float height) {
    if ((state_ != valid3D && state_ != lineComputed) || !verifier_) return false;
    QXVec2 image[lineCapacity];
    QXVec3 lsCs[lineCapacity];
    int count = 0;
    if (!verifier_->getPersonHeightLine(QXVec2{x, y}, height, image, lsCs, count)) {
        state_ = valid3D;
        return false;
    }
    if (count <= 0) return false;
    foot_ = lsCs[0];
    const float w = float(imageSize_->width), h = float(imageSize_->height);
    int n = 0;
    // Copies up to and including the first point outside the image, so the line reaches the
    // border. With width 640, x values 600, 630, 655, 680 give three points; x = 640 still counts
    // as inside.
    for (int i = 0; i < count && i < lineCapacity; ++i) {
        line_[n++] = image[i];
        if (image[i].x < 0 || image[i].x > w || image[i].y < 0 || image[i].y > h) break;
    }
    pointCount_ = n;
    state_ = lineComputed;
    return true;
}

// Too small a capacity gives null but still reports the number needed, so a caller can ask again
// with enough room.
const QXVec2* SceneVerifyAdapter::getLine(std::int32_t& capacity) const {
    const std::int32_t given = capacity;
    capacity = pointCount_;
    return given >= pointCount_ ? line_ : nullptr;
}

}  // namespace QXSD
