#include "recording_actions.h"

#include <cfloat>
#include <charconv>
#include <cstdio>

std::string describeSpan(const ScriptSpan& s) {
    char text[96];
    std::snprintf(text, sizeof(text), "%d:%d-%d:%d@%d-%d", s.startLine, s.startColumn, s.endLine, s.endColumn,
                  s.startOffset, s.endOffset);
    return text;
}

std::string describeNumber(const ParserNumber& n) {
    char text[64];
    switch (n.kind) {
        case ParserNumber::kUnsigned: std::snprintf(text, sizeof(text), "u%d", n.integer); break;
        case ParserNumber::kNegative: std::snprintf(text, sizeof(text), "n%d", n.integer); break;
        case ParserNumber::kReal: {
            // %g's form, but independent of the locale the test runs under
            text[0] = 'r';
            *std::to_chars(text + 1, text + sizeof(text) - 1, static_cast<double>(n.real),
                           std::chars_format::general, 6).ptr = '\0';
            break;
        }
        case ParserNumber::kOpenHigh: return "*high";
        case ParserNumber::kOpenLow: return "*low";
        default: std::snprintf(text, sizeof(text), "kind%d", n.kind); break;
    }
    return text;
}

std::string describeText(const char* v) {
    if (v == nullptr) return "null";
    std::string out = "\"";
    for (const char* p = v; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string RecordingActions::text(float v) const {
    if (v == FLT_MAX) return "FLT_MAX";
    if (v == -FLT_MAX) return "-FLT_MAX";
    char out[48];
    std::snprintf(out, sizeof(out), "%g", static_cast<double>(v));
    return out;
}

std::string RecordingActions::text(const void* v) const {
    return v == nullptr ? "null" : "n" + std::to_string(reinterpret_cast<std::uintptr_t>(v));
}

std::string RecordingActions::text(const C_EventTuple* v) const {
    return v == nullptr ? "null" : "t" + std::to_string(reinterpret_cast<std::uintptr_t>(v));
}

std::string RecordingActions::trace() const {
    std::string out;
    for (const std::string& line : calls) out += line + "\n";
    return out;
}

std::string RecordingActions::shape(const void* node) const {
    const auto found = shapes_.find(reinterpret_cast<std::uintptr_t>(node));
    return found == shapes_.end() ? "?" : found->second;
}

std::string RecordingActions::argumentShape(const std::string& name, std::size_t index) const {
    const auto found = lastArguments_.find(name);
    if (found == lastArguments_.end() || index >= found->second.size()) return "(not called)";
    return found->second[index];
}

bool RecordingActions::called(const std::string& name) const { return lastArguments_.count(name) != 0; }

void RecordingActions::record(const Call& c, const std::string& result) {
    calls.push_back(result.empty() ? c.trace : c.trace + " -> " + result);
    lastArguments_[c.name] = c.argumentShapes;
}

void* RecordingActions::node(const Call& c) {
    const std::uintptr_t k = next();
    shapes_[k] = c.shape;
    record(c, "n" + std::to_string(k));
    return reinterpret_cast<void*>(k);
}

int RecordingActions::value(const Call& c) {
    const std::uintptr_t k = next();
    record(c, std::to_string(k));
    return static_cast<int>(k);
}

const char* RecordingActions::keep(const Call& c, const char* text) {
    const std::string& kept = texts_.emplace_back(text);
    record(c, describeText(kept.c_str()));
    return kept.c_str();
}

const C_EventTuple* RecordingActions::tuple(const Call& c) {
    const std::uintptr_t k = next();
    record(c, "t" + std::to_string(k));
    return reinterpret_cast<const C_EventTuple*>(k);
}

const char* RecordingActions::LookupIdentifier(const char* word) {
    const Call c = call("LookupIdentifier", word);
    if (refused.count(word) != 0) {
        record(c, "null");
        return nullptr;
    }
    const char* symbol = symbols_.insert(word).first->c_str();
    record(c, describeText(symbol));
    return symbol;
}

int RecordingActions::Parse(const char* text, std::size_t length) {
    record(call("Parse", text, length));
    return 0;
}

bool RecordingActions::IsPositiveInteger(const ParserNumber& n) {
    const bool result = n.kind == ParserNumber::kUnsigned;
    record(call("IsPositiveInteger", n), result ? "true" : "false");
    return result;
}

bool RecordingActions::IsReal(const ParserNumber& n) {
    const bool result = n.kind == ParserNumber::kReal;
    record(call("IsReal", n), result ? "true" : "false");
    return result;
}

namespace {
// v x scale rounded half up when 0 <= v x scale <= limit, else invalid.
template <typename T>
T scaled(const ParserNumber& n, double scale, double limit, T invalid) {
    switch (n.kind) {
        case ParserNumber::kUnsigned: {
            const double v = static_cast<double>(n.integer) * scale;
            return v <= limit ? static_cast<T>(v) : invalid;
        }
        case ParserNumber::kReal: {
            const double v = static_cast<double>(n.real) * scale;
            return v >= 0 && v <= limit ? static_cast<T>(v + 0.5) : invalid;
        }
        case ParserNumber::kOpenLow: return 0;
        default: return invalid;
    }
}
}  // namespace

std::uint8_t RecordingActions::GetByte(const ParserNumber& n) {
    const std::uint8_t result = n.kind == ParserNumber::kUnsigned ? static_cast<std::uint8_t>(n.integer)
                                                                  : scaled<std::uint8_t>(n, 1, 255, 255);
    record(call("GetByte", n), std::to_string(result));
    return result;
}

std::uint32_t RecordingActions::GetUnsigned(const ParserNumber& n) {
    const std::uint32_t result = scaled<std::uint32_t>(n, 1, 4294967295.0, 0xFFFFFFFFu);
    record(call("GetUnsigned", n), std::to_string(result));
    return result;
}

std::uint32_t RecordingActions::GetMilliseconds(const ParserNumber& n) {
    const std::uint32_t result = scaled<std::uint32_t>(n, 1000, 4294967295.0, 0xFFFFFFFFu);
    record(call("GetMilliseconds", n), std::to_string(result));
    return result;
}

std::uint16_t RecordingActions::GetHundredths(const ParserNumber& n) {
    const std::uint16_t result = scaled<std::uint16_t>(n, 100, 65535, 0xFFFF);
    record(call("GetHundredths", n), std::to_string(result));
    return result;
}

float RecordingActions::GetNumber(const ParserNumber& n) {
    float result = 0.0f;
    switch (n.kind) {
        case ParserNumber::kUnsigned:
        case ParserNumber::kNegative: result = static_cast<float>(n.integer); break;
        case ParserNumber::kReal: result = n.real; break;
        case ParserNumber::kOpenHigh: result = FLT_MAX; break;
        case ParserNumber::kOpenLow: result = -FLT_MAX; break;
        default: break;
    }
    record(call("GetNumber", n), text(result));
    return result;
}
