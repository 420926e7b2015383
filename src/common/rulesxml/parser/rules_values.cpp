#include "common/rulesxml/parser/rules_values.h"

#include <charconv>
#include <cstdarg>
#include <cmath>
#include <cstring>

namespace kiv {

namespace {

void trimmed(const smart_string& text, const char*& begin, const char*& end) {
    begin = text.c_str();
    end = begin + text.length();
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r')) --end;
}

}  // namespace

bool readReal(const smart_string& text, double& value) {
    const char* begin = nullptr;
    const char* end = nullptr;
    trimmed(text, begin, end);
    if (begin < end && *begin == '+') ++begin;
    if (begin == end) return false;
    double v = 0;
    const std::from_chars_result r = std::from_chars(begin, end, v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool readInteger(const smart_string& text, std::int64_t& value) {
    const char* begin = nullptr;
    const char* end = nullptr;
    trimmed(text, begin, end);
    if (begin < end && *begin == '+') ++begin;
    if (begin == end) return false;
    std::int64_t v = 0;
    const std::from_chars_result r = std::from_chars(begin, end, v, 10);
    if (r.ec != std::errc() || r.ptr != end) return false;
    value = v;
    return true;
}

smart_string numberText(double value) {
    if (value == 0) value = 0;  // "-0" is no number of the script
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (r.ec != std::errc()) return {};
    return smart_string::fromText(buffer, static_cast<std::uint32_t>(r.ptr - buffer));
}

smart_string formatText(const char* format, ...) {
    smart_string text;
    std::va_list args;
    va_start(args, format);
    const bool done = text.appendFormatV(format, args);
    va_end(args);
    return done ? text : smart_string();
}

bool textBool(const smart_string& text) {
    const char c = text.c_str()[0];
    return c == '1' || c == 'T' || c == 't';
}

bool safeSettingText(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        if (*p < 0x20 || *p == 0x7F || std::strchr("\"\\;,:[]()", *p) != nullptr) return false;
    }
    return true;
}

xml_string_writer::xml_string_writer() { (void)text.grow(1024); }

void xml_string_writer::write(const void* data, std::size_t size) {
    if (lost) return;
    if (size > 0xFFFFu || !text.append(static_cast<const char*>(data), static_cast<std::uint32_t>(size))) lost = true;
}

}  // namespace kiv
