// The verify page's measuring rule while the operator drags it: per base
// point the bridge's person-height line and the rule rebuilt from it; and
// showing the page again, which sets the bridge up on the sample scene's
// calibration (704 x 576).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench_setup.h"
#include "common/SceneDescription/base/qx_log.h"
#include "common/overlay/canvas/canvas.h"
#include "common/wizard/dialog/mob/main_menu_mob.h"
#include "common/wizard/dialog/verify_editor/verify_editor.h"

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 576;

KIVConfigPoint unit(float x, float y) {
    return KIVConfigPoint{static_cast<std::uint16_t>(x * 32768), static_cast<std::uint16_t>(y * 32768)};
}

// The sample scene's calibration: the camera 14 m above the water and 3 m
// from the ship-border plane.
struct Stage {
    Canvas canvas{nullptr, nullptr};
    MainMenuMOB model{nullptr, GUNWALE_SOURCE_DIR "/data", "en"};
    VerifyEditor verify;

    Stage() {
        setQXLogOutput(nullptr, 0);
        canvas.setOutputSize(kWidth, kHeight);
        ConfigData& r = model.record();
        r.frameResolution = {kWidth, kHeight};
        r.tag89.flag0 = true;
        r.tag89.pointCountMinus3 = 1;
        r.tag89.points[0] = unit(0.45f, 0), r.tag89.points[1] = unit(1, 0);
        r.tag89.points[2] = unit(1, 0.833f), r.tag89.points[3] = unit(0.45f, 0.833f);
        r.tagFF10.presence = 0x08 | 0x80 | 0x40 | 0x20;
        r.tagFF10.p3a = 9830, r.tagFF10.p3b = 13107;
        r.tagFF10.p7 = 14u << 16;
        r.tagFF10.p6 = 3 << 16;
        r.tagFF10.p5 = 1000;
        r.tag76.flag3 = true;
        r.tag76.value0 = 1200, r.tag76.value1 = 980;
        r.setOption(76, true);
        model.canvas = &canvas;
        verify.attach(model);
        require(verify.bridge().state() == 1);
    }
};

void placeRule(benchmark::State& state) {
    Stage stage;
    std::mt19937 random(20240601);
    std::uniform_real_distribution<float> x(1, kWidth - 1);
    std::uniform_real_distribution<float> y(300, kHeight - 1);
    std::vector<Gdiplus::PointF> points(10000);
    for (auto& p : points) p = Gdiplus::PointF(x(random), y(random));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stage.verify.placeRule(points[i]));
        i = (i + 1) % points.size();
    }
    require(stage.verify.rule()->imageCount() == VerifyEditor::kLinePoints);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(placeRule);

void attach(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) stage.verify.attach(stage.model);
    require(stage.verify.bridge().state() == 1);
}
BENCHMARK(attach)->Unit(benchmark::kMillisecond);

}  // namespace
