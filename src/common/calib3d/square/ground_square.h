#pragma once
// A rectangle of a given area lying on the ground of the 3D calibration
// view, drawn as a translucent quadrilateral with two corner handles: the
// operator moves it, resizes it by the handles, or brings it back through
// the centre handle when it does not fit the visible ground.

#include <cstdint>

#include "common/calib3d/scene/o3d.h"

class O3D_SingleSquare : public O3D {
public:
    static constexpr float kMaxArea = 500.0f;
    static constexpr std::int32_t kFree = -1;
    static constexpr std::int32_t kCorner1 = 4;
    static constexpr std::int32_t kCorner3 = 5;  // also the whole of a small square
    static constexpr std::int32_t kCentre = 240;
    static constexpr std::int32_t kWhole = 255;

    explicit O3D_SingleSquare(float area);

    bool handleMessage(unsigned message, unsigned wParam, const calib3d::Vec2& point) override;
    void paint(const calib3d::Matrix4& camera) override;

    // Area at most 500, the edge ratio kept.
    void setArea(float area);
    // Edges above 500 in area keep their ratio at area 500; an edge below
    // 0.1 keeps its old value.
    void setEdges(float a, float b);
    // 0 < x <= 50, else ignored.
    void setEdgeA(float x);
    void setEdgeB(float x);
    void resetPosition() { position_ = {0.0f, 0.0f, 0.0f}; }
    // Integer box of the four corners.
    Gdiplus::Rect cornerBounds() const;
    void setPendingRatio(float r) { pendingRatio_ = r; }

    float edgeA() const { return edgeA_; }
    float edgeB() const { return edgeB_; }
    float ratio() const { return ratio_; }
    std::int32_t grabbed() const { return grabbed_; }
    bool clipped() const { return clipped_ != 0; }
    const calib3d::Vec2& corner(int i) const { return corners_[i & 3]; }
    const calib3d::Vec2& centreHandle() const { return centreHandle_; }

    // The corners under a camera; false when they do not fit the visible
    // ground (clipped is set from the result).
    bool layout(const calib3d::Matrix4& camera);

private:
    bool tryLayout(const calib3d::Matrix4& camera);
    void press(const calib3d::Vec2& p);
    void dragTo(const calib3d::Vec2& p);
    void hover(const calib3d::Vec2& p);
    void repaint();
    float imageArea() const;

    float edgeA_ = 0.0f;
    float edgeB_ = 0.0f;
    calib3d::Vec2 corners_[4];
    std::int32_t grabbed_ = kFree;
    float pendingRatio_ = 0.0f;
    float ratio_ = 1.0f;
    std::uint8_t showHandles_ = 1;
    std::uint8_t clipped_ = 0;
    calib3d::Vec2 centreHandle_{5.0f, 5.0f};

    // State of a press.
    calib3d::Matrix4 pressInverse_;
    calib3d::Vec3 pressGround_{0.0f, 0.0f, 0.0f};
    calib3d::Vec3 pressPosition_{0.0f, 0.0f, 0.0f};
    float pressEdgeA_ = 0.1f;
    float pressEdgeB_ = 0.1f;
    calib3d::Vec2 pressNeighbourA_;  // corner across edge A from the grabbed one
    calib3d::Vec2 pressNeighbourB_;  // corner across edge B
    float pressDistanceA_ = 1.0f;
    float pressDistanceB_ = 1.0f;
    bool pressed_ = false;
};
