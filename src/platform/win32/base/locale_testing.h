#pragma once
// Test seam of the numeric locales.

#include "platform/win32/base/locale.h"

#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace plat::win32::testing {

using NumericLocaleProvider = std::function<_locale_t(std::string_view name)>;

// Replaces the provider behind createNumericLocale; an empty function
// restores the default (the system's locales).
void setNumericLocaleProvider(NumericLocaleProvider provider);

// A fresh locale handle with C conventions whose decimal point reads as
// `decimalPoint` for decimalPointOf and _strtod_l. Free it with
// freeNumericLocale. Null when no handle can be made.
_locale_t makeNumericLocale(char decimalPoint);

// A provider answering the listed names (compared exactly) with
// makeNumericLocale of their decimal point, and null for every other name.
NumericLocaleProvider tableProvider(std::initializer_list<std::pair<std::string_view, char>> entries);

// Installs a provider for the lifetime of the guard.
class ScopedNumericLocaleProvider {
public:
    explicit ScopedNumericLocaleProvider(NumericLocaleProvider provider) {
        setNumericLocaleProvider(std::move(provider));
    }
    ~ScopedNumericLocaleProvider() { setNumericLocaleProvider(nullptr); }
    ScopedNumericLocaleProvider(const ScopedNumericLocaleProvider&) = delete;
    ScopedNumericLocaleProvider& operator=(const ScopedNumericLocaleProvider&) = delete;
};

}  // namespace plat::win32::testing
