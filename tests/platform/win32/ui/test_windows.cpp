/*
 * Gives the window tests one window class whose procedure records each message, and the helpers
 * that create, answer for and clean up its windows. The helpers and testProc meet in a single
 * static State. A message is logged first, then offered to the handler of its window, and goes to
 * DefWindowProcW when that gives no answer. Tests read the log raw or through describe, and call
 * resetWindows at the end so that nothing carries over.
 */
#include "test_windows.h"

#include <algorithm>
#include <cstdio>

namespace uitest {
namespace {

struct State {
    std::vector<Event> log;
    std::map<HWND, Handler> handlers;
    std::optional<Handler> next;
    std::vector<HWND> created;
};

State& state() {
    static State s;
    return s;
}

LRESULT testProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    // Logged before the handler runs, so messages sent from inside a handler come after the one
    // that caused them.
    s.log.push_back({hwnd, message, wParam, lParam});
    // A window is new when it has no map entry. Its first message claims the waiting handler, or
    // an empty one, and the entry stays so that a handler set later goes to the next new window.
    if (!s.handlers.contains(hwnd)) {
        s.handlers[hwnd] = s.next ? *s.next : Handler();
        s.next.reset();
        s.created.push_back(hwnd);
    }
    // A copy is called, because a handler may replace its own map entry through handleWindow while
    // it runs.
    Handler handler = s.handlers[hwnd];
    if (handler) {
        if (std::optional<LRESULT> answer = handler(hwnd, message, wParam, lParam)) return *answer;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

LPCWSTR testClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = testProc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = u"UiTestWindow";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return u"UiTestWindow";
}

std::vector<Event>& eventLog() { return state().log; }

void handleNextWindow(Handler handler) { state().next = std::move(handler); }

void handleWindow(HWND hwnd, Handler handler) { state().handlers[hwnd] = std::move(handler); }

HWND createWindow(DWORD style, HWND parent, int id, RECT rect, LPCWSTR text, DWORD exStyle) {
    // The rect holds edges while CreateWindowExW wants a size: {100, 100, 300, 400} becomes 200 x
    // 300. For a child the menu argument carries the control id.
    return CreateWindowExW(exStyle, testClass(), text, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
}

std::string messageName(UINT message) {
    static const std::map<UINT, const char*> names = {
        {WM_NULL, "NULL"},
        {WM_CREATE, "CREATE"},
        {WM_DESTROY, "DESTROY"},
        {WM_MOVE, "MOVE"},
        {WM_SIZE, "SIZE"},
        {WM_SETFOCUS, "SETFOCUS"},
        {WM_KILLFOCUS, "KILLFOCUS"},
        {WM_SETTEXT, "SETTEXT"},
        {WM_GETTEXT, "GETTEXT"},
        {WM_PAINT, "PAINT"},
        {WM_NCPAINT, "NCPAINT"},
        {WM_ERASEBKGND, "ERASEBKGND"},
        {WM_ENABLE, "ENABLE"},
        {WM_CLOSE, "CLOSE"},
        {WM_SHOWWINDOW, "SHOWWINDOW"},
        {WM_GETMINMAXINFO, "GETMINMAXINFO"},
        {WM_WINDOWPOSCHANGING, "WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WINDOWPOSCHANGED"},
        {WM_HELP, "HELP"},
        {WM_CONTEXTMENU, "CONTEXTMENU"},
        {WM_STYLECHANGING, "STYLECHANGING"},
        {WM_STYLECHANGED, "STYLECHANGED"},
        {WM_NCCREATE, "NCCREATE"},
        {WM_NCDESTROY, "NCDESTROY"},
        {WM_NCCALCSIZE, "NCCALCSIZE"},
        {WM_KEYDOWN, "KEYDOWN"},
        {WM_CHAR, "CHAR"},
        {WM_COMMAND, "COMMAND"},
        {WM_SYSCOMMAND, "SYSCOMMAND"},
        {WM_INITMENUPOPUP, "INITMENUPOPUP"},
        {WM_RBUTTONUP, "RBUTTONUP"},
        {WM_MOUSEWHEEL, "MOUSEWHEEL"},
        {WM_PARENTNOTIFY, "PARENTNOTIFY"},
        {WM_CAPTURECHANGED, "CAPTURECHANGED"},
        {WM_ACTIVATE, "ACTIVATE"},
        {WM_SETCURSOR, "SETCURSOR"},
        {WM_NCHITTEST, "NCHITTEST"},
        {WM_KEYUP, "KEYUP"},
        {WM_MOUSEMOVE, "MOUSEMOVE"},
        {WM_LBUTTONDOWN, "LBUTTONDOWN"},
        {WM_LBUTTONUP, "LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "LBUTTONDBLCLK"},
        {WM_RBUTTONDOWN, "RBUTTONDOWN"},
        {WM_SIZING, "SIZING"},
        {WM_ENTERSIZEMOVE, "ENTERSIZEMOVE"},
        {WM_EXITSIZEMOVE, "EXITSIZEMOVE"},
        {WM_MOUSELEAVE, "MOUSELEAVE"},
    };
    auto it = names.find(message);
    if (it != names.end()) return it->second;
    // A message without a name in the table shows as hex, such as 0x0400 for WM_USER.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04X", message);
    return buffer;
}

std::vector<std::string> describe(const std::vector<Event>& events, const std::map<HWND, std::string>& names,
                                  const std::vector<UINT>& only) {
    std::vector<std::string> out;
    for (const Event& e : events) {
        if (!only.empty() && std::find(only.begin(), only.end(), e.message) == only.end()) continue;
        auto name = names.find(e.hwnd);
        out.push_back((name != names.end() ? name->second : std::string("?")) + ":" + messageName(e.message));
    }
    return out;
}

void resetWindows() {
    State& s = state();
    // DestroyWindow calls back into testProc, which may add to s.created, so the loop walks a
    // copy. It goes from the newest back, and IsWindow skips windows that are already gone, for
    // instance with a parent.
    std::vector<HWND> created = s.created;
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        if (IsWindow(*it)) DestroyWindow(*it);
    // Cleared last, since the destruction above logs messages and still runs the handlers.
    s.log.clear();
    s.handlers.clear();
    s.next.reset();
    s.created.clear();
}

}  // namespace uitest
