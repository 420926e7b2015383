/*
 * Puts the verify editor's surroundings together in the constructor and takes them apart in
 * reverse in the destructor: process-wide log and style first, then the record, the host window,
 * the canvas and the model's planes. Messages reach the canvas either through the window procedure
 * or straight from `send`, and the canvas draws into `overlay_`, which `shown` lays over the
 * background picture. The log configuration and the style are shared by the whole process, so they
 * are put back for the next test.
 */
#include "support/verify_scene.h"

#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "platform/win32/ui.h"
#include "support/ship_configuration.h"

namespace verifytest {

namespace {

constexpr const char16_t* kViewClass = u"GunwaleVerifyView";

// The canvas pointer sits in the window's user data. It is null while CreateWindowExW sends its
// first messages and again during destruction, and those messages then get the default handling
// alone.
LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* canvas = reinterpret_cast<Canvas*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (canvas != nullptr && message != WM_PAINT)
        canvas->onMessage(message, static_cast<unsigned>(wParam), static_cast<int>(lParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

Scene::Scene(bool calibrated)
    : canvas(&Scene::onRepaint, this),
      savedLog_(qxLogConfig()),
      overlay_(kWidth, kHeight, Gdiplus::PixelFormat32bppARGB) {
    // `savedLog_` took its copy in the initialiser list, before this call changes the shared
    // configuration; the destructor writes it back.
    setQXLogOutput(&log_, 0x16);
    styleTesting::resetStyle();
    (void)Style::load(GUNWALE_SOURCE_DIR "/data");
    Style::updateResources();

    ConfigData& r = model.record();
    model.setAlgorithm(MainMenuMOB::kMobAlgorithm);
    r.format.width = kWidth;
    r.format.height = kHeight;
    r.frameResolution = {kWidth, kHeight};
    // The ship takes the right part of the picture down to the water line.
    testsupport::placeShip(r.tag89);
    testsupport::calibrate(r);
    // Clears the whole presence byte, whereas `uncalibrate` clears its top bit alone.
    if (!calibrated) r.tagFF10.presence = 0;
    r.tag76.flag3 = true;
    r.tag76.value0 = 1200, r.tag76.value1 = 980;
    r.setOption(76, true);

    // A window class name can be registered once per process, and a second try fails; the static
    // keeps it to the first scene.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &procedure;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kViewClass;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    window_ = CreateWindowExW(0, kViewClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&canvas));
    const Gdiplus::Rect rect(0, 0, kWidth, kHeight);
    canvas.setOutputSize(kWidth, kHeight);
    canvas.attach(window_, &overlay_, &rect);
    canvas.setDisplayFlags(GraphicEditorBase::kItemsDisplay | GraphicEditorBase::kMaskDisplay);
    editor.setOwner(&side);
    canvas.setPlane(1, &editor);
    editor.updateShipArea(r.tag89);
    model.canvas = &canvas;
    model.planes[0] = &editor;
    model.planes[4] = &verify;
}

Scene::~Scene() {
    // The canvas and the model let go of the planes and of the window before these are destroyed.
    canvas.setPlane(1, nullptr);
    model.planes[0] = model.planes[4] = nullptr;
    model.canvas = nullptr;
    canvas.attach(nullptr, nullptr, nullptr);
    if (window_ != nullptr) {
        // Cleared first, so that the messages DestroyWindow sends no longer reach the canvas.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    qxLogConfig() = savedLog_;
    styleTesting::resetStyle();
}

void Scene::uncalibrate() { model.record().tagFF10.presence &= static_cast<std::uint8_t>(~0x80u); }

void Scene::redraw() {
    canvas.invalidateRectGdiplus(0, 0, kWidth, kHeight);
    canvas.redraw(true);
}

void Scene::send(unsigned message, unsigned wParam, float x, float y) {
    // Packs the point as mouse messages do, x in the low word and y in the high one, fractions
    // dropped: (150, 450) gives 0x01C20096. Both must lie in 0 to 65535.
    const int lParam = static_cast<int>(static_cast<unsigned>(x) | (static_cast<unsigned>(y) << 16));
    canvas.onMessage(message, wParam, lParam);
}

std::unique_ptr<Gdiplus::Bitmap> Scene::shown() const {
    auto out = std::make_unique<Gdiplus::Bitmap>(kWidth, kHeight, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(out.get());
    const std::u16string path = u"" GUNWALE_SOURCE_DIR "/data/samples/mob-scene-background.png";
    std::unique_ptr<Gdiplus::Bitmap> background(Gdiplus::Bitmap::FromFile(reinterpret_cast<const WCHAR*>(path.c_str())));
    // Without a readable background the result holds the overlay alone.
    if (background != nullptr && background->GetLastStatus() == Gdiplus::Ok) g.DrawImage(background.get(), 0, 0);
    g.DrawImage(const_cast<Gdiplus::Bitmap*>(&overlay_), 0, 0);
    return out;
}

void Scene::onRepaint(void*, const Gdiplus::Rect*) {}

}  // namespace verifytest
