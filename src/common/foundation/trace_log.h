#pragma once
// The process-wide trace log: a text file that exists only when the
// registry asks for it ("KivLogLevel" bit 0x40000 and "KivLogPath"). Tests
// capture it in memory (common/foundation/trace_log_testing.h).

#include <cstdarg>
#include <cstddef>

#define GUNWALE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// Opens the log on the first call; true while it is open. The level is
// accepted for the callers that pass one and ignored.
bool traceLogEnabled(int level = 0);
// Write to the log when it is open (true), else do nothing (false). They
// never open the log: callers test traceLogEnabled first. Cold: the code
// that calls them after that test is laid out away from the caller's own.
[[gnu::cold]] bool traceLogPrintf(const char* format, ...) GUNWALE_PRINTF(1, 2);
[[gnu::cold]] bool traceLogVprintf(const char* format, std::va_list args);
[[gnu::cold]] bool traceLogPuts(const char* text);
// traceLogEnabled, then traceLogPrintf: the one call for a plain message.
bool traceLogLine(const char* format, ...) GUNWALE_PRINTF(1, 2);
// Writes to the log and gives 1 when it is open; else formats into buffer
// (at most capacity - 1 characters and a zero) and gives the number of
// characters placed there, -1 on a format error. Dumps chain their lines
// with it, each at the position the previous results add up to.
int traceLogSprintf(char* buffer, std::size_t capacity, const char* format, ...) GUNWALE_PRINTF(3, 4);
int traceLogVsprintf(char* buffer, std::size_t capacity, const char* format, std::va_list args);

// At most size - 1 characters and a zero; the number of characters placed,
// -1 on a format error.
int formatToBuffer(char* buffer, std::size_t size, const char* format, ...) GUNWALE_PRINTF(3, 4);
int formatToBufferV(char* buffer, std::size_t size, const char* format, std::va_list args);
// The disabled formatter: writes nothing, gives 0.
int noTraceOutput(char* buffer, std::size_t size, const char* format, std::va_list args);
