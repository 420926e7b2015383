// Detector updates per second: 32 objects walking through a frame of
// 704 x 576 pixels, each updated by 16 detectors (6 areas, 4 lines, 2
// routes, 2 groups, 2 loitering) as the world state runs them after an
// object's points arrive.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench_setup.h"
#include "common/share/evtmgr/event_ifc.h"
#include "common/share/vcd/detectors/area_detector.h"
#include "common/share/vcd/detectors/group_detector.h"
#include "common/share/vcd/detectors/line_detector.h"
#include "common/share/vcd/detectors/loitering_detector.h"
#include "common/share/vcd/detectors/route_detector.h"
#include "common/share/vcd/world/world_state.h"

namespace {

using World = C_SingleCBEventSource<C_VCDWorldState>;

// Receives the world's events and only counts them, so that delivery is part of the measurement
// but handling costs next to nothing.
struct CountingSink : C_EventSink {
    std::uint64_t events = 0;
    void processEvent(C_Event*) override { ++events; }
};

// Builds the settings that the detectors decode, high byte first. Each call returns the object, so
// a whole record can be written as one chain in field order.
struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& u8(std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Bytes& u16(std::uint32_t v) { return u8(v >> 8).u8(v); }
    Bytes& u32(std::uint32_t v) { return u16(v >> 16).u16(v); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(b.size()); }
};

constexpr std::uint32_t objectCount = 32;
// Has to equal what configure adds, 6 + 4 + 2 + 2 + 2, because the reported item rate is computed
// from it.
constexpr std::uint32_t detectorCount = 16;

// Each detector is decoded from bytes into a local object and then handed to the world. The first
// refusal returns false and leaves the earlier detectors in place, so the caller gives up on that
// world.
bool configure(World& ws) {
    for (std::uint32_t i = 0; i < 6; ++i) {
        // Areas are 6000 wide and start 4500 apart, so neighbours overlap by 1500 and an object
        // can be in two at once. The last one spans 24500 to 30500, with its tip at 32500.
        const std::uint32_t x0 = 2000 + i * 4500, x1 = x0 + 6000;
        Bytes p;
        // Areas 0 and 3 use the box mode. The 5 matches the number of corners that follow.
        p.u16(i + 1).u16(64).u8(i % 3 == 0 ? C_VCDRegionDetector::MODE_BOX : 0).u8(0).u8(5).u8(0);
        for (auto [x, y] : {std::pair{x0, 4000u}, {x1, 4000u}, {x1 + 2000, 16000u}, {x1, 28000u}, {x0, 28000u}}) {
            p.u32(x).u32(y);
        }
        C_VCDRegionDetector d;
        if (!d.decodeSettings(p.b.data(), p.size()) || ws.addArea(d) == nullptr) return false;
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        Bytes p;
        p.u16(i + 1).u16(32).u8(0).u8(3).u8(0).u8(0);
        const std::uint32_t x = 5000 + i * 7000;
        // Three points from y = 0 to y = 32768, bent by 1000 in the middle, so each line crosses
        // the full height that objects move in.
        p.u32(x).u32(0).u32(x + 1000).u32(16000).u32(x).u32(32768);
        C_VCDLineCrossing d;
        if (!d.decodeSettings(p.b.data(), p.size()) || ws.addLine(d) == nullptr) return false;
    }
    for (std::uint32_t i = 0; i < 2; ++i) {
        Bytes p;
        p.u16(i + 1).u16(0).u8(i).u8(10).u8(80).u8(3);
        const std::uint32_t y = 10000 + i * 12000;
        p.u32(1000).u32(y).u16(1500).u32(16000).u32(y + 2000).u16(1500).u32(31000).u32(y).u16(1500).u8(0);
        C_VCDTrackDetector d;
        if (!d.decodeSettings(p.b.data(), p.size()) || ws.addTrack(d) == nullptr) return false;
    }
    for (std::uint32_t i = 0; i < 2; ++i) {
        Bytes p;
        p.u16(i + 1).u32(9000).u16(200 + 300 * i).u16(3).u16(0);
        C_VCDGroupDetector d(&ws);
        if (!d.decodeSettings(p.b.data(), p.size()) || ws.addGroup(d) == nullptr) return false;
        Bytes q;
        q.u16(i + 1).u32(450000).u16(150 + 100 * i);
        C_VCDLoiteringDetector l(&ws.calibration());
        if (!l.decodeSettings(q.b.data(), q.size()) || ws.addLoitering(l) == nullptr) return false;
    }
    // Runs after all the detectors have been added, since it visits only those already in the
    // world's list; one added later would miss the scaling to 704 x 576.
    for (auto* p = ws.primitives().first(); p != nullptr; p = ws.primitives().next(p)) {
        p->rescale(704, 576, ptzPosition{}, nullptr, false);
    }
    return true;
}

void BM_DetectorUpdates(benchmark::State& state) {
    std::unique_ptr<World> ws(new World());
    if (ws == nullptr || !ws->valid() || !ws->initMaps(10, 6) || !configure(*ws)) {
        state.SkipWithError("world state not set up");
        return;
    }
    CountingSink sink;
    // Without a subscriber the events would go uncounted and the figure would describe other work,
    // so a failure here stops the program.
    require(ws->subscribe(&sink));
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // One time for the whole frame: all 32 objects move at the same instant, and the next
        // frame is 3600 later.
        const std::uint32_t time = frame * 3600;
        for (std::uint32_t id = 1; id <= objectCount; ++id) {
            // The first frame creates the 32 objects; later frames find them again by id, so a
            // long run measures updates rather than creation.
            C_VCDObjectState* o = ws->getOrCreateObject(id, true);
            C_VCDTrajectoryPoint p{};
            p.time = time;
            // Each object crosses the frame diagonally, at its own pace.
            const std::uint32_t step = (frame * (id % 5 + 1) + id * 37) % 1400;
            // step runs from 0 to 1399 and is folded at 700, so x goes to the right edge and back
            // instead of jumping: 650 stays 650, while 900 becomes 500. The result lies between 0
            // and 700, inside the frame's width.
            p.x = p.x2 = static_cast<std::int16_t>(step < 700 ? step : 1400 - step);
            // The offset of 17 per id spreads the objects over the height, and the remainder keeps
            // y below 570.
            p.y = p.y2 = static_cast<std::int16_t>((id * 17 + step / 3) % 570);
            p.motionValid = 1;
            o->pushTrajectoryPoint(p);
            // A box 16 wide and 24 high around the point, most of it above. It is set before
            // evaluateObject so that box and point belong to the same frame; near the left and top
            // edges its coordinates can be negative.
            o->left = p.x - 8;
            o->right = p.x + 8;
            o->top = p.y - 20;
            o->bottom = p.y + 4;
            benchmark::DoNotOptimize(ws->evaluateObject(id));
        }
        ++frame;
    }
    // Each iteration is one frame and counts as 32 * 16 = 512 items.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * objectCount * detectorCount);
    // A plain total for this run, not a rate, so it grows with the number of iterations.
    state.counters["events"] = static_cast<double>(sink.events);
    state.SetLabel("items: detector updates");
}
BENCHMARK(BM_DetectorUpdates);

}  // namespace
