#pragma once
// The process-wide catalogue of user-interface translations. The texts are
// written in English in the code and looked up by context and source text in
// one ".ts" file per module and language. Loaded and read on the
// user-interface thread only.

#include "platform/win32/win32.h"

// Longest language code kept; longest context name, source and translation
// read from a file (bytes of UTF-8).
inline constexpr int kLanguageCodeMax = 6;
inline constexpr int kContextNameMax = 31;
inline constexpr int kTranslationTextMax = 1023;

// Chooses the language (the argument cut at its first '.', else LANG, else
// the user's locale), empties the catalogue when another language was
// loaded, and reads "<folder>/<module>_<language>.ts" (folder "." when null
// or empty). A file that cannot be read leaves the catalogue empty; nothing
// is reported. A language that is not a plain code (letters, digits, '-',
// '_', at most 16) names no file.
void loadTranslations(const char* folder, const char* module, const char* language);

// Empties the catalogue and the language code.
void clearTranslations();

// The translation of source in context, else source itself (the caller's
// pointer). A returned translation stays valid until the catalogue is
// cleared.
LPCWSTR tr(const char* context, LPCWSTR source);

// The code of the loaded language, empty when none is loaded.
const char* translationLanguageCode();

// Adds the pairs of one catalogue file to the catalogue; false when the file
// cannot be opened.
[[nodiscard]] bool readTranslationFile(const char* path);
