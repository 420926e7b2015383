#include "common/evl/script_parser_lock.h"

#include <atomic>
#include <mutex>

namespace {

// The count and the mutex change while instances are made and destroyed;
// parses on other threads read the pointer.
std::mutex& lifecycleLock() {
    static std::mutex lock;
    return lock;
}
std::atomic<lock::MutexI*> parserMutex{nullptr};
int holders = 0;
std::atomic<void (*)(bool)> releaseHook{nullptr};

}  // namespace

void acquireScriptParserLock() {
    std::lock_guard<std::mutex> guard(lifecycleLock());
    if (parserMutex.load() == nullptr) parserMutex.store(createMutex());
    ++holders;
}

void releaseScriptParserLock() {
    bool last = false;
    {
        std::lock_guard<std::mutex> guard(lifecycleLock());
        if (holders > 0 && --holders == 0) {
            deleteMutex(parserMutex.exchange(nullptr));
            last = true;
        }
    }
    // The hook takes the locks it needs itself, the rule engines' first.
    if (void (*hook)(bool) = releaseHook.load()) hook(last);
}

void waitScriptParserIdle() {
    lock::ScopedLock guard(parserMutex.load());
}

lock::MutexI* scriptParserMutex() { return parserMutex.load(); }

void setScriptParserReleaseHook(void (*hook)(bool last)) { releaseHook.store(hook); }
