#pragma once
// Reading the values of Rules XML elements, whatever the locale: whole
// decimal numbers only (no prefix of a text counts), booleans, and the
// canonical text a number is stored as; and the writer that collects
// serialised XML in a string.

#include <cstdint>

#include <pugixml.hpp>

#include "common/foundation/smart_string.h"

namespace kiv {

// A finite decimal number, blanks around it allowed; false otherwise.
[[nodiscard]] bool readReal(const smart_string& text, double& value);
// A decimal integer that fits 64 bits, blanks around it allowed.
[[nodiscard]] bool readInteger(const smart_string& text, std::int64_t& value);
// Whether lower <= value <= upper (false for NaN).
inline bool within(double value, double lower, double upper) { return value >= lower && value <= upper; }
// The shortest text that reads back as the value ("1.5", "100").
smart_string numberText(double value);
// A printf-formatted text; empty when memory ran out.
smart_string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// True when the first character is '1', 'T' or 't'.
bool textBool(const smart_string& text);
// Whether a setting or name holds only characters that keep the values
// line and the generated script intact: no quotes, backslashes, control
// characters or ";,:[]()".
bool safeSettingText(const char* text);

class xml_string_writer final : public pugi::xml_writer {
public:
    xml_string_writer();
    void write(const void* data, std::size_t size) override;
    smart_string text;
    // An append failed (memory ran out): the text is incomplete.
    bool lost = false;
};

}  // namespace kiv
