#pragma once
// The process's keyboard hook as configuration mode switches it: the
// application object lends its two operations while it exists; without
// them switching does nothing.

#include <functional>

namespace MOB {

struct KeyboardHook {
    std::function<void()> install;
    std::function<void()> remove;
};

// Empty operations: none.
void setKeyboardHook(KeyboardHook hook);
void installKeyboardHook();
void removeKeyboardHook();

}  // namespace MOB
