#pragma once
// The host's panel for the "propertyPanel" option: a child of the view's
// top-level window that the plug-in places its set-up window into, and that
// records every message it receives (the set-up window tells it of changes
// with WM_USER + 68).

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

namespace pluginhost {

class HostPanel {
public:
    static constexpr UINT kChangedMessage = 0x444;  // WM_USER + 68

    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    // A visible child of hostWindow's top-level window at (x, y) of its
    // client area, 315 x 680 unless told otherwise.
    explicit HostPanel(HWND hostWindow, int x = 0, int y = 0, int width = 315, int height = 680);
    ~HostPanel();
    HostPanel(const HostPanel&) = delete;
    HostPanel& operator=(const HostPanel&) = delete;

    HWND window() const { return window_; }
    // The option's value: the window handle in decimal.
    std::string optionValue() const;
    // Everything received, in order.
    const std::vector<Message>& messages() const { return messages_; }
    // Only those of one number.
    std::vector<Message> received(UINT message) const;
    void clear() { messages_.clear(); }

private:
    static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    std::vector<Message> messages_;
};

}  // namespace pluginhost
