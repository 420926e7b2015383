#include "platform/win32/base/locale.h"

#include "platform/win32/base/locale_testing.h"

#include <langinfo.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Region of each bare language code, for names such as "de" -> de_DE.
struct Region {
    std::string_view language;
    std::string_view region;
};
constexpr Region kRegions[] = {
    {"cs", "CZ"}, {"da", "DK"}, {"de", "DE"}, {"en", "US"}, {"es", "ES"}, {"fi", "FI"},
    {"fr", "FR"}, {"it", "IT"}, {"ja", "JP"}, {"ko", "KR"}, {"nb", "NO"}, {"nl", "NL"},
    {"no", "NO"}, {"pl", "PL"}, {"pt", "PT"}, {"ru", "RU"}, {"sv", "SE"}, {"tr", "TR"},
    {"zh", "CN"},
};

// Handles whose decimal point the test provider chose.
struct Assigned {
    locale_t handle;
    char point;
};

std::mutex g_mutex;
std::vector<Assigned> g_assigned;
plat::win32::testing::NumericLocaleProvider g_provider;

bool assignedPoint(locale_t handle, char& point) {
    std::lock_guard<std::mutex> guard(g_mutex);
    for (const Assigned& a : g_assigned) {
        if (a.handle == handle) {
            point = a.point;
            return true;
        }
    }
    return false;
}

// Names reach the C library's locale loader: letters, digits and "_.@-"
// only, so a name can never be taken as a path.
bool plainName(std::string_view name) {
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '@' && c != '-') {
            return false;
        }
    }
    return true;
}

bool letters(std::string_view s, std::size_t min, std::size_t max) {
    if (s.size() < min || s.size() > max) return false;
    for (char c : s) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

locale_t systemLocale(const std::string& name) {
    return newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(0));
}

locale_t defaultProvider(std::string_view name) {
    if (name.empty()) return systemLocale("");
    if (!plainName(name)) return nullptr;
    if (name == "C" || name == "POSIX") return systemLocale(std::string(name));
    if (name.find_first_of("_.") != std::string_view::npos) return systemLocale(std::string(name));
    std::string_view language = name.substr(0, name.find('-'));
    std::string_view regionPart =
        language.size() < name.size() ? name.substr(language.size() + 1) : std::string_view();
    if (!letters(language, 2, 3)) return nullptr;
    std::string lang;
    for (char c : language) lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string region;
    if (!regionPart.empty()) {
        if (!letters(regionPart, 2, 3)) return nullptr;
        for (char c : regionPart) region += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
        for (const Region& r : kRegions) {
            if (r.language == lang) region = r.region;
        }
        if (region.empty()) return nullptr;
    }
    std::string base = lang + "_" + region;
    for (const char* suffix : {".UTF-8", ".utf8", ""}) {
        if (locale_t l = systemLocale(base + suffix)) return l;
    }
    return nullptr;
}

}  // namespace

double _strtod_l(const char* text, char** end, _locale_t locale) {
    if (locale == nullptr) return std::strtod(text, end);
    char point;
    if (!assignedPoint(locale, point) || point == '.') return strtod_l(text, end, locale);
    // The handle has C conventions: let the assigned mark read as '.', and
    // keep a '.' of the text from being read as one.
    std::string copy(text);
    for (char& c : copy) {
        if (c == point) {
            c = '.';
        } else if (c == '.') {
            c = '\x7f';
        }
    }
    char* copyEnd = nullptr;
    double value = strtod_l(copy.c_str(), &copyEnd, locale);
    if (end != nullptr) *end = const_cast<char*>(text) + (copyEnd - copy.c_str());
    return value;
}

namespace plat::win32 {

_locale_t createNumericLocale(std::string_view name) {
    testing::NumericLocaleProvider provider;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        provider = g_provider;
    }
    return provider ? provider(name) : defaultProvider(name);
}

void freeNumericLocale(_locale_t locale) {
    if (locale == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        std::erase_if(g_assigned, [locale](const Assigned& a) { return a.handle == locale; });
    }
    freelocale(locale);
}

char decimalPointOf(_locale_t locale) {
    if (locale == nullptr) return '.';
    char point;
    if (assignedPoint(locale, point)) return point;
    const char* radix = nl_langinfo_l(RADIXCHAR, locale);
    return radix != nullptr && radix[0] != 0 ? radix[0] : '.';
}

std::string userIso639Language() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr) continue;
        std::string_view v(value);
        std::string_view language = v.substr(0, v.find_first_of("_.@"));
        if (language.empty() || language == "C" || language == "POSIX") continue;
        return std::string(language);
    }
    return "en";
}

namespace testing {

void setNumericLocaleProvider(NumericLocaleProvider provider) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_provider = std::move(provider);
}

_locale_t makeNumericLocale(char decimalPoint) {
    // "C" itself is one shared object; C.UTF-8 gives a handle of its own
    // with the same numeric conventions.
    locale_t handle = nullptr;
    for (const char* name : {"C.UTF-8", "C.utf8"}) {
        handle = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
        if (handle != nullptr) break;
    }
    if (handle == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(g_mutex);
    g_assigned.push_back({handle, decimalPoint});
    return handle;
}

NumericLocaleProvider tableProvider(std::initializer_list<std::pair<std::string_view, char>> entries) {
    std::vector<std::pair<std::string, char>> table;
    for (const auto& e : entries) table.emplace_back(std::string(e.first), e.second);
    return [table](std::string_view name) -> _locale_t {
        for (const auto& e : table) {
            if (e.first == name) return makeNumericLocale(e.second);
        }
        return nullptr;
    };
}

}  // namespace testing
}  // namespace plat::win32
