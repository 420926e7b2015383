#pragma once
// Printers to the debugger's output (OutputDebugString); nothing else sees
// these texts.

#include "common/foundation/trace_log.h"

// The formatted text, cut at 1023 characters; gives the length sent, -1 on a
// format error (nothing is sent then).
int debugPrint(const char* format, ...) GUNWALE_PRINTF(1, 2);
// Sends the local time as formatTime64 writes it, then ": ", then the text.
int debugPrintTimed(const char* format, ...) GUNWALE_PRINTF(1, 2);
// 16-bit format (%s a 16-bit string, %S a narrow one), cut at 1023 units.
int debugPrintW(const char16_t* format, ...);
// "text:stamp\n" with the local time as YYYY-MM-DD-hh:mm:ss.fff.
int debugPrintStampedW(const char* text);
// Stands in for a printer that is switched off: sends nothing, gives 0.
int noDebugOutput(...);
