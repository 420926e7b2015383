/*
 * Keeps the drawing state of a two-plane surface and turns invalidations into redraws, through
 * GDI+ or a scene builder. Invalidation grows one dirty rectangle; with a window it posts a
 * repaint command that comes back through onMessage, without one it draws at once. A redraw hands
 * the rectangle to the planes and then resets it to empty, which lets the next invalidation
 * trigger again. Window messages are mapped from device to drawing coordinates before the planes
 * see them. Planes hold pointers to the canvas and its Graphics, and shared alive flags let code
 * notice that a menu has destroyed either object.
 */
#include "common/overlay/canvas/canvas.h"

#include <algorithm>
#include <cmath>

#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/ui.h"

using Gdiplus::Point;
using Gdiplus::PointF;
using Gdiplus::Rect;

namespace {

// Edges with 32-bit wrap-around, as the empty rectangle needs.
std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    // Unsigned addition is defined on overflow, signed is not: 0x7FFFFFFF + 0x80000001 gives 0,
    // the right edge of the empty rectangle.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Truncation toward zero, saturated to the int range (NaN gives 0).
int truncSaturate(double v) {
    // Only NaN compares unequal to itself. The range tests come before the cast because converting
    // an out-of-range double to int is undefined.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return static_cast<int>(-2147483647 - 1);
    return static_cast<int>(v);
}

// An image extent of 1920 over a size of 960 gives 2.0.
float factor(int imageExtent, int size) {
    return size != 0 ? static_cast<float>(imageExtent) / static_cast<float>(size) : 1.0f;
}

}  // namespace

// The flag is shared so that a copy held by showMenu can still be read after the plane is
// destroyed.
GraphicPlane::GraphicPlane() : alive_(std::make_shared<bool>(true)) {}

GraphicPlane::~GraphicPlane() {
    *alive_ = false;
    canvas_ = nullptr;
    graphics_ = nullptr;
}

int GraphicPlane::draw(const Rect&) { return 0; }

int GraphicPlane::onMessage(unsigned, unsigned, int, const PointF&) { return 0; }

// Copies the Graphics pointer of this moment. Canvas::attach later refreshes it only for planes
// installed with setPlane.
void GraphicPlane::attachCanvas(Canvas* canvas) {
    canvas_ = canvas;
    graphics_ = canvas != nullptr ? canvas->graphics() : nullptr;
}

// Gives false when the plane or its canvas was destroyed while the menu was open; the caller must
// then touch no member. The menu is destroyed on every path.
bool GraphicPlane::showMenu(CMenu& menu) {
    Canvas* canvas = canvas_;
    POINT cursor{};
    GetCursorPos(&cursor);
    if (canvas == nullptr) {
        menu.DestroyMenu();
        return true;
    }
    // Everything needed after the menu is copied to locals first, since neither object may be read
    // until both flags have been checked.
    std::shared_ptr<bool> planeAlive = alive_;
    std::shared_ptr<bool> canvasAlive = canvas->alive_;
    lock::MutexI* mutex = canvas->mutex_;
    // A count of 0 still releases one level, for a mutex that was locked without going through
    // lockMutex. The loops call the mutex directly, so heldLevels_ stays as it was and is right
    // again after relocking.
    const int levels = std::max(canvas->heldLevels_, 1);
    if (mutex != nullptr)
        for (int i = 0; i < levels; ++i) mutex->unlock();
    menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_CENTERALIGN, cursor.x, cursor.y, canvas->ownerWindow_);
    // The instance may have gone while the menu was open; its mutex with it.
    if (!*planeAlive || !*canvasAlive) {
        menu.DestroyMenu();
        return false;
    }
    if (mutex != nullptr)
        for (int i = 0; i < levels; ++i) mutex->lock();
    menu.DestroyMenu();
    return true;
}

Canvas::Canvas(RepaintCallback callback, void* user)
    : clearBrush_(new Gdiplus::SolidBrush(Gdiplus::Color(0x00000000))),
      repaintCallback_(callback),
      repaintUser_(user),
      alive_(std::make_shared<bool>(true)) {}

Canvas::~Canvas() {
    *alive_ = false;
    releaseGraphics();
}

// The pointers are nulled so that the destructor may follow an explicit call. attach makes a new
// Graphics but no new brush, hence the null test before clearing.
void Canvas::releaseGraphics() {
    delete graphics_;
    graphics_ = nullptr;
    delete clearBrush_;
    clearBrush_ = nullptr;
}

void Canvas::lockMutex() {
    if (mutex_ == nullptr) return;
    mutex_->lock();
    // The count changes only while the mutex is held: raised after locking here, lowered before
    // unlocking in unlockMutex.
    ++heldLevels_;
}

void Canvas::unlockMutex() {
    if (mutex_ == nullptr || heldLevels_ == 0) return;
    --heldLevels_;
    mutex_->unlock();
}

bool Canvas::ownerLive() const { return ownerWindow_ != nullptr && ownerWindow_->m_hWnd != nullptr; }

void Canvas::attach(HWND window, Gdiplus::Image* image, const Rect* rect) {
    delete graphics_;
    graphics_ = nullptr;
    window_ = window;
    ownerWindow_ = window != nullptr ? CWnd::FromHandle(window) : nullptr;
    if (rect != nullptr) {
        imageRect_ = *rect;
    } else if (image != nullptr) {
        imageRect_ = Rect(0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
    } else {
        imageRect_ = Rect();
    }
    if (proxy_ != nullptr) {
        // With a proxy the image is not kept and no Graphics is made; only its size may have
        // served for imageRect_ above.
        backgroundImage_ = nullptr;
    } else {
        backgroundImage_ = image;
        if (image != nullptr) {
            graphics_ = new Gdiplus::Graphics(image);
            graphics_->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
            graphics_->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            // Set while the transform is still the identity, so the clip is in image pixels.
            graphics_->SetClip(Gdiplus::RectF(0, 0, static_cast<float>(image->GetWidth()),
                                              static_cast<float>(image->GetHeight())),
                               Gdiplus::CombineModeReplace);
            setWorldTransform();
        }
    }
    for (GraphicPlane* p : planes_)
        if (p != nullptr) p->graphics_ = graphics_;
    // Both planes already have the new Graphics pointer when the first is notified. Plane 1 hears
    // first, and a plane whose point cannot be transformed gets no message.
    for (unsigned index : {1u, 0u}) {
        GraphicPlane* p = planes_[index];
        if (p == nullptr) continue;
        PointF point = mousePoint_;
        if (graphics_ != nullptr) {
            if (graphics_->TransformPoints(Gdiplus::CoordinateSpaceWorld, Gdiplus::CoordinateSpaceDevice, &point, 1) !=
                Gdiplus::Ok)
                continue;
        } else {
            deviceToImagePlain(point);
        }
        p->onMessage(kBackgroundAttached, 0, 0, point);
    }
    invalidateAll();
}

void Canvas::setWorldTransform() {
    if (graphics_ == nullptr) return;
    graphics_->ResetTransform();
    // Prepending makes the later translation act on points first. With a width of 960, an image
    // rectangle 1920 wide and X = 10, drawing x 5 becomes (5 + 10) x 2 = 30.
    graphics_->ScaleTransform(factor(imageRect_.Width, width_), factor(imageRect_.Height, height_),
                              Gdiplus::MatrixOrderPrepend);
    graphics_->TranslateTransform(static_cast<float>(imageRect_.X), static_cast<float>(imageRect_.Y),
                                  Gdiplus::MatrixOrderPrepend);
}

void Canvas::setOutputSize(int width, int height) {
    if (width == width_ && height == height_) return;
    // The builder size follows only while a proxy is set. The dirty rectangle is left alone, so a
    // new size by itself starts no repaint.
    if (proxy_ != nullptr) {
        proxy_->outputSize(static_cast<float>(width), static_cast<float>(height));
        builderWidth_ = width;
        builderHeight_ = height;
    }
    width_ = width;
    height_ = height;
    if (graphics_ != nullptr) setWorldTransform();
}

void Canvas::setDisplayFlags(unsigned flags) {
    displayFlags_ = flags;
    for (unsigned index : {0u, 1u})
        if (planes_[index] != nullptr) planes_[index]->onMessage(kDisplayFlagsChanged, 0, static_cast<int>(flags), PointF());
}

// The plane is not owned. It gets its canvas and Graphics before kInstalled, so its handler can
// use both.
void Canvas::setPlane(unsigned index, GraphicPlane* plane) {
    if (index > 1) return;
    planes_[index] = plane;
    if (plane != nullptr) {
        plane->canvas_ = this;
        plane->graphics_ = graphics_;
        plane->onMessage(kInstalled, 0, 0, PointF());
    }
    // Without an image only the final request is posted; a proxy draws
    // without one.
    if (backgroundImage_ == nullptr && proxy_ == nullptr) {
        postRepaint();
        return;
    }
    if (proxy_ != nullptr) {
        invalidateAllBuilder();
    } else {
        // A rectangle that is already dirty has had its request, so only the change from empty
        // triggers one here. The post at the end is unconditional, but does nothing without a
        // window.
        const bool wasEmpty = isEmpty(dirty_);
        dirty_ = Rect(0, 0, std::max(width_, 0), std::max(height_, 0));
        if (window_ != nullptr) {
            if (ownerLive() && wasEmpty) postRepaint();
        } else if (wasEmpty) {
            redraw(true);
        }
    }
    postRepaint();
}

int Canvas::normalizedToPixelsX(std::uint16_t v) const {
    // Adding 0x4000 rounds to nearest: width 640 and v 0x4000 give (10485760 + 16384) / 32768 =
    // 320. For v up to 0x8000, widths up to 65535 stay within 32 bits.
    return wrapAdd(static_cast<std::int32_t>(static_cast<std::uint32_t>(width_) * v), 0x4000) / 0x8000;
}

int Canvas::normalizedToPixelsY(std::uint16_t v) const {
    return wrapAdd(static_cast<std::int32_t>(static_cast<std::uint32_t>(height_) * v), 0x4000) / 0x8000;
}

PointF Canvas::normalizedToPixels(const Point& p) const {
    auto scale = [](int size, int v) {
        const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(size) * static_cast<std::uint32_t>(v));
        return wrapAdd(product, 0x4000) / 0x8000;
    };
    return PointF(static_cast<float>(scale(width_, p.X)), static_cast<float>(scale(height_, p.Y)));
}

Point Canvas::pixelsToNormalized(float x, float y) const {
    // A zero size divides as double, giving infinity or NaN, which truncSaturate turns into an int
    // limit or 0. For x 320 of 640 the value 16384.5 becomes 16384.
    return Point(truncSaturate(x * 32768.0 / width_ + 0.5), truncSaturate(y * 32768.0 / height_ + 0.5));
}

int Canvas::pixelsToNormalizedX(std::uint16_t v) const {
    if (width_ == 0) return 0;
    // The product fits an int even for the largest v: 65535 x 32768 = 2147450880.
    return (static_cast<int>(v) * 0x8000 + width_ / 2) / width_;
}

void Canvas::deviceToImagePlain(PointF& p) const {
    // The inverse of the world transform; an image extent of 0 counts as 1.
    const float fx = imageRect_.Width != 0 ? factor(width_, imageRect_.Width) : 1.0f;
    const float fy = imageRect_.Height != 0 ? factor(height_, imageRect_.Height) : 1.0f;
    // Scales first, then subtracts the offset: with width 960, image width 1920 and X = 10, device
    // x 30 becomes 30 x 0.5 - 10 = 5.
    p.X = p.X * (width_ != 0 ? fx : 1.0f) - static_cast<float>(imageRect_.X);
    p.Y = p.Y * (height_ != 0 ? fy : 1.0f) - static_cast<float>(imageRect_.Y);
}

// With a Graphics, GDI+ inverts the transform currently set on it; the plain path cannot fail.
bool Canvas::deviceToImage(PointF& p) const {
    if (graphics_ != nullptr)
        return graphics_->TransformPoints(Gdiplus::CoordinateSpaceWorld, Gdiplus::CoordinateSpaceDevice, &p, 1) ==
               Gdiplus::Ok;
    deviceToImagePlain(p);
    return true;
}

void Canvas::transformRect(Rect& out, const Rect& in, bool toDevice) const {
    // The corners are moved separately and the extent is taken from the rounded results, so
    // rectangles sharing an edge still share it afterwards. The input is read only here, so out
    // may be the same object as in.
    Point corners[2] = {Point(in.X, in.Y), Point(wrapAdd(in.X, in.Width), wrapAdd(in.Y, in.Height))};
    if (graphics_ != nullptr) {
        if (toDevice)
            graphics_->TransformPoints(Gdiplus::CoordinateSpaceDevice, Gdiplus::CoordinateSpaceWorld, corners, 2);
        else
            graphics_->TransformPoints(Gdiplus::CoordinateSpaceWorld, Gdiplus::CoordinateSpaceDevice, corners, 2);
    } else {
        const double sx = factor(imageRect_.Width, width_);
        const double sy = factor(imageRect_.Height, height_);
        for (Point& c : corners) {
            double x;
            double y;
            if (toDevice) {
                x = (c.X + static_cast<double>(imageRect_.X)) * sx;
                y = (c.Y + static_cast<double>(imageRect_.Y)) * sy;
            } else {
                x = c.X / sx - imageRect_.X;
                y = c.Y / sy - imageRect_.Y;
            }
            // Halves round upward: 1.5 gives 2 and -1.5 gives -1. A zero scale yields infinity or
            // NaN, which truncSaturate absorbs.
            c = Point(truncSaturate(std::floor(x + 0.5)), truncSaturate(std::floor(y + 0.5)));
        }
    }
    out = Rect(corners[0].X, corners[0].Y, wrapAdd(corners[1].X, -corners[0].X), wrapAdd(corners[1].Y, -corners[0].Y));
}

void Canvas::invalidateRect(int x, int y, int width, int height) {
    if (proxy_ != nullptr) {
        invalidateAllBuilder();
        return;
    }
    invalidateRectGdiplus(x, y, width, height);
}

void Canvas::invalidateRectGdiplus(int x, int y, int width, int height) {
    const bool wasEmpty = isEmpty(dirty_);
    auto clamp = [](std::int32_t v, int size) { return std::clamp<std::int32_t>(v, 0, std::max(size, 0)); };
    // The empty rectangle needs no special case in this union: its left edge is the largest int
    // and its right edge wraps to 0. On a width of 640, x -10 with width 50 gives 0 to 40 when
    // nothing was dirty, and 0 to 200 when 100 to 200 was.
    const std::int32_t left = clamp(std::min(x, dirty_.X), width_);
    const std::int32_t right = clamp(std::max(wrapAdd(x, width), wrapAdd(dirty_.X, dirty_.Width)), width_);
    const std::int32_t top = clamp(std::min(y, dirty_.Y), height_);
    const std::int32_t bottom = clamp(std::max(wrapAdd(y, height), wrapAdd(dirty_.Y, dirty_.Height)), height_);
    dirty_ = Rect(left, top, right - left, bottom - top);
    if (window_ != nullptr) {
        if (ownerLive() && wasEmpty) postRepaint();
    } else if (wasEmpty) {
        redraw(true);
    }
}

void Canvas::invalidateAll() {
    const Rect whole(0, 0, width_, height_);
    if (proxy_ != nullptr) {
        invalidateAllBuilder();
    } else if (window_ != nullptr) {
        // May queue a second request when the pending rectangle starts at 0; once the first has
        // redrawn, the second finds nothing dirty and returns.
        if (ownerLive() && (dirty_.X == kEmpty || dirty_.X == 0)) postRepaint();
    } else {
        // The whole space first: a redraw of the old rectangle alone would
        // leave it dirty, and a dirty rectangle that is never empty again
        // stops all later window-less redraws.
        dirty_ = whole;
        redraw(true);
        return;
    }
    dirty_ = whole;
}

void Canvas::invalidateAllBuilder() {
    const bool wasEmpty = isEmpty(dirty_);
    dirty_ = Rect(0, 0, width_, height_);
    // Later calls stay silent until a redraw has emptied the rectangle, so the host is told once
    // per cycle.
    if (!wasEmpty) return;
    postRepaint();
    if (repaintCallback_ != nullptr) repaintCallback_(repaintUser_, &dirty_);
}

// Adds nothing to the dirty rectangle; if that is empty, the redraw returns without drawing.
void Canvas::requestRepaint() {
    if (window_ != nullptr) {
        if (ownerLive() && (dirty_.X == kEmpty || dirty_.X == 0)) postRepaint();
    } else {
        redraw(true);
    }
}

void Canvas::postRepaint() {
    // Posting only queues the request; the drawing happens when the host passes the message to
    // onMessage.
    if (window_ != nullptr) PostMessageW(window_, WM_COMMAND, kRepaintCommand, 0);
}

void Canvas::redraw(bool drawPlanes) {
    if (proxy_ != nullptr)
        redrawBuilder();
    else
        redrawGdiplus(drawPlanes);
}

void Canvas::redrawBuilder() {
    if (proxy_ == nullptr || isEmpty(dirty_)) return;
    proxy_->beginGroup();
    // A copy, so that both planes get the same rectangle even if one of them invalidates while
    // drawing.
    const Rect dirty = dirty_;
    // Plane 1 goes into the group before plane 0, the reverse of the GDI+ path.
    if (planes_[1] != nullptr) planes_[1]->draw(dirty);
    if (planes_[0] != nullptr) planes_[0]->draw(dirty);
    SG::Node* root = nullptr;
    proxy_->endGroup(&root);
    // Until setOutputSize has run with a proxy these are 0: the group is built but not presented,
    // and the rectangle is still emptied.
    if (builderWidth_ > 0 && builderHeight_ > 0)
        proxy_->present(static_cast<float>(builderWidth_), static_cast<float>(builderHeight_), root);
    dirty_ = emptyRect();
    if (root != nullptr) root->release();
}

void Canvas::redrawGdiplus(bool drawPlanes) {
    // Without an image or Graphics the rectangle stays dirty.
    if (backgroundImage_ == nullptr || graphics_ == nullptr || isEmpty(dirty_)) return;
    const Rect dirty = dirty_;
    if (drawPlanes) {
        // Source copy writes the transparent colour over the old pixels; blending it would change
        // nothing.
        graphics_->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        graphics_->SetClip(dirty, Gdiplus::CombineModeReplace);
        // One unit wider than the clip, so that antialiasing leaves no edge
        // pixel partly covered: the whole clipped region becomes clear.
        if (clearBrush_ != nullptr)
            graphics_->FillRectangle(clearBrush_, Rect(dirty.X - 1, dirty.Y - 1, dirty.Width + 2, dirty.Height + 2));
        graphics_->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
        // Plane 0 first, so plane 1 lies on top.
        if (planes_[0] != nullptr) planes_[0]->draw(dirty);
        if (planes_[1] != nullptr) planes_[1]->draw(dirty);
    }
    // The host is told in device pixels, while the dirty rectangle is in drawing units. This also
    // happens when drawPlanes is false.
    Point corners[2] = {Point(dirty.X, dirty.Y), Point(wrapAdd(dirty.X, dirty.Width), wrapAdd(dirty.Y, dirty.Height))};
    graphics_->TransformPoints(Gdiplus::CoordinateSpaceDevice, Gdiplus::CoordinateSpaceWorld, corners, 2);
    if (repaintCallback_ != nullptr) {
        const Rect device(corners[0].X, corners[0].Y, corners[1].X - corners[0].X, corners[1].Y - corners[0].Y);
        repaintCallback_(repaintUser_, &device);
    }
    // Emptied last: an invalidateRect from a drawing plane finds the rectangle dirty and so starts
    // no nested redraw.
    dirty_ = emptyRect();
}

void Canvas::notifyRepaint() {
    if (repaintCallback_ != nullptr) repaintCallback_(repaintUser_, &dirty_);
}

void Canvas::onMessage(unsigned message, unsigned wParam, int lParam) {
    wParam &= 0xFFFFu;
    if (message == WM_COMMAND && wParam == kRepaintCommand) {
        redraw(true);
        return;
    }
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        const unsigned low = static_cast<unsigned>(lParam) & 0xFFFFu;
        // An x above 0x4000 counts as 0, so a pointer left of the window (-10 arrives as 0xFFF6)
        // sticks to the left edge. The shift keeps the sign of y.
        mousePoint_ = PointF(low <= 0x4000 ? static_cast<float>(low) : 0.0f, static_cast<float>(lParam >> 16));
        if (message == WM_RBUTTONDOWN) {
            PointF point = mousePoint_;
            if (deviceToImage(point)) menuPoint_ = point;
        }
    }
    // A plane's menu may end the instance, this canvas with it.
    const std::shared_ptr<bool> alive = alive_;
    // Both planes get every message that reaches this loop, plane 1 first; messages without a
    // position carry the last mouse point.
    for (unsigned index : {1u, 0u}) {
        GraphicPlane* p = planes_[index];
        if (p == nullptr) continue;
        PointF point = mousePoint_;
        if (deviceToImage(point)) p->onMessage(message, wParam, lParam, point);
        if (!*alive) return;
    }
}
