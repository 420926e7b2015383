/*
 * Runs a settings page for mask polygons and, in two algorithm families, for the detection
 * parameters below the mask list. A changed control first updates a plain member copy such as
 * duration; storeIfDiffer then compares the copies and the polygons with the configuration and
 * stores only on a difference. In the other direction, reloadControls fills the controls straight
 * from the configuration and reloadParameters refreshes the copies. While busy is nonzero,
 * storeIfDiffer stores nothing, which covers dialog set-up and an editor rebuild.
 */
#include "common/wizard/dialog/masks/mask_page.h"

#include <algorithm>
#include <cmath>

#include "common/ui/translation/translation_catalogue.h"

namespace {

std::u16string text(const char16_t* source) { return tr("Task_Wizard", source); }

ZoneListPage::Settings settings() {
    return {objectKind::kMask, InsensitiveAreaDialog::kQuota, u"Kiv mask %d", true, InsensitiveAreaDialog::kHelpPage,
            InsensitiveAreaDialog::kToolMode};
}

}  // namespace

InsensitiveAreaDialog::InsensitiveAreaDialog(mui::TabControl* tabs, MainMenu* owner)
    : ZoneListPage(tabs, owner, settings(), text(u"List of Kiv masks:"), 8, text(u"Add mask")),
      durationBox(text(u"Min. tracking duration [s]"), 0, 0, 2),
      distanceBox(text(u"Min. tracking distance"), 0, 0, 0),
      slider(text(u"Sensitivity")) {}

// An id such as 0xB0C20005 gives 0xB0C20000. Without a configuration the result is 0, which equals
// neither family constant, so callers fall through to the plain mask list.
std::uint32_t InsensitiveAreaDialog::family() const {
    const ConfigDataBase* config = record();
    return config != nullptr ? config->version & 0xFFFF0000u : 0;
}

BOOL InsensitiveAreaDialog::OnInitDialog() {
    CConfigDialog::OnInitDialog();
    makeTitle(text(u"Kiv Masking"), text(u"Mask irrelevant areas to limit processing efforts and to prevent false "
                                         u"alarms. Draw a mask clicking the image for each node. Double-click to finish."));
    const std::uint32_t f = family();
    if (f == kMotionFamily) list.setVisibleRows(7);
    if (f == kTrackingFamily) list.setVisibleRows(4);
    mui::VFlow flow(this, 0, {});
    flow.add({&list});
    if (f == kMotionFamily || f == kTrackingFamily) {
        section.create(this, text(f == kMotionFamily ? u"Motion Parameter" : u"Tracking Parameters"));
        if (f == kTrackingFamily) slider.label = text(u"Tracking sensitivity");
        flow.add({&section, &slider});
        // Motion sensitivity runs from 0 to 100 in steps of 10, tracking sensitivity from 0 to 4
        // in steps of 1.
        slider.min = 0;
        slider.max = f == kMotionFamily ? 100.0f : 4.0f;
        slider.setStep(f == kMotionFamily ? 10.0f : 1.0f);
    }
    if (f == kTrackingFamily) {
        const int gap = mui::units(1);
        // The bottom edge stays 0 until the row's grid has been set up, because only then does
        // getSize give its height. The second row starts from the first one's final bottom, so the
        // two blocks cannot be swapped.
        RECT row{rect.left, flow.rect.bottom + gap, rect.right, 0};
        durationRow_.setup(this, 0, {&durationCheck, &durationBox}, {1, 11});
        row.bottom = row.top + durationRow_.getSize().cy;
        durationRow_.place(row, this);
        row.top = durationRow_.rect.bottom + gap;
        distanceRow_.setup(this, 0, {&distanceCheck, &distanceBox}, {1, 11});
        row.bottom = row.top + distanceRow_.getSize().cy;
        distanceRow_.place(row, this);
        setContentHeight(distanceRow_.rect.bottom);
        distanceBox.setMinInt(kMinDistance);
        distanceBox.setMaxInt(kMaxDistance);
        distanceBox.setInt(kMinDistance);
        // The box works in seconds while the configuration counts 1/150 s: 0.5 s is 75 units and
        // 2.0 s is 300, the same limits as kMinDuration and kMaxDuration.
        durationBox.setPrecision(2);
        durationBox.setMinFloat(0.5f);
        durationBox.setMaxFloat(2.0f);
        durationBox.setFloat(0.5f);
    }

    std::vector<AFX_MSGMAP_ENTRY> own = listEntries();
    using ThisClass = InsensitiveAreaDialog;
    // The control ids are the tabOrder values held by the control objects, so these entries are
    // built at run time instead of in a static message map.
    auto command = [](const mui::LayoutInfo& control, UINT code, AFX_PMSG handler) {
        const UINT id = static_cast<UINT>(control.tabOrder);
        return AFX_MSGMAP_ENTRY{WM_COMMAND, code, id, id, AfxSig_vv, handler};
    };
    own.push_back(command(durationCheck, BN_CLICKED, GUNWALE_PMSG(void (CWnd::*)(), handleDurationEnabled)));
    own.push_back(command(distanceCheck, BN_CLICKED, GUNWALE_PMSG(void (CWnd::*)(), handleDistanceEnabled)));
    // The two boxes report when they lose the focus, so a half-typed number is not taken over.
    own.push_back(command(durationBox, EN_KILLFOCUS, GUNWALE_PMSG(void (CWnd::*)(), handleDurationChanged)));
    own.push_back(command(distanceBox, EN_KILLFOCUS, GUNWALE_PMSG(void (CWnd::*)(), handleDistanceChanged)));
    own.push_back({WM_HSCROLL, 0, 0, 0, AfxSig_lwl, GUNWALE_PMSG(LRESULT (CWnd::*)(WPARAM, LPARAM), handleScroll)});
    installEntries(own);

    reloadParameters();
    // Cleared last, so that nothing raised while the controls are being filled can store through
    // storeIfDiffer.
    busy = 0;
    return TRUE;
}

void InsensitiveAreaDialog::reloadParameters() {
    // The copies below are read after this call, so they pick up values that the reload has
    // corrected in the configuration.
    onEditorChanged(this);
    const ConfigDataBase* config = record();
    if (config == nullptr) return;
    const std::uint32_t f = family();
    if (f == kMotionFamily) sensitivity = config->tag72;
    if (f == kTrackingFamily) {
        sensitivity = config->tag27.byte0;
        durationEnabled = config->tag27.flagA;
        distanceEnabled = config->tag27.flagB;
        duration = config->tag27.valueA;
        distance = config->tag27.valueB;
    }
}

void InsensitiveAreaDialog::reloadControls() {
    ConfigDataBase* config = record();
    if (config == nullptr) return;
    const std::uint32_t f = family();
    if (f == kMotionFamily && config->getOption(kMotionOption)) {
        slider.setValue(config->tag72);
        return;
    }
    // Without its option the stored tracking block is not in use: the slider shows 0 and the block
    // is neither shown nor corrected.
    if (f != kTrackingFamily || !config->getOption(kTrackingOption)) {
        slider.setValue(0);
        return;
    }
    TrackingParameters& t = config->tag27;
    slider.setValue(t.byte0);
    // One of the two limits is always in use.
    durationCheck.setChecked(t.flagA);
    enableWithFrame(durationBox, t.flagA);
    // This refresh also writes to the configuration. With both flags off, flagB becomes true: the
    // distance limit is checked and its box enabled, while its check box stays disabled until the
    // duration limit is switched on.
    if (!t.flagA) t.flagB = true;
    enableWithFrame(distanceCheck, t.flagA);
    distanceCheck.setChecked(t.flagB);
    enableWithFrame(distanceBox, t.flagB);
    if (!t.flagB) t.flagA = true;
    enableWithFrame(durationCheck, t.flagB);
    // Out-of-range values are corrected in the configuration itself: a duration of 40 becomes 75,
    // a distance of 50 becomes 32.
    t.valueA = static_cast<std::uint16_t>(std::clamp<std::int32_t>(t.valueA, kMinDuration, kMaxDuration));
    t.valueB = static_cast<std::uint16_t>(std::clamp<std::int32_t>(t.valueB, kMinDistance, kMaxDistance));
    // A box is rewritten only if the stored value differs from the copy. The copies start at -1,
    // which no clamped value equals, so the first load fills both boxes; 120 units show as 0.8 s.
    if (t.valueA != duration) durationBox.setFloat(static_cast<float>(t.valueA) / kDurationUnits);
    if (t.valueB != distance) distanceBox.setInt(t.valueB);
}

// The comparison runs even while busy; only the storing is held back.
void InsensitiveAreaDialog::storeIfDiffer() {
    if (zonesDiffer() && busy == 0) storeZones();
}

void InsensitiveAreaDialog::onDurationEnabled() {
    const bool on = durationCheck.isChecked();
    enableWithFrame(durationBox, on);
    // Switching one limit off locks the other's check box, so the user cannot turn both off.
    enableWithFrame(distanceCheck, on);
    durationEnabled = on;
    storeIfDiffer();
}

void InsensitiveAreaDialog::onDistanceEnabled() {
    const bool on = distanceCheck.isChecked();
    enableWithFrame(distanceBox, on);
    enableWithFrame(durationCheck, on);
    distanceEnabled = on;
    storeIfDiffer();
}

void InsensitiveAreaDialog::onDurationChanged() {
    // Rounds to the nearest unit: 1.25 s is 187.5 units, plus 0.5 gives 188.
    const double units = std::trunc(static_cast<double>(durationBox.getFloat()) * kDurationUnits + 0.5);
    // Written as a negation so that a NaN also lands here and takes the upper limit instead of
    // reaching the integer cast.
    if (!(units <= kMaxDuration)) {
        duration = kMaxDuration;
        durationBox.setFloat(2.0f);
    } else if (units < kMinDuration) {
        duration = kMinDuration;
        durationBox.setFloat(0.5f);
    } else {
        duration = static_cast<std::int32_t>(units);
    }
    storeIfDiffer();
}

void InsensitiveAreaDialog::onDistanceChanged() {
    distance = distanceBox.getInt();
    storeIfDiffer();
}

void InsensitiveAreaDialog::onSliderScrolled(CWnd* source) {
    // The WM_HSCROLL entry names no control, so scrolls from other windows arrive here too. A
    // handle without a permanent CWnd gives null and is dropped as well.
    if (source != static_cast<CWnd*>(&slider)) return;
    const std::uint32_t f = family();
    if (f == kMotionFamily || f == kTrackingFamily) sensitivity = static_cast<std::int32_t>(std::trunc(slider.value));
    storeIfDiffer();
}

bool InsensitiveAreaDialog::parametersDiffer() const {
    const ConfigDataBase* config = record();
    if (config == nullptr) return false;
    const std::uint32_t f = family();
    if (f == kMotionFamily) return sensitivity != config->tag72;
    if (f != kTrackingFamily) return false;
    const TrackingParameters& t = config->tag27;
    if (sensitivity != t.byte0 || durationEnabled != t.flagA || distanceEnabled != t.flagB) return true;
    // A value counts only while its limit is enabled; a changed duration behind a cleared check
    // box triggers no store by itself.
    if (durationEnabled && duration != t.valueA) return true;
    return distanceEnabled && distance != t.valueB;
}

void InsensitiveAreaDialog::onEditorChanged(void* sender) {
    // An editor notice can arrive before the page has a window; if none can be made, the notice is
    // dropped.
    if (m_hWnd == nullptr && !create()) return;
    ZoneListPage::onEditorChanged(sender);
}

bool InsensitiveAreaDialog::zonesDiffer() {
    // Both results are taken before they are combined, so the base comparison runs even when a
    // parameter already differs.
    const bool parameters = parametersDiffer();
    const bool masks = ZoneListPage::zonesDiffer();
    return parameters || masks;
}

bool InsensitiveAreaDialog::recordsDiffer(const zones::ZoneShapes& shapes) {
    const ConfigDataBase* config = record();
    return config != nullptr && zones::differs(shapes, config->sensitiveArea.polygons);
}

bool InsensitiveAreaDialog::replaceRecords(const zones::ZoneShapes& shapes) {
    ConfigDataBase* config = record();
    if (config == nullptr || !zones::replace(config->sensitiveArea.polygons, shapes)) return false;
    // A configuration that carries no masking tag yet would not write the
    // masks at all: they go out as the polygon list.
    if (shapes.count > 0 && !config->getOption(kMaskAreasOption) && !config->getOption(kMaskPolygonsOption) &&
        !config->getOption(kBlockMaskOption)) {
        config->sensitiveArea.usePolygons = true;
        config->setOption(kMaskPolygonsOption, true);
    }
    return true;
}

void InsensitiveAreaDialog::storeMore() {
    ConfigDataBase* config = record();
    if (config == nullptr) return;
    const std::uint32_t f = family();
    if (f == kMotionFamily) {
        config->tag72 = static_cast<std::uint8_t>(sensitivity);
        // Setting the option makes the value count: reloadControls shows 0 for the slider without
        // it.
        config->setOption(kMotionOption, true);
    }
    if (f == kTrackingFamily) {
        TrackingParameters& t = config->tag27;
        t.byte0 = static_cast<std::uint8_t>(sensitivity);
        t.flagA = durationEnabled;
        t.flagB = distanceEnabled;
        // A copy still at -1 was never loaded; the cast would turn it into 65535.
        if (duration >= 0) t.valueA = static_cast<std::uint16_t>(duration);
        if (distance >= 0) t.valueB = static_cast<std::uint16_t>(distance);
        config->setOption(kTrackingOption, true);
    }
    if (compared_) config->sensitivityMaskOutdated = 1;
}

// Puts the page back to the configuration. The base OnCancel is not called, so Escape does not end
// the dialog.
void InsensitiveAreaDialog::OnCancel() {
    ConfigDataBase* config = record();
    GraphicEditorBase* e = editor_ != nullptr ? editor_ : editor();
    if (config != nullptr && e != nullptr) {
        // The editor's notices while it rebuilds must not store a half list.
        const std::uint8_t wasBusy = busy;
        busy = 1;
        e->writeIdsOfKind(config->sensitiveArea.polygons, objectKind::kMask);
        // Restores the earlier value instead of 0, so a page that was already busy stays so.
        busy = wasBusy;
    }
    reloadParameters();
    onEditorChanged(this);
}
