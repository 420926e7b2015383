#pragma once
// A wire cube standing on the ground of the 3D calibration view. Dragged as
// a whole it shows the calibration anywhere on the ground; dragged by a top
// corner it sets the scene's scale, or with the height fixed the focal
// length or the cubes' size.

#include <cstdint>

#include "common/calib3d/scene/o3d.h"

class O3D_Cube : public O3D {
public:
    static constexpr std::int32_t kNone = -1;
    static constexpr std::int32_t kWhole = 255;
    static constexpr std::int32_t kFirstCorner = 16;  // 16 + i + 4j: the top corner (i, j, 1)
    static constexpr double kMaxFocalLength = 1e8;
    static constexpr double kMinFocalLength = 1.0;

    explicit O3D_Cube(float edge);

    bool handleMessage(unsigned message, unsigned wParam, const calib3d::Vec2& point) override;
    void paint(const calib3d::Matrix4& camera) override;

    // The corners under a camera matrix and the integer box around them.
    void project(const calib3d::Matrix4& camera);
    Gdiplus::Rect imageBox() const;

    float edge() const { return edge_; }
    void setEdge(float e) { edge_ = e; }
    std::int32_t hotHandle() const { return hotHandle_; }
    bool showHandles() const { return showHandles_ != 0; }
    const calib3d::Vec2& corner(int i, int j, int k) const { return corners_[4 * i + 2 * j + k]; }

private:
    void hover(const calib3d::Vec2& p);
    void press(const calib3d::Vec2& p);
    void dragWhole(const calib3d::Vec2& p);
    void dragCorner(const calib3d::Vec2& p);
    void repaint();
    calib3d::Vec3 origin() const;

    float edge_ = 2.0f;
    calib3d::Vec2 corners_[8];
    std::int32_t hotHandle_ = kNone;
    std::uint8_t showHandles_ = 1;
    float grabFraction_[2] = {0.5f, 1.0f};
};
