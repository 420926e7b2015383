// Event delivery through the event engine: analytics events delivered at
// once to 1 and 20 not-queuing receivers, and queued to 1 and 20 queuing
// receivers that hand each record back, as a receiver working through its
// queue does. Argument: the number of receivers.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench_setup.h"
#include "common/share/event_engine/event_engine.h"
#include "common/share/vcd/world/world_state.h"

namespace {

using World = C_SingleCBEventSource<C_VCDWorldState>;

struct CountingReceiver : I_Receiver_EE {
    bool keep = false;
    std::uint64_t seen = 0;
    bool receive(I_Event_EE* event) override {
        ++seen;
        if (keep) event->release();
        return keep;
    }
};

void run(benchmark::State& state, std::uint32_t mode) {
    auto world = std::make_unique<World>();
    world->setTrajectoryFlag(1);  // a rule engine is set: the profile masks count
    auto wrapper = std::make_unique<C_EventEngineWrapper_EE>(world.get(), nullptr, 0, 1);
    if (!wrapper->init()) {
        state.SkipWithError("init failed");
        return;
    }
    const auto receivers = static_cast<std::uint32_t>(state.range(0));
    std::vector<CountingReceiver> sinks(receivers);
    const std::uint8_t kivItem[6] = {0, 2, 0, 0, 0xFF, 0xFF};
    for (CountingReceiver& r : sinks) {
        r.keep = mode == 2;
        const std::uint32_t id = wrapper->subscription()->subscribeToEventEngine(&r, mode);
        require(wrapper->subscription()->subscribeToEvents(id, kivItem, sizeof kivItem));
    }
    wrapper->command(I_EventEngineOperator::NEW_CONFIGURATION, 0);
    C_EventKIV event;
    event.flags = 1;
    event.type = 0x10001;
    event.objectId = 7;
    std::uint32_t time = 0;
    for (auto _ : state) {
        event.time = time += 3600;
        wrapper->processEvent(&event);
    }
    std::uint64_t seen = 0;
    for (const CountingReceiver& r : sinks) seen += r.seen;
    if (seen != static_cast<std::uint64_t>(state.iterations()) * receivers) state.SkipWithError("an event was not delivered to every receiver");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["deliveries"] = benchmark::Counter(static_cast<double>(seen), benchmark::Counter::kIsRate);
}

void BM_DirectDelivery(benchmark::State& state) { run(state, C_EventEngine_EE::NOT_QUEUING); }
void BM_QueuedDelivery(benchmark::State& state) { run(state, C_EventEngine_EE::QUEUING); }

BENCHMARK(BM_DirectDelivery)->Arg(1)->Arg(20);
BENCHMARK(BM_QueuedDelivery)->Arg(1)->Arg(20);

}  // namespace
