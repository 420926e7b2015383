#pragma once
// The system controls in one include: buttons, static labels, single-line
// edits and the clipboard the edits use, list boxes, drop-down combo boxes,
// tab controls with their up-down arrows, and tooltips.

#include "platform/win32/clipboard/clipboard.h"
#include "platform/win32/controls/button/button.h"
#include "platform/win32/controls/combobox/combobox.h"
#include "platform/win32/controls/edit/edit.h"
#include "platform/win32/controls/listbox/listbox.h"
#include "platform/win32/controls/static/static_control.h"
#include "platform/win32/controls/tab/tab.h"
#include "platform/win32/controls/tooltip/tooltip.h"
#include "platform/win32/controls/updown/updown.h"
