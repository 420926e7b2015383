// The class library's tooltip side: the filter of an enabled window, its hit
// tests, and what it hands the thread's tooltip window (a recording window
// of the tooltip class here).
#include "platform/mfc/tooltip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mfc/mfc.h"
#include "platform/mfc/mfc_testing.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/window_testing.h"
#include "support/plain_window.h"

namespace {

// One message as the tooltip window received it. Fields that a message does not carry stay null,
// zero or empty.
struct TipCall {
    UINT message;
    HWND owner;
    UINT_PTR id;
    std::u16string text;
};

std::vector<TipCall>& tipCalls() {
    static std::vector<TipCall> calls;
    return calls;
}

LRESULT recordingTip(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= TTM_ACTIVATE && message <= TTM_UPDATETIPTEXTW) {
        TipCall call{message, nullptr, 0, {}};
        // Just these three carry a TOOLINFOW in lParam. Other messages use lParam differently and
        // must not be read as one.
        if (message == TTM_ADDTOOLW || message == TTM_DELTOOLW || message == TTM_UPDATETIPTEXTW) {
            const auto* ti = reinterpret_cast<const TOOLINFOW*>(lParam);
            call.owner = ti->hwnd;
            call.id = ti->uId;
            // The text is copied at once, because the sender's buffer need not outlive the call.
            if (ti->lpszText != nullptr) call.text = ti->lpszText;
        } else if (message == TTM_RELAYEVENT) {
            // A relayed event points to the original mouse message, so the owner recorded is the
            // window under that message.
            call.owner = reinterpret_cast<const MSG*>(lParam)->hwnd;
        }
        tipCalls().push_back(call);
        // Any recorded message reports success, so a call such as AddTool that depends on the
        // answer sees TRUE.
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void registerRecordingTip() {
    static const bool done = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = recordingTip;
        // Takes the name of the system tooltip class, so the window the library creates for the
        // thread is the recording one. This must happen before any other code registers that name,
        // which the assertion below checks.
        wc.lpszClassName = u"tooltips_class32";
        return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(done) << "the tooltip class is registered already";
}

// Two tools in its client area: rows 0..19 (id 4) and 20..39 (id 8).
class Rows : public CWnd {
public:
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override {
        // Points below the two rows go to the default test, which looks for child windows. This
        // lets one class serve both tests.
        if (point.y >= 40) return CWnd::OnToolHitTest(point, info);
        // Integer division picks the row: y = 5 gives 0 and id 4, y = 25 gives 1 and id 8.
        const int row = point.y / 20;
        info->hwnd = m_hWnd;
        info->rect = RECT{0, row * 20, 100, row * 20 + 20};
        const std::u16string text = row == 0 ? u"first" : u"second";
        // The text is handed over to the caller, which releases it with free, so it has to come
        // from malloc and include the terminator.
        info->lpszText = static_cast<LPWSTR>(std::malloc((text.size() + 1) * sizeof(char16_t)));
        std::memcpy(info->lpszText, text.c_str(), (text.size() + 1) * sizeof(char16_t));
        return 4 + 4 * row;
    }
};

// Fills in just the window, the message and the cursor position. The position is in screen
// coordinates, so the filter has to convert it to client ones.
MSG mouseMove(HWND hwnd, POINT screen) { return MSG{hwnd, WM_MOUSEMOVE, 0, 0, 0, screen}; }

class ToolTips : public ::testing::Test {
protected:
    void SetUp() override {
        registerRecordingTip();
        tipCalls().clear();
    }
    void TearDown() override {
        // The thread's tooltip outlives a single test unless it is destroyed here. The next test
        // must build its own and start without a current tool.
        plat::mfc::destroyThreadToolTip();
        plat::win32::testing::pumpUntilIdle();
        plat::mfc::testing::resetTemporaries();
    }
};

TEST_F(ToolTips, TheFilterTracksTheToolUnderTheCursorAndHandsItToTheTip) {
    Rows rows;
    ASSERT_TRUE(rows.CreateEx(0, testsupport::plainWindowClass(), u"", WS_POPUP | WS_VISIBLE, 100, 100, 100, 80,
                              nullptr, nullptr));
    // Not enabled: the filter is never asked, and no tooltip is made.
    MSG m = mouseMove(rows.m_hWnd, {110, 105});
    EXPECT_FALSE(rows.PreTranslateMessage(&m));
    EXPECT_EQ(plat::mfc::testing::lastToolTipHit().hit, -1);
    EXPECT_EQ(plat::mfc::threadToolTip(false), nullptr);

    // The return value is the former state, FALSE here and TRUE when the tips are switched off at
    // the end.
    EXPECT_FALSE(rows.EnableToolTips(TRUE));
    // The filter also answers FALSE when it finds a tool: it observes the message and lets it
    // continue to the window.
    EXPECT_FALSE(rows.PreTranslateMessage(&m));
    EXPECT_EQ(plat::mfc::testing::lastToolTipHit().hit, 4);
    ASSERT_NE(plat::mfc::threadToolTip(false), nullptr);
    // Moving inside the same tool only relays; to the next tool: hide,
    // withdraw the old one, add the new one, relay.
    MSG same = mouseMove(rows.m_hWnd, {150, 110});
    rows.PreTranslateMessage(&same);
    // Client point (50, 25), which is in row 1.
    MSG next = mouseMove(rows.m_hWnd, {150, 125});
    rows.PreTranslateMessage(&next);
    // Outside every tool (and outside the window): the tip goes.
    MSG none = mouseMove(rows.m_hWnd, {150, 170});
    rows.PreTranslateMessage(&none);
    MSG away = mouseMove(rows.m_hWnd, {500, 500});
    rows.PreTranslateMessage(&away);
    std::vector<std::string> seen;
    // Turns the calls into readable lines so that the whole sequence is compared at once. A
    // message outside the known four would appear as "other" and fail the comparison.
    for (const TipCall& c : tipCalls()) {
        std::string line = c.message == TTM_ADDTOOLW      ? "add"
                           : c.message == TTM_DELTOOLW    ? "delete"
                           : c.message == TTM_RELAYEVENT  ? "relay"
                           : c.message == TTM_POP         ? "pop"
                                                          : "other";
        if (c.message == TTM_ADDTOOLW || c.message == TTM_DELTOOLW) {
            line += " " + std::to_string(c.id);
            EXPECT_EQ(c.owner, rows.m_hWnd);
        }
        if (!c.text.empty()) line += " " + std::string(c.text.begin(), c.text.end());
        seen.push_back(line);
    }
    // The first three entries come from the two moves in row 0, the next five from the change to
    // row 1 (pop, delete, add, relay) and the last two from leaving it. The old tool is withdrawn
    // before the new one is added.
    EXPECT_EQ(seen, (std::vector<std::string>{"add 4 first", "relay", "relay", "pop", "delete 4", "add 8 second",
                                              "relay", "pop", "delete 8"}));
    EXPECT_EQ(plat::mfc::testing::lastToolTipHit().hit, -1);
    // Only mouse messages reach the filter.
    tipCalls().clear();
    // The position is that of the first tool, so just the message type can keep this from reaching
    // the tooltip.
    MSG key{rows.m_hWnd, WM_KEYDOWN, 'A', 0, 0, {110, 105}};
    rows.PreTranslateMessage(&key);
    EXPECT_TRUE(tipCalls().empty());
    EXPECT_TRUE(rows.EnableToolTips(FALSE));
    rows.DestroyWindow();
}

TEST_F(ToolTips, TheDefaultHitTestFindsAChildWithARegisteredText) {
    Rows rows;
    ASSERT_TRUE(rows.CreateEx(0, testsupport::plainWindowClass(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                              nullptr, nullptr));
    // The three children isolate one condition each: named is visible with a text, silent is
    // visible without one, and hidden has a text but is not visible.
    CWnd named, silent, hidden;
    ASSERT_TRUE(named.Create(testsupport::plainWindowClass(), u"", WS_VISIBLE, CRect(10, 50, 40, 70), &rows, 21));
    ASSERT_TRUE(silent.Create(testsupport::plainWindowClass(), u"", WS_VISIBLE, CRect(50, 50, 90, 70), &rows, 22));
    ASSERT_TRUE(hidden.Create(testsupport::plainWindowClass(), u"", 0, CRect(10, 75, 40, 95), &rows, 23));
    // Passing true creates the tooltip if the thread has none, where false merely looks it up.
    CToolTipCtrl* tip = plat::mfc::threadToolTip(true, &rows);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->AddTool(&named, u"named"));
    EXPECT_TRUE(tip->AddTool(&hidden, u"hidden"));
    struct Case {
        POINT at;  // client
        INT_PTR hit;
        const char16_t* text;
    };
    // All points have y of at least 40, so Rows passes them on to the default hit test.
    const Case cases[] = {
        {{20, 60}, 21, u"named"},
        {{60, 60}, -1, nullptr},  // no text registered
        {{20, 85}, -1, nullptr},  // invisible
        {{5, 45}, -1, nullptr},   // no child
    };
    for (const Case& c : cases) {
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        EXPECT_EQ(rows.OnToolHitTest(CPoint(c.at), &ti), c.hit) << c.at.x << "," << c.at.y;
        if (c.text == nullptr) {
            // A miss must leave the text pointer untouched, so there is nothing to free.
            EXPECT_EQ(ti.lpszText, nullptr);
            continue;
        }
        ASSERT_NE(ti.lpszText, nullptr);
        EXPECT_EQ(std::u16string(ti.lpszText), c.text);
        // The function's result is the control id, 21, while uId holds the window handle.
        // TTF_IDISHWND tells the tooltip to read it that way.
        EXPECT_EQ(ti.uId, reinterpret_cast<UINT_PTR>(named.m_hWnd));
        EXPECT_TRUE(ti.uFlags & TTF_IDISHWND);
        // The rectangle is the child's, in the parent's client coordinates: left 10 and bottom 70,
        // as it was created.
        EXPECT_EQ(ti.rect.left, 10);
        EXPECT_EQ(ti.rect.bottom, 70);
        // The caller owns the text of a successful hit.
        std::free(ti.lpszText);
    }
    // The window's tool went to the tooltip by handle, owned by the parent.
    ASSERT_FALSE(tipCalls().empty());
    // The first recorded call is the AddTool for named, since the hit tests are made on the window
    // directly and add no tools.
    EXPECT_EQ(tipCalls()[0].message, static_cast<UINT>(TTM_ADDTOOLW));
    EXPECT_EQ(tipCalls()[0].owner, rows.m_hWnd);
    EXPECT_EQ(tipCalls()[0].id, reinterpret_cast<UINT_PTR>(named.m_hWnd));
    named.DestroyWindow();
    silent.DestroyWindow();
    hidden.DestroyWindow();
    rows.DestroyWindow();
}

}  // namespace
