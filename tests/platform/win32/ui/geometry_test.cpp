// Placing windows: coordinates, z-order, SetWindowPos and its messages,
// showing, enabling, redraw off, the screen's metrics.
#include <gtest/gtest.h>

#include "platform/win32/ui.h"
#include "platform/win32/ui/geometry_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "test_windows.h"

namespace {

using plat::win32::testing::MessageSpy;
using plat::win32::testing::pumpUntilIdle;
using uitest::createWindow;

// The tests leave most of their windows open and rely on this reset. A leftover top-level window
// would upset the checks on z-order and on which window lies under a point.
class Geometry : public ::testing::Test {
protected:
    void TearDown() override { uitest::resetWindows(); }
};

// Lists the recorded messages in order of arrival. An empty filter means no filtering, not an
// empty result.
std::vector<std::string> names(const MessageSpy& spy, const std::vector<UINT>& only = {}) {
    std::vector<std::string> out;
    for (UINT m : spy.messages())
        if (only.empty() || std::find(only.begin(), only.end(), m) != only.end()) out.push_back(uitest::messageName(m));
    return out;
}

TEST_F(Geometry, CoordinateConversions) {
    // Frame 8 and caption 23: the client area starts at (108, 81).
    HWND top = createWindow(WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, nullptr, 0, {100, 50, 400, 250});
    // Rectangles are left, top, right, bottom in the parent's client coordinates, so this child is
    // 100 by 50 and starts on screen at (108 + 10, 81 + 20) = (118, 101).
    HWND child = createWindow(WS_CHILD | WS_VISIBLE | WS_BORDER, top, 1, {10, 20, 110, 70});
    HWND grandchild = createWindow(WS_CHILD | WS_VISIBLE, child, 2, {5, 5, 25, 15});
    struct Case {
        HWND hwnd;
        POINT client;
        POINT screen;
    };
    const Case cases[] = {
        {top, {0, 0}, {108, 81}},
        {child, {0, 0}, {119, 102}},  // + (10, 20) + its border
        {grandchild, {5, 5}, {129, 112}},
        {grandchild, {-125, -108}, {-1, -1}},
    };
    // Each point is converted there and back. The last case starts from (124, 107), the
    // grandchild's client origin, and checks that negative results stay signed.
    for (const Case& c : cases) {
        POINT p = c.client;
        ASSERT_TRUE(ClientToScreen(c.hwnd, &p));
        EXPECT_EQ(p.x, c.screen.x);
        EXPECT_EQ(p.y, c.screen.y);
        ASSERT_TRUE(ScreenToClient(c.hwnd, &p));
        EXPECT_EQ(p.x, c.client.x);
        EXPECT_EQ(p.y, c.client.y);
    }
    RECT r{};
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 118);
    EXPECT_EQ(r.top, 101);
    EXPECT_EQ(r.right, 218);
    GetClientRect(top, &r);
    // 300 wide less two frames of 8 is 284; 200 high less two frames and the caption of 23 is 161.
    EXPECT_EQ(r.right, 284);
    EXPECT_EQ(r.bottom, 161);
    POINT pts[2] = {{0, 0}, {3, 4}};
    // The shift is the child's client origin inside the parent's client area, its position plus
    // the border: (10 + 1, 20 + 1). The return value packs it with x in the low word and y in the
    // high word.
    const int offset = MapWindowPoints(child, top, pts, 2);
    EXPECT_EQ(pts[0].x, 11);
    EXPECT_EQ(pts[1].y, 25);
    EXPECT_EQ(LOWORD(offset), 11);
    EXPECT_EQ(HIWORD(offset), 21);
    POINT fromScreen{119, 102};
    MapWindowPoints(nullptr, child, &fromScreen, 1);
    EXPECT_EQ(fromScreen.x, 0);

    // The grandchild covers (124, 107) to (144, 117) on screen, and the deepest window under the
    // point is returned.
    EXPECT_EQ(WindowFromPoint({130, 112}), grandchild);
    EXPECT_EQ(WindowFromPoint({200, 140}), child);
    EXPECT_EQ(WindowFromPoint({103, 60}), top);  // its frame
    EXPECT_EQ(WindowFromPoint({50, 20}), nullptr);
    // Takes client coordinates and looks at direct children only. A free spot gives the parent
    // itself, and x = 290 lies outside the client width of 284, which gives null.
    EXPECT_EQ(ChildWindowFromPointEx(top, {15, 25}, CWP_ALL), child);
    EXPECT_EQ(ChildWindowFromPointEx(top, {200, 150}, CWP_ALL), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, {290, 10}, CWP_ALL), nullptr);
    ShowWindow(child, SW_HIDE);
    EXPECT_EQ(ChildWindowFromPointEx(top, {15, 25}, CWP_ALL), child);
    EXPECT_EQ(ChildWindowFromPointEx(top, {15, 25}, CWP_SKIPINVISIBLE), top);
    // Hiding the child takes the grandchild out of hit testing as well, so the point falls through
    // to the top window.
    EXPECT_EQ(WindowFromPoint({130, 112}), top);
}

// Follows the sibling chain from GW_CHILD, so the first element is the topmost child and the last
// the bottom one.
std::vector<HWND> childrenOf(HWND parent) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

TEST_F(Geometry, ZOrder) {
    HWND parent = createWindow(WS_POPUP | WS_VISIBLE);
    HWND a = createWindow(WS_CHILD | WS_VISIBLE, parent, 1);
    HWND b = createWindow(WS_CHILD | WS_VISIBLE, parent, 2);
    HWND c = createWindow(WS_CHILD | WS_VISIBLE, parent, 3);
    // Without these two flags the zeros passed below would move the window to the origin and
    // shrink it to nothing.
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE;
    EXPECT_EQ(childrenOf(parent), (std::vector<HWND>{a, b, c}));  // new children at the bottom
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, keep);
    EXPECT_EQ(childrenOf(parent), (std::vector<HWND>{c, a, b}));
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, keep);
    EXPECT_EQ(childrenOf(parent), (std::vector<HWND>{a, b, c}));
    // The second argument is the window to be placed behind, so a lands directly below b.
    SetWindowPos(a, b, 0, 0, 0, 0, keep);
    EXPECT_EQ(childrenOf(parent), (std::vector<HWND>{b, a, c}));
    // SWP_NOZORDER overrides HWND_TOP and the order stays as it was.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, keep | SWP_NOZORDER);
    EXPECT_EQ(childrenOf(parent), (std::vector<HWND>{b, a, c}));
    EXPECT_EQ(GetWindow(a, GW_HWNDFIRST), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    // Top-level windows: the newest on top; HWND_TOPMOST marks and raises.
    HWND other = createWindow(WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(GetTopWindow(nullptr), other);
    SetWindowPos(parent, HWND_TOPMOST, 0, 0, 0, 0, keep);
    EXPECT_EQ(GetTopWindow(nullptr), parent);
    EXPECT_TRUE(GetWindowLongPtrW(parent, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(parent, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
    EXPECT_FALSE(GetWindowLongPtrW(parent, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // An owned window stays above its owner when the owner is raised.
    HWND owned = createWindow(WS_POPUP | WS_VISIBLE, other);
    // Puts another window on top first, so that raising the owner below is a real change and has
    // to take the owned window along.
    SetWindowPos(parent, HWND_TOP, 0, 0, 0, 0, keep);
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, keep);
    EXPECT_EQ(GetTopWindow(nullptr), owned);
    EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), other);
    ShowWindow(other, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(owned));  // hidden with its owner
    DestroyWindow(owned);
    ShowWindow(other, SW_SHOW);
    // Re-parenting keeps the client position and appends at the bottom.
    EXPECT_EQ(SetParent(a, other), parent);
    EXPECT_EQ(GetParent(a), other);
    EXPECT_EQ(childrenOf(parent), (std::vector<HWND>{b, c}));
    EXPECT_EQ(childrenOf(other), (std::vector<HWND>{a}));
    std::vector<HWND> seen;
    // The callback captures nothing, so the vector travels through the LPARAM. Returning TRUE
    // keeps the enumeration going.
    EnumChildWindows(
        parent,
        [](HWND h, LPARAM l) {
            reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{b, c}));
}

TEST_F(Geometry, Flags0x0414MoveAndSizeWithoutChangingOrZOrder) {
    HWND parent = createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {0, 0, 300, 300});
    HWND a = createWindow(WS_CHILD | WS_VISIBLE, parent, 1, {0, 0, 10, 10});
    HWND b = createWindow(WS_CHILD | WS_VISIBLE, parent, 2, {0, 0, 10, 10});
    // Lets the messages left from creation run out before the spy starts, so that it records
    // SetWindowPos alone.
    pumpUntilIdle();
    MessageSpy spy(b);
    // SWP_NOSENDCHANGING | SWP_NOACTIVATE | SWP_NOZORDER; the insert-after
    // window is ignored.
    ASSERT_TRUE(SetWindowPos(b, HWND_TOP, 5, 6, 70, 80, 0x0414));
    EXPECT_EQ(names(spy), (std::vector<std::string>{"NCCALCSIZE", "WINDOWPOSCHANGED", "MOVE", "SIZE"}));
    const auto entries = spy.entries();
    // Both carry client values: MOVE the position inside the parent, SIZE the client width and
    // height.
    EXPECT_EQ(entries[2].lParam, MAKELPARAM(5, 6));
    EXPECT_EQ(entries[3].lParam, MAKELPARAM(70, 80));
    EXPECT_EQ(childrenOf(parent), (std::vector<HWND>{a, b}));
    RECT r{};
    GetWindowRect(b, &r);
    EXPECT_EQ(r.left, 5);
    // 6 + 80. The parent has no frame and sits at the origin, so screen and parent coordinates
    // agree.
    EXPECT_EQ(r.bottom, 86);
    // The parent's uncovered area and the window are to be repainted.
    EXPECT_TRUE(GetUpdateRect(b, nullptr, FALSE));
    EXPECT_TRUE(GetUpdateRect(parent, nullptr, FALSE));

    // Without SWP_NOSENDCHANGING the window may change the position first.
    pumpUntilIdle();
    spy.clear();
    uitest::handleWindow(b, [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        // Edits the proposed width in place. Returning nullopt leaves the message to the normal
        // handling.
        if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->cx = 33;
        return std::nullopt;
    });
    // Position and size asked for are the ones b already has, so there is no MOVE; SIZE appears
    // only because the handler cut the width from 70 to 33.
    MoveWindow(b, 5, 6, 70, 80, FALSE);
    EXPECT_EQ(names(spy), (std::vector<std::string>{"WINDOWPOSCHANGING", "NCCALCSIZE", "WINDOWPOSCHANGED", "SIZE"}));
    GetClientRect(b, &r);
    EXPECT_EQ(r.right, 33);
    EXPECT_FALSE(GetUpdateRect(b, nullptr, FALSE));  // SWP_NOREDRAW
}

TEST_F(Geometry, FrameChangedSendsNcPaintAtOnce) {
    HWND w = createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {0, 0, 200, 100});
    pumpUntilIdle();
    MessageSpy spy(w);
    SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP | WS_VISIBLE | WS_CAPTION));
    // Drops what the style change itself sent. The new caption takes effect on the client area
    // only with the SWP_FRAMECHANGED call.
    spy.clear();
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
    ASSERT_TRUE(SetWindowPos(w, nullptr, 0, 0, 0, 0, flags));
    // The caption moved and shrank the client area.
    EXPECT_EQ(names(spy), (std::vector<std::string>{"WINDOWPOSCHANGING", "NCCALCSIZE", "NCPAINT", "WINDOWPOSCHANGED",
                                                    "MOVE", "SIZE"}));
    // A wParam of 1 stands for the whole frame instead of a region handle.
    EXPECT_EQ(spy.entries()[2].wParam, 1u);
    RECT r{};
    GetClientRect(w, &r);
    EXPECT_EQ(r.bottom, 100 - 23 - 2 * 3);  // caption and dialog frame
    // Nothing changed: the frame is painted all the same.
    spy.clear();
    // The frame is the same as before, so the client area stays put and MOVE and SIZE are missing
    // this time.
    SetWindowPos(w, nullptr, 0, 0, 0, 0, flags);
    EXPECT_EQ(names(spy), (std::vector<std::string>{"WINDOWPOSCHANGING", "NCCALCSIZE", "NCPAINT", "WINDOWPOSCHANGED"}));
    // A hidden window recomputes its client area but paints nothing.
    ShowWindow(w, SW_HIDE);
    spy.clear();
    SetWindowPos(w, nullptr, 0, 0, 0, 0, flags);
    EXPECT_EQ(names(spy), (std::vector<std::string>{"WINDOWPOSCHANGING", "NCCALCSIZE", "WINDOWPOSCHANGED"}));
}

TEST_F(Geometry, ShowAndEnable) {
    HWND top = createWindow(WS_POPUP | WS_VISIBLE);
    HWND child = createWindow(WS_CHILD | WS_VISIBLE, top, 1);
    SetFocus(child);
    MessageSpy spy(child);
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded.
    EXPECT_TRUE(ShowWindow(child, SW_SHOW));  // was visible; nothing sent
    EXPECT_EQ(spy.count(WM_SHOWWINDOW), 0u);
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    EXPECT_EQ(spy.count(WM_SHOWWINDOW), 1u);
    EXPECT_EQ(spy.entries()[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(GetFocus(), nullptr);  // hiding the focus window drops the focus
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_FALSE(ShowWindow(child, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(child));
    // Hiding an ancestor hides the child with it.
    ShowWindow(top, SW_HIDE);
    // Visibility depends on the whole parent chain; the child's own WS_VISIBLE is not touched by
    // hiding the top window.
    EXPECT_FALSE(IsWindowVisible(child));
    // The parent must be visible again before the child is given the focus for the next part.
    ShowWindow(top, SW_SHOWNA);

    SetFocus(child);
    spy.clear();
    // The return value tells whether the window was disabled before: FALSE on the first call, TRUE
    // on the repeated one.
    EXPECT_FALSE(EnableWindow(child, FALSE));  // was enabled
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(EnableWindow(child, FALSE));  // no change, no message
    // The focus is given up before the window learns that it is disabled. One ENABLE for two calls
    // shows that the second sent nothing.
    EXPECT_EQ(names(spy, {WM_ENABLE, WM_KILLFOCUS}), (std::vector<std::string>{"KILLFOCUS", "ENABLE"}));
    // A disabled window still handles what is sent to it.
    EXPECT_TRUE(SetWindowTextW(child, u"still"));
    EXPECT_TRUE(EnableWindow(child, TRUE));
    EXPECT_TRUE(IsWindowEnabled(child));
    // One for disabling and one for enabling again.
    EXPECT_EQ(spy.count(WM_ENABLE), 2u);
}

TEST_F(Geometry, OwnedWindowsFollowTheirOwnerAndShowingActivates) {
    HWND owner = createWindow(WS_POPUP);
    HWND shown = createWindow(WS_POPUP | WS_VISIBLE, owner);
    HWND hidden = createWindow(WS_POPUP, owner);
    ASSERT_EQ(GetWindow(shown, GW_OWNER), owner);
    ShowWindow(owner, SW_SHOWNA);
    EXPECT_NE(GetActiveWindow(), owner);  // SW_SHOWNA keeps the activation
    // Created after the first show of the owner, so just the hide and show that follow are
    // recorded.
    MessageSpy spy(shown), hiddenSpy(hidden);
    ShowWindow(owner, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(shown));
    ShowWindow(owner, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), owner);
    // The one that hid with its owner comes back; the one hidden by itself
    // stays hidden.
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(hiddenSpy.count(WM_SHOWWINDOW), 0u);
    ASSERT_EQ(spy.count(WM_SHOWWINDOW), 2u);
    std::vector<std::pair<WPARAM, LPARAM>> shows;
    for (const auto& e : spy.entries())
        if (e.message == WM_SHOWWINDOW) shows.emplace_back(e.wParam, e.lParam);
    // lParam carries the reason: the owner closing or opening, as opposed to a ShowWindow call on
    // the window itself.
    EXPECT_EQ(shows, (std::vector<std::pair<WPARAM, LPARAM>>{{FALSE, SW_PARENTCLOSING}, {TRUE, SW_PARENTOPENING}}));
    // Hidden by its own command, it no longer follows.
    ShowWindow(shown, SW_HIDE);
    ShowWindow(owner, SW_HIDE);
    // Leaves the owner visible, which the last check needs: activation passes only to a visible
    // owner.
    ShowWindow(owner, SW_SHOWNOACTIVATE);
    EXPECT_FALSE(IsWindowVisible(shown));
    // Hiding the active window hands the activation to its visible owner.
    ShowWindow(shown, SW_SHOWNORMAL);
    EXPECT_EQ(GetActiveWindow(), shown);
    ShowWindow(shown, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(Geometry, SetRedrawFalseKeepsInvalidationsUnpainted) {
    HWND top = createWindow(WS_POPUP | WS_VISIBLE);
    HWND child = createWindow(WS_CHILD | WS_VISIBLE, top, 1, {0, 0, 20, 20});
    pumpUntilIdle();
    MessageSpy topSpy(top), childSpy(child);
    // Sent to the top window alone, yet the child's painting is held back as well.
    SendMessageW(top, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(top, nullptr, TRUE);
    InvalidateRect(child, nullptr, TRUE);
    // RDW_FRAME adds the frame to the pending area, which accounts for the WM_NCPAINT counted at
    // the end.
    RedrawWindow(top, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    pumpUntilIdle();
    // Would normally paint at once, without waiting for the queue; with redraw off it sends
    // nothing.
    UpdateWindow(top);
    EXPECT_EQ(topSpy.count(WM_PAINT) + topSpy.count(WM_NCPAINT) + childSpy.count(WM_PAINT), 0u);
    EXPECT_TRUE(GetUpdateRect(top, nullptr, FALSE));  // recorded
    SendMessageW(top, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(topSpy.count(WM_PAINT), 0u);  // not by itself
    pumpUntilIdle();
    // Several invalidations of the same window merge into one pending area, so a single WM_PAINT
    // covers them.
    EXPECT_EQ(topSpy.count(WM_PAINT), 1u);
    EXPECT_EQ(topSpy.count(WM_NCPAINT), 1u);
    EXPECT_EQ(childSpy.count(WM_PAINT), 1u);
}

// The first values are the defaults that hold while no ScopedScreen is alive.
TEST_F(Geometry, ScreenMetricsAndWorkArea) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.right, 1920);
    EXPECT_EQ(area.bottom, 1080);
    {
        // Replaces screen size, work area and DPI until the block ends; the checks after it show
        // that the defaults are back.
        plat::win32::testing::ScopedScreen screen({1280, 720}, {0, 0, 1280, 680}, 144);
        struct Case {
            int index;
            int value;
        };
        // 144 DPI is 1.5 times the usual 96, with halves rounded up: caption 23 * 1.5 = 34.5 gives
        // 35, scroll bar 17 * 1.5 = 25.5 gives 26, frame 8 gives 12.
        const Case cases[] = {{SM_CXSCREEN, 1280}, {SM_CYSCREEN, 720}, {SM_CYCAPTION, 35}, {SM_CXVSCROLL, 26},
                              {SM_CXBORDER, 2},    {SM_CXDLGFRAME, 5}, {SM_CXFRAME, 12},   {SM_CXDOUBLECLK, 6}};
        for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        EXPECT_EQ(area.bottom, 680);
        HDC screenDc = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(screenDc, LOGPIXELSY), 144);
        ReleaseDC(nullptr, screenDc);
    }
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_EQ(area.bottom, 1080);
    // Without a rectangle to fill in, the call reports failure.
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
}

}  // namespace
