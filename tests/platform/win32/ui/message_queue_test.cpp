/*
 * Exercises the calling thread's message queue through Win32 calls: posting, filtered retrieval,
 * paint messages, hooks, key translation, modal loops, focus and capture. Tests create windows,
 * post to them, then either take messages by hand with GetMessageW and PeekMessageW or let
 * pumpUntilIdle dispatch them, and compare what came out with the shared event log or local
 * handlers. The queue and the log belong to no single test, so the fixture drains the queue around
 * each test and the tests clear the log just before the part they check. Hook procedures have no
 * context argument, so they report through globals that their tests clear first.
 */
#include "platform/win32/ui/message_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/win32/base/last_error.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/window_testing.h"
#include "test_windows.h"

namespace {

using plat::win32::testing::MessageSpy;
using plat::win32::testing::pumpUntilIdle;
using plat::win32::testing::queueSnapshot;
using uitest::createWindow;
using uitest::describe;
using uitest::eventLog;
using uitest::handleWindow;
using Strings = std::vector<std::string>;

// As a window filter, the handle value -1 selects only messages whose hwnd is null, that is, those
// posted to the thread. A null filter would take window messages too.
const HWND threadOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

// Empties the queue on both sides of a test. The tests share one thread, so a leftover message or
// quit would otherwise be the first thing the next test retrieves.
class Queue : public ::testing::Test {
protected:
    void SetUp() override {
        pumpUntilIdle();
        MSG m;
        // Pumping leaves a pending quit in place, so a direct PeekMessageW has to remove it. The
        // pump must come first: PM_REMOVE does not take away a WM_PAINT whose window still has an
        // update region, and this loop would then never end.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override {
        // The windows are reset before the pump so that whatever the reset leaves in the queue is
        // drained with the rest.
        uitest::resetWindows();
        pumpUntilIdle();
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
};

// Formats a message as window:message:wParam, for example "top:0x0400:1" for WM_USER with wParam
// 1. A handle missing from the map gives "?", so an unexpected window shows up in the comparison
// instead of failing silently.
std::string describeMessage(const MSG& m, const std::map<HWND, std::string>& names) {
    auto name = names.find(m.hwnd);
    return (name != names.end() ? name->second : std::string("?")) + ":" + uitest::messageName(m.message) + ":" +
           std::to_string(m.wParam);
}

TEST_F(Queue, RetrievalOrderIsPostedThenPaintThenQuit) {
    HWND bottom = createWindow(WS_POPUP | WS_VISIBLE);
    HWND child = createWindow(WS_CHILD | WS_VISIBLE, bottom, 1);
    HWND top = createWindow(WS_POPUP | WS_VISIBLE);
    HWND hidden = createWindow(WS_POPUP);
    InvalidateRect(hidden, nullptr, TRUE);
    PostMessageW(top, WM_USER, 1, 0);
    // The quit is only a pending state, not a queue entry. It is requested before two further
    // posts and before any paint is taken, yet it must come out after all of them.
    PostQuitMessage(3);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 2, 0);
    PostMessageW(child, WM_USER, 3, 0);

    // The null key names messages without a window, which covers both the thread post and the
    // final quit.
    const std::map<HWND, std::string> names{
        {bottom, "bottom"}, {child, "child"}, {top, "top"}, {hidden, "hidden"}, {nullptr, "thread"}};
    Strings seen;
    MSG m;
    // GetMessageW returns 0 for WM_QUIT but still fills m, which is why the quit is recorded after
    // the loop and not inside it.
    while (GetMessageW(&m, nullptr, 0, 0)) {
        seen.push_back(describeMessage(m, names));
        // Dispatching lets the window procedure validate its region. Without it the first paint
        // would be produced again on each call and the loop would never reach the quit.
        DispatchMessageW(&m);
    }
    seen.push_back(describeMessage(m, names));
    // Paints: top-level windows from the bottom of the z-order, parents
    // before children; the hidden window keeps its region.
    EXPECT_EQ(seen, (Strings{"top:0x0400:1", "thread:0x0400:2", "child:0x0400:3", "bottom:PAINT:0", "child:PAINT:0",
                             "top:PAINT:0", "thread:0x0012:3"}));
    EXPECT_TRUE(GetUpdateRect(hidden, nullptr, FALSE));
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Queue, PaintIsProducedUntilTheRegionIsValidated) {
    HWND w = createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {0, 0, 100, 50});
    // Showing the window left it with an update region. Validating it first makes the region below
    // consist only of what this test invalidates.
    ValidateRect(w, nullptr);
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    RECT part{10, 10, 20, 20};
    InvalidateRect(w, &part, FALSE);
    // This rectangle lies wholly outside the 100 x 50 client area, so it adds nothing and the
    // bounds stay those of the first rectangle, 10 to 20.
    RECT outside{200, 200, 300, 300};
    InvalidateRect(w, &outside, FALSE);
    RECT bounds;
    EXPECT_TRUE(GetUpdateRect(w, &bounds, FALSE));
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.bottom, 20);
    // A procedure that does not validate is asked again.
    int paints = 0;
    // Returning 0 for the first two paints swallows them without validating. The third has paints
    // at 3, falls through to the default handling and validates, so the pump dispatches exactly
    // three messages.
    handleWindow(w, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_PAINT && ++paints < 3) return 0;
        return std::nullopt;
    });
    EXPECT_EQ(pumpUntilIdle(), 3);
    EXPECT_EQ(paints, 3);
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    // Validating part of the region keeps the rest.
    InvalidateRect(w, nullptr, FALSE);
    RECT left{0, 0, 50, 50};
    ValidateRect(w, &left);
    EXPECT_TRUE(GetUpdateRect(w, &bounds, FALSE));
    // Validating the left half at full height leaves x from 50 to 100, which is still one
    // rectangle.
    EXPECT_EQ(bounds.left, 50);
    EXPECT_EQ(bounds.right, 100);
}

TEST_F(Queue, FiltersChooseWindowsAndNumbers) {
    HWND a = createWindow(WS_POPUP);
    HWND b = createWindow(WS_POPUP);
    PostMessageW(a, WM_USER + 1, 0, 0);
    PostMessageW(b, WM_USER + 2, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 3, 0, 0);
    PostMessageW(a, WM_USER + 4, 0, 0);
    PostQuitMessage(0);
    MSG m;
    // The filter skips the older message for a, which stays queued in its place and is retrieved
    // near the end.
    ASSERT_TRUE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2);
    ASSERT_TRUE(PeekMessageW(&m, threadOnly, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 3);
    // The message range is inclusive and works without a window filter. PM_NOREMOVE leaves the
    // message queued, so the next peek, with a one-number range, finds it again.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 4, WM_USER + 9, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 4);
    ASSERT_TRUE(PeekMessageW(&m, a, WM_USER + 4, WM_USER + 4, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 4);
    // WM_QUIT passes every filter once nothing else does.
    ASSERT_TRUE(PeekMessageW(&m, b, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    // The snapshot holds only WM_USER + 1; the pending quit is not listed, although the peek above
    // has just reported it.
    EXPECT_EQ(queueSnapshot().size(), 1u);
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, WM_USER + 1);
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, WM_QUIT);
    // GetMessageW has three outcomes. An unknown window gives -1, which is nonzero, so a loop that
    // tests only for truth would go on with a message that was never filled.
    EXPECT_EQ(GetMessageW(&m, reinterpret_cast<HWND>(0x7FFF0000), 0, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Queue, MessagesPostedFromAnotherThreadArriveInOrder) {
    HWND w = createWindow(WS_POPUP);
    // Taken here because GetCurrentThreadId inside the lambda would name the posting thread.
    const DWORD self = GetCurrentThreadId();
    constexpr int count = 2000;
    std::thread poster([&] {
        for (int i = 0; i < count; ++i) {
            if (i % 2 == 0) {
                PostMessageW(w, WM_COMMAND, 0x8011, i);
            } else {
                PostThreadMessageW(self, WM_USER, 0, i);
            }
        }
        // Posted as an ordinary message, unlike with PostQuitMessage, so it keeps its place behind
        // the 2000 numbered ones and ends the loop only after they have been taken.
        PostThreadMessageW(self, WM_QUIT, 0, 0);
    });
    std::vector<LPARAM> order;
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        // The number of messages taken so far equals the index of the current one, so even
        // positions must carry the window and odd ones none. Window and thread posts therefore
        // share one order.
        EXPECT_EQ(m.hwnd, order.size() % 2 == 0 ? w : nullptr);
        order.push_back(m.lParam);
    }
    poster.join();
    ASSERT_EQ(order.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    // A thread without a queue cannot be posted to.
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFFF, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

LRESULT zeroKeysHook(int code, WPARAM wParam, LPARAM lParam);
HHOOK g_zeroHook = nullptr;
// Message number and remove flag of each zeroKeysHook call, in call order.
std::vector<std::pair<UINT, WPARAM>> g_hookCalls;

// As the plug-in's keyboard hook: key messages taken from the queue are
// consumed by zeroing them.
LRESULT zeroKeysHook(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    // Recorded before the zeroing below, so the list keeps the original message number.
    g_hookCalls.emplace_back(msg->message, wParam);
    // For this hook kind wParam holds the peek's remove flag and lParam points at the message
    // about to be returned, so edits reach the caller. A message that was only looked at is left
    // alone.
    if (code >= 0 && wParam == PM_REMOVE && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        msg->message = 0;
        msg->wParam = 0;
        msg->lParam = 0;
    }
    return CallNextHookEx(g_zeroHook, code, wParam, lParam);
}

// Names of the hooks in the order they were entered. Each hook adds its name before calling the
// next one, so the first entry is the hook the queue called itself.
std::vector<std::string> g_chain;
HHOOK g_older = nullptr;
HHOOK g_newer = nullptr;

LRESULT olderHook(int code, WPARAM wParam, LPARAM lParam) {
    g_chain.push_back("older");
    return CallNextHookEx(g_older, code, wParam, lParam);
}

LRESULT newerHook(int code, WPARAM wParam, LPARAM lParam) {
    g_chain.push_back("newer");
    return CallNextHookEx(g_newer, code, wParam, lParam);
}

TEST_F(Queue, HookZeroingAKeyMessageDeliversMessageZero) {
    HWND w = createWindow(WS_POPUP);
    g_hookCalls.clear();
    g_zeroHook = SetWindowsHookExW(WH_GETMESSAGE, zeroKeysHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_zeroHook, nullptr);
    PostMessageW(w, WM_KEYDOWN, 'A', 0x1E0001);
    PostMessageW(w, WM_USER, 5, 6);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);  // not consumed while it stays queued
    eventLog().clear();
    // The zeroed key message is not dropped: it still counts as dispatched and reaches the window
    // as WM_NULL, with its hwnd kept and both parameters 0.
    EXPECT_EQ(pumpUntilIdle(), 2);
    ASSERT_EQ(eventLog().size(), 2u);
    EXPECT_EQ(eventLog()[0].hwnd, w);
    EXPECT_EQ(eventLog()[0].message, WM_NULL);
    EXPECT_EQ(eventLog()[0].wParam, 0u);
    EXPECT_EQ(eventLog()[0].lParam, 0);
    EXPECT_EQ(eventLog()[1].message, WM_USER);
    EXPECT_EQ(eventLog()[1].lParam, 6);
    EXPECT_EQ(g_hookCalls, (std::vector<std::pair<UINT, WPARAM>>{
                               {WM_KEYDOWN, PM_NOREMOVE}, {WM_KEYDOWN, PM_REMOVE}, {WM_USER, PM_REMOVE}}));
    EXPECT_TRUE(UnhookWindowsHookEx(g_zeroHook));
    EXPECT_FALSE(UnhookWindowsHookEx(g_zeroHook));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_HANDLE);
    PostMessageW(w, WM_KEYDOWN, 'A', 0);
    eventLog().clear();
    pumpUntilIdle();
    EXPECT_EQ(eventLog().front().message, WM_KEYDOWN);
}

TEST_F(Queue, HooksRunNewestFirstAndRefuseOtherKinds) {
    g_chain.clear();
    g_older = SetWindowsHookExW(WH_GETMESSAGE, olderHook, nullptr, GetCurrentThreadId());
    g_newer = SetWindowsHookExW(WH_GETMESSAGE, newerHook, nullptr, GetCurrentThreadId());
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(g_chain, (Strings{"newer", "older"}));
    UnhookWindowsHookEx(g_newer);
    UnhookWindowsHookEx(g_older);

    // Thread id 0 asks for a hook on all threads and is refused, and so is a kind other than
    // WH_GETMESSAGE. Each refusal has its own error code.
    EXPECT_EQ(SetWindowsHookExW(WH_GETMESSAGE, olderHook, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetWindowsHookExW(2, olderHook, nullptr, GetCurrentThreadId()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_FILTER);
}

TEST_F(Queue, TranslateMessageUsesTheFixedKeyboardMap) {
    HWND w = createWindow(WS_POPUP);
    struct Case {
        UINT vk;
        bool shift;
        bool control;
        WPARAM character;  // 0: none
    };
    // Control with a letter gives the letter's code minus 64: 'C' is 67 and gives 3, 'V' is 86 and
    // gives 0x16. Control with a digit gives no character, nor do function and arrow keys.
    const Case cases[] = {
        {'A', false, false, 'a'},  {'A', true, false, 'A'},       {'C', false, true, 3},
        {'V', false, true, 0x16},  {'X', false, true, 0x18},      {'1', false, false, '1'},
        {'1', true, false, '!'},   {'0', true, false, ')'},       {VK_OEM_PERIOD, false, false, '.'},
        {VK_OEM_2, true, false, '?'}, {VK_OEM_102, true, false, '|'}, {VK_DECIMAL, false, false, '.'},
        {VK_SUBTRACT, false, false, '-'}, {VK_RETURN, false, false, 13}, {VK_ESCAPE, false, false, 27},
        {VK_BACK, false, false, 8}, {VK_TAB, false, false, 9},     {VK_SPACE, false, false, ' '},
        {VK_F1, false, false, 0},  {VK_DELETE, false, false, 0},  {VK_LEFT, true, false, 0},
        {'5', false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vk " << c.vk << " shift " << c.shift << " control " << c.control);
        // Modifiers are posted as key messages because translation reads the key state, which
        // changes only as key messages are taken from the queue. The matching key-up messages
        // below release them before the next case.
        if (c.shift) PostMessageW(w, WM_KEYDOWN, VK_SHIFT, 0);
        if (c.control) PostMessageW(w, WM_KEYDOWN, VK_CONTROL, 0);
        PostMessageW(w, WM_KEYDOWN, c.vk, 0x10001);
        // Marks the end of the key press. The search below stops here, so a character arriving
        // later than this message is not counted and the size check fails.
        PostMessageW(w, WM_USER, 0, 0);
        if (c.shift) PostMessageW(w, WM_KEYUP, VK_SHIFT, 0);
        if (c.control) PostMessageW(w, WM_KEYUP, VK_CONTROL, 0);
        eventLog().clear();
        pumpUntilIdle();
        std::vector<uitest::Event> characters;
        for (const uitest::Event& e : eventLog()) {
            if (e.message == WM_CHAR) characters.push_back(e);
            if (e.message == WM_USER) break;  // the character comes before later messages
        }
        if (c.character == 0) {
            EXPECT_TRUE(characters.empty());
        } else {
            ASSERT_EQ(characters.size(), 1u);
            EXPECT_EQ(characters[0].wParam, c.character);
            EXPECT_EQ(characters[0].lParam, 0x10001);
        }
    }
    // Alt keys give system characters; key-up messages count as translated.
    PostMessageW(w, WM_SYSKEYDOWN, 'F', 0);
    eventLog().clear();
    pumpUntilIdle();
    EXPECT_EQ(describe(eventLog(), {{w, "w"}}, {}), (Strings{"w:0x0104", "w:0x0106"}));
    MSG up{w, WM_KEYUP, 'F', 0, 0, {0, 0}};
    EXPECT_TRUE(TranslateMessage(&up));
    MSG other{w, WM_USER, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&other));
}

TEST_F(Queue, KeyStateFollowsTheKeyMessagesTaken) {
    HWND w = createWindow(WS_POPUP);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    PostMessageW(w, WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);  // not taken yet
    pumpUntilIdle();
    // GetKeyState returns a signed short whose top bit means held down. The cast avoids a negative
    // value, and 0x8001 is that bit plus the toggle bit.
    EXPECT_EQ(static_cast<unsigned short>(GetKeyState(VK_SHIFT)), 0x8001u);
    PostMessageW(w, WM_KEYDOWN, VK_SHIFT, 0);  // auto-repeat: no second toggle
    PostMessageW(w, WM_KEYUP, VK_SHIFT, 0);
    pumpUntilIdle();
    // The first press set the toggle bit and the repeat left it. The release clears only the down
    // bit, so 1 remains until the next full press flips it back to 0.
    EXPECT_EQ(GetKeyState(VK_SHIFT), 1);
    PostMessageW(w, WM_KEYDOWN, VK_SHIFT, 0);
    PostMessageW(w, WM_KEYUP, VK_SHIFT, 0);
    pumpUntilIdle();
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

TEST_F(Queue, SpyRecordsSentAndPostedDeliveriesWithTheirDepth) {
    HWND a = createWindow(WS_POPUP);
    HWND b = createWindow(WS_POPUP);
    handleWindow(a, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER) return SendMessageW(b, WM_USER + 1, 0, 0) + 1;
        return std::nullopt;
    });
    handleWindow(b, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 1) return 41;
        return std::nullopt;
    });
    MessageSpy spyA(a);
    MessageSpy spyB(b);
    // The handler of a sends to b and adds 1 to the answer, so 41 comes back as 42. This proves
    // that the nested send ran to its end before the outer one returned.
    EXPECT_EQ(SendMessageW(a, WM_USER, 7, 8), 42);
    PostMessageW(a, WM_USER, 9, 10);
    pumpUntilIdle();
    auto entries = spyA.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].delivery, MessageSpy::Delivery::sent);
    EXPECT_EQ(entries[0].wParam, 7u);
    EXPECT_EQ(entries[0].depth, 0);
    EXPECT_EQ(entries[1].delivery, MessageSpy::Delivery::posted);
    EXPECT_EQ(entries[1].lParam, 10);
    auto inner = spyB.entries();
    ASSERT_EQ(inner.size(), 2u);
    // Depth counts the sends in progress around a delivery: a is called directly at 0, b from
    // inside a's procedure at 1. The message to b counts as sent even when the one to a was
    // posted.
    EXPECT_EQ(inner[0].depth, 1);
    EXPECT_EQ(inner[0].delivery, MessageSpy::Delivery::sent);
    EXPECT_EQ(spyB.count(WM_USER + 1), 2u);
    // Nothing reaches an invalid window.
    EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(0x7FFF0000), WM_USER, 0, 0), 0);
    MSG stray{reinterpret_cast<HWND>(0x7FFF0000), WM_USER, 0, 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageW(&stray), 0);
}

TEST_F(Queue, SnapshotShowsWhatIsPendingAndPumpCountsWhatItDispatched) {
    HWND w = createWindow(WS_POPUP);
    PostMessageW(w, WM_COMMAND, 0xF001, 0);
    PostMessageW(w, WM_COMMAND, 0x8011, 0);
    std::vector<MSG> pending = queueSnapshot();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].message, WM_COMMAND);
    EXPECT_EQ(pending[0].wParam, 0xF001u);
    EXPECT_EQ(pending[1].wParam, 0x8011u);
    PostQuitMessage(1);
    // The pump counts the two commands but neither counts nor consumes the quit, and the snapshot
    // after it is empty although the quit is still pending.
    EXPECT_EQ(pumpUntilIdle(), 2);
    EXPECT_TRUE(queueSnapshot().empty());
    // The quit stays for the real loop.
    MSG m;
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.wParam, 1u);
    // The bound stops a window that keeps posting to itself.
    handleWindow(w, [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Each delivery posts a successor, so the queue never runs empty and only the limit of 50
        // ends the pump. One more pumpOne takes a message and leaves its successor, hence a
        // snapshot of 1.
        if (message == WM_USER) PostMessageW(hwnd, WM_USER, 0, 0);
        return std::nullopt;
    });
    PostMessageW(w, WM_USER, 0, 0);
    EXPECT_EQ(pumpUntilIdle(50), 50);
    EXPECT_TRUE(plat::win32::testing::pumpOne());
    EXPECT_EQ(queueSnapshot().size(), 1u);
    // Removing the handler breaks the chain, so the last pump can empty the queue.
    handleWindow(w, nullptr);
    pumpUntilIdle();
}

TEST_F(Queue, ModalLoopRunsUntilAskedOrQuit) {
    HWND w = createWindow(WS_POPUP);
    int handled = 0;
    handleWindow(w, [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER) ++handled;
        return std::nullopt;
    });
    for (int i = 0; i < 5; ++i) PostMessageW(w, WM_USER, 0, 0);
    // The condition is tested between messages: the loop stops after the third of five and leaves
    // two queued, which the single pass below then handles and counts.
    EXPECT_TRUE(plat::win32::runModalLoop([&] { return handled < 3; }));
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(plat::win32::runModalLoopOnce(), 2);
    EXPECT_EQ(handled, 5);

    // WM_QUIT ends the loop and is posted again for the outer one.
    PostMessageW(w, WM_USER, 0, 0);
    PostQuitMessage(7);
    EXPECT_FALSE(plat::win32::runModalLoop([] { return true; }));
    EXPECT_EQ(handled, 6);
    // With only the quit pending, a single pass handles nothing and leaves it, so the exit code 7
    // still reaches GetMessageW.
    EXPECT_EQ(plat::win32::runModalLoopOnce(), 0);
    MSG m;
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.wParam, 7u);
}

TEST_F(Queue, FocusAndCaptureChangeWithTheirMessages) {
    HWND t = createWindow(WS_POPUP | WS_VISIBLE);
    HWND a = createWindow(WS_CHILD | WS_VISIBLE, t, 1);
    HWND b = createWindow(WS_CHILD | WS_VISIBLE, t, 2);
    HWND hidden = createWindow(WS_CHILD, t, 3);
    HWND disabled = createWindow(WS_CHILD | WS_VISIBLE | WS_DISABLED, t, 4);
    const std::map<HWND, std::string> names{{a, "a"}, {b, "b"}};
    SetActiveWindow(t);
    eventLog().clear();
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(describe(eventLog(), names, {WM_SETFOCUS, WM_KILLFOCUS}),
              (Strings{"a:SETFOCUS", "a:KILLFOCUS", "b:SETFOCUS"}));
    // Both focus messages name the other window: the loser is told who gains the focus, and the
    // winner who had it.
    EXPECT_EQ(eventLog()[1].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(eventLog()[2].wParam, reinterpret_cast<WPARAM>(a));
    // Null means refused here, but above it meant that no window had the focus before. The return
    // value alone is ambiguous, so GetFocus confirms that b kept it.
    EXPECT_EQ(SetFocus(hidden), nullptr);
    EXPECT_EQ(SetFocus(disabled), nullptr);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(SetFocus(nullptr), b);
    EXPECT_EQ(GetFocus(), nullptr);

    eventLog().clear();
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(describe(eventLog(), names, {WM_CAPTURECHANGED}), (Strings{"a:CAPTURECHANGED", "b:CAPTURECHANGED"}));
    // The window losing the capture gets the message, with the new owner in lParam. A plain
    // release has no new owner, so b sees 0.
    EXPECT_EQ(eventLog()[0].lParam, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(eventLog()[1].lParam, 0);
}

}  // namespace
