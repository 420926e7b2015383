#include "common/foundation/debug_print.h"

#include <cstdarg>
#include <cstdio>

#include "common/foundation/time64.h"
#include "common/foundation/wide_format.h"
#include "platform/win32/win32.h"

namespace {

constexpr std::size_t kBufferSize = 1024;

int sendFormatted(const char* format, std::va_list args) {
    char text[kBufferSize];
    int n = formatToBufferV(text, sizeof text, format, args);
    if (n < 0) return -1;
    OutputDebugStringA(text);
    return n;
}

int sendFormattedW(const char16_t* format, std::va_list args) {
    char16_t text[kBufferSize];
    int n = formatWide(text, kBufferSize, format, args);
    if (n < 0) return -1;
    OutputDebugStringW(text);
    return n < static_cast<int>(kBufferSize) ? n : static_cast<int>(kBufferSize - 1);
}

int sendW(const char16_t* format, ...) {
    std::va_list args;
    va_start(args, format);
    int n = sendFormattedW(format, args);
    va_end(args);
    return n;
}

}  // namespace

int debugPrint(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    int n = sendFormatted(format, args);
    va_end(args);
    return n;
}

int debugPrintTimed(const char* format, ...) {
    char stamp[kBufferSize];
    formatTime64(time64NowLocal(), stamp, sizeof stamp);
    OutputDebugStringA(stamp);
    OutputDebugStringA(": ");
    std::va_list args;
    va_start(args, format);
    int n = sendFormatted(format, args);
    va_end(args);
    return n;
}

int debugPrintW(const char16_t* format, ...) {
    std::va_list args;
    va_start(args, format);
    int n = sendFormattedW(format, args);
    va_end(args);
    return n;
}

int debugPrintStampedW(const char* text) {
    CalendarTime now{};
    (void)currentLocalTime(now);  // zeros when the clock cannot be read
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d:%02d:%02d.%03d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second, now.milliseconds);
    return sendW(u"%S:%S\n", text != nullptr ? text : "", stamp);
}

int noDebugOutput(...) { return 0; }
