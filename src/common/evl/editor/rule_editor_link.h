#pragma once
// The graphic editor's hold on its task-script editor: opens the dialog
// over the set-up context's configuration, keeps it while it is open, closes
// it, and lets it go when the graphic editor goes away.

#include <cstdint>

#include "common/evl/editor/rule_editor_dialog.h"

class RuleEditorLink {
public:
    RuleEditorLink() = default;
    // Detaches the open dialog, which stays open without an owner.
    ~RuleEditorLink();
    RuleEditorLink(const RuleEditorLink&) = delete;
    RuleEditorLink& operator=(const RuleEditorLink&) = delete;

    // Opens the dialog for the context with the picture size and shows the
    // configuration model's text; with a selected task (startLine > 0) the
    // editor scrolls to it. A dialog that failed to load is destroyed at
    // once: false. An open dialog is closed first.
    bool open(RuleEditorContext* context, RuleEditorOwnerEditor* editor, CWnd* parent, std::int32_t width,
              std::int32_t height, std::int32_t startLine);
    // Destroys the dialog and forgets it (what the owner editor's
    // closeScriptEditor does).
    void close();
    CRuleEditorDialog* dialog() const { return dialog_; }

private:
    CRuleEditorDialog* dialog_ = nullptr;
};
