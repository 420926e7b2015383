// The map-based detectors' frame step over maps of the sizes the stream
// carries: 44 x 36 blocks (704 x 576 in 16-pixel blocks) and the largest
// map, 128 x 128. Motion with and without the region size test, flow with
// fixed and learned directions, crowd density instantaneous and averaged.
// Reported as detector updates per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "bench_setup.h"
#include "common/share/vcd/detectors/area_detector.h"
#include "common/share/vcd/detectors/crowd_detector.h"
#include "common/share/vcd/detectors/flow_detector.h"
#include "common/share/vcd/detectors/motion_detector.h"
#include "common/share/vcd/world/world_state.h"

namespace {

using World = C_SingleCBEventSource<C_VCDWorldState>;

// Writes the low 16 bits of v, high byte first, so 0x1234 becomes 0x12, 0x34. The pointer is taken
// by reference: successive calls continue where the last one stopped, and the caller must have
// room for two more bytes.
void putU16(std::uint8_t*& p, std::uint32_t v) {
    *p++ = static_cast<std::uint8_t>(v >> 8);
    *p++ = static_cast<std::uint8_t>(v);
}
void putU32(std::uint8_t*& p, std::uint32_t v) {
    putU16(p, v >> 16);
    // The whole value can be passed here because putU16's casts drop everything above bit 15.
    putU16(p, v);
}

// A world state of a frame of columns x rows blocks of `block` pixels, with
// a field over its left half and its maps filled with moving blocks.
struct Scene {
    // Held on the heap and owned by the scene. Detectors are given raw pointers into it, so the
    // scene must be declared before the detector that uses it and is then destroyed after it.
    std::unique_ptr<World> world{new World()};
    std::uint32_t columns;
    std::uint32_t rows;

    Scene(std::uint32_t c, std::uint32_t r, std::uint32_t block) : columns(c), rows(r) {
        // An unusable world is left without maps, field or crowd record; run() tests ready() again
        // and skips the benchmark.
        if (!ready()) return;
        // The frame is an exact multiple of the block: 44 * 16 = 704 and 36 * 16 = 576, or 128 * 8
        // = 1024 both ways. The product has to fit in 16 bits.
        const auto width = static_cast<std::uint16_t>(c * block);
        const auto height = static_cast<std::uint16_t>(r * block);
        require(world->initMaps(10, 6));
        world->setResolution(width, height);
        VCDMapHeader* maps[2] = {world->motionMapBuffer(), world->crowdMapBuffer()};
        // Both maps get the same geometry, equal to the frame size set above, so a block index
        // means the same place in each.
        for (VCDMapHeader* h : maps) {
            *h = VCDMapHeader{c, r, block, block, 0, 0};
        }
        // A fixed seed keeps the scene alike from run to run, which makes timings comparable.
        std::mt19937 rng(7);
        for (std::uint32_t y = 0; y < r; ++y) {
            for (std::uint32_t x = 0; x < c; ++x) {
                // About 30 blocks in 100 move. One draw decides for both maps, so a block set in
                // the motion map is also set in the crowd map.
                const bool moving = rng() % 100 < 30;
                world->motionMapBuffer()->cells[y][x] = moving ? 1 : 0;
                // A moving cell has bit 7 set, 1 to 3 in bits 5 and 6, and 14 to 17 in the low
                // five bits. With 2 and 15 that is 0x80 | 0x40 | 0x0F = 0xCF; a still cell is 0.
                world->crowdMapBuffer()->cells[y][x] =
                    moving ? static_cast<std::uint8_t>(0x80 | (1 + rng() % 3) << 5 | (rng() % 4 + 14)) : 0;
            }
        }
        // Field 1: the left half of the frame, block centres.
        std::uint8_t payload[8 + 4 * 8];
        // Eight bytes of header, then four corners of two 32-bit values each: 8 + 4 * 8 = 40
        // bytes, which the writes below fill exactly.
        std::uint8_t* p = payload;
        putU16(p, 1);
        putU16(p, 0);
        *p++ = 0;
        *p++ = 0;
        *p++ = 4;
        *p++ = 0;
        // Corners run round the rectangle in order. Its right edge at 16384 is half of 32768, the
        // value that stands for the full extent, so the same payload fits every map size.
        const std::uint32_t xs[4] = {0, 16384, 16384, 0}, ys[4] = {0, 0, 32768, 32768};
        for (int i = 0; i < 4; ++i) {
            putU32(p, xs[i]);
            putU32(p, ys[i]);
        }
        C_VCDRegionDetector area;
        if (area.decodeSettings(payload, sizeof payload)) {
            // The rescale goes through the pointer addArea returns, not through the local
            // detector, which is gone at the end of the constructor.
            if (C_VCDAreaDetectorIfc* a = world->addArea(area)) a->rescale(width, height, ptzPosition{}, nullptr, true);
        }
        world->crowdRecord()->count = 1;
        world->crowdRecord()->flags[0] = 1;
        world->crowdRecord()->levels[0] = 40;
    }
    bool ready() const { return world != nullptr && world->valid(); }
};

// Advances the clock and evaluates the detector once per iteration on an unchanged scene, so the
// figure is the cost of the frame step alone. The caller must have decoded the detector's settings
// first.
void run(benchmark::State& state, Scene& scene, C_VCDGeometricPrimitive& detector) {
    if (!scene.ready()) {
        state.SkipWithError("no world state");
        return;
    }
    std::uint32_t now = 0;
    std::uint64_t updates = 0;
    for (auto _ : state) {
        scene.world->setTime(now, 0, 0);
        detector.evaluateFrame();
        // A step of 3600 ticks is 40 ms on the 90000 per second clock that BM_Crowd's hold
        // implies. The counter is unsigned and wraps to a small value after about 1.19 million
        // iterations.
        now += 3600;
        ++updates;
    }
    benchmark::DoNotOptimize(&detector);
    // kIsRate divides the count by the measured time.
    state.counters["updates/s"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
}

// Arguments: columns, rows, block size, then the detector's own.
void BM_Motion(benchmark::State& state) {
    Scene scene(static_cast<std::uint32_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1)),
                static_cast<std::uint32_t>(state.range(2)));
    const bool sized = state.range(3) != 0;
    // Byte 7 is the only one that differs between the sized and unsized runs: 10 turns the region
    // size test on, 0 leaves it off.
    const std::uint8_t payload[10] = {0, 1, 0, 1, 5, 90, 0, static_cast<std::uint8_t>(sized ? 10 : 0), 0x64, 0};
    C_VCDMotionDetector d(scene.world.get(), scene.world->motionMap());
    // An error reported before the loop makes the loop run zero times, so going on to run() times
    // nothing.
    if (!d.decodeSettings(payload, sizeof payload)) state.SkipWithError("settings");
    // Uses the frame size the scene's constructor set, hence after the scene is built and before
    // the first evaluation.
    d.rescale(scene.world->frameWidth(), scene.world->frameHeight(), ptzPosition{}, nullptr, true);
    run(state, scene, d);
}
BENCHMARK(BM_Motion)->Args({44, 36, 16, 0})->Args({44, 36, 16, 1})->Args({128, 128, 8, 0})->Args({128, 128, 8, 1});

void BM_Flow(benchmark::State& state) {
    Scene scene(static_cast<std::uint32_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1)),
                static_cast<std::uint32_t>(state.range(2)));
    // Stored high byte first in the last two payload bytes, so 10 becomes 0, 10. It is the only
    // setting that differs between runs on the same map size.
    const auto period = static_cast<std::uint16_t>(state.range(3));
    const std::uint8_t payload[16] = {0, 1, 0, 1, 0, 12, 64, 20, 0, 0, 0, 40, 5, 90,
                                      static_cast<std::uint8_t>(period >> 8), static_cast<std::uint8_t>(period)};
    // Flow reads the crowd map, whose cells carry more than a moving bit, where the motion
    // detector above reads the motion map.
    C_VCDFlowDetector d(scene.world.get(), scene.world->crowdMapBuffer());
    if (!d.decodeSettings(payload, sizeof payload)) state.SkipWithError("settings");
    run(state, scene, d);
}
BENCHMARK(BM_Flow)->Args({44, 36, 16, 0})->Args({44, 36, 16, 10})->Args({128, 128, 8, 0})->Args({128, 128, 8, 10});

void BM_Crowd(benchmark::State& state) {
    Scene scene(44, 36, 16);
    // The type, 0 or 1, is all that separates the two runs. The last four payload bytes are
    // 0x000DBBA0 = 900000 ticks; as a 10 s hold that makes 90000 ticks a second, and it spans 250
    // of run()'s steps.
    const auto type = static_cast<std::uint8_t>(state.range(0));
    // Hold of 10 s.
    const std::uint8_t payload[10] = {0, 1, 1, 20, 80, type, 0x00, 0x0D, 0xBB, 0xA0};
    // Works on the crowd record, not on a map: the single entry with level 40 that the scene
    // filled in.
    C_VCDCrowdDensityEstimator d(scene.world.get(), scene.world->crowdRecord());
    if (!d.decodeSettings(payload, sizeof payload)) state.SkipWithError("settings");
    run(state, scene, d);
}
BENCHMARK(BM_Crowd)->Arg(0)->Arg(1);

}  // namespace
