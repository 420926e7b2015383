// Projecting points through a calibrated camera pose (with and without the
// distortion table), and the whole man-overboard set-up computation of the
// sample scene and of a 352x288 scene with seven zones.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/SceneDescription/base/qx_log.h"
#include "common/SceneDescription/mob/mob_base.h"
#include "common/SceneDescription/setup_file/scene_setup_file.h"

namespace {

// The cases differ in the two distortion coefficients alone; tilt, elevation and scales stay the
// same, so timings with and without distortion can be compared. The set is returned by value, and
// callers keep it in a local because setParameters takes its address.
QXSD::CCameraPoseBase::parameters fixedSet(float k1, float k2) {
    QXSD::CCameraPoseBase::parameters p;
    p.useGlobalParSet_b = false;
    p.active = true;
    p.tiltAngle = 0.35;
    p.elevation = 12;
    p.scaleX = p.scaleY = 600;
    p.radialDistortionK1 = k1;
    p.radialDistortionK2 = k2;
    return p;
}

void projectPoints(benchmark::State& state, float k1, float k2) {
    setQXLogOutput(nullptr, 0);
    QXSD::CCameraPose pose;
    pose.setImageParams(704, 576, 1, 1);
    auto set = fixedSet(k1, k2);
    pose.setParameters(&set);
    std::vector<QXUT::QXVec3> points;
    // Spreads the points over x from -20 to 19, y from 10 to 106 and heights 0 to 4. For i = 45
    // the point is (-15, 55, 0).
    for (int i = 0; i < 1000; ++i) points.push_back({float(i % 40 - 20), float(10 + i % 97), float(i % 5)});
    for (auto _ : state) {
        for (const auto& p : points) {
            QXUT::QXVec2 img, back;
            pose.groundToImage(img, p);
            // Goes back with the height the point started from, since an image point alone does
            // not fix a place in the scene.
            pose.projectFromIpToElevatedGp(back, img, p.z);
            benchmark::DoNotOptimize(back);
        }
    }
    // One item is a round trip of one point, so an iteration counts as 1000 items.
    state.SetItemsProcessed(state.iterations() * std::int64_t(points.size()));
}
BENCHMARK_CAPTURE(projectPoints, plain, 0.0f, 0.0f);
// The fractions come to about 0.21599 and 0.20299, the same pair sevenZones writes on its
// rectification line.
BENCHMARK_CAPTURE(projectPoints, preset1, 14155 / 65536.0f, 13303 / 65536.0f);

void poseUpdate(benchmark::State& state) {
    setQXLogOutput(nullptr, 0);
    QXSD::CCameraPose pose;
    pose.setImageParams(704, 576, 1, 1);
    auto a = fixedSet(14155 / 65536.0f, 13303 / 65536.0f), b = a;
    b.tiltAngle = 0.36;
    bool flip = false;
    for (auto _ : state) {
        // Alternates between tilt 0.35 and 0.36, beginning with a, so that no call receives the
        // set of the call before it and each one brings a real change.
        pose.setParameters((flip = !flip) ? &a : &b);
        benchmark::DoNotOptimize(pose.isCalibValid());
    }
}
BENCHMARK(poseUpdate);

// Parsing and init happen once, ahead of the loop; the timed part is setParameters on a scene that
// already exists.
void setUp(benchmark::State& state, const std::string& text) {
    setQXLogOutput(nullptr, 0);
    QXSD::SceneSetupFile file;
    std::string error;
    if (!QXSD::readSceneSetupFile(text, file, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    QXSD::CMobBase scene;
    if (scene.init(file.width, file.height) != 0) return;
    for (auto _ : state) {
        scene.setParameters(&file.params, true);
        benchmark::DoNotOptimize(scene.isCalibrationValid());
    }
}

std::string sampleText() {
    std::ifstream in(std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.params");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Patch 0 comes on top of the seven zones. Each zone is 0.3 wide and starts 0.05 to the right of
// the last, so neighbours overlap: zone 3 is horizontal and runs from 0.15 to 0.45.
std::string sevenZones() {
    std::string t =
        "image 352 288\nvanishing-point 0.3 0.4\ncamera-height 14\ncamera-distance 3\nopening-ratios 1.2 0.98\n"
        "rectification 0.21599 0.20299\npatch 0 vertical 0\nrect 0 0.5 0 1 0.8\n";
    for (int i = 1; i < 8; ++i) {
        t += "patch " + std::to_string(i) + (i % 2 ? " horizontal 6\n" : " vertical 2\n");
        t += "rect " + std::to_string(i) + " " + std::to_string(0.05 * i) + " 0.45 " + std::to_string(0.05 * i + 0.3) +
             " 0.9\n";
    }
    return t;
}

// The macro places the argument inside the registered function, so the text is built when the case
// runs, before its timed loop.
BENCHMARK_CAPTURE(setUp, sample_704x576, sampleText())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(setUp, seven_zones_352x288, sevenZones())->Unit(benchmark::kMillisecond);

}  // namespace
