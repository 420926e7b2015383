#include "platform/win32/ui/modal_loop.h"

#include "platform/win32/ui/message_queue.h"
#include "platform/win32/ui/messages.h"
#include "platform/win32/ui/window_record.h"

namespace plat::win32 {

bool runModalLoop(const std::function<bool()>& keepRunning) {
    MSG msg;
    while (keepRunning()) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

int runModalLoopOnce() { return detail::dispatchPending(10000); }

int detail::dispatchPending(int limit) {
    int dispatched = 0;
    MSG msg;
    while (dispatched < limit && retrieveMessage(&msg, nullptr, 0, 0, true, false)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++dispatched;
    }
    return dispatched;
}

}  // namespace plat::win32
