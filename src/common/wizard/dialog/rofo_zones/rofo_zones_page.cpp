/*
 * Extends the shared zone list page with two properties of the selected zone, its plane's
 * orientation and its distance to the reference plane. Selecting a zone copies its attributes into
 * the controls; editing a control writes the attribute back to the zone in the editor. The zones
 * are then stored in the record if they differ from it and the page is not busy. Two flags keep
 * these directions apart: busy holds back storing, showing_ also holds back writing the distance.
 */
#include "common/wizard/dialog/rofo_zones/rofo_zones_page.h"

#include <cmath>

#include "common/ui/translation/translation_catalogue.h"

namespace {

std::u16string text(const char16_t* source) { return tr("Task_Wizard", source); }

ZoneListPage::Settings settings() {
    return {objectKind::kRofoZone, StartAreaDialog::kQuota, u"ROFO zone %d", false, StartAreaDialog::kHelpPage,
            StartAreaDialog::kToolMode};
}

// Metres to signed 16.16, truncated towards zero and held within 32 bits.
std::int32_t fixedMetres(float metres) {
    // 2.5 m becomes 163840. The negated test below also catches a NaN, which fails every
    // comparison and so ends as the lowest value.
    const double v = std::trunc(static_cast<double>(metres) * 65536.0);
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (v > 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

}  // namespace

StartAreaDialog::StartAreaDialog(mui::TabControl* tabs, MainMenu* owner)
    : ZoneListPage(tabs, owner, settings(), text(u"List of ROFO zones:"), 4, {}),
      properties(text(u"Properties of the selected zone")),
      orientation(text(u"Orientation of plane")),
      distance(text(u"Distance to reference plane [m]"), 0, 0, 2) {}

BOOL StartAreaDialog::OnInitDialog() {
    CConfigDialog::OnInitDialog();
    makeTitle(text(u"ROFO zones"), text(u"After calibration, mark zones where people can fall overboard. Draw an area "
                                        u"clicking the image for each node. Double-click to finish."));
    properties.create(this, properties.text);
    mui::VFlow flow(this, 0, {});
    flow.add({&list, &properties, &orientation, &distance});

    std::vector<AFX_MSGMAP_ENTRY> own = listEntries();
    using ThisClass = StartAreaDialog;
    // The entries are bound to the controls through their tabOrder, read here after the layout has
    // added them.
    const UINT combo = static_cast<UINT>(orientation.tabOrder);
    const UINT box = static_cast<UINT>(distance.tabOrder);
    own.push_back({WM_COMMAND, CBN_SELCHANGE, combo, combo, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), handleOrientation)});
    own.push_back({WM_COMMAND, EN_CHANGE, box, box, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), handleDistance)});
    installEntries(own);

    // The order matters: the list index is stored as the zone's orientation, 0 for horizontal and
    // 1 for vertical.
    orientation.addString(text(u"Horizontal"));
    orientation.addString(text(u"Vertical"));
    orientation.SetCurSel(0);
    distance.setPrecision(2);
    distance.setMinFloat(-100.0f);
    distance.setMaxFloat(100.0f);
    distance.setFloat(0.0f);
    // Off until there is a zone whose properties can be edited.
    enableProperties(false);

    onEditorChanged(this);
    busy = 0;
    return TRUE;
}

void StartAreaDialog::enableProperties(bool on) {
    enableWithFrame(orientation, on);
    enableWithFrame(distance, on);
}

void StartAreaDialog::enableForList(bool any) { enableProperties(any); }

// Looks the zone up anew on each call instead of keeping a pointer. Null when nothing is selected,
// there is no editor or the object is of another type.
GO_SensitivePolygon* StartAreaDialog::selectedZone() const {
    const int id = selectedListedId();
    if (id == 0 || editor_ == nullptr) return nullptr;
    return dynamic_cast<GO_SensitivePolygon*>(editor_->findObject(id, settings_.kind));
}

void StartAreaDialog::zoneSelected(int id) {
    if (id == 0 || editor_ == nullptr) return;
    auto* zone = dynamic_cast<GO_SensitivePolygon*>(editor_->findObject(id, settings_.kind));
    if (zone == nullptr) return;
    if (orientation.m_hWnd != nullptr && !orientation.IsWindowEnabled()) enableWithFrame(orientation, true);
    enableWithFrame(distance, true);
    ZoneAttributes attributes(zone->zoneFlag, zone->zoneData);
    // These values stay if the attribute block is damaged: a distance just below zero and an
    // orientation that matches no list entry.
    std::int32_t metres = -1;
    std::uint8_t plane = 255;
    if (!attributes.damaged()) {
        metres = static_cast<std::int32_t>(attributes.value(zoneAttribute::kDistance));
        plane = attributes.find(zoneAttribute::kOrientation).lastByte;
    }
    // Fewer than two entries cannot hold both distance and orientation, so both are written. The
    // orientation follows only if the distance found room.
    if (attributes.count() < 2) {
        ZoneAttributes::Entry entry;
        entry.tag = zoneAttribute::kOrientation;
        entry.length = 1;
        entry.value[0] = plane;
        // A block that has no room keeps what it has.
        if (attributes.set(zoneAttribute::kDistance, static_cast<std::uint32_t>(metres), 4)) (void)attributes.put(entry);
    }
    // The old value is put back at the end rather than 0, so a caller that was already busy stays
    // busy.
    const std::uint8_t wasBusy = busy;
    busy = 1;
    showing_ = true;
    // Setting the text triggers the change handler, which showing_ makes return at once. The
    // stored value is 16.16 fixed point, so 163840 shows as 2.5.
    distance.setFloat(static_cast<float>(metres / 65536.0));
    showing_ = false;
    if (orientation.m_hWnd != nullptr && orientation.GetCurSel() != plane) orientation.SetCurSel(plane);
    busy = wasBusy;
}

void StartAreaDialog::onOrientationChanged() {
    GO_SensitivePolygon* zone = selectedZone();
    if (zone == nullptr || orientation.m_hWnd == nullptr) return;
    const int index = orientation.GetCurSel();
    // The index is negative while no entry is selected; there is nothing to write then.
    if (index < 0) return;
    ZoneAttributes::Entry entry;
    entry.tag = zoneAttribute::kOrientation;
    entry.length = 1;
    entry.value[0] = static_cast<std::uint8_t>(index);
    // Colours follow the orientation only when the attribute was really stored, so the drawing
    // does not show a value the zone lacks.
    if (ZoneAttributes(zone->zoneFlag, zone->zoneData).put(entry)) {
        zone->setColorsByKind(index != 0);
        zone->invalidate();
    }
    // Compared first, so choosing the same entry again does not store the zones once more.
    if (zonesDiffer() && busy == 0) storeZones();
}

void StartAreaDialog::onDistanceChanged() {
    // The box showing a zone's distance (rounded to 2 decimals) must not
    // write that rounded value back.
    if (showing_) return;
    // Without the check above, a stored 80908 (about 1.2346 m) would be shown as 1.23 and written
    // back as 80609 just by selecting the zone.
    GO_SensitivePolygon* zone = selectedZone();
    if (zone == nullptr) return;
    const std::int32_t metres = fixedMetres(distance.getFloat());
    (void)ZoneAttributes(zone->zoneFlag, zone->zoneData).set(zoneAttribute::kDistance, static_cast<std::uint32_t>(metres), 4);
    if (zonesDiffer() && busy == 0) storeZones();
}

// A missing record counts as no difference, so the handlers above do not try to store.
bool StartAreaDialog::recordsDiffer(const zones::ZoneShapes& shapes) {
    const ConfigDataBase* config = record();
    return config != nullptr && zones::differs(shapes, config->tagFF11);
}

bool StartAreaDialog::replaceRecords(const zones::ZoneShapes& shapes) {
    ConfigDataBase* config = record();
    return config != nullptr && zones::replace(config->tagFF11, shapes);
}
