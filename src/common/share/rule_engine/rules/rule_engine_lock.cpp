/*
 * Both accessors reach one function-local static, constructed on the first call.
 */
#include "common/share/rule_engine/rules/rule_engine_lock.h"

GlobalObject<std::mutex>& ruleEngineLockObject() {
    static GlobalObject<std::mutex> object;
    return object;
}

std::mutex& ruleEngineLock() { return ruleEngineLockObject().get(); }
