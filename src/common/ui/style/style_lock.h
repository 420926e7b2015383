#pragma once
// The lock of the process-wide style, shared by every plug-in instance.

#include "common/foundation/global_object.h"
#include "common/foundation/lock.h"

lock::Mutex& styleLock();
GlobalObject<lock::Mutex>& styleLockObject();
