#pragma once
// The editing commands keys are bound to, and the default bindings. A key
// definition is the virtual-key code + (SCMOD_* << 16).

#include <map>

namespace plat::sci {

enum class Command {
    charLeft, charRight, lineUp, lineDown, lineStart, lineEnd, pageUp, pageDown, wordLeft, wordRight,
    documentStart, documentEnd,
    deleteForward, deleteBack, newLine, tab,
    undo, redo, cut, copy, paste, selectAll,
};

struct Binding {
    Command command;
    bool extend = false;  // a caret move that extends the selection
};

std::map<int, Binding> defaultKeyTable();

}  // namespace plat::sci
