#pragma once
// The process's keyboard hook as configuration mode switches it: the
// application object lends its two operations while it exists; without
// them switching does nothing. The one hook serves every instance: it stays
// while any instance is in configuration mode.

#include <functional>

namespace MOB {

struct KeyboardHook {
    std::function<void()> install;
    std::function<void()> remove;
};

// Empty operations: none.
void setKeyboardHook(KeyboardHook hook);
// The owner (an instance) is in configuration mode: the hook is installed
// unless it is. Again for the same owner: the same.
void installKeyboardHook(const void* owner);
// The owner is not (any more) in configuration mode: the hook goes with the
// last owner. An owner that holds none changes nothing.
void removeKeyboardHook(const void* owner);

}  // namespace MOB
