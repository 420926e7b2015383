#pragma once
// The base of the man-overboard set-up pages and of the tab dialog that
// holds them: a toolkit dialog that knows its set-up model, listens to the
// graphic editor, carries an optional header and installs the bindings every
// page shares after its own. The object deletes itself once its window is
// gone. User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "common/foundation/simple_callback.h"
#include "common/ui/dialog/dialog.h"
#include "common/ui/tab_control/tab_control.h"
#include "common/ui/title_dialog/title_dialog.h"
#include "common/wizard/dialog/menu/main_menu.h"
#include "platform/mfc/mfc.h"

class GraphicEditorBase;

class CConfigDialog : public mui::Dialog, public SimpleCallback {
public:
    // A page: its window is made in the tab control's parent and fills the
    // tab control's display area.
    CConfigDialog(mui::TabControl* tabs, MainMenu* owner, UINT templateId = mui::kPageTemplate);
    // A dialog made directly inside `parent`, without tab control.
    CConfigDialog(ChildOf, CWnd* parent, MainMenu* owner, UINT templateId);
    ~CConfigDialog() override = default;

    // Reached through the private message 0x8070 (sub-page + 1, flags).
    virtual int selectSubPage(int subPage, int flags);
    // The model is going away.
    virtual void releaseOwner() { owner_ = nullptr; }
    // The page becomes the shown one (true) or is left (false).
    virtual void activate(bool /*on*/) {}
    // Writes the page's state into the configuration record.
    virtual void store() {}
    virtual MainMenu* owner() const { return owner_; }
    // Asks the model to show the help of the current page; 0.
    virtual int onHelp();

    // A page lives as long as its tab dialog: Enter and Escape never end it.
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT onUserMessage(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    // The model's graphic editor (its editor plane 0); null without owner
    // or editor.
    GraphicEditorBase* editor() const;
    // Set while the page writes its own controls: their notifications store
    // nothing.
    std::uint8_t busy = 0;
    CTitleDialog* title = nullptr;

protected:
    // The bindings of every page after the page's own: scrolling, mouse
    // moves, control colours, help and the sub-page message.
    static std::vector<AFX_MSGMAP_ENTRY> commonEntries();
    // The page's own entries followed by the common ones become its table.
    void installEntries(std::vector<AFX_MSGMAP_ENTRY> own);
    // Makes the header over the page and moves the layout area's top below
    // it.
    CTitleDialog* makeTitle(const std::u16string& titleText, const std::u16string& text);
    // Replaces the header's text (repainted).
    void setTitleText(const std::u16string& text);
    // The file of help page `id` of the model's table becomes the topic its
    // help opens (none when the table has no such page).
    void setHelpPage(int id);

    BOOL onHelpEntry(HELPINFO*) { return static_cast<BOOL>(onHelp()); }

    MainMenu* owner_ = nullptr;
};
