/*
 * Paints a list of flattened primitives into a new bitmap. renderScene evaluates the host at one
 * time and works out the scale, renderPrimitives gives each primitive its own world transform, and
 * drawOne issues the GDI+ calls in local coordinates. Painting follows the order of the list, so
 * later primitives cover earlier ones.
 */
#include "host/sg/testhost/scene_render.h"

#include <algorithm>
#include <cmath>


namespace sgtest {
namespace {

// Multiplies the colour's own alpha by the opacity and keeps its RGB bits: 0x80FF0000 at 0.5 gives
// 128 * 0.5 = 64, so 0x40FF0000. The clamp keeps the result within 0 to 255, which the shift into
// the top byte relies on.
Gdiplus::Color faded(SG::ARGB colour, float opacity) {
    float alpha = static_cast<float>(colour >> 24) * std::clamp(opacity, 0.0f, 1.0f);
    auto a = static_cast<SG::ARGB>(std::lround(alpha));
    return Gdiplus::Color((a << 24) | (colour & 0x00FFFFFF));
}

void drawOne(Gdiplus::Graphics& g, const Primitive& p) {
    // Strokes use this pen whatever hasPen says; the flag only decides whether filled shapes get
    // an outline.
    Gdiplus::Pen pen(faded(p.penColour, p.opacity), p.penWidth);
    if (!p.dash.empty()) {
        pen.SetDashPattern(p.dash.data(), static_cast<INT>(p.dash.size()));
        pen.SetDashOffset(p.dashOffset);
    }
    Gdiplus::SolidBrush fill(faded(p.fillColour, p.opacity));
    const auto count = static_cast<INT>(p.points.size());
    switch (p.kind) {
        case Primitive::Kind::line:
            if (count >= 2) g.DrawLine(&pen, p.points[0], p.points[1]);
            break;
        case Primitive::Kind::polyline:
        case Primitive::Kind::native:
            if (count >= 2) g.DrawLines(&pen, p.points.data(), count);
            break;
        case Primitive::Kind::filledPolygon:
            if (count >= 3) {
                g.FillPolygon(&fill, p.points.data(), count);
                if (p.hasPen) g.DrawPolygon(&pen, p.points.data(), count);
            }
            break;
        case Primitive::Kind::triangleStrip:
            // Each point from the third on forms a triangle with the two before it, so 5 points
            // give 3 triangles and fewer than 3 give none.
            for (INT i = 2; i < count; ++i) g.FillPolygon(&fill, p.points.data() + i - 2, 3);
            break;
        case Primitive::Kind::arc:
        case Primitive::Kind::filledArc: {
            if (count < 2) break;
            // The two points are opposite corners, while RectF wants a size: (10,20) and (50,80)
            // become a 40 by 60 box at (10,20).
            Gdiplus::RectF box(p.points[0].X, p.points[0].Y, p.points[1].X - p.points[0].X,
                               p.points[1].Y - p.points[0].Y);
            if (p.kind == Primitive::Kind::arc) {
                g.DrawArc(&pen, box, -p.start, -p.sweep);
            } else {
                g.FillPie(&fill, box, -p.start, -p.sweep);
                // Outlines the curved edge only, not the two straight sides of the pie.
                if (p.hasPen) g.DrawArc(&pen, box, -p.start, -p.sweep);
            }
            break;
        }
        case Primitive::Kind::text: break;
    }
}

}  // namespace

std::unique_ptr<Gdiplus::Bitmap> renderPrimitives(const std::vector<Primitive>& primitives, int width, int height,
                                                  float scaleX, float scaleY) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(bitmap.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    for (const Primitive& p : primitives) {
        const float* m = p.transform;
        // The scale applies after the primitive's own transform, so it multiplies the translation
        // too. With a translation of (10,5) and scales 2 and 3, local (1,1) goes to (11,6) and
        // then (22,18).
        Gdiplus::Matrix world(m[0] * scaleX, m[1] * scaleY, m[2] * scaleX, m[3] * scaleY, m[4] * scaleX,
                              m[5] * scaleY);
        g.SetTransform(&world);
        drawOne(g, p);
    }
    g.ResetTransform();
    return bitmap;
}

std::unique_ptr<Gdiplus::Bitmap> renderScene(const RecordingHost& host, SG::Time64 t, int width, int height) {
    // Each axis is scaled on its own, so proportions change when the two ratios differ. The test
    // for a positive size also prevents a division by zero.
    float sx = host.presentedWidth() > 0 ? static_cast<float>(width) / host.presentedWidth() : 1.0f;
    float sy = host.presentedHeight() > 0 ? static_cast<float>(height) / host.presentedHeight() : 1.0f;
    return renderPrimitives(host.evaluate(t), width, height, sx, sy);
}

}  // namespace sgtest
