#pragma once
// The man-overboard set-up model: the configuration record the set-up pages
// edit, the units of measurement, the task names of the algorithm's default
// task script, and the one tab dialog (tab index 2) that shows every page.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "common/evl/packed_script.h"
#include "common/evl/script_content.h"
#include "common/foundation/smart_string.h"
#include "common/share/vcd/config/config_data_base.h"
#include "common/wizard/dialog/menu/main_menu.h"

class MainMenuMOB : public MainMenu {
public:
    static constexpr int kPageWidth = 315;
    static constexpr int kPageHeight = 680;
    static constexpr int kConfigTab = 2;
    static constexpr int kToolModeIdle = 39;
    static constexpr int kEditMaskLocked = 64;
    static constexpr std::uint32_t kMobAlgorithm = 0x000E0F02;
    static constexpr std::uint32_t kInitialAlgorithm = 0x00070001;
    static constexpr int kMaxTasks = 16;
    static constexpr double kFeetPerMetre = 1.0 / 0.3048;

    // Makes the tab dialog inside a parent window; null when it cannot.
    using TabDialogFactory = std::function<CWnd*(CWnd* parent, MainMenuMOB& model)>;
    // Lets the tab dialog select a sub-page.
    using SubPageSelector = std::function<void(CWnd* tabs, int subPage)>;
    // The title of the tab dialog's tab `index` (empty past the last one);
    // false when the window is no tab dialog.
    using TabTitle = std::function<bool(CWnd* tabs, int index, std::u16string& title)>;

    // Either text may be null.
    MainMenuMOB(SetupOwner* owner, const char* installFolder, const char* language);
    ~MainMenuMOB() override;

    // ---- The calls of the "Settings" window ---------------------------------
    // Clears the focus and sets this model's closing flag; the window is
    // going, so it and the window it hosts are forgotten as well.
    int popupClosed() override;
    void selectTab(int index) override;
    void fillTabs() override {}
    void popupSize(int& width, int& height) const override;
    void closing() override;

    void createPages() override;
    void showOverlay(bool on) override;
    int currentTaskId() override { return 0; }
    // Names of the tabs of the tab dialog; while there is none, of the
    // pages it makes for the algorithm.
    smart_string pageName(int index) override;

    void setAlgorithm(std::uint32_t id);
    // Rebuilds the task names and the record's script from the algorithm's
    // default task script; false (nothing changed) when there is none, it
    // does not fit the script capacity or it does not compile.
    [[nodiscard]] bool buildTaskScript();
    smart_string searchModeName(int n) const;
    int searchModeCount() const { return taskCount; }
    void setImageUrl(const smart_string& text) { imagePath = text; }
    smart_string imageUrl() const { return imagePath; }
    void selectPage(int subPage);
    void setPageStateApply() { tabState = 3; }
    void setPageStateNormal() { tabState = 1; }
    // The sub-page whose name is `name` among the pages that exist; -1.
    int subPageIndex(const smart_string& name);

    [[nodiscard]] bool fitsScriptCapacity(const PackedScript& packed, std::uint32_t extra) const;
    [[nodiscard]] bool fitsEitherEncoding(const ScriptContent& script, std::uint32_t extra) const;
    // Renames the tasks of the packed script as buildTaskScript does and
    // writes the result back, uncompressed.
    [[nodiscard]] bool translateTaskNames(PackedScript& packed);
    // Switches a task of the record's script on or off and lets the editor
    // follow; when the task is missing, or the editor cannot follow, the
    // script is put back as it was (the editor rebuilt again) and the
    // result is false.
    [[nodiscard]] bool setTaskActive(int taskId, bool active);

    // Metres to the display unit and back (feet with imperial units).
    double lengthToDisplay(double metres) const { return metres * displayPerMetre; }
    double lengthFromDisplay(double value) const { return value / displayPerMetre; }
    const char* lengthUnit() const { return configuration_.imperialUnits != 0 ? "ft" : "m"; }

    // The plug-in's log: the flag word and the stream, which the text-fit
    // checker of the process writes its warnings to. The checker lets go of
    // the stream when this model goes.
    void setLogSettings(std::uint32_t flags, std::ostream* stream);
    std::uint32_t logFlags() const { return logFlags_; }
    std::ostream* logStream() const { return logStream_; }

    ConfigData& record() { return configuration_; }
    const ConfigData& record() const { return configuration_; }
    bool modelClosing() const { return closing_; }

    void setTabDialogFactory(TabDialogFactory factory) { makeTabs_ = std::move(factory); }
    void setSubPageSelector(SubPageSelector selector) { selectSubPage_ = std::move(selector); }
    void setTabTitle(TabTitle title) { tabTitle_ = std::move(title); }

    // ---- State the plug-in reads and sets ------------------------------------
    smart_string imagePath;
    std::uint8_t pluginFlag = 1;
    GraphicPlane* overlayPlane = nullptr;
    std::int32_t tabState = 2;
    // At 2 a change of the plug-in's mode leaves the canvas's editor plane
    // as it is; 0 after construction.
    std::int32_t editorState = 0;
    smart_string taskNames[kMaxTasks + 1];
    std::int32_t taskCount = 0;
    double displayPerMetre = 1.0;
    // A second alarm indication of the same form as the base's.
    AlarmIndication secondAlarms{*this};

protected:
    void setClosing(bool on) override;

private:
    void setUnits(bool imperial);
    // Steps shared by buildTaskScript and translateTaskNames: the names of
    // the script's tasks translated (a name whose translation would not fit
    // keeps its own); false when the script does not compile.
    [[nodiscard]] bool renameTasks(ScriptContent& script, smart_string (&names)[kMaxTasks + 1], int& count);
    CWnd* tabDialog() const { return pages[kConfigTab]; }
    void letTabsSelect(int subPage);

    bool closing_ = false;
    std::uint32_t logFlags_ = 0;
    std::ostream* logStream_ = nullptr;
    ConfigData configuration_;
    TabDialogFactory makeTabs_;
    SubPageSelector selectSubPage_;
    TabTitle tabTitle_;
};
