#pragma once
// The test host's driver: it runs an input script against a window of this
// program (the host view, or the window of a command that drives a window
// of its own), answers the message boxes, menus and file choosers that
// open on the way from the script's answers, and writes pictures of the
// screen, the view, the popup and the host image after each step.
//
// Pictures go to the screenshot folder as NAME-screen.png, NAME-view.png,
// NAME-popup.png (when a popup is open) and NAME-image.png (when there is
// a host image); NAME is "line-N" after the step of script line N and the
// given name for a screenshot step. Each file is written whole under a
// temporary name and then renamed; a later picture of a name replaces the
// earlier one.

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "support/host/input_script.h"

namespace Gdiplus {
class Image;
}

namespace pluginhost {

class Driver {
public:
    struct Windows {
        // Input coordinates are its client coordinates; ticks are posted to it.
        HWND view = nullptr;
        // The host image, when there is one.
        const Gdiplus::Image* image = nullptr;
        // The popup now, or null; by default the topmost visible top-level
        // window other than the view's that is no tool window (an open
        // drop-down list or a tip lies over the popup). Its picture is the
        // screen's area of its window rectangle, with what lies over it.
        std::function<HWND()> popup;
    };
    struct Options {
        // Empty: no pictures.
        std::string screenshotFolder;
        // Where each answer given is also written, one line each; may be null.
        std::FILE* transcript = nullptr;
        // Files no picture may replace (the script, the answers).
        std::vector<std::string> inputs;
    };

    // Installs the responders for its lifetime (the previous ones come back).
    Driver(Windows windows, Options options);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Answers for the boxes, menus and file choosers to come, in order per kind.
    void queueAnswers(const std::vector<ScriptStep>& answers);
    // Runs the steps in order; false with "line N: ..." when a picture could
    // not be written.
    [[nodiscard]] bool run(const std::vector<ScriptStep>& steps, std::string* error);
    // Writes the pictures of this moment under name; false with the reason.
    [[nodiscard]] bool screenshot(const std::string& name, std::string* error);

    // One line per answer given: `box "CAPTION" "TEXT": yes`, `menu: 32769`,
    // `menu: dismissed`, `file "TITLE": PATH`, `file "TITLE": cancelled`;
    // " (no answer left)" follows an answer the script did not give. A box
    // replaces an answer that is none of its buttons by its default.
    const std::vector<std::string>& transcript() const { return transcript_; }
    // The answers queued and not taken.
    std::vector<ScriptStep> unusedAnswers() const;
    // The pictures written, in order.
    const std::vector<std::string>& written() const { return written_; }
    // The popup now by the finder in use.
    HWND popup() const;

private:
    struct Responders;

    void perform(const ScriptStep& step);
    bool isInput(const std::filesystem::path& path) const;
    void note(std::string line);

    Windows windows_;
    Options options_;
    std::deque<ScriptStep> boxes_;
    std::deque<ScriptStep> menus_;
    std::deque<ScriptStep> files_;
    std::vector<std::string> transcript_;
    std::vector<std::string> written_;
    std::unique_ptr<Responders> responders_;
};

// The files of a driven run, as `gunwale host` names them.
struct DriverFiles {
    std::string input;             // the input script
    std::string answers;           // answer lines; may be empty
    std::string screenshotFolder;  // may be empty: no pictures
};

// Reads the script and the answers (the answers first in their queues),
// checks the folder and runs the script on the windows; false with one line
// ("SCRIPT: line N: ..." for a bad line) when a file cannot be read, has a
// bad line, or a picture cannot be written.
[[nodiscard]] bool driveFromFiles(const DriverFiles& files, Driver::Windows windows, std::FILE* transcript,
                                  std::string* error);

}  // namespace pluginhost
