/*
 * Supplies what the set-up pages share: access to the model and its editor, the header, help and
 * the message table. A page builds its header first, lays out its controls and then passes its own
 * entries to installEntries, which completes the table.
 */
#include "common/wizard/dialog/page/config_dialog.h"

#include "common/editor/graphic/editor/graphic_editor.h"

CConfigDialog::CConfigDialog(mui::TabControl* tabs, MainMenu* owner, UINT templateId)
    : mui::Dialog(static_cast<CWnd*>(tabs), templateId), owner_(owner) {
    tabControl = tabs;
}

CConfigDialog::CConfigDialog(ChildOf tag, CWnd* parent, MainMenu* owner, UINT templateId)
    : mui::Dialog(tag, parent, templateId), owner_(owner) {}

int CConfigDialog::selectSubPage(int /*subPage*/, int /*flags*/) { return 0; }

int CConfigDialog::onHelp() {
    if (owner_ != nullptr) (void)owner_->showHelp();
    return 0;
}

LRESULT CConfigDialog::onUserMessage(WPARAM wParam, LPARAM lParam) {
    return selectSubPage(static_cast<int>(wParam), static_cast<int>(lParam));
}

void CConfigDialog::PostNcDestroy() {
    mui::Dialog::PostNcDestroy();
    // Must stay the last statement, and the object must come from new; no member may be touched
    // afterwards.
    delete this;
}

GraphicEditorBase* CConfigDialog::editor() const {
    if (owner_ == nullptr) return nullptr;
    // The cast gives null for an empty plane and for one that is no graphic editor.
    return dynamic_cast<GraphicEditorBase*>(owner_->planes[0]);
}

std::vector<AFX_MSGMAP_ENTRY> CConfigDialog::commonEntries() {
    using ThisClass = CConfigDialog;
    std::vector<AFX_MSGMAP_ENTRY> table;
    for (const AFX_MSGMAP_ENTRY& e : standardEntries()) {
        // Swaps the toolkit's help entry for one that ends in the virtual onHelp, so pages can
        // override it.
        if (e.nMessage == WM_HELP) {
            table.push_back({WM_HELP, 0, 0, 0, AfxSig_bHELPINFO, GUNWALE_PMSG(BOOL (CWnd::*)(HELPINFO*), onHelpEntry)});
        } else {
            table.push_back(e);
        }
    }
    return table;
}

void CConfigDialog::installEntries(std::vector<AFX_MSGMAP_ENTRY> own) {
    // Appended after the page's entries, so a page's own handler is found first. The terminator is
    // added here; callers must not include one.
    for (const AFX_MSGMAP_ENTRY& e : commonEntries()) own.push_back(e);
    own.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
    setMessageEntries(own);
}

CTitleDialog* CConfigDialog::makeTitle(const std::u16string& titleText, const std::u16string& text) {
    title = new CTitleDialog(this, titleText, text);
    if (title->m_hWnd != nullptr) {
        RECT r{};
        title->GetWindowRect(&r);
        // Moves by the header's height alone: one 60 pixels high takes a top of 0 to 60. Without a
        // header window the area is unchanged.
        rect.top += r.bottom - r.top;
    }
    return title;
}

void CConfigDialog::setTitleText(const std::u16string& text) {
    if (title != nullptr) title->setDescription(text);
}

void CConfigDialog::setHelpPage(int id) {
    if (owner_ == nullptr) return;
    const smart_wstring* file = owner_->helpPages.pages.find(id);
    owner_->helpTarget.topic = file != nullptr ? *file : smart_wstring();
}
