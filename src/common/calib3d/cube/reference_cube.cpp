/*
 * Projects the cube's eight corners into the picture, draws them as a wire frame and turns mouse
 * drags into a new position, edge, focal length or scene scale. paint stores the projected
 * corners, and hover reads them to choose the hot handle. A button-down acts on the handle chosen
 * by the last hover and snapshots camera and cube into the shared drag record. Later moves are
 * measured from that snapshot and not from the previous move, so rounding does not build up.
 */
#include "common/calib3d/cube/reference_cube.h"

#include <algorithm>
#include <cmath>

#include "common/calib3d/scene/scene_painter.h"
#include "common/calib3d/scene/view.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "platform/win32/ui.h"

using calib3d::Matrix4;
using calib3d::Vec2;
using calib3d::Vec3;

using calib3d::truncated;

namespace {

// One drag at a time: what the button-down saw.
struct CubeDrag {
    // The camera inverse at the button-down; dragWhole maps mouse points to the ground with this
    // one for the whole drag.
    Matrix4 inverse = identityMatrix();
    Vec3 ground{0, 0, 0};
    Vec3 position{0, 0, 0};
    float edge = 2.0f;
    double focal = 1.0;
    Vec2 corner;
    float cornerDistance = 1.0f;
    // Set when the button-down found a ground point; a move without the button clears it, so a
    // drag cannot resume without a new press.
    bool valid = false;
};
CubeDrag drag;

}  // namespace

O3D_Cube::O3D_Cube(float edge) : edge_(edge) {
    kind_ = kKindCube;
    colour_ = Style::color(calib3dColor::kCube);
    // (-100, -100) marks a corner that has no picture point; paint and hover skip such corners.
    for (Vec2& c : corners_) c = Vec2(-100.0f, -100.0f);
}

// The cube's position is relative to its parent, so moving the parent carries the cube along.
Vec3 O3D_Cube::origin() const {
    Vec3 o = position_;
    if (parent_ != nullptr) o = calib3d::add(o, parent_->position());
    return o;
}

void O3D_Cube::project(const Matrix4& camera) {
    if (view_ == nullptr) return;
    const Vec3 o = origin();
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                // The bits of the index are i, j and k: corner (1, 0, 1) is stored at 4 + 0 + 1 =
                // 5.
                const Vec3 p{o.x + i * edge_, o.y + j * edge_, o.z + k * edge_};
                const Vec3 q = calib3d::mapPoint(camera, p);
                Vec2& c = corners_[4 * i + 2 * j + k];
                c = q.z < view_->distance() ? view_->projectToImage(q) : Vec2(-100.0f, -100.0f);
                // NaN and infinity must not remain here, because imageBox converts the coordinates
                // to integers.
                if (!std::isfinite(c.X) || !std::isfinite(c.Y)) c = Vec2(-100.0f, -100.0f);
            }
}

Gdiplus::Rect O3D_Cube::imageBox() const {
    int minX = 1000, minY = 1000, maxX = -1000, maxY = -1000;
    for (const Vec2& c : corners_) {
        minX = std::min(minX, truncated(c.X));
        maxX = std::max(maxX, truncated(c.X));
        minY = std::min(minY, truncated(c.Y));
        maxY = std::max(maxY, truncated(c.Y));
    }
    return Gdiplus::Rect(minX, minY, maxX - minX, maxY - minY);
}

void O3D_Cube::repaint() {
    if (view_ != nullptr && view_->canvas() != nullptr) view_->canvas()->invalidateAll();
}

void O3D_Cube::paint(const Matrix4& camera) {
    if (view_ == nullptr) return;
    // Projection and box come before the hidden check, so a hidden cube keeps current corners too.
    project(camera);
    screenBox_ = imageBox();
    if (hasFlag(kHidden)) return;
    ScenePainter painter(view_);
    if (!painter.usable()) return;
    const float width = hotHandle_ == kWhole ? lineWidth_ + 0.5f : lineWidth_;
    // Joining a corner to the one with a single clear bit set yields each of the 12 edges once:
    // corner 5 (binary 101) gives just the edge to 7.
    for (int a = 0; a < 8; ++a)
        for (int bit : {4, 2, 1}) {
            if (a & bit) continue;
            const Vec2& p = corners_[a];
            const Vec2& q = corners_[a | bit];
            if (p.X > -100.0f && q.X > -100.0f) painter.line(p, q, colour_, width);
        }
    if (!showHandles_) return;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const Vec2& c = corner(i, j, 1);
            if (c.X <= -100.0f) continue;
            painter.circleFill(c, hotHandle_ == kFirstCorner + i + 4 * j ? 4.0f : 3.0f, colour_);
        }
}

bool O3D_Cube::handleMessage(unsigned message, unsigned wParam, const Vec2& point) {
    // A hidden cube cannot be grabbed either.
    if (hasFlag(kInactive) || hasFlag(kHidden) || view_ == nullptr) return false;
    if (message == WM_LBUTTONDOWN) {
        if (hotHandle_ == kNone) return false;
        press(point);
        return true;
    }
    if (message != WM_MOUSEMOVE) return false;
    if ((wParam & MK_LBUTTON) == 0) {
        drag.valid = false;
        const std::int32_t old = hotHandle_;
        hover(point);
        if (hotHandle_ != old) repaint();
        return hotHandle_ != kNone;
    }
    if (hotHandle_ == kNone || !drag.valid) return false;
    if (hotHandle_ == kWhole)
        dragWhole(point);
    else
        dragCorner(point);
    repaint();
    return true;
}

void O3D_Cube::hover(const Vec2& p) {
    const Gdiplus::Rect box = imageBox();
    showHandles_ = box.Width > 4 ? 1 : 0;
    if (showHandles_) {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const Vec2& c = corner(i, j, 1);
                const float dx = c.X - p.X, dy = c.Y - p.Y;
                // The squared distance is compared, so a handle reacts within about 2.2 pixels.
                // Corners are tested before the box, since they lie inside it and would otherwise
                // be unreachable.
                if (c.X > -100.0f && dx * dx + dy * dy < 5.0f) {
                    hotHandle_ = kFirstCorner + i + 4 * j;
                    return;
                }
            }
    }
    const bool inside = box.Width >= 0 && p.X >= box.X - 5 && p.X <= box.X + box.Width + 5 && p.Y >= box.Y - 5 &&
                        p.Y <= box.Y + box.Height + 5;
    hotHandle_ = inside ? kWhole : kNone;
}

void O3D_Cube::press(const Vec2& p) {
    const Gdiplus::Rect box = imageBox();
    drag.inverse = view_->inverseCamera();
    // The middle of the box's lower side stands for the cube on the ground; without a ground point
    // below it the drag is invalid.
    const Vec2 bottom(box.X + box.Width / 2.0f, static_cast<float>(box.Y + box.Height));
    drag.valid = view_->imageToGround(bottom, drag.inverse, drag.ground);
    drag.position = position_;
    drag.edge = edge_;
    drag.focal = view_->focalLength();
    // Where in the box the cube was grabbed. The fallbacks 0.5 and 1.0 are the lower middle
    // itself, which gives no offset in dragWhole.
    grabFraction_[0] = box.Width > 0 ? (p.X - box.X) / box.Width : 0.5f;
    grabFraction_[1] = box.Height > 0 ? (p.Y - box.Y) / box.Height : 1.0f;
    if (hotHandle_ >= kFirstCorner && hotHandle_ < kFirstCorner + 8) {
        // Undoes the handle number: 21 - 16 = 5 gives i = 1 and j = 1.
        const int i = (hotHandle_ - kFirstCorner) & 1, j = ((hotHandle_ - kFirstCorner) >> 2) & 1;
        drag.corner = corner(i, j, 1);
        drag.cornerDistance = calib3d::distance(drag.corner, corner(1 - i, 1 - j, 0));
        // The distance to the opposite bottom corner is the divisor in dragCorner, so zero or NaN
        // cancels the drag.
        if (!(drag.cornerDistance > 0.0f)) drag.valid = false;
    }
}

void O3D_Cube::dragWhole(const Vec2& p) {
    const Gdiplus::Rect box = imageBox();
    Vec2 bottom = p;
    // Moves from the mouse to the lower middle of the box. With a 40 x 20 box grabbed at (0.75,
    // 0.5) and the mouse at (100, 50), that is (90, 60).
    if (box.Width >= 4 && box.Height >= 4)
        bottom = Vec2(p.X - (grabFraction_[0] - 0.5f) * box.Width, p.Y - (grabFraction_[1] - 1.0f) * box.Height);
    Vec3 ground{};
    if (!view_->imageToGround(bottom, drag.inverse, ground)) return;
    const Vec3 before = position_;
    // Start position plus the ground distance covered since the press; z is kept.
    position_ = {ground.x + drag.position.x - drag.ground.x, ground.y + drag.position.y - drag.ground.y,
                 drag.position.z};
    const Matrix4 camera = view_->localMatrix();
    const Vec2 at = view_->projectToImage(calib3d::mapPoint(camera, origin()));
    project(camera);
    const Gdiplus::Rect now = imageBox();
    const bool inside = at.X > 0 && at.Y > 0 && at.X < view_->imageWidth() && at.Y < view_->imageHeight();
    // The step is undone when the origin leaves the picture or the box shrinks to 3 pixels or
    // less. A box that did not shrink passes, so a tiny cube can still be pulled closer.
    if (!inside || !(now.Width > 3 || now.Width >= box.Width)) {
        position_ = before;
        project(camera);
        return;
    }
    showHandles_ = now.Width > 4 ? 1 : 0;
}

void O3D_Cube::dragCorner(const Vec2& p) {
    const int i = (hotHandle_ - kFirstCorner) & 1, j = ((hotHandle_ - kFirstCorner) >> 2) & 1;
    const float e = calib3d::distance(p, corner(1 - i, 1 - j, 0));
    const float ratio = e / drag.cornerDistance;
    if (!std::isfinite(ratio)) return;
    auto everyCube = [&](auto&& apply) {
        if (parent_ == nullptr) {
            apply(*this);
            return;
        }
        for (O3D* c : parent_->children())
            if (c->kind() == kKindCube)
                if (auto* cube = dynamic_cast<O3D_Cube*>(c)) apply(*cube);
    };
    const bool heightFixed = fixedParameter(2);
    const bool focalFixed = fixedParameter(3);
    // Scale and focal length are both held, so the cubes really change size: edge 2, ratio 1.5 and
    // unit 1 give edge 3 and size 3.
    if (heightFixed && focalFixed) {
        const float edge = drag.edge * ratio;
        if (!(edge > 0.0f)) return;
        const float unit = view_->size();
        everyCube([&](O3D_Cube& c) {
            c.edge_ = edge;
            c.size_ = edge * unit;
        });
    } else if (heightFixed) {
        const double f = std::clamp(drag.focal * ratio, kMinFocalLength, kMaxFocalLength);
        view_->setFocalLength(f);
        view_->invalidateModel();
    } else {
        const float edge = drag.edge * ratio;
        if (!(edge > 0.0f)) return;
        const float old = edge_;
        edge_ = edge;
        // Tries the new edge on this cube alone; if the box gets too narrow, the old edge is
        // projected again and nothing changes.
        project(view_->localMatrix());
        const bool visible = imageBox().Width > 4;
        edge_ = old;
        if (!visible) {
            project(view_->localMatrix());
            return;
        }
        everyCube([&](O3D_Cube& c) { c.edge_ = edge; });
        // The real size stays while the edge changes, so the scale absorbs the difference: size 2
        // over edge 4 gives 0.5.
        if (edge_ > 0.0f) view_->setSize(size_ / edge_);
        view_->invalidateModel();
    }
}
