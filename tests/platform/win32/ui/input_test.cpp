/*
 * These tests drive simulated mouse and keyboard input through the message queue and compare the
 * messages that reach the windows, and the resulting cursor, capture, focus and key state, with
 * fixed expectations. A test creates windows, queues input through Input, calls pumpUntilIdle to
 * have it dispatched, and then reads the shared event log through describe or eventsOf. Input
 * takes screen coordinates, whereas child rectangles and client mouse messages are relative to a
 * client area, so many expected values are differences between the two. The log keeps growing
 * until it is cleared, so the place of each clear decides what a later check counts. The last part
 * covers cursor loading and how WM_SETCURSOR picks the cursor.
 */
#include "platform/win32/ui/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/ui.h"
#include "platform/win32/ui/cursor_testing.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "test_windows.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;
using uitest::createWindow;
using uitest::describe;
using uitest::eventLog;
using uitest::handleNextWindow;
using uitest::handleWindow;
using Strings = std::vector<std::string>;

// Mouse position, held keys and buttons, and the event log outlive a single test, so the fixture
// brings them to a known state on both sides of each one.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The point (1000, 700) lies outside the windows these tests create, so a new window does
        // not start out under the cursor. The pump comes before the clear so that messages caused
        // by this move do not count for the test.
        Input::moveTo({1000, 700});
        pumpUntilIdle();
        eventLog().clear();
    }
    void TearDown() override {
        uitest::resetWindows();
        // Some tests end with input still held: the wheel test leaves Shift down, and the capture
        // test leaves the left button down. A key is released only if it reads as down, and the
        // final pump drains what the releases queue before the next test starts.
        for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
            if (GetAsyncKeyState(static_cast<int>(vk)) != 0) Input::keyUp(vk);
        Input::release(Input::Button::left);
        Input::release(Input::Button::right);
        pumpUntilIdle();
    }
};

// The coordinates are taken as signed 16-bit halves. With capture a window can receive points left
// of or above its client area, such as -70, and an unsigned reading would turn that into 65466.
POINT pointOf(LPARAM lParam) {
    return {GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
}

// Returns copies in log order, so the result stays valid when the log is cleared or grows
// afterwards.
std::vector<uitest::Event> eventsOf(UINT message) {
    std::vector<uitest::Event> out;
    for (const uitest::Event& e : eventLog())
        if (e.message == message) out.push_back(e);
    return out;
}

TEST_F(InputTest, AClickOnADisabledChildReachesTheParentInItsClientCoordinates) {
    // The four numbers are left, top, right and bottom, on screen for a popup and in the parent's
    // client area for a child. The disabled child therefore covers x 120 to 220 and y 120 to 180
    // on screen, and the enabled one x 250 to 350.
    HWND parent = createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {100, 100, 400, 300});
    HWND disabled = createWindow(WS_CHILD | WS_VISIBLE | WS_DISABLED, parent, 1, {20, 20, 120, 80});
    HWND enabled = createWindow(WS_CHILD | WS_VISIBLE, parent, 2, {150, 20, 250, 80});
    const std::map<HWND, std::string> names{{parent, "parent"}, {disabled, "disabled"}, {enabled, "enabled"}};
    eventLog().clear();
    Input::click({130, 130});
    Input::click({260, 130});
    pumpUntilIdle();
    EXPECT_EQ(describe(eventLog(), names, {WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (Strings{"parent:LBUTTONDOWN", "parent:LBUTTONUP", "enabled:LBUTTONDOWN", "enabled:LBUTTONUP"}));
    auto downs = eventsOf(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 2u);
    // Screen point 130 minus the parent's origin 100 gives 30. A value of 10 would mean that the
    // point had been converted for the disabled child, whose origin is 120.
    EXPECT_EQ(pointOf(downs[0].lParam).x, 30);
    EXPECT_EQ(pointOf(downs[0].lParam).y, 30);
    EXPECT_EQ(pointOf(downs[1].lParam).x, 10);
    // The button flags describe the state after the event: a press already includes its own
    // button, and a release no longer does.
    EXPECT_EQ(downs[1].wParam, MK_LBUTTON);
    EXPECT_EQ(eventsOf(WM_LBUTTONUP)[0].wParam, 0u);
}

TEST_F(InputTest, CaptureKeepsMovesOutsideAndAPointOutsideEveryWindowIsDroppedWithout) {
    HWND parent = createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {100, 100, 400, 300});
    HWND child = createWindow(WS_CHILD | WS_VISIBLE, parent, 1, {20, 20, 120, 80});
    // The point (900, 600) is to the right of the parent and below it, and nothing has captured
    // the mouse, so no window gets the move.
    Input::moveTo({900, 600});
    pumpUntilIdle();
    EXPECT_TRUE(eventsOf(WM_MOUSEMOVE).empty());

    // Capture is taken while the press is being dispatched, not when it is queued. Returning
    // nullopt leaves the message to the normal handling.
    handleWindow(child, [](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_LBUTTONDOWN) SetCapture(hwnd);
        return std::nullopt;
    });
    // The press and the moves are queued together: the capture the press
    // sets holds for the moves after it.
    Input::moveTo({130, 130});
    Input::press();
    Input::moveTo({300, 250});
    Input::moveTo({900, 600});
    Input::moveTo({50, 60});
    // Nothing queued above has been dispatched yet, so clearing here discards older entries
    // without losing the four moves and the press.
    eventLog().clear();
    pumpUntilIdle();
    auto moves = eventsOf(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 4u);
    for (const auto& m : moves) EXPECT_EQ(m.hwnd, child);
    moves.erase(moves.begin());  // the one before the press
    // The child's client origin on screen is 100 + 20 = 120 on both axes. Captured moves keep that
    // origin even outside the window, so screen point (50, 60) arrives as (-70, -60).
    EXPECT_EQ(pointOf(moves[0].lParam).x, 300 - 120);
    EXPECT_EQ(pointOf(moves[1].lParam).x, 900 - 120);
    EXPECT_EQ(pointOf(moves[2].lParam).x, 50 - 120);
    EXPECT_EQ(pointOf(moves[2].lParam).y, 60 - 120);
    EXPECT_EQ(moves[0].wParam, MK_LBUTTON);
    POINT now;
    GetCursorPos(&now);
    EXPECT_EQ(now.x, 50);
    EXPECT_EQ(Input::cursorPos().x, 50);
}

TEST_F(InputTest, OneLeaveNotificationPerRequestAndNoneWhileCaptured) {
    HWND parent = createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {100, 100, 400, 300});
    HWND child = createWindow(WS_CHILD | WS_VISIBLE, parent, 1, {20, 20, 120, 80});
    // The same request structure is passed again for each part below. A request is used up by the
    // leave it reports, so each part has to arm a new one.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, child, 0};
    Input::moveTo({130, 130});
    pumpUntilIdle();
    ASSERT_TRUE(TrackMouseEvent(&track));
    // The point (140, 140) is still inside the child, which spans 120 to 220 by 120 to 180, so the
    // request stays pending.
    Input::moveTo({140, 140});
    pumpUntilIdle();
    EXPECT_TRUE(eventsOf(WM_MOUSELEAVE).empty());
    // The cursor leaves the child, enters it again and leaves a second time. The first exit uses
    // up the request and nothing renews it on re-entry, so the second exit reports nothing and the
    // count stays at one.
    Input::moveTo({300, 250});
    Input::moveTo({310, 250});
    Input::moveTo({130, 130});
    Input::moveTo({310, 250});
    pumpUntilIdle();
    auto leaves = eventsOf(WM_MOUSELEAVE);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].hwnd, child);

    // Captured by the tracked window: no leave.
    Input::moveTo({130, 130});
    pumpUntilIdle();
    ASSERT_TRUE(TrackMouseEvent(&track));
    // While the child holds the capture, moves outside its rectangle still go to it, so the cursor
    // does not count as having left.
    SetCapture(child);
    eventLog().clear();
    Input::moveTo({310, 250});
    pumpUntilIdle();
    EXPECT_TRUE(eventsOf(WM_MOUSELEAVE).empty());
    ReleaseCapture();

    // Hidden: the leave comes without a move.
    Input::moveTo({130, 130});
    pumpUntilIdle();
    ASSERT_TRUE(TrackMouseEvent(&track));
    eventLog().clear();
    ShowWindow(child, SW_HIDE);
    pumpUntilIdle();
    EXPECT_EQ(eventsOf(WM_MOUSELEAVE).size(), 1u);

    // Cancelled: none; outside already: at once.
    ShowWindow(child, SW_SHOW);
    Input::moveTo({130, 130});
    pumpUntilIdle();
    ASSERT_TRUE(TrackMouseEvent(&track));
    // A cancel names the same window and the same kind of tracking as the request it withdraws,
    // with TME_CANCEL added.
    TRACKMOUSEEVENT cancel{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_CANCEL, child, 0};
    ASSERT_TRUE(TrackMouseEvent(&cancel));
    eventLog().clear();
    Input::moveTo({310, 250});
    pumpUntilIdle();
    EXPECT_TRUE(eventsOf(WM_MOUSELEAVE).empty());
    // The cursor is still at (310, 250), outside the child, so this request is answered by the
    // next pump without any further move.
    ASSERT_TRUE(TrackMouseEvent(&track));
    pumpUntilIdle();
    EXPECT_EQ(eventsOf(WM_MOUSELEAVE).size(), 1u);
    // Hover tracking is expected to be turned down, unlike the leave requests above, which succeed
    // for the same window.
    TRACKMOUSEEVENT hover{sizeof(TRACKMOUSEEVENT), TME_HOVER, child, 0};
    EXPECT_FALSE(TrackMouseEvent(&hover));
}

// Joins the WM_CHAR code units one window received, in order. Characters sent to another window
// are skipped, so a wrong focus shows up as missing text.
std::u16string charsOf(HWND hwnd) {
    std::u16string out;
    for (const auto& e : eventsOf(WM_CHAR))
        if (e.hwnd == hwnd) out += static_cast<char16_t>(e.wParam);
    return out;
}

TEST_F(InputTest, KeysGoToTheFocusAndTranslateThroughTheFixedMap) {
    HWND top = createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {100, 100, 400, 300});
    HWND edit = createWindow(WS_CHILD | WS_VISIBLE, top, 1, {20, 20, 120, 80});
    // Focusing a child also activates its top-level window, which the next check relies on.
    SetFocus(edit);
    EXPECT_EQ(GetActiveWindow(), top);
    eventLog().clear();
    Input::keyDown(VK_CONTROL);
    Input::key('C');
    Input::key('V');
    Input::key('X');
    Input::key('1');
    Input::keyUp(VK_CONTROL);
    pumpUntilIdle();
    // With Control held, a letter gives its place in the alphabet: C is 3, V is 22 (0x16) and X is
    // 24 (0x18). The digit 1 gives no character, so four key strokes yield three.
    EXPECT_EQ(charsOf(edit), (std::u16string{3, 0x16, 0x18}));

    // The samples mix letters of both cases, digits, symbols, a space, a tab and one character
    // without a key. Each must come back unchanged after passing through key presses and
    // translation.
    for (const std::u16string text : {u"aZ9)!", u"x;:,<-_.>/?\\|=+", u"\u00e9 q\t"}) {
        eventLog().clear();
        Input::type(text);
        pumpUntilIdle();
        EXPECT_EQ(charsOf(edit), text);
    }
    // Characters outside the map come alone; capitals come with Shift.
    eventLog().clear();
    Input::type(u"A\u00e9");
    pumpUntilIdle();
    const std::map<HWND, std::string> names{{edit, "edit"}};
    // The capital accounts for the first five entries: two key-downs, its character and two
    // key-ups. The accented letter adds a lone CHAR, with no key message around it.
    EXPECT_EQ(describe(eventLog(), names, {WM_KEYDOWN, WM_KEYUP, WM_CHAR}),
              (Strings{"edit:KEYDOWN", "edit:KEYDOWN", "edit:CHAR", "edit:KEYUP", "edit:KEYUP", "edit:CHAR"}));
    auto downs = eventsOf(WM_KEYDOWN);
    // Shift has to go down before the letter, or the translation of A would see it unshifted.
    EXPECT_EQ(downs[0].wParam, VK_SHIFT);
    EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>('A'));
}

TEST_F(InputTest, KeyStateFollowsRetrievalAndKeyMessagesCarryTheirBits) {
    HWND top = createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {100, 100, 400, 300});
    std::vector<SHORT> shiftSeen;
    // Samples the key state while each key message is being handled, which is the moment
    // GetKeyState describes. It returns nullopt so that the messages are still processed normally.
    handleWindow(top, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_KEYDOWN || message == WM_KEYUP) shiftSeen.push_back(GetKeyState(VK_SHIFT));
        return std::nullopt;
    });
    // Nothing has the focus: keys go to the active window.
    SetActiveWindow(top);
    Input::keyDown(VK_SHIFT);
    // Bit 0x8000 means that the key is down. GetAsyncKeyState follows the input at once, while
    // GetKeyState changes when the key message is taken from the queue, so the two differ until
    // the pump runs.
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);  // not retrieved yet
    Input::keyDown(VK_SHIFT);
    Input::keyUp(VK_SHIFT);
    eventLog().clear();
    pumpUntilIdle();
    // The three samples belong to the press, the repeated press and the release. The last one
    // already reads as up, because the state changes before the window sees the message.
    ASSERT_EQ(shiftSeen.size(), 3u);
    EXPECT_NE(shiftSeen[0] & 0x8000, 0);
    EXPECT_EQ(shiftSeen[2] & 0x8000, 0);
    auto downs = eventsOf(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 2u);
    // The low word of lParam is the repeat count, here 1. Bit 30 says the key was down before the
    // message, which marks a repeat, and bit 31 is set on a release.
    EXPECT_EQ(downs[0].lParam, 1);
    EXPECT_EQ(downs[1].lParam, 1 | (1L << 30));  // a repeat
    auto ups = eventsOf(WM_KEYUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].lParam, 1 | (1L << 30) | (1L << 31));
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);

    // Alt makes system keys.
    eventLog().clear();
    Input::keyDown(VK_MENU);
    Input::key(VK_F4);
    Input::keyUp(VK_MENU);
    pumpUntilIdle();
    const std::map<HWND, std::string> names{{top, "top"}};
    // The values 0x0104 and 0x0105 are WM_SYSKEYDOWN and WM_SYSKEYUP. Alt itself and the F4
    // pressed under it both arrive this way, which makes two downs and two ups and no plain key
    // message.
    EXPECT_EQ(describe(eventLog(), names, {WM_SYSKEYDOWN, WM_SYSKEYUP, WM_KEYDOWN, WM_KEYUP}),
              (Strings{"top:0x0104", "top:0x0104", "top:0x0105", "top:0x0105"}));
    // The handler holds a reference to the local shiftSeen, so it is taken off before that vector
    // goes out of scope; the fixture still pumps messages afterwards.
    handleWindow(top, {});
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyleTimeAndPlace) {
    HWND top = createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {100, 100, 400, 300});
    const std::map<HWND, std::string> names{{top, "w"}};
    const std::vector<UINT> buttons{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
    Input::doubleClick({150, 150});
    pumpUntilIdle();
    // The second press is replaced by the double-click message rather than followed by it, so two
    // clicks still give four messages.
    EXPECT_EQ(describe(eventLog(), names, buttons),
              (Strings{"w:LBUTTONDOWN", "w:LBUTTONUP", "w:LBUTTONDBLCLK", "w:LBUTTONUP"}));

    // One pair of clicks: the extra time between them, the place of the second, and whether a
    // double click must result.
    struct Case {
        DWORD wait;
        POINT second;
        bool dblclk;
    };
    const Case cases[] = {
        {497, {152, 152}, true},   // 500 ms after the first press, 2 px off
        {498, {150, 150}, false},  // 501 ms
        {0, {153, 150}, false},    // 3 px off
        {0, {150, 147}, false},
    };
    for (const Case& c : cases) {
        // A second of idle time keeps the first click of a case from pairing with the last click
        // of the case before, which may be at the same point.
        Input::advanceTime(1000);
        eventLog().clear();
        Input::click({150, 150});
        // The simulated input itself takes up 3 ms between the two presses, so a wait of 497 lands
        // exactly on the 500 ms limit, which still counts, and 498 lands just past it.
        Input::advanceTime(c.wait);
        Input::click(c.second);
        pumpUntilIdle();
        EXPECT_EQ(eventsOf(WM_LBUTTONDBLCLK).size(), c.dblclk ? 1u : 0u) << c.wait << " " << c.second.x;
    }

    // A class without CS_DBLCLKS gets two presses.
    WNDCLASSEXW wc{};
    // The structure is zeroed and its style is left at 0, so CS_DBLCLKS is absent.
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"InputNoDoubleClicks";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND plain = CreateWindowExW(0, u"InputNoDoubleClicks", u"", WS_POPUP | WS_VISIBLE, 500, 100, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    // This class uses DefWindowProcW directly as its window procedure, so a spy attached to the
    // window does the counting.
    plat::win32::testing::MessageSpy spy(plain);
    Input::advanceTime(1000);
    Input::doubleClick({550, 150});
    pumpUntilIdle();
    EXPECT_EQ(spy.count(WM_LBUTTONDOWN), 2u);
    EXPECT_EQ(spy.count(WM_LBUTTONDBLCLK), 0u);
    // The window has to go first, because a class cannot be unregistered while a window of it
    // exists.
    DestroyWindow(plain);
    UnregisterClassW(u"InputNoDoubleClicks", nullptr);
}

TEST_F(InputTest, HitTestCodesOfAFramedWindow) {
    // Window 100,100 - 500,400; frame 8, caption 23, scroll bars 17.
    HWND w = createWindow(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL,
                          nullptr, 0, {100, 100, 500, 400});
    HWND dialogFrame = createWindow(WS_POPUP | WS_VISIBLE | WS_CAPTION, nullptr, 0, {600, 100, 800, 300});
    // A screen point together with the code WM_NCHITTEST must return for it on that window.
    struct Case {
        HWND hwnd;
        POINT p;
        LRESULT hit;
    };
    // Right and bottom edges are exclusive, so 499 and 399 are the last column and row. The close
    // box ends at 500 - 8 = 492 and is 23 wide, hence 469 to 491. Corner zones reach 16 along the
    // frame: x 115 is still top left and 116 is top. The vertical bar spans x 475 to 491 and the
    // horizontal one y 375 to 391; where they meet, no code applies.
    const Case cases[] = {
        {w, {99, 200}, HTNOWHERE},      {w, {200, 200}, HTCLIENT},      {w, {200, 115}, HTCAPTION},
        {w, {491, 115}, HTCLOSE},       {w, {468, 115}, HTCAPTION},     {w, {469, 115}, HTCLOSE},
        {w, {480, 200}, HTVSCROLL},     {w, {200, 385}, HTHSCROLL},     {w, {480, 385}, HTNOWHERE},
        {w, {100, 200}, HTLEFT},        {w, {499, 200}, HTRIGHT},       {w, {300, 100}, HTTOP},
        {w, {300, 399}, HTBOTTOM},      {w, {100, 100}, HTTOPLEFT},     {w, {115, 100}, HTTOPLEFT},
        {w, {116, 100}, HTTOP},         {w, {100, 115}, HTTOPLEFT},     {w, {100, 116}, HTLEFT},
        {w, {499, 100}, HTTOPRIGHT},    {w, {100, 399}, HTBOTTOMLEFT},  {w, {499, 399}, HTBOTTOMRIGHT},
        {w, {484, 399}, HTBOTTOMRIGHT}, {w, {483, 399}, HTBOTTOM},
        {dialogFrame, {601, 200}, HTBORDER}, {dialogFrame, {700, 110}, HTCAPTION},
    };
    for (const Case& c : cases) {
        // The message is sent straight to the window with screen coordinates, so neither the
        // cursor position nor the queue matters here.
        EXPECT_EQ(SendMessageW(c.hwnd, WM_NCHITTEST, 0, MAKELPARAM(c.p.x, c.p.y)), c.hit) << c.p.x << "," << c.p.y;
    }
}

TEST_F(InputTest, NonClientPressesCloseMoveAndSizeTheWindow) {
    HWND w = createWindow(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, nullptr, 0,
                          {100, 100, 600, 400});
    handleWindow(w, [](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_GETMINMAXINFO) return std::nullopt;
        // Sets a minimum width of 400 for sizing with the mouse. Returning 0 marks the message as
        // handled, so the value stands as written.
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.x = 400;
        return 0;
    });
    const std::map<HWND, std::string> names{{w, "w"}};
    // Caption: a drag moves the window; no client messages.
    Input::moveTo({300, 115});
    // The whole drag is queued before the pump, because the loop that the press starts takes its
    // moves and its release from the queue.
    Input::press();
    Input::moveTo({330, 135});
    Input::release();
    pumpUntilIdle();
    RECT r;
    GetWindowRect(w, &r);
    // The cursor travelled 30 right and 20 down, so the left edge goes from 100 to 130 and the top
    // from 100 to 120. The right edge moves by the same 30, to 630, which shows that the width is
    // unchanged.
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right, 630);
    EXPECT_TRUE(eventsOf(WM_LBUTTONDOWN).empty());

    // Right edge: a size loop, clamped to the minimum track size.
    eventLog().clear();
    // The window now spans x 130 to 630 with a frame of 8, so 626 is on the right edge. The moves
    // ask for widths of 450 and then 200.
    Input::moveTo({626, 300});
    Input::press();
    Input::moveTo({576, 300});
    Input::moveTo({326, 300});
    Input::release();
    pumpUntilIdle();
    EXPECT_EQ(describe(eventLog(), names, {WM_ENTERSIZEMOVE, WM_SIZING, WM_EXITSIZEMOVE}),
              (Strings{"w:ENTERSIZEMOVE", "w:SIZING", "w:SIZING", "w:EXITSIZEMOVE"}));
    EXPECT_EQ(eventsOf(WM_SIZING)[0].wParam, WMSZ_RIGHT);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 130);
    // The left edge stays at 130 and the requested 200 is raised to the minimum of 400, which puts
    // the right edge at 530.
    EXPECT_EQ(r.right, 530);
    // Code is not clamped.
    SetWindowPos(w, nullptr, 0, 0, 200, 300, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 200);

    // Close box: a press inside and a release outside does nothing; inside closes.
    Input::moveTo({320, 130});
    // After the resize the window ends at x 330, so its close box covers 299 to 321 and the press
    // at 320 is inside. The release point 250 is on the caption but outside the box.
    Input::press();
    Input::moveTo({250, 130});
    Input::release();
    pumpUntilIdle();
    EXPECT_TRUE(IsWindow(w));
    Input::click({320, 130});
    pumpUntilIdle();
    EXPECT_FALSE(IsWindow(w));

    HWND other = createWindow(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, nullptr, 0, {100, 100, 300, 300});
    eventLog().clear();
    Input::closeBox(other);
    pumpUntilIdle();
    // The close box works through a single system command, and its default handling goes on to
    // destroy the window.
    EXPECT_EQ(eventsOf(WM_SYSCOMMAND).size(), 1u);
    EXPECT_FALSE(IsWindow(other));
}

TEST_F(InputTest, WheelGoesUnderTheCursorAndUpToTheParents) {
    HWND top = createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {100, 100, 400, 300});
    HWND child = createWindow(WS_CHILD | WS_VISIBLE, top, 1, {20, 20, 120, 80});
    const std::map<HWND, std::string> names{{top, "top"}, {child, "child"}};
    Input::moveTo({130, 130});
    Input::keyDown(VK_SHIFT);
    Input::wheel(-120);
    pumpUntilIdle();
    // The child does not handle the wheel, and default processing passes it on to the parent, so
    // one notch is logged twice, child first.
    EXPECT_EQ(describe(eventLog(), names, {WM_MOUSEWHEEL}), (Strings{"child:MOUSEWHEEL", "top:MOUSEWHEEL"}));
    auto wheels = eventsOf(WM_MOUSEWHEEL);
    EXPECT_EQ(LOWORD(wheels[0].wParam), MK_SHIFT);
    // HIWORD is unsigned and would give 65416 for this delta; the cast to SHORT restores -120.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(wheels[0].wParam)), -120);
    // Wheel messages carry screen coordinates, so this is 130 and not the 10 it would be in the
    // child's client area.
    EXPECT_EQ(pointOf(wheels[0].lParam).x, 130);
}

TEST_F(InputTest, APressActivatesItsTopLevelWindow) {
    HWND a = createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {100, 100, 300, 300});
    HWND b = createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {400, 100, 600, 300});
    HWND bChild = createWindow(WS_CHILD | WS_VISIBLE | WS_TABSTOP, b, 1, {10, 10, 50, 50});
    SetActiveWindow(a);
    eventLog().clear();
    // The point is inside bChild, which covers 410 to 450 by 110 to 150 on screen. The press goes
    // to the child, but activation applies to its top-level window b.
    Input::click({420, 120});
    pumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetForegroundWindow(), b);
    // The press does not move the focus by itself.
    EXPECT_EQ(GetFocus(), nullptr);
    const std::map<HWND, std::string> names{{a, "a"}, {b, "b"}, {bChild, "bChild"}};
    // The old window is deactivated and the new one activated before the press is delivered, so a
    // press handler already finds its window active.
    EXPECT_EQ(describe(eventLog(), names, {WM_ACTIVATE, WM_LBUTTONDOWN}),
              (Strings{"a:ACTIVATE", "b:ACTIVATE", "bChild:LBUTTONDOWN"}));
    auto activations = eventsOf(WM_ACTIVATE);
    EXPECT_EQ(activations[0].wParam, WA_INACTIVE);
    EXPECT_EQ(activations[1].wParam, WA_ACTIVE);
    // When a window is activated, lParam names the window that loses activation.
    EXPECT_EQ(activations[1].lParam, reinterpret_cast<LPARAM>(a));
    // Destroying the active window leaves none.
    DestroyWindow(b);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

}  // namespace

namespace {

using plat::win32::testing::currentCursor;
using plat::win32::testing::cursorHistory;
using plat::win32::testing::describeCursor;

TEST(Cursors, SystemAndModuleCursorsByIdAndName) {
    const HINSTANCE module = plat::win32::pluginInstance();
    // A cursor to load and how it must be described. A system cursor reports a system id and
    // resource id 0, and one from the module the reverse.
    struct Case {
        HINSTANCE instance;
        int id;
        int systemId;
        int resourceId;
    };
    const Case cases[] = {
        {nullptr, 32512, 32512, 0}, {nullptr, 32516, 32516, 0}, {nullptr, 32642, 32642, 0},
        {nullptr, 32646, 32646, 0}, {nullptr, 32649, 32649, 0}, {module, 8000, 0, 8000},
        {module, 8009, 0, 8009},    {module, 8012, 0, 8012},
    };
    for (const Case& c : cases) {
        HCURSOR h = LoadCursorW(c.instance, MAKEINTRESOURCEW(c.id));
        ASSERT_NE(h, nullptr) << c.id;
        EXPECT_EQ(LoadCursorW(c.instance, MAKEINTRESOURCEW(c.id)), h);  // one shared handle
        EXPECT_EQ(describeCursor(h).systemId, c.systemId);
        EXPECT_EQ(describeCursor(h).resourceId, c.resourceId);
    }
    // A name made of # and decimal digits stands for the numeric id, so both forms must give the
    // same handle.
    EXPECT_EQ(LoadCursorW(module, u"#8009"), LoadCursorW(module, MAKEINTRESOURCEW(8009)));
    for (int unknown : {8001, 8010, 32517, 0}) EXPECT_EQ(LoadCursorW(module, MAKEINTRESOURCEW(unknown)), nullptr);
    // The two sources do not fall back on each other: a module id is unknown to the system set,
    // and the module does not supply the system arrow.
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(8000)), nullptr);
    EXPECT_EQ(LoadCursorW(module, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadCursorW(module, u"handle"), nullptr);
    // A # without digits names no id and must fail, rather than be read as id 0.
    EXPECT_EQ(LoadCursorW(module, u"#"), nullptr);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM);
    SetCursor(arrow);
    // SetCursor returns the cursor it replaces, so the handle set just before comes back.
    EXPECT_EQ(SetCursor(beam), arrow);
    EXPECT_EQ(GetCursor(), beam);
    EXPECT_EQ(currentCursor().systemId, 32513);
}

TEST_F(InputTest, SetCursorAsksTheParentsThenUsesTheClassCursor) {
    const HCURSOR handCursor = LoadCursorW(plat::win32::pluginInstance(), MAKEINTRESOURCEW(8000));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hCursor = handCursor;
    wc.lpszClassName = u"InputCursorChild";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND top = createWindow(WS_POPUP | WS_VISIBLE | WS_CAPTION, nullptr, 0, {100, 100, 400, 300});
    HWND child = CreateWindowExW(0, u"InputCursorChild", u"", WS_CHILD | WS_VISIBLE, 20, 20, 100, 60, top, nullptr,
                                 nullptr, nullptr);
    // Switches the parent's answer while the test runs. Returning TRUE for WM_SETCURSOR ends the
    // search, so the child's class cursor is not applied.
    bool parentClaims = false;
    handleWindow(top, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_SETCURSOR && parentClaims) return TRUE;
        return std::nullopt;
    });
    plat::win32::testing::clearCursorHistory();
    eventLog().clear();
    Input::moveTo({130, 150});  // over the child
    pumpUntilIdle();
    EXPECT_EQ(currentCursor().resourceId, 8000);
    // The parent was asked first, with the child's hit code and the message.
    auto asked = eventsOf(WM_SETCURSOR);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].wParam, reinterpret_cast<WPARAM>(child));
    // The low word holds the hit code and the high word the mouse message that caused the
    // question.
    EXPECT_EQ(asked[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));

    // Clearing the cursor first makes the outcome visible: if the child's class cursor were still
    // applied, GetCursor would no longer be null.
    SetCursor(nullptr);
    parentClaims = true;
    Input::moveTo({131, 150});
    pumpUntilIdle();
    EXPECT_EQ(GetCursor(), nullptr);
    parentClaims = false;

    // The caption shows the arrow; the parent's client area has no class cursor.
    Input::moveTo({200, 110});
    pumpUntilIdle();
    EXPECT_EQ(currentCursor().systemId, 32512);
    // The hand is set beforehand so that an untouched cursor can be told from one reset to the
    // arrow or to nothing.
    SetCursor(handCursor);
    Input::moveTo({300, 250});
    pumpUntilIdle();
    EXPECT_EQ(GetCursor(), handCursor);

    // A press is preceded by WM_SETCURSOR with the press in the high word.
    eventLog().clear();
    Input::press();
    pumpUntilIdle();
    ASSERT_FALSE(eventsOf(WM_SETCURSOR).empty());
    // The cursor has not moved since the last pump, so the first WM_SETCURSOR in the cleared log
    // belongs to the press.
    EXPECT_EQ(HIWORD(static_cast<std::uint64_t>(eventsOf(WM_SETCURSOR)[0].lParam)), WM_LBUTTONDOWN);
    EXPECT_FALSE(cursorHistory().empty());
    DestroyWindow(child);
    UnregisterClassW(u"InputCursorChild", nullptr);
}

}  // namespace
