#pragma once
// Checks whether a text set into a control fits it, on one line or wrapped
// at word boundaries, with the control's own font and client area. A text
// that does not fit is shown anyway; the check answers false and, when the
// log asks for it, writes one warning line.

#include <cstdint>
#include <ostream>
#include <string>

#include "common/foundation/global_object.h"
#include "platform/win32/ui.h"

// Fit codes.
inline constexpr int kFitsOneLine = 0;
inline constexpr int kFitsWrapped = 1;
inline constexpr int kExceedSingleLine = -1;
inline constexpr int kExceedSingleLineHeight = -2;
inline constexpr int kExceedWordSize = -3;
inline constexpr int kExceedMultiLine = -4;

// Both bits of the log flags enable the warnings.
inline constexpr std::uint32_t kTextFitLogBits = 0x40 | 0x4000;

struct TextFitLogSettings {
    std::uint32_t logFlags = 0;
    std::ostream* logStream = nullptr;
};

class TextFitChecker {
public:
    void configure(const TextFitLogSettings& settings);
    void setLanguage(const std::u16string& language);
    const std::u16string& language() const { return language_; }

    // Sets the text as the control's window text and checks it; true when
    // it fits on one line or wrapped.
    [[nodiscard]] bool setTextChecked(HWND control, const std::u16string& text, const char* id, const char* file,
                                      int line);
    // The fit code of a text in the control, and the measured size.
    int measure(HWND control, const std::u16string& text, SIZE* measured) const;

    // The next word from position p (advanced past it).
    std::u16string nextWord(const std::u16string& text, std::size_t& p) const;

    static const char* warningWord(int code);

private:
    std::uint32_t logFlags_ = 0;
    std::ostream* logStream_ = nullptr;
    std::u16string language_;
};

// The one checker of the process, and its storage (built with the library's
// program-wide objects).
TextFitChecker& textFitChecker();
GlobalObject<TextFitChecker>& textFitCheckerObject();
