#pragma once
// The plug-in's set-up model: the man-overboard set-up model behind the
// menu interface that the options steer, and the plug-in's side of what the
// model asks of its owner.

#include <string>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/overlay/canvas/canvas.h"
#include "common/wizard/dialog/mob/main_menu_mob.h"
#include "gunwale_ui/mob/setup_menu.h"

namespace MOB {

class SetupModel final : public SetupMenuIfc, public SetupOwner {
public:
    // The algorithm a new instance starts with.
    static constexpr std::uint32_t kInitialAlgorithm = 0x00070001;

    SetupModel(const char* installFolder, const char* language, Canvas* canvas, GraphicPlane* overlay);
    ~SetupModel() override;
    SetupModel(const SetupModel&) = delete;
    SetupModel& operator=(const SetupModel&) = delete;

    MainMenuMOB& model() { return model_; }
    const MainMenuMOB& model() const { return model_; }

    // A configuration the plug-in took into the model's record: the task
    // names of the algorithm's default task script (the record keeps its
    // own script), and the pages refreshed.
    void configurationTaken();
    // The "Settings" window at the host's popup position.
    void showSettings();
    // The plug-in's graphic editor joins the set-up as its editor plane 0;
    // it edits the model's record, as the pages do.
    void joinEditor(GraphicEditorBase* editor);
    // Whether the "Settings" window is open.
    bool settingsOpen() const { return model_.popup != nullptr; }

    // ---- The options' view ----------------------------------------------------
    void setImageUrl(const std::string& path) override;
    void selectPage(int page) override { model_.selectPage(page); }
    void setPageStateApply() override { model_.setPageStateApply(); }
    void setPageStateNormal() override { model_.setPageStateNormal(); }
    void applyOnClose() override { model_.closing(); }
    std::string pageName(int page) const override;
    int currentPage() const override { return model_.currentSubPage < 0 ? 0 : model_.currentSubPage; }
    int openState() const override { return model_.tabState; }
    int searchModeCount() const override { return model_.searchModeCount(); }
    std::string searchModeName(int mode) const override;
    std::string helpPath() const override;
    std::string folder() const override { return model_.installFolder.c_str(); }
    std::string moduleName() const override { return model_.moduleName.c_str(); }
    void setLanguage(const std::string& language) override;
    void closeSetup() override;
    // The pages are made inside the window; the tab dialog hides its tab
    // strip once the host asked for the page names.
    void setParentWindow(HWND window) override;
    bool hostedBy(HWND window) const override;

    // ---- What the model asks of the plug-in ----------------------------------
    // The "Settings" window over the host window; null when it cannot be made.
    SetupPopup* createPopup(HWND hostWindow, const smart_wstring& title, MainMenu& model) override;
    bool hasEditor() const override { return editor_ != nullptr; }
    // The editor's selection notices go to the window.
    void setEditorOwnerWindow(CWnd* window) override;
    void setEditorToolMode(int mode) override;
    void setEditorEditMask(int mask) override;
    // The editor's configuration callback takes the edits into the record.
    bool editorConfigurationChanged() override;
    bool rebuildEditorObjects() override;

private:
    MainMenuMOB model_;
    GraphicEditorBase* editor_ = nullptr;
};

}  // namespace MOB
