#include "common/foundation/lock.h"

#include <new>

lock::MutexI* createMutex() {
    return new (std::nothrow) lock::Mutex();
}

void deleteMutex(lock::MutexI* mutex) {
    // createMutex makes nothing but lock::Mutex.
    delete static_cast<lock::Mutex*>(mutex);
}

int noLockEnter(void*) {
    return 0;
}

void noLockLeave(void*) {}
