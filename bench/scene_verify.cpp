// The check the verify page runs each time it is shown: the ship area and
// seven zones rasterised and the set-up computed, calibrated, at 704x576 and
// 352x288; and the scan fill of one large polygon.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/SceneDescription/base/qx_log.h"
#include "common/SceneDescription/verify/scene_verify_adapter.h"

namespace {

KIVConfigPoint unit(float x, float y) { return KIVConfigPoint{std::uint16_t(x * 32768), std::uint16_t(y * 32768)}; }

// Owns the whole input of one check. The zone table holds plain pointers to polygons owned by
// records, so both must live as long as the table is used. Each polygon has its own allocation,
// and growth of the vector does not move it.
struct Parts {
    KIVConfig_FrameResolutionTag size{};
    KIVConfigTag76 lens{};
    CalibrationLines calibration{};
    ShipArea ship{};
    RofoZones zones{};
    std::vector<std::unique_ptr<KIVConfigAttributedPolygon>> records;

    Parts(std::uint16_t w, std::uint16_t h) : size{w, h} {
        ship.flag0 = true;
        // The field holds the number of points less three: 3 for the six corners here, 1 for the
        // four of a zone below.
        ship.pointCountMinus3 = 3;
        ship.points[0] = unit(0.45f, 0), ship.points[1] = unit(1, 0), ship.points[2] = unit(1, 0.9f);
        ship.points[3] = unit(0.7f, 0.95f), ship.points[4] = unit(0.5f, 0.83f), ship.points[5] = unit(0.45f, 0.5f);
        calibration.presence = 0xF8;
        calibration.p3a = 9830, calibration.p3b = 13107;
        calibration.p7 = 14u << 16, calibration.p6 = 3 << 16, calibration.p5 = 1000;
        lens.flag3 = true, lens.value0 = 1200, lens.value1 = 980;
        for (int i = 0; i < 7; ++i) {
            auto z = std::make_unique<KIVConfigAttributedPolygon>();
            // Zones are 0.05 wide at a spacing of 0.06, which leaves a gap of 0.01. The last, i =
            // 6, ends at 0.91.
            const float x0 = 0.5f + 0.06f * i;
            z->pointCountMinus3 = 1;
            z->points[0] = unit(x0, 0.3f), z->points[1] = unit(x0 + 0.05f, 0.3f);
            z->points[2] = unit(x0 + 0.05f, 0.6f), z->points[3] = unit(x0, 0.6f);
            z->itemCount = 2;
            // Two of the seven bytes depend on the zone, the second and the fifth; zone 3 gets 1
            // and 5.
            const std::uint8_t items[] = {0x11, std::uint8_t(i % 2), 0x24, 0x00, std::uint8_t(2 + i), 0x00, 0x00};
            for (std::size_t k = 0; k < sizeof items; ++k) z->items[k] = items[k];
            // The pointer has to be taken before the move below, which leaves z null.
            zones.entries[zones.count++] = z.get();
            records.push_back(std::move(z));
        }
    }
};

void verifySetup(benchmark::State& state) {
    setQXLogOutput(nullptr, 0);
    Parts parts(std::uint16_t(state.range(0)), std::uint16_t(state.range(1)));
    QXSD::SceneVerifyAdapter bridge;
    for (auto _ : state) {
        // The same adapter is initialised again in each iteration, so later passes measure a
        // repeated set-up. The corners are fractions, which lets one Parts layout serve both
        // sizes.
        benchmark::DoNotOptimize(bridge.init(&parts.size, &parts.lens, &parts.calibration, &parts.ship, &parts.zones));
    }
}
BENCHMARK(verifySetup)->Args({704, 576})->Args({352, 288})->Unit(benchmark::kMillisecond);

void scanFill(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(704 * 576);
    QXImageView mask{pixels.data(), 704, 576, 704};
    QXSD::PolygonOutline outline;
    // Builds a zigzag: even vertices start at the left and move right, odd ones start at the right
    // and move left, each 16 lower than the last. The first three are (20, 10), (663, 26) and (58,
    // 42). Odd vertices from i = 41 on would have a negative x and are held at 0.
    for (int i = 0; i < QXSD::PolygonOutline::capacity; ++i) {
        const int x = i % 2 == 0 ? 20 + i * 19 : 680 - i * 17;
        (void)outline.addVertex(x < 0 ? 0 : x, 10 + i * 16);
    }
    // The mask is not cleared between passes.
    for (auto _ : state) {
        benchmark::DoNotOptimize(QXSD::CMobBaseSceneVerify::scanFillPolygon(outline, mask, 1, true));
    }
}
BENCHMARK(scanFill);

}  // namespace
