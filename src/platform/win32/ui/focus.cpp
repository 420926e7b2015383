/*
 * Moves the keyboard focus and the mouse capture, both fields of the calling thread's queue, and
 * tells the windows concerned. The messages are sent in the middle of the change, so handlers may
 * move the focus or destroy windows before the call ends.
 */
#include "platform/win32/ui/focus.h"

#include <utility>

#include "platform/win32/base/last_error.h"
#include "platform/win32/ui/input.h"
#include "platform/win32/ui/messages.h"
#include "platform/win32/ui/window.h"
#include "platform/win32/ui/window_record.h"

using namespace plat::win32::detail;

HWND SetFocus(HWND hwnd) {
    Queue& q = currentQueue();
    if (hwnd != nullptr) {
        WindowPtr w = findOwnWindow(hwnd);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if (!IsWindowVisible(hwnd) || (w->style & WS_DISABLED)) return nullptr;
    }
    HWND old = q.focus;
    if (old == hwnd) return old;
    // Focusing a window activates its top-level window.
    if (hwnd != nullptr && GetAncestor(hwnd, GA_ROOT) != q.input.active) {
        SetActiveWindow(hwnd);
        // Activation sends messages whose handlers may already have set the focus or destroyed the
        // window, so both are looked at afresh.
        old = q.focus;
        if (old == hwnd || !IsWindow(hwnd)) return old;
    }
    if (old != nullptr && IsWindow(old)) {
        callProcedure(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0, Delivery::sent);
    }
    q.focus = hwnd;
    if (hwnd != nullptr && IsWindow(hwnd)) {
        callProcedure(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0, Delivery::sent);
    } else {
        // Reached for a null hwnd, or when the WM_KILLFOCUS handler destroyed the new window.
        q.focus = nullptr;
    }
    return old;
}

HWND GetFocus() { return currentQueue().focus; }

HWND SetCapture(HWND hwnd) {
    Queue& q = currentQueue();
    if (hwnd != nullptr && findOwnWindow(hwnd) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The capture changes before the message goes out, so a handler that calls GetCapture sees the
    // new owner.
    HWND old = std::exchange(q.capture, hwnd);
    if (old != nullptr && old != hwnd && IsWindow(old))
        callProcedure(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd), Delivery::sent);
    return old;
}

BOOL ReleaseCapture() {
    SetCapture(nullptr);
    return TRUE;
}

HWND GetCapture() { return currentQueue().capture; }
