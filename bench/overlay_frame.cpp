// Composing one overlay frame of the sample recording (at 16 s, the fall
// under way) filled up to 32 objects, each with its trajectories, through
// both back ends: a full GDI+ repaint of the 704 x 576 image, and the
// scene built through a recording host. Items per second are frames per
// second; the plug-in redraws every 100 ms tick for every view a host shows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/overlay/canvas/canvas.h"
#include "common/overlay/frame/display_frame.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/object_encoder.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "common/ui/style/style.h"
#include "host/sg/testhost/recording_host.h"
#include "platform/gdiplus/gdiplus.h"

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 576;
constexpr std::uint32_t kObjects = 32;
constexpr unsigned kAllFlags = 0xFB;

// Brings a canvas and display to the state of one busy frame, for the back end the flag selects: a
// recording host behind the proxy, or a bitmap. Any failure in the set-up aborts the program, so a
// partly filled frame is never timed.
struct Overlay {
    explicit Overlay(bool scene) : canvas(nullptr, nullptr) {
        if (!Style::load(GUNWALE_SOURCE_DIR "/data")) std::abort();
        if (scene) {
            // The host must offer its services before the proxy binds to it, and the canvas is
            // given the proxy only once that has succeeded.
            host.offerAll();
            if (!proxy.bind(&host)) std::abort();
            canvas.setProxy(&proxy);
            canvas.setOutputSize(kWidth, kHeight);
            canvas.attach(nullptr, nullptr, nullptr);
        } else {
            canvas.setOutputSize(kWidth, kHeight);
            // Only this branch creates a bitmap. In the scene branch image stays empty and the
            // canvas is attached with three null pointers.
            image = std::make_unique<Gdiplus::Bitmap>(kWidth, kHeight, Gdiplus::PixelFormat32bppARGB);
            canvas.attach(nullptr, image.get(), nullptr);
        }
        canvas.setDisplayFlags(kAllFlags);
        canvas.setPlane(0, &display);
        // Set before any data is fed, because feedTo() looks at the builder on every completed
        // frame.
        if (scene) display.setBuilder(&proxy);
        feedTo(16.0);
        // Needs the frame that feedTo() leaves open, since it copies the objects it finds there.
        fillUp();
    }
    ~Overlay() {
        // Breaks the links to the display and the proxy while both still exist; the members are
        // destroyed only after this body.
        canvas.setPlane(0, nullptr);
        display.setBuilder(nullptr);
    }

    // The recording up to the frame at `seconds`, left open.
    void feedTo(double seconds) {
        std::vector<capture::RtpPacket> packets;
        std::string error;
        if (!capture::readAllRtpPackets(std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap", {},
                                        packets, error)) {
            std::abort();
        }
        // The decoder gets a pointer to this memory, so the vector has to outlive it.
        std::vector<std::uint8_t> buffer(8192);
        C_VCDLayerDecoder_RTP decoder(BitWriter(buffer.data(), 8192));
        bool started = false;
        std::uint32_t first = 0, lastTick = 0;
        for (const capture::RtpPacket& p : packets) {
            if (!decoder.decodePacket(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size()))) continue;
            const std::uint32_t ts = decoder.getTimestamp();
            // The first packet that decodes sets the origin for both the elapsed time and the
            // ticks.
            if (!started) first = lastTick = ts, started = true;
            // The difference is taken in 32 bits without sign, so it stays right if the timestamp
            // wraps once. Frame times start at 90000000, and 16 s later, 1440000 ticks on, the
            // time is 91440000.
            canvas.setFrameTime(static_cast<Time64>(ts - first) + 90000000);
            for (; decoder.hasTag(); decoder.nextTag()) {
                const std::uint8_t* data = decoder.getTagData();
                const std::uint32_t length = decoder.getTagLength();
                switch (decoder.getTagId()) {
                case VCD_FrameInfoTag: {
                    std::uint16_t skip = 0, w = 0, h = 0;
                    if (decoder.decodeFrameInfo(skip, w, h)) display.setImageSize(w, h);
                    break;
                }
                // Object data is passed on undecoded; the sizes, flags and maps in the other cases
                // are decoded here and reach the display only on success.
                case VCD_ObjectPropTag: display.processObjects(data, length, 0, 0); break;
                case VCD_ObjectExtensionTag: display.processObjectExtension(data, length); break;
                case VCD_AlarmFlagsTag: {
                    std::uint32_t flags = 0;
                    if (decoder.decodeAlarmFlags(flags)) display.setStatusWord(flags);
                    break;
                }
                case VCD_BlockTrackingMapPolarTag: {
                    auto map = std::make_unique<VCDPolarMap>();
                    if (decoder.decodeBlockTrackingMapPolar(*map)) display.setBlockMap(*map);
                    break;
                }
                case VCD_MotionMapTag: {
                    auto map = std::make_unique<VCDMotionMap>();
                    if (decoder.decodeMotionMap(*map)) display.setMotionMap(*map);
                    break;
                }
                default: break;
                }
            }
            (void)decoder.finishPacket();
            // A frame may take several packets. Only the one with the marker ends it, so ticks and
            // the test for the wanted time wait for that one.
            if (!decoder.getMarker()) continue;
            if (display.builder != nullptr) display.setFrameTime();
            // One tick per 9000 units, or 100 ms. lastTick moves in whole steps and not to ts, so
            // the remainder is kept: a frame 10800 units on gives one tick and leaves 1800 for the
            // next.
            for (; ts - lastTick >= 9000; lastTick += 9000) display.onMessage(Canvas::kFrameTick, 0, 0, {});
            // Returns ahead of endFrame(), which is what leaves the frame's objects in the current
            // table for fillUp().
            if ((ts - first) / 90000.0 >= seconds) return;
            display.endFrame();
        }
        // Reached only if the recording ends before the wanted time.
        std::abort();
    }

    // Copies of the frame's objects, shifted across the picture, with
    // their histories, until the table holds 32.
    void fillUp() {
        ObjectTable& table = display.currentObjects();
        // Taken once, before anything is added, because the table grows in the loop below and the
        // copies must cycle through the original objects only.
        const std::uint32_t sampled = table.total();
        if (sampled == 0) std::abort();
        // Copies, not pointers into the table, so adding objects cannot disturb the shapes being
        // copied from.
        std::vector<VCDObjectProperties> shapes;
        std::vector<std::uint32_t> ids;
        for (std::uint32_t i = 0; i < sampled; ++i) {
            shapes.push_back(table.at(i)->currentShape);
            ids.push_back(table.at(i)->id);
        }
        auto& histories = display.trajectoryHistories.histories();
        for (std::uint32_t k = sampled; k < kObjects; ++k) {
            const VCDObjectProperties& from = shapes[k % sampled];
            // Subtracting the source's own corner makes the new position independent of it. For k
            // = 10 the box's x0 lands at 970 % 500 + 40 = 510 and its y0 at 610 % 300 + 100 = 110.
            const std::int32_t dx = static_cast<std::int32_t>((k * 97) % 500) - from.box.x0 + 40;
            const std::int32_t dy = static_cast<std::int32_t>((k * 61) % 300) - from.box.y0 + 100;
            VCDObjectProperties shape;
            initVCDObjectProperties(shape);
            bool ok = shape.begin(from.start.x + dx, from.start.y + dy);
            // The start point went in through begin(), and the last stored point is left out
            // because close() ends the outline. Writing i + 1 on the left avoids an underflow when
            // pointCount is 0.
            for (std::uint32_t i = 0; ok && i + 1 < from.pointCount; ++i) {
                ok = shape.addPoint(from.points[i].x + dx, from.points[i].y + dy);
            }
            ok = ok && shape.close();
            std::vector<std::uint8_t> packet(4096, 0);
            C_VCDObjectEncoder encoder(BitWriter(packet.data(), 4096));
            // Ids run up to 131. One that was already in the table would leave the total short,
            // and the check at the end would abort.
            const std::uint32_t id = 100 + k;
            ok = ok && encoder.beginObject(id, 0, 0) && encoder.putCurrentShape(shape);
            if (!ok) std::abort();
            packet.resize(encoder.getWriter().byteLength());
            // Takes the same way in as the recorded objects, so the copies go through the
            // display's normal decoding.
            display.processObjects(packet.data(), static_cast<std::uint32_t>(packet.size()), 0, 0);
            TrajectoryHistory history;
            // Gives each copy 48 past positions, beginning at the lower left of its box and going
            // 6 left and 0.5 up each time; the last is 282 left and 23.5 up. The centre track runs
            // 30 above the base track.
            for (int i = 0; i < 48; ++i) {
                const float x = static_cast<float>(from.box.x0 + dx) - 6.0f * i;
                const float y = static_cast<float>(from.box.y1 + dy) - 0.5f * i;
                history.centrePoints.push_back({x, y - 30});
                history.basePoints.push_back({x, y});
            }
            // Stored under the id used in the packet, which is what ties the track to its object.
            histories[static_cast<std::int32_t>(id)] = history;
        }
        // Also aborts if the recording alone had more than 32 objects, as nothing is removed here.
        if (table.total() != kObjects) std::abort();
    }

    // Members are destroyed in reverse order: the display and canvas go first, then the image,
    // proxy and host they were connected to. Keep this order when adding members.
    sgtest::RecordingHost host;
    SGBuilderProxy proxy;
    std::unique_ptr<Gdiplus::Bitmap> image;
    Canvas canvas;
    DisplayVCDFrame display;
};

void BM_GdiplusFrame(benchmark::State& state) {
    Overlay overlay(false);
    for (auto _ : state) {
        // No new data is fed in the loop, so each iteration repaints the same frame.
        overlay.canvas.invalidateAll();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = kObjects;
}
BENCHMARK(BM_GdiplusFrame)->Unit(benchmark::kMillisecond);

void BM_SceneFrame(benchmark::State& state) {
    Overlay overlay(true);
    // Draws one frame before timing starts, so the node count taken next is that of a settled
    // scene and the first build is not measured.
    overlay.canvas.invalidateAllBuilder();
    overlay.canvas.redrawBuilder();
    const int live = overlay.host.liveNodes();
    for (auto _ : state) {
        // Without this, the redraw would have nothing marked as changed; each pass is meant to
        // rebuild the full frame.
        overlay.canvas.invalidateAllBuilder();
        overlay.canvas.redrawBuilder();
        // The host's record of calls would grow without end.
        overlay.host.clear();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = kObjects;
    // Flat: each frame's nodes go when the next one is presented.
    state.counters["live node growth"] = overlay.host.liveNodes() - live;
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace
