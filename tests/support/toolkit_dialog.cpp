#include "support/toolkit_dialog.h"

#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"

namespace testsupport {
namespace {

constexpr UINT kTemplate = 4803;

}  // namespace

void ToolkitDialogTest::SetUp() {
    styleTesting::resetStyle();
    ASSERT_TRUE(Style::load(GUNWALE_SOURCE_DIR "/data"));
    Style::updateResources();
    DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.cx = 300;
    t.cy = 240;
    t.fontFace = u"Tahoma";
    t.pointSize = 8;
    plat::win32::registerDialogTemplate(plat::win32::pluginInstance(), kTemplate, t);
    dialog = std::make_unique<mui::Dialog>(static_cast<mui::Dialog*>(nullptr), kTemplate);
    ASSERT_TRUE(dialog->create());
    dialog->SetWindowPos(nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog->setMessageEntries([] {
        auto table = mui::Dialog::standardEntries();
        table.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
        return table;
    }());
}

void ToolkitDialogTest::TearDown() {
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
    for (int round = 0; round < 1000; ++round) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (plat::win32::testing::pumpUntilIdle() == 0) return;
            continue;
        }
        bool taken = false;
        for (HWND w = msg.hwnd; w != nullptr && !taken; w = GetParent(w))
            if (CWnd* object = CWnd::FromHandlePermanent(w)) taken = object->PreTranslateMessage(&msg) != FALSE;
        if (taken) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::uint32_t argbOf(COLORREF c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

}  // namespace testsupport
