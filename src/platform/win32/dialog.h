#pragma once
// The dialog manager in one include: templates, dialog units, dialogs and
// their keyboard navigation. The system controls add their headers here.

#include "platform/win32/dialog/dialog.h"
