#pragma once
// Whether tracked memory ran out while a command ran. The library reports
// such a failure with the text of the step that failed ("refused", a syntax
// error at the end of a script the failure cut short), which a person must
// not take for a fault of the input: the commands say "out of memory".

#include <cstdint>
#include <string>

#include "common/foundation/tracked_memory.h"

class MemoryWatch {
public:
    MemoryWatch() : failures_(trackedAllocFailures()) {}
    bool ranOut() const { return trackedAllocFailures() != failures_; }
    // "out of memory" when memory ran out since the watch began, else text.
    std::string reason(const std::string& text) const { return ranOut() ? std::string("out of memory") : text; }

private:
    std::uint64_t failures_;
};
