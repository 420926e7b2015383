#pragma once
// Overlay frames for drawing tests: a display on a canvas drawn with GDI+
// onto a bitmap or through a recording scene-graph host, the sample
// recording fed into it frame by frame, and colour probes that allow for
// antialiased edges.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/overlay/canvas/canvas.h"
#include "common/overlay/frame/display_frame.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "host/sg/testhost/recording_host.h"
#include "host/sg/testhost/scene_render.h"
#include "platform/gdiplus/gdiplus.h"

namespace overlayframes {

// A display drawn with GDI+ onto a transparent bitmap of the canvas size
// (drawing coordinates are pixels), or through a recording host.
struct Frame {
    Frame(bool scene, unsigned flags, int width = 176, int height = 144)
        : scene(scene), width(width), height(height), canvas(nullptr, nullptr) {
        if (scene) {
            host.offerAll();
            if (!proxy.bind(&host)) std::abort();
            canvas.setProxy(&proxy);
            canvas.setOutputSize(width, height);
            canvas.attach(nullptr, nullptr, nullptr);
        } else {
            canvas.setOutputSize(width, height);
            image = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
            canvas.attach(nullptr, image.get(), nullptr);
        }
        canvas.setDisplayFlags(flags);
        canvas.setPlane(0, &display);
        if (scene) display.setBuilder(&proxy);
        display.setImageSize(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    }
    ~Frame() {
        canvas.setPlane(0, nullptr);
        display.setBuilder(nullptr);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Draws the whole frame; the scene is presented and rendered at the
    // frame's time.
    const Gdiplus::Bitmap& draw() {
        if (scene) {
            canvas.invalidateAllBuilder();
            canvas.redrawBuilder();
            image = sgtest::renderScene(host, display.frameTime, width, height);
        } else {
            canvas.invalidateAll();
        }
        return *image;
    }
    // GDI+: redraws only the rectangle.
    const Gdiplus::Bitmap& drawRect(int x, int y, int w, int h) {
        canvas.invalidateRect(x, y, w, h);
        return *image;
    }

    bool scene;
    int width;
    int height;
    sgtest::RecordingHost host;
    SGBuilderProxy proxy;
    std::unique_ptr<Gdiplus::Bitmap> image;
    Canvas canvas;
    DisplayVCDFrame display;
};

inline std::uint32_t pixel(const Gdiplus::Bitmap& image, int x, int y) {
    Gdiplus::Color c;
    if (x < 0 || y < 0 || x >= static_cast<int>(image.GetWidth()) || y >= static_cast<int>(image.GetHeight())) {
        return 0;
    }
    (void)image.GetPixel(x, y, &c);
    return c.GetValue();
}

// Some pixel within radius of (x, y) shows the colour: alpha at least 0x40
// and each channel within 24 of it (an antialiased edge keeps its colour
// but loses coverage).
inline bool showsColour(const Gdiplus::Bitmap& image, int x, int y, int radius, std::uint32_t argb) {
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const std::uint32_t p = pixel(image, x + dx, y + dy);
            if ((p >> 24) < 0x40) continue;
            bool near = true;
            for (int shift : {0, 8, 16}) {
                const int a = static_cast<int>((p >> shift) & 0xFF);
                const int b = static_cast<int>((argb >> shift) & 0xFF);
                if (std::abs(a - b) > 24) near = false;
            }
            if (near) return true;
        }
    }
    return false;
}

// Nothing drawn within radius of (x, y).
inline bool blank(const Gdiplus::Bitmap& image, int x, int y, int radius) {
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if ((pixel(image, x + dx, y + dy) >> 24) >= 0x40) return false;
        }
    }
    return true;
}

// The sample recording fed into a display the way the plug-in feeds it:
// frame size, objects and their extensions, alarm flags, maps and crowd
// density per tag, a frame tick every 100 ms of stream time, and the end of
// a frame at each packet with the marker bit (with a builder, the frame's
// time handed over instead of the ticks).
class SampleFeed {
public:
    explicit SampleFeed(Frame& frame) : frame_(frame), buffer_(8192), decoder_(BitWriter(buffer_.data(), 8192)) {
        std::string error;
        if (!capture::readAllRtpPackets(std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap", {},
                                        packets_, error)) {
            std::abort();
        }
    }

    // Feeds up to the first frame ending at or after `seconds` of stream
    // time and leaves it open (its objects in the current table); false
    // when the recording ends first.
    bool runTo(double seconds) {
        DisplayVCD& d = frame_.display;
        if (open_) {
            d.endFrame();
            open_ = false;
        }
        for (; next_ < packets_.size(); ++next_) {
            const capture::RtpPacket& p = packets_[next_];
            if (!decoder_.decodePacket(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size()))) continue;
            const std::uint32_t ts = decoder_.getTimestamp();
            if (!started_) {
                first_ = ts;
                lastTick_ = ts;
                started_ = true;
            }
            const Time64 time = static_cast<Time64>(ts - first_) + kBase;
            frame_.canvas.setFrameTime(time);
            for (; decoder_.hasTag(); decoder_.nextTag()) dispatch();
            (void)decoder_.finishPacket();
            if (!decoder_.getMarker()) continue;
            // The builder back end has no tick: the plug-in hands it each
            // frame's time.
            if (d.builder != nullptr) d.setFrameTime();
            while (ts - lastTick_ >= 9000) {
                lastTick_ += 9000;
                d.onMessage(Canvas::kFrameTick, 0, 0, Gdiplus::PointF());
            }
            if (static_cast<double>(ts - first_) / 90000.0 >= seconds) {
                open_ = true;
                ++next_;
                return true;
            }
            d.endFrame();
        }
        return false;
    }
    // Stream seconds of the open frame.
    double seconds() const { return static_cast<double>(frame_.display.frameTime - kBase) / 90000.0; }

    // A frame time away from 0, as a live stream has.
    static constexpr Time64 kBase = 90000 * 1000;

private:
    void dispatch() {
        DisplayVCD& d = frame_.display;
        const std::uint8_t* data = decoder_.getTagData();
        const std::uint32_t length = decoder_.getTagLength();
        switch (decoder_.getTagId()) {
        case VCD_FrameInfoTag: {
            std::uint16_t skip = 0, w = 0, h = 0;
            if (decoder_.decodeFrameInfo(skip, w, h)) d.setImageSize(w, h);
            break;
        }
        case VCD_ObjectPropTag:
            d.processObjects(data, length, 0, 0);
            break;
        case VCD_ObjectExtensionTag:
            d.processObjectExtension(data, length);
            break;
        case VCD_AlarmFlagsTag: {
            std::uint32_t flags = 0;
            if (decoder_.decodeAlarmFlags(flags)) d.setStatusWord(flags);
            break;
        }
        case VCD_BlockTrackingMapPolarTag: {
            auto map = std::make_unique<VCDPolarMap>();
            if (decoder_.decodeBlockTrackingMapPolar(*map)) d.setBlockMap(*map);
            break;
        }
        case VCD_MotionMapTag: {
            auto map = std::make_unique<VCDMotionMap>();
            if (decoder_.decodeMotionMap(*map)) d.setMotionMap(*map);
            break;
        }
        case VCD_CrowdDensityTag: {
            VCDCrowdDensity crowd{};
            if (decoder_.decodeCrowdDensity(crowd)) d.setCrowdDensity(crowd);
            break;
        }
        default:
            break;
        }
    }

    Frame& frame_;
    std::vector<capture::RtpPacket> packets_;
    std::vector<std::uint8_t> buffer_;
    C_VCDLayerDecoder_RTP decoder_;
    std::size_t next_ = 0;
    bool started_ = false;
    bool open_ = false;
    std::uint32_t first_ = 0;
    std::uint32_t lastTick_ = 0;
};

}  // namespace overlayframes
