#pragma once
// Window classes: registered by name (compared case-insensitively), each
// with its procedure, styles, background brush and cursor.

#include "platform/gdi/gdi.h"
#include "platform/win32/base/types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_SAVEBITS = 0x0800;

// Indexes of Get/SetClassLongPtrW.
inline constexpr int GCLP_HBRBACKGROUND = -10;
inline constexpr int GCLP_HCURSOR = -12;
inline constexpr int GCLP_WNDPROC = -24;
inline constexpr int GCL_STYLE = -26;

// The system colour indexes (COLOR_x; (HBRUSH)(COLOR_x + 1) as a class
// background means that system colour) come with the GDI brushes.

inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_INVALID_INDEX = 1413;

struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};

// A class name is text or an atom (a value up to 0xFFFF, as MAKEINTRESOURCEW
// makes it).
inline LPCWSTR MAKEINTATOM(ATOM atom) { return MAKEINTRESOURCEW(atom); }

// The atom of the new class, or 0: ERROR_INVALID_PARAMETER (no name, no
// procedure, wrong cbSize, negative extra bytes), ERROR_CLASS_ALREADY_EXISTS.
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
// FALSE with ERROR_CLASS_DOES_NOT_EXIST or ERROR_CLASS_HAS_WINDOWS.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// Fills wc (its cbSize kept); nonzero (the atom) when the class exists,
// else 0 with ERROR_CLASS_DOES_NOT_EXIST.
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc);

namespace plat::win32 {
// Registers a class with only a procedure, a class style and extra window
// bytes (a system control's class) and gives its name; a class of that name
// that exists already is kept.
LPCWSTR registerControlClass(LPCWSTR name, WNDPROC procedure, UINT style = 0, int windowExtra = 0);
}  // namespace plat::win32

// The class of a window: GCLP_HBRBACKGROUND, GCLP_HCURSOR, GCLP_WNDPROC,
// GCL_STYLE. The setter returns the previous value; a change applies to
// every window of the class. 0 with ERROR_INVALID_INDEX for other indexes.
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value);
// The class name of a window into buffer (at most maxCount - 1 units and a
// terminator); the units copied.
int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount);
