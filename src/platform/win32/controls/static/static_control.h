#pragma once
// The "Static" window class: a text label. It paints its text word-wrapped
// in its font over the parent's WM_CTLCOLORSTATIC brush. Any number of
// statics may share the id 0xFFFF.

#include "platform/win32/base/types.h"

inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_NOTIFY = 0x100;
inline constexpr int IDC_STATIC_LABEL = 0xFFFF;

namespace plat::win32 {

// The class name, registered on first use.
LPCWSTR staticClassName();

}  // namespace plat::win32
