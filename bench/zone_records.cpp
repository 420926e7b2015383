// What a zone page does at the end of every editor gesture: the editor's 16
// zones of 16 points built into records and compared with the
// configuration's list, and the list replaced when they differ.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_setup.h"
#include "common/wizard/dialog/zones/zone_records.h"
#include "support/mob_editor.h"

namespace {

// The test support's man-overboard editor with 16 No-ROFO zones of 16
// points each.
struct Scene : testsupport::MobEditor {
    Scene() {
        for (int z = 0; z < 16; ++z) {
            GO_SensitivePolygon* o = editor.addZoneObject(objectKind::kNoRofoZone, false);
            require(o != nullptr);
            o->assignFreeIndex(&editor);
            std::vector<Gdiplus::PointF> points;
            for (int i = 0; i < 16; ++i)
                points.push_back(Gdiplus::PointF(20.0f + 40.0f * z + 2.0f * i, i % 2 == 0 ? 30.0f + 3 * i : 400.0f - i));
            require(o->setPoints(points.data(), 16));
        }
    }
};

void BM_CompareUnchanged(benchmark::State& state) {
    Scene scene;
    zones::ZoneShapes shapes;
    zones::collectShapes(scene.editor, objectKind::kNoRofoZone, scene.owner.config.format, shapes);
    require(zones::replace(scene.owner.config.tag89.polygons, shapes));
    for (auto _ : state) {
        zones::collectShapes(scene.editor, objectKind::kNoRofoZone, scene.owner.config.format, shapes);
        benchmark::DoNotOptimize(zones::differs(shapes, scene.owner.config.tag89.polygons));
    }
}
BENCHMARK(BM_CompareUnchanged);

void BM_Store(benchmark::State& state) {
    Scene scene;
    zones::ZoneShapes shapes;
    zones::collectShapes(scene.editor, objectKind::kNoRofoZone, scene.owner.config.format, shapes);
    for (auto _ : state) require(zones::replace(scene.owner.config.tag89.polygons, shapes));
}
BENCHMARK(BM_Store);

}  // namespace
