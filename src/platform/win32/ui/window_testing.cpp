#include "platform/win32/ui/window_testing.h"

#include <algorithm>
#include <mutex>

#include "platform/win32/ui/message_queue.h"
#include "platform/win32/ui/window_record.h"

namespace plat::win32 {
namespace {

struct Spies {
    std::mutex mutex;
    std::vector<testing::MessageSpy*> all;
};

Spies& spies() {
    static Spies s;
    return s;
}

}  // namespace

void detail::reportDelivery(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Delivery delivery, int depth) {
    Spies& s = spies();
    std::lock_guard lock(s.mutex);
    for (testing::MessageSpy* spy : s.all) {
        if (spy->window() == hwnd) {
            spy->record({message, wParam, lParam,
                         delivery == Delivery::sent ? testing::MessageSpy::Delivery::sent
                                                    : testing::MessageSpy::Delivery::posted,
                         depth});
        }
    }
}

void reportHandledBy(HWND hwnd, UINT message, const char* how) {
    Spies& s = spies();
    std::lock_guard lock(s.mutex);
    for (testing::MessageSpy* spy : s.all)
        if (spy->window() == hwnd) spy->noteHandled(message, how);
}

namespace testing {

MessageSpy::MessageSpy(HWND hwnd) : hwnd_(hwnd) {
    Spies& s = spies();
    std::lock_guard lock(s.mutex);
    s.all.push_back(this);
}

MessageSpy::~MessageSpy() {
    Spies& s = spies();
    std::lock_guard lock(s.mutex);
    std::erase(s.all, this);
}

void MessageSpy::record(const Entry& entry) { entries_.push_back(entry); }

void MessageSpy::noteHandled(UINT message, const char* how) {
    // Nested deliveries end first, so the latest open one is this one.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->message == message && it->handledBy == nullptr) {
            it->handledBy = how;
            return;
        }
    }
}

std::vector<MessageSpy::Entry> MessageSpy::entries() const {
    std::lock_guard lock(spies().mutex);
    return entries_;
}

std::vector<UINT> MessageSpy::messages() const {
    std::lock_guard lock(spies().mutex);
    std::vector<UINT> out;
    for (const Entry& e : entries_) out.push_back(e.message);
    return out;
}

std::size_t MessageSpy::count(UINT message) const {
    std::lock_guard lock(spies().mutex);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [message](const Entry& e) { return e.message == message; }));
}

void MessageSpy::clear() {
    std::lock_guard lock(spies().mutex);
    entries_.clear();
}

int pumpUntilIdle(int maxRounds) { return detail::dispatchPending(maxRounds); }

bool pumpOne() {
    MSG msg;
    if (!detail::retrieveMessage(&msg, nullptr, 0, 0, true, false)) return false;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

std::vector<MSG> queueSnapshot() {
    detail::Queue& q = detail::currentQueue();
    std::lock_guard lock(q.mutex);
    return {q.posted.begin(), q.posted.end()};
}

}  // namespace testing
}  // namespace plat::win32
