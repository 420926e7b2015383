// GDI+ text at the overlay's label sizes: measuring and drawing the labels
// of a frame's objects on a 704 x 576 bitmap.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus.h"

namespace {

// Measures text layout and text drawing separately over one shared set of eight short labels. The
// labels are built on the first call and returned by reference, so the timed loops do not
// construct strings. Both benchmarks take the font size in pixels as their argument and create the
// font, bitmap and graphics object before timing starts.
const std::vector<std::u16string>& labels() {
    static const std::vector<std::u16string> texts = {u"Person", u"12", u"1.8 m/s", u"Person 27", u"Vehicle",
                                                      u"0.4 m", u"Man overboard", u"3"};
    return texts;
}

void BM_MeasureString(benchmark::State& state) {
    const Gdiplus::Font font(u"Arial", static_cast<Gdiplus::REAL>(state.range(0)), Gdiplus::FontStyleRegular,
                             Gdiplus::UnitPixel);
    Gdiplus::Bitmap bitmap(704, 576);
    Gdiplus::Graphics g(&bitmap);
    Gdiplus::RectF bounds;
    for (auto _ : state) {
        for (const std::u16string& text : labels()) {
            // A length of -1 makes GDI+ read up to the terminating null, which c_str() supplies.
            g.MeasureString(text.c_str(), -1, &font, Gdiplus::PointF(10, 10), &bounds);
            benchmark::DoNotOptimize(bounds);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(labels().size()));
}
BENCHMARK(BM_MeasureString)->Arg(6)->Arg(12)->Arg(19);

// 32 objects with a label each, as one overlay frame draws them.
void BM_DrawLabelsFrame(benchmark::State& state) {
    const Gdiplus::Font font(u"Arial", static_cast<Gdiplus::REAL>(state.range(0)), Gdiplus::FontStyleRegular,
                             Gdiplus::UnitPixel);
    Gdiplus::Bitmap bitmap(704, 576);
    Gdiplus::Graphics g(&bitmap);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, 252, 175, 23));
    for (auto _ : state) {
        // Clearing to full transparency keeps anti-aliased edges from blending with the previous
        // frame's text; the clear is part of the frame's measured cost.
        g.Clear(Gdiplus::Color(0, 0, 0, 0));
        for (int i = 0; i < 32; ++i) {
            const std::u16string& text = labels()[static_cast<std::size_t>(i) % labels().size()];
            // Labels step down a diagonal, from (0, 0) for i = 0 to (620, 527) for i = 31, so each
            // starts inside the bitmap.
            g.DrawString(text.c_str(), -1, &font, Gdiplus::PointF(static_cast<Gdiplus::REAL>(20 * i % 680),
                                                                  static_cast<Gdiplus::REAL>(17 * i % 560)),
                         &brush);
        }
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawLabelsFrame)->Arg(6)->Arg(12);

}  // namespace
