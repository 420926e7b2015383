#pragma once
// The loops that modal calls (message boxes, popup menus, modal dialogs) run
// while they are open, so that posted work and paints are served.

#include <functional>

namespace plat::win32 {

// Takes, translates and dispatches the calling thread's messages, waiting
// when none is there, while keepRunning() answers true (asked before each
// message). WM_QUIT ends the loop and is posted again for the outer loop:
// false then, true when keepRunning ended it.
bool runModalLoop(const std::function<bool()>& keepRunning);

// One round of the modal loop without waiting: dispatches what is pending
// (posted messages, then paints) until nothing is left, leaving WM_QUIT in
// place; at most 10000 messages. The number dispatched.
int runModalLoopOnce();

}  // namespace plat::win32
