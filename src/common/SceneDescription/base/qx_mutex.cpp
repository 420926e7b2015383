/*
 * Maps the lock onto a semaphore pair whose count of 1 means free, turning the results 0 and -1
 * into true and false.
 */
#include "common/SceneDescription/base/qx_mutex.h"

namespace QXBA {

CMutex::CMutex() : valid_(createSemaphorePair(&semaphore_, 1) == 0) {}

CMutex::~CMutex() {
    if (valid_) closeSemaphorePair(&semaphore_);
}

bool CMutex::lock() { return waitSemaphore(&semaphore_) == 0; }

bool CMutex::tryLock() { return tryWaitSemaphore(&semaphore_) == 0; }

bool CMutex::unlock() { return postSemaphore(&semaphore_) == 0; }

}  // namespace QXBA
