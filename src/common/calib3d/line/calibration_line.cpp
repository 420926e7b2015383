/*
 * Keeps a line drawn on the picture in step with its counterpart in the scene. The user drags the
 * picture ends p_; updateModel turns them into scene points P_ and projects those back to model_.
 * A calibration line has a given length_, and residual puts the gap between drawn and projected
 * ends into a number. A measuring line gets length_ from measure, and validate then moves its ends
 * onto the model. Dragging and moving invalidate the model, and paint rebuilds it when the view's
 * mode is not 0.
 */
#include "common/calib3d/line/calibration_line.h"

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

Vec2 along(const Vec2& p, const Vec2& u, float k) { return Vec2(p.X + u.X * k, p.Y + u.Y * k); }

float length3(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Distance of p from the line through a and b; 0 when they coincide.
float distanceFromLine(const Vec2& p, const Vec2& a, const Vec2& b) {
    const Vec2 d = calib3d::difference(b, a);
    const float l = calib3d::length(d);
    if (!(l > 0.0f)) return 0.0f;
    return std::fabs((p.Y - a.Y) * d.X - (p.X - a.X) * d.Y) / l;
}

// A triangle with its tip at `tip`, its base `depth` back along -u and the
// half-width `half`.
void arrowhead(Vec2 out[3], const Vec2& tip, const Vec2& u, float depth, float half) {
    const Vec2 n = calib3d::quarterTurn(u);
    const Vec2 base = along(tip, u, -depth);
    out[0] = tip;
    out[1] = along(base, n, half);
    out[2] = along(base, n, -half);
}

}  // namespace

void O3D_Line::takeKind(std::int32_t lineKind) {
    lineKind_ = lineKind;
    if (measuring()) {
        kind_ = kKindMeasuringLine;
        colour_ = measuringColour();
    } else {
        kind_ = kKindCalibrationLine;
        colour_ = calibrationColour();
    }
}

O3D_Line::O3D_Line(O3D* parent, std::int32_t lineKind, const Vec2& p0, const Vec2& p1, float length, bool selected) {
    parent_ = parent;
    if (parent != nullptr) view_ = parent->view();
    takeKind(lineKind);
    p_[0] = p0;
    p_[1] = p1;
    length_ = length;
    activeHandle_ = kWhole;
    creating_ = 0;
    if (selected)
        flags_ |= kSelected | kHovered;
    else
        flags_ &= ~(kSelected | kHovered);
    flags_ &= ~kInactive;
}

// Starts a line that is still being drawn: both ends lie at one point, end 1 is armed, and
// creating_ stands in for a held button, so end 1 follows the mouse until the next button-down.
// kHovered makes that button-down keep the line selected.
O3D_Line::O3D_Line(O3D* parent, std::int32_t lineKind, const Vec2& at, float length) {
    parent_ = parent;
    if (parent != nullptr) view_ = parent->view();
    takeKind(lineKind);
    p_[0] = p_[1] = at;
    length_ = length;
    activeHandle_ = 1;
    creating_ = 1;
    flags_ |= kSelected | kHovered;
    setCursor(kCursorPoint);
}

O3D_Line::O3D_Line() {
    kind_ = kKindCalibrationLine;
    colour_ = calibrationColour();
    lineKind_ = 0;
    activeHandle_ = 0;
}

// The copy is allocated with new and handed out as a plain pointer. It uses the constructor for
// finished lines, so copying a line in creation gives one that is not.
O3D* O3D_Line::clone() {
    auto* copy = new O3D_Line(parent_, lineKind_, p_[0], p_[1], length_, false);
    copy->position_ = position_;
    copy->lineWidth_ = lineWidth_;
    copy->colour_ = colour_;
    copy->flags_ = flags_ & ~(kSelected | kHovered);
    copy->pixelScale_ = pixelScale_;
    return copy;
}

// An end past a picture edge slides along the line if the other end is inside that edge: (-10,50)
// with the other end at (30,90) becomes (0,60) at the left edge. If both are past it, just the one
// coordinate is clamped.
bool O3D_Line::clipToImage() {
    if (!hasPicture()) return false;
    const float w = imageWidth(), h = imageHeight();
    bool changed = false;
    for (int i = 0; i < 2; ++i) {
        Vec2& p = p_[i];
        const Vec2& o = p_[1 - i];
        auto clipX = [&](float edge, bool below) {
            const bool outside = below ? p.X < edge : p.X > edge;
            if (!outside) return;
            const bool otherInside = below ? o.X >= edge : o.X <= edge;
            if (otherInside && o.X != p.X) p.Y = p.Y + (edge - p.X) * (o.Y - p.Y) / (o.X - p.X);
            p.X = edge;
            changed = true;
        };
        auto clipY = [&](float edge, bool below) {
            const bool outside = below ? p.Y < edge : p.Y > edge;
            if (!outside) return;
            const bool otherInside = below ? o.Y >= edge : o.Y <= edge;
            if (otherInside && o.Y != p.Y) p.X = p.X + (edge - p.Y) * (o.X - p.X) / (o.Y - p.Y);
            p.Y = edge;
            changed = true;
        };
        clipX(0.0f, true);
        clipX(w, false);
        clipY(0.0f, true);
        clipY(h, false);
    }
    if (changed) invalidateModel();
    return changed;
}

// Resizes the segment about its midpoint: ends at 0 and 4 with length_ 6 give half = 4 * 6 / 8 = 3
// and become -1 and 5. Coinciding ends have no direction and stay as they are.
bool O3D_Line::fitLength(Vec3& a, Vec3& b) const {
    const Vec3 d = calib3d::subtract(b, a);
    const float l = length3(d);
    if (!(l > 0.0f) || !std::isfinite(l)) return false;
    const Vec3 mid = calib3d::scale(calib3d::add(a, b), 0.5f);
    const Vec3 half = calib3d::scale(d, length_ / (2.0f * l));
    a = calib3d::subtract(mid, half);
    b = calib3d::add(mid, half);
    return true;
}

// An early return leaves the model invalid, so the next paint tries again. An upright line uses
// only its foot p_[0] here; the top follows from length_, not from p_[1].
void O3D_Line::updateModel() {
    if (view_ == nullptr || modelValid()) return;
    const Matrix4 inverse = view_->inverseCamera();
    if (!view_->imageToGround(p_[0], inverse, P_[0])) return;
    if (vertical()) {
        P_[1] = {P_[0].x, P_[0].y, P_[0].z + length_};
    } else {
        if (!view_->imageToGround(p_[1], inverse, P_[1])) return;
        (void)fitLength(P_[0], P_[1]);
    }
    for (int i = 0; i < 2; ++i) model_[i] = imageOf(*view_, P_[i]);
    setModelValid(true);
}

void O3D_Line::measure() {
    if (view_ == nullptr || !measuring()) return;
    const Matrix4 inverse = view_->inverseCamera();
    Vec3 a{}, b{};
    if (!view_->imageToGround(p_[0], inverse, a)) return;
    if (lineKind_ == kMeasuringVertical) {
        // A second point 100 units above the foot gives the picture direction d of the upright. k
        // drops p_[1] square onto it, so sideways slips do not count: d (0,-50) and an end
        // (3,-100) away from the foot give k = 2, the offset (0,-100).
        const Vec2 q = imageOf(*view_, {a.x, a.y, a.z + 100.0f});
        const Vec2 d = calib3d::difference(q, p_[0]);
        const float dd = d.X * d.X + d.Y * d.Y;
        if (!(dd > 0.0f)) return;
        const float k = ((p_[1].X - p_[0].X) * d.X + (p_[1].Y - p_[0].Y) * d.Y) / dd;
        const Vec2 foot = along(p_[0], d, k);
        if (!view_->verticalPointAt(p_[0], foot, inverse, b)) return;
    } else if (!view_->imageToGround(p_[1], inverse, b)) {
        return;
    }
    const float l = length3(calib3d::subtract(b, a));
    if (std::isfinite(l)) length_ = l;
}

// Adds up the picture distances between the drawn ends and a line of length_ as the given camera
// shows it. It works on local points, so the stored model stays untouched. 0 is also the answer
// when an end has no scene point or the kind is not in the switch.
float O3D_Line::residual(V3D* camera) {
    if (parent_ == nullptr || camera == nullptr) return 0.0f;
    const Matrix4 inverse = camera->inverseCamera();
    Vec3 a{}, b{};
    if (!camera->imageToGround(p_[0], inverse, a)) return 0.0f;
    float d = 0.0f;
    switch (lineKind_) {
    case kGround:
    case kGroundCommand:
    case kGroundSpare: {
        Vec3 origin{}, u{}, v{};
        parentPlane(origin, u, v);
        if (!camera->imageToPlane(p_[1], origin, u, v, inverse, b)) return 0.0f;
        if (!fitLength(a, b)) return 0.0f;
        break;
    }
    case kVertical: {
        b = {a.x, a.y, a.z + length_};
        // The top's sideways distance from the projected upright counts up to 10; the distance
        // between the two tops, added below, has no such cap.
        d = std::min(distanceFromLine(p_[1], imageOf(*camera, a), imageOf(*camera, b)), 10.0f);
        break;
    }
    default:
        return 0.0f;
    }
    const float r = calib3d::distance(p_[0], imageOf(*camera, a)) + d + calib3d::distance(p_[1], imageOf(*camera, b));
    return std::isfinite(r) ? r : 0.0f;
}

// For a measuring line this is more than a test: on success the ends move onto the projected
// model, which straightens an upright. It refuses, leaving p_ alone, when there is no model, the
// projected ends are under 10 px apart or groundTest gives non-zero for either.
bool O3D_Line::validate() {
    if (!measuring()) return true;
    setModelValid(false);
    updateModel();
    if (!modelValid()) return false;
    if (calib3d::distance(model_[0], model_[1]) < 10.0f) return false;
    if (groundTest(2.0f, model_[0]) != 0 || groundTest(2.0f, model_[1]) != 0) return false;
    p_[0] = model_[0];
    p_[1] = model_[1];
    clipToImage();
    return true;
}

// false has two meanings: validate refused and the old ends are back, or the move stands but was
// clipped. The ends are saved beforehand because clipping can change each one differently, so
// subtracting delta would not restore them.
bool O3D_Line::moveBy(const Vec2& delta) {
    const Vec2 old[2] = {p_[0], p_[1]};
    for (Vec2& p : p_) p = Vec2(p.X + delta.X, p.Y + delta.Y);
    invalidateModel();
    const bool clipped = clipToImage();
    if (!validate()) {
        p_[0] = old[0];
        p_[1] = old[1];
        invalidateModel();
        return false;
    }
    return !clipped;
}

// Puts the midpoint at (x, y): ends (0,0) and (10,0) moved to (25,5) become (20,5) and (30,5).
// Unlike moveBy it does not validate.
bool O3D_Line::moveTo(float x, float y) {
    const Vec2 d(x - (p_[0].X + p_[1].X) / 2.0f, y - (p_[0].Y + p_[1].Y) / 2.0f);
    for (Vec2& p : p_) p = Vec2(p.X + d.X, p.Y + d.Y);
    invalidateModel();
    if (!hasPicture()) return true;
    return !clipToImage();
}

// distanceFromLine treats the line as endless, so the box, 5 px wider on each side, keeps points
// far beyond the ends from hitting. 1000 lies well above the limit of 3 that moveStep tests.
float O3D_Line::distanceToLine(const Vec2& p) const {
    const float minX = std::min(p_[0].X, p_[1].X) - 5.0f, maxX = std::max(p_[0].X, p_[1].X) + 5.0f;
    const float minY = std::min(p_[0].Y, p_[1].Y) - 5.0f, maxY = std::max(p_[0].Y, p_[1].Y) + 5.0f;
    if (p.X < minX || p.X > maxX || p.Y < minY || p.Y > maxY) return 1000.0f;
    return distanceFromLine(p, p_[0], p_[1]);
}

bool O3D_Line::buttonHeld(unsigned wParam) const { return (wParam & MK_LBUTTON) != 0 || creating_ != 0; }

void O3D_Line::updateButtonFlag(unsigned wParam) {
    if (buttonHeld(wParam))
        flags_ &= ~kButtonState;
    else
        flags_ |= kButtonState;
}

bool O3D_Line::handleMessage(unsigned message, unsigned wParam, const Vec2& point) {
    if (hasFlag(kInactive)) return false;
    switch (message) {
    case WM_LBUTTONDOWN:
        updateButtonFlag(wParam);
        if (hasFlag(kHovered)) {
            setSelected(true);
            creating_ = 0;
            repaint();
            return true;
        }
        setSelected(false);
        return false;
    case WM_LBUTTONUP:
        updateButtonFlag(wParam);
        if (!creating_) {
            // With the handle forgotten, moveStep sees a change if the pointer is still on the
            // line, and so renews cursor and picture. In creation the handle is kept and end 1
            // goes on following the mouse.
            activeHandle_ = kNone;
            flags_ |= kButtonState;
        }
        return moveStep(wParam, point);
    case WM_MOUSEMOVE:
        updateButtonFlag(wParam);
        return moveStep(wParam, point);
    default:
        return false;
    }
}

bool O3D_Line::moveStep(unsigned wParam, const Vec2& point) {
    if (hasFlag(kSelected) && buttonHeld(wParam)) {
        if (activeHandle_ == 0 || activeHandle_ == 1) {
            p_[activeHandle_] = point;
            // Clipping comes first so that measure reads the clipped ends. Without a fresh
            // length_, paint would rebuild the model with the old one and validate would pull the
            // ends back to it.
            clipToImage();
            if (measuring()) measure();
            invalidateModel();
            setCursor(kCursorPoint);
            repaint();
            return true;
        }
        if (activeHandle_ == kWhole) {
            (void)moveBy(calib3d::difference(point, grabPoint_));
            invalidateModel();
            grabPoint_ = point;
            setCursor(kCursorMove);
            repaint();
            return true;
        }
        return false;
    }
    int best = 4;
    const int nearest = calib3d::nearestPoint(point, p_, 2, best);
    std::uint8_t candidate = nearest < 0 ? kNone : static_cast<std::uint8_t>(nearest);
    // Ends win over the shaft. grabPoint_ is renewed at each hover over the shaft, so a drag that
    // follows moves the line by the offset from there.
    if (candidate == kNone && distanceToLine(point) < 3.0f) {
        candidate = kWhole;
        grabPoint_ = point;
    }
    if (candidate != activeHandle_) {
        activeHandle_ = candidate;
        if (hasFlag(kSelected))
            setCursor(candidate == kWhole ? kCursorWhole : candidate == kNone ? kCursorArrow : kCursorPoint);
        else
            setCursor(kCursorKeep);
        repaint();
    }
    setHovered(candidate != kNone);
    return candidate != kNone;
}

bool O3D_Line::poseValid() const { return view_ != nullptr && view_->mode() != 0; }

void O3D_Line::paint(const Matrix4&) {
    if (view_ == nullptr) return;
    const bool pose = poseValid();
    // validate can shift the ends of a measuring line, so the box and the drawing below have to
    // come after this step.
    if (!modelValid() && pose) {
        if (parent_ != nullptr) localMatrix_ = parent_->localMatrix();
        invalidateModel();
        updateModel();
        if (measuring()) (void)validate();
    }
    {
        float minX = std::min(p_[0].X, p_[1].X), maxX = std::max(p_[0].X, p_[1].X);
        float minY = std::min(p_[0].Y, p_[1].Y), maxY = std::max(p_[0].Y, p_[1].Y);
        if (pose && modelValid())
            for (const Vec2& m : model_) {
                minX = std::min(minX, m.X);
                maxX = std::max(maxX, m.X);
                minY = std::min(minY, m.Y);
                maxY = std::max(maxY, m.Y);
            }
        screenBox_ = Gdiplus::Rect(truncated(minX), truncated(minY), truncated(maxX) - truncated(minX),
                                   truncated(maxY) - truncated(minY));
    }
    if (hasFlag(kHidden)) return;
    ScenePainter painter(view_);
    if (!painter.usable()) return;
    const bool builder = painter.onBuilder();
    const float s = pixelScale_, r = std::sqrt(s), a = 2.0f * r * s;
    const Vec2 u = calib3d::normalized(calib3d::difference(p_[1], p_[0]));
    const Vec2 n = calib3d::quarterTurn(u);
    const bool selected = hasFlag(kSelected);
    const bool held = !hasFlag(kButtonState);
    // The mask lowers the alpha of an unselected measuring line: 0xFF becomes 0xB4, 180 of 255.
    const std::uint32_t limit = measuring() && !selected ? 0xB4FFFFFFu : 0xFFFFFFFFu;
    const std::uint32_t colour = colour_ & limit;
    const std::uint32_t outline = outlineColour() & limit;
    const std::uint32_t measuringFill = measuringColour() & limit;
    // The shaft stops short of the arrow tips by 2r, which is 4 at s = 4. An upright's foot needs
    // just 0.6r, since it carries a flat bar instead of an arrowhead.
    const Vec2 shaftStart = along(p_[0], u, vertical() ? 0.6f * r : 2.0f * r);
    const Vec2 shaftEnd = along(p_[1], u, -2.0f * r);

    if (!measuring()) {
        painter.line(shaftStart, shaftEnd, colour, activeHandle_ == kWhole ? 0.5f * s + 0.5f : 0.5f * s);
        if (pose && modelValid()) {
            const std::uint32_t alpha = selected && held ? 0x5Au : 0xB4u;
            const std::uint32_t modelColour = ((builder ? 0xA0A0FFu : 0xFFFFFFu) & 0x00FFFFFFu) | (alpha << 24);
            const float width = 0.5f * s + 1.2f;
            const Vec2 mu = calib3d::normalized(calib3d::difference(model_[1], model_[0]));
            if (vertical()) {
                const Vec2 top = along(model_[1], mu, -2.25f * r);
                painter.line(model_[0], top, modelColour, width);
                if (activeHandle_ != 1) {
                    Vec2 tri[3];
                    arrowhead(tri, along(model_[1], mu, -0.9f), mu, 1.575f * s, 0.27f * s);
                    painter.polygonFill(tri, 3, modelColour);
                }
            } else {
                painter.line(model_[0], model_[1], modelColour, width);
                for (int i = 0; i < 2; ++i) {
                    if (activeHandle_ == i) continue;
                    const Vec2 out = i == 1 ? mu : Vec2(-mu.X, -mu.Y);
                    Vec2 tri[3];
                    arrowhead(tri, along(model_[i], out, -0.8f * r), out, 0.7f * a, 0.12f * a);
                    painter.polygonFill(tri, 3, modelColour);
                }
            }
        }
    } else {
        painter.line(shaftStart, shaftEnd, outline, 1.5f * s);
        const float pattern[2] = {4.0f, 1.5f};
        for (int side = 0; side < 2; ++side) {
            const float k = side == 0 ? 0.5f * r : -0.5f * r;
            painter.dashedLine(along(shaftStart, n, k), along(shaftEnd, n, k), measuringFill, 0.75f * s, pattern, 2,
                               side == 0 ? 0.0f : 4.0f);
        }
    }

    for (int i = 0; i < 2; ++i) {
        // The end being dragged gets no marker, so the picture beneath it stays visible.
        if (activeHandle_ == i && held) continue;
        const bool hot = activeHandle_ == i;
        const Vec2 out = i == 1 ? u : Vec2(-u.X, -u.Y);
        std::uint32_t pen, fill = 0;
        float penWidth = hot ? 0.5f * s + 0.5f : 0.5f * s;
        if (measuring()) {
            pen = outline;
            fill = hot ? measuringFill : colour;
        } else if (selected) {
            pen = hot ? Style::color(calib3dColor::kLight) : Style::color(calib3dColor::kGraphicInactive);
            if (!hot) penWidth = 0.5f * s;
            fill = colour;
        } else {
            pen = colour;
        }
        if (i == 0 && vertical()) {
            const Vec2 bar[4] = {along(p_[0], n, 0.4f * a), along(p_[0], n, -0.4f * a),
                                 along(along(p_[0], n, -0.4f * a), u, a / 3.0f),
                                 along(along(p_[0], n, 0.4f * a), u, a / 3.0f)};
            if (fill != 0) painter.polygonFill(bar, 4, fill);
            painter.polygonOutline(bar, 4, pen, penWidth);
            continue;
        }
        // The half-width follows the depth, so a hot arrowhead grows evenly: a = 16 gives a depth
        // of 19.2 and 7.68 to each side.
        const float depth = hot ? 1.2f * a : a;
        Vec2 tri[3];
        arrowhead(tri, p_[i], out, depth, 0.4f * depth);
        if (fill != 0) painter.polygonFill(tri, 3, fill);
        painter.polygonOutline(tri, 3, pen, penWidth);
    }
}
