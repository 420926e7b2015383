#pragma once
// Test support for the message box: a scoped responder and a log of every
// box shown.

#include <utility>
#include <vector>

#include "platform/win32/base/message_box.h"

namespace plat::win32::testing {

// Installs a responder for its lifetime; the previous one comes back after.
class ScopedMessageBoxResponder {
public:
    explicit ScopedMessageBoxResponder(MessageBoxResponder responder);
    ~ScopedMessageBoxResponder();
    ScopedMessageBoxResponder(const ScopedMessageBoxResponder&) = delete;
    ScopedMessageBoxResponder& operator=(const ScopedMessageBoxResponder&) = delete;

private:
    MessageBoxResponder previous_;
};

// Records every box shown while it lives, with the answer it got. Logs nest:
// the innermost one records.
class MessageBoxLog {
public:
    struct Entry {
        MessageBoxRequest request;
        int answer;
    };

    MessageBoxLog();
    ~MessageBoxLog();
    MessageBoxLog(const MessageBoxLog&) = delete;
    MessageBoxLog& operator=(const MessageBoxLog&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }
    void record(MessageBoxRequest request, int answer) { entries_.push_back({std::move(request), answer}); }

private:
    std::vector<Entry> entries_;
    MessageBoxLog* outer_;
};

}  // namespace plat::win32::testing
