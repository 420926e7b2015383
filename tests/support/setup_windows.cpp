/*
 * Stands in for the windows, popups and owner of the set-up code and writes what reaches them as
 * lines into one log, so a test can compare the order of calls. The owner makes popups, each popup
 * makes one content window, and all three append to that log. It belongs to the caller and is held
 * by pointer, so it must outlive these objects.
 */
#include "support/setup_windows.h"

#include "support/plain_window.h"

namespace testsupport {

LoggingWindow::LoggingWindow(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}

LoggingWindow::~LoggingWindow() {
    // Done here while log_ and name_ still exist, because WindowProc may run during the
    // destruction and uses both.
    if (m_hWnd != nullptr) DestroyWindow();
}

bool LoggingWindow::make(CWnd* parent, int x, int y, int width, int height) {
    return CreateEx(0, plainWindowClass(), u"", parent != nullptr ? WS_CHILD : WS_POPUP, x, y, width, height,
                    parent != nullptr ? parent->GetSafeHwnd() : nullptr, nullptr) != FALSE;
}

LRESULT LoggingWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const std::string prefix = name_ + ": ";
    // The low word is the command id: wParam 0x18001 gives "cmd 8001", and ids below 0x8000 are
    // not logged.
    if (message == WM_COMMAND && (wParam & 0xFFFF) >= 0x8000) {
        char text[32];
        std::snprintf(text, sizeof text, "cmd %x", static_cast<unsigned>(wParam & 0xFFFF));
        log_->push_back(prefix + text);
    } else if (message == setupmsg::kActivate) {
        log_->push_back(prefix + "activate " + std::to_string(wParam) + " " + std::to_string(lParam));
    } else if (message == setupmsg::kSelectSubPage) {
        log_->push_back(prefix + "subpage " + std::to_string(wParam));
    } else if (message == setupmsg::kChanged) {
        log_->push_back(prefix + "changed " + std::to_string(wParam) + " " + std::to_string(lParam));
    } else if (message == WM_SHOWWINDOW) {
        log_->push_back(prefix + (wParam != 0 ? "show" : "hide"));
    }
    // Logged messages go on to the base class too, so logging does not replace their handling.
    return CWnd::WindowProc(message, wParam, lParam);
}

void pumpMessages() {
    MSG msg;
    // Also takes messages posted by the handlers it runs, and stops once the queue is empty.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

LoggingPopup::LoggingPopup(std::vector<std::string>* log, MainMenu* model)
    : log_(log), model_(model), content_(std::make_unique<LoggingWindow>(log, "content")) {
    (void)content_->make();
}

void LoggingPopup::moveTo(int x, int y) { log_->push_back("popup move " + std::to_string(x) + " " + std::to_string(y)); }

void LoggingPopup::show() { log_->push_back("popup show"); }

void LoggingPopup::close() {
    log_->push_back("popup close");
    // The content window still exists while the model takes these steps; it goes last.
    if (model_ != nullptr) {
        model_->closing();
        model_->selectTab(-1);
        (void)model_->popupClosed();
    }
    content_.reset();
}

LoggingOwner::~LoggingOwner() = default;

SetupPopup* LoggingOwner::createPopup(HWND, const smart_wstring& title, MainMenu& model) {
    std::string narrow;
    for (const char16_t* c = title.c_str(); *c != 0; ++c) narrow += static_cast<char>(*c);
    log_->push_back("popup \"" + narrow + "\"");
    // The request is already logged, so a refused popup shows in the log too.
    if (!canMakePopup) return nullptr;
    // The list owns the popup and the caller gets a plain pointer, which stays valid when the
    // vector grows.
    popups.push_back(std::make_unique<LoggingPopup>(log_, &model));
    return popups.back().get();
}

void LoggingOwner::setEditorOwnerWindow(CWnd* window) {
    log_->push_back(window != nullptr ? "editor owner set" : "editor owner none");
}

void LoggingOwner::setEditorToolMode(int mode) { log_->push_back("tool mode " + std::to_string(mode)); }

void LoggingOwner::setEditorEditMask(int mask) { log_->push_back("edit mask " + std::to_string(mask)); }

// The answer is the one the test set in callbackSucceeds.
bool LoggingOwner::editorConfigurationChanged() {
    log_->push_back("editor callback");
    return callbackSucceeds;
}

bool LoggingOwner::rebuildEditorObjects() {
    log_->push_back("editor rebuilt");
    return rebuildSucceeds;
}

}  // namespace testsupport
