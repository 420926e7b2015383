// The sample recording through one plug-in instance as a host feeds it: each
// metadata packet through processKivData (the rule-engine chain, the tag
// dispatch, the overlay) with the host's 100 ms tick and a whole redraw of
// the 704 x 576 image at every tick. Items per second are packets per
// second; "views" is how many camera views one core keeps up with at 25
// frames a second (one packet a frame).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/ui/style/style.h"
#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "gunwale_ui/mob/mob_plugin.h"
#include "platform/gdiplus/gdiplus.h"

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 576;
constexpr std::uint32_t kTickTicks = 9000;
constexpr double kFramesPerSecond = 25.0;

void repaint(void*, const Gdiplus::Rect*) {}

const std::vector<capture::RtpPacket>& samplePackets() {
    static const std::vector<capture::RtpPacket> packets = [] {
        std::vector<capture::RtpPacket> out;
        std::string error;
        if (!capture::readAllRtpPackets(GUNWALE_SOURCE_DIR "/data/samples/mob-scene.pcap", {}, out, error)) {
            std::abort();
        }
        return out;
    }();
    return packets;
}

void PluginStreamWithRedraws(benchmark::State& state) {
    static const bool ready = [] {
        if (!buildGlobalObjects()) std::abort();
        applicationObject().build();
        return Style::load(GUNWALE_SOURCE_DIR "/data");
    }();
    (void)ready;
    const std::vector<capture::RtpPacket>& packets = samplePackets();
    Gdiplus::Bitmap image(kWidth, kHeight, Gdiplus::PixelFormat32bppARGB);
    const Gdiplus::Rect area(0, 0, kWidth, kHeight);
    std::int64_t fed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto plugin = std::make_unique<MOB::Plugin>("/tmp", "en", repaint, nullptr, nullptr);
        plugin->setDisplay(nullptr, &image, &area);
        plugin->setMode(0, 0xFF);
        state.ResumeTiming();
        std::uint32_t nextTick = 0;
        bool started = false;
        for (const capture::RtpPacket& p : packets) {
            const std::uint8_t* b = p.bytes.data();
            const std::uint32_t rtp = static_cast<std::uint32_t>(b[4]) << 24 | b[5] << 16 | b[6] << 8 | b[7];
            if (!started) {
                started = true;
                nextTick = rtp;
            }
            while (static_cast<std::int32_t>(rtp - nextTick) >= 0) {
                plugin->handleMessage(0x0111, KivPluginBase::kTickCommand, 0);
                plugin->canvas().invalidateAll();
                nextTick += kTickTicks;
            }
            const std::size_t header = 12 + 4u * (b[0] & 0x0F);
            plugin->processKivData(rtp, b + header, static_cast<int>(p.bytes.size() - header), b);
        }
        fed += static_cast<std::int64_t>(packets.size());
        state.PauseTiming();
        plugin.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(fed);
    state.counters["views"] =
        benchmark::Counter(static_cast<double>(fed) / kFramesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(PluginStreamWithRedraws)->Unit(benchmark::kMillisecond);

}  // namespace
