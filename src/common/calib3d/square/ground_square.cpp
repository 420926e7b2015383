/*
 * Lays out, draws and edits a rectangle standing on the ground of a calibration view. Each paint
 * recomputes the picture corners and the clipped flag, and mouse handling then hit-tests against
 * those stored values. Hovering chooses what is grabbed, a press records the starting state, and
 * drags are computed from that record. A drag whose layout fails is undone and laid out again.
 * When the rectangle cannot be shown, the visible ground is shaded instead and a single handle
 * offers a reset.
 */
#include "common/calib3d/square/ground_square.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

float squaredDistance(const Vec2& a, const Vec2& b) {
    const float dx = a.X - b.X, dy = a.Y - b.Y;
    return dx * dx + dy * dy;
}

// The part of the w x h picture on the side of the line a-b where `side`
// lies (Sutherland-Hodgman against one half-plane).
std::vector<Vec2> pictureSide(const Vec2& a, const Vec2& b, const Vec2& side, float w, float h) {
    auto f = [&](const Vec2& p) {
        return (static_cast<double>(b.X) - a.X) * (p.Y - a.Y) - (static_cast<double>(b.Y) - a.Y) * (p.X - a.X);
    };
    // Flips the sign so that the wanted side is the non-negative one; a side point exactly on the
    // line counts as positive.
    const double sign = f(side) < 0 ? -1.0 : 1.0;
    const Vec2 rect[4] = {Vec2(0, 0), Vec2(w, 0), Vec2(w, h), Vec2(0, h)};
    std::vector<Vec2> out;
    for (int i = 0; i < 4; ++i) {
        const Vec2& p = rect[i];
        const Vec2& q = rect[(i + 1) % 4];
        const double fp = f(p) * sign, fq = f(q) * sign;
        if (fp >= 0) out.push_back(p);
        if ((fp >= 0) != (fq >= 0)) {
            // Fraction of the edge at which it crosses the line: fp = 3 and fq = -1 give 0.75. The
            // two lie on different sides of zero, so the divisor cannot be 0.
            const double k = fp / (fp - fq);
            out.emplace_back(static_cast<float>(p.X + k * (q.X - p.X)), static_cast<float>(p.Y + k * (q.Y - p.Y)));
        }
    }
    return out;
}

}  // namespace

O3D_SingleSquare::O3D_SingleSquare(float area) : pressInverse_(identityMatrix()) {
    // A zero, negative or NaN area starts as 0.01, a square with 0.1 edges.
    const float a = area > 0.0f ? std::min(area, kMaxArea) : 0.01f;
    edgeA_ = edgeB_ = std::sqrt(a);
    colour_ = Style::color(calib3dColor::kGroundSquare);
    lineWidth_ = 0.5f;
    kind_ = kKindGroundSquare;
}

void O3D_SingleSquare::setArea(float area) {
    if (!(area > 0.0f) || !std::isfinite(area)) return;
    // Resizes at a constant edge ratio A / B. Area 8 at ratio 2 gives sqrt(16) = 4 by 2. The limit
    // applies to the area before the ratio is multiplied in.
    const float a = std::min(area, kMaxArea) * ratio_;
    edgeA_ = std::sqrt(a);
    edgeB_ = edgeA_ / ratio_;
}

void O3D_SingleSquare::setEdges(float a, float b) {
    // Too large a request is shrunk to the maximum area with its proportions kept.
    if (a * b > kMaxArea) {
        const float r = a / b;
        a = std::sqrt(kMaxArea * r);
        b = a / r;
    }
    // An edge below 0.1 is ignored on its own while the other still applies, so the ratio is taken
    // from the stored edges, not the arguments. setEdges(4, 0.05) on a 2 by 2 square gives 4 by 2
    // and ratio 2.
    if (a >= 0.1f) edgeA_ = a;
    if (b >= 0.1f) edgeB_ = b;
    if (edgeB_ > 0.0f) ratio_ = edgeA_ / edgeB_;
}

// Unlike setArea this keeps the other edge and lets the ratio follow. Values outside 0 to 50, and
// NaN, are ignored.
void O3D_SingleSquare::setEdgeA(float x) {
    if (!(x > 0.0f && x <= 50.0f)) return;
    edgeA_ = x;
    if (edgeB_ > 0.0f) ratio_ = edgeA_ / edgeB_;
}

void O3D_SingleSquare::setEdgeB(float x) {
    if (!(x > 0.0f && x <= 50.0f)) return;
    edgeB_ = x;
    if (edgeB_ > 0.0f) ratio_ = edgeA_ / edgeB_;
}

Gdiplus::Rect O3D_SingleSquare::cornerBounds() const {
    int minX = 1000, minY = 1000, maxX = -1000, maxY = -1000;
    for (const Vec2& c : corners_) {
        const int x = truncated(c.X), y = truncated(c.Y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return Gdiplus::Rect(minX, minY, maxX - minX, maxY - minY);
}

float O3D_SingleSquare::imageArea() const {
    return view_ != nullptr ? view_->imageWidth() * view_->imageHeight() : 0.0f;
}

// Projects only the A edge from the ground; the other two corners are built in the picture, so the
// shape is always a true rectangle on screen. A failure can leave corners_ partly overwritten, so
// after restoring the old state a caller has to lay out again.
bool O3D_SingleSquare::tryLayout(const Matrix4& m) {
    if (view_ == nullptr) return false;
    Vec3 o = position_;
    if (parent_ != nullptr) o = calib3d::add(o, parent_->position());
    // Element 10 is 1 when the camera looks straight down. Such steep views move the A edge by the
    // full half of B; flatter ones scale the shift by element 9, which goes to 0 when looking
    // straight down.
    const float t = m.m[10] > 0.7f ? edgeB_ / 2.0f : edgeB_ * m.m[9] / 2.0f;
    const Vec3 ground[2] = {{o.x - edgeA_ / 2.0f, o.y + t, o.z}, {o.x + edgeA_ / 2.0f, o.y + t, o.z}};
    for (int i = 0; i < 2; ++i) {
        corners_[2 * i] = view_->projectToImage(calib3d::mapPoint(m, ground[i]));
        // Refuses a corner with no ground under it, or where a step of 2 units covers no rows or
        // runs backwards.
        if (view_->verticalPixelTest(corners_[2 * i], 2.0f) >= 2) return false;
    }
    const Vec2& c0 = corners_[0];
    const Vec2& c2 = corners_[2];
    // The picture edge from corner 0 to corner 2 is turned a quarter and divided by the ratio. For
    // (100, 200), (140, 200) and ratio 2 the shift is (0, -20), so corners 1 and 3 lie 20 rows
    // higher.
    const float b = (c2.Y - c0.Y) / ratio_;
    const float c = -(c2.X - c0.X) / ratio_;
    corners_[1] = Vec2(c0.X + b, c0.Y + c);
    corners_[3] = Vec2(c2.X + b, c2.Y + c);
    const Vec2& c1 = corners_[1];
    const Vec2& c3 = corners_[3];
    if (c1.X > c3.X || c0.X > c2.X || c1.X < 0 || c1.Y < 0 || c3.X > view_->imageWidth() ||
        c3.Y > view_->imageHeight())
        return false;
    // Needed after the range tests, because comparisons with NaN are false and would let it pass.
    for (const Vec2& p : corners_)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
    return true;
}

bool O3D_SingleSquare::layout(const Matrix4& camera) {
    bool ok = tryLayout(camera);
    // The pending ratio is used at most once, and only when the present shape does not fit. The
    // area is kept: 2 by 2 with ratio 4 becomes 4 by 1. The new ratio stays even if the second try
    // fails.
    if (!ok && pendingRatio_ > 0.0f) {
        const float r = pendingRatio_;
        pendingRatio_ = 0.0f;
        ratio_ = r;
        edgeA_ = std::sqrt(edgeA_ * edgeB_ * r);
        edgeB_ = edgeA_ / r;
        ok = tryLayout(camera);
    }
    clipped_ = ok ? 0 : 1;
    return ok;
}

void O3D_SingleSquare::repaint() {
    if (view_ != nullptr && view_->canvas() != nullptr) view_->canvas()->invalidateAll();
}

void O3D_SingleSquare::paint(const Matrix4& camera) {
    if (hasFlag(kHidden) || view_ == nullptr) return;
    Vec2 h0, h1;
    bool turnedOver = false;
    const bool horizon = view_->horizonSegment(h0, h1, turnedOver);
    // Runs before the painter is checked, so the corners used for hit-testing are refreshed even
    // when there is nothing to draw on.
    layout(camera);
    ScenePainter painter(view_);
    if (!painter.usable()) return;
    const bool builder = painter.onBuilder();
    const std::uint32_t alpha = grabbed_ != kFree ? 0x50u : 0x40u;
    // Only the fill gets its alpha replaced; the outline uses the colour as it is.
    const std::uint32_t fill = (colour_ & 0x00FFFFFFu) | (alpha << 24);
    const float w = view_->imageWidth(), h = view_->imageHeight();
    if (!clipped_) {
        // Corners are stored as two uprights, 0-1 and 2-3, so the last pair is swapped to walk
        // round the outline without crossing it.
        const Vec2 quad[4] = {corners_[0], corners_[1], corners_[3], corners_[2]};
        painter.polygonFill(quad, 4, fill);
        painter.polygonOutline(quad, 4, colour_, grabbed_ == kWhole ? 2.0f * lineWidth_ : lineWidth_);
        screenBox_ = cornerBounds();
    } else {
        std::vector<Vec2> ground;
        // No horizon in the picture means that all of it is ground.
        if (!horizon) {
            ground = {Vec2(0, 0), Vec2(w, 0), Vec2(w, h), Vec2(0, h)};
        } else {
            // The scene origin lies on the ground in front of the eye; below
            // the line (above when turned over) without it.
            const Vec3 q = calib3d::mapPoint(camera, {0.0f, 0.0f, 0.0f});
            Vec2 side = view_->projectToImage(q);
            const double cross = (static_cast<double>(h1.X) - h0.X) * (side.Y - h0.Y) -
                                 (static_cast<double>(h1.Y) - h0.Y) * (side.X - h0.X);
            if (!(view_->depthOf(q) > 0.0) || cross == 0.0 || !std::isfinite(cross))
                side = Vec2(h0.X, turnedOver ? h0.Y - 1.0f : h0.Y + 1.0f);
            ground = pictureSide(h0, h1, side, w, h);
        }
        painter.polygonFill(ground.data(), static_cast<int>(ground.size()), fill);
        screenBox_ = Gdiplus::Rect(0, 0, truncated(w), truncated(h));
    }
    if (!showHandles_) return;
    auto drawHandle = [&](const Vec2& at, bool highlighted) {
        const float half = (highlighted ? 1.7f : 1.5f) * pixelScale_;
        if (builder)
            painter.handle(at, half, highlighted ? 0xFF001CDCu : 0xFF0015C0u, 0xFFF0F0F0u);
        else
            painter.handle(at, half,
                           Style::color(highlighted ? calib3dColor::kGraphicNodeHover : calib3dColor::kGraphicNode),
                           Style::color(calib3dColor::kGraphicInactive));
    };
    if (clipped_) {
        const Vec2 base = horizon ? h0 : Vec2(0, 0);
        // Stored for hover, which tests against this point while the square is clipped.
        centreHandle_ = Vec2(base.X + 5.0f, base.Y + 5.0f);
        drawHandle(centreHandle_, grabbed_ == kCentre);
    } else {
        drawHandle(corners_[1], grabbed_ == kCorner1);
        drawHandle(corners_[3], grabbed_ == kCorner3);
    }
}

// A press acts on whatever the last move without the button grabbed, so it is ignored if nothing
// was hovered. Button-up is not handled here: the next move without the button ends the drag,
// since hover clears pressed_.
bool O3D_SingleSquare::handleMessage(unsigned message, unsigned wParam, const Vec2& point) {
    if (hasFlag(kInactive) || view_ == nullptr) return false;
    if (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON) == 0) {
        hover(point);
        if (grabbed_ != kFree) {
            setSelected(true);
            return true;
        }
        setSelected(false);
        return false;
    }
    if (message == WM_LBUTTONDOWN && grabbed_ != kFree) {
        press(point);
        return true;
    }
    if (message == WM_MOUSEMOVE && pressed_ && grabbed_ != kFree) {
        dragTo(point);
        return true;
    }
    return false;
}

void O3D_SingleSquare::hover(const Vec2& p) {
    const std::int32_t old = grabbed_;
    grabbed_ = kFree;
    showHandles_ = 1;
    pressed_ = false;
    const Gdiplus::Rect box = cornerBounds();
    if (!clipped_) {
        if (box.Width > 3) {
            // The limits are squared pixels: 15 is a radius of about 3.9 and 25, for the centre
            // handle, is 5. Corners are tested before the body so that they win where the two
            // overlap.
            if (squaredDistance(p, corners_[1]) < 15.0f)
                grabbed_ = kCorner1;
            else if (squaredDistance(p, corners_[3]) < 15.0f)
                grabbed_ = kCorner3;
        }
        if (grabbed_ == kFree && p.X >= box.X - 5 && p.X <= box.X + box.Width + 5 && p.Y >= box.Y - 5 &&
            p.Y <= box.Y + box.Height + 5)
            grabbed_ = 2.0f * pixelScale_ > static_cast<float>(box.Width) ? kCorner3 : kWhole;
    } else if (squaredDistance(p, centreHandle_) < 25.0f) {
        grabbed_ = kCentre;
    }
    if (grabbed_ != old) repaint();
}

void O3D_SingleSquare::press(const Vec2& p) {
    pressInverse_ = view_->inverseCamera();
    // If the pixel has no ground point, pressed_ stays false and later moves do not drag.
    pressed_ = view_->imageToGround(p, pressInverse_, pressGround_);
    pressPosition_ = position_;
    // The lower limits matter to dragTo: a zero edge could never be scaled up again, and a zero
    // distance would be divided by.
    pressEdgeA_ = std::max(edgeA_, 0.1f);
    pressEdgeB_ = std::max(edgeB_, 0.1f);
    if (grabbed_ == kCorner1 || grabbed_ == kCorner3) {
        const int grabbedCorner = grabbed_ == kCorner1 ? 1 : 3;
        // The first neighbour lies along edge A and the second along edge B, so each distance
        // drives its own edge.
        pressNeighbourA_ = corners_[grabbedCorner == 1 ? 3 : 1];
        pressNeighbourB_ = corners_[grabbedCorner == 1 ? 0 : 2];
        pressDistanceA_ = std::max(calib3d::distance(corners_[grabbedCorner], pressNeighbourA_), 1.0f);
        pressDistanceB_ = std::max(calib3d::distance(corners_[grabbedCorner], pressNeighbourB_), 1.0f);
    } else if (grabbed_ == kCentre) {
        resetPosition();
        // Each click steps the size down: 3 by 3 becomes 2 by 2, then 1 by 1. Clearing pressed_
        // makes it a click only, with no drag after it.
        if (edgeA_ * edgeB_ < 5.0f)
            setEdges(edgeA_ / 2.0f, edgeB_ / 2.0f);
        else
            setEdges(2.0f, 2.0f);
        pressed_ = false;
    }
    repaint();
}

void O3D_SingleSquare::dragTo(const Vec2& p) {
    const Matrix4 camera = view_->localMatrix();
    if (grabbed_ == kWhole) {
        Vec3 ground{};
        if (!view_->imageToGround(p, pressInverse_, ground)) return;
        const Vec3 before = position_;
        // Measured from the press, not from the last move, so rounding does not build up and the
        // grabbed ground point stays under the pointer.
        position_ = {pressPosition_.x + ground.x - pressGround_.x, pressPosition_.y + ground.y - pressGround_.y,
                     pressPosition_.z};
        if (!layout(camera)) {
            position_ = before;
            // Laying out the old position again refills the corners that the failed try overwrote.
            layout(camera);
        }
    } else if (grabbed_ == kCorner1 || grabbed_ == kCorner3) {
        const float a = edgeA_, b = edgeB_, r = ratio_;
        // Each edge grows with the pointer's distance from its neighbour: an edge of 2 pressed at
        // 40 pixels becomes 3 at 60.
        setEdges(pressEdgeA_ * calib3d::distance(p, pressNeighbourA_) / pressDistanceA_,
                 pressEdgeB_ * calib3d::distance(p, pressNeighbourB_) / pressDistanceB_);
        bool restore = edgeA_ * edgeB_ > imageArea();
        if (!restore) restore = !layout(camera);
        if (restore) {
            // The ratio is restored with the edges because setEdges changes it, and the layout
            // derives corners 1 and 3 from it.
            edgeA_ = a;
            edgeB_ = b;
            ratio_ = r;
            layout(camera);
        }
    }
    repaint();
}
