#pragma once
// The angle element of the 3D calibration view: an arm end, the vertex and
// the other arm end placed over a corner on the ground. A calibration angle
// carries a known angle for the fit; a measuring angle shows the angle on
// the ground under the current camera.

#include <cstdint>

#include "common/calib3d/element/calibration_element.h"

class O3D_Angle : public O3D_CalibrationElement {
public:
    static constexpr std::int32_t kCalibration = 0;
    static constexpr std::int32_t kMeasuring = 1;
    static constexpr std::uint8_t kVertex = 1;
    static constexpr std::uint8_t kWhole = 3;
    static constexpr std::uint8_t kNone = 255;
    // Clip result bits.
    static constexpr int kFirstClipped = 1;
    static constexpr int kVertexClipped = 2;
    static constexpr int kSecondClipped = 4;

    // From data: the vertex and the two arm ends.
    O3D_Angle(O3D* parent, const calib3d::Vec2& vertex, const calib3d::Vec2& first, const calib3d::Vec2& second,
              std::int32_t angleKind, float value, bool selected);
    // Interactive: all points at the click; the vertex follows the mouse,
    // then the second arm end.
    O3D_Angle(O3D* parent, const calib3d::Vec2& at, std::int32_t angleKind, float value);
    explicit O3D_Angle(std::int32_t angleKind);

    bool handleMessage(unsigned message, unsigned wParam, const calib3d::Vec2& point) override;
    void paint(const calib3d::Matrix4& camera) override;
    O3D* clone() override;
    bool moveBy(const calib3d::Vec2& delta) override;
    bool moveTo(float x, float y) override;
    float residual(V3D* camera) override;
    bool validate() override;
    calib3d::Vec2 point(int index) const override { return p_[index < 0 ? 0 : index > 2 ? 2 : index]; }

    void setUp();
    void update();
    int clip();
    // The model points under the view (cached); false when an arm is
    // shorter than 5 px.
    bool buildModel();
    float distanceToArms(const calib3d::Vec2& p) const;

    std::int32_t angleKind() const { return angleKind_; }
    bool measuring() const { return angleKind_ == kMeasuring; }
    float value() const { return value_; }
    void setValue(float v) {
        value_ = v;
        invalidateModel();
    }
    std::uint8_t activeHandle() const { return activeHandle_; }
    bool creating() const { return creating_ != 0; }
    std::int32_t baseArm() const { return baseArm_; }
    std::int32_t orientation() const { return orientation_; }
    float arcRadius() const { return arcRadius_; }
    float imageAngle() const { return imageAngle_; }
    float bisector() const { return bisector_; }
    const calib3d::Vec2& modelPoint(int i) const { return model_[i]; }

private:
    void takeKind();
    bool placingVertex() const { return creating_ != 0 && activeHandle_ == kVertex; }
    float armOf(int handle) const;
    void updateButtonFlag(unsigned wParam);
    bool moveStep(unsigned wParam, const calib3d::Vec2& point);

    calib3d::Vec3 P_[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    std::uint8_t activeHandle_ = kNone;
    calib3d::Vec2 grabPoint_;
    float value_ = 90.0f;
    std::int32_t creating_ = 0;
    std::int32_t baseArm_ = 1;
    calib3d::Vec2 model_[3];
    bool hasModel_ = false;
    calib3d::Vec2 p_[3];
    float armLength_[2] = {0.0f, 0.0f};
    calib3d::Vec2 refDir_{1.0f, 0.0f};
    calib3d::Vec2 savedPoint_;
    std::int32_t angleKind_ = kCalibration;
    calib3d::Vec2 armSegments_[2][2];
    calib3d::Vec2 modelSegments_[2][2];
    float imageAngle_ = 0.0f;
    float bisector_ = 0.0f;
    float arcRadius_ = 5.0f;
    std::int32_t orientation_ = 1;
};

namespace calib3d {
// The rotation about the axis n by w degrees applied to v (angles w n_x,
// w n_y, w n_z taken as three turns).
Vec3 rotateAbout(const Vec3& n, double w, const Vec3& v);
}  // namespace calib3d
