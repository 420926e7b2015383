#pragma once
// The line element of the 3D calibration view: a ground line or a vertical
// line of known length for the fit, or a measuring line whose length is read
// off the current camera.

#include <cstdint>

#include "common/calib3d/element/calibration_element.h"

class O3D_Line : public O3D_CalibrationElement {
public:
    // Line kinds.
    static constexpr std::int32_t kGround = 1;
    static constexpr std::int32_t kVertical = 2;
    static constexpr std::int32_t kGroundCommand = 3;
    static constexpr std::int32_t kGroundSpare = 4;
    static constexpr std::int32_t kMeasuringGround = 5;
    static constexpr std::int32_t kMeasuringVertical = 6;
    // activeHandle values beside the endpoints 0 and 1.
    static constexpr std::uint8_t kWhole = 2;
    static constexpr std::uint8_t kNone = 255;

    // From data: the endpoints and the length, selected (and hovered) as
    // the flag says.
    O3D_Line(O3D* parent, std::int32_t lineKind, const calib3d::Vec2& p0, const calib3d::Vec2& p1, float length,
             bool selected);
    // Interactive: both endpoints at the point, the second following the
    // mouse until the next click.
    O3D_Line(O3D* parent, std::int32_t lineKind, const calib3d::Vec2& at, float length);
    O3D_Line();

    bool handleMessage(unsigned message, unsigned wParam, const calib3d::Vec2& point) override;
    void paint(const calib3d::Matrix4& camera) override;
    O3D* clone() override;
    bool moveBy(const calib3d::Vec2& delta) override;
    bool moveTo(float x, float y) override;
    float residual(V3D* camera) override;
    bool validate() override;
    calib3d::Vec2 point(int index) const override { return p_[index & 1]; }

    // Clips both endpoints to the picture along the line; true when a
    // coordinate changed.
    bool clipToImage();
    // The 3D model and its image under the view (cached).
    void updateModel();
    // The length of a measuring line under the view.
    void measure();
    // 1000 outside the endpoints' box grown by 5 px, else the distance from
    // the line through the endpoints.
    float distanceToLine(const calib3d::Vec2& p) const;

    std::int32_t lineKind() const { return lineKind_; }
    bool measuring() const { return lineKind_ == kMeasuringGround || lineKind_ == kMeasuringVertical; }
    bool vertical() const { return lineKind_ == kVertical || lineKind_ == kMeasuringVertical; }
    float length() const { return length_; }
    void setLength(float l) {
        length_ = l;
        invalidateModel();
    }
    std::uint8_t activeHandle() const { return activeHandle_; }
    bool creating() const { return creating_ != 0; }
    void setEndpoints(const calib3d::Vec2& p0, const calib3d::Vec2& p1) {
        p_[0] = p0;
        p_[1] = p1;
        invalidateModel();
    }
    const calib3d::Vec2& modelPoint(int i) const { return model_[i & 1]; }
    const calib3d::Vec3& modelEnd(int i) const { return P_[i & 1]; }

private:
    void takeKind(std::int32_t lineKind);
    bool buttonHeld(unsigned wParam) const;
    void updateButtonFlag(unsigned wParam);
    bool moveStep(unsigned wParam, const calib3d::Vec2& point);
    bool poseValid() const;
    // The segment P0-P1 replaced by the one of length L about its middle;
    // false when the two points coincide.
    bool fitLength(calib3d::Vec3& a, calib3d::Vec3& b) const;

    std::int32_t lineKind_ = kGround;
    std::uint8_t activeHandle_ = kNone;
    calib3d::Vec2 grabPoint_;
    float length_ = 0.0f;
    std::int32_t creating_ = 0;
    calib3d::Vec2 p_[2];
    calib3d::Vec2 model_[2];
    calib3d::Vec3 P_[2] = {{0, 0, 0}, {0, 0, 0}};
};
