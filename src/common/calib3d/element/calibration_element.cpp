/*
 * Gives calibration elements their shared link to the view: projection into the picture, the plane
 * to draw on, cursor, repaint and picture size. A scene point passes through the parent's matrix
 * and the view's matrix in cameraFor, and imageOf then projects the result. The view and parent
 * may both be null, and each helper then falls back to a neutral value or does nothing. The last
 * cursor id is one variable shared by all views.
 */
#include "common/calib3d/element/calibration_element.h"

#include "common/calib3d/grid/ground_grid.h"
#include "common/calib3d/scene/scene_painter.h"
#include "common/calib3d/scene/view.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/cursor/window_cursor.h"
#include "common/ui/style/style.h"

using calib3d::Matrix4;
using calib3d::Vec2;
using calib3d::Vec3;

namespace {
int lastCursor = 0;
}  // namespace

namespace calib3d {

int lastElementCursor() { return lastCursor; }

void setElementCursor(V3D* view, int id) {
    // The id is stored before the window test, so lastElementCursor reports it even when no window
    // could show it.
    lastCursor = id;
    if (view == nullptr || view->canvas() == nullptr || view->canvas()->window() == nullptr) return;
    WindowCursor cursor(view->canvas()->window());
    cursor.set(id);
}

}  // namespace calib3d

float O3D_CalibrationElement::residual(V3D*) { return 0.0f; }

bool O3D_CalibrationElement::validate() { return false; }

std::uint32_t O3D_CalibrationElement::calibrationColour() { return Style::color(calib3dColor::kCalibration); }
std::uint32_t O3D_CalibrationElement::measuringColour() { return Style::color(calib3dColor::kMeasuring); }
std::uint32_t O3D_CalibrationElement::outlineColour() { return Style::color(calib3dColor::kOutline); }

Matrix4 O3D_CalibrationElement::cameraFor(const V3D& camera) const {
    if (parent_ == nullptr) return camera.localMatrix();
    return calib3d::product(camera.localMatrix(), parent_->localMatrix());
}

Vec2 O3D_CalibrationElement::imageOf(const V3D& camera, const Vec3& p) const {
    return camera.projectToImage(calib3d::mapPoint(cameraFor(camera), p));
}

void O3D_CalibrationElement::parentPlane(Vec3& origin, Vec3& u, Vec3& v) const {
    origin = parent_ != nullptr ? parent_->position() : Vec3{0.0f, 0.0f, 0.0f};
    u = {1.0f, 0.0f, 0.0f};
    v = {0.0f, 1.0f, 0.0f};
    // The cast gives null for a missing parent as well as for a parent of another class, so both
    // keep the unit axes set above.
    if (const auto* grid = dynamic_cast<const O3D_Grid*>(parent_)) {
        u = grid->axisU();
        v = grid->axisV();
    }
}

void O3D_CalibrationElement::setCursor(int id) const { calib3d::setElementCursor(view_, id); }

void O3D_CalibrationElement::repaint() const {
    if (view_ != nullptr && view_->canvas() != nullptr) view_->canvas()->invalidateAll();
}

float O3D_CalibrationElement::imageWidth() const { return view_ != nullptr ? view_->imageWidth() : 0.0f; }
float O3D_CalibrationElement::imageHeight() const { return view_ != nullptr ? view_->imageHeight() : 0.0f; }
// Tests only for a view with a canvas, not for the size or content of an image.
bool O3D_CalibrationElement::hasPicture() const { return view_ != nullptr && view_->canvas() != nullptr; }
