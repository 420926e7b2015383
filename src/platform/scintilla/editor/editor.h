#pragma once
// The "Scintilla" window class: an editing pane over a Document, driven by
// the messages of messages.h (SendMessageW or the direct function), telling
// its parent of changes by WM_NOTIFY, typed into through its key table and
// the mouse, and painted through GDI. The class is registered when the
// module "SciLexer.dll" is loaded.

#include "platform/scintilla/editor/messages.h"

namespace plat::sci {

// Puts "SciLexer.dll" into the module table: loading it registers the
// window class, unloading the last reference unregisters it (when no window
// of the class is left). Repeating the call changes nothing.
void registerModule();

inline constexpr const char16_t* windowClassName = u"Scintilla";

}  // namespace plat::sci
