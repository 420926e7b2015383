/*
 * Places a recording panel beside a view inside a host frame and checks its parent, its size and
 * the messages it keeps. The messages stay readable after the window itself has been destroyed
 * with its frame.
 */
#include "support/host/host_panel.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/ui.h"
#include "platform/win32/ui/window_testing.h"
#include "support/plain_window.h"

namespace {

using pluginhost::HostPanel;

// The panel asks for a position right of the 352 wide view and hangs on the frame, not on the view
// it was given.
TEST(HostPanel, IsAChildOfTheHostsTopLevelWindowAndRecordsWhatItReceives) {
    HWND frame = testsupport::createPlainWindow(WS_POPUP | WS_VISIBLE, 800, 700);
    HWND view = CreateWindowExW(0, testsupport::plainWindowClass(), u"", WS_CHILD | WS_VISIBLE, 0, 0, 352, 288, frame,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    {
        HostPanel panel(view, 360, 0);
        ASSERT_NE(panel.window(), nullptr);
        EXPECT_EQ(GetParent(panel.window()), frame);
        RECT r;
        GetWindowRect(panel.window(), &r);
        EXPECT_EQ(r.left, 360);
        EXPECT_EQ(r.right - r.left, 315);
        EXPECT_EQ(r.bottom - r.top, 680);
        // The option's decimal text names the window again.
        EXPECT_EQ(reinterpret_cast<HWND>(std::strtoull(panel.optionValue().c_str(), nullptr, 10)), panel.window());
        EXPECT_FALSE(panel.messages().empty());  // creation's own messages
        // Drops the messages of creation, so that the counts below start from nothing.
        panel.clear();
        // The set-up window's two kinds of change, sent and posted, and others.
        SendMessageW(panel.window(), HostPanel::kChangedMessage, 1, (3 << 16) | 7);
        // A sent message is recorded at once, a posted one when the queue is pumped, so the sent
        // one comes first.
        PostMessageW(panel.window(), HostPanel::kChangedMessage, 0, 0);
        SendMessageW(panel.window(), WM_USER + 1, 5, 6);
        plat::win32::testing::pumpUntilIdle();
        const auto changes = panel.received(HostPanel::kChangedMessage);
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].wParam, 1u);
        EXPECT_EQ(changes[0].lParam, (3 << 16) | 7);
        EXPECT_EQ(changes[1].wParam, 0u);
        EXPECT_EQ(changes[1].lParam, 0);
        ASSERT_EQ(panel.received(WM_USER + 1).size(), 1u);
        EXPECT_EQ(panel.received(WM_USER + 1)[0].lParam, 6);
    }
    // The frame, destroyed first, takes the panel with it.
    HostPanel orphan(view);
    ASSERT_NE(orphan.window(), nullptr);
    // Destroying the frame destroys its children. The panel then reports a null window but keeps
    // its WM_DESTROY on record.
    DestroyWindow(frame);
    EXPECT_EQ(orphan.window(), nullptr);
    EXPECT_EQ(orphan.received(WM_DESTROY).size(), 1u);
    // Without a view there is no frame to attach to, so no window is made.
    EXPECT_EQ(HostPanel(nullptr).window(), nullptr);
}

}  // namespace
