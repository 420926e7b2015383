/*
 * Keeps the process's cursor position under a mutex and the input clock in an atomic. The clock is
 * a plain counter that moves only through advanceInputTime, so GetTickCount does not follow real
 * time.
 */
#include "platform/win32/ui/cursor_position.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/win32/ui/window_record.h"

namespace plat::win32::detail {
namespace {

struct Cursor {
    std::mutex mutex;
    POINT position{0, 0};
};

Cursor& cursor() {
    static Cursor c;
    return c;
}

std::atomic<DWORD> g_inputTime{0};

}  // namespace

DWORD inputTime() { return g_inputTime.load(); }

void advanceInputTime(DWORD ms) { g_inputTime.fetch_add(ms); }

}  // namespace plat::win32::detail

using namespace plat::win32::detail;

BOOL GetCursorPos(LPPOINT point) {
    if (point == nullptr) return FALSE;
    Cursor& c = cursor();
    std::lock_guard lock(c.mutex);
    *point = c.position;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    SIZE screen = screenSize();
    Cursor& c = cursor();
    std::lock_guard lock(c.mutex);
    // The last pixel is size - 1: on a 1920 wide screen x = 2000 becomes 1919 and x = -5 becomes
    // 0.
    c.position = {std::clamp(x, 0, static_cast<int>(screen.cx) - 1), std::clamp(y, 0, static_cast<int>(screen.cy) - 1)};
    return TRUE;
}

DWORD GetTickCount() { return inputTime(); }
