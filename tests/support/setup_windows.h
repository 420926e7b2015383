#pragma once
// Windows and owners for the tests of the set-up model: a window that logs
// the set-up messages it receives, a "Settings" window and an owner that
// log what the model asks of them.

#include <memory>
#include <string>
#include <vector>

#include "common/wizard/dialog/menu/main_menu.h"
#include "platform/mfc/mfc.h"

namespace testsupport {

// "cmd 8065", "activate 1 0", "subpage 2", "changed 0 0", "show"/"hide".
class LoggingWindow : public CWnd {
public:
    explicit LoggingWindow(std::vector<std::string>* log, std::string name);
    ~LoggingWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    [[nodiscard]] bool make(CWnd* parent = nullptr, int x = 0, int y = 0, int width = 50, int height = 50);

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// Delivers the messages posted to the thread's windows.
void pumpMessages();

class LoggingPopup final : public SetupPopup {
public:
    LoggingPopup(std::vector<std::string>* log, MainMenu* model);
    CWnd* content() override { return content_.get(); }
    void moveTo(int x, int y) override;
    void show() override;
    // Closes as the window does: the owner hears closing, selectTab(-1)
    // and popupClosed, unless it was forgotten.
    void close() override;
    void forgetOwner() override { model_ = nullptr; }

private:
    std::vector<std::string>* log_;
    MainMenu* model_;
    std::unique_ptr<LoggingWindow> content_;
};

class LoggingOwner : public SetupOwner {
public:
    explicit LoggingOwner(std::vector<std::string>* log) : log_(log) {}
    ~LoggingOwner();
    SetupPopup* createPopup(HWND hostWindow, const smart_wstring& title, MainMenu& model) override;
    bool hasEditor() const override { return editor; }
    void setEditorOwnerWindow(CWnd* window) override;
    void setEditorToolMode(int mode) override;
    void setEditorEditMask(int mask) override;
    bool editorConfigurationChanged() override;
    bool rebuildEditorObjects() override;

    bool editor = true;
    bool canMakePopup = true;
    // Answers of the editor's calls.
    bool callbackSucceeds = true;
    bool rebuildSucceeds = true;
    std::vector<std::unique_ptr<LoggingPopup>> popups;

private:
    std::vector<std::string>* log_;
};

}  // namespace testsupport
