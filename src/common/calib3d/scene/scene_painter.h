#pragma once
// Drawing of the 3D calibration nodes on the view's canvas: with GDI+ on
// the canvas's graphics, or, when the canvas has a scene-graph builder
// bound, as nodes added to the frame being built. The caller picks the
// colours of each back end.

#include <cstdint>

#include "common/calib3d/scene/scene_math.h"
#include "host/sg/sg.h"

class V3D;
class SGBuilderProxy;

// Style colour indices of the calibration nodes.
namespace calib3dColor {
inline constexpr int kGroundSquare = 63;
inline constexpr int kGraphicInactive = 77;
inline constexpr int kGraphicActive = 78;
inline constexpr int kGraphicNode = 82;
inline constexpr int kGraphicNodeHover = 84;
inline constexpr int kGridHover = 110;  // hovered grid intersection
inline constexpr int kCalibration = 112;
inline constexpr int kGridHighlight = 114;
inline constexpr int kLight = 83;             // default 0xFFEFEFF0
inline constexpr int kOutline = 92;           // default 0xFF000000
inline constexpr int kCube = 108;             // default 0xFFEA0016
inline constexpr int kMeasuring = 115;        // default 0xFFFDD78B
inline constexpr int kHorizonFill = 116;      // default 0xFF008ECF
inline constexpr int kHorizonOutline = 117;   // default 0xFF005691
}  // namespace calib3dColor

class ScenePainter {
public:
    // Nothing is drawn when the view has no canvas, or neither graphics
    // nor a bound builder.
    explicit ScenePainter(V3D* view);

    bool usable() const { return graphics_ != nullptr || builder_ != nullptr; }
    bool onBuilder() const { return builder_ != nullptr; }

    void line(const calib3d::Vec2& a, const calib3d::Vec2& b, std::uint32_t argb, float width);
    void polyline(const calib3d::Vec2* points, int count, std::uint32_t argb, float width);
    void polygonOutline(const calib3d::Vec2* points, int count, std::uint32_t argb, float width);
    void polygonFill(const calib3d::Vec2* points, int count, std::uint32_t argb);
    // A filled circle of the diameter centred on the point.
    void circleFill(const calib3d::Vec2& centre, float diameter, std::uint32_t argb);
    // An arc of the ellipse in the box; angles in degrees clockwise from +x
    // in the picture (y down).
    void arc(float x, float y, float width, float height, float start, float sweep, std::uint32_t argb,
             float penWidth);
    // A line with a dash pattern (lengths in pen widths) started at the
    // offset (in pen widths).
    void dashedLine(const calib3d::Vec2& a, const calib3d::Vec2& b, std::uint32_t argb, float width,
                    const float* pattern, int count, float offset);
    // A filled sector of the ellipse in the box, angles as for arc.
    void pieFill(float x, float y, float width, float height, float start, float sweep, std::uint32_t argb);
    // A square of the half-side centred on the point, filled and outlined
    // (outline width 1).
    void handle(const calib3d::Vec2& centre, float halfSide, std::uint32_t fill, std::uint32_t outline);

private:
    SG::Node* penNode(std::uint32_t argb, float width);
    SG::Node* fillNode(std::uint32_t argb);
    void addAndRelease(SG::Node* node);

    Gdiplus::Graphics* graphics_ = nullptr;
    SGBuilderProxy* builder_ = nullptr;
};
