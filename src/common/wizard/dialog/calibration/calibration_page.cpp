/*
 * Edits a camera's calibration: vanishing lines and a vanishing point drawn in the graphic editor,
 * plus lens and mounting values typed into boxes. activate binds the page to the editor through
 * attached_, and changed then brings list, point and record into line with it. The boxes' handlers
 * write into the record and end in updateHint, which settles the enabled states, the hint and the
 * note to the owner. loadControls goes from record to boxes, with busy raised so that the boxes'
 * own change messages are not written back. Methods that need the editor do nothing while
 * attached_ is null.
 */
#include "common/wizard/dialog/calibration/calibration_page.h"

#include <algorithm>
#include <string>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/foundation/show_message_box.h"
#include "common/ui/translation/translation_catalogue.h"

namespace {

using namespace calibration;

constexpr int kLineKind = objectKind::kCalibrationLine;
constexpr int kPointKind = objectKind::kReferencePoint;
constexpr const char* kContext = "Task_Wizard";
constexpr double kListGap = 2.5;

// Copies the text at once, because the pointer from tr is good only until the catalogue is
// cleared.
std::u16string translated(const char16_t* text) { return tr(kContext, text); }

// Each byte becomes one UTF-16 unit, which is correct for ASCII such as the digits of an id.
std::u16string fromLatin(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// "Vanishing line %d" translated, with the id in place of %d.
std::u16string lineRowText(int id) {
    std::u16string text = translated(u"Vanishing line %d");
    const std::size_t at = text.find(u"%d");
    const std::u16string number = fromLatin(std::to_string(id).c_str());
    if (at == std::u16string::npos) return text + u" " + number;
    return text.replace(at, 2, number);
}

}  // namespace

ManOverBoardCameraSettingsDialog::ManOverBoardCameraSettingsDialog(mui::TabControl* tabs, MainMenu* owner)
    : CConfigDialog(tabs, owner),
      lineList(mui::kAlignFill, translated(u"List of vanishing lines:"), 3, 0, std::u16string()),
      lens(translated(u"Lens"), mui::kAlignFill, 0),
      elevation(translated(u"Elevation above water plane [m]"), mui::kAlignFill, 0, 2),
      distance(translated(u"Distance to ship border plane [m]"), mui::kAlignFill, 0, 2),
      focal(translated(u"Focal length [mm]"), mui::kAlignFill, 0, 2),
      k1(translated(u"K1"), mui::kAlignFill, 0, 6),
      k2(translated(u"K2"), mui::kAlignFill, 0, 6),
      maximumDistance(translated(u"Maximum detection distance [m]"), mui::kAlignFill, 0, 0) {
    // Raised from construction until OnInitDialog has set up the controls, so that filling them is
    // not mistaken for user input.
    busy = 1;
    // The ranges the block's fixed-point fields hold; a value outside is
    // underlined, and the conversions saturate.
    elevation.setMinFloat(0);
    elevation.setMaxFloat(32767.0f);
    distance.setMinFloat(-32768.0f);
    distance.setMaxFloat(32767.0f);
    focal.setMinFloat(0);
    // The record counts thousandths in 32 bits: 4294967 becomes 4294967000, just below the largest
    // value, 4294967295.
    focal.setMaxFloat(4294967.0f);
    for (mui::Valuebox* box : {&k1, &k2}) {
        box->setMinFloat(-32768.0f);
        box->setMaxFloat(32767.0f);
    }
    maximumDistance.setMinInt(0);
    // The upper end is what the record's 16-bit distance can hold.
    maximumDistance.setMaxInt(65535);
}

ManOverBoardCameraSettingsDialog::~ManOverBoardCameraSettingsDialog() {
    // attached_ is cleared before the editor is called, so anything it reports back finds the page
    // unbound. The listener test leaves alone an editor that another object has registered with
    // since.
    GraphicEditorBase* ed = attached_;
    attached_ = nullptr;
    if (ed != nullptr && ed->listener() == this) ed->clearHoverObject(this);
}

GraphicEditorBase* ManOverBoardCameraSettingsDialog::anyEditor() const {
    return attached_ != nullptr ? attached_ : editor();
}

BOOL ManOverBoardCameraSettingsDialog::OnInitDialog() {
    const BOOL result = CConfigDialog::OnInitDialog();
    makeTitle(translated(u"Calibration"), translated(kIntroText) + translated(kFirstLinesText));

    RECT area = rect;
    // The flow starts at the top edge with no height of its own; its rows come with the add below.
    area.bottom = area.top;
    flow_ = std::make_unique<mui::VFlow>(this, 0, std::vector<mui::LayoutInfo*>{}, &area);
    flow_->rect.bottom = flow_->rect.top;
    gap_.rect = {0, 0, 0, mui::units(kListGap)};
    gap_.flags = mui::kAlignFill;
    distortionRow_ = std::make_unique<mui::Grid>(this, 0u, std::vector<mui::LayoutInfo*>{&k1, &k2});
    flow_->add({&lineList, &gap_, &lens, &elevation, &distance, &focal, distortionRow_.get(), &maximumDistance});

    using ThisClass = ManOverBoardCameraSettingsDialog;
    // Ids are read from the windows themselves, so the table can be built only after the controls
    // have been created. A control without a window gets 0.
    const auto id = [](CWnd& w) { return static_cast<UINT>(w.m_hWnd != nullptr ? w.GetDlgCtrlID() : 0); };
    const auto command = [](UINT code, UINT control, AFX_PMSG handler) {
        return AFX_MSGMAP_ENTRY{WM_COMMAND, code, control, control, AfxSig_vv, handler};
    };
    installEntries({
        command(LBN_SELCHANGE, id(lineList), GUNWALE_PMSG(void (CWnd::*)(), onLineSelected)),
        command(BN_CLICKED, id(lineList.button), GUNWALE_PMSG(void (CWnd::*)(), onAddLine)),
        command(mui::kListAction, id(lineList), GUNWALE_PMSG(void (CWnd::*)(), onDeleteLine)),
        command(EN_CHANGE, id(elevation), GUNWALE_PMSG(void (CWnd::*)(), onElevationChanged)),
        command(EN_CHANGE, id(distance), GUNWALE_PMSG(void (CWnd::*)(), onDistanceChanged)),
        command(CBN_SELCHANGE, id(lens), GUNWALE_PMSG(void (CWnd::*)(), onLensChanged)),
        command(EN_CHANGE, id(focal), GUNWALE_PMSG(void (CWnd::*)(), onFocalLengthChanged)),
        command(EN_CHANGE, id(k1), GUNWALE_PMSG(void (CWnd::*)(), onDistortionChanged)),
        command(EN_CHANGE, id(k2), GUNWALE_PMSG(void (CWnd::*)(), onDistortionChanged)),
        command(EN_CHANGE, id(maximumDistance), GUNWALE_PMSG(void (CWnd::*)(), onMaximumDistanceChanged)),
    });

    if (maximumDistance.m_hWnd != nullptr) maximumDistance.SetLimitText(kDistanceChars);
    if (lens.m_hWnd != nullptr) {
        // Row 0 must stay the arbitrary lens, with the presets behind it in table order:
        // loadControls treats row 0 as the one that leaves the lens values editable.
        lens.addString(translated(u"Arbitrary lens"));
        for (const LensPreset& p : kLensPresets) lens.addString(fromLatin(p.name));
        lens.SetCurSel(0);
    }
    changed(this);
    busy = 0;
    return result;
}

void ManOverBoardCameraSettingsDialog::activate(bool on) {
    if (!on) {
        // The pointer is dropped before the selection is cleared. A change that the editor reports
        // for this then finds no attached editor and stores nothing.
        GraphicEditorBase* ed = attached_;
        attached_ = nullptr;
        if (ed != nullptr) {
            (void)ed->selectObject(kLineKind, 0);
            if (ed->listener() == this) ed->clearHoverObject(this);
        }
        return;
    }
    busy = 1;
    setHelpPage(kHelpPage);
    if (owner_ != nullptr) owner_->selectEditorPlane(0);
    if (ConfigDataBase* r = record()) {
        const CameraLens camera = cameraLens(*r);
        // The camera's focal length only fills a gap: a value already present in the record is
        // kept. The presence bit is set together with the value, since readers test the bit first.
        if (camera.focal != 0 && (r->tagFF10.presence & flag::kFocal) == 0) {
            r->tagFF10.presence |= flag::kFocal;
            r->tagFF10.p5 = camera.focal;
        }
    }
    GraphicEditorBase* ed = editor();
    if (ed != nullptr) {
        // The point tool is chosen only when the editor has a point but no line; in the other
        // cases the user starts with drawing lines.
        const bool drawLines = ed->findObject(1, kPointKind) == nullptr || ed->findObject(1, kLineKind) != nullptr;
        ed->setToolMode(drawLines ? kLineTool : kPointTool);
    }
    linesChanged_ = false;
    attached_ = ed;
    // Passing false keeps the mere opening of the page from being reported to the owner as a
    // change.
    updateHint(false);
    if (ConfigDataBase* r = record()) {
        // The stored distance is shown under the same condition that makes updateHint enable its
        // box, a complete block.
        if (r->maxDetectionDistance != 0 && isComplete(r->tagFF10)) maximumDistance.setInt(r->maxDetectionDistance);
    }
    changed(this);
    // The hint above was made before the lines were listed.
    if (failure_ == nullptr) showHint();
    busy = 0;
    // The page registers as listener last, so the editor's reports start only once the controls
    // are loaded.
    if (ed != nullptr) ed->setHoverObject(this);
}

void ManOverBoardCameraSettingsDialog::loadControls() {
    ConfigDataBase* r = record();
    if (r == nullptr) return;
    CalibrationLines& b = r->tagFF10;
    constexpr std::uint8_t lensFlags = flag::kFocal | flag::kDistortion;
    // A preset is looked for only when both focal length and distortion are present. A match with
    // a preset locks these boxes; row 0 leaves them open.
    if ((b.presence & lensFlags) == lensFlags) {
        const int row = presetRowOf(b);
        if (lens.m_hWnd != nullptr) lens.SetCurSel(row);
        focalEditable_ = distortionEditable_ = row == 0;
    }
    if ((b.presence & flag::kElevation) != 0) elevation.setFloat(static_cast<float>(elevationOf(b) / kFixedOne));
    if ((b.presence & flag::kDistance) != 0) distance.setFloat(static_cast<float>(b.p6 / kFixedOne));

    const CameraLens camera = cameraLens(*r);
    // The record's focal length takes precedence over the camera's. It is held in thousandths of a
    // millimetre, so 4500 is shown as 4.5.
    std::uint32_t f = camera.focal;
    if ((b.presence & flag::kFocal) != 0) f = b.p5;
    if (f != 0) {
        b.p5 = f;
        focal.setFloat(static_cast<float>(f / 1000.0));
    }

    std::int32_t c1 = camera.k1;
    std::int32_t c2 = camera.k2;
    if ((b.presence & flag::kDistortion) != 0) {
        c1 = b.p4a;
        c2 = b.p4b;
    }
    if (c1 != 0 || c2 != 0) {
        b.p4a = c1;
        b.p4b = c2;
        setEnabled(k1, c1 == 0);
        setEnabled(k2, c2 == 0);
        k1.setFloat(static_cast<float>(c1 / kFixedOne));
        k2.setFloat(static_cast<float>(c2 / kFixedOne));
    } else {
        // Two zero coefficients are shown as empty boxes. An empty box still reads as 0, so
        // onDistortionChanged gets the same numbers.
        k1.clear();
        k2.clear();
    }
}

// Row i of the list stands for the line with the id lines_.id(i), and the selection code relies on
// that order. The rows are rebuilt only when refresh returns true, and the add button is disabled
// once kMaxLines are listed.
bool ManOverBoardCameraSettingsDialog::refreshLineList() {
    if (attached_ == nullptr || !lines_.refresh(*attached_)) return false;
    if (lineList.m_hWnd == nullptr) return true;
    lineList.clear();
    for (int i = 0; i < lines_.count(); ++i) lineList.addString(lineRowText(lines_.id(i)));
    setEnabled(lineList.button, lines_.count() < kMaxLines);
    return true;
}

// Serves both directions, told apart by sender. For a call from the page itself the boxes are
// reloaded from the record; for one from the attached editor they are left alone and the lines may
// be stored. List, selection and vanishing point are brought up to date in both cases as long as
// an editor is attached.
void ManOverBoardCameraSettingsDialog::changed(void* sender) {
    const bool fromEditor = attached_ != nullptr && sender == static_cast<void*>(attached_);
    if (!fromEditor) {
        busy = 1;
        loadControls();
        busy = 0;
    }
    // Without an editor there is no list to refresh.
    if (attached_ == nullptr) return;
    const bool drawn = lineList.m_hWnd != nullptr;
    // Drawing is held back while rows and selection change, so the list is painted once; it has to
    // be switched on again below.
    if (drawn) lineList.SetRedraw(FALSE);
    (void)refreshLineList();

    // Read before placePoint works on the editor, so the list follows the selection as it stood
    // when the change came in.
    const int selected = attached_->selectedId(kLineKind);
    const VanishingOutcome outcome = lines_.placePoint(*attached_);
    // Kept because activate looks at it: after a failure its closing hint must not replace this
    // message in the title.
    failure_ = outcome.message;
    if (outcome.message != nullptr) setTitleText(translated(outcome.message));

    if (drawn) {
        if (selected != 0) {
            const int row = lineList.GetCurSel();
            // GetCurSel gives -1 when no row is selected, so the sign is tested before the row is
            // used as an index.
            if (row < 0 || lines_.id(row) != selected) {
                for (int i = 0; i < lines_.count(); ++i)
                    if (lines_.id(i) == selected) lineList.SetCurSel(i);
                onLineSelected();
            }
        } else {
            // With no line selected in the editor the first row is taken, or none (-1) when the
            // list is empty. onLineSelected then passes the choice on to the editor.
            lineList.SetCurSel(lines_.count() > 0 ? 0 : -1);
            onLineSelected();
        }
        lineList.SetRedraw(TRUE);
        lineList.Invalidate(TRUE);
    }

    if (fromEditor && busy == 0) {
        ConfigDataBase* r = record();
        if (r == nullptr) return;
        if (lines_.count() > 0) linesChanged_ = true;
        // Storing only on a real difference keeps reports that leave the lines as recorded from
        // notifying the owner.
        if (lines_.differsFrom(*attached_, r->format, r->tagFF10)) {
            store();
            // The store's hint would hide why the point did not follow.
            if (outcome.message != nullptr) setTitleText(translated(outcome.message));
        }
    }
}

// Only the pointer is dropped here; unlike activate(false), this makes no call on the editor.
void ManOverBoardCameraSettingsDialog::released(void* /*sender*/) { attached_ = nullptr; }

// Writes the lines through the attached editor or, failing that, the page's current one. The hint
// and the owner are updated even when there is no editor to store from.
void ManOverBoardCameraSettingsDialog::store() {
    ConfigDataBase* r = record();
    GraphicEditorBase* ed = anyEditor();
    if (r != nullptr && ed != nullptr) {
        lines_.store(*ed, r->format, r->tagFF10);
        if (linesChanged_) ed->invalidate();
    }
    updateHint(true);
}

void ManOverBoardCameraSettingsDialog::setEnabled(CWnd& control, bool on) {
    // Returning when the state already matches avoids a repaint, since updateHint runs through
    // these controls after every edit.
    if (control.m_hWnd == nullptr || (control.IsWindowEnabled() != FALSE) == on) return;
    control.EnableWindow(on ? TRUE : FALSE);
    // A box's caption is drawn with its frame, which enabling leaves as it
    // was; it is painted again with the next paint, after the page's own.
    control.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

// Closes every edit made on the page. The maximum distance can be entered only once the block is
// complete, and the focal and distortion boxes follow the flags set by the lens choice.
void ManOverBoardCameraSettingsDialog::updateHint(bool notify) {
    ConfigDataBase* r = record();
    if (r == nullptr) return;
    setEnabled(maximumDistance, isComplete(r->tagFF10));
    setEnabled(k1, distortionEditable_);
    setEnabled(k2, distortionEditable_);
    setEnabled(focal, focalEditable_);
    showHint();
    if (notify && owner_ != nullptr) owner_->changed();
}

void ManOverBoardCameraSettingsDialog::showHint() {
    ConfigDataBase* r = record();
    if (r == nullptr) return;
    // Collects what the hint depends on besides the block itself: the lines and point seen in the
    // editor, the lens state and the distance.
    HintState state;
    state.lines = lines_.count();
    state.vanishingPointPresent = lines_.vanishingPointPresent();
    state.focalEditable = focalEditable_;
    state.maximumDistance = r->maxDetectionDistance;
    setTitleText(hintText(r->tagFF10, state));
}

// On true the callers go on to store although nothing was created; on false they stop.
bool ManOverBoardCameraSettingsDialog::quotaNoteConfirmed() {
    const std::u16string text = translated(u"The maximum number for these items is already reached.");
    const std::u16string caption = translated(u"Note");
    const int answer = showMessageBox(m_hWnd, smart_wstring::fromText(text.c_str(), static_cast<std::uint32_t>(text.size())),
                                      smart_wstring::fromText(caption.c_str(), static_cast<std::uint32_t>(caption.size())),
                                      MB_OK);
    return answer == IDOK;
}

// ---- Operations ------------------------------------------------------------------

void ManOverBoardCameraSettingsDialog::onLineSelected() {
    if (attached_ == nullptr || lineList.m_hWnd == nullptr) return;
    const int row = lineList.GetCurSel();
    // The editor knows a line by its id, not by its row. A row of -1, meaning no selection, leaves
    // the editor's selection as it is.
    if (row >= 0 && row < lines_.count()) (void)attached_->selectObject(kLineKind, lines_.id(row));
    lineList.Invalidate(TRUE);
}

void ManOverBoardCameraSettingsDialog::onLensChanged() {
    if (busy != 0) return;
    ConfigDataBase* r = record();
    if (r == nullptr) return;
    const int row = lens.m_hWnd != nullptr ? lens.GetCurSel() : 0;
    // The order matters: applyLens writes the record, changed reloads the boxes from it, and
    // updateHint comes last because its enabled states must override those loadControls has set.
    focalEditable_ = distortionEditable_ = applyLens(r->tagFF10, row);
    changed(this);
    updateHint(true);
}

void ManOverBoardCameraSettingsDialog::onAddLine() {
    if (attached_ == nullptr) return;
    if (attached_->createDetector(kLineKind) == nullptr && !quotaNoteConfirmed()) return;
    if (busy == 0) store();
}

void ManOverBoardCameraSettingsDialog::onDeleteLine() {
    if (attached_ == nullptr) return;
    attached_->deleteSelectedTask();
    if (busy == 0) store();
}

void ManOverBoardCameraSettingsDialog::onAddVanishingPoint() {
    if (attached_ == nullptr) return;
    // The tool is switched first, so the editor is already in point mode when the point is
    // created.
    attached_->setToolMode(kPointTool);
    if (attached_->createPoint(kPointKind) == nullptr && !quotaNoteConfirmed()) return;
    if (busy == 0) store();
}

void ManOverBoardCameraSettingsDialog::onRemoveVanishingPoint() {
    if (attached_ == nullptr) return;
    attached_->setToolMode(kLineTool);
    attached_->deleteObjectsOfKind(kPointKind);
    // Runs before the store so that the list and lines_ are refreshed from the editor without its
    // points.
    changed(this);
    if (busy == 0) store();
}

// The setters used by loadControls raise EN_CHANGE just as typing does; busy tells the two apart
// here and in the handlers below.
void ManOverBoardCameraSettingsDialog::onElevationChanged() {
    if (busy != 0 || record() == nullptr) return;
    setElevation(record()->tagFF10, elevation.getFloat());
    updateHint(true);
}

void ManOverBoardCameraSettingsDialog::onDistanceChanged() {
    if (busy != 0 || record() == nullptr) return;
    // getFloat returns 0 for an empty box too, so the empty flag is what separates "no distance"
    // from an entered 0.
    setDistance(record()->tagFF10, distance.empty ? std::nullopt : std::optional<double>(distance.getFloat()));
    updateHint(true);
}

void ManOverBoardCameraSettingsDialog::onFocalLengthChanged() {
    if (busy != 0 || record() == nullptr) return;
    setFocalLength(record()->tagFF10, focal.getFloat(), cameraLens(*record()).focal);
    updateHint(true);
}

void ManOverBoardCameraSettingsDialog::onDistortionChanged() {
    if (busy != 0 || record() == nullptr) return;
    // Both boxes share this handler, so the two coefficients are written together whichever one
    // was edited.
    setDistortion(record()->tagFF10, k1.getFloat(), k2.getFloat());
    updateHint(true);
}

void ManOverBoardCameraSettingsDialog::onMaximumDistanceChanged() {
    if (busy != 0 || record() == nullptr) return;
    // The box only marks a value outside its range and still returns it, so it is clamped before
    // narrowing: 70000 is stored as 65535, where a bare cast would give 4464.
    record()->maxDetectionDistance = static_cast<std::uint16_t>(std::clamp(maximumDistance.getInt(), 0, 65535));
    updateHint(true);
}
