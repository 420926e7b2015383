#pragma once
// The plug-in's message box, which the plug-in can invalidate while it is
// open: a box still open when its owner went away reports 0.

#include "common/foundation/smart_wstring.h"
#include "platform/win32/win32.h"

// Shows a modal box (MessageBoxW) under the process-wide box-open flag.
// Gives the button pressed when the flag is still set when the box returns
// (and clears it), else 0.
int showMessageBox(HWND owner, smart_wstring text, smart_wstring caption, UINT type);

// Clears the box-open flag; the plug-in calls it when it is destroyed and
// when its set-up tabs close.
void resetMessageBoxFlag();
