#pragma once
// The drawing surface of one plug-in instance: two planes (0 the overlay,
// 1 the editor or set-up page), the host's image with a Graphics on it, the
// mapping between normalised, drawing and device coordinates, the dirty
// rectangle and the repaint path. It draws with GDI+ into the host's image
// or, with a bound builder proxy, as a scene for the host.
//
// Device = (drawing + (imageRect.X, imageRect.Y)) x (imageRect.Width /
// width, imageRect.Height / height), a factor being 1 for a zero size.
// Normalised units run 0..0x8000 over the drawing space.

#include <cstdint>
#include <memory>

#include "common/foundation/lock.h"
#include "common/foundation/time64.h"
#include "common/overlay/canvas/graphic_plane.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win32/win32.h"

class CWnd;
class SGBuilderProxy;

class Canvas {
public:
    // Host repaint notification: GDI+ gives the device pixels redrawn, the
    // scene-graph mode the whole drawing space.
    using RepaintCallback = void (*)(void* user, const Gdiplus::Rect* rect);

    // Notifications the planes receive as messages.
    static constexpr unsigned kFrameTick = 0x10000001;
    static constexpr unsigned kInstalled = 0x10000002;
    static constexpr unsigned kDisplayFlagsChanged = 0x10000003;  // lParam: the new flags
    static constexpr unsigned kBackgroundAttached = 0x10000004;
    // The repaint request: WM_COMMAND with this id, posted to the window.
    static constexpr unsigned kRepaintCommand = 0xF001;
    // The empty dirty rectangle: right and bottom wrap to 0.
    static constexpr std::int32_t kEmpty = 0x7FFFFFFF;
    static constexpr std::int32_t kEmptyExtent = static_cast<std::int32_t>(0x80000001u);

    Canvas(RepaintCallback callback, void* user);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Deletes the Graphics and the clearing brush.
    void releaseGraphics();
    // Attaches the host's window and image; rect (the part of the image the
    // drawing space maps onto) may be null when image is not.
    void attach(HWND window, Gdiplus::Image* image, const Gdiplus::Rect* rect);
    // Index 0 or 1; null removes the plane.
    void setPlane(unsigned index, GraphicPlane* plane);
    GraphicPlane* plane(unsigned index) const { return index < 2 ? planes_[index] : nullptr; }
    void setOutputSize(int width, int height);
    void setDisplayFlags(unsigned flags);
    unsigned displayFlags() const { return displayFlags_; }
    void setWorldTransform();

    void setMutex(lock::MutexI* mutex) { mutex_ = mutex; }
    lock::MutexI* mutex() const { return mutex_; }
    // The instance mutex taken and given up through the canvas; showMenu
    // releases every level taken this way (at least one) while the menu is
    // open.
    void lockMutex();
    void unlockMutex();
    int heldLevels() const { return heldLevels_; }

    void setProxy(SGBuilderProxy* proxy) { proxy_ = proxy; }
    SGBuilderProxy* proxy() const { return proxy_; }
    void setFrameTime(Time64 time) { frameTime_ = time; }
    Time64 frameTime() const { return frameTime_; }

    HWND window() const { return window_; }
    CWnd* ownerWindow() const { return ownerWindow_; }
    // The owner window exists and has its handle.
    bool ownerLive() const;
    Gdiplus::Image* backgroundImage() const { return backgroundImage_; }
    Gdiplus::Graphics* graphics() const { return graphics_; }
    const Gdiplus::Rect& dirty() const { return dirty_; }
    static bool isEmpty(const Gdiplus::Rect& r) { return r.X == kEmpty; }
    static Gdiplus::Rect emptyRect() { return {kEmpty, kEmpty, kEmptyExtent, kEmptyExtent}; }
    const Gdiplus::Rect& imageRect() const { return imageRect_; }
    int width() const { return width_; }
    int height() const { return height_; }
    float widthF() const { return static_cast<float>(width_); }
    float heightF() const { return static_cast<float>(height_); }
    int builderWidth() const { return builderWidth_; }
    int builderHeight() const { return builderHeight_; }
    const Gdiplus::PointF& mousePoint() const { return mousePoint_; }
    const Gdiplus::PointF& menuPoint() const { return menuPoint_; }

    // Normalised units to whole pixels: (size x v + 0x4000) / 0x8000.
    int normalizedToPixelsX(std::uint16_t v) const;
    int normalizedToPixelsY(std::uint16_t v) const;
    Gdiplus::PointF normalizedToPixels(const Gdiplus::Point& p) const;
    // Pixels to normalised units, rounded: (int)(x x 32768 / size + 0.5).
    Gdiplus::Point pixelsToNormalized(float x, float y) const;
    Gdiplus::Point pointToNormalized(const Gdiplus::PointF& p) const { return pixelsToNormalized(p.X, p.Y); }
    // (v x 0x8000 + width / 2) / width; 0 for a zero width.
    int pixelsToNormalizedX(std::uint16_t v) const;
    // Device to drawing coordinates in place; false when the Graphics could
    // not invert its transform.
    bool deviceToImage(Gdiplus::PointF& p) const;
    // The two corners moved between drawing and device space as integer
    // points (rounded to nearest).
    void transformRect(Gdiplus::Rect& out, const Gdiplus::Rect& in, bool toDevice) const;

    // Repaint. Without a window the canvas redraws at once.
    void invalidateRect(int x, int y, int width, int height);
    // The same without the scene-graph short cut.
    void invalidateRectGdiplus(int x, int y, int width, int height);
    void invalidateAll();
    void invalidateAllBuilder();
    void requestRepaint();
    // Posts the repaint request (when there is a window).
    void postRepaint();
    void redraw(bool drawPlanes);
    void redrawGdiplus(bool drawPlanes);
    void redrawBuilder();
    // Tells the host the dirty rectangle.
    void notifyRepaint();

    // A window message of the host (low 16 bits of wParam kept).
    void onMessage(unsigned message, unsigned wParam, int lParam);

private:
    friend class GraphicPlane;
    // Device to drawing without the Graphics.
    void deviceToImagePlain(Gdiplus::PointF& p) const;

    HWND window_ = nullptr;
    CWnd* ownerWindow_ = nullptr;
    unsigned displayFlags_ = 0;
    lock::MutexI* mutex_ = nullptr;
    GraphicPlane* planes_[2] = {nullptr, nullptr};
    Gdiplus::Image* backgroundImage_ = nullptr;
    Gdiplus::Graphics* graphics_ = nullptr;
    Gdiplus::Rect dirty_ = emptyRect();
    Gdiplus::SolidBrush* clearBrush_ = nullptr;
    Gdiplus::Rect imageRect_;
    int width_ = 0;
    int height_ = 0;
    RepaintCallback repaintCallback_ = nullptr;
    void* repaintUser_ = nullptr;
    Gdiplus::PointF mousePoint_;
    Gdiplus::PointF menuPoint_;
    SGBuilderProxy* proxy_ = nullptr;
    Time64 frameTime_ = 0;
    int builderWidth_ = 0;
    int builderHeight_ = 0;
    int heldLevels_ = 0;
    // Cleared by the destructor; showMenu holds a copy across the menu.
    std::shared_ptr<bool> alive_;
};
