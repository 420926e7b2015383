/*
 * Fills in the shared zone list page for no-ROFO zones: the set-up builds header, list and message
 * table before it takes in the editor's state, and the two overrides tie the page to the polygon
 * list in the record.
 */
#include "common/wizard/dialog/no_rofo_zones/no_rofo_zones_page.h"

#include "common/ui/translation/translation_catalogue.h"

namespace {

std::u16string text(const char16_t* source) { return tr("Task_Wizard", source); }

ZoneListPage::Settings settings() {
    return {objectKind::kNoRofoZone, MaskStartAreaDialog::kQuota, u"No-ROFO zone %d", true,
            MaskStartAreaDialog::kHelpPage, MaskStartAreaDialog::kToolMode};
}

}  // namespace

MaskStartAreaDialog::MaskStartAreaDialog(mui::TabControl* tabs, MainMenu* owner)
    : ZoneListPage(tabs, owner, settings(), text(u"List of no-ROFO zones:"), 8, {}) {}

BOOL MaskStartAreaDialog::OnInitDialog() {
    CConfigDialog::OnInitDialog();
    makeTitle(text(u"No-ROFO zones"),
              text(u"Mask zones where people can not fall overboard like solid walls or water. Draw an area clicking "
                   u"the image for each node. Double-click to finish."));
    // Created after the header, which has moved the top of the layout area down.
    mui::VFlow flow(this, 0, {});
    flow.add({&list});
    installEntries(listEntries());
    onEditorChanged(this);
    busy = 0;
    return TRUE;
}

// Without a record nothing counts as different, whereas replaceRecords reports failure.
bool MaskStartAreaDialog::recordsDiffer(const zones::ZoneShapes& shapes) {
    const ConfigDataBase* config = record();
    return config != nullptr && zones::differs(shapes, config->tag89.polygons);
}

bool MaskStartAreaDialog::replaceRecords(const zones::ZoneShapes& shapes) {
    ConfigDataBase* config = record();
    return config != nullptr && zones::replace(config->tag89.polygons, shapes);
}
