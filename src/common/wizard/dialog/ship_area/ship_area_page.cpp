/*
 * Keeps the ship-area polygon in the configuration (`tag89`) and the one in the graphic editor
 * equal, in both directions. The half-picture buttons and Remove write the record first, push it
 * to the editor with updateShipArea() and then run syncShipArea(); edits made in the editor arrive
 * through changed() and need just that last step. The page listens to the editor from
 * activate(true) until activate(false), released() or its destruction, and a null `editor_` makes
 * syncShipArea() do nothing.
 */
#include "common/wizard/dialog/ship_area/ship_area_page.h"

#include <algorithm>
#include <cmath>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/editor/graphic/objects/graphic_object.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/translation/translation_catalogue.h"

namespace {

// Corners in the record's own units, where 0x8000 is the full width or height and 0x4000 the
// middle. Both halves have four corners, which usePreset() relies on when it stores the count.
constexpr KIVConfigPoint kLeftHalf[4] = {{0, 0}, {0x4000, 0}, {0x4000, 0x8000}, {0, 0x8000}};
constexpr KIVConfigPoint kRightHalf[4] = {{0x4000, 0}, {0x8000, 0}, {0x8000, 0x8000}, {0x4000, 0x8000}};

std::u16string text(const char16_t* source) { return tr("Task_Wizard", source); }

// A pixel of the editor to the nearest whole pixel.
std::int32_t nearestPixel(float v) { return static_cast<std::int32_t>(std::trunc(v + 0.5f)); }

}  // namespace

CManOverboardSettingsDialog::CManOverboardSettingsDialog(mui::TabControl* tabs, MainMenu* owner)
    : CConfigDialog(tabs, owner),
      removeButton(text(u"Remove")),
      leftButton(text(u"Left")),
      rightButton(text(u"Right")) {
    busy = 1;
    spacer_.margins = RECT{};
}

// The editor holds a plain pointer to the page as its listener, so the link has to go before the
// page does.
CManOverboardSettingsDialog::~CManOverboardSettingsDialog() { withdraw(); }

ConfigDataBase* CManOverboardSettingsDialog::record() const {
    return owner_ != nullptr ? owner_->configuration : nullptr;
}

BOOL CManOverboardSettingsDialog::OnInitDialog() {
    CConfigDialog::OnInitDialog();
    makeTitle(text(u"Draw the ship area"),
              text(u"Mark the ship area with the yellow field. Follow the ship outline as close as possible."));
    hint.create(this, text(u"Preselect the ship area side."));
    mui::VFlow flow(this, 0, {});
    flow.add({&hint});
    const int gap = mui::units(1.5);
    const int rowHeight = leftButton.getSize().cy + leftButton.margins.top + leftButton.margins.bottom;
    RECT row{rect.left, flow.rect.bottom + hint.margins.bottom + gap, rect.right, 0};
    row.bottom = row.top + rowHeight;
    mui::Grid sides(this, 0, {&leftButton, &rightButton}, &row);
    row.top = sides.rect.bottom + gap;
    row.bottom = row.top + rowHeight;
    // The spacer takes the first cell, so that Remove stands in the second one, below the
    // right-half button.
    mui::Grid removal(this, 0, {&spacer_, &removeButton}, &row);
    setContentHeight(removal.rect.bottom);

    using ThisClass = CManOverboardSettingsDialog;
    // A control's tab order doubles as its command id, so the id is read here from the button
    // instead of from a constant.
    auto clicked = [](const mui::Button& b, AFX_PMSG handler) {
        const UINT id = static_cast<UINT>(b.tabOrder);
        return AFX_MSGMAP_ENTRY{WM_COMMAND, BN_CLICKED, id, id, AfxSig_vv, handler};
    };
    installEntries({clicked(leftButton, GUNWALE_PMSG(void (CWnd::*)(), onLeft)),
                    clicked(rightButton, GUNWALE_PMSG(void (CWnd::*)(), onRight)),
                    clicked(removeButton, GUNWALE_PMSG(void (CWnd::*)(), onRemove))});
    const ConfigDataBase* config = record();
    enableButtons(config != nullptr && config->tag89.flag0);
    // Until here syncShipArea() returns at once, so a notification during the set-up cannot alter
    // the record.
    busy = 0;
    return TRUE;
}

// The buttons exclude each other: a half can be chosen while no area exists, and Remove works
// while one does.
void CManOverboardSettingsDialog::enableButtons(bool present) {
    removeButton.enable(present);
    leftButton.enable(!present);
    rightButton.enable(!present);
}

// `editor_` is cleared before the editor is called, so a callback from clearHoverObject() finds
// the page already detached. The listener test keeps the page from removing another listener that
// has registered since.
void CManOverboardSettingsDialog::withdraw() {
    if (editor_ != nullptr) {
        GraphicEditorBase* e = editor_;
        editor_ = nullptr;
        if (e->listener() == this) e->clearHoverObject(this);
    }
}

void CManOverboardSettingsDialog::activate(bool on) {
    if (!on) {
        withdraw();
        return;
    }
    if (!create()) return;
    setHelpPage(kHelpPage);
    if (owner_ != nullptr) owner_->selectEditorPlane(0);
    GraphicEditorBase* e = editor();
    if (e != nullptr) {
        e->setToolMode(kToolMode);
        e->setHoverObject(this);
    }
    // Stored after the registration, so that on a first activation a changed() raised by the calls
    // above still meets a null `editor_` and leaves the record alone.
    editor_ = e;
    const ConfigDataBase* config = record();
    enableButtons(config != nullptr && config->tag89.flag0);
}

void CManOverboardSettingsDialog::changed(void* /*sender*/) { syncShipArea(false); }

// The editor is dropping its listeners itself, so the pointer is forgotten without calling back
// into the editor.
void CManOverboardSettingsDialog::released(void* /*sender*/) { editor_ = nullptr; }

void CManOverboardSettingsDialog::usePreset(const KIVConfigPoint (&points)[4]) {
    ConfigDataBase* config = record();
    if (config == nullptr || config->tag89.flag0) return;
    config->tag89.flag0 = true;
    // The count is stored less three, the smallest polygon: 1 stands for the four corners copied
    // below.
    config->tag89.pointCountMinus3 = 1;
    std::copy(std::begin(points), std::end(points), config->tag89.points);
    // The record stores the polygon also when no editor is attached.
    config->setOption(kShipAreaOption, true);
    // The editor has to get the polygon before the sync. Without its object, syncShipArea() would
    // take the area for removed and clear `flag0` again.
    if (editor_ != nullptr) editor_->updateShipArea(config->tag89);
    syncShipArea(true);
}

void CManOverboardSettingsDialog::onLeft() { usePreset(kLeftHalf); }
void CManOverboardSettingsDialog::onRight() { usePreset(kRightHalf); }

void CManOverboardSettingsDialog::onRemove() {
    ConfigDataBase* config = record();
    if (config == nullptr || !config->tag89.flag0) return;
    config->tag89.flag0 = false;
    if (editor_ != nullptr) editor_->updateShipArea(config->tag89);
    // Forced, because the flag is already false: the sync would find record and editor in
    // agreement and not tell the model.
    syncShipArea(true);
}

void CManOverboardSettingsDialog::syncShipArea(bool forced) {
    ConfigDataBase* config = record();
    if (busy != 0 || editor_ == nullptr || config == nullptr) return;
    ShipArea& area = config->tag89;
    const GO_DetectorBase* object = editor_->findObjectByKind(objectKind::kShipArea, kShipAreaId);
    // The buttons follow the object, not the record, so an outline still being drawn already
    // disables the two halves.
    enableButtons(object != nullptr);
    bool change = forced;
    if (object != nullptr) {
        const int n = object->imageCount();
        // An outline of fewer than three nodes (one being drawn) is no area
        // yet: the record keeps what it has.
        if (n >= 3) {
            // The editor's pixels are those of its canvas's frame; the
            // record's analysis format may not have caught up with it.
            KavrelFormat format = config->format;
            if (const Canvas* canvas = editor_->canvas(); canvas != nullptr && canvas->width() > 0 &&
                                                          canvas->height() > 0) {
                format.width = canvas->width();
                format.height = canvas->height();
            }
            // Nodes beyond the record's capacity are left out; the polygon then closes from the
            // last one kept.
            const int kept = std::min<int>(n, ShipArea::maxPoints);
            if (static_cast<std::uint32_t>(kept) != area.pointCount()) {
                // `kept` is at least 3 here, so the subtraction cannot wrap; five nodes are stored
                // as 2.
                area.pointCountMinus3 = static_cast<std::uint8_t>(kept - 3);
                change = true;
            }
            for (int i = 0; i < kept; ++i) {
                const Gdiplus::PointF& p = object->imagePoint(i);
                const auto x = static_cast<std::uint16_t>(format.toUnitX(nearestPixel(p.X)));
                const auto y = static_cast<std::uint16_t>(format.toUnitY(nearestPixel(p.Y)));
                // Compared in stored units after rounding, so a shift within one pixel is no
                // change: 100.6 and 101.4 both become 101.
                if (area.points[i].x != x || area.points[i].y != y) {
                    area.points[i] = {x, y};
                    change = true;
                }
            }
            config->setOption(kShipAreaOption, true);
            // Tested before the flag is set: an area that reappears counts as a change even if its
            // points equal those left in the record.
            if (!area.flag0) change = true;
            area.flag0 = true;
        }
    } else if (area.flag0) {
        area.flag0 = false;
        change = true;
    }
    if (change && owner_ != nullptr) owner_->changed();
}
