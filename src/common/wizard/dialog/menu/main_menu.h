#pragma once
// The controller between the plug-in, the graphic editor and the set-up
// pages: the bookkeeping of up to four page windows and the editor plane of
// each, the floating "Settings" window or the host's panel that hosts the
// pages, the help of the current page, the host's list of sub-page names and
// the change notices between the editor, the pages and the plug-in. The
// derived set-up model supplies the pure operations. User-interface thread
// only.

#include <cstdint>
#include <fstream>

#include "common/foundation/help_page_table.h"
#include "common/foundation/help_topic.h"
#include "common/foundation/smart_string.h"
#include "common/foundation/time64.h"
#include "common/overlay/canvas/canvas.h"
#include "common/overlay/canvas/graphic_plane.h"
#include "common/share/vcd/config/config_data_base.h"
#include "common/wizard/dialog/menu/tab_info.h"
#include "common/wizard/dialog/menu/tab_selection.h"
#include "platform/mfc/mfc.h"

// Commands and messages between the model, the tab dialog and the pages.
namespace setupmsg {
inline constexpr UINT kRefresh = 0x8065;       // WM_COMMAND: refresh from the configuration
inline constexpr UINT kUpdate = 0x8066;        // WM_COMMAND: a page update is asked for
inline constexpr UINT kAlarmChanged = 0x806D;  // WM_COMMAND: the alarm indication changed
inline constexpr UINT kActivate = 0x806F;      // wParam 1 activates, 0 deactivates
inline constexpr UINT kSelectSubPage = 0x8070;
inline constexpr UINT kChanged = WM_USER + 68;  // to the parent: wParam 0 configuration, 1 selection
}  // namespace setupmsg

class MainMenu;

// The floating "Settings" window as the model drives it.
class SetupPopup {
public:
    // The window that hosts the pages; null when it has none.
    virtual CWnd* content() = 0;
    // Moves the window to a screen position, on top, keeping its size.
    virtual void moveTo(int x, int y) = 0;
    virtual void show() = 0;
    // WM_CLOSE with wParam 1; the window goes away with it.
    virtual void close() = 0;
    // From now on the window calls nothing of its owner.
    virtual void forgetOwner() = 0;

protected:
    ~SetupPopup() = default;
};

// What the model needs of the plug-in and of its graphic editor.
class SetupOwner {
public:
    // A "Settings" window over the host window, titled `title`, owned by
    // `model`, its window made from dialog template 1029; null when it
    // cannot be made.
    virtual SetupPopup* createPopup(HWND hostWindow, const smart_wstring& title, MainMenu& model) = 0;
    virtual bool hasEditor() const = 0;
    virtual void setEditorOwnerWindow(CWnd* window) = 0;
    virtual void setEditorToolMode(int mode) = 0;
    virtual void setEditorEditMask(int mask) = 0;
    // The editor's configuration callback: the plug-in takes the editor's
    // tasks back into the configuration; false when that failed.
    virtual bool editorConfigurationChanged() = 0;
    // The editor rebuilds its objects from the configuration; false when it
    // could not.
    [[nodiscard]] virtual bool rebuildEditorObjects() = 0;

protected:
    ~SetupOwner() = default;
};

// Alarm indication of tasks 1..16 for the page indicators (bit n - 1 of the
// flags for task n): a rising bit holds for 180000 ticks of the canvas
// clock, or for three ticks without one. Changes post WM_COMMAND 0x806D to
// the window of tab 0.
class AlarmIndication {
public:
    static constexpr int kTasks = 16;
    static constexpr Time64 kHold = 180000;  // ticks, 2 s
    static constexpr std::int32_t kCountdown = 3;

    explicit AlarmIndication(MainMenu& menu) : menu_(menu) {}
    // Refused while closing and for unchanged flags.
    [[nodiscard]] bool setFlags(std::uint16_t flags, Time64 now);
    void tick();
    void expire();
    void clear();
    std::uint16_t flags() const { return flags_; }
    bool state(int task) const;
    bool active(int task) const;
    bool recent(int task) const;

private:
    MainMenu& menu_;
    std::uint16_t flags_ = 0;
    std::int32_t countdowns_[kTasks] = {};
    Time64 times_[kTasks] = {};
};

class MainMenu : public TabSelection, public TabInfo {
public:
    static constexpr int kTabCount = 4;
    static constexpr int kPlaneCount = 32;
    static constexpr std::uint32_t kScriptCapacity = 2000;
    static constexpr int kPopupTemplate = 1029;

    explicit MainMenu(SetupOwner* owner);
    virtual ~MainMenu();
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // Clears the focus, sets closing, forgets the parent window and the
    // popup; 0.
    int popupClosed() override;
    virtual void createPages() = 0;
    // The editor's configuration callback, then 1092 (0, 0) to the parent.
    virtual void changed();
    virtual void replacePage(CDialog* page, int lParam);
    // Posts a refresh to the page windows of tabs 0..2, unless closing.
    virtual void editChanged();
    virtual void showOverlay(bool on) = 0;
    virtual void reservedHook() {}
    virtual int currentTaskId() = 0;
    virtual void selectTabPage(int index, int subPage);
    // Asked by the editor before it adds or modifies a task.
    virtual bool allows(int /*what*/) { return true; }
    // Translated name of sub-page `index`; empty past the last one.
    virtual smart_string pageName(int index);
    virtual bool reservedFlag() { return false; }
    // A tab window was destroyed.
    virtual int pageClosed(int index);
    virtual CWnd* createPage(int index);

    void showSettings();
    void closeSettings();
    void setParentWindow(CWnd* window, bool editorOwned);
    // The sub-page names joined by "|"; empty unless at least two.
    smart_string subPageNamesText();
    void selectEditorPlane(int planeIndex);
    [[nodiscard]] bool showHelp();
    void requestPageUpdate(int index);
    [[nodiscard]] bool openTraceFile(const smart_string& path);

    [[nodiscard]] bool setAlarmFlags(std::uint16_t flags, Time64 now) { return alarms_.setFlags(flags, now); }
    void alarmTick() { alarms_.tick(); }
    void expireAlarms() { alarms_.expire(); }
    void clearAlarms() { alarms_.clear(); }
    std::uint16_t alarmFlags() const { return alarms_.flags(); }
    bool alarmState(int task) const { return alarms_.state(task); }
    bool alarmActive(int task) const { return alarms_.active(task); }
    bool alarmRecent(int task) const { return alarms_.recent(task); }

    // ---- State the derived model and the plug-in set ------------------------
    smart_string installFolder;
    smart_string language;
    smart_string moduleName;
    HelpTopic helpTarget;
    HelpPageTable helpPages;
    CWnd* pages[kTabCount] = {};
    std::int32_t tabPlanes[kTabCount] = {};
    std::int32_t currentTab = 0;
    std::int32_t currentSubPage = 0;
    bool hostNavigates = false;
    Canvas* canvas = nullptr;
    smart_string tracePath;
    std::uint32_t debugFlags = 0;
    std::ofstream* traceStream = nullptr;
    bool isClosing = false;
    ConfigDataBase* configuration = nullptr;
    CWnd* parentWindow = nullptr;
    GraphicPlane* planes[kPlaneCount] = {};
    std::uint32_t scriptCapacity = kScriptCapacity;
    SetupPopup* popup = nullptr;

protected:
    // The canvas's current time; false when the canvas has no clock (it does
    // not draw through the host's scene-graph builder).
    bool clock(Time64& now) const;
    void postToFirstTab(UINT command);
    // Both flags go together: the derived model keeps its own as well.
    virtual void setClosing(bool on) { isClosing = on; }

    SetupOwner* owner_;

private:
    friend class AlarmIndication;
    AlarmIndication alarms_{*this};
};

// The process-wide trace path the last openTraceFile recorded.
const smart_string& setupTracePath();
