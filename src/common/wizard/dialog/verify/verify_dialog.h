#pragma once
// The "Verify" page: the verify editor over the video, a box for the length
// of its vertical measuring rule, and for the rule's base point the
// elevation above the water plane and the distances the verify bridge
// computes. The page writes nothing into the configuration.

#include <string>

#include "common/share/vcd/config/config_mask_tags.h"
#include "common/ui/labels/labels.h"
#include "common/ui/valuebox/valuebox.h"
#include "common/wizard/dialog/page/config_dialog.h"

class MainMenuMOB;
class VerifyEditor;

// Whether the calibration block holds a calibration to verify: the flags
// for elevation, distance, focal length and vanishing point, a focal length
// above 100 um and an elevation above 6553 (16.16, 0.1 m).
bool verifyCalibrationAvailable(const CalibrationLines& calibration);

class ManOverBoardVerifyDialog : public CConfigDialog {
public:
    static constexpr int kHelpPage = 12;
    static constexpr float kDefaultLength = 1.8f;

    // Busy until its dialog initialisation has run.
    ManOverBoardVerifyDialog(mui::TabControl* tabs, MainMenu* owner);
    ~ManOverBoardVerifyDialog() override;

    BOOL OnInitDialog() override;
    void activate(bool on) override;
    int onHelp() override { return CConfigDialog::onHelp(); }
    // Shows the bridge's values for the rule's base point; a sender other
    // than the page's verify editor ends the busy time first.
    void changed(void* sender) override;
    // The verify editor lets go of the page.
    void released(void* sender) override;

    void onLengthChanged();
    void showValues(void* sender);

    VerifyEditor* verifyEditor() const { return editor_; }

    mui::Title heading;
    mui::Valuebox lengthBox;
    mui::Valuebox elevationBox;
    mui::Valuebox cameraDistanceBox;
    mui::Valuebox borderDistanceBox;

private:
    MainMenuMOB* model() const;
    void withdraw();

    VerifyEditor* editor_ = nullptr;
};
