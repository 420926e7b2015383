#pragma once
// One camera's calibration: the parameter sets (a fixed set and a global one
// with pan-tilt-zoom head angles), their acceptance, and the recomputation of
// the derived values the projections use. GPCS is the ground-plane system
// (camera at (0, 0, elevation)), WCCS a world system in metres, WGS84 a
// geographic position in binary angles (2^64 a full turn).

#include "common/SceneDescription/projection/camera_projection.h"

#include <cstdint>
#include <string>

namespace QXSD {

// Binary-angle units per metre on the WGS84 equator: 2^64 / (2 pi 6378137).
constexpr double wgs84UnitsPerMetre = 4.6030533e11;

class CCameraPoseBase : public CCameraProjection {
public:
    struct PtzCameraParameters {
        bool valid = false;
        float pan = 0, tilt = 0, ratioX = 0, ratioY = 0;
        bool operator==(const PtzCameraParameters&) const = default;
    };

    struct SParSet {
        virtual ~SParSet() = default;
        bool isValid_b = false;
        // interior orientation
        std::int32_t geometricProjectionModel = 1;
        QXUT::QXVec2 openingRatios_v2f;
        QXUT::QXVec2 princPointOffsetRatio_v2f;
        // exterior orientation in GPCS
        float camZInGpcs_f32 = 0;
        bool camTiltRollInGpcsIdenticalToAnglesInWcs_b = false;
        float camTiltInGpcs_f32 = 0, camRollInGpcs_f32 = 0;
        float camPanInHgcsForRefGpcs_f32 = 0, camTiltInHgcsForRefGpcs_f32 = 0;
        // exterior orientation in WCCS
        QXUT::QXVec3 camPositionInWccs_v3f;
        float camPanInWccs_f32 = 0, camTiltInWccs_f32 = 0, camRollInWccs_f32 = 0;
        float camPanInHgcsForWccs_f32 = 0, camTiltInHgcsForWccs_f32 = 0;
        // exterior orientation in WGS84
        std::uint64_t camPosLongitudeInWgs84_ui64 = 0, camPosLatitudeInWgs84_ui64 = 0;
        float camPosHeightAboveSeaLevelInWgs84_f32 = 0;
        float camPanInWgs84_f32 = 0, camTiltInWgs84_f32 = 0, camRollInWgs84_f32 = 0;
        float camPanInHgcsForWgs84_f32 = 0, camTiltInHgcsForWgs84_f32 = 0;
    };

    struct parameters {
        virtual ~parameters() = default;
        bool useGlobalParSet_b = true;
        PtzCameraParameters PtzCameraParametersAtPreset;
        bool active = false;
        double tiltAngle = 1.5707963705062866;
        double rollAngle = 0;
        double panAngle = 0;
        bool camTiltRollInGpcsIdenticalToAnglesInWcs_b = true;
        float camTiltInWccs_f32 = 0, camRollInWccs_f32 = 0;
        float cameraOrientationQuat[4] = {0, 0, 0, 0};
        QXUT::QXVec3 cameraPosition;
        float elevation = 100;
        std::uint64_t cameraLongitudeWGS84_ui64 = 0, cameraLatitudeWGS84_ui64 = 0;
        float camHeightAbvSeaLvlWGS84_f32 = 0;
        float cameraPanWGS84_f32 = 0, cameraTiltWGS84_f32 = 0, cameraRollWGS84_f32 = 0;
        float scaleX = 1000, scaleY = 1000;
        std::int32_t geometricProjectionModel = 1;
        float radialDistortionK1 = 0, radialDistortionK2 = 0;
        float principalPointOffsetX = 0, principalPointOffsetY = 0;
        SParSet GlobalCameraParameters;
    };

    static void fillGlobalParSet(SParSet& set, float cameraHeight, float headPan, const QXUT::QXVec3& position,
                                 float panInWccs, std::uint64_t longitude, std::uint64_t latitude,
                                 float heightAboveSeaLevel, float panInWgs84);

    CCameraPoseBase();
    virtual ~CCameraPoseBase() = default;

    // Keeps a pointer to the caller's set, which must outlive the pose's use of it.
    void setParameters(const parameters* set);
    void setImageParams(std::int32_t width, std::int32_t height, float pixelScaleX, float pixelScaleY);
    void activateGlobalParameterSet();
    void updatePtzPosition(const PtzCameraParameters& ptz);

    void updateMDOP_Calibration(bool updateAll);
    void updateMDOP_K();
    void updateMDOP_Rotation();
    void updateMDOP_Horizon();
    void updateMDOP_GroundplaneRect();

    void getHorizonBorderPoints(QXPoint out[2], int& count) const;
    QXUT::QXVec2 getPrincipalPoint() const { return {cx_, cy_}; }

    void printStatus(const std::string& prefix) const;
    void printStatusOnEntry(const std::string& prefix) const;
    void printStatusOnReturn(const std::string& prefix) const;
    static void printMatrix33(const std::string& title, const QXUT::QXMat33& m);

    // Frame conversions.
    void gpcsToWccs(QXUT::QXVec3& out, const QXUT::QXVec3& p) const;
    void groundPointToWccs(QXUT::QXVec3& out, const QXUT::QXVec2& p) const;
    void wccsToGpcs(QXUT::QXVec3& out, const QXUT::QXVec3& p) const;
    // East and north in binary-angle units, the vertical in metres; the first
    // form applies the head rotation first.
    void gpcsToWgs84OffsetWithHead(QXUT::QXVec3& out, const QXUT::QXVec3& p, double& east, double& north) const;
    void gpcsToWgs84Offset(QXUT::QXVec3& out, const QXUT::QXVec3& p, double& east, double& north) const;

    bool isImgParValid() const { return imgParValid_; }
    bool isRefParValid() const { return refParValid_; }
    bool isGblParSetSelected() const { return gblParSetSelected_; }
    bool isGblParSetActive() const { return gblParSetActive_; }
    double pan() const { return pan_; }
    const QXUT::QXMat33& gpcsToWccsRotation() const { return gpcsToWccs_; }
    const QXUT::QXVec3& gpcsOrigin() const { return gpcsOrigin_; }

private:
    void reject();
    void afterAcceptance();
    void ptzStep(const PtzCameraParameters& ptz);
    bool fixedSetUnchanged(const parameters& set) const;

    const parameters* set_ = nullptr;
    parameters copy_;
    PtzCameraParameters ptzCache_;
    float headPan_ = 0, headTilt_ = 0;

    // Angles in the other frames, position and rotations.
    double tiltWccs_ = 0, rollWccs_ = 0, panWccs_ = 0, tiltWgs_ = 0, rollWgs_ = 0, panWgs_ = 0;
    QXUT::QXVec3 positionWccs_, gpcsOrigin_;
    std::uint64_t longitude_ = 0, latitude_ = 0;
    float heightAboveSea_ = 0;
    double invCosLatitude_ = 1;
    QXUT::QXMat33 head_, Mref_, Q_, Qwgs_, wccsToGpcs_, gpcsToWccs_, gpcsToWgs_;
};

class CCameraPose : public CCameraPoseBase {};

}  // namespace QXSD
