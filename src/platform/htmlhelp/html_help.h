#pragma once
// Compiled help.

#include "platform/win32/base/types.h"

inline constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
inline constexpr UINT HH_CLOSE_ALL = 0x0012;

// HH_DISPLAY_TOPIC: `file` is "<path>::/<topic>" or "<path>" ('\' or '/'
// between folders); the compiled-help viewer is asked with (path, topic).
// Gives a non-null handle (not a window) when help was shown, else null.
// HH_CLOSE_ALL and every other command give null.
HWND HtmlHelpW(HWND owner, LPCWSTR file, UINT command, DWORD_PTR data);
// The same with a UTF-8 file.
HWND HtmlHelpA(HWND owner, const char* file, UINT command, DWORD_PTR data);

namespace plat::help {

// Puts "hhctrl.ocx" into the module table, exporting "HtmlHelpW" and
// "HtmlHelpA". Repeating the call changes nothing.
void registerModule();

}  // namespace plat::help
