/*
 * Sets up and takes down a host dialog around each toolkit test, and offers two ways to look at
 * it: pixels, taken after pending messages and painting are done, and input, driven through the
 * window objects' PreTranslateMessage.
 */
#include "support/toolkit_dialog.h"

#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/host_dialog.h"

namespace testsupport {
namespace {

constexpr UINT kTemplate = 4803;

}  // namespace

void ToolkitDialogTest::SetUp() {
    ASSERT_TRUE(testsupport::loadDataStyle());
    dialog = testsupport::makeHostDialog(kTemplate, 300, 240);
    ASSERT_TRUE(dialog);
    dialog->SetWindowPos(nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The AfxSig_end entry ends the table, as in any MFC message map.
    dialog->setMessageEntries([] {
        auto table = mui::Dialog::standardEntries();
        table.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
        return table;
    }());
}

void ToolkitDialogTest::TearDown() {
    // The window goes first because its child windows point to the nodes; flow and nodes are freed
    // only after the messages of its destruction are pumped. GoogleTest also runs TearDown when
    // SetUp failed, hence the null check.
    if (dialog != nullptr && dialog->m_hWnd != nullptr) dialog->DestroyWindow();
    plat::win32::testing::pumpUntilIdle();
    flow.reset();
    nodes.clear();
    dialog.reset();
    mui::destroyToolTips();
    plat::win32::testing::pumpUntilIdle();
    styleTesting::resetStyle();
}

void ToolkitDialogTest::add(mui::LayoutInfo& node) {
    if (!flow) flow = std::make_unique<mui::VFlow>(dialog.get(), 0, std::vector<mui::LayoutInfo*>{});
    flow->add({&node});
}

plat::gdi::SurfaceRef ToolkitDialogTest::shot(HWND hwnd, bool withFrame) {
    plat::win32::testing::pumpUntilIdle();
    plat::win32::testing::Screen::paintAll();
    return plat::win32::testing::Screen::snapshotWindow(hwnd, withFrame);
}

void pumpThroughObjects() {
    // The bound ends the loop even if windows keep posting messages; normally it returns once the
    // queue is empty and pumpUntilIdle reports nothing done.
    for (int round = 0; round < 1000; ++round) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (plat::win32::testing::pumpUntilIdle() == 0) return;
            continue;
        }
        bool taken = false;
        // Walks from the target window up through its parents until one object takes the message,
        // which is then neither translated nor dispatched. Windows without a permanent CWnd are
        // passed over.
        for (HWND w = msg.hwnd; w != nullptr && !taken; w = GetParent(w))
            if (CWnd* object = CWnd::FromHandlePermanent(w)) taken = object->PreTranslateMessage(&msg) != FALSE;
        if (taken) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// COLORREF keeps red in the low byte, so red and blue swap places: 0x00112233 gives 0xFF332211.
std::uint32_t argbOf(COLORREF c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

}  // namespace testsupport
