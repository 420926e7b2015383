/*
 * Keeps the log settings in one function-local static, built at first use, so they exist even for
 * callers that run during static initialisation; a null stream falls back to standard output.
 */
#include "common/SceneDescription/base/qx_log.h"

#include <iostream>

QXLogConfig& qxLogConfig() {
    static QXLogConfig config;
    return config;
}

void setQXLogOutput(std::ostream* stream, std::uint8_t levelBits) {
    qxLogConfig().stream = stream;
    qxLogConfig().levelBits = levelBits;
}

namespace QXBA {

std::ostream& qxLogStream() {
    std::ostream* stream = qxLogConfig().stream;
    return stream ? *stream : std::cout;
}

const char* qxLogPrefix(QXLogLevel level) {
    switch (level) {
    case qxLogError: return "Error: ";
    case qxLogWarn: return "Warn: ";
    case qxLogInfo: return "Info: ";
    }
    return "";
}

}  // namespace QXBA
