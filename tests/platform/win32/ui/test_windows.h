#pragma once
// A window class for the window-layer tests whose procedure logs every
// message and lets a test answer chosen messages per window.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/ui.h"

namespace uitest {

struct Event {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Answers a message instead of DefWindowProcW when it gives a value.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// The class "UiTestWindow" (CS_DBLCLKS, 16 extra bytes), registered on first
// use. Every message to its windows is logged and then given to the handler
// of the window, else to DefWindowProcW.
LPCWSTR testClass();
std::vector<Event>& eventLog();
// The handler of the next window created (it gets it with its first
// message), and of an existing window.
void handleNextWindow(Handler handler);
void handleWindow(HWND hwnd, Handler handler);

HWND createWindow(DWORD style, HWND parent = nullptr, int id = 0, RECT rect = {0, 0, 200, 100},
                  LPCWSTR text = u"", DWORD exStyle = 0);

// The log, as "name:message" lines for the messages in `only` (all when
// empty), windows named by `names`.
std::vector<std::string> describe(const std::vector<Event>& events, const std::map<HWND, std::string>& names,
                                  const std::vector<UINT>& only);
std::string messageName(UINT message);

// Destroys every window of the test class still alive, clears the log and
// the handlers.
void resetWindows();

}  // namespace uitest
