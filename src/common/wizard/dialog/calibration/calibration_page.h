#pragma once
// The "Calibration" page of the man-overboard set-up: the vanishing lines
// drawn with the graphic editor, the elevation above the water plane, the
// distance to the ship border plane, the lens (a preset or an arbitrary lens
// with focal length and radial distortion) and the maximum detection
// distance, kept in the configuration's calibration block, with a hint in
// the header that tells the next step.

#include <memory>
#include <vector>

#include "common/ui/combobox/combobox.h"
#include "common/ui/layout/layout.h"
#include "common/ui/listbox/listbox.h"
#include "common/ui/valuebox/valuebox.h"
#include "common/wizard/dialog/calibration/model/calibration_values.h"
#include "common/wizard/dialog/calibration/model/vanishing_lines.h"
#include "common/wizard/dialog/page/config_dialog.h"

class ManOverBoardCameraSettingsDialog : public CConfigDialog {
public:
    // Help page of the calibration tab.
    static constexpr int kHelpPage = 2;
    // Editor tool modes: draw a line, place the vanishing point.
    static constexpr std::uint32_t kLineTool = 512;
    static constexpr std::uint32_t kPointTool = 1024;
    static constexpr int kDistanceChars = 9;

    // Busy until its dialog initialisation has run.
    ManOverBoardCameraSettingsDialog(mui::TabControl* tabs, MainMenu* owner);
    // A page still attached lets go of the editor.
    ~ManOverBoardCameraSettingsDialog() override;

    BOOL OnInitDialog() override;
    void activate(bool on) override;
    void store() override;
    // Refresh; the sender is the attached editor, the page, the tab dialog
    // or null.
    void changed(void* sender) override;
    // The editor lets go of the page.
    void released(void* sender) override;

    // Operations, in slot order, bound to the controls.
    virtual void onLineSelected();
    virtual void onLensChanged();
    virtual void onAddLine();
    virtual void onDeleteLine();
    virtual void onAddVanishingPoint();
    virtual void onRemoveVanishingPoint();
    virtual void onElevationChanged();
    virtual void onDistanceChanged();
    virtual void onFocalLengthChanged();
    virtual void onDistortionChanged();
    virtual void onMaximumDistanceChanged();

    GraphicEditorBase* attachedEditor() const { return attached_; }
    const calibration::VanishingLines& vanishingLines() const { return lines_; }
    bool linesChanged() const { return linesChanged_; }
    bool focalEditable() const { return focalEditable_; }
    bool distortionEditable() const { return distortionEditable_; }

    mui::Listbox lineList;
    mui::Combobox lens;
    mui::Valuebox elevation;
    mui::Valuebox distance;
    mui::Valuebox focal;
    mui::Valuebox k1;
    mui::Valuebox k2;
    mui::Valuebox maximumDistance;

private:
    ConfigDataBase* record() const { return owner_ != nullptr ? owner_->configuration : nullptr; }
    // The attached editor, else the model's.
    GraphicEditorBase* anyEditor() const;
    // Loads the boxes and the lens row from the record.
    void loadControls();
    // Lists the editor's lines again; true when the list changed.
    bool refreshLineList();
    // The boxes' enabling and the header's hint; the model hears of it with
    // `notify`.
    void updateHint(bool notify);
    // The header's hint alone.
    void showHint();
    // The quota note; true when it was confirmed.
    bool quotaNoteConfirmed();
    void setEnabled(CWnd& control, bool on);

    GraphicEditorBase* attached_ = nullptr;
    calibration::VanishingLines lines_;
    // Why the last refresh placed no vanishing point (the header shows it),
    // else null.
    const char16_t* failure_ = nullptr;
    bool linesChanged_ = false;
    bool focalEditable_ = true;
    bool distortionEditable_ = true;
    std::unique_ptr<mui::VFlow> flow_;
    std::unique_ptr<mui::Grid> distortionRow_;
    mui::LayoutInfo gap_;
};
