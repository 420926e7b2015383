#pragma once
// Test seam of the debugger output: a capture of every text.

#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/base/debug_output.h"

namespace plat::win32::testing {

// Records every debugger output text in order while it lives; puts the
// previous sink back when it ends.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::vector<std::string> texts() const;
    std::string joined() const;

private:
    DebugOutputSink previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

}  // namespace plat::win32::testing
