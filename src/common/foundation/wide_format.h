#pragma once
// printf for 16-bit (UTF-16) text, with the meaning the wide texts of this
// system were written for:
//   %s  a 16-bit string (const char16_t*), %S a narrow UTF-8 string;
//   %hs always narrow, %ls and %ws always 16-bit; likewise %c (a 16-bit
//   unit), %C and %hc (a narrow character), %lc and %wc.
// Integer sizes follow the 64-bit Windows model: no modifier and 'l' take 32
// bits, 'll' and 'I64' 64 bits, 'I32' 32 bits, 'I', 'z', 't' and 'j' 64 bits;
// 'h' and 'hh' as in C. Floating conversions take a double ('L': long double)
// and print with the thread's numeric locale. %p prints 16 upper-case
// hexadecimal digits. %n is refused, as is every unknown conversion.
// Precision of a string conversion counts output units.

#include <cstdarg>
#include <cstddef>

// vsnprintf semantics: writes at most units - 1 units and a terminator
// (nothing when units is 0) and gives the number of units the whole text
// needs, -1 on a format error.
int formatWide(char16_t* buffer, std::size_t units, const char16_t* format, std::va_list args);
int formatWidePrintf(char16_t* buffer, std::size_t units, const char16_t* format, ...);

// The legacy form: the text goes into at most `units` units and is terminated
// only when a unit is left for the terminator. Gives the units written, or -1
// when the text is longer than `units` (the buffer then holds its first
// `units` units) or on a format error.
int formatWideLegacy(char16_t* buffer, std::size_t units, const char16_t* format, std::va_list args);

// Formats with the user's default numeric locale for the length of the call
// (per thread; the process-wide locale is never touched). At most size - 1
// units and a terminator; gives the units written, -1 when the text did not
// fit (the buffer then holds the cut text, terminated) or on a format error.
int swprintfUserLocale(char16_t* buffer, std::size_t size, const char16_t* format, ...);
int vswprintfUserLocale(char16_t* buffer, std::size_t size, const char16_t* format, std::va_list args);

// strtod on 16-bit text: leading blanks, then what strtod accepts, with the
// thread's numeric locale. *end (when end is not null) points behind the
// characters used, or at text when none were.
double wcstod16(const char16_t* text, const char16_t** end);
