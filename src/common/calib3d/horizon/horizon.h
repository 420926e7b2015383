#pragma once
// Shades the part of the 3D calibration view's picture above the horizon of
// the current camera. Not interactive.

#include <cstdint>
#include <vector>

#include "common/calib3d/scene/o3d.h"

class O3D_Horizont : public O3D {
public:
    // height and tag are kept for the owner; the node does not use them.
    O3D_Horizont(float height, std::int32_t tag);
    O3D_Horizont();

    bool handleMessage(unsigned, unsigned, const calib3d::Vec2&) override { return false; }
    void paint(const calib3d::Matrix4& camera) override;

    // The sky polygon of the picture: the horizon's ends and the picture
    // corners on the sky side; empty when nothing of the picture is sky.
    std::vector<calib3d::Vec2> skyPolygon() const;

    float height() const { return height_; }
    std::int32_t tag() const { return tag_; }
    std::uint32_t fillColour() const { return colour2_; }

private:
    float height_ = -1.0f;
    std::int32_t tag_ = 0;
};
