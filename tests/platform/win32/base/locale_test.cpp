/*
 * Checks how a language name becomes a numeric locale, how that locale's decimal point steers
 * _strtod_l, and how the user's language is read from the environment. createNumericLocale asks
 * the current provider, which a ScopedNumericLocaleProvider replaces while it lives, so comma
 * parsing is tested on machines without a German locale. The tests free the locales they create. A
 * null locale behaves like one with a point.
 */
#include "platform/win32/base/locale.h"
#include "platform/win32/base/locale_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace plat::win32;
namespace seam = plat::win32::testing;

TEST(NumericLocale, TableProviderGivesGermanCommaWithoutInstalledLocales) {
    seam::ScopedNumericLocaleProvider scoped(seam::tableProvider({{"de", ','}, {"en", '.'}}));
    _locale_t de = createNumericLocale("de");
    ASSERT_NE(de, nullptr);
    _locale_t en = createNumericLocale("en");
    ASSERT_NE(en, nullptr);
    EXPECT_NE(de, en);
    EXPECT_EQ(decimalPointOf(de), ',');
    EXPECT_EQ(decimalPointOf(en), '.');
    // A name the table lacks gives null, not a fallback locale.
    EXPECT_EQ(createNumericLocale("xx"), nullptr);

    struct Case {
        const char* text;
        _locale_t locale;
        double value;
        std::size_t consumed;
    };
    // In " -2,25e1x" the blank and the seven characters "-2,25e1" are taken, which makes 8, and
    // the value is -2.25 times 10. Parsing stops at the first character that does not fit, so
    // "1.5" under "de" yields 1 after one character.
    const Case cases[] = {
        {"1,5", de, 1.5, 3},
        {"1.5", de, 1.0, 1},  // '.' is no decimal point under "de"
        {" -2,25e1x", de, -22.5, 8},
        {"1,5", en, 1.0, 1},
        {"1.5", en, 1.5, 3},
        {"1.5", nullptr, 1.5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char* end = nullptr;
        EXPECT_DOUBLE_EQ(_strtod_l(c.text, &end, c.locale), c.value);
        EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.consumed);
    }
    freeNumericLocale(de);
    freeNumericLocale(en);
    freeNumericLocale(nullptr);
}

TEST(NumericLocale, DefaultProviderNames) {
    _locale_t c = createNumericLocale("C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(decimalPointOf(c), '.');
    freeNumericLocale(c);
    _locale_t posix = createNumericLocale("POSIX");
    ASSERT_NE(posix, nullptr);
    freeNumericLocale(posix);
    // Unknown languages, malformed names and anything path-like give null.
    for (const char* name : {"xx", "q", "toolonglanguage", "de-", "../de_DE", "de_DE/x", "zz_ZZ.UTF-8"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(createNumericLocale(name), nullptr);
    }
    EXPECT_EQ(decimalPointOf(nullptr), '.');
}

TEST(NumericLocale, LanguageCodesTryTheRegionalNames) {
    // Where the system has de_DE the bare code finds it; otherwise null.
    _locale_t direct = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    _locale_t viaCode = createNumericLocale("de");
    // Upper and lower case and the dash must not matter in a regional name.
    _locale_t viaRegion = createNumericLocale("DE-de");
    // The direct newlocale call tells whether this machine has the locale, so the test holds
    // either way.
    EXPECT_EQ(direct != nullptr, viaCode != nullptr);
    EXPECT_EQ(direct != nullptr, viaRegion != nullptr);
    if (viaCode != nullptr) {
        EXPECT_EQ(decimalPointOf(viaCode), ',');
    }
    for (_locale_t l : {direct, viaCode, viaRegion}) {
        if (l != nullptr) freeNumericLocale(l);
    }
}

TEST(NumericLocale, ProviderSeamRestoresDefault) {
    {
        // With this provider even "C" fails, which shows that nothing else is asked after it.
        seam::ScopedNumericLocaleProvider scoped([](std::string_view) -> _locale_t { return nullptr; });
        EXPECT_EQ(createNumericLocale("C"), nullptr);
    }
    _locale_t c = createNumericLocale("C");
    EXPECT_NE(c, nullptr);
    freeNumericLocale(c);
}

TEST(UserLanguage, FromLcAllThenLcMessages) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* expected;
    };
    // The code ends before "_", "." or "@". An empty LC_ALL counts as unset, and "C" gives "en".
    const Case cases[] = {
        {"de_DE.UTF-8", "fr_FR", "de"},
        {nullptr, "fr_FR.UTF-8", "fr"},
        {"", "pt@euro", "pt"},
        {"C", nullptr, "en"},
        {nullptr, nullptr, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Both variables are set or cleared in every round, so no row sees the values of the row
        // before.
        if (c.lcAll) setenv("LC_ALL", c.lcAll, 1); else unsetenv("LC_ALL");
        if (c.lcMessages) setenv("LC_MESSAGES", c.lcMessages, 1); else unsetenv("LC_MESSAGES");
        EXPECT_EQ(userIso639Language(), c.expected);
    }
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
}

}  // namespace
