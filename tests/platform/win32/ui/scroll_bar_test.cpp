/*
 * Checks a window's own scroll bars: how range, page and position are limited, when the bar
 * appears, and which WM_VSCROLL codes mouse input on it sends. The tests use a 200 x 300 popup
 * from uitest::createWindow, set its vertical bar with SetScrollInfo and, for presses, simulate
 * the mouse and the clock. The log is cleared before the input and read after pumpUntilIdle.
 * Expected pixels follow from the window size and the range set.
 */
#include "platform/win32/ui/scroll_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/ui.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "test_windows.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;

class ScrollBars : public ::testing::Test {
protected:
    // Pumping comes first so that messages still queued reach their windows while these exist;
    // resetWindows then destroys the windows and empties the shared log.
    void TearDown() override {
        pumpUntilIdle();
        uitest::resetWindows();
    }
};

SCROLLINFO info(UINT mask, int min, int max, UINT page, int pos) {
    return SCROLLINFO{sizeof(SCROLLINFO), mask, min, max, page, pos, 0};
}

TEST_F(ScrollBars, PageAndPositionAreClampedAndTheBarShowsWhenTheRangeExceedsThePage) {
    static_assert(sizeof(SCROLLINFO) == 28);
    HWND w = uitest::createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {100, 100, 300, 400});
    struct Case {
        SCROLLINFO in;
        int pos;
        UINT page;
        bool shown;
    };
    // The page is limited to max - min + 1 and the position to max - (page - 1), or to max when
    // the page is 0. With 0..100 and page 20 the last position is 100 - 19 = 81, so 95 becomes 81;
    // a page of 200 becomes 101, which leaves only position 0. The bar hides once the page covers
    // the range, unless SIF_DISABLENOSCROLL keeps it.
    const Case cases[] = {
        {info(SIF_ALL, 0, 100, 20, 95), 81, 20, true},
        {info(SIF_ALL, 0, 100, 20, -5), 0, 20, true},
        {info(SIF_ALL, 0, 100, 200, 50), 0, 101, false},
        {info(SIF_ALL, 0, 100, 101, 0), 0, 101, false},
        {info(SIF_ALL | SIF_DISABLENOSCROLL, 0, 100, 101, 0), 0, 101, true},
        {info(SIF_ALL, 10, 20, 0, 30), 20, 0, true},
        {info(SIF_ALL, 0, 0, 0, 0), 0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetScrollInfo(w, SB_VERT, &c.in, FALSE), c.pos);
        SCROLLINFO out{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &out));
        EXPECT_EQ(out.nPos, c.pos);
        EXPECT_EQ(out.nPage, c.page);
        EXPECT_EQ((GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL) != 0, c.shown) << c.in.nMax << " " << c.in.nPage;
    }
    // Showing the bar takes 17 px off the client area, with WM_SIZE.
    uitest::eventLog().clear();
    // Without SIF_POS the position stays at the 0 left by the last case, which also left the bar
    // hidden, so this call has to show it.
    SCROLLINFO big = info(SIF_RANGE | SIF_PAGE, 0, 999, 300, 0);
    SetScrollInfo(w, SB_VERT, &big, TRUE);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 183);
    bool sized = false;
    for (const auto& e : uitest::eventLog())
        if (e.message == WM_SIZE && LOWORD(static_cast<std::uint64_t>(e.lParam)) == 183) sized = true;
    EXPECT_TRUE(sized);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 900, FALSE), 0);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 700);  // 999 - (300 - 1)
    // Only the range is given; the stored page of 300 is cut to 99 - 0 + 1 = 100.
    EXPECT_TRUE(SetScrollRange(w, SB_VERT, 0, 99, FALSE));
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);    // page 100 now covers the range
    EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL, 0);
    EXPECT_TRUE(ShowScrollBar(w, SB_HORZ, TRUE));
    EXPECT_NE(GetWindowLongPtrW(w, GWL_STYLE) & WS_HSCROLL, 0);
    EXPECT_EQ(SetScrollInfo(w, 7, &big, FALSE), 0);
}

// Gathers code and position in log order. lParam must be 0 because the bar belongs to the window
// itself; a scroll bar control would pass its handle there.
std::vector<std::pair<WORD, WORD>> scrollCodes(HWND w) {
    std::vector<std::pair<WORD, WORD>> out;
    for (const auto& e : uitest::eventLog())
        if (e.hwnd == w && e.message == WM_VSCROLL) {
            EXPECT_EQ(e.lParam, 0);
            out.emplace_back(LOWORD(e.wParam), HIWORD(e.wParam));
        }
    return out;
}

TEST_F(ScrollBars, PressesOnTheBarSendScrollCodes) {
    // Bar at x 283..300, y 100..400: arrows of 17 px, trough 266, thumb 79.
    HWND w = uitest::createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {100, 100, 300, 400});
    SCROLLINFO si = info(SIF_ALL, 0, 999, 300, 0);
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    using Codes = std::vector<std::pair<WORD, WORD>>;
    struct Case {
        int pos;
        POINT at;
        Codes codes;
    };
    // The thumb is 266 * 300 / 1000 = 79 px long and can travel 266 - 79 = 187 px. At position 500
    // it starts 500 * 187 / 700 = 133 px into the trough, at 100 + 17 + 133 = 250.
    const Case cases[] = {
        {0, {290, 105}, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {0, {290, 395}, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {0, {290, 300}, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},   // below the thumb at 117..196
        {500, {290, 130}, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},   // above the thumb at 250..329
        {500, {290, 200}, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
    };
    for (const Case& c : cases) {
        SetScrollPos(w, SB_VERT, c.pos, FALSE);
        uitest::eventLog().clear();
        Input::click(c.at);
        pumpUntilIdle();
        EXPECT_EQ(scrollCodes(w), c.codes) << c.at.y;
        EXPECT_EQ(GetScrollPos(w, SB_VERT), c.pos);  // the window moves it, not the bar
    }
    // Dragging the thumb: tracks per move, the position on release.
    SetScrollPos(w, SB_VERT, 500, FALSE);
    uitest::eventLog().clear();
    // The grab at y 260 lies on the thumb. Moving 40 px puts it at offset 173 of 187, and 173 *
    // 700 / 187 rounds to 648; the move to y 1000 stops at the end of the travel, position 700.
    Input::moveTo({290, 260});
    Input::press();
    Input::moveTo({290, 300});
    Input::moveTo({290, 1000});
    Input::release();
    pumpUntilIdle();
    EXPECT_EQ(scrollCodes(w), (Codes{{SB_THUMBTRACK, 648}, {SB_THUMBTRACK, 700}, {SB_THUMBPOSITION, 700},
                                     {SB_ENDSCROLL, 0}}));
    SCROLLINFO track{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(w, SB_VERT, &track);
    EXPECT_EQ(track.nTrackPos, 700);

    // A disabled bar ignores presses.
    EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH);
    uitest::eventLog().clear();
    Input::click({290, 105});
    pumpUntilIdle();
    EXPECT_TRUE(scrollCodes(w).empty());
}

TEST_F(ScrollBars, AHeldArrowRepeatsWhileTheCursorStaysOnIt) {
    HWND w = uitest::createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {100, 100, 300, 400});
    SCROLLINFO si = info(SIF_ALL, 0, 999, 300, 0);
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    using Codes = std::vector<std::pair<WORD, WORD>>;
    const std::pair<WORD, WORD> down{SB_LINEDOWN, 0};
    uitest::eventLog().clear();
    Input::moveTo({290, 395});
    Input::press();
    Input::advanceTime(390);
    pumpUntilIdle();
    EXPECT_EQ(scrollCodes(w), (Codes{down}));  // not yet
    Input::advanceTime(20);   // 400 ms after the press: the first repeat
    Input::advanceTime(200);  // then one per 100 ms
    pumpUntilIdle();
    // The clock stands at 610 ms: the press sent one code, and repeats came at 400, 500 and 600.
    EXPECT_EQ(scrollCodes(w), (Codes{down, down, down, down}));
    // Off the arrow nothing repeats; back on it, it goes on.
    Input::moveTo({290, 300});
    // y 300 is in the trough, so these 300 ms add nothing. The 100 ms after the return add one
    // repeat, the fifth code.
    Input::advanceTime(300);
    Input::moveTo({290, 395});
    Input::advanceTime(100);
    Input::release();
    Input::advanceTime(500);
    pumpUntilIdle();
    EXPECT_EQ(scrollCodes(w), (Codes{down, down, down, down, down, {SB_ENDSCROLL, 0}}));
}

}  // namespace
