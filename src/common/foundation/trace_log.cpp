#include "common/foundation/trace_log.h"

#include <cstdio>
#include <string>

#include "common/foundation/format_text.h"
#include "common/foundation/registry_settings.h"
#include "common/foundation/time64.h"
#include "common/foundation/trace_log_testing.h"

namespace {

struct TraceLogState {
    bool consulted = false;
    unsigned level = 0;
    std::string folder;
    std::string path;
    std::FILE* log = nullptr;
    bool capturing = false;
    std::string captured;
};

TraceLogState& state() {
    static TraceLogState s;
    return s;
}

constexpr unsigned kTraceLogBit = 0x40000;

void openLog(TraceLogState& s) {
    s.level = readRegistryLogLevel();
    s.consulted = true;
    if ((s.level & kTraceLogBit) == 0) return;
    char folder[1024];
    readRegistryLogPath(folder, sizeof folder);
    if (folder[0] == '\0') return;
    s.folder = folder;
    if (s.log != nullptr) {
        std::fclose(s.log);
        s.log = nullptr;
    }
    CalendarTime local{};
    if (!currentLocalTime(local)) return;
    // The folder holds at most 1023 characters, so the name always fits.
    char name[2048];
    std::snprintf(name, sizeof name, "%s/rule-%04d-%02d-%02d-%02d-%02d-%02d.log", s.folder.c_str(), local.year,
                  local.month, local.day, local.hour, local.minute, local.second);
    // Appending, so two processes started in the same second keep both logs.
    s.log = std::fopen(name, "a");
    if (s.log != nullptr) s.path = name;
}

bool isOpen(const TraceLogState& s) { return s.capturing || s.log != nullptr; }

void write(TraceLogState& s, const char* text, std::size_t n) {
    if (s.capturing) {
        s.captured.append(text, n);
    } else {
        std::fwrite(text, 1, n, s.log);
    }
}

}  // namespace

bool traceLogEnabled(int) {
    TraceLogState& s = state();
    if (!s.consulted) openLog(s);
    return isOpen(s);
}

bool traceLogVprintf(const char* format, std::va_list args) {
    TraceLogState& s = state();
    if (!isOpen(s)) return false;
    if (s.capturing) {
        return formatText<1024>([&](const char* text, std::size_t n) { write(s, text, n); }, format, args);
    }
    std::vfprintf(s.log, format, args);
    return true;
}

bool traceLogPrintf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    bool written = traceLogVprintf(format, args);
    va_end(args);
    return written;
}

bool traceLogPuts(const char* text) {
    TraceLogState& s = state();
    if (!isOpen(s)) return false;
    write(s, text, std::char_traits<char>::length(text));
    return true;
}

bool traceLogLine(const char* format, ...) {
    if (!traceLogEnabled()) return false;
    std::va_list args;
    va_start(args, format);
    const bool written = traceLogVprintf(format, args);
    va_end(args);
    return written;
}

int traceLogSprintf(char* buffer, std::size_t capacity, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int result = traceLogVsprintf(buffer, capacity, format, args);
    va_end(args);
    return result;
}

int traceLogVsprintf(char* buffer, std::size_t capacity, const char* format, std::va_list args) {
    if (isOpen(state())) {
        traceLogVprintf(format, args);
        return 1;
    }
    return formatToBufferV(buffer, capacity, format, args);
}

int formatToBufferV(char* buffer, std::size_t size, const char* format, std::va_list args) {
    if (buffer == nullptr || size == 0) return 0;
    int n = std::vsnprintf(buffer, size, format, args);
    if (n < 0) {
        buffer[0] = '\0';
        return -1;
    }
    return static_cast<std::size_t>(n) < size ? n : static_cast<int>(size - 1);
}

int formatToBuffer(char* buffer, std::size_t size, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    int n = formatToBufferV(buffer, size, format, args);
    va_end(args);
    return n;
}

int noTraceOutput(char*, std::size_t, const char*, std::va_list) { return 0; }

namespace traceLogTest {
void reset() {
    TraceLogState& s = state();
    if (s.log != nullptr) std::fclose(s.log);
    s = TraceLogState{};
}

void capture() {
    TraceLogState& s = state();
    s.consulted = true;
    s.capturing = true;
}

std::string captured() { return state().captured; }

std::string path() { return state().path; }
}  // namespace traceLogTest
