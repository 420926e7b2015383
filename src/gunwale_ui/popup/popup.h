#pragma once
// The floating window of the set-up pages beside the host's view: a tab strip
// with one tab per page over an inner page host into which the pages are
// placed. The owner creates the window, supplies its pages and the page
// area's size, and learns which tab the user chooses and when the window
// closes. The popup deletes itself when its window is destroyed.
// User-interface thread only.

#include <string>

#include "common/ui/dialog/dialog.h"
#include "common/ui/tab_control/tab_control.h"
#include "common/wizard/dialog/menu/main_menu.h"
#include "common/wizard/dialog/menu/tab_selection.h"
#include "platform/mfc/mfc.h"

class Popup : public CDialog, public SetupPopup {
public:
    // A pop-up with caption, system menu and modal frame, 212 x 320 dialog
    // units, Tahoma 8, holding the tab control kTabItem at (7, 7) of
    // 216 x 326 units.
    static constexpr UINT kTemplate = 1029;
    static constexpr UINT kTabItem = 1106;
    // Extra height of the window beyond the owner's page area.
    static constexpr int kExtraHeight = 43;
    static constexpr int kTitleLine = 62;
    // Registers the template for the plug-in's instance (once).
    static void registerTemplate();

    // The window is made afterwards, by the owner, with create().
    Popup(CWnd* parent, std::u16string title, TabSelection* owner);

    // Registers the template and creates the modeless window; true when it
    // exists. A window that could not be made has deleted the popup.
    bool create();
    // Forgets the owner; the owner calls it when it goes away first.
    void detachOwner() { owner = nullptr; }

    // The set-up model's side: the page host, placing, showing, closing.
    CWnd* content() override { return m_hWnd != nullptr ? &pageHost : nullptr; }
    void moveTo(int x, int y) override;
    void show() override;
    void close() override;
    void forgetOwner() override { detachOwner(); }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    mui::Dialog pageHost;
    mui::TabControl tabs;
    TabSelection* owner;
    std::u16string title;

protected:
    void onSelChange(NMHDR* header, LRESULT* result);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT type);
    void OnSize(UINT, int, int) {}
    void OnClose();
    void PostNcDestroy() override;

private:
    void placeBesideParent();

    CWnd* parentWindow_;

    GUNWALE_DECLARE_MESSAGE_MAP()
};
