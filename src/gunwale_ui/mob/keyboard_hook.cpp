#include "gunwale_ui/mob/keyboard_hook.h"

#include <utility>

namespace MOB {
namespace {

KeyboardHook& current() {
    static KeyboardHook hook;
    return hook;
}

}  // namespace

void setKeyboardHook(KeyboardHook hook) { current() = std::move(hook); }

void installKeyboardHook() {
    if (current().install) current().install();
}

void removeKeyboardHook() {
    if (current().remove) current().remove();
}

}  // namespace MOB
