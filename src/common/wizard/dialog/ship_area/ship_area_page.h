#pragma once
// The "Ship Area" page: the operator marks the part of the picture that
// shows the ship with one polygon of the graphic editor, or starts from the
// left or right half of the picture. The page keeps the configuration's ship
// area equal to the editor's polygon. User-interface thread only.

#include <cstdint>

#include "common/share/vcd/config/config_data_base.h"
#include "common/ui/buttons/buttons.h"
#include "common/ui/labels/labels.h"
#include "common/wizard/dialog/page/config_dialog.h"

class CManOverboardSettingsDialog : public CConfigDialog {
public:
    static constexpr int kHelpPage = 13;
    static constexpr std::uint32_t kToolMode = 64;
    static constexpr std::int32_t kShipAreaId = 1;
    static constexpr std::uint16_t kShipAreaOption = 89;

    // Busy until its dialog initialisation has run.
    CManOverboardSettingsDialog(mui::TabControl* tabs, MainMenu* owner);
    ~CManOverboardSettingsDialog() override;

    BOOL OnInitDialog() override;
    void activate(bool on) override;
    int onHelp() override { return CConfigDialog::onHelp(); }
    // The editor changed: the record follows it.
    void changed(void* sender) override;
    // The editor lets go of its listeners.
    void released(void* sender) override;

    // Nothing unless no ship area is present; then the half of the picture
    // becomes the ship area, in the editor as well.
    virtual void onRemove();
    virtual void onLeft();
    virtual void onRight();
    // Takes the editor's ship-area polygon into the record; the model hears
    // of a change when anything stored changed or `forced` is set.
    virtual void syncShipArea(bool forced = false);

    GraphicEditorBase* attachedEditor() const { return editor_; }

    mui::Text hint;
    mui::Button removeButton;
    mui::Button leftButton;
    mui::Button rightButton;

private:
    ConfigDataBase* record() const;
    void usePreset(const KIVConfigPoint (&points)[4]);
    void enableButtons(bool present);
    void withdraw();

    mui::LayoutInfo spacer_;
    GraphicEditorBase* editor_ = nullptr;
};
