#pragma once
// The stage of the zone pages' tests: the man-overboard set-up model in a
// host window with a tab control, its graphic editor (plane 0) over a
// 704 x 576 canvas editing the model's record, and helpers to click the
// page's controls, draw zones with the editor's gestures and shoot the page.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/dialog/dialog.h"
#include "common/ui/tab_control/tab_control.h"
#include "common/wizard/dialog/mob/main_menu_mob.h"
#include "common/wizard/dialog/page/config_dialog.h"
#include "platform/gdi/gdi.h"
#include "support/mob_editor.h"
#include "support/setup_windows.h"

namespace testsupport {

class ZonePageStage : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The record's algorithm id (and the editor's) before the page is made.
    void setAlgorithm(std::uint32_t id);
    // Makes the page's window and shows it as the tab dialog does.
    void showPage(CConfigDialog& page);

    // Screen points.
    static POINT centreOf(const CWnd& window);
    static POINT rowPoint(const CWnd& list, int row, bool action = false);
    void click(POINT screen);
    // A polygon drawn with the editor's gestures (canvas pixels), ended by a
    // double click at its last node.
    void drawZone(const std::vector<Gdiplus::PointF>& nodes);
    // The page's painted pixels.
    plat::gdi::SurfaceRef shot(HWND hwnd);
    // The number of configuration changes the model reported.
    int changes() const;

    std::vector<std::string> ownerLog;
    LoggingOwner owner{&ownerLog};
    MainMenuMOB model{&owner, nullptr, nullptr};
    std::unique_ptr<mui::Dialog> host;
    mui::TabControl tabs;
    Canvas canvas{nullptr, nullptr};
    RecordOwner link{&model.record()};
    GraphicEditor editor;
    std::vector<std::u16string> boxes;
};

}  // namespace testsupport
