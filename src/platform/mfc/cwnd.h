#pragma once
// CWnd's handle map: one per thread, from a window handle to the CWnd
// object attached to it. FromHandle gives the attached object, or else a
// temporary wrapper, one per handle, that lives until the thread ends (or a
// test frees it); once its window is destroyed its m_hWnd is null.

#include "platform/win32/base/types.h"

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Call on an object: a null CWnd pointer has no window to ask.
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Makes this the attached object of the window. FALSE when this object
    // already has a window or the window already has an attached object.
    BOOL Attach(HWND hwnd);
    // Ends the attachment; the window lives on.
    HWND Detach();

    // Null for a handle that is no window.
    static CWnd* FromHandle(HWND hwnd);
    // Only attached objects.
    static CWnd* FromHandlePermanent(HWND hwnd);

    HWND m_hWnd = nullptr;
};
