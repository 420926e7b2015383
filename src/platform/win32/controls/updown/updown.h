#pragma once
// The "msctls_updown32" window class: a pair of arrow buttons. A press on a
// half steps the position by one within the range and tells the parent with
// WM_VSCROLL (WM_HSCROLL with UDS_HORZ): SB_THUMBPOSITION and the new
// position in the high word, lParam the control. With UDS_HORZ the left
// half steps down and the right half up.

#include "platform/win32/base/types.h"

inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_HORZ = 0x0040;

inline constexpr UINT UDM_SETRANGE = 0x0465;  // lParam MAKELPARAM(upper, lower)
inline constexpr UINT UDM_GETRANGE = 0x0466;  // MAKELONG(upper, lower)
inline constexpr UINT UDM_SETPOS = 0x0467;    // lParam the position; the previous
inline constexpr UINT UDM_GETPOS = 0x0468;

namespace plat::win32 {

// The class name, registered on first use.
LPCWSTR upDownClassName();

}  // namespace plat::win32
