/*
 * Plays a script of mouse, keyboard and timer steps against a window, answers the dialogs that
 * open, and saves PNG pictures. The files are read and checked first, then each step is injected
 * as input and the message queue drained before the next one. Boxes, menus and file choosers that
 * open meanwhile call back into the responders, which take the next answer from the queue of their
 * kind and log it. An answer must therefore be queued before the step that opens its dialog. A
 * picture that cannot be written ends the run.
 */
#include "support/host/driver.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/gdiplus/image/image_testing.h"
#include "platform/win32/base/message_box_testing.h"
#include "platform/win32/file_dialog/file_dialog_testing.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/menu_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "platform/win32/win32.h"

namespace pluginhost {

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::Screen;

constexpr WPARAM kTickCommand = 0x8011;

std::string quoted(const std::u16string& text) { return "\"" + plat::utf16ToUtf8(text) + "\""; }

// The screen's pixels of a window's rectangle: the window with whatever
// lies over it.
plat::gdi::SurfaceRef screenArea(cairo_surface_t* screen, HWND window) {
    RECT r{};
    // An empty surface stands for no picture, which the screenshot code skips without an error.
    if (screen == nullptr || !GetWindowRect(window, &r)) return {};
    // The size is at least 1 x 1, even for a window with an empty rectangle.
    plat::gdi::SurfaceRef out = plat::gdi::createSurface(std::max(1, static_cast<int>(r.right - r.left)),
                                                         std::max(1, static_cast<int>(r.bottom - r.top)), false);
    if (!out) return out;
    cairo_t* cr = cairo_create(out.get());
    // The grey stays visible where the window reaches beyond the screen.
    cairo_set_source_rgb(cr, 0x40 / 255.0, 0x40 / 255.0, 0x40 / 255.0);
    cairo_paint(cr);
    // Shifts the screen so that the window's corner lands at the origin: for a window at (100, 50)
    // the screen is drawn from (-100, -50).
    cairo_set_source_surface(cr, screen, -r.left, -r.top);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out.get());
    return out;
}

}  // namespace

// Keeps the three scoped responders installed for as long as the driver holds them. The callbacks
// refer to the driver itself, so it must stay at the same address while they are in place.
struct Driver::Responders {
    explicit Responders(Driver& driver)
        : box([&driver](const plat::win32::MessageBoxRequest& request) {
              // With the queue empty the default for the box type is returned, and the note says
              // that no answer was left, so a transcript shows which boxes the script did not
              // foresee.
              int answer = plat::win32::defaultMessageBoxAnswer(request.type);
              std::string suffix = " (no answer left)";
              if (!driver.boxes_.empty()) {
                  answer = driver.boxes_.front().value;
                  driver.boxes_.pop_front();
                  suffix.clear();
              }
              driver.note("box " + quoted(request.caption) + " " + quoted(request.text) + ": " +
                          std::string(boxAnswerName(answer)) + suffix);
              return answer;
          }),
          menu([&driver](const plat::win32::MenuRequest& request) -> plat::win32::MenuChoice {
              if (driver.menus_.empty()) {
                  driver.note("menu: dismissed (no answer left)");
                  return plat::win32::MenuChoice::dismiss();
              }
              const ScriptStep step = driver.menus_.front();
              driver.menus_.pop_front();
              // The step's number is taken as the command id, unless it has a text: then the item
              // is looked up by that text in the menu now open.
              plat::win32::MenuChoice choice(static_cast<UINT>(step.value));
              if (!step.text.empty())
                  choice = plat::win32::testing::chooseByText(plat::utf8ToUtf16(step.text))(request);
              driver.note(!choice.chosen ? std::string("menu: dismissed") : "menu: " + std::to_string(choice.id));
              return choice;
          }),
          file([&driver](const plat::win32::FileRequest& request) -> std::optional<std::string> {
              std::string suffix = " (no answer left)";
              std::optional<std::string> path;
              if (!driver.files_.empty()) {
                  // An empty text leaves the path unset, which cancels the chooser; the answer is
                  // used up all the same.
                  if (!driver.files_.front().text.empty()) path = driver.files_.front().text;
                  driver.files_.pop_front();
                  suffix.clear();
              }
              driver.note("file " + quoted(request.title) + ": " + (path ? *path : std::string("cancelled")) + suffix);
              return path;
          }) {}

    plat::win32::testing::ScopedMessageBoxResponder box;
    plat::win32::testing::ScopedMenuResponder menu;
    plat::win32::testing::ScopedFileChooser file;
};

Driver::Driver(Windows windows, Options options)
    : windows_(std::move(windows)), options_(std::move(options)), responders_(std::make_unique<Responders>(*this)) {}

// Defined here because Responders must be a complete type where it is deleted.
Driver::~Driver() = default;

void Driver::note(std::string line) {
    // Printed before the line is moved into the transcript, as its text is gone from the parameter
    // afterwards.
    if (options_.transcript != nullptr) std::fprintf(options_.transcript, "%s\n", line.c_str());
    transcript_.push_back(std::move(line));
}

// Order counts within a kind alone: box, menu, box fills the box queue with two answers and the
// menu queue with one. Steps of other kinds are ignored.
void Driver::queueAnswers(const std::vector<ScriptStep>& answers) {
    for (const ScriptStep& step : answers) {
        if (step.kind == ScriptStep::Kind::box) boxes_.push_back(step);
        if (step.kind == ScriptStep::Kind::menu) menus_.push_back(step);
        if (step.kind == ScriptStep::Kind::file) files_.push_back(step);
    }
}

// The answers left come grouped as boxes, menus and files, not in script order.
std::vector<ScriptStep> Driver::unusedAnswers() const {
    std::vector<ScriptStep> left(boxes_.begin(), boxes_.end());
    left.insert(left.end(), menus_.begin(), menus_.end());
    left.insert(left.end(), files_.begin(), files_.end());
    return left;
}

HWND Driver::popup() const {
    // A finder supplied by the caller replaces the search below.
    if (windows_.popup) return windows_.popup();
    // The view's own top-level window is not a popup, so it is passed over; without a view there
    // is none to exclude.
    const HWND own = windows_.view != nullptr ? GetAncestor(windows_.view, GA_ROOT) : nullptr;
    // Tool windows (an open drop-down list, a tip) lie over the popup.
    for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        // The walk goes down the Z order, so the first window that passes is the topmost one.
        if (w != own && IsWindowVisible(w) && !(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) return w;
    }
    return nullptr;
}

void Driver::perform(const ScriptStep& step) {
    using Kind = ScriptStep::Kind;
    POINT at{step.x, step.y};
    // Script points are relative to the view's client area; without a view they are used as screen
    // points.
    if (windows_.view != nullptr) ClientToScreen(windows_.view, &at);
    const Input::Button button = step.right ? Input::Button::right : Input::Button::left;
    switch (step.kind) {
        case Kind::move: Input::moveTo(at); break;
        case Kind::click: Input::click(at, button); break;
        case Kind::doubleClick: Input::doubleClick(at); break;
        case Kind::press:
            Input::moveTo(at);
            Input::press(button);
            break;
        case Kind::release:
            Input::moveTo(at);
            Input::release(button);
            break;
        // The wheel turns where the pointer already is, so the script has to move there first.
        case Kind::wheel: Input::wheel(step.value); break;
        case Kind::key: Input::key(static_cast<UINT>(step.value)); break;
        case Kind::keyDown: Input::keyDown(static_cast<UINT>(step.value)); break;
        case Kind::keyUp: Input::keyUp(static_cast<UINT>(step.value)); break;
        case Kind::type: Input::type(plat::utf8ToUtf16(step.text)); break;
        case Kind::wait: Input::advanceTime(static_cast<DWORD>(step.value)); break;
        case Kind::tick:
            // As a host's timer: each tick through the view's queue.
            for (int i = 0; i < step.value && windows_.view != nullptr && IsWindow(windows_.view); ++i) {
                // Pumping after each post lets one tick finish before the next is sent. The loop
                // tests the window again each time, since a tick may have destroyed it.
                PostMessageW(windows_.view, WM_COMMAND, kTickCommand, 0);
                plat::win32::testing::pumpUntilIdle();
            }
            break;
        // These inject no input; the run loop takes the picture and queues the answers.
        case Kind::screenshot:
        case Kind::box:
        case Kind::menu:
        case Kind::file: break;
    }
    // Handles the messages the input caused and then repaints, so that a picture taken next shows
    // the result of this step.
    plat::win32::testing::pumpUntilIdle();
    Screen::paintAll();
}

bool Driver::run(const std::vector<ScriptStep>& steps, std::string* error) {
    for (const ScriptStep& step : steps) {
        using Kind = ScriptStep::Kind;
        if (step.kind == Kind::box || step.kind == Kind::menu || step.kind == Kind::file) {
            // Queued, not performed: an answer placed after the click that opens its box comes too
            // late for that box.
            queueAnswers({step});
            continue;
        }
        perform(step);
        const std::string name = step.kind == Kind::screenshot ? step.text : "line-" + std::to_string(step.line);
        if (step.kind != Kind::screenshot && options_.screenshotFolder.empty()) continue;
        std::string reason;
        if (!screenshot(name, &reason)) {
            if (error != nullptr) *error = "line " + std::to_string(step.line) + ": " + reason;
            return false;
        }
    }
    return true;
}

bool Driver::isInput(const std::filesystem::path& path) const {
    for (const std::string& input : options_.inputs) {
        std::error_code error;
        // Compares the files themselves, not the spelling of the paths, so a link to an input
        // counts as that input. A picture that does not exist yet sets the error code and gives
        // false.
        if (std::filesystem::equivalent(path, input, error)) return true;
    }
    return false;
}

bool Driver::screenshot(const std::string& name, std::string* error) {
    // Without a folder a screenshot step succeeds and writes nothing.
    if (options_.screenshotFolder.empty()) return true;
    Screen::paintAll();
    const std::filesystem::path folder(options_.screenshotFolder);
    // Writes one picture as name-what.png and records its path. A missing picture counts as
    // success; a path that is one of the inputs is refused before anything is written.
    auto surface = [&](const std::string& what, plat::gdi::SurfaceRef picture) {
        if (!picture) return true;
        const std::filesystem::path path = folder / (name + "-" + what + ".png");
        if (isInput(path)) {
            if (error != nullptr) *error = "cannot write " + path.string() + ": it is an input";
            return false;
        }
        // Both writers put a complete file in place or none.
        if (!Screen::writePng(picture.get(), path.string())) {
            if (error != nullptr) *error = "cannot write " + path.string();
            return false;
        }
        written_.push_back(path.string());
        return true;
    };
    // The popup picture is cut from this same snapshot, so the two agree.
    const plat::gdi::SurfaceRef screen = Screen::snapshotScreen();
    if (!surface("screen", screen)) return false;
    if (windows_.view != nullptr && !surface("view", Screen::snapshotWindow(windows_.view, false))) return false;
    const HWND open = popup();
    if (open != nullptr && !surface("popup", screenArea(screen.get(), open))) return false;
    if (windows_.image != nullptr) {
        const std::filesystem::path path = folder / (name + "-image.png");
        if (isInput(path)) {
            if (error != nullptr) *error = "cannot write " + path.string() + ": it is an input";
            return false;
        }
        // The image is written straight from the bitmap, without going through the screen.
        if (!plat::gdi::testing::writePng(*windows_.image, path.string())) {
            if (error != nullptr) *error = "cannot write " + path.string();
            return false;
        }
        written_.push_back(path.string());
    }
    return true;
}

namespace {

constexpr std::uintmax_t kScriptLimit = 16u << 20;

bool readText(const std::string& path, std::string& text, std::string* error) {
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code || !std::filesystem::is_regular_file(path, code)) {
        if (error != nullptr) *error = path + ": cannot read it";
        return false;
    }
    // Checked before the buffer is allocated; a file of exactly 16 MiB still passes.
    if (size > kScriptLimit) {
        if (error != nullptr) *error = path + ": larger than 16 MiB";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (error != nullptr) *error = path + ": cannot read it";
        return false;
    }
    text.assign(static_cast<std::size_t>(size), '\0');
    const std::size_t got = std::fread(text.data(), 1, text.size(), file);
    std::fclose(file);
    // Keeps just the bytes that fread delivered, so none of the zero filling reaches the parser.
    text.resize(got);
    return true;
}

bool readScriptFile(const std::string& path, bool answersOnly, InputScript& script, std::string* error) {
    std::string text;
    if (!readText(path, text, error)) return false;
    script = answersOnly ? readAnswers(text) : readInputScript(text);
    // One parse error rejects the whole file, so a script is not run in part. The message gives
    // the first error and the number of others: three errors end in "(and 2 more)".
    if (script.errors.empty()) return true;
    if (error != nullptr) {
        *error = path + ": " + script.errors.front();
        if (script.errors.size() > 1) *error += " (and " + std::to_string(script.errors.size() - 1) + " more)";
    }
    return false;
}

}  // namespace

// Both files are parsed and the folder checked before the driver exists, so a bad argument fails
// before any input reaches the windows.
bool driveFromFiles(const DriverFiles& files, Driver::Windows windows, std::FILE* transcript, std::string* error) {
    InputScript script;
    InputScript answers;
    if (!readScriptFile(files.input, false, script, error)) return false;
    if (!files.answers.empty() && !readScriptFile(files.answers, true, answers, error)) return false;
    if (!files.screenshotFolder.empty()) {
        std::error_code code;
        if (!std::filesystem::is_directory(files.screenshotFolder, code)) {
            if (error != nullptr) *error = files.screenshotFolder + " is not a folder";
            return false;
        }
    }
    Driver::Options options;
    options.screenshotFolder = files.screenshotFolder;
    options.transcript = transcript;
    // Listing the script and answer files here keeps a screenshot from overwriting them.
    options.inputs = {files.input};
    if (!files.answers.empty()) options.inputs.push_back(files.answers);
    Driver driver(std::move(windows), options);
    // Queued before the run starts, so these answers are used ahead of those of the same kind in
    // the script.
    driver.queueAnswers(answers.steps);
    return driver.run(script.steps, error);
}

}  // namespace pluginhost
