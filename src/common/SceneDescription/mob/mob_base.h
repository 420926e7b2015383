#pragma once
// The man-overboard scene description: where the ship is in the image, the
// ship-border patches (planes of known height or distance), the camera's
// water-plane and ship-plane poses, and from them where a point of the image
// lies in the local ship system (LsCs, metres: x along the ship towards the
// vanishing point, y from the ship-border plane, z above the water). The
// set-up computation fills it from a parameter record and a patch mask.

#include "common/SceneDescription/base/qx_image.h"
#include "common/SceneDescription/pose/camera_pose.h"

#include <cstdint>

namespace QXSD {

struct ShipBorderPatch {
    std::int32_t index = 0;
    std::int32_t orientation = 0;  // 1 horizontal, 2 vertical
    float offset = 0;
    std::uint8_t calibrationValid = 0;
    std::uint8_t shapeValid = 0;
    QXRect boundingBox;
    std::uint16_t rowMinX[80] = {}, rowMaxX[80] = {};
    std::uint16_t colMinY[80] = {}, colMaxY[80] = {};
    QXUT::QXVec3 intervalMin, intervalMax;
};

struct FootPointFlags {
    bool onVerticalPlane = false, onShipArea = false, onWater = false;
};

class CMobBase {
public:
    static constexpr int maxPatches = 8;
    static constexpr int bins = 80;
    static constexpr int lineSamples = 11;

    struct parameters {
        virtual ~parameters() = default;
        QXUT::QXVec2 calElVanishingPntNormalized_v2f{-1, -1};
        bool calElVanishingPntNormalizedIsValid_b = false;
        float calParCamHeightAboveWaterPlane_f32 = 0;
        bool calParCamHeightAboveWaterPlaneIsValid_b = false;
        float calParCamDistanceFromLocalShipBorderPlane_f32 = 0;
        bool calParCamDistanceFromLocalShipBorderPlaneIsValid_b = false;
        QXUT::QXVec2 calParOpeningRatios_v2f;
        bool calParOpeningRatiosAreValid_b = false;
        float calParRectificationCoeffK1_f32 = 0, calParRectificationCoeffK2_f32 = 0;
        bool calParRectificationCoeffsAreValid_b = false;
        float detDistMax_f32 = 0;
        bool detDistMaxIsValid_b = false;
        bool camOrientedToBow_b = false;
        std::uint32_t patchCnt_ui32 = 0;
        QXImageView patchMaskParImgRes_imgViewUi8;
        std::int32_t patchOrientation[maxPatches] = {};  // patch0_Orientation ... patch7_Orientation
        float patchOffset_f32[maxPatches] = {};          // patch0_Offset_f32 ... patch7_Offset_f32
    };

    CMobBase();
    virtual ~CMobBase();
    CMobBase(const CMobBase&) = delete;
    CMobBase& operator=(const CMobBase&) = delete;

    virtual void reset();
    // 0 on success, 1 when a dimension is below 10 or the mask cannot be allocated.
    [[nodiscard]] virtual std::int32_t init(std::int32_t width, std::int32_t height);
    virtual void release();
    // 11 samples from the foot point up to the given height; false with the
    // samples gathered so far when one cannot be projected.
    virtual bool getPersonHeightLine(const QXUT::QXVec2& p, float height, QXUT::QXVec2* image, QXUT::QXVec3* lsCs,
                                     int& count) const;

    // The set-up computation.
    void setParameters(const parameters* p, bool allowCorrections);
    std::int32_t computeCamPosRelativeToLocalShipBorder(const QXImageView& mask);
    std::int32_t countUsedBitLayers(const QXImageView& mask, int layers);
    void extractShapesOfShipBorderPatches();

    // Queries.
    bool isCalibrationValid() const;
    bool isBasicSetupValid() const { return basicSetupValid_; }
    std::int32_t getPatchCount() const { return patchCount_; }
    std::int32_t getPatchOrientation(int patch) const;
    float getPatchOffset(int patch) const;
    bool getPatchBoundingBox(int patch, QXRect& box) const;
    bool isPatchShapeValid(int patch) const;
    bool isPatchShapeValid() const;
    std::int32_t getCamPosRelativeToLocalShipBorder() const { return side_; }
    float getMaxDetectionDistance() const { return maxDetectionDistance_; }
    float getPanDeg() const;
    float getTiltDeg() const;
    float getFocalLength() const { return focalLength_; }
    QXUT::QXVec2 getVanishingPoint() const;
    bool isVanishingPointValid() const;
    QXUT::QXVec2 getOpeningRatios() const;
    bool areOpeningRatiosValid() const;
    float getRectificationCoeffK1() const;
    float getRectificationCoeffK2() const;
    bool areRectificationCoeffsValid() const;
    const CCameraPose& getWaterPlanePose() const { return waterPose_; }
    const CCameraPose& getShipPlanePose() const { return shipPose_; }
    const QXImageView& getPatchMask() const { return mask_; }
    const ShipBorderPatch* getPatches() const { return patches_; }
    std::uint16_t getRowBin(std::int32_t y) const;
    std::uint16_t getColumnBin(std::int32_t x) const;
    std::int32_t getRowBinCentre(int bin) const;
    std::int32_t getColumnBinCentre(int bin) const;
    bool isPixelInMask(std::int32_t x, std::int32_t y) const;
    // Ascending patch numbers; the count (at most 8) is returned.
    int getPatchesAtPixel(std::int32_t x, std::int32_t y, int out[maxPatches]) const;
    bool getRowExtent(int patch, std::int32_t row, std::int32_t& minX, std::int32_t& maxX, int& bin) const;
    bool getColumnExtent(int patch, std::int32_t column, std::int32_t& minY, std::int32_t& maxY, int& bin) const;
    bool getRowExtentNearest(int patch, std::int32_t row, std::int32_t& minX, std::int32_t& maxX, std::int32_t& usedRow,
                             int& bin) const;
    bool getColumnExtentNearest(int patch, std::int32_t column, std::int32_t& minY, std::int32_t& maxY,
                                std::int32_t& usedColumn, int& bin) const;
    // Top-left, top-right, bottom-right, bottom-left as fractions of the size.
    bool getPatchMaskBoundingBox(int layer, QXUT::QXVec2 corners[4]) const;
    float scaleAtDistance(float distance) const;
    float rowOfScale(float scale) const;
    bool imagePointOnWaterToLsCs(const QXUT::QXVec2& p, QXUT::QXVec3& out) const;
    bool lsCsToImagePoint(const QXUT::QXVec3& p, QXUT::QXVec2& out) const;
    bool getFootPoint(const QXUT::QXVec2& p, QXUT::QXVec3& out, FootPointFlags& flags) const;
    float scaleAtImagePoint(const QXUT::QXVec2& p) const;
    QXUT::QXVec3 offsetToPatchInterval(int patch, const QXUT::QXVec3& p) const;
    QXUT::QXVec3 offsetToInterval(const QXUT::QXVec3& p, const QXUT::QXVec3& lo, const QXUT::QXVec3& hi) const;
    // Corners top-left, top-right, bottom-left, bottom-right.
    float distanceToQuadrilateral(const QXUT::QXVec2& p, const QXUT::QXVec2 quad[4], QXUT::QXVec2& offset) const;
    // Signed distance (negative inside) from a pixel to the patch's outline,
    // and the side of the nearest border (1 left or top, 2 right or bottom).
    bool distanceToPatchShape(int patch, std::int32_t x, std::int32_t y, float& distance, int& borderSide) const;
    // The image quadrilateral (top-left, top-right, bottom-left, bottom-right)
    // of the patch between two scales (pixels per metre) and its LsCs box.
    bool getDetectionArea(int patch, float nearScale, float farScale, QXUT::QXVec2 quad[4], QXUT::QXVec3& boxMin,
                          QXUT::QXVec3& boxMax) const;
    bool undistortedToRotated(const QXUT::QXVec2& p, QXUT::QXVec2& out) const;
    bool undistortedToRotated(const QXPoint& p, QXPoint& out) const;
    bool rotatedToDistorted(const QXUT::QXVec2& p, QXUT::QXVec2& out) const;
    bool rotatedToDistorted(const QXPoint& p, QXPoint& out) const;
    QXUT::QXVec3 rotatedToLsCs(const QXUT::QXVec2& rotated, float scale) const;
    QXUT::QXVec3 imagePointToLsCsByScale(const QXUT::QXVec2& image, float scale) const;

private:
    bool crossPatchOutline(const ShipBorderPatch& patch, const QXUT::QXVec2& a, const QXUT::QXVec2& b,
                           QXUT::QXVec2 pair[2]) const;
    bool projectOnPatchPlane(const ShipBorderPatch& patch, const QXUT::QXVec2& p, QXUT::QXVec3& lsCs) const;
    void shapeStep();

    bool initialized_ = false;
    const parameters* params_ = nullptr;
    bool basicSetupValid_ = false;
    float maxDetectionDistance_ = 200;
    QXImageView mask_;
    std::int32_t patchCount_ = 0;
    ShipBorderPatch patches_[maxPatches];
    std::int32_t side_ = 0;
    CCameraPoseBase::parameters waterParams_, shipParams_;
    CCameraPose waterPose_, shipPose_;
    float focalLength_ = 0, pan_ = 0, tilt_ = 0;
};

}  // namespace QXSD
