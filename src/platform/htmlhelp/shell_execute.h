#pragma once
// Opening a document as the shell does.

#include "platform/win32/base/types.h"

// Results of ShellExecuteW; any value above 32 means success.
inline constexpr INT_PTR SE_ERR_FNF = 2;
inline constexpr INT_PTR SE_ERR_NOASSOC = 31;

// Only the verb "open" (or none), without parameters or a working folder.
// `file` may separate folders with '\' or '/'. A missing file gives
// SE_ERR_FNF; otherwise the document opener decides: 42 on success,
// SE_ERR_NOASSOC on failure. `show` is ignored.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show);
