#pragma once
// Seams of the base layer for tests and tools.

#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/base/debug_output.h"
#include "platform/win32/base/registry.h"

namespace plat::win32::testing {

// The registry store, for a test to fill. From this call on the file back
// end is not read behind the test's back; RegistryStore::reload reads it.
RegistryStore& registry();
// Empties the store and lets the next open read the files again, as at the
// start of the process.
void resetRegistry();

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
