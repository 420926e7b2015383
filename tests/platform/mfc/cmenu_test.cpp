/*
 * Checks how CMenu and CWnd objects relate to the handles behind them, using real menus and
 * windows and no mocks of either class. The menu tests build a nested popup, change it by position
 * and by command, then let a responder pick an item while a log records what was shown to which
 * owner. The other tests follow ownership: what happens to a handle when its object ends, and to
 * an object when its window is destroyed. The shared fixture drops the temporary wrappers and
 * drains the message queue after each test, so that neither leaks into the next.
 */
#include "platform/mfc/cmenu.h"

#include <gtest/gtest.h>

#include "platform/mfc/cwnd.h"
#include "platform/mfc/mfc_testing.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/menu_testing.h"
#include "platform/win32/ui/window_testing.h"

namespace {

using plat::win32::testing::chooseByText;
using plat::win32::testing::formatMenu;
using plat::win32::testing::MenuLog;
using plat::win32::testing::ScopedMenuResponder;

HWND plainWindow(DWORD style = WS_POPUP, HWND parent = nullptr) {
    // The static initialiser registers the class on the first call and skips it on later ones,
    // where registering the same name again would fail.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"MfcTestWindow";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return CreateWindowExW(0, u"MfcTestWindow", u"", style, 0, 0, 100, 100, parent, nullptr, nullptr, nullptr);
}

class Mfc : public ::testing::Test {
protected:
    void TearDown() override {
        plat::mfc::testing::resetTemporaries();
        plat::win32::testing::pumpUntilIdle();
    }
};

TEST_F(Mfc, MenusBuiltThroughCMenuAreTrackedForTheirOwner) {
    HWND owner = plainWindow();
    CMenu layers;
    ASSERT_TRUE(layers.CreatePopupMenu());
    EXPECT_FALSE(layers.CreatePopupMenu());  // already holds one
    layers.AppendMenuW(MF_STRING | MF_CHECKED, 301, u"Fields");
    layers.AppendMenuW(MF_STRING, 302, u"Lines");
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenuW(MF_STRING | MF_GRAYED, 255, u"Show all");
    menu.AppendMenuW(MF_SEPARATOR);
    // Detach gives up the handle, so the end of layers does not destroy the popup that now belongs
    // to menu.
    menu.AppendMenuW(MF_POPUP, reinterpret_cast<UINT_PTR>(layers.Detach()), u"Layers");
    menu.InsertMenuW(0, MF_BYPOSITION | MF_STRING, 254, u"Top");
    // A lookup by command also searches submenus, so 302 is found inside Layers. The call returns
    // the state before the change, as EnableMenuItem does below.
    EXPECT_EQ(menu.CheckMenuItem(302, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(menu.EnableMenuItem(255, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(menu.GetMenuItemCount(), 4);
    EXPECT_EQ(menu.GetMenuItemID(0), 254u);
    EXPECT_EQ(menu.GetMenuState(302, MF_BYCOMMAND), MF_CHECKED);

    // A submenu comes back as a temporary wrapper, one per handle.
    CMenu* sub = menu.GetSubMenu(3);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub, menu.GetSubMenu(3));
    EXPECT_EQ(sub->GetMenuItemID(1), 302u);
    EXPECT_EQ(menu.GetSubMenu(0), nullptr);

    MenuLog log;
    ScopedMenuResponder responder(chooseByText(u"Layers/Lines"));
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_CENTERALIGN, 10, 20, CWnd::FromHandle(owner)));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(formatMenu(log.entries()[0].request.items),
              "Top #254\nShow all #255\n-\nLayers >\n  [x] Fields #301\n  [x] Lines #302\n");
    EXPECT_EQ(log.entries()[0].request.owner, owner);
    // The choice arrives as a message posted to the owner, so it is still in the queue and carries
    // 302 in the low word of wParam.
    std::vector<MSG> pending = plat::win32::testing::queueSnapshot();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].wParam, MAKEWPARAM(302, 0));
    EXPECT_FALSE(menu.TrackPopupMenu(0, 0, 0, nullptr));
    DestroyWindow(owner);
}

TEST_F(Mfc, AnAttachedMenuDiesWithItsObjectATemporaryOneDoesNot) {
    HMENU kept = CreatePopupMenu();
    HMENU owned = CreatePopupMenu();
    {
        CMenu temporaryLike;
        temporaryLike.Attach(kept);
        // A refused Attach leaves the first handle in place, which the Detach after it confirms.
        EXPECT_FALSE(temporaryLike.Attach(owned));
        EXPECT_EQ(temporaryLike.Detach(), kept);
        CMenu attached;
        attached.Attach(owned);
        CMenu* wrapper = CMenu::FromHandle(kept);
        EXPECT_EQ(wrapper->GetSafeHmenu(), kept);
        EXPECT_EQ(CMenu::FromHandle(nullptr), nullptr);
    }
    // kept was detached before the block ended and so outlives it, while owned was still attached
    // and went with its object. Dropping the temporary wrapper of kept does not destroy the menu
    // either.
    EXPECT_TRUE(IsMenu(kept));
    EXPECT_FALSE(IsMenu(owned));
    plat::mfc::testing::resetTemporaries();
    EXPECT_TRUE(IsMenu(kept));
    CMenu explicitDestroy;
    explicitDestroy.Attach(kept);
    EXPECT_TRUE(explicitDestroy.DestroyMenu());
    EXPECT_FALSE(IsMenu(kept));
    EXPECT_EQ(explicitDestroy.m_hMenu, nullptr);
    EXPECT_FALSE(explicitDestroy.DestroyMenu());
}

TEST_F(Mfc, HandleMapGivesAttachedObjectsOrTemporariesThatForgetTheirWindow) {
    HWND top = plainWindow();
    HWND child = plainWindow(WS_CHILD, top);
    CWnd* temporary = CWnd::FromHandle(top);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->m_hWnd, top);
    EXPECT_EQ(CWnd::FromHandle(top), temporary);
    EXPECT_EQ(CWnd::FromHandlePermanent(top), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    EXPECT_EQ(CWnd::FromHandle(reinterpret_cast<HWND>(0x7FFF0000)), nullptr);

    CWnd attached;
    ASSERT_TRUE(attached.Attach(child));
    EXPECT_FALSE(attached.Attach(top));
    CWnd other;
    EXPECT_FALSE(other.Attach(child));  // the window has its object
    EXPECT_EQ(CWnd::FromHandle(child), &attached);
    EXPECT_EQ(CWnd::FromHandlePermanent(child), &attached);

    // Destroying the windows leaves both objects without a handle.
    DestroyWindow(top);
    // The child window goes down with its parent, so one DestroyWindow clears the temporary object
    // and the attached one alike.
    EXPECT_EQ(temporary->m_hWnd, nullptr);
    EXPECT_EQ(attached.GetSafeHwnd(), nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(child), nullptr);

    HWND again = plainWindow();
    {
        CWnd scoped;
        scoped.Attach(again);
    }
    // Unlike CMenu, a CWnd that goes out of scope lets go of its window without destroying it.
    EXPECT_TRUE(IsWindow(again));
    EXPECT_EQ(CWnd::FromHandlePermanent(again), nullptr);
    DestroyWindow(again);
}

}  // namespace
