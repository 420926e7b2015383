#pragma once
// Overlay frames for drawing tests: the plug-in's display on a canvas,
// drawn with GDI+ onto a bitmap or through a recording scene-graph host,
// and colour probes that allow for antialiased edges.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/overlay/canvas/canvas.h"
#include "common/overlay/kiv_objects/display_kiv_objects.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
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
    DisplayKIVObjects display;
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

}  // namespace overlayframes
