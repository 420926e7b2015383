/*
 * Opens the calibration editor in a popup window, plays an input script into it and prints the
 * camera the editor fits. runCalibHost checks the arguments, builds the global objects and calls
 * run, which creates a CalibView and lets the script driver act on its window. The window
 * procedure keeps a few messages and passes the others to the canvas, whose overlay bitmap paint()
 * lays over the background. Key failures are kept in the view and read once the script has ended.
 * The global objects must outlive the view.
 */
#include "host_calib.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/calib3d/editor/calibration_editor.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "gunwale_ui/global_objects.h"
#include "host_driver.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win32/ui.h"

namespace {

// The sample scene's picture.
constexpr int kWidth = 704;
constexpr int kHeight = 576;
// The scene's picture beside the input script; a plain sea-grey stands in
// when there is none of the scene's size.
constexpr const char* kBackgroundFile = "mob-scene-background.png";
constexpr std::uint8_t kBackground[3] = {96, 118, 134};
// Grid, horizon and the calibration elements.
constexpr std::uint32_t kFittedKinds = 0x9F;
constexpr const char16_t* kWindowClass = u"GunwaleCalibView";

// The editor's canvas hosted in a window: the window hands its messages on
// to the canvas, paints the background with the canvas's drawing over it,
// and takes a few keys of its own: l, v and a pick the tool for a line on
// the ground, a vertical line and an angle on the ground (drawn by clicks),
// digits and '.' then enter give the selected element its size, f fits.
class CalibView {
public:
    // When no window can be made this returns early with window_ null and the canvas unattached,
    // so a caller has to check window() before using the view.
    explicit CalibView(const std::string& picture)
        : background_(kWidth, kHeight, Gdiplus::PixelFormat32bppARGB),
          overlay_(kWidth, kHeight, Gdiplus::PixelFormat32bppARGB),
          canvas_(&CalibView::onRepaint, this),
          editor_(&config_) {
        {
            Gdiplus::Graphics g(&background_);
            Gdiplus::SolidBrush brush(Gdiplus::Color(255, kBackground[0], kBackground[1], kBackground[2]));
            g.FillRectangle(&brush, Gdiplus::Rect(0, 0, kWidth, kHeight));
            const std::u16string wide = plat::utf8ToUtf16(picture);
            std::unique_ptr<Gdiplus::Bitmap> scene(
                picture.empty() ? nullptr : Gdiplus::Bitmap::FromFile(reinterpret_cast<const WCHAR*>(wide.c_str())));
            // FromFile can hand back an object even for a file it could not load, so the status is
            // checked as well as the pointer. A picture of another size, say 352 x 288, is left
            // out, because script coordinates count in pixels of 704 x 576.
            if (scene != nullptr && scene->GetLastStatus() == Gdiplus::Ok &&
                static_cast<int>(scene->GetWidth()) == kWidth && static_cast<int>(scene->GetHeight()) == kHeight) {
                g.DrawImage(scene.get(), 0, 0);
            }
        }
        // A class name can be registered once per process, so a static does it for the first view.
        // If it fails, CreateWindowExW returns null. No background brush is set, so paint() has to
        // cover the whole client area.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = &CalibView::procedure;
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.lpszClassName = kWindowClass;
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
        // A popup without a frame has a client area as large as the window, so client and picture
        // coordinates are the same.
        window_ = CreateWindowExW(0, kWindowClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                  nullptr, nullptr);
        if (window_ == nullptr) return;
        // Until this pointer is stored, procedure() finds null and leaves the messages of window
        // creation to DefWindowProcW.
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetFocus(window_);
        const Gdiplus::Rect rect(0, 0, kWidth, kHeight);
        canvas_.setOutputSize(kWidth, kHeight);
        canvas_.attach(window_, &overlay_, &rect);
        canvas_.setPlane(1, &editor_);
        canvas_.invalidateAll();
        canvas_.redraw(true);
    }
    // The canvas lets go of the editor and the window before either is destroyed. Clearing the
    // user data keeps the messages that DestroyWindow sends away from a view that is being torn
    // down.
    ~CalibView() {
        canvas_.setPlane(1, nullptr);
        canvas_.attach(nullptr, nullptr, nullptr);
        if (window_ != nullptr) {
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            DestroyWindow(window_);
        }
    }
    CalibView(const CalibView&) = delete;
    CalibView& operator=(const CalibView&) = delete;

    HWND window() const { return window_; }
    const Gdiplus::Image* picture() const { return &overlay_; }
    SimpleCalibEditor& editor() { return editor_; }
    // One line on stderr for a size the selected element refused.
    const std::string& error() const { return error_; }
    bool fitted() const { return fits_ > 0; }

    // Fits the camera and prints it; false when there is too little to fit.
    bool fit() {
        double residual = -1, improvement = 0;
        if (!editor_.fitWithRestarts(residual, improvement)) return false;
        ++fits_;
        const SimpleCalibEditor::CameraValues c = editor_.camera();
        std::printf("camera: height %.3f m, tilt %.3f deg, roll %.3f deg, focal length %.2f px, aspect %.4f\n",
                    c.height, c.tilt, c.roll, c.focal, c.aspect);
        std::printf("residual: %.4f px over %u calibration elements\n", residual, editor_.calibrationCount());
        std::fflush(stdout);
        // The fitted camera shows its ground grid and horizon.
        editor_.setVisibleKinds(kFittedKinds);
        canvas_.invalidateAll();
        canvas_.redraw(true);
        return true;
    }

private:
    static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* view = reinterpret_cast<CalibView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (view == nullptr) return DefWindowProcW(window, message, wParam, lParam);
        switch (message) {
        case WM_PAINT:
            view->paint();
            return 0;
        case WM_CHAR:
            view->character(static_cast<char16_t>(wParam));
            return 0;
        case WM_KEYDOWN:
            if (wParam != VK_RETURN) break;
            view->applySize();
            return 0;
        default:
            break;
        }
        // Whatever was not consumed above goes to the canvas and then to DefWindowProcW as well.
        // Mouse messages hold X and Y in the low 32 bits of lParam, so the narrowing to int keeps
        // them.
        view->canvas_.onMessage(message, static_cast<unsigned>(wParam), static_cast<int>(lParam));
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // Only marks the area; the drawing follows with WM_PAINT. RECT wants right and bottom edges,
    // so X 10 and Width 20 become 10 and 30.
    static void onRepaint(void* user, const Gdiplus::Rect* rect) {
        auto* view = static_cast<CalibView*>(user);
        if (view->window_ == nullptr || rect == nullptr) return;
        const RECT area{rect->X, rect->Y, rect->X + rect->Width, rect->Y + rect->Height};
        InvalidateRect(view->window_, &area, FALSE);
    }

    void character(char16_t c) {
        if ((c >= u'0' && c <= u'9') || c == u'.') {
            // Characters collect unchecked until Enter: 1, 2, '.', 5 give "12.5". Tool keys in
            // between leave the text as it is.
            size_ += static_cast<char>(c);
            return;
        }
        switch (c) {
        case u'l': editor_.setTool(SimpleCalibEditor::kLineOnGround, true); break;
        case u'v': editor_.setTool(SimpleCalibEditor::kVerticalLine, true); break;
        case u'a': editor_.setTool(SimpleCalibEditor::kAngleOnGround, true); break;
        case u'f':
            if (!fit() && error_.empty()) error_ = "the fit found no camera: too few calibration elements";
            break;
        default: break;
        }
    }

    void applySize() {
        if (size_.empty()) return;
        char* end = nullptr;
        const float value = std::strtof(size_.c_str(), &end);
        // The number must use up the whole text before the editor is asked: for "1.2.3" strtof
        // stops at the second '.', end points at ".3" and setSelectedValue is not called.
        const bool taken = end != nullptr && *end == '\0' && editor_.setSelectedValue(value);
        if (!taken && error_.empty()) error_ = "no selected element takes the size " + size_;
        // Cleared after a refusal too, so the next number starts from nothing; the message above
        // needs the text first.
        size_.clear();
        canvas_.invalidateAll();
        canvas_.redraw(true);
    }

    void paint() {
        PAINTSTRUCT ps;
        // BeginPaint clears the update region, without which WM_PAINT would keep coming, so the
        // pair runs even when nothing can be drawn.
        HDC dc = BeginPaint(window_, &ps);
        Gdiplus::Bitmap shown(kWidth, kHeight, Gdiplus::PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&shown);
            g.DrawImage(&background_, 0, 0);
            g.DrawImage(&overlay_, 0, 0);
        }
        HBITMAP bitmap = nullptr;
        if (dc != nullptr && shown.GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &bitmap) == Gdiplus::Ok) {
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, bitmap);
            BitBlt(dc, 0, 0, kWidth, kHeight, source, 0, 0, SRCCOPY);
            // A bitmap must leave the DC before it can be deleted. GetHBITMAP made it for the
            // caller, so it is released here after the copy.
            SelectObject(source, old);
            DeleteDC(source);
            DeleteObject(bitmap);
        }
        EndPaint(window_, &ps);
    }

    // The order of the members matters: editor_ is built on config_, and canvas_ draws into
    // overlay_. Destruction runs backwards, so the editor goes before the canvas and the bitmaps
    // go last.
    Gdiplus::Bitmap background_;
    Gdiplus::Bitmap overlay_;
    ConfigDataBase config_;
    Canvas canvas_;
    SimpleCalibEditor editor_;
    HWND window_ = nullptr;
    std::string size_;
    std::string error_;
    int fits_ = 0;
};

// Accepts driver options and a single --calib in whatever order, and requires an input script. The
// scan starts at index 0, so argv must begin with the first option, not with a program name.
bool parse(int argc, char** argv, HostDriverArguments& a) {
    bool calib = false;
    for (int i = 0; i < argc; ++i) {
        if (const int taken = takeHostDriverOption(argc, argv, i, a); taken != 0) {
            if (taken < 0) return false;
        } else if (std::strcmp(argv[i], "--calib") == 0 && !calib) {
            calib = true;
        } else {
            return false;
        }
    }
    return calib && !a.files.input.empty();
}

int run(const HostDriverArguments& a) {
    if (!Style::initialized()) Style::setBackgroundColor(0xFFFFFF);
    // With an error_code the test gives false for a path it can't query instead of throwing; the
    // empty name then selects the plain colour.
    std::error_code missing;
    const std::filesystem::path beside = std::filesystem::path(a.files.input).parent_path() / kBackgroundFile;
    CalibView view(std::filesystem::is_regular_file(beside, missing) ? beside.string() : std::string());
    if (view.window() == nullptr) {
        std::fprintf(stderr, "gunwale host: cannot open the calibration window\n");
        return 1;
    }
    pluginhost::Driver::Windows windows;
    windows.view = view.window();
    windows.image = view.picture();
    std::string error;
    if (!pluginhost::driveFromFiles(a.files, windows, stdout, &error)) {
        std::fprintf(stderr, "gunwale host: %s\n", error.c_str());
        return 1;
    }
    // Key failures don't stop the script, they surface here. A later fit that succeeds doesn't
    // clear them, and the exit code stays 1.
    if (!view.error().empty()) {
        std::fprintf(stderr, "gunwale host: %s\n", view.error().c_str());
        return 1;
    }
    // A script that ran no fit of its own ends with one.
    if (!view.fitted() && !view.fit()) {
        std::fprintf(stderr, "gunwale host: the fit found no camera: too few calibration elements\n");
        return 1;
    }
    return 0;
}

}  // namespace

// Looks for the flag alone; parse() checks the rest, so a faulty command line with --calib still
// gets this host's usage and code 2.
bool wantsCalibHost(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--calib") == 0) return true;
    }
    return false;
}

void calibHostUsage(std::FILE* out) {
    std::fprintf(out,
                 "  --calib       the 3D calibration editor over the sample scene's picture (704 x 576) in a\n"
                 "                window of its own, driven by --input (X Y in picture pixels); keys: l, v, a\n"
                 "                draw a line on the ground, a vertical line, an angle on the ground by\n"
                 "                clicks, digits then enter give the selected element its size, f fits;\n"
                 "                the fitted camera (height, tilt, roll, focal length) and its residual are\n"
                 "                printed, after a fit of its own when the script ran none\n");
}

int runCalibHost(int argc, char** argv) {
    HostDriverArguments a;
    if (!parse(argc, argv, a)) {
        std::fprintf(stderr, "usage: gunwale host --calib --input SCRIPT [--screenshot DIR] [--answers FILE]\n");
        calibHostUsage(stderr);
        return 2;
    }
    if (!buildGlobalObjects()) {
        std::fprintf(stderr, "gunwale host: cannot build the program's global objects\n");
        destroyGlobalObjects();
        return 1;
    }
    // run() returns with its view already destroyed, so window, canvas and editor are gone before
    // the global objects.
    const int code = run(a);
    destroyGlobalObjects();
    return code;
}
