#pragma once
// The base of the fit elements of the 3D calibration view: lines and angles
// that the operator places over the picture. A calibration element tells the
// fit, in image pixels, how far a camera hypothesis is from what was drawn;
// a measuring element reads its value off the current camera instead.

#include <cstdint>

#include "common/calib3d/scene/o3d.h"

class V3D;

class O3D_CalibrationElement : public O3D {
public:
    // Cursor ids of the element drags.
    static constexpr int kCursorPoint = 8000;
    static constexpr int kCursorWhole = 8009;
    static constexpr int kCursorMove = 8012;
    static constexpr int kCursorArrow = -1;
    static constexpr int kCursorKeep = 0;

    // Pixels of the camera hypothesis between the drawing and the model; 0
    // for the base.
    virtual float residual(V3D* camera);
    // Checks (and for measuring elements adopts) the element's model; false
    // for the base.
    virtual bool validate();
    virtual calib3d::Vec2 point(int index) const = 0;

    // The colours taken by the elements: the calibration colour, the
    // measuring colour and the outline of measuring elements.
    static std::uint32_t calibrationColour();
    static std::uint32_t measuringColour();
    static std::uint32_t outlineColour();

protected:
    // The camera matrix of this element under a view: the view's rotation
    // times the parent's local matrix.
    calib3d::Matrix4 cameraFor(const V3D& camera) const;
    // The image of a scene point under a view, through cameraFor.
    calib3d::Vec2 imageOf(const V3D& camera, const calib3d::Vec3& p) const;
    // The scene plane of the parent: its position and two half-axes (the
    // ground grid's, else the ground's x and y).
    void parentPlane(calib3d::Vec3& origin, calib3d::Vec3& u, calib3d::Vec3& v) const;
    // Sets the canvas window's cursor (see WindowCursor::set).
    void setCursor(int id) const;
    void repaint() const;
    float imageWidth() const;
    float imageHeight() const;
    bool hasPicture() const;
};

namespace calib3d {
// The id of the cursor set last by an element or the editor.
int lastElementCursor();
void setElementCursor(V3D* view, int id);
}  // namespace calib3d
