#include "gunwale_ui/mob/keyboard_hook.h"

#include <mutex>
#include <set>
#include <utility>

namespace MOB {
namespace {

struct HookState {
    std::mutex mutex;
    KeyboardHook hook;
    // The instances in configuration mode.
    std::set<const void*> owners;
};

HookState& current() {
    static HookState state;
    return state;
}

}  // namespace

void setKeyboardHook(KeyboardHook hook) {
    HookState& state = current();
    const std::lock_guard<std::mutex> guard(state.mutex);
    state.hook = std::move(hook);
}

void installKeyboardHook(const void* owner) {
    HookState& state = current();
    const std::lock_guard<std::mutex> guard(state.mutex);
    state.owners.insert(owner);
    if (state.hook.install) state.hook.install();
}

void removeKeyboardHook(const void* owner) {
    HookState& state = current();
    const std::lock_guard<std::mutex> guard(state.mutex);
    if (state.owners.erase(owner) == 0 || !state.owners.empty()) return;
    if (state.hook.remove) state.hook.remove();
}

}  // namespace MOB
