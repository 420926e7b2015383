#pragma once
// The numeric locale handle alone, for interfaces that pass one through
// without needing the rest of the locale layer (locale.h).

#include <locale.h>

using _locale_t = locale_t;
