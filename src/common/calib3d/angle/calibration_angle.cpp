/*
 * Implements an angle drawn on a camera picture, with the vertex in p_[1] and the arm ends in
 * p_[0] and p_[2]. A calibration angle holds a given value, and residual tells how far a camera's
 * view departs from it; a measuring angle computes its value from ground points while one of its
 * points is dragged. Mouse messages pass through handleMessage into moveStep, which changes
 * points, marks the model stale and has update derive the drawing data. paint rebuilds a stale
 * model before drawing. setUp fixes the arm lengths, orientation and base arm that clip and
 * buildModel rely on, so it runs once points have settled.
 */
#include "common/calib3d/angle/calibration_angle.h"

#include <algorithm>
#include <cmath>

#include "common/calib3d/scene/scene_painter.h"
#include "common/calib3d/scene/view.h"
#include "common/ui/style/style.h"
#include "platform/win32/ui.h"

using calib3d::Matrix4;
using calib3d::Vec2;
using calib3d::Vec3;

using calib3d::truncated;

namespace {

Vec2 along(const Vec2& p, const Vec2& u, float k) { return Vec2(p.X + u.X * k, p.Y + u.Y * k); }
float cross2(const Vec2& a, const Vec2& b) { return a.X * b.Y - a.Y * b.X; }
float length3(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
Vec3 cross3(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The rule of the line element: 1000 outside the segment's box grown by 5 px,
// else the distance from its line.
float segmentDistance(const Vec2& p, const Vec2& a, const Vec2& b, bool& inBox) {
    // The box test keeps the distance from the endless line from matching far beyond the ends. For
    // a segment (0,0) to (10,0), the point (5,3) gives 3, while (5,6) lies outside the grown box
    // and gives 1000.
    inBox = p.X >= std::min(a.X, b.X) - 5.0f && p.X <= std::max(a.X, b.X) + 5.0f && p.Y >= std::min(a.Y, b.Y) - 5.0f &&
            p.Y <= std::max(a.Y, b.Y) + 5.0f;
    if (!inBox) return 1000.0f;
    const Vec2 d = calib3d::difference(b, a);
    const float l = calib3d::length(d);
    // A segment without length has no line, so the distance to its point is used instead of
    // dividing by 0.
    if (!(l > 0.0f)) return calib3d::distance(p, a);
    return std::fabs((p.Y - a.Y) * d.X - (p.X - a.X) * d.Y) / l;
}

// The point at `length` from `from` towards `to` (from itself when they
// coincide).
Vec2 towards(const Vec2& from, const Vec2& to, float length) {
    const Vec2 u = calib3d::normalized(calib3d::difference(to, from));
    return along(from, u, length);
}

}  // namespace

namespace calib3d {

// Turns v by three combined axis turns, each of w degrees times one component of n. Along z the
// sense is clockwise when x points right and y up: n = (0,0,1) with w = 90 takes (1,0,0) to
// (0,-1,0). The signs in buildModel and residual rest on this sense.
Vec3 rotateAbout(const Vec3& n, double w, const Vec3& v) {
    const double a = toRadians(w * n.x), b = toRadians(w * n.y), c = toRadians(w * n.z);
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                 sc = std::sin(c);
    const double r[3][3] = {{cc * ca, sc * ca, -sa},
                            {sb * sa * cc - sc * cb, sb * sa * sc + cc * cb, sb * ca},
                            {sc * sb + sa * cb * cc, sa * cb * sc - sb * cc, cb * ca}};
    return {static_cast<float>(r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z),
            static_cast<float>(r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z),
            static_cast<float>(r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z)};
}

}  // namespace calib3d

void O3D_Angle::takeKind() {
    if (measuring()) {
        kind_ = kKindMeasuringAngle;
        colour_ = measuringColour();
    } else {
        kind_ = kKindCalibrationAngle;
        colour_ = calibrationColour();
    }
}

// Makes a finished angle. Any kind other than kMeasuring is taken as a calibration angle.
O3D_Angle::O3D_Angle(O3D* parent, const Vec2& vertex, const Vec2& first, const Vec2& second, std::int32_t angleKind,
                     float value, bool selected) {
    parent_ = parent;
    if (parent != nullptr) view_ = parent->view();
    angleKind_ = angleKind == kMeasuring ? kMeasuring : kCalibration;
    takeKind();
    p_[0] = first;
    p_[1] = vertex;
    p_[2] = second;
    value_ = value;
    savedPoint_ = vertex;
    if (selected) flags_ |= kSelected | kHovered;
    setUp();
    activeHandle_ = kWhole;
    creating_ = 0;
}

// Starts an angle to be drawn with the mouse. All three points begin at the click; p_[0] stays
// there while the vertex follows the pointer, and p_[2] comes last.
O3D_Angle::O3D_Angle(O3D* parent, const Vec2& at, std::int32_t angleKind, float value) {
    parent_ = parent;
    if (parent != nullptr) view_ = parent->view();
    angleKind_ = angleKind == kMeasuring ? kMeasuring : kCalibration;
    takeKind();
    p_[0] = p_[1] = p_[2] = at;
    savedPoint_ = at;
    value_ = value;
    activeHandle_ = kVertex;
    creating_ = 1;
    flags_ |= kSelected | kHovered;
    setCursor(kCursorPoint);
}

O3D_Angle::O3D_Angle(std::int32_t angleKind) {
    angleKind_ = angleKind == kMeasuring ? kMeasuring : kCalibration;
    takeKind();
}

// The constructor derives the colour from the kind, so the copied colour has to be set after it.
// The copy is neither selected nor hovered, and it counts as finished even when the source is
// still being drawn.
O3D* O3D_Angle::clone() {
    auto* copy = new O3D_Angle(parent_, p_[1], p_[0], p_[2], angleKind_, value_, false);
    copy->position_ = position_;
    copy->lineWidth_ = lineWidth_;
    copy->colour_ = colour_;
    copy->flags_ = flags_ & ~(kSelected | kHovered);
    copy->pixelScale_ = pixelScale_;
    return copy;
}

// The arm length a handle is judged by: its own arm for an end, the mean of both arms for the
// vertex. With arms of 4 and 20 px the vertex gives 12.
float O3D_Angle::armOf(int handle) const {
    const float a0 = calib3d::distance(p_[0], p_[1]), a1 = calib3d::distance(p_[2], p_[1]);
    if (handle == 0) return a0;
    if (handle == 2) return a1;
    return (a0 + a1) / 2.0f;
}

// Takes the present points as the new reference. Called after a point is released or the last one
// placed, not during a drag, so clip can still restore the lengths from before the move.
void O3D_Angle::setUp() {
    if (view_ != nullptr) {
        // The reference direction runs from the principal point to the image of the world point
        // (1,0,0). When that has no usable direction, the last one is kept.
        const Vec2 x = imageOf(*view_, {1.0f, 0.0f, 0.0f});
        const Vec2 d = calib3d::difference(x, Vec2(view_->principalX(), view_->principalY()));
        if (calib3d::length(d) > 0.0f && std::isfinite(d.X) && std::isfinite(d.Y)) refDir_ = calib3d::normalized(d);
    }
    const Vec2 e0 = calib3d::difference(p_[0], p_[1]), e1 = calib3d::difference(p_[2], p_[1]);
    armLength_[0] = calib3d::length(e0);
    armLength_[1] = calib3d::length(e1);
    // 1 when the second arm lies counter-clockwise of the first on the screen, where y grows
    // downwards: e0 = (1,0) and e1 = (0,-1) give cross2 = 1.
    orientation_ = cross2(e1, e0) > 0.0f ? 1 : -1;
    const float c0 = std::fabs(cross2(calib3d::normalized(e0), refDir_));
    const float c1 = std::fabs(cross2(calib3d::normalized(e1), refDir_));
    // The smaller sine marks the arm closer to the reference direction. 1 means that buildModel
    // keeps the arm to p_[0], 0 the arm to p_[2]. Arms at 10 and 80 degrees to it give 0.17 and
    // 0.98, hence 1.
    baseArm_ = c0 <= c1 ? 1 : 0;
    update();
}

// Derives the ground points, the measured value, the segments and the arc from the present points.
// It does not build the model, so after buildModel it must run again to bring model_ into
// modelSegments_.
void O3D_Angle::update() {
    if (view_ != nullptr) {
        const Matrix4 inverse = view_->inverseCamera();
        bool seen = true;
        // The call stands before `&& seen` so that all three ground points are computed even after
        // one has failed.
        for (int i = 0; i < 3; ++i) seen = view_->imageToGround(p_[i], inverse, P_[i]) && seen;
        // The value is measured only while a single point is active. Moving the whole angle must
        // keep it, because validate turns the arm by that value.
        if (seen && measuring() && activeHandle_ <= 2 && !placingVertex()) {
            const Vec3 a = calib3d::subtract(P_[0], P_[1]), b = calib3d::subtract(P_[2], P_[1]);
            const float la = length3(a), lb = length3(b);
            if (la > 0.0f && lb > 0.0f) {
                // Rounding can push the cosine of nearly parallel arms just past 1, where acos
                // would give NaN.
                const double c = std::clamp((a.x * b.x + a.y * b.y + a.z * b.z) / (double(la) * lb), -1.0, 1.0);
                value_ = static_cast<float>(calib3d::toDegrees(std::acos(c)));
            }
        }
    }
    // Segments meeting at a dragged point stop 2 px short of it.
    armSegments_[0][0] = p_[0];
    armSegments_[0][1] = p_[1];
    armSegments_[1][0] = p_[1];
    armSegments_[1][1] = p_[2];
    // Without a model the drawn points stand in, so the model segments hold usable points.
    if (!hasModel_)
        for (int i = 0; i < 3; ++i) model_[i] = p_[i];
    modelSegments_[0][0] = model_[0];
    modelSegments_[0][1] = model_[1];
    modelSegments_[1][0] = model_[1];
    modelSegments_[1][1] = model_[2];
    auto shorten = [](Vec2 seg[2], int end) {
        const Vec2& other = seg[1 - end];
        // An arm of 2 px or less is left alone, as shortening it would carry the end past the
        // other one.
        if (calib3d::distance(seg[end], other) > 2.0f) seg[end] = towards(seg[end], other, 2.0f);
    };
    // kButtonState is set while the button is up, so the gap appears only while a point is held.
    if (activeHandle_ <= 2 && !hasFlag(kButtonState)) {
        for (Vec2 (*segs)[2] : {armSegments_, modelSegments_}) {
            if (activeHandle_ == 0) shorten(segs[0], 0);
            if (activeHandle_ == 1) {
                shorten(segs[0], 1);
                shorten(segs[1], 0);
            }
            if (activeHandle_ == 2) shorten(segs[1], 1);
        }
    }
    const float l0 = calib3d::distance(p_[0], p_[1]), l1 = calib3d::distance(p_[2], p_[1]);
    // A third of the shorter arm, so the arc stays within both arms, but at least 5 px to remain
    // visible.
    arcRadius_ = std::max(5.0f, std::min(l0, l1) / 3.0f);
    // The y difference is negated because image y grows downwards; the angles then count
    // counter-clockwise.
    const double a1 = calib3d::toDegrees(std::atan2(-(p_[0].Y - p_[1].Y), p_[0].X - p_[1].X));
    const double a2 = calib3d::toDegrees(std::atan2(-(p_[2].Y - p_[1].Y), p_[2].X - p_[1].X));
    double angle = std::fabs(a1 - a2);
    double bisector = (a1 + a2) / 2.0;
    // Picks the inner angle when the arms lie on either side of the 180 degree jump. Arms at 170
    // and -170 give 340 and bisector 0, corrected to 20 and 180.
    if (angle > 180.0) {
        angle = 360.0 - angle;
        bisector += 180.0;
    }
    imageAngle_ = static_cast<float>(angle);
    bisector_ = static_cast<float>(bisector);
}

// Fits the angle into the picture and returns bits for the points it had to change. The ends are
// cut before the vertex, so that they move along their arms towards the unclamped vertex.
int O3D_Angle::clip() {
    int bits = 0;
    for (int j = 0; j < 2; ++j) {
        Vec2& end = p_[j == 0 ? 0 : 2];
        // An arm shorter than its reference length is stretched back first. An arm cut at the
        // border thus regains its length when the angle moves inwards again.
        if (calib3d::distance(end, p_[1]) < armLength_[j] && armLength_[j] > 0.0f) {
            const Vec2 d = calib3d::difference(end, p_[1]);
            if (calib3d::length(d) > 0.0f) end = along(p_[1], calib3d::normalized(d), armLength_[j]);
        }
    }
    if (!hasPicture()) return 0;
    const float w = imageWidth(), h = imageHeight();
    for (int j = 0; j < 2; ++j) {
        Vec2& e = p_[j == 0 ? 0 : 2];
        const Vec2& v = p_[1];
        bool changed = false;
        auto cut = [&](bool onX, float edge, bool low) {
            const float c = onX ? e.X : e.Y;
            if (low ? c >= edge : c <= edge) return;
            const float vc = onX ? v.X : v.Y;
            if (vc != c) {
                // k is the place on the arm where it crosses the edge. Vertex (100,100) and end
                // (-100,300) at the left edge give k = 0.5 and the end (0,200).
                const float k = (edge - vc) / (c - vc);
                if (k >= 0.0f && k <= 1.0f) e = Vec2(v.X + (e.X - v.X) * k, v.Y + (e.Y - v.Y) * k);
            }
            // Set exactly, against rounding and for the case that the arm does not cross the edge
            // because the vertex is outside too.
            if (onX) e.X = edge; else e.Y = edge;
            changed = true;
        };
        cut(true, 0.0f, true);
        cut(true, w, false);
        cut(false, 0.0f, true);
        cut(false, h, false);
        if (changed) bits |= j == 0 ? kFirstClipped : kSecondClipped;
    }
    const Vec2 v = p_[1];
    p_[1] = Vec2(std::clamp(v.X, 0.0f, w), std::clamp(v.Y, 0.0f, h));
    if (p_[1].X != v.X || p_[1].Y != v.Y) bits |= kVertexClipped;
    return bits;
}

// Finds where the arms would appear if the ground angle had exactly value_. One arm is kept, and
// the other is its ground vector turned by the value and projected back. Returns false, with
// model_ equal to the drawn points, when no model can be made.
bool O3D_Angle::buildModel() {
    if (modelValid()) return hasModel_;
    // Set before the work, so a failed attempt is not repeated until a point changes.
    setModelValid(true);
    hasModel_ = false;
    for (int i = 0; i < 3; ++i) model_[i] = p_[i];
    if (view_ == nullptr) return false;
    const Matrix4 inverse = view_->inverseCamera();
    for (int i = 0; i < 3; ++i)
        if (!view_->imageToGround(p_[i], inverse, P_[i])) return false;
    if (calib3d::distance(p_[0], p_[1]) < 5.0f || calib3d::distance(p_[2], p_[1]) < 5.0f) return false;
    const int kept = baseArm_ == 1 ? 0 : 2;
    const int other = 2 - kept;
    const Vec3 arm = calib3d::subtract(P_[kept], P_[1]);
    // The sign follows from which arm is kept, the axis below from the side the other one lies on.
    // With p_[0] kept, orientation 1 and value 90, a ground arm along (1,0,0) turns to (0,-1,0).
    const double w = baseArm_ == 1 ? -value_ : value_;
    const Vec3 turned = calib3d::rotateAbout({0.0f, 0.0f, static_cast<float>(-orientation_)}, w, arm);
    const Vec2 q = imageOf(*view_, calib3d::add(P_[1], turned));
    if (!std::isfinite(q.X) || !std::isfinite(q.Y)) return false;
    // Only the direction is taken from the model; the length stays that of the drawn arm, so the
    // two differ by angle alone.
    model_[other] = towards(p_[1], q, calib3d::distance(p_[other], p_[1]));
    hasModel_ = true;
    return true;
}

// Sums, in pixels, how far both arm ends lie from where `camera` would show an angle of value_. 0
// also comes back when nothing can be computed, such as for a measuring angle, an unfinished one
// or arms under 5 px, so it is not proof of a fit.
float O3D_Angle::residual(V3D* camera) {
    if (measuring() || creating_ != 0 || parent_ == nullptr || camera == nullptr) return 0.0f;
    const Matrix4 inverse = camera->inverseCamera();
    Vec3 g[3];
    for (int i = 0; i < 3; ++i)
        if (!camera->imageToGround(p_[i], inverse, g[i])) return 0.0f;
    const float i0 = calib3d::distance(p_[0], p_[1]), i1 = calib3d::distance(p_[2], p_[1]);
    if (i0 < 5.0f || i1 < 5.0f) return 0.0f;
    const Vec3 a = calib3d::subtract(g[0], g[1]), b = calib3d::subtract(g[2], g[1]);
    const float l0 = length3(a), l1 = length3(b);
    if (!(l0 > 0.0f) || !(l1 > 0.0f)) return 0.0f;
    const Vec3 d0 = calib3d::scale(a, 1.0f / l0), d1 = calib3d::scale(b, 1.0f / l1);
    const Vec3 c = cross3(d0, d1);
    const float lc = length3(c);
    // Arms that are parallel on the ground have no plane to turn in.
    if (!(lc > 1e-6f)) return 0.0f;
    const Vec3 n = calib3d::scale(c, 1.0f / lc);
    const Vec3 bis = calib3d::add(d0, d1);
    float r = 0.0f;
    for (int j = 0; j < 2; ++j) {
        const float lj = j == 0 ? l0 : l1;
        // The value is split evenly about the bisector, so an error is shared by both arms. For
        // ground arms (1,0,0) and (0,1,0) and value 90, the bisector (1,1,0) turned by 45 gives
        // (1.41,0,0), which lies on the first arm and adds nothing.
        const double w = j == 0 ? value_ / 2.0 : -value_ / 2.0;
        const Vec3 end = calib3d::add(g[1], calib3d::rotateAbout(n, w, calib3d::scale(bis, lj / 2.0f)));
        const Vec2 q = imageOf(*camera, end);
        const Vec2& observed = p_[j == 0 ? 0 : 2];
        // Setting the point at the observed arm's length leaves only the difference in direction
        // to count.
        const Vec2 m = towards(p_[1], q, j == 0 ? i0 : i1);
        r += calib3d::distance(observed, m);
    }
    return std::isfinite(r) ? r : 0.0f;
}

// Checks a measuring angle at its new place and replaces its points by the model's, which keeps
// the ground angle at value_. The points may already be changed when it returns false, so moveBy
// restores them.
bool O3D_Angle::validate() {
    if (!measuring()) return true;
    setModelValid(false);
    buildModel();
    for (int i = 0; i < 3; ++i)
        if (groundTest(2.0f, model_[i]) != 0) return false;
    for (int i = 0; i < 3; ++i) p_[i] = model_[i];
    const int bits = clip();
    if (bits & kVertexClipped) return false;
    // An end cut at the border is accepted as long as at least 20 px of its arm remain.
    if ((bits & kFirstClipped) && calib3d::distance(p_[0], p_[1]) < 20.0f) return false;
    if ((bits & kSecondClipped) && calib3d::distance(p_[2], p_[1]) < 20.0f) return false;
    return true;
}

// Moves the angle as a whole or not at all: when the vertex would leave the picture or validate
// refuses, the old points return and the result is false.
bool O3D_Angle::moveBy(const Vec2& delta) {
    const Vec2 old[3] = {p_[0], p_[1], p_[2]};
    for (Vec2& p : p_) p = Vec2(p.X + delta.X, p.Y + delta.Y);
    invalidateModel();
    const int bits = clip();
    if ((bits & kVertexClipped) || !validate()) {
        for (int i = 0; i < 3; ++i) p_[i] = old[i];
        invalidateModel();
        update();
        return false;
    }
    update();
    return true;
}

// Puts the vertex at (x, y) and, unlike moveBy, keeps the result even when something was clipped.
// False then only reports the clipping.
bool O3D_Angle::moveTo(float x, float y) {
    const Vec2 d(x - p_[1].X, y - p_[1].Y);
    for (Vec2& p : p_) p = Vec2(p.X + d.X, p.Y + d.Y);
    invalidateModel();
    const int bits = clip();
    update();
    return bits == 0;
}

// The second arm is tried only outside the first one's box, so near the vertex the first arm
// decides.
float O3D_Angle::distanceToArms(const Vec2& p) const {
    bool inBox = false;
    const float d0 = segmentDistance(p, p_[0], p_[1], inBox);
    if (inBox) return d0;
    return segmentDistance(p, p_[1], p_[2], inBox);
}

// The flag means the button is up. While an angle is being drawn it stays cleared, because the
// active point follows the pointer without a held button.
void O3D_Angle::updateButtonFlag(unsigned wParam) {
    if ((wParam & MK_LBUTTON) != 0 || creating_ != 0)
        flags_ &= ~kButtonState;
    else
        flags_ |= kButtonState;
}

bool O3D_Angle::handleMessage(unsigned message, unsigned wParam, const Vec2& point) {
    if (hasFlag(kInactive)) return false;
    switch (message) {
    case WM_LBUTTONDOWN:
        updateButtonFlag(wParam);
        if (creating_ != 0) {
            if (activeHandle_ == kVertex) {
                // A click less than 5 px from the fixed point is taken but does not advance the
                // drawing, so a double click cannot make an arm without length.
                if (calib3d::distance(p_[1], p_[0]) >= 5.0f) activeHandle_ = 2;
            } else if (activeHandle_ == 2) {
                if (calib3d::distance(p_[2], p_[1]) >= 5.0f) {
                    creating_ = 0;
                    setUp();
                }
            }
            repaint();
            return true;
        }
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
        if (creating_ == 0) {
            // An arm released under 5 px could no longer be grasped or modelled, so the point
            // returns to the last place where its arm was long enough.
            if (activeHandle_ <= 2 && armOf(activeHandle_) < 5.0f) p_[activeHandle_] = savedPoint_;
            // Must run before the handle is cleared: update measures the value only for an active
            // point, and the point may just have been put back.
            setUp();
            activeHandle_ = kNone;
            invalidateModel();
        }
        return moveStep(wParam, point);
    case WM_MOUSEMOVE:
        updateButtonFlag(wParam);
        return moveStep(wParam, point);
    default:
        return false;
    }
}

// Handles the pointer in three cases: drawing a new angle, dragging a selected one, and otherwise
// finding what lies under the pointer.
bool O3D_Angle::moveStep(unsigned wParam, const Vec2& point) {
    if (creating_ != 0) {
        if (activeHandle_ <= 2) p_[activeHandle_] = point;
        invalidateModel();
        update();
        setCursor(kCursorPoint);
        repaint();
        return true;
    }
    if (hasFlag(kSelected) && (wParam & MK_LBUTTON) != 0) {
        if (activeHandle_ == kWhole) {
            (void)moveBy(calib3d::difference(point, grabPoint_));
            grabPoint_ = point;
            setCursor(kCursorMove);
            repaint();
            return true;
        }
        if (activeHandle_ <= 2) {
            // Saved before the point moves, as the place WM_LBUTTONUP returns to.
            if (armOf(activeHandle_) > 5.0f) savedPoint_ = p_[activeHandle_];
            p_[activeHandle_] = point;
            invalidateModel();
            update();
            setCursor(kCursorPoint);
            repaint();
            return true;
        }
        return false;
    }
    int best = 4;
    const int nearest = calib3d::nearestPoint(point, p_, 3, best);
    std::uint8_t candidate = nearest < 0 ? kNone : static_cast<std::uint8_t>(nearest);
    const float arms = distanceToArms(point);
    // The arms win when they are closer than the nearest point, or within 3 px when no point was
    // hit. grabPoint_ follows the pointer here, so a later drag starts from the last hover
    // position.
    if ((candidate != kNone && arms < static_cast<float>(best)) || (candidate == kNone && arms < 3.0f)) {
        candidate = kWhole;
        grabPoint_ = point;
    }
    if (candidate != activeHandle_) {
        activeHandle_ = candidate;
        if (!hasFlag(kSelected))
            setCursor(kCursorKeep);
        else
            setCursor(candidate == kWhole ? kCursorWhole : candidate == kNone ? kCursorArrow : kCursorPoint);
        repaint();
    }
    setHovered(candidate != kNone);
    return candidate != kNone;
}

void O3D_Angle::paint(const Matrix4&) {
    if (view_ == nullptr) return;
    const bool pose = view_->mode() != 0;
    // The model is built only when needed. update follows because it copies the model into the
    // segments drawn below.
    if (!modelValid()) {
        buildModel();
        update();
    }
    {
        float minX = p_[0].X, maxX = p_[0].X, minY = p_[0].Y, maxY = p_[0].Y;
        for (const Vec2& q : p_) {
            minX = std::min(minX, q.X);
            maxX = std::max(maxX, q.X);
            minY = std::min(minY, q.Y);
            maxY = std::max(maxY, q.Y);
        }
        // The box is computed before the hidden test, so it stays current for a hidden angle too.
        screenBox_ = Gdiplus::Rect(truncated(minX), truncated(minY), truncated(maxX) - truncated(minX),
                                   truncated(maxY) - truncated(minY));
    }
    if (hasFlag(kHidden)) return;
    ScenePainter painter(view_);
    if (!painter.usable()) return;
    const bool builder = painter.onBuilder();
    const float s = pixelScale_;
    const bool selected = hasFlag(kSelected);
    const bool held = !hasFlag(kButtonState);
    const bool dragging = held && activeHandle_ <= 2;
    // Applied with a bitwise AND: an unselected measuring angle drops from alpha 0xFF to 0xB4,
    // about 70 per cent.
    const std::uint32_t limit = measuring() && !selected ? 0xB4FFFFFFu : 0xFFFFFFFFu;
    const std::uint32_t colour = colour_ & limit;

    if (!placingVertex()) {
        const std::uint32_t alpha = hasFlag(kHovered) ? 0x50u : 0x40u;
        const float r = arcRadius_;
        // The start is negated because bisector_ counts counter-clockwise and the painter
        // clockwise. Arms at 0 and 90 degrees give bisector 45, start -90 and sweep 90.
        painter.pieFill(p_[1].X - r, p_[1].Y - r, 2 * r, 2 * r, -bisector_ - imageAngle_ / 2.0f, imageAngle_,
                        (colour_ & 0x00FFFFFFu) | (alpha << 24));
    }
    if (!measuring()) {
        const float thin = 0.5f * s, thick = 0.5f * s + 0.5f;
        // The model is drawn before the arms and lies beneath them, so a gap between the two shows
        // the misfit.
        if (pose && !placingVertex() && hasModel_) {
            const std::uint32_t alpha = selected && held ? 0x5Au : 0xB4u;
            const std::uint32_t modelColour = ((builder ? 0xA0A0FFu : 0xFFFFFFu)) | (alpha << 24);
            if (dragging) {
                painter.line(modelSegments_[0][0], modelSegments_[0][1], modelColour, 0.5f * s + 1.5f);
                painter.line(modelSegments_[1][0], modelSegments_[1][1], modelColour, 0.5f * s + 1.5f);
            } else {
                const Vec2 path[3] = {model_[0], model_[1], model_[2]};
                painter.polyline(path, 3, modelColour, 0.5f * s + 1.5f);
            }
        }
        const float r = arcRadius_;
        painter.arc(p_[1].X - r, p_[1].Y - r, 2 * r, 2 * r, -bisector_ - imageAngle_ / 2.0f, imageAngle_, colour,
                    thick);
        if (dragging) {
            painter.line(armSegments_[0][0], armSegments_[0][1], colour, thin);
            painter.line(armSegments_[1][0], armSegments_[1][1], colour, thin);
        } else {
            const bool strong = (selected && activeHandle_ == kWhole) || hasFlag(kHovered);
            const Vec2 path[3] = {p_[0], p_[1], p_[2]};
            painter.polyline(path, 3, colour, strong ? thick : thin);
        }
        if (selected)
            for (int i = 0; i < 3; ++i) {
                // The held point gets no circle, so the picture under the pointer stays visible.
                if (held && activeHandle_ == i) continue;
                painter.circleFill(p_[i], 3.0f * s + 1.0f, Style::color(calib3dColor::kGraphicInactive));
                painter.circleFill(p_[i], 3.0f * s, activeHandle_ == i ? Style::color(calib3dColor::kLight) : colour);
            }
    } else {
        const std::uint32_t outline = outlineColour() & limit;
        const std::uint32_t dashes = measuringColour() & limit;
        const float pattern[2] = {4.0f, 1.5f};
        for (int j = 0; j < 2; ++j) {
            const Vec2& a = armSegments_[j][0];
            const Vec2& b = armSegments_[j][1];
            // A solid line carries two dashed ones, each half its width. With s = 2 the base is 3
            // wide and the dashes, 1.5 wide at offsets of 0.75 to each side, cover it exactly. The
            // second starts 4 units into the pattern, at a gap, so the two sides are staggered.
            painter.line(a, b, outline, 1.5f * s);
            const Vec2 n = calib3d::quarterTurn(calib3d::normalized(calib3d::difference(b, a)));
            for (int side = 0; side < 2; ++side) {
                const float k = side == 0 ? 0.375f * s : -0.375f * s;
                painter.dashedLine(along(a, n, k), along(b, n, k), dashes, 0.75f * s, pattern, 2,
                                   side == 0 ? 0.0f : 4.0f);
            }
        }
        for (int i = 0; i < 3; ++i) {
            if (held && activeHandle_ == i) continue;
            // The smaller circle over the larger one leaves a ring of width s.
            painter.circleFill(p_[i], 2.0f * s + 0.5f * s, colour);
            painter.circleFill(p_[i], 2.0f * s - 0.5f * s, outline);
        }
    }
}
