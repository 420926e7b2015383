/*
 * Builds a host window with a tab control, joins model, canvas and graphic editor, and drives them
 * with synthetic input. `SetUp` must run before a page is shown, as pages find their parent
 * window, canvas and editor through the model. Clicks go through the simulated screen input, while
 * `drawZone` hands its gestures to the editor directly. Message boxes are answered at once and
 * their texts gathered in `boxes`.
 */
#include "support/zone_page_stage.h"

#include <algorithm>

#include "common/foundation/show_message_box.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "common/wizard/dialog/page/config_dialog.h"
#include "platform/win32/base/message_box_testing.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/host_dialog.h"
#include "support/toolkit_dialog.h"

namespace testsupport {
namespace {

constexpr UINT kHostTemplate = 4821;

}  // namespace

void ZonePageStage::SetUp() {
    ASSERT_TRUE(testsupport::loadDataStyle());
    host = testsupport::makeHostDialog(kHostTemplate, 220, 420);
    ASSERT_TRUE(host);
    host->SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), host.get(), 1093);
    ASSERT_NE(tabs.m_hWnd, nullptr);
    tabs.place(host.get());
    model.parentWindow = host.get();
    setAlgorithm(MainMenuMOB::kMobAlgorithm);
    ConfigData& config = model.record();
    config.format.width = 704;
    config.format.height = 576;
    canvas.setOutputSize(704, 576);
    canvas.setDisplayFlags(GraphicEditorBase::kItemsDisplay | GraphicEditorBase::kMaskDisplay);
    editor.setOwner(&link);
    model.canvas = &canvas;
    model.planes[0] = &editor;
    canvas.setPlane(1, &editor);
    resetMessageBoxFlag();
    // The responder is process-wide and captures this fixture, so `TearDown` has to take it out
    // before the fixture goes.
    plat::win32::setMessageBoxResponder([this](const plat::win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
}

void ZonePageStage::TearDown() {
    plat::win32::setMessageBoxResponder({});
    model.parentWindow = nullptr;
    // A test may have closed the host already. Pumping afterwards lets the messages left by the
    // destruction run while the model and the canvas still exist.
    if (host->m_hWnd != nullptr) host->DestroyWindow();
    plat::win32::testing::pumpUntilIdle();
    canvas.setPlane(1, nullptr);
    model.planes[0] = nullptr;
    model.canvas = nullptr;
    host.reset();
    mui::destroyToolTips();
    plat::win32::testing::pumpUntilIdle();
    styleTesting::resetStyle();
}

void ZonePageStage::setAlgorithm(std::uint32_t id) { model.record().version = id; }

void ZonePageStage::showPage(CConfigDialog& page) {
    ASSERT_TRUE(page.create());
    page.ShowWindow(SW_SHOW);
    page.activate(true);
    plat::win32::testing::pumpUntilIdle();
}

POINT ZonePageStage::centreOf(const CWnd& window) {
    RECT r{};
    window.GetWindowRect(&r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Rows are taken as 36 pixels high and hit at mid-height: row 2 lies 2 * 36 + 18 = 90 pixels below
// the list's top. With `action` the point is 10 pixels inside the right edge. The list is taken as
// not scrolled.
POINT ZonePageStage::rowPoint(const CWnd& list, int row, bool action) {
    RECT r{};
    list.GetWindowRect(&r);
    return {action ? r.right - 10 : r.left + 20, r.top + 36 * row + 18};
}

void ZonePageStage::click(POINT screen) {
    // Moves the input clock on first, so that clicks in a row lie apart in time.
    plat::win32::testing::Input::advanceTime(1000);
    plat::win32::testing::Input::click(screen);
    pumpThroughObjects();
}

// `nodes` must not be empty, since the closing gesture uses its last point. Four nodes give 4 * 3
// + 2 = 14 messages.
void ZonePageStage::drawZone(const std::vector<Gdiplus::PointF>& nodes) {
    constexpr unsigned kMove = 0x0200, kDown = 0x0201, kUp = 0x0202, kDouble = 0x0203;
    for (const Gdiplus::PointF& p : nodes) {
        editor.onMessage(kMove, 0, 0, p);
        editor.onMessage(kDown, 0, 0, p);
        editor.onMessage(kUp, 0, 0, p);
    }
    // Windows sends a double click as down, up, double, up; the loop has already sent the first
    // two at this node.
    editor.onMessage(kDouble, 0, 0, nodes.back());
    editor.onMessage(kUp, 0, 0, nodes.back());
}

plat::gdi::SurfaceRef ZonePageStage::shot(HWND hwnd) {
    // Pending messages run first, so that the changes they make are in the painted picture.
    plat::win32::testing::pumpUntilIdle();
    plat::win32::testing::Screen::paintAll();
    return plat::win32::testing::Screen::snapshotWindow(hwnd, false);
}

int ZonePageStage::changes() const {
    // Counts the log entries that equal this text exactly; the owner's other entries do not
    // matter.
    return static_cast<int>(std::count(ownerLog.begin(), ownerLog.end(), std::string("editor callback")));
}

}  // namespace testsupport
