/*
 * Creates the script dialog on the heap, keeps a raw pointer to it once it has loaded, and gives
 * that pointer up on close or when the link is destroyed.
 */
#include "common/evl/editor/rule_editor_link.h"

#include <utility>

RuleEditorLink::~RuleEditorLink() {
    if (dialog_ != nullptr) dialog_->detachOwner();
    dialog_ = nullptr;
}

bool RuleEditorLink::open(RuleEditorContext* context, RuleEditorOwnerEditor* editor, CWnd* parent, std::int32_t width,
                          std::int32_t height, std::int32_t startLine) {
    close();
    auto* d = new CRuleEditorDialog(context, parent);
    d->setResolution(width, height);
    if (!d->loaded) {
        if (d->m_hWnd != nullptr) d->DestroyWindow();
        else delete d;
        return false;
    }
    dialog_ = d;
    if (context != nullptr) d->setScriptText(context->configuration().script.text(), true);
    if (startLine > 0) d->scrollToLine(startLine - 1);
    d->setOwnerEditor(editor);
    d->ShowWindow(SW_SHOW);
    return true;
}

void RuleEditorLink::close() {
    // Cleared before DestroyWindow, so code that runs during destruction already finds no dialog
    // here.
    CRuleEditorDialog* d = std::exchange(dialog_, nullptr);
    if (d == nullptr || d->closing()) return;
    if (d->m_hWnd != nullptr) d->DestroyWindow();
    else delete d;
}
