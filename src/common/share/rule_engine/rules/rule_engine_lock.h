#pragma once
// The process-wide lock that serialises the configuration of rule engines.

#include "common/foundation/global_object.h"

#include <mutex>

std::mutex& ruleEngineLock();
GlobalObject<std::mutex>& ruleEngineLockObject();
