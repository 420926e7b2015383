#pragma once
// A window of a class whose procedure is the default one, for tests that
// need a real window and no behaviour of its own.

#include "platform/win32/ui.h"

namespace testsupport {

LPCWSTR plainWindowClass();
HWND createPlainWindow(DWORD style = WS_POPUP, int width = 10, int height = 10);

}  // namespace testsupport
