#pragma once
// The tab dialog of the man-overboard set-up: made by the set-up model in
// its parent window, it decides from the configuration's algorithm which
// pages exist, makes them as tabs and switches the shown page when the
// operator picks a tab or the model asks for a sub-page. Enter and Escape
// never close it. User-interface thread only.

#include <cstdint>

#include "common/ui/tab_control/tab_control.h"
#include "common/wizard/dialog/mob/main_menu_mob.h"
#include "common/wizard/dialog/page/config_dialog.h"

// A child of its parent without caption, 246 x 320 dialog units, Tahoma 8,
// holding the tab control kTabItem over all of it.
class ConfigTabs : public CConfigDialog {
public:
    static constexpr UINT kTemplate = 1022;
    static constexpr UINT kTabItem = 1093;

    // The page kinds, in the order of their tabs.
    enum Kind { kShipArea, kCalibration, kRofoZones, kVerify, kNoRofoZones, kKivMasks, kKinds };

    // One row per page kind: when the page exists for an algorithm, its
    // untranslated tab title and how it is made. A kind whose page is not
    // built (no maker) keeps its tab without a page.
    struct PageRow {
        Kind kind;
        const char16_t* title;
        bool (*condition)(std::uint32_t algorithm);
        CConfigDialog* (*make)(mui::TabControl* tabs, MainMenu* owner);
    };
    static const PageRow kPages[kKinds];

    // Registers the template (once) and makes the window at once, inside
    // `parent`; tab 0 is selected. The object deletes itself with its window.
    ConfigTabs(CWnd* parent, MainMenu* owner);

    // Lets the model make this dialog and pick its sub-pages.
    static void install(MainMenuMOB& model);

    // Selects tab `index` (outside the tabs: the selected one) and shows its
    // page; the page left is deactivated. False without owner.
    bool selectPage(bool force, bool activate, int index);
    int selectSubPage(int subPage, int flags) override;
    // The pages forget the model as well.
    void releaseOwner() override;

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    bool present(Kind kind) const { return present_[kind]; }
    CConfigDialog* currentPage() const { return current_; }

    mui::TabControl tabs;

private:
    ~ConfigTabs() override = default;
    std::uint32_t algorithm() const;
    // Adds or removes the kind's tab when its condition changed.
    void toggle(Kind kind);
    void onTabChanged(NMHDR* header, LRESULT* result);
    void onRefresh();

    CConfigDialog* current_ = nullptr;
    bool present_[kKinds] = {};
};
