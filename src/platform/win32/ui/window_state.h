#pragma once
// The state a control class keeps for each of its windows, found by the
// window's handle; one map per state type and thread.

#include <map>
#include <memory>

#include "platform/win32/base/types.h"

namespace plat::win32 {

template <typename State>
std::map<HWND, std::unique_ptr<State>>& windowStates() {
    thread_local std::map<HWND, std::unique_ptr<State>> map;
    return map;
}

// The window's state, or null before it is made and after it is erased.
template <typename State>
State* findWindowState(HWND hwnd) {
    auto& map = windowStates<State>();
    const auto it = map.find(hwnd);
    return it != map.end() ? it->second.get() : nullptr;
}

}  // namespace plat::win32
