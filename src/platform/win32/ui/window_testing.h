#pragma once
// Test support for the window layer: a spy on the messages a window gets,
// and the pump that tests and tools drive instead of a message loop.

#include <cstddef>
#include <vector>

#include "platform/win32/base/types.h"

namespace plat::win32::testing {

// Records every message delivered to a window's procedure while it lives,
// in order, also after the window is gone.
class MessageSpy {
public:
    enum class Delivery { sent, posted };
    struct Entry {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        Delivery delivery;
        int depth;  // procedure calls already in progress on the thread
        // What the class library did with it: "map", "reflect" or
        // "default"; null for a window it does not handle.
        const char* handledBy = nullptr;
    };

    explicit MessageSpy(HWND hwnd);
    ~MessageSpy();
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;

    HWND window() const { return hwnd_; }
    std::vector<Entry> entries() const;
    // The message numbers alone, in order.
    std::vector<UINT> messages() const;
    std::size_t count(UINT message) const;
    void clear();

    // Called by the layer for each delivery to the spied window.
    void record(const Entry& entry);
    // Notes how the latest unreported delivery of the message was handled.
    void noteHandled(UINT message, const char* how);

private:
    HWND hwnd_;
    std::vector<Entry> entries_;
};

// Takes (hooks included), translates and dispatches the calling thread's
// messages until no posted message and no paint is left, at most maxRounds
// of them; WM_QUIT stays queued. The number dispatched.
int pumpUntilIdle(int maxRounds = 10000);
// One message, if there is one.
bool pumpOne();
// The messages posted to the calling thread and not yet taken.
std::vector<MSG> queueSnapshot();

}  // namespace plat::win32::testing
