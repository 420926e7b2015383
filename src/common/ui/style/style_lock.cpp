/*
 * Hands out one mutex whose holder is built on first use.
 */
#include "common/ui/style/style_lock.h"

GlobalObject<lock::Mutex>& styleLockObject() {
    static GlobalObject<lock::Mutex> object;
    return object;
}

lock::Mutex& styleLock() { return styleLockObject().get(); }
