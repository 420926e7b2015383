/*
 * Loads the style from the source tree's data folder and makes host dialogs, registering the
 * template first because the dialog is created from its id alone.
 */
#include "support/host_dialog.h"

#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"

namespace testsupport {

bool loadDataStyle() {
    styleTesting::resetStyle();
    if (!Style::load(GUNWALE_SOURCE_DIR "/data")) return false;
    Style::updateResources();
    return true;
}

void registerHostTemplate(UINT id, short cx, short cy) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.cx = cx;
    t.cy = cy;
    t.fontFace = u"Tahoma";
    t.pointSize = 8;
    plat::win32::registerDialogTemplate(plat::win32::pluginInstance(), id, t);
}

std::unique_ptr<mui::Dialog> makeHostDialog(UINT id, short cx, short cy) {
    registerHostTemplate(id, cx, cy);
    auto dialog = std::make_unique<mui::Dialog>(static_cast<mui::Dialog*>(nullptr), id);
    // On failure the dialog object is freed on return, but the template stays registered under id.
    if (!dialog->create()) return nullptr;
    return dialog;
}

}  // namespace testsupport
