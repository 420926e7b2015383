#pragma once
// The mouse cursor's position on the screen, one for the process. Nothing
// moves it but SetCursorPos and injected input.

#include "platform/win32/base/types.h"

// FALSE for a null point.
BOOL GetCursorPos(LPPOINT point);
// Moves the cursor, clamped to the screen, without generating input.
BOOL SetCursorPos(int x, int y);
// The input clock in ms: every injected event advances it.
DWORD GetTickCount();
