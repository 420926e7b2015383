// Packets per second through the whole rule-engine chain: the bundled
// sample recording (read once) with the man-overboard task script of data/,
// one pass over all its packets per iteration into a freshly configured
// chain, every packet handed out to a sink that drops it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/foundation/tracked_memory.h"
#include "common/share/rule_engine/live/rule_engine_chain.h"
#include "common/share/rule_engine/live/rule_engine_wrapper.h"
#include "common/share/vcd/config/config_data_base.h"
#include "common/share/vcd/config/config_tag_ids.h"
#include "common/share/vcd/metadata/vcd_packet.h"
#include "sample_recording.h"

namespace {

constexpr const char* kSource = "bench/rule_engine_chain.cpp";

class CountingSink final : public C_VCDSink {
public:
    void processVCDPacket(C_VCDPacket* packet) override {
        if (packet == nullptr) return;
        ++packets;
        packet->dropReference();
    }
    std::uint64_t packets = 0;
};

// The script as the rule-engine part of a configuration record.
std::vector<std::uint8_t> scriptConfiguration(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> part;
    ConfigData* record = createTracked<ConfigData>(kSource, __LINE__);
    if (record == nullptr || text.empty()) {
        destroyTracked(kSource, __LINE__, record);
        return part;
    }
    record->version = C_VCDRuleEngineWrapper::versionWord;
    record->part2Version = C_VCDRuleEngineWrapper::versionWord;
    record->setTagPresent(KIVConfigTagId::Script, true);
    record->script.parse(text.c_str(), false);
    if (record->store()) {
        const std::uint8_t* bytes = record->partDataConst(1);
        part.assign(bytes, bytes + ConfigDataBase::partCapacity());
    }
    destroyTracked(kSource, __LINE__, record);
    return part;
}

// A chain configured with the script and connected to the sink; null when
// any step fails.
C_VCDRuleEngineChain* configuredChain(const std::vector<std::uint8_t>& config, CountingSink& sink) {
    C_VCDRuleEngineChain* chain = createTracked<C_VCDRuleEngineChain>(kSource, __LINE__);
    if (chain != nullptr && chain->valid() && chain->configure(config.data(), static_cast<std::int32_t>(config.size())) &&
        chain->connectSink(&sink)) {
        return chain;
    }
    destroyTracked(kSource, __LINE__, chain);
    return nullptr;
}

void BM_RuleEngineChainSample(benchmark::State& state) {
    const auto& packets = sampleRecording();
    const std::vector<std::uint8_t> config =
        scriptConfiguration(std::string(GUNWALE_SOURCE_DIR) + "/data/scripts/man-overboard.evl");
    if (packets.empty() || config.empty()) {
        state.SkipWithError("no sample or script");
        return;
    }
    CountingSink sink;
    for (auto _ : state) {
        // Each pass gets a chain of its own: the stream's clock starts again.
        state.PauseTiming();
        C_VCDRuleEngineChain* chain = configuredChain(config, sink);
        state.ResumeTiming();
        if (chain == nullptr) {
            state.SkipWithError("no chain for the script");
            break;
        }
        for (const auto& p : packets) {
            chain->processKivData(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size()));
        }
        state.PauseTiming();
        chain->disconnectSink(&sink);
        destroyTracked(kSource, __LINE__, chain);
        state.ResumeTiming();
    }
    const auto processed = static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(packets.size());
    state.SetItemsProcessed(processed);
    state.counters["packets/s"] = benchmark::Counter(static_cast<double>(processed), benchmark::Counter::kIsRate);
    state.counters["out/in"] = static_cast<double>(sink.packets) / static_cast<double>(processed > 0 ? processed : 1);
}
BENCHMARK(BM_RuleEngineChainSample)->Unit(benchmark::kMillisecond);

}  // namespace
