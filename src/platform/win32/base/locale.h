#pragma once
// Numeric locale handles: the handle the application object keeps for
// number conversion, a locale-bound strtod, and the user's language.
// Locales come from a provider that tests replace (locale_testing.h), so a
// ',' decimal point can be had without installed locales.

#include <string>
#include <string_view>

#include "platform/win32/base/locale_handle.h"

// strtod in the numeric conventions of `locale` (of the thread's current
// locale when null), honouring a decimal point the test provider assigned.
double _strtod_l(const char* text, char** end, _locale_t locale);

namespace plat::win32 {

// The numeric locale for a name: "" the environment's, "C"/"POSIX", a full
// name such as "de_DE.UTF-8", or a language code "ll" / "ll-cc" (tried as
// ll_CC.UTF-8, ll_CC.utf8 and ll_CC). Null when none exists.
_locale_t createNumericLocale(std::string_view name);
void freeNumericLocale(_locale_t locale);

// The first byte of the locale's decimal point; '.' for null.
char decimalPointOf(_locale_t locale);

// The language part of LC_ALL, else of LC_MESSAGES, else "en".
std::string userIso639Language();

}  // namespace plat::win32
