/*
 * Shows the verify bridge's results for the base point of the measuring rule and sends the typed
 * rule length to the verify editor. activate(true) selects the editor's plane, attaches the editor
 * to the model and registers the page as its listener; from then on changed() refreshes the three
 * read-only boxes. Deactivation, released() and the destructor end that link. The boxes hold
 * numbers while the bridge has a computed line, and dashes otherwise.
 */
#include "common/wizard/dialog/verify/verify_dialog.h"

#include <cstdint>

#include "common/ui/layout/layout.h"
#include "common/ui/title_dialog/title_dialog.h"
#include "common/ui/translation/translation_catalogue.h"
#include "common/wizard/dialog/calibration/model/calibration_values.h"
#include "common/wizard/dialog/mob/main_menu_mob.h"
#include "common/wizard/dialog/verify_editor/verify_editor.h"

namespace {

LPCWSTR text(const char16_t* source) { return tr("Task_Wizard", source); }

constexpr const char16_t* kNotCalibrated =
    u"No calibration is available. Go to the Calibration tab.\nWhen you have finished calibration, verify the "
    u"calibration here.";
constexpr const char16_t* kCalibrated =
    u"Verify the calibration and ROFO zones. Click on the image to move the base point of the vertical measuring "
    u"line there.";

// The results may lie anywhere in the scene; no range marks them invalid.
constexpr float kResultLimit = 1.0e9f;

}  // namespace

bool verifyCalibrationAvailable(const CalibrationLines& c) { return calibration::isComplete(c); }

ManOverBoardVerifyDialog::ManOverBoardVerifyDialog(mui::TabControl* tabs, MainMenu* owner)
    : CConfigDialog(tabs, owner, mui::kPageTemplate),
      heading(text(u"Vertical rule")),
      lengthBox(text(u"Length [m]"), 0, 0, 2),
      elevationBox(text(u"Elevation above water plane [m]"), mui::kReadOnly, 0, 1),
      cameraDistanceBox(text(u"Distance to camera [m]"), mui::kReadOnly, 0, 1),
      borderDistanceBox(text(u"Distance to ship border plane [m]"), mui::kReadOnly, 0, 1) {
    busy = 1;
    for (mui::Valuebox* box : {&elevationBox, &cameraDistanceBox, &borderDistanceBox}) {
        box->setMinFloat(-kResultLimit);
        box->setMaxFloat(kResultLimit);
    }
}

ManOverBoardVerifyDialog::~ManOverBoardVerifyDialog() { withdraw(); }

// Null without an owner and also when the owner is another kind of model; activate() then does
// nothing.
MainMenuMOB* ManOverBoardVerifyDialog::model() const { return dynamic_cast<MainMenuMOB*>(owner_); }

void ManOverBoardVerifyDialog::withdraw() {
    // The listener is cleared just if it is still this page, so another one registered in the
    // meantime stays.
    if (editor_ != nullptr && editor_->listener() == this) editor_->setListener(nullptr);
    editor_ = nullptr;
}

BOOL ManOverBoardVerifyDialog::OnInitDialog() {
    const BOOL result = CConfigDialog::OnInitDialog();
    makeTitle(text(u"Verify"), text(kNotCalibrated));
    mui::VFlow flow(this, 0, {});
    flow.add({&heading, &lengthBox, &elevationBox, &cameraDistanceBox, &borderDistanceBox});
    setContentHeight(flow.rect.bottom);

    using ThisClass = ManOverBoardVerifyDialog;
    const UINT id = static_cast<UINT>(lengthBox.tabOrder);
    installEntries({{WM_COMMAND, EN_CHANGE, id, id, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), onLengthChanged)}});

    lengthBox.setPrecision(2);
    showValues(this);
    busy = 0;
    return result;
}

void ManOverBoardVerifyDialog::activate(bool on) {
    if (!on) {
        withdraw();
        return;
    }
    MainMenuMOB* m = model();
    if (m == nullptr) return;
    setHelpPage(kHelpPage);
    m->selectEditorPlane(VerifyEditor::kPlane);
    // The same choice of record as in VerifyEditor::attach(), so the title text and the computed
    // values rest on the same calibration.
    const ConfigDataBase& edited = m->configuration != nullptr ? *m->configuration : m->record();
    setTitleText(text(verifyCalibrationAvailable(edited.tagFF10) ? kCalibrated : kNotCalibrated));
    editor_ = dynamic_cast<VerifyEditor*>(m->planes[VerifyEditor::kPlane]);
    if (editor_ == nullptr) {
        showValues(this);
        return;
    }
    editor_->attach(*m);
    // The editor's length wins over the box, so a length set earlier returns when the page is
    // shown again.
    lengthBox.setFloat(editor_->length());
    showValues(this);
    editor_->setListener(this);
}

void ManOverBoardVerifyDialog::changed(void* sender) { showValues(sender); }

void ManOverBoardVerifyDialog::released(void* sender) {
    // A null sender counts as the page's own editor.
    if (sender == nullptr || sender == editor_) editor_ = nullptr;
}

void ManOverBoardVerifyDialog::onLengthChanged() {
    if (busy != 0) return;
    // An empty box stands for the default of 1.8 m. A zero or negative entry is refused by
    // setLength(), and the rule keeps its former length.
    const float length = lengthBox.empty ? kDefaultLength : lengthBox.getFloat();
    if (editor_ != nullptr) (void)editor_->setLength(length);
}

void ManOverBoardVerifyDialog::showValues(void* sender) {
    // Ends the busy time unless the call comes from the page's own editor; OnInitDialog() and
    // activate() pass the page itself and so end it too.
    if (editor_ == nullptr || sender != editor_) busy = 0;
    const bool computed = editor_ != nullptr && editor_->bridge().state() == QXSD::SceneVerifyAdapter::lineComputed;
    mui::Valuebox* boxes[3] = {&elevationBox, &cameraDistanceBox, &borderDistanceBox};
    if (!computed) {
        // Without a computed line a dash replaces the number, so that values of an earlier base
        // point do not stay on screen.
        for (mui::Valuebox* box : boxes) box->setValueText(u"-", false);
        return;
    }
    const QXUT::QXVec3& foot = editor_->bridge().footPoint();
    // The components do not follow the order of the boxes: z is the elevation, x the distance to
    // the camera and y the distance to the border plane.
    elevationBox.setFloat(foot.z);
    cameraDistanceBox.setFloat(foot.x);
    borderDistanceBox.setFloat(foot.y);
}
