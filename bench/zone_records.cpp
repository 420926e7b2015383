// What a zone page does at the end of every editor gesture: the editor's 16
// zones of 16 points built into records and compared with the
// configuration's list, and the list replaced when they differ.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_setup.h"
#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/overlay/canvas/canvas.h"
#include "common/wizard/dialog/zones/zone_records.h"

namespace {

class Owner : public EditorOwner {
public:
    ConfigDataBase* configuration() override { return &config; }
    void changed() override {}
    void editChanged() override {}
    ConfigDataBase config;
};

struct Scene {
    Scene() {
        owner.config.version = ConfigDataBase::mobVersion;
        owner.config.format.width = 704;
        owner.config.format.height = 576;
        canvas.setOutputSize(704, 576);
        canvas.setPlane(1, &editor);
        editor.setOwner(&owner);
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
    ~Scene() { canvas.setPlane(1, nullptr); }

    Owner owner;
    Canvas canvas{nullptr, nullptr};
    GraphicEditor editor;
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
