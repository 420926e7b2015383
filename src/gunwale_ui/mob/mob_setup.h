#pragma once
// The plug-in's set-up model: the man-overboard set-up model behind the
// menu interface that the options steer, and the plug-in's side of what the
// model asks of its owner.

#include <string>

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

    // ---- What the model asks of the plug-in ----------------------------------
    // The library has no "Settings" window of its own yet: none is made.
    SetupPopup* createPopup(HWND hostWindow, const smart_wstring& title, MainMenu& model) override;
    // No graphic editor is joined to this plug-in yet.
    bool hasEditor() const override { return false; }
    void setEditorOwnerWindow(CWnd*) override {}
    void setEditorToolMode(int) override {}
    void setEditorEditMask(int) override {}
    bool editorConfigurationChanged() override { return true; }
    bool rebuildEditorObjects() override { return true; }

private:
    MainMenuMOB model_;
};

}  // namespace MOB
