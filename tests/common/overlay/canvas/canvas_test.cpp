/*
 * Drives a canvas that maps drawing units to a target, gathers invalidated areas and redraws its
 * two planes, either into a GDI+ image or as a scene for a host's builder. Probe planes log what
 * they receive, so the tests see order as well as pixels. With an image and a window, an
 * invalidation posts a repaint command; without a window it draws at once. In scene mode any
 * invalidation covers the whole space and the caller starts the redraw. The planes are drawn in
 * opposite orders in the two modes.
 */
#include "common/overlay/canvas/canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "host/sg/testhost/recording_host.h"
#include "host/sg/testhost/scene_render.h"
#include "platform/gdiplus/image/image_testing.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/menu_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/drawing.h"

namespace {

using Gdiplus::PointF;
using Gdiplus::Rect;
using testsupport::covered;
using testsupport::exact;
using testsupport::failedProbes;
using sgtest::RecordingHost;

// Collects the rectangles the canvas reports. The canvas gets its address as an untyped pointer,
// so the tests declare it before the canvas and it outlives it.
struct Repaints {
    std::vector<Rect> rects;
    static void callback(void* user, const Rect* rect) { static_cast<Repaints*>(user)->rects.push_back(*rect); }
};

// A plane that logs what reaches it and draws one filled rectangle (drawing
// coordinates) in both modes.
class ProbePlane : public GraphicPlane {
public:
    struct Message {
        unsigned message;
        unsigned wParam;
        int lParam;
        PointF point;
    };
    // The order list belongs to the test and may be null. Planes that share one list show their
    // relative order, which the separate vectors of each plane cannot.
    ProbePlane(std::string name, std::vector<std::string>* order, Gdiplus::RectF box, std::uint32_t argb)
        : name_(std::move(name)), order_(order), box_(box), argb_(argb) {}

    int draw(const Rect& dirty) override {
        dirties.push_back(dirty);
        if (order_ != nullptr) order_->push_back(name_);
        // A Graphics means image mode, a proxy scene mode. With neither the call is only logged,
        // so a plane can be drawn before it has a target.
        if (graphics() != nullptr) {
            Gdiplus::SolidBrush brush{Gdiplus::Color(argb_)};
            graphics()->FillRectangle(&brush, box_);
        } else if (canvas() != nullptr && canvas()->proxy() != nullptr) {
            SGBuilderProxy& b = *canvas()->proxy();
            SG::Node* fill = nullptr;
            b.fillColour(&fill, argb_, nullptr);
            const float x0 = box_.X, y0 = box_.Y, x1 = box_.X + box_.Width, y1 = box_.Y + box_.Height;
            // Strip order is top left, top right, bottom left, bottom right, so the two triangles
            // share a diagonal and fill the box.
            const SG::PointF quad[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
            SG::Node* shape = nullptr;
            b.triangleStrip(&shape, quad, quad + 4, fill);
            b.add(shape);
            // The plane gives up its own references once the shape has been added; the host's
            // balance check in the scene test would show a missing release.
            shape->release();
            fill->release();
        }
        return 0;
    }
    int onMessage(unsigned message, unsigned wParam, int lParam, const PointF& point) override {
        messages.push_back({message, wParam, lParam, point});
        // The number after the name sets a message apart from a draw, which logs the name alone.
        if (order_ != nullptr) order_->push_back(name_ + ":" + std::to_string(message));
        return 0;
    }

    std::vector<Rect> dirties;
    std::vector<Message> messages;

private:
    std::string name_;
    std::vector<std::string>* order_;
    Gdiplus::RectF box_;
    std::uint32_t argb_;
};

// A host window whose procedure hands its messages to the canvas, as the
// plug-in's message entry does.
Canvas* windowCanvas = nullptr;
// Only commands reach the canvas, which is how posted repaints come back to it. With no canvas set
// they fall through to the default procedure.
LRESULT forward(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && windowCanvas != nullptr) {
        windowCanvas->onMessage(message, static_cast<unsigned>(wParam), static_cast<int>(lParam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
HWND hostWindow() {
    // A class name can be registered only once per process, so the static initialiser runs this
    // for the first window and later calls reuse the class.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = forward;
        wc.lpszClassName = u"CanvasTestWindow";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    // The size is four times the 176 by 144 drawing space the tests use, so most device values are
    // the drawing values times 4.
    return CreateWindowExW(0, u"CanvasTestWindow", u"", WS_POPUP, 0, 0, 704, 576, nullptr, nullptr, nullptr, nullptr);
}

// Reads a snapshot and leaves the queue as it is, so a test can count the repaints and then still
// let them run.
int postedRepaints() {
    int n = 0;
    for (const MSG& m : plat::win32::testing::queueSnapshot())
        if (m.message == WM_COMMAND && (m.wParam & 0xFFFF) == Canvas::kRepaintCommand) ++n;
    return n;
}

std::unique_ptr<Gdiplus::Bitmap> opaque(int w, int h, std::uint32_t argb) {
    auto b = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(b.get());
    g.Clear(Gdiplus::Color(argb));
    return b;
}

class CanvasTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The canvas was a local of the test body and is gone by now. The pointer must be cleared
        // before pumping, or a repaint still queued would reach a dead object.
        windowCanvas = nullptr;
        plat::win32::testing::pumpUntilIdle();
    }
};

TEST_F(CanvasTest, ConstructionAndConversions) {
    Repaints r;
    Canvas c(&Repaints::callback, &r);
    // The empty rectangle has its left edge at the largest int and a width that wraps the right
    // edge to 0. The smaller left and the larger right of it and a rectangle at or beyond 0 are
    // then simply that rectangle's own.
    EXPECT_EQ(c.dirty().X, 0x7FFFFFFF);
    EXPECT_EQ(c.dirty().Y, 0x7FFFFFFF);
    EXPECT_EQ(static_cast<std::uint32_t>(c.dirty().Width), 0x80000001u);
    EXPECT_EQ(static_cast<std::uint32_t>(c.dirty().Height), 0x80000001u);
    // Right and bottom wrap to 0.
    EXPECT_EQ(static_cast<std::uint32_t>(c.dirty().X) + static_cast<std::uint32_t>(c.dirty().Width), 0u);

    // 0x8000 stands for the full size and results are rounded: 964 * 704 / 32768 is 20.7 and gives
    // 21, while 964 * 176 / 32768 is 5.2 and gives 5.
    struct Case {
        int width, height;
        std::uint16_t v;
        int x, y;
    };
    for (const Case& k : {Case{176, 144, 964, 5, 4}, Case{704, 576, 964, 21, 17}, Case{176, 144, 0x8000, 176, 144},
                          Case{176, 144, 0, 0, 0}}) {
        c.setOutputSize(k.width, k.height);
        EXPECT_EQ(c.normalizedToPixelsX(k.v), k.x) << k.width << " " << k.v;
        EXPECT_EQ(c.normalizedToPixelsY(k.v), k.y) << k.height << " " << k.v;
    }
    c.setOutputSize(176, 144);
    EXPECT_EQ(c.pixelsToNormalizedX(176), 0x8000);
    EXPECT_EQ(c.pixelsToNormalizedX(88), 0x4000);
    EXPECT_EQ(c.pixelsToNormalizedX(1), 186);  // (32768 + 88) / 176
    const Gdiplus::Point n = c.pixelsToNormalized(88.0f, 72.0f);
    EXPECT_EQ(n.X, 0x4000);
    EXPECT_EQ(n.Y, 0x4000);
    EXPECT_EQ(c.pointToNormalized(PointF(1.0f, 1.0f)).X, 186);  // 186.18 + 0.5 truncated
    const PointF p = c.normalizedToPixels(Gdiplus::Point(0x8000, 0x4000));
    EXPECT_EQ(p.X, 176.0f);
    EXPECT_EQ(p.Y, 72.0f);
    // A zero size gives 0 rather than a division by zero.
    c.setOutputSize(0, 0);
    EXPECT_EQ(c.pixelsToNormalizedX(10), 0);
}

TEST_F(CanvasTest, TransformChainOfTheWorldTransform) {
    // device = (drawing + imageRect offset) x (imageRect size / drawing size)
    Repaints r;
    Canvas c(&Repaints::callback, &r);
    c.setOutputSize(176, 144);
    Gdiplus::Bitmap image(704, 576, Gdiplus::PixelFormat32bppARGB);
    const Rect part(10, 20, 352, 288);  // scale 2 both ways
    c.attach(nullptr, &image, &part);
    ASSERT_NE(c.graphics(), nullptr);

    Rect device;
    c.transformRect(device, Rect(0, 0, 176, 144), true);
    EXPECT_TRUE(device.Equals(Rect(20, 40, 352, 288))) << device.X << "," << device.Y << " " << device.Width;
    // The offset is added before scaling: (5 + 10) * 2 = 30 and (6 + 20) * 2 = 52, while the size
    // is only scaled.
    c.transformRect(device, Rect(5, 6, 10, 10), true);
    EXPECT_TRUE(device.Equals(Rect(30, 52, 20, 20)));
    Rect drawing;
    // With false the steps run backwards, dividing first and then taking off the offset: 30 / 2 -
    // 10 = 5.
    c.transformRect(drawing, Rect(30, 52, 20, 20), false);
    EXPECT_TRUE(drawing.Equals(Rect(5, 6, 10, 10)));
    PointF point(101.0f, 61.0f);
    ASSERT_TRUE(c.deviceToImage(point));
    EXPECT_FLOAT_EQ(point.X, 40.5f);
    EXPECT_FLOAT_EQ(point.Y, 10.5f);

    // The same chain without a Graphics (scene-graph mode) gives the same.
    RecordingHost host;
    host.offerAll();
    SGBuilderProxy proxy;
    ASSERT_TRUE(proxy.bind(&host));
    Canvas sg(nullptr, nullptr);
    // The proxy is set before attach; the canvas then makes no Graphics and keeps no background
    // image, yet still takes the scale from the image and its part.
    sg.setProxy(&proxy);
    sg.setOutputSize(176, 144);
    sg.attach(nullptr, &image, &part);
    EXPECT_EQ(sg.graphics(), nullptr);
    EXPECT_EQ(sg.backgroundImage(), nullptr);
    sg.transformRect(device, Rect(5, 6, 10, 10), true);
    EXPECT_TRUE(device.Equals(Rect(30, 52, 20, 20)));
    // deviceToImage without a Graphics: x (size / image) - offset.
    PointF q(100.0f, 60.0f);
    ASSERT_TRUE(sg.deviceToImage(q));
    EXPECT_FLOAT_EQ(q.X, 40.0f);
    EXPECT_FLOAT_EQ(q.Y, 10.0f);
}

TEST_F(CanvasTest, InvalidationsThroughTheWindowPostOneRepaint) {
    HWND window = hostWindow();
    ASSERT_NE(window, nullptr);
    Repaints r;
    Canvas c(&Repaints::callback, &r);
    windowCanvas = &c;
    c.setOutputSize(176, 144);
    auto image = opaque(704, 576, 0xFF00FF00);
    c.attach(window, image.get(), nullptr);
    // With a window the attach only queues its redraw. Pumping here finishes it, so the counts
    // below start clean.
    plat::win32::testing::pumpUntilIdle();  // the attach's full redraw
    ASSERT_EQ(r.rects.size(), 1u);
    EXPECT_TRUE(r.rects[0].Equals(Rect(0, 0, 704, 576)));
    r.rects.clear();
    testsupport::keepDrawing(*image, "canvas", "attached");

    // Fill the image again, then two rectangles, one crossing the right edge.
    {
        Gdiplus::Graphics g(image.get());
        g.Clear(Gdiplus::Color(0xFF00FF00));
    }
    c.invalidateRect(10, 10, 20, 20);
    // The right edge of 200 is cut to the drawing width of 176.
    c.invalidateRect(160, 100, 40, 10);
    EXPECT_EQ(postedRepaints(), 1);
    // The union runs from 10,10 to 176,110, hence 166 by 100. The second call widened it without
    // posting another message.
    EXPECT_TRUE(c.dirty().Equals(Rect(10, 10, 166, 100)));
    plat::win32::testing::pumpUntilIdle();
    ASSERT_EQ(r.rects.size(), 1u);
    // Planes work in drawing units, but the callback gets device pixels, here four times the
    // union.
    EXPECT_TRUE(r.rects[0].Equals(Rect(40, 40, 664, 400)));
    EXPECT_TRUE(Canvas::isEmpty(c.dirty()));
    testsupport::keepDrawing(*image, "canvas", "union_cleared");
    // The union is transparent, the rest untouched.
    EXPECT_EQ(failedProbes(*image, {exact(40, 40, 0), exact(703, 439, 0), exact(39, 40, 0xFF00FF00),
                                    exact(40, 440, 0xFF00FF00), exact(300, 300, 0)}),
              std::vector<std::string>{});

    // A rectangle left of 0 is cut there; one wholly outside has no width.
    c.invalidateRect(-20, 5, 30, 5);
    // The right edge stays at -20 + 30 = 10, so cutting at 0 shortens the width from 30 to 10
    // instead of moving the rectangle.
    EXPECT_TRUE(c.dirty().Equals(Rect(0, 5, 10, 5)));
    plat::win32::testing::pumpUntilIdle();
    c.invalidateRect(-50, 5, 10, 5);
    EXPECT_EQ(c.dirty().Width, 0);
    plat::win32::testing::pumpUntilIdle();

    // An empty dirty rectangle: a repaint request draws nothing, tells nobody.
    r.rects.clear();
    c.onMessage(WM_COMMAND, Canvas::kRepaintCommand, 0);
    EXPECT_TRUE(r.rects.empty());
    DestroyWindow(window);
}

TEST_F(CanvasTest, GdiplusDrawsPlaneZeroThenPlaneOne) {
    std::vector<std::string> order;
    Repaints r;
    Canvas c(&Repaints::callback, &r);
    c.setOutputSize(176, 144);
    ProbePlane overlay("overlay", &order, Gdiplus::RectF(10, 10, 40, 40), 0xFFFF0000);
    ProbePlane editor("editor", &order, Gdiplus::RectF(30, 30, 40, 40), 0xFF0000FF);
    // Setting a plane sends it a message at once, but there is no image yet, so the order list
    // holds no draws.
    c.setPlane(0, &overlay);
    c.setPlane(1, &editor);
    EXPECT_EQ(order, (std::vector<std::string>{"overlay:268435458", "editor:268435458"}));
    order.clear();
    Gdiplus::Bitmap image(704, 576, Gdiplus::PixelFormat32bppARGB);
    c.attach(nullptr, &image, nullptr);  // no window: drawn at once
    // The attach message goes to plane 1 first, while drawing starts with plane 0; the two orders
    // are independent.
    EXPECT_EQ(order, (std::vector<std::string>{"editor:268435460", "overlay:268435460", "overlay", "editor"}));
    // In device pixels the first box covers 40 to 200 and the second 120 to 280, so the probe at
    // 180 lies in both and shows which one is on top.
    testsupport::keepDrawing(image, "canvas", "planes_gdiplus");
    // Plane 1 lies on top where they overlap.
    EXPECT_EQ(failedProbes(image, {exact(80, 80, 0xFFFF0000), exact(180, 180, 0xFF0000FF),
                                   exact(260, 260, 0xFF0000FF), exact(400, 400, 0)}),
              std::vector<std::string>{});
    ASSERT_EQ(r.rects.size(), 1u);
    EXPECT_TRUE(r.rects[0].Equals(Rect(0, 0, 704, 576)));

    // Display flags: plane 0 then plane 1, the flags as lParam.
    order.clear();
    c.setDisplayFlags(0x1234);
    EXPECT_EQ(order, (std::vector<std::string>{"overlay:268435459", "editor:268435459"}));
    EXPECT_EQ(overlay.messages.back().lParam, 0x1234);

    // Without a window later invalidations still draw (the dirty rectangle
    // was emptied by the full redraw).
    order.clear();
    r.rects.clear();
    c.invalidateAll();
    EXPECT_EQ(order, (std::vector<std::string>{"overlay", "editor"}));
    c.invalidateRect(1, 2, 3, 4);
    EXPECT_EQ(r.rects.size(), 2u);
    ASSERT_FALSE(overlay.dirties.empty());
    // The plane receives the dirty rectangle in drawing units, exactly as it was passed to
    // invalidateRect.
    EXPECT_TRUE(overlay.dirties.back().Equals(Rect(1, 2, 3, 4)));

    // setOutputSize with the same size changes nothing.
    c.setOutputSize(176, 144);
    EXPECT_EQ(c.width(), 176);
}

// The image starts opaque and ends transparent, so clearing and the callback do not depend on a
// plane being set.
TEST_F(CanvasTest, NoPlanesStillClearAndNotify) {
    Repaints r;
    Canvas c(&Repaints::callback, &r);
    c.setOutputSize(176, 144);
    auto image = opaque(176, 144, 0xFF123456);
    c.attach(nullptr, image.get(), nullptr);
    EXPECT_EQ(r.rects.size(), 1u);
    EXPECT_EQ(failedProbes(*image, {exact(0, 0, 0), exact(175, 143, 0)}), std::vector<std::string>{});
}

TEST_F(CanvasTest, MouseMessagesReachBothPlanesInDrawingCoordinates) {
    Canvas c(nullptr, nullptr);
    c.setOutputSize(176, 144);
    Gdiplus::Bitmap image(704, 576, Gdiplus::PixelFormat32bppARGB);
    std::vector<std::string> order;
    ProbePlane a("a", &order, Gdiplus::RectF(), 0), b("b", &order, Gdiplus::RectF(), 0);
    c.setPlane(0, &a);
    c.setPlane(1, &b);
    c.attach(nullptr, &image, nullptr);
    order.clear();
    // The position is packed with y in the high word and x in the low one: 400 / 4 = 100 and 200 /
    // 4 = 50 reach the planes, plane 1 first.
    c.onMessage(WM_MOUSEMOVE, 0x10000, (200 << 16) | 400);
    EXPECT_EQ(order, (std::vector<std::string>{"b:512", "a:512"}));
    EXPECT_FLOAT_EQ(a.messages.back().point.X, 100.0f);
    EXPECT_FLOAT_EQ(a.messages.back().point.Y, 50.0f);
    EXPECT_EQ(a.messages.back().wParam, 0u);  // the low 16 bits only
    // Left of the window: x 0; the high word is signed.
    c.onMessage(WM_LBUTTONDOWN, 0, static_cast<int>(0xFFF8FFF0u));
    // The low word is -16 as a signed number and is raised to 0, while the high word stays -8.
    // mousePoint keeps window pixels, since the scale of 4 would have made it -2.
    EXPECT_FLOAT_EQ(c.mousePoint().X, 0.0f);
    EXPECT_FLOAT_EQ(c.mousePoint().Y, -8.0f);
    c.onMessage(WM_RBUTTONDOWN, 0, (40 << 16) | 80);
    // menuPoint, in contrast, is in drawing units: 80 / 4 = 20.
    EXPECT_FLOAT_EQ(c.menuPoint().X, 20.0f);
    EXPECT_FLOAT_EQ(c.menuPoint().Y, 10.0f);
    // Frame ticks and other messages pass with the last mouse point.
    c.onMessage(Canvas::kFrameTick, 3, 4);
    EXPECT_EQ(b.messages.back().message, Canvas::kFrameTick);
    EXPECT_FLOAT_EQ(b.messages.back().point.X, 20.0f);
}

TEST_F(CanvasTest, BuilderDrawsPlaneOneThenPlaneZero) {
    RecordingHost host;
    host.offerAll();
    SGBuilderProxy proxy;
    ASSERT_TRUE(proxy.bind(&host));
    Repaints r;
    Canvas c(&Repaints::callback, &r);
    c.setProxy(&proxy);
    std::vector<std::string> order;
    ProbePlane overlay("overlay", &order, Gdiplus::RectF(10, 10, 40, 40), 0xFFFF0000);
    ProbePlane editor("editor", &order, Gdiplus::RectF(30, 30, 40, 40), 0xFF0000FF);

    // Without an output size the scene is built but not handed over.
    c.setPlane(0, &overlay);
    EXPECT_EQ(r.rects.size(), 1u);  // the whole space, in drawing units
    c.redraw(true);
    // Operation 2 ends a complete redraw, as checked further down; here it is absent although the
    // scene was built.
    EXPECT_TRUE(host.callsOf(2).empty());
    EXPECT_TRUE(host.balanced());

    host.clear();
    c.setOutputSize(176, 144);
    EXPECT_EQ(host.ops(), std::vector<int>{36});
    EXPECT_EQ(host.outputWidth(), 176.0f);
    c.setOutputSize(176, 144);
    EXPECT_EQ(host.ops(), std::vector<int>{36});  // the same size calls nothing

    c.setPlane(1, &editor);
    order.clear();
    host.clear();
    // The setPlane call above already dirtied the space and reported it. Clearing the list after
    // it shows that the next two invalidations stay silent.
    r.rects.clear();
    // Any invalidation dirties the whole space; the host hears of it once.
    c.invalidateRect(5, 5, 1, 1);
    c.invalidateRect(50, 50, 1, 1);
    EXPECT_TRUE(c.dirty().Equals(Rect(0, 0, 176, 144)));
    EXPECT_TRUE(r.rects.empty());  // told when the space became dirty, not again
    // Reports the dirty space again on request, in drawing units, since there is no image to scale
    // to.
    c.notifyRepaint();
    ASSERT_EQ(r.rects.size(), 1u);
    EXPECT_TRUE(r.rects[0].Equals(Rect(0, 0, 176, 144)));
    c.redraw(true);
    EXPECT_EQ(order, (std::vector<std::string>{"editor", "overlay"}));
    // Only the first and the last two operations are fixed; those between depend on what the
    // planes draw.
    const std::vector<int> ops = host.ops();
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(ops.front(), 3);
    EXPECT_EQ(ops[ops.size() - 2], 5);
    EXPECT_EQ(ops.back(), 2);
    EXPECT_TRUE(host.balanced());
    EXPECT_TRUE(host.errors().empty());
    EXPECT_TRUE(Canvas::isEmpty(c.dirty()));
    // Drawn after, plane 0 lies on top here.
    auto picture = sgtest::renderScene(host, 0, 704, 576);
    testsupport::keepDrawing(*picture, "canvas", "planes_builder");
    // The first point lies in both boxes and is red here, where the image mode shows blue.
    EXPECT_EQ(failedProbes(*picture, {exact(180, 180, 0xFFFF0000), exact(260, 260, 0xFF0000FF)}),
              std::vector<std::string>{});
}

TEST_F(CanvasTest, BothWaysDrawTheSamePicture) {
    // The same planes drawn into the host's image and as the host's scene.
    ProbePlane overlay("overlay", nullptr, Gdiplus::RectF(10, 20, 30, 15), 0xFFFF8000);
    // The boxes do not overlap, which matters because the two modes stack the planes the other way
    // round; an overlap would rightly differ.
    ProbePlane editor("editor", nullptr, Gdiplus::RectF(100, 60, 50, 40), 0xFF2080FF);
    Canvas gdi(nullptr, nullptr);
    gdi.setOutputSize(176, 144);
    gdi.setPlane(0, &overlay);
    gdi.setPlane(1, &editor);
    Gdiplus::Bitmap image(704, 576, Gdiplus::PixelFormat32bppARGB);
    // There is no window, so this draws at once and the image is complete before the planes move
    // to the second canvas.
    gdi.attach(nullptr, &image, nullptr);

    RecordingHost host;
    host.offerAll();
    SGBuilderProxy proxy;
    ASSERT_TRUE(proxy.bind(&host));
    Canvas sg(nullptr, nullptr);
    sg.setProxy(&proxy);
    sg.setOutputSize(176, 144);
    sg.setPlane(0, &overlay);
    sg.setPlane(1, &editor);
    sg.redraw(true);
    auto scene = sgtest::renderScene(host, 0, 704, 576);
    testsupport::keepDrawing(image, "canvas", "both_gdiplus");
    testsupport::keepDrawing(*scene, "canvas", "both_builder");
    // The boxes cover 40 to 160 by 80 to 140 and 400 to 600 by 240 to 400 in device pixels. The
    // probes sit just inside or outside the corners and avoid the edge itself, where two renderers
    // may round differently.
    const std::vector<std::pair<int, int>> probes = {{41, 81}, {158, 138}, {100, 100}, {401, 241},
                                                     {598, 398}, {300, 300}, {39, 79},  {602, 402}};
    for (auto [x, y] : probes)
        EXPECT_EQ(plat::gdi::testing::pixelAt(image, x, y), plat::gdi::testing::pixelAt(*scene, x, y)) << x << "," << y;
    EXPECT_EQ(failedProbes(image, {exact(41, 81, 0xFFFF8000), exact(401, 241, 0xFF2080FF), exact(300, 300, 0)}),
              std::vector<std::string>{});
}

// Counts its levels, so a test sees whether the menu ran with it free.
class CountingMutex final : public lock::MutexI {
public:
    // Nothing is really locked; a depth of 0 means that another thread could have entered.
    void lock() override { ++depth; }
    void unlock() override { --depth; }
    int depth = 0;
};

TEST_F(CanvasTest, MenusRunWithTheMutexFreeAndSurviveTheirPlane) {
    HWND window = hostWindow();
    Canvas c(nullptr, nullptr);
    c.setOutputSize(176, 144);
    Gdiplus::Bitmap image(176, 144, Gdiplus::PixelFormat32bppARGB);
    c.attach(window, &image, nullptr);
    CountingMutex mutex;
    c.setMutex(&mutex);
    c.lockMutex();
    // Locked twice on purpose: letting go of one level only would leave the mutex held while the
    // menu runs.
    c.lockMutex();
    auto plane = std::make_unique<ProbePlane>("p", nullptr, Gdiplus::RectF(), 0);
    c.setPlane(0, plane.get());
    SetCursorPos(120, 90);

    plat::win32::MenuRequest seen{};
    // Starts at a value the mutex cannot have here, so a responder that is never called fails the
    // check for 0.
    int depthDuringMenu = -1;
    {
        plat::win32::testing::ScopedMenuResponder responder([&](const plat::win32::MenuRequest& request) {
            seen = request;
            depthDuringMenu = mutex.depth;
            return 0u;
        });
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenuW(MF_STRING, 33052, u"Show Object Id");
        EXPECT_TRUE(plane->showMenu(menu));
        // showMenu takes the popup over, so the caller's object holds no handle afterwards.
        EXPECT_EQ(menu.GetSafeHmenu(), nullptr);
    }
    EXPECT_EQ(depthDuringMenu, 0);  // every level released
    // Both levels are taken again before showMenu returns, so the caller's own unlocks still
    // match.
    EXPECT_EQ(mutex.depth, 2);
    EXPECT_EQ(seen.flags, static_cast<UINT>(TPM_RIGHTBUTTON | TPM_CENTERALIGN));
    EXPECT_EQ(seen.x, 120);
    EXPECT_EQ(seen.y, 90);
    EXPECT_EQ(seen.owner, window);

    // The instance goes while the menu is open: the caller hears of it and
    // nothing of it is touched again.
    {
        plat::win32::testing::ScopedMenuResponder responder([&](const plat::win32::MenuRequest&) {
            // The canvas lets go of the plane before it is destroyed, so it never holds a dangling
            // pointer.
            c.setPlane(0, nullptr);
            plane.reset();
            return 0u;
        });
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenuW(MF_STRING, 1, u"x");
        // The unique_ptr is emptied while showMenu runs, so the call goes through a plain pointer
        // that must not be used afterwards.
        ProbePlane* raw = plane.get();
        EXPECT_FALSE(raw->showMenu(menu));
    }
    // The two levels released for the menu are not taken back once the plane is gone, so a caller
    // that gets false no longer holds the mutex.
    EXPECT_EQ(mutex.depth, 0);
    DestroyWindow(window);
}

}  // namespace
