#pragma once
// The square grid on the ground of the 3D calibration view. It shows the
// calibration, and dragging it changes the camera: the corners zoom (focal
// length, with the distance) and pan, the outer axis lines change the
// grid's spacing, the other lines roll and tilt the camera, anything else
// shifts it. The camera's fixed parameters (the grid keeps a copy:
// 0 tilt, 1 roll, 2 height, 3 focal length) switch drags off.

#include <cstdint>

#include "common/calib3d/scene/o3d.h"

class O3D_Grid : public O3D {
public:
    static constexpr std::int32_t kNone = 255;  // no hovered line
    static constexpr double kMaxFocalLength = 60000.0;
    static constexpr double kMinFocalLength = 1.0;
    static constexpr float kMinSpan = 2.0f;
    static constexpr float kMaxSpan = 100.0f;

    // cells: per half-axis (lines run from index 1 - cells to cells - 1).
    explicit O3D_Grid(std::int32_t cells = 3);

    bool handleMessage(unsigned message, unsigned wParam, const calib3d::Vec2& point) override;
    void paint(const calib3d::Matrix4& camera) override;

    // Brings the origin into the picture and keeps the half-axes' tips
    // 40 to 100 px right of it and 40 to 80 px below it.
    void placeInView();

    void setAxes(const calib3d::Vec3& u, const calib3d::Vec3& v) {
        u_ = u;
        v_ = v;
        invalidateModel();
    }
    const calib3d::Vec3& axisU() const { return u_; }
    const calib3d::Vec3& axisV() const { return v_; }
    std::int32_t cells() const { return cells_; }
    std::int32_t hotU() const { return hotU_; }
    std::int32_t hotV() const { return hotV_; }
    // The editor's flag telling that a grid handle is armed; the grid's
    // own while none is given.
    void setArmedFlag(std::uint8_t* flag) { armed_ = flag != nullptr ? flag : &ownArmed_; }
    bool armed() const { return *armed_ != 0; }

    // position + (i / cells) U + (j / cells) V.
    calib3d::Vec3 gridPoint(double i, double j) const;
    // (s, t) of the grid plane seen at the image point through a camera;
    // false when the ray runs parallel to it or meets it behind the eye.
    [[nodiscard]] bool gridCoordinates(const calib3d::Vec2& image, const calib3d::Matrix4& camera, double& s,
                                       double& t, calib3d::Vec3* point = nullptr) const;

private:
    void hover(const calib3d::Vec2& p);
    void grab(const calib3d::Vec2& p);
    void drag(const calib3d::Vec2& p);
    // Limits the angles, writes the camera and repaints; false (nothing
    // written) for a camera that is not finite.
    bool writeCamera(calib3d::Matrix4 m, double focal, double distance);
    void repaint();
    calib3d::Vec2 imageOf(const calib3d::Matrix4& camera, const calib3d::Vec3& p, double& depth) const;

    calib3d::Vec3 u_{7.5f, 0.0f, 0.0f};
    calib3d::Vec3 v_{0.0f, 7.5f, 0.0f};
    calib3d::Matrix4 grabMatrix_;
    calib3d::Vec2 grabImage_;
    double grabGrid_[2] = {0.0, 0.0};
    calib3d::Vec3 grabPoint_{0.0f, 0.0f, 0.0f};
    calib3d::Vec2 grabImage2_;
    calib3d::Vec2 grabOrigin_;
    float grabSpan_ = 0.0f;
    float grabDistance_ = 0.0f;
    float grabFocal_ = 0.0f;
    std::int32_t cells_ = 3;
    std::int32_t hotU_ = kNone;
    std::int32_t hotV_ = kNone;
    std::uint8_t ownArmed_ = 0;
    std::uint8_t* armed_ = &ownArmed_;
    bool grabbed_ = false;  // a button-down filled the grab fields
};
