/*
 * Lays out a page's header strip and passes clicks on its button to the parent as a help request.
 * The constructor stores the texts before it creates the window, because OnInitDialog measures and
 * places the children from them. That handler then gives the strip its final size and installs the
 * message table that leads to onManual.
 */
#include "common/ui/title_dialog/title_dialog.h"

#include "common/ui/translation/translation_catalogue.h"

CTitleDialog::CTitleDialog(mui::Dialog* parent, const std::u16string& titleText, const std::u16string& descriptionText)
    : mui::Dialog(parent, mui::kPageTemplate),
      title(titleText),
      manual(kManualGlyph, tr("Task_Wizard", u"Open manual")) {
    description.text = descriptionText;
    create();
}

void CTitleDialog::setDescription(const std::u16string& text) {
    description.text = text;
    if (description.m_hWnd != nullptr) description.SetWindowTextW(text.c_str());
    if (m_hWnd != nullptr) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CTitleDialog::onManual() {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_HELP, 0, 0);
}

BOOL CTitleDialog::OnInitDialog() {
    const BOOL result = mui::Dialog::OnInitDialog();
    title.create(this, title.text);
    description.create(this, description.text);

    manual.margins.top = mui::units(1);
    manual.margins.right = mui::units(2);
    // The title's right margin reserves the button's width and margins, so the flow must arrange
    // the title after this is set.
    title.margins.right = mui::units(2) + manual.margins.left + manual.margins.right + manual.getSize().cx;
    description.margins.top = 0;
    description.margins.bottom = mui::units(1);

    mui::VFlow flow(this, 0, {&title, &description});
    flow.arrange();

    RECT parentClient{};
    if (CWnd* parent = GetParent()) parent->GetClientRect(&parentClient);
    else GetClientRect(&parentClient);
    manual.layout(mui::kAlignEnd | mui::kTop, parentClient, this);

    // The strip's height is the description's bottom edge, which is known only once the flow has
    // run.
    MoveWindow(0, 0, parentClient.right - parentClient.left, description.rect.bottom, TRUE);
    Invalidate(TRUE);

    using ThisClass = CTitleDialog;
    std::vector<AFX_MSGMAP_ENTRY> table{{WM_COMMAND, BN_CLICKED, static_cast<UINT>(manual.tabOrder),
                                         static_cast<UINT>(manual.tabOrder), AfxSig_vv,
                                         GUNWALE_PMSG(void (CWnd::*)(), onManual)}};
    for (const AFX_MSGMAP_ENTRY& e : standardEntries()) table.push_back(e);
    // The AfxSig_end entry ends the table, so it must stay last.
    table.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
    setMessageEntries(table);
    return result;
}
