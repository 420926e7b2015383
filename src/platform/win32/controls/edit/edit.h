#pragma once
// The "Edit" window class, single line: UTF-16 text up to a limit, a caret
// and a selection, typing, deleting, the clipboard and one level of undo.
// Every change of the text sends EN_UPDATE (after the change, before the
// repaint) and then EN_CHANGE to the parent; a change that changes nothing
// sends nothing. WM_SETTEXT replaces the whole text without the limit check.

#include "platform/win32/base/types.h"

inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;

inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETLIMITTEXT = 0x00C5;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;

inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;

// The limit a new edit starts with.
inline constexpr int kEditDefaultLimit = 32767;

namespace plat::win32 {

// The class name, registered on first use.
LPCWSTR editClassName();

}  // namespace plat::win32
