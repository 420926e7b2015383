#include "common/foundation/show_message_box.h"

#include <atomic>

#include "platform/win32/win32.h"

namespace {
// One flag for the whole process, as the plug-in instances share it.
std::atomic<bool> boxOpen{false};
}  // namespace

int showMessageBox(HWND owner, smart_wstring text, smart_wstring caption, UINT type) {
    boxOpen.store(true);
    int button = MessageBoxW(owner, text.c_str(), caption.c_str(), type);
    return boxOpen.exchange(false) ? button : 0;
}

void resetMessageBoxFlag() { boxOpen.store(false); }
