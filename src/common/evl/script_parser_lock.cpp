#include "common/evl/script_parser_lock.h"

namespace {

// Changed only on the user-interface thread while instances are made and
// destroyed.
lock::MutexI* parserMutex = nullptr;
int holders = 0;
void (*releaseHook)() = nullptr;

}  // namespace

void acquireScriptParserLock() {
    if (parserMutex == nullptr) parserMutex = createMutex();
    ++holders;
}

void releaseScriptParserLock() {
    if (holders > 0 && --holders == 0) {
        deleteMutex(parserMutex);
        parserMutex = nullptr;
    }
    if (releaseHook != nullptr) {
        lock::ScopedLock guard(parserMutex);
        releaseHook();
    }
}

void waitScriptParserIdle() {
    lock::ScopedLock guard(parserMutex);
}

lock::MutexI* scriptParserMutex() { return parserMutex; }

void setScriptParserReleaseHook(void (*hook)()) { releaseHook = hook; }
