#pragma once
// The QX library's log: one process-wide record of the enabled levels and the
// stream, and one line per message ("Error: ", "Warn: " or "Info: ", then the
// parts, then a flushed end of line). A message whose level bit is clear is
// neither formatted nor written.

#include <cstdint>
#include <ostream>

struct QXLogConfig {
    std::uint8_t levelBits = 0x10;
    std::ostream* stream = nullptr;  // null: standard output
};

// For start-up: no lock.
void setQXLogOutput(std::ostream* stream, std::uint8_t levelBits);
QXLogConfig& qxLogConfig();

namespace QXBA {

enum QXLogLevel : std::uint8_t { qxLogError = 0x02, qxLogWarn = 0x04, qxLogInfo = 0x10 };

inline bool qxLogEnabled(QXLogLevel level) { return (qxLogConfig().levelBits & level) != 0; }
std::ostream& qxLogStream();
const char* qxLogPrefix(QXLogLevel level);

template <class... Parts>
void qxLog(QXLogLevel level, const Parts&... parts) {
    if (!qxLogEnabled(level)) return;
    std::ostream& out = qxLogStream();
    out << qxLogPrefix(level);
    if constexpr (sizeof...(Parts) > 0) (out << ... << parts);
    out << std::endl;
}

template <class... Parts>
void qxError(const Parts&... parts) { qxLog(qxLogError, parts...); }
template <class... Parts>
void qxWarn(const Parts&... parts) { qxLog(qxLogWarn, parts...); }
template <class... Parts>
void qxInfo(const Parts&... parts) { qxLog(qxLogInfo, parts...); }

}  // namespace QXBA
