#pragma once
// The window layer in one include: the window tree and classes, placing and
// showing windows, message queues and hooks, modal loops, focus and
// capture, update regions and painting, popup menus, input, cursors and the
// cursor position. Further services of the layer add their headers here.

#include "platform/win32/ui/cursor.h"
#include "platform/win32/ui/cursor_position.h"
#include "platform/win32/ui/focus.h"
#include "platform/win32/ui/geometry.h"
#include "platform/win32/ui/input.h"
#include "platform/win32/ui/scroll_bar.h"
#include "platform/win32/ui/menu.h"
#include "platform/win32/ui/message_queue.h"
#include "platform/win32/ui/messages.h"
#include "platform/win32/ui/modal_loop.h"
#include "platform/win32/ui/paint.h"
#include "platform/win32/ui/update_region.h"
#include "platform/win32/ui/window.h"
#include "platform/win32/ui/window_class.h"
#include "platform/win32/ui/window_state.h"
