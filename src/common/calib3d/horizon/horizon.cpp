/*
 * Cuts the picture rectangle with the horizon line and paints the part on the sky side. The
 * segment comes from view_ at each call, not from the matrix given to paint, so nothing is cached
 * between paints. An empty polygon tells paint to draw nothing.
 */
#include "common/calib3d/horizon/horizon.h"

#include <vector>

#include "common/calib3d/scene/scene_painter.h"
#include "common/calib3d/scene/view.h"
#include "common/ui/style/style.h"

using calib3d::Matrix4;
using calib3d::Vec2;

O3D_Horizont::O3D_Horizont(float height, std::int32_t tag) : height_(height), tag_(tag) {
    kind_ = kKindHorizon;
    colour_ = Style::color(calib3dColor::kHorizonOutline);
    colour2_ = Style::color(calib3dColor::kHorizonFill) & 0x80FFFFFFu;
}

O3D_Horizont::O3D_Horizont() : O3D_Horizont(-1.0f, 0) {}

std::vector<Vec2> O3D_Horizont::skyPolygon() const {
    std::vector<Vec2> out;
    if (view_ == nullptr || view_->canvas() == nullptr) return out;
    Vec2 a, b;
    bool turnedOver = false;
    if (!view_->horizonSegment(a, b, turnedOver)) return out;
    if (!(a.Y > 0.0f || b.Y > 0.0f)) return out;
    const float w = view_->imageWidth(), h = view_->imageHeight();
    // The sky lies above the line (below when turned over).
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    // The sign of f tells on which side of the horizon p lies, and sign turns it so that the sky
    // is positive. With a (0,100), b (400,100) and no turning over, the sky point gives -400000,
    // so the corner (0,0) ends up at +40000.
    auto f = [&](const Vec2& p) { return dx * (p.Y - a.Y) - dy * (p.X - a.X); };
    const Vec2 skyPoint(a.X + static_cast<float>(dx) / 2.0f - 0.0f,
                        (a.Y + b.Y) / 2.0f + (turnedOver ? 1000.0f : -1000.0f));
    const double sign = f(skyPoint) < 0 ? -1.0 : 1.0;
    const Vec2 rect[4] = {Vec2(0, 0), Vec2(w, 0), Vec2(w, h), Vec2(0, h)};
    for (int i = 0; i < 4; ++i) {
        const Vec2& p = rect[i];
        const Vec2& q = rect[(i + 1) % 4];
        const double fp = f(p) * sign, fq = f(q) * sign;
        if (fp >= 0) out.push_back(p);
        if ((fp >= 0) != (fq >= 0)) {
            // f is linear along an edge, so k is where it reaches zero: 40000 at (400,0) and
            // -80000 at (400,300) give k = 1/3, the point (400,100).
            const double k = fp / (fp - fq);
            out.emplace_back(static_cast<float>(p.X + k * (q.X - p.X)), static_cast<float>(p.Y + k * (q.Y - p.Y)));
        }
    }
    if (out.size() < 3) out.clear();
    return out;
}

void O3D_Horizont::paint(const Matrix4&) {
    if (hasFlag(kHidden) || view_ == nullptr || view_->canvas() == nullptr) return;
    const std::vector<Vec2> sky = skyPolygon();
    if (sky.empty()) return;
    ScenePainter painter(view_);
    if (!painter.usable()) return;
    const int n = static_cast<int>(sky.size());
    if (painter.onBuilder()) {
        painter.polygonFill(sky.data(), n, colour2_);
        painter.polygonOutline(sky.data(), n, colour_, 0.5f);
    } else {
        painter.polygonOutline(sky.data(), n, colour_, 0.5f);
        painter.polygonFill(sky.data(), n, colour2_);
    }
}
