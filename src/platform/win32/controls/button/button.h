#pragma once
// The "Button" window class: push buttons and check boxes. A press captures
// the mouse and shows the button pushed while the cursor is over it; the
// release over it toggles an auto check box and sends BN_CLICKED to the
// parent. The class has CS_PARENTDC, so a button may paint beside itself.

#include "platform/win32/base/types.h"
#include "platform/win32/dialog.h"

inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr DWORD BS_TYPEMASK = 0xF;

inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_CLICK = 0x00F5;

inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
inline constexpr UINT BST_INDETERMINATE = 2;
inline constexpr UINT BST_PUSHED = 4;
inline constexpr UINT BST_FOCUS = 8;

namespace plat::win32 {

// The class name, registered on first use.
LPCWSTR buttonClassName();

}  // namespace plat::win32
