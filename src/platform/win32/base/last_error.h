#pragma once
// The per-thread error code of the platform calls, and thread ids.

#include "platform/win32/base/types.h"

DWORD GetLastError();
void SetLastError(DWORD code);

// Our own numbering: 1 for the first thread that asks, then 2, 3, ...;
// stable for the life of the thread, never reused.
DWORD GetCurrentThreadId();
