/*
 * Gives each thread a message queue and builds the Win32 posting, retrieval, dispatch, hook and
 * key-state calls on it. A post appends under the queue's lock and raises a generation counter
 * that GetMessageW waits on. retrieveMessage picks the next message, updates the key state and
 * runs the hooks; DispatchMessageW then calls the window procedure through callProcedure, which
 * SendMessageW reaches without the queue. TranslateMessage belongs between retrieval and dispatch.
 * The registry's lock and a queue's lock are not nested here, and neither is held while a hook or
 * window procedure runs.
 */
#include "platform/win32/ui/message_queue.h"

#include <cassert>
#include <map>
#include <optional>
#include <utility>

#include "platform/win32/base/last_error.h"
#include "platform/win32/ui/cursor_position.h"
#include "platform/win32/ui/messages.h"
#include "platform/win32/ui/window.h"
#include "platform/win32/ui/window_record.h"

namespace plat::win32::detail {
namespace {

struct Queues {
    std::mutex mutex;
    std::map<DWORD, std::shared_ptr<Queue>> byThread;
    std::map<std::uintptr_t, DWORD> hookThreads;  // hook handle -> thread
    // Starts at 1 so that no handle is null, which SetWindowsHookExW returns for failure.
    std::uintptr_t nextHook = 1;
};

Queues& queues() {
    static Queues q;
    return q;
}

// The calling thread's queue lives as long as the thread.
struct ThreadQueue {
    // Shared with the registry: a poster that got it from queueOf may still hold it after the
    // thread has ended, and its message is then never read.
    std::shared_ptr<Queue> queue;
    ThreadQueue() : queue(std::make_shared<Queue>()) {
        queue->thread = GetCurrentThreadId();
        Queues& all = queues();
        std::lock_guard lock(all.mutex);
        all.byThread[queue->thread] = queue;
    }
    ~ThreadQueue() {
        Queues& all = queues();
        std::lock_guard lock(all.mutex);
        all.byThread.erase(queue->thread);
        // Handles of an ending thread go too; otherwise a later thread given the same id would
        // seem to own them.
        for (auto it = all.hookThreads.begin(); it != all.hookThreads.end();)
            it = it->second == queue->thread ? all.hookThreads.erase(it) : std::next(it);
    }
};

// Both bounds 0 means no filter. Otherwise the range is inclusive, so a minimum of 0x0200 with a
// maximum of 0 lets nothing through.
bool inRange(UINT message, UINT filterMin, UINT filterMax) {
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

const HWND threadMessagesOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

// A null filter takes window and thread messages alike; a window filter needs the exact handle, so
// messages of child windows do not pass.
bool matches(const MSG& m, HWND filter, UINT filterMin, UINT filterMax) {
    if (filter == threadMessagesOnly) {
        if (m.hwnd != nullptr) return false;
    } else if (filter != nullptr && m.hwnd != filter) {
        return false;
    }
    return inRange(m.message, filterMin, filterMax);
}

// Time and cursor position are taken now: at the post for posted messages, but at retrieval for
// WM_PAINT and WM_QUIT, which are made on demand.
MSG makeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{hwnd, message, wParam, lParam, inputTime(), {0, 0}};
    GetCursorPos(&m.pt);
    return m;
}

bool post(const std::shared_ptr<Queue>& q, const MSG& m) {
    {
        std::lock_guard lock(q->mutex);
        q->posted.push_back(m);
        // Raised under the same lock as the push, so a waiter that sees the new number also finds
        // the message.
        ++q->generation;
    }
    q->arrived.notify_all();
    return true;
}

void updateKeyState(Queue& q, const MSG& m) {
    BYTE& key = q.keys[m.wParam & 0xFF];
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        // Bit 0x80 is "down", bit 0x01 the toggle, which flips only when the key was up. From 0x00
        // a press gives 0x81, auto-repeat keeps 0x81, release gives 0x01, and the next press gives
        // 0x80.
        if (!(key & 0x80)) key ^= 0x01;
        key |= 0x80;
    } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
        key &= static_cast<BYTE>(~0x80);
    }
}

// Calls only the newest hook; older ones run if it passes the call on with CallNextHookEx. The
// hook is copied out so that it runs unlocked and may post or unhook itself, which would otherwise
// lock the mutex twice. It gets the message by address, so its edits reach the caller.
void runHooks(Queue& q, MSG& m, UINT removeFlag) {
    std::optional<Hook> first;
    {
        std::lock_guard lock(q.mutex);
        if (!q.hooks.empty()) first = q.hooks.front();
    }
    if (first) first->proc(HC_ACTION, removeFlag, reinterpret_cast<LPARAM>(&m));
}

}  // namespace

// The first call on a thread creates and registers its queue. Until then other threads cannot post
// to it.
Queue& currentQueue() {
    thread_local ThreadQueue own;
    return *own.queue;
}

std::shared_ptr<Queue> queueOf(DWORD thread) {
    // Must come before the lock: creating the queue takes the same mutex.
    if (thread == GetCurrentThreadId()) (void)currentQueue();
    Queues& all = queues();
    std::lock_guard lock(all.mutex);
    auto it = all.byThread.find(thread);
    return it != all.byThread.end() ? it->second : nullptr;
}

// Searches the calling thread's queue only, while posts go to the queue of the window's thread, so
// it has to run on that thread.
void dropPostedMessagesOf(HWND hwnd) {
    Queue& q = currentQueue();
    std::lock_guard lock(q.mutex);
    std::erase_if(q.posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

LRESULT callProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Delivery delivery) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) return 0;
    Queue& q = currentQueue();
    // Reported before the depth rises, so a call made from inside a procedure reports one more
    // than the call around it.
    reportDelivery(hwnd, message, wParam, lParam, delivery, q.depth);
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        // A destructor, so the depth is restored even when the procedure throws.
        ~Depth() { --depth; }
    } nested(q.depth);
    return w->proc(hwnd, message, wParam, lParam);
}

// Takes the next message the filter lets through: posted ones, then WM_PAINT,
// then (with takeQuit) WM_QUIT. Hooks see it before the caller does.
bool retrieveMessage(MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool takeQuit) {
    // Does not wait: false means nothing passes the filter now. Raw input is converted between the
    // posted messages and WM_PAINT.
    Queue& q = currentQueue();
    std::optional<MSG> found;
    {
        std::lock_guard lock(q.mutex);
        for (auto it = q.posted.begin(); it != q.posted.end();) {
            // A window may end between a post from another thread and now.
            if (it->hwnd != nullptr && !IsWindow(it->hwnd)) {
                // Dropped even when only peeking, and whether or not the filter would match.
                it = q.posted.erase(it);
                continue;
            }
            if (matches(*it, filter, filterMin, filterMax)) {
                found = *it;
                if (remove) q.posted.erase(it);
                break;
            }
            ++it;
        }
    }
    if (!found && filter != threadMessagesOnly) {
        checkMouseLeave(q);
        for (;;) {
            {
                std::lock_guard lock(q.mutex);
                // The leave notice just posted comes first.
                if (!q.posted.empty() && matches(q.posted.front(), filter, filterMin, filterMax)) {
                    found = q.posted.front();
                    if (remove) q.posted.pop_front();
                    break;
                }
                if (q.raw.empty()) break;
            }
            MSG converted;
            // Converted without the queue's lock held. Input that yields no message sends the loop
            // round again.
            if (!convertRawInput(q, &converted)) continue;
            std::lock_guard lock(q.mutex);
            if (matches(converted, filter, filterMin, filterMax)) {
                found = converted;
                // Already converted, so a peeked message goes to the front of the queue for the
                // next call to find. One the filter rejects is kept the same way, so the input is
                // not lost.
                if (!remove) q.posted.push_front(converted);
            } else {
                q.posted.push_front(converted);
            }
            break;
        }
    }
    if (!found && filter != threadMessagesOnly && inRange(WM_PAINT, filterMin, filterMax)) {
        // A frame that is due is painted first (WM_NCPAINT, sent); a window
        // left with nothing else to paint gets no WM_PAINT.
        for (int round = 0; round < 10000; ++round) {
            HWND paint = nextPaintWindow(filter);
            if (paint == nullptr) break;
            // A peek only reports the window: its frame is not painted and the internal request
            // stays.
            if (remove) {
                paintFrameNow(paint);
                WindowPtr w = findWindow(paint);
                // Painting the frame sends a message, and its handler may have destroyed the
                // window.
                if (w == nullptr) continue;
                // An internal paint is asked for once.
                const bool internal = std::exchange(w->update.internal, false);
                // Only the internal flag is cleared here. A region that is not empty stays, so the
                // window can get WM_PAINT again until something else empties it.
                if (w->update.empty() && !internal) continue;
            }
            found = makeMessage(paint, WM_PAINT, 0, 0);
            break;
        }
    }
    // Quitting is a flag, not a queue entry, so a message posted after PostQuitMessage still comes
    // first. No filter holds it back; without takeQuit the flag stays set for a later call.
    if (!found && takeQuit) {
        std::lock_guard lock(q.mutex);
        if (q.quit) {
            found = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
            if (remove) q.quit = false;
        }
    }
    if (!found) return false;
    // Key state follows removal, not posting, so GetKeyState agrees with the messages the thread
    // has taken. It comes before the hooks, whose edits therefore do not change it.
    if (remove) updateKeyState(q, *found);
    runHooks(q, *found, remove ? PM_REMOVE : PM_NOREMOVE);
    *out = *found;
    return true;
}

}  // namespace plat::win32::detail

using namespace plat::win32::detail;

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == nullptr) {
        Queue& own = currentQueue();
        return PostThreadMessageW(own.thread, message, wParam, lParam);
    }
    WindowPtr w = findWindow(hwnd);
    std::shared_ptr<Queue> q = w != nullptr ? queueOf(w->thread) : nullptr;
    // Covers both an unknown window and an owner thread that has no queue.
    if (q == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return post(q, makeMessage(hwnd, message, wParam, lParam)) ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Queue> q = queueOf(threadId);
    if (q == nullptr) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return post(q, makeMessage(nullptr, message, wParam, lParam)) ? TRUE : FALSE;
}

// A second call before WM_QUIT is taken replaces the exit code; it does not yield a second
// WM_QUIT.
void PostQuitMessage(int exitCode) {
    Queue& q = currentQueue();
    {
        std::lock_guard lock(q.mutex);
        q.quit = true;
        q.quitCode = exitCode;
        ++q.generation;
    }
    q.arrived.notify_all();
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Precondition: the window belongs to the calling thread. With asserts compiled out, the
    // message is not delivered and the result is 0.
    if (w->thread != GetCurrentThreadId()) {
        assert(!"SendMessageW to a window of another thread");
        return 0;
    }
    return callProcedure(hwnd, message, wParam, lParam, Delivery::sent);
}

namespace {

bool validFilter(HWND filter) {
    if (filter == nullptr || filter == threadMessagesOnly || findOwnWindow(filter) != nullptr) return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

}  // namespace

// Three results: -1 for bad arguments, FALSE for WM_QUIT, TRUE otherwise. A plain truth test takes
// -1 for a message.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (msg == nullptr || !validFilter(hwnd)) {
        if (msg == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    Queue& q = currentQueue();
    for (;;) {
        std::uint64_t seen;
        {
            std::lock_guard lock(q.mutex);
            // Read before looking for a message. If it is 7 and a post during the search makes it
            // 8, the wait below ends at once; read afterwards, that wake-up would be lost.
            seen = q.generation;
        }
        if (retrieveMessage(msg, hwnd, filterMin, filterMax, true, true)) return msg->message != WM_QUIT;
        std::unique_lock lock(q.mutex);
        q.arrived.wait(lock, [&] { return q.generation != seen; });
    }
}

// Never waits. FALSE means either bad arguments or no message, and WM_QUIT gives TRUE here, so
// callers must check for it.
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (msg == nullptr || !validFilter(hwnd)) return FALSE;
    return retrieveMessage(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, true) ? TRUE : FALSE;
}

namespace plat::win32::detail {

// The fixed US keyboard map: the character of a key, or 0.
char16_t keyCharacter(UINT vk, bool shift, bool control) {
    switch (vk) {
        case VK_BACK: return 8;
        case VK_TAB: return 9;
        case VK_RETURN: return 13;
        case VK_ESCAPE: return 27;
        case VK_SPACE: return u' ';
        default: break;
    }
    if (vk >= 'A' && vk <= 'Z') {
        // Control with a letter gives its control code: 'C' is 0x43, less 0x40 is 3.
        if (control) return static_cast<char16_t>(vk - 0x40);
        return static_cast<char16_t>(shift ? vk : vk - 'A' + 'a');
    }
    if (control) return 0;
    // The string is indexed by digit: shift with '2' picks index 2, '@'.
    if (vk >= '0' && vk <= '9') return shift ? u")!@#$%^&*("[vk - '0'] : static_cast<char16_t>(vk);
    struct Pair {
        UINT vk;
        char16_t plain, shifted;
    };
    static constexpr Pair pairs[] = {
        {VK_OEM_1, u';', u':'},      {VK_OEM_PLUS, u'=', u'+'},  {VK_OEM_COMMA, u',', u'<'},
        {VK_OEM_MINUS, u'-', u'_'},  {VK_OEM_PERIOD, u'.', u'>'}, {VK_OEM_2, u'/', u'?'},
        {VK_OEM_102, u'\\', u'|'},   {VK_DECIMAL, u'.', u'.'},    {VK_SUBTRACT, u'-', u'-'},
    };
    for (const Pair& p : pairs)
        if (p.vk == vk) return shift ? p.shifted : p.plain;
    return 0;
}

}  // namespace plat::win32::detail

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr) return FALSE;
    switch (msg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: break;
        case WM_KEYUP:
        case WM_SYSKEYUP: return TRUE;
        default: return FALSE;
    }
    Queue& q = currentQueue();
    bool shift = (q.keys[VK_SHIFT] & 0x80) != 0;
    // Control counts only for WM_KEYDOWN; a system key gives its plain or shifted character.
    bool control = msg->message == WM_KEYDOWN && (q.keys[VK_CONTROL] & 0x80) != 0;
    char16_t c = keyCharacter(static_cast<UINT>(msg->wParam & 0xFF), shift, control);
    if (c != 0) {
        MSG character = *msg;
        character.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
        character.wParam = c;
        std::lock_guard lock(q.mutex);
        // At the front, so the character is retrieved before messages that were already waiting
        // behind its key.
        q.posted.push_front(character);
        ++q.generation;
    }
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr) return 0;
    WindowPtr w = findWindow(msg->hwnd);
    // The window may have been destroyed since the message was retrieved.
    if (w == nullptr || w->thread != GetCurrentThreadId()) return 0;
    return callProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam, Delivery::posted);
}

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    if (idHook != WH_GETMESSAGE) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (threadId == 0 || proc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Queue> q = queueOf(threadId);
    if (q == nullptr) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return nullptr;
    }
    HHOOK handle;
    {
        Queues& all = queues();
        std::lock_guard lock(all.mutex);
        handle = reinterpret_cast<HHOOK>(all.nextHook++);
        all.hookThreads[reinterpret_cast<std::uintptr_t>(handle)] = threadId;
    }
    std::lock_guard lock(q->mutex);
    // Newest first, the order in which runHooks and CallNextHookEx walk the chain.
    q->hooks.insert(q->hooks.begin(), Hook{handle, proc});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    DWORD thread = 0;
    {
        Queues& all = queues();
        std::lock_guard lock(all.mutex);
        auto it = all.hookThreads.find(reinterpret_cast<std::uintptr_t>(hook));
        if (it != all.hookThreads.end()) {
            thread = it->second;
            // Erased at lookup, so unhooking the same handle twice fails the second time. Thread 0
            // can stand for "not found" because SetWindowsHookExW refuses it.
            all.hookThreads.erase(it);
        }
    }
    std::shared_ptr<Queue> q = thread != 0 ? queueOf(thread) : nullptr;
    if (q == nullptr) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(q->mutex);
    std::erase_if(q->hooks, [hook](const Hook& h) { return h.handle == hook; });
    return TRUE;
}

// Finds the caller's place by handle and runs the next older hook. The last hook, or one that has
// already removed itself, gets 0 and the chain ends.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    Queue& q = currentQueue();
    std::optional<Hook> next;
    {
        std::lock_guard lock(q.mutex);
        for (std::size_t i = 0; i < q.hooks.size(); ++i) {
            if (q.hooks[i].handle == hook) {
                if (i + 1 < q.hooks.size()) next = q.hooks[i + 1];
                break;
            }
        }
    }
    return next ? next->proc(code, wParam, lParam) : 0;
}

SHORT GetKeyState(int virtualKey) {
    BYTE key = currentQueue().keys[static_cast<std::size_t>(virtualKey) & 0xFF];
    // 0x8000 makes the result negative while the key is down: a state of 0x81 gives 0x8001.
    return static_cast<SHORT>(((key & 0x80) ? 0x8000 : 0) | (key & 0x01));
}
