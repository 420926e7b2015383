// The rule engine's time per frame: a script of 16 rules (or, before, where,
// not-before and changing-state events, two object states, a counter)
// created over a world state with 32 current objects. A frame evaluates the
// states and counters as the live wrapper does (states, counters, states),
// dispatches the world state's state events and one detector event per
// object, then counters and states again. Reports the rules, the events
// dispatched and the events the engine raised per frame, and the heap
// allocations made per frame (operator new and tracked memory).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_setup.h"
#include "common/share/rule_engine/engine/event_queue.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/rule_engine/engine/rule_engine.h"
#include "common/share/vcd/world/world_state.h"

namespace {

// Every operator new of the program is counted.
std::uint64_t g_news = 0;

// Counts the request and returns null on failure, leaving the throw to countedOrThrow. A size of 0
// becomes 1, because malloc(0) may return null and that would look like a failure. Plain news pass
// alignment 0 and take malloc. For larger alignments, which are powers of two, the mask rounds the
// size up to a multiple, as aligned_alloc expects: 100 bytes at 64 become (100 + 63) & ~63 = 128.
void* counted(std::size_t size, std::size_t alignment) {
    ++g_news;
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    return std::aligned_alloc(alignment, (size + alignment - 1) & ~(alignment - 1));
}

void* countedOrThrow(std::size_t size, std::size_t alignment) {
    void* block = counted(size, alignment);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

// These replace the global operators, so they have to stand outside the unnamed namespace. The
// nothrow forms call counted directly and hand its null to the caller.
void* operator new(std::size_t size) { return countedOrThrow(size, 0); }
void* operator new[](std::size_t size) { return countedOrThrow(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return countedOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size, 0); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return counted(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return counted(size, static_cast<std::size_t>(a));
}
// free takes blocks from both malloc and aligned_alloc, so these forms of delete can ignore size
// and alignment.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

using World = C_SingleCBEventSource<C_VCDWorldState>;

constexpr std::uint32_t kFrameTicks = 3600;  // 25 frames a second
constexpr std::uint32_t kObjects = 32;
// The low digits carry the number of the line or field in the script: kEnteredField1 ends in 1 and
// kEnteredField2 in 2.
constexpr std::uint32_t kCrossedLine1 = 0x80001, kEnteredField1 = 0x100001, kLeftField1 = 0x110001;
constexpr std::uint32_t kEnteredField2 = 0x100002, kLeftField2 = 0x110002;

// The fields overlap from x = 200 to 352, and Line #1 lies on the right edge of Field #1, so an
// object walking right is inside both fields for a while before it reaches the line.
const char kScript[] =
    "Resolution := { Min(0, 0) Max(704, 576) };\n"
    "Field #1 := { Point(0, 0) Point(352, 0) Point(352, 576) Point(0, 576) };\n"
    "Field #2 := { Point(200, 0) Point(704, 0) Point(704, 576) Point(200, 576) };\n"
    "Line #1 := { Point(352, 0) Point(352, 576) };\n"
    "Event #1 := CrossedLine #1;\n"
    "external Event #2 := Appeared or Disappeared;\n"
    "external Event #3 := { EnteredField #1 before (0, 5) LeftField #1 where first.oid == second.oid };\n"
    "external Event #4 := Event #1 or Event #3;\n"
    "Event #5 := { EnteredField #2 where HasClass(Person) };\n"
    "external Event #6 := OnSet ObjectState #1;\n"
    "external Event #7 := OnClear ObjectState #2;\n"
    "external Event #8 := { Event #5 not before (0, 2) Event #1 };\n"
    "Event #9 := LeftField #2;\n"
    "ObjectState #1 := InsideField #1 with DebounceTime(1);\n"
    "ObjectState #2 := InsideField #2 and Velocity within (2, *);\n"
    "Counter #1 := { Event #1 };\n";

// Parks the world state's events until the frame's dispatch, as the live
// wrapper does.
struct ParkedEvents : C_EventSink {
    C_EventQueue queue;
    void processEvent(C_Event* event) override { benchmark::DoNotOptimize(queue.queueEvent(*event)); }
};

struct CountingSink : C_EventSink {
    std::uint64_t events = 0;
    void processEvent(C_Event*) override { ++events; }
};

void BM_RuleEnginePerFrame(benchmark::State& state) {
    if (!C_ParserAllocEvl::s_CreatedOwnMalloc()) {
        state.SkipWithError("no parser heap");
        return;
    }
    auto world = std::make_unique<World>();
    if (!world->valid() || !world->initMaps(10, 6)) {
        state.SkipWithError("no world state");
        return;
    }
    ParkedEvents parked;
    // Subscribed before the objects exist, so that world events raised while they are set up are
    // already parked.
    require(world->subscribe(&parked));
    C_RuleEngine engine;
    char errors[512] = {};
    // The length leaves out the terminating zero. errors starts zeroed, so a zero first character
    // means that no message was written, and the fixed text is shown instead.
    if (engine.Create(kScript, sizeof kScript - 1, errors, sizeof errors, world.get()) != 1) {
        state.SkipWithError(errors[0] != '\0' ? errors : "the script did not compile");
        return;
    }
    CountingSink raised;
    require(engine.subscribe(&raised));

    std::uint32_t now = 90000;
    std::vector<C_VCDObjectState*> records;
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        C_VCDObjectState* o = world->getOrCreateObject(i + 1, true);
        if (o == nullptr) {
            state.SkipWithError("no object slot");
            return;
        }
        o->left = static_cast<std::int32_t>(20 * i);
        o->top = 100;
        o->right = o->left + 30;
        o->bottom = 220;
        // Every third object gets mask 2: 11 of the 32, while the other 21 get mask 1.
        o->classMask = (i % 3) != 0 ? 1 : 2;
        records.push_back(o);
    }
    world->setTime(now, now, 0);

    const std::uint32_t detectorEvents[] = {kEnteredField1, kLeftField1, kCrossedLine1, kEnteredField2, kLeftField2};
    std::uint64_t dispatched = 0;
    std::uint32_t frame = 0;
    // Hands each parked world event to the engine and counts it as dispatched, together with the
    // detector events. It runs after both rounds of updates, so events parked by either round are
    // handled in the same frame.
    const auto drainParked = [&] {
        parked.queue.drain([&](C_Event* e) {
            engine.processEvent(e);
            ++dispatched;
        });
    };
    // Both baselines are read after the compile and the object setup, so the allocations made
    // there are left out.
    const std::uint64_t newsBefore = g_news;
    const std::uint64_t trackedBefore = trackedAllocHook::counts().allocations;
    for (auto _ : state) {
        now += kFrameTicks;
        ++frame;
        *world->currentTimeBuffer() = now;
        for (C_VCDObjectState* o : records) {
            // Objects walk right and wrap, crossing both fields and the line.
            o->left = static_cast<std::int32_t>((o->id * 20 + frame * 4) % 680);
            // left stays within 0 to 676, so right is at most 700 and inside the image. Object 32
            // at frame 10 gives 640 + 40 = 680 and starts again at 0.
            o->right = o->left + 24;
            C_VCDTrajectoryPoint p{};
            p.time = now;
            p.ticks = static_cast<std::int32_t>(kFrameTicks);
            // The point is the middle of the box's bottom edge; dx repeats the step of 4 even in
            // the frame that wraps.
            p.x = static_cast<std::int16_t>(o->left + 12);
            p.y = static_cast<std::int16_t>(o->bottom);
            p.dx = 4;
            p.dy = 0;
            p.motionValid = 1;
            o->pushTrajectoryPoint(p);
        }
        engine.updateStates();
        engine.updateCounters();
        engine.updateStates();
        drainParked();
        for (C_VCDObjectState* o : records) {
            C_EventKIV e;
            // The type rotates with id and frame and does not depend on the position. Object 1
            // gets index 2, kCrossedLine1, in frame 1 and kEnteredField2 in frame 2. With 32
            // objects over five types, each type comes up six or seven times a frame.
            e.type = detectorEvents[(o->id + frame) % 5];
            e.time = now;
            e.startTime = now;
            e.objectId = o->id;
            engine.processEvent(&e);
            ++dispatched;
        }
        // A second round after the detector events, so that counters and states that depend on
        // them are brought up to date within the same frame.
        engine.updateCounters();
        engine.updateStates();
        drainParked();
        benchmark::DoNotOptimize(raised.events);
    }
    const double allocations =
        static_cast<double>(g_news - newsBefore + trackedAllocHook::counts().allocations - trackedBefore);
    const double frames = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["rules"] = engine.ruleCount();
    state.counters["objects"] = kObjects;
    // The guard covers a run without iterations, where the division would be by zero.
    state.counters["events_in_per_frame"] = frames > 0 ? static_cast<double>(dispatched) / frames : 0;
    state.counters["events_out_per_frame"] = frames > 0 ? static_cast<double>(raised.events) / frames : 0;
    state.counters["allocations_per_frame"] = frames > 0 ? allocations / frames : 0;
}
BENCHMARK(BM_RuleEnginePerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
