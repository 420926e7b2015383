// Drawing of overlay-sized frames (704 x 576, a few hundred primitives each,
// no text) through the GDI+ layer; items per second are frames per second.
#include "platform/gdiplus/gdiplus.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace Gdiplus;

// The image size in pixels, four times the 176 x 144 drawing space in each direction; the scale in
// Frame and the rectangle in clear() rely on that ratio.
constexpr int kWidth = 704;
constexpr int kHeight = 576;

// A drawing target shared by all the benchmarks here. The bitmap must stay declared before the
// graphics object, which is constructed on a pointer to it and has to be destroyed first.
struct Frame {
    Bitmap bitmap{kWidth, kHeight, PixelFormat32bppARGB};
    Graphics graphics{&bitmap};
    Frame(SmoothingMode smoothing) {
        graphics.SetSmoothingMode(smoothing);
        // As the canvas draws: a 176 x 144 drawing space scaled onto the image.
        graphics.SetClip(RectF(0, 0, kWidth, kHeight));
        // Comes after SetClip because a clip rectangle is read in the units of the transform in
        // force. With the scale set first, the same rectangle would cover 2816 x 2304 pixels.
        graphics.ScaleTransform(4, 4);
    }
    // Resets the image to fully transparent. Blending a brush of alpha 0 would leave the old
    // pixels as they were, so the fill copies instead; blending is then switched back on for the
    // translucent shapes. The rectangle is in drawing units and covers the whole image.
    void clear() {
        graphics.SetCompositingMode(CompositingModeSourceCopy);
        SolidBrush none(Color(0x00000000));
        graphics.FillRectangle(&none, 0, 0, 176, 144);
        graphics.SetCompositingMode(CompositingModeSourceOver);
    }
};

// The benchmark argument chooses the mode: 0 draws without smoothing, anything else with
// anti-aliasing.
SmoothingMode modeOf(const benchmark::State& state) {
    return state.range(0) != 0 ? SmoothingModeAntiAlias : SmoothingModeNone;
}

// Translucent object boxes: fills with outlines.
void BM_Fills(benchmark::State& state) {
    Frame frame(modeOf(state));
    SolidBrush fill(Color(0x9F3080FF));
    // Pen widths are in drawing units and are scaled too: 0.3 becomes 1.2 pixels.
    Pen outline(Color(0xFF3080FF), 0.3f);
    for (auto _ : state) {
        frame.clear();
        for (int i = 0; i < 300; ++i) {
            // Spreads the boxes without random numbers: i = 5 gives 185 % 160 = 25 and 265 % 130 =
            // 5. The pair repeats only after 2080 steps, so no two of the 300 coincide, and the
            // limits keep each 12 x 10 box inside the 176 x 144 space.
            REAL x = static_cast<REAL>((i * 37) % 160), y = static_cast<REAL>((i * 53) % 130);
            frame.graphics.FillRectangle(&fill, x, y, 12.0f, 10.0f);
            frame.graphics.DrawRectangle(&outline, x, y, 12.0f, 10.0f);
        }
        // Kept in the timed part so that pending drawing is charged to the frame that issued it.
        frame.graphics.Flush();
    }
    // One iteration is one frame, however many primitives it draws.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Fills)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Trajectories: polylines of 40 points with thin pens, some dashed.
void BM_Lines(benchmark::State& state) {
    Frame frame(modeOf(state));
    Pen solid(Color(0xFFFFFF00), 0.1f);
    Pen dashed(Color(0xFF00C814), 0.2f);
    // Dash lengths are multiples of the pen width: 3 * 0.2 = 0.6 units, or 2.4 pixels, for dash
    // and gap alike.
    const REAL pattern[2] = {3, 3};
    dashed.SetDashPattern(pattern, 2);
    std::vector<PointF> points(40);
    for (auto _ : state) {
        frame.clear();
        for (int t = 0; t < 200; ++t) {
            // The points are computed inside the timed loop, so their sine calls are part of the
            // figure. A track is 39 * 1.5 = 58.5 wide and starts at 103 at most, so it ends by
            // 161.5, and y stays between 7 and 132: nothing is clipped.
            for (int k = 0; k < 40; ++k) {
                // A walk across the picture, as an object's track runs.
                points[k] = PointF(static_cast<REAL>(4 + (t * 13) % 100 + k * 1.5),
                                   static_cast<REAL>(10 + (t * 7) % 120 + 3 * std::sin(k * 0.3)));
            }
            // Every fourth track is dashed, 50 of the 200.
            frame.graphics.DrawLines(t % 4 == 0 ? &dashed : &solid, points.data(), 40);
        }
        frame.graphics.Flush();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Lines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Zones and flow arrows: filled and outlined polygons.
void BM_Polygons(benchmark::State& state) {
    Frame frame(modeOf(state));
    SolidBrush fill(Color(0x40FF0000));
    Pen outline(Color(0xFFFF0000), 0.5f);
    std::vector<PointF> shape(8);
    for (auto _ : state) {
        frame.clear();
        for (int i = 0; i < 300; ++i) {
            // Centres may lie right on the edge, as with i = 0 at 0, 0, so some shapes are partly
            // outside the image and clipping is exercised as well.
            double cx = (i * 29) % 170, cy = (i * 41) % 140;
            for (int k = 0; k < 8; ++k) {
                // Steps of about 45 degrees with radii of 6 and 3 in turn make a four-pointed
                // star. Its outline is concave, so the fill has more to do than for a box.
                double a = k * 0.785398;
                double r = k % 2 == 0 ? 6 : 3;
                shape[k] = PointF(static_cast<REAL>(cx + r * std::cos(a)), static_cast<REAL>(cy + r * std::sin(a)));
            }
            frame.graphics.FillPolygon(&fill, shape.data(), 8);
            frame.graphics.DrawPolygon(&outline, shape.data(), 8);
        }
        frame.graphics.Flush();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Polygons)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Icon glyphs: small paths of lines and arcs, moved by the transform.
void BM_Paths(benchmark::State& state) {
    Frame frame(modeOf(state));
    // Lines and arcs added one after another join into a single figure, so the order of these
    // calls is the order round the outline: left side, top arc, right side, bottom arc.
    GraphicsPath glyph;
    const PointF left[3] = {{-2.7f, 2.7f}, {-5, 0}, {-2.7f, -2.7f}};
    glyph.AddLines(left, 3);
    glyph.AddArc(-5.0f, -3.0f, 10.0f, 6.0f, 230.0f, 70.0f);
    const PointF right[4] = {{2.45f, -2.7f}, {5, -0.5f}, {5, 0.5f}, {2.45f, 2.7f}};
    glyph.AddLines(right, 4);
    glyph.AddArc(-5.0f, -3.0f, 10.0f, 6.0f, 60.0f, 70.0f);
    glyph.CloseFigure();
    // Added after CloseFigure, so it is a figure of its own. It lies within the outline, and with
    // the default alternate fill mode it becomes a hole.
    glyph.AddEllipse(-2.0f, -2.0f, 4.0f, 4.0f);
    SolidBrush fill(Color(0x80FF0000));
    Pen pen(Color(0xFF202020), 0.7f);
    for (auto _ : state) {
        frame.clear();
        for (int i = 0; i < 300; ++i) {
            // Moves in drawing units, since a translation is applied before the scale already set:
            // i = 7 moves by 217 % 170 = 47 and 119, which is 188 and 476 pixels.
            frame.graphics.TranslateTransform(static_cast<REAL>((i * 31) % 170), static_cast<REAL>((i * 17) % 140));
            frame.graphics.FillPath(&fill, &glyph);
            frame.graphics.DrawPath(&pen, &glyph);
            // Undoes the move above, as transforms accumulate. The offsets are whole numbers,
            // small enough for the float arithmetic to cancel exactly, so no drift builds up over
            // the frames.
            frame.graphics.TranslateTransform(-static_cast<REAL>((i * 31) % 170), -static_cast<REAL>((i * 17) % 140));
        }
        frame.graphics.Flush();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Paths)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A mixed overlay frame: hatched motion cells, boxes, trajectories, arcs.
void BM_OverlayFrame(benchmark::State& state) {
    Frame frame(modeOf(state));
    HatchBrush cells(HatchStyle25Percent, Color(0xFFFF8000));
    SolidBrush box(Color(0x9F00A0FF));
    Pen outline(Color(0xFF00A0FF), 0.3f);
    Pen track(Color(0xFFFFFF00), 0.1f);
    std::vector<PointF> points(30);
    for (auto _ : state) {
        frame.clear();
        // Rows of 22 cells, 8 units apart, fill the 176 units of width, from y = 60 down. Cell 45
        // is at 1 * 8 = 8 and 2 * 8 + 60 = 76. The width of 8.5 makes neighbours overlap by half a
        // unit.
        for (int c = 0; c < 100; ++c) {
            frame.graphics.FillRectangle(&cells, static_cast<REAL>((c % 22) * 8), static_cast<REAL>((c / 22) * 8 + 60),
                                         8.5f, 8.0f);
        }
        for (int i = 0; i < 60; ++i) {
            // Boxes come after the cells because their brush is translucent and has to blend over
            // them.
            REAL x = static_cast<REAL>((i * 37) % 160), y = static_cast<REAL>((i * 53) % 130);
            frame.graphics.FillRectangle(&box, x, y, 10.0f, 14.0f);
            frame.graphics.DrawRectangle(&outline, x, y, 10.0f, 14.0f);
            // A zigzag from the lower left corner of the box: 0.5 further right for each point,
            // and 0 to 4 units down, repeating every five points.
            for (int k = 0; k < 30; ++k) points[k] = PointF(x + k * 0.5f, y + 14 + (k % 5));
            frame.graphics.DrawLines(&track, points.data(), 30);
            // A sweep of 180 degrees from -180 draws the upper half of the ellipse, a small arch
            // over the left part of the box's top edge.
            frame.graphics.DrawArc(&outline, x, y - 4, 6.0f, 4.0f, -180.0f, 180.0f);
        }
        frame.graphics.Flush();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OverlayFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
