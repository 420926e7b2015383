#pragma once
// The scene description's log caught in a string while the object lives;
// the log's configuration before it comes back after.

#include <cstdint>
#include <sstream>
#include <string>

#include "common/SceneDescription/base/qx_log.h"

namespace testsupport {

struct QXLogCapture {
    std::ostringstream out;
    QXLogConfig saved = qxLogConfig();
    explicit QXLogCapture(std::uint8_t bits = 0x16) { setQXLogOutput(&out, bits); }
    ~QXLogCapture() { qxLogConfig() = saved; }
    QXLogCapture(const QXLogCapture&) = delete;
    QXLogCapture& operator=(const QXLogCapture&) = delete;
    bool has(const std::string& s) const { return out.str().find(s) != std::string::npos; }
};

}  // namespace testsupport
