// Draws arbitrary object and object-extension records as overlay frames,
// with GDI+ onto a bitmap and as a scene through the recording host, with
// every display flag set. Input as for overlay_objects: records, each a
// kind byte (bit 0: extension; bit 1: end the frame after it; bit 2: the
// object keeps its colour; bit 3: a dome follows the objects), a length
// byte and the record.

#include <cstdint>
#include <memory>

#include "common/overlay/canvas/canvas.h"
#include "common/overlay/frame/display_frame.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "fuzz_check.h"
#include "host/sg/testhost/recording_host.h"
#include "platform/gdiplus/gdiplus.h"

namespace {

constexpr unsigned kAllFlags = 0x3FF;

struct Overlay {
    explicit Overlay(bool scene) : canvas(nullptr, nullptr) {
        if (scene) {
            host.offerAll();
            check(proxy.bind(&host));
            canvas.setProxy(&proxy);
            canvas.setOutputSize(176, 144);
            canvas.attach(nullptr, nullptr, nullptr);
        } else {
            canvas.setOutputSize(176, 144);
            image = std::make_unique<Gdiplus::Bitmap>(176, 144, Gdiplus::PixelFormat32bppARGB);
            canvas.attach(nullptr, image.get(), nullptr);
        }
        canvas.setDisplayFlags(kAllFlags);
        canvas.setPlane(0, &display);
        if (scene) display.setBuilder(&proxy);
    }
    ~Overlay() {
        canvas.setPlane(0, nullptr);
        display.setBuilder(nullptr);
    }
    void draw() {
        display.onMessage(Canvas::kFrameTick, 0, 0, Gdiplus::PointF());
        if (display.builder != nullptr) {
            display.setFrameTime();
            canvas.invalidateAllBuilder();
            canvas.redrawBuilder();
            check(host.errors().empty());
            host.clear();
        } else {
            canvas.invalidateAll();
        }
        display.endFrame();
    }

    sgtest::RecordingHost host;
    SGBuilderProxy proxy;
    std::unique_ptr<Gdiplus::Bitmap> image;
    Canvas canvas;
    DisplayVCDFrame display;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const bool scene : {false, true}) {
        Overlay o(scene);
        Time64 time = 90000;
        std::size_t at = 0;
        while (at + 2 <= size) {
            const std::uint8_t kind = data[at];
            const std::size_t length = data[at + 1];
            at += 2;
            if (at + length > size) break;
            o.canvas.setFrameTime(time);
            o.display.domeStateCode = (kind & 8) != 0 ? 3 : 0;
            if ((kind & 1) != 0) {
                o.display.processObjectExtension(data + at, static_cast<std::uint32_t>(length));
            } else {
                o.display.processObjects(data + at, static_cast<std::uint32_t>(length), 0xFF00FF00, kind & 4);
            }
            at += length;
            if ((kind & 2) != 0) {
                o.draw();
                time += 3600;
            }
        }
        o.draw();
    }
    return 0;
}
