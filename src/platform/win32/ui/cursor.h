#pragma once
// Cursors: the system cursors, the module's cursor resources and the cursor
// shown now. One shared handle per cursor; handles are never freed.

#include "platform/win32/base/types.h"

inline LPCWSTR const IDC_ARROW = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDC_WAIT = MAKEINTRESOURCEW(32514);
inline LPCWSTR const IDC_CROSS = MAKEINTRESOURCEW(32515);
inline LPCWSTR const IDC_UPARROW = MAKEINTRESOURCEW(32516);
inline LPCWSTR const IDC_SIZENWSE = MAKEINTRESOURCEW(32642);
inline LPCWSTR const IDC_SIZENESW = MAKEINTRESOURCEW(32643);
inline LPCWSTR const IDC_SIZEWE = MAKEINTRESOURCEW(32644);
inline LPCWSTR const IDC_SIZENS = MAKEINTRESOURCEW(32645);
inline LPCWSTR const IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline LPCWSTR const IDC_NO = MAKEINTRESOURCEW(32648);
inline LPCWSTR const IDC_HAND = MAKEINTRESOURCEW(32649);

// A null instance loads a system cursor by id; the plug-in's instance loads
// one of its cursor resources by id (MAKEINTRESOURCEW) or by name ("#8000"
// names id 8000). Null for an unknown id or name, or another instance.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// The cursor shown now, for the whole process; returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

namespace plat::win32 {

// The instance that stands for the plug-in image; its resources (cursors,
// dialog templates) are looked up by it.
HINSTANCE pluginInstance();

}  // namespace plat::win32
