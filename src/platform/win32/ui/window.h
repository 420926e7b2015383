#pragma once
// The window tree: one per process. A window belongs to the thread that
// created it; every function here is for that thread, except IsWindow,
// which any thread may call. Handles are small integers from 0x00010002 in
// steps of 2 and are never reused, so IsWindow is exact after destruction.

#include <functional>

#include "platform/win32/base/types.h"
#include "platform/win32/ui/window_class.h"

// ---- Window styles ------------------------------------------------------------
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;

inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;

// x or cx of CreateWindowExW: a top-level window at (0, 0), 640 x 480.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Indexes of Get/SetWindowLongPtrW; 0 and up address the class's
// cbWndExtra bytes.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;

// GetAncestor.
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;
// GetWindow.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;

// ---- Structures passed with messages -----------------------------------------
// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW*;

// lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
using LPWINDOWPOS = WINDOWPOS*;

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline constexpr UINT SWP_NOSENDCHANGING = 0x0400;

// lParam of WM_GETMINMAXINFO.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
using LPMINMAXINFO = MINMAXINFO*;

// lParam of WM_STYLECHANGING and WM_STYLECHANGED (wParam GWL_STYLE or
// GWL_EXSTYLE).
struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};
using LPSTYLESTRUCT = STYLESTRUCT*;

// ---- Creation and destruction ---------------------------------------------------
// Messages, in order: WM_GETMINMAXINFO (top-level windows), WM_NCCREATE
// (FALSE aborts), WM_NCCALCSIZE, WM_CREATE (-1 aborts and destroys the
// window); then with WS_VISIBLE: WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
// WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE, and the window is invalidated; a
// child's parent then gets WM_PARENTNOTIFY unless WS_EX_NOPARENTNOTIFY. A
// child's menuOrId is its control id. A top-level window created with a
// parent is owned by the parent's top-level window. Null on failure:
// ERROR_CANNOT_FIND_WND_CLASS, ERROR_INVALID_WINDOW_HANDLE (parent),
// ERROR_TLW_WITH_WSCHILD (WS_CHILD without parent), or the window refused
// its creation.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param);
// Order: the owned top-level windows (each destroyed fully); the focus and
// the capture leave the window and its descendants; the window is hidden;
// WM_DESTROY; each child, last in z-order first, the same way (its
// WM_DESTROY, its children, its WM_NCDESTROY); WM_NCDESTROY. The handle is
// invalid once WM_NCDESTROY returns. FALSE for an invalid handle, a window
// of another thread, or one already being destroyed.
BOOL DestroyWindow(HWND hwnd);
// True from creation until WM_NCDESTROY returns. Thread-safe.
BOOL IsWindow(HWND hwnd);

// ---- Procedures -----------------------------------------------------------------
// The default procedure: WM_NCCREATE stores the text; WM_NCCALCSIZE gives
// the client area of the style; WM_CLOSE destroys the window; the text and
// font messages store and read them (WM_SETFONT with lParam TRUE
// invalidates); WM_PAINT validates; F1 becomes WM_HELP, which a child hands
// to its parent and a top-level window answers TRUE; WM_MOUSEWHEEL and
// WM_CONTEXTMENU climb to the parent; WM_RBUTTONUP sends WM_CONTEXTMENU with
// the screen point; SC_CLOSE becomes WM_CLOSE. Everything else gives 0.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Setting GWL_STYLE or GWL_EXSTYLE sends WM_STYLECHANGING (which may change
// the new style) and WM_STYLECHANGED. 0 with ERROR_INVALID_INDEX for an
// unknown index or extra bytes out of range.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);

// ---- Properties (names compared case-insensitively; gone at WM_NCDESTROY) ---
BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data);
HANDLE GetPropW(HWND hwnd, LPCWSTR name);
HANDLE RemovePropW(HWND hwnd, LPCWSTR name);

// ---- Tree -----------------------------------------------------------------------
// A child's parent; for a top-level window its owner.
HWND GetParent(HWND hwnd);
HWND GetAncestor(HWND hwnd, UINT flags);
// Z-order: first = topmost. New children go to the bottom, new top-level
// windows to the top.
HWND GetWindow(HWND hwnd, UINT command);
HWND GetTopWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
// The window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
int GetDlgCtrlID(HWND hwnd);
// The first direct child with the id.
HWND GetDlgItem(HWND parent, int id);

// ---- Text (through WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH) ------------------
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount);
int GetWindowTextLengthW(HWND hwnd);

// ---- Geometry (the screen origin is (0, 0)) ---------------------------------------
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
// Grows a client rectangle to the window rectangle of the style: a caption
// is 23 px; the frame 8 px (WS_THICKFRAME), else 3 (WS_DLGFRAME), else 1
// (WS_BORDER). Scroll bars are not counted (the client area of a window with
// WS_VSCROLL or WS_HSCROLL loses 17 px to each).
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

namespace plat::win32 {

// Called on the window's thread once a window's WM_NCDESTROY has returned
// and its handle is no longer valid; the class library forgets its objects
// of the window there. One observer; empty: none.
void setWindowRemovedObserver(std::function<void(HWND)> observer);
// The class library tells the message spies how it handled the message its
// procedure was just given ("map", "reflect" or "default").
void reportHandledBy(HWND hwnd, UINT message, const char* how);
// Called once, for the next window the calling thread creates, when its
// handle exists and before any message reaches it (the class library
// attaches its objects there).
void setCreationHook(std::function<void(HWND)> hook);

}  // namespace plat::win32
