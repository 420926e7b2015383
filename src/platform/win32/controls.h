#pragma once
// The system controls in one include: buttons, static labels, single-line
// edits, and the clipboard the edits use.

#include "platform/win32/clipboard/clipboard.h"
#include "platform/win32/controls/button/button.h"
#include "platform/win32/controls/edit/edit.h"
#include "platform/win32/controls/static/static_control.h"
