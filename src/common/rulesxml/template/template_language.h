#pragma once
// The template language of the task templates: string literals, one-letter
// variables, conditionals chosen by whether a value is empty, and element
// references "N.x" or "N.x[key]". A render scans and parses the whole text
// once, performing every operation through the evaluation host while it
// parses; the branch a conditional does not take is parsed under
// suppression.

#include <cstdint>

#include "common/foundation/smart_string.h"

namespace kiv {

// The evaluation host. A value is false exactly when it is empty.
class TaskTemplateI {
public:
    virtual void setResult(const smart_string& value);
    virtual smart_string concat(const smart_string& a, const smart_string& b);
    // Stores value in the variable named by the first character of name;
    // returns an empty value.
    virtual smart_string assignVariable(const smart_string& name, const smart_string& value);
    virtual smart_string choose(const smart_string& cond, const smart_string& a, const smart_string& b);
    virtual smart_string orElse(const smart_string& a, const smart_string& b);
    virtual smart_string copy(const smart_string& a);
    // The text of element (number, letter), or its setting key when key is
    // not empty.
    virtual smart_string elementValue(const smart_string& letter, const smart_string& number, const smart_string& key);
    virtual smart_string variable(const smart_string& name);
    virtual smart_string emptyValue();
    // The base makes a Borrowed string over text.
    virtual smart_string literal(const char* text);
    // true raises the suppression depth, false lowers it unless it is 0.
    virtual void suppress(bool push);

protected:
    ~TaskTemplateI() = default;
};

enum class TemplateStatus : std::uint8_t {
    ok,
    syntaxError,
    // The text holds 16384 characters or more.
    tooLong,
    // The parse needed more than 200 stack entries.
    tooDeep,
    // The scanner state could not be had from the parser heap.
    noScanner,
};

struct TemplateResult {
    TemplateStatus status = TemplateStatus::ok;
    // Where the render stopped (from 1), for a failure.
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    bool ok() const { return status == TemplateStatus::ok; }
};

inline constexpr std::uint32_t templateMaxLength = 16383;
inline constexpr std::uint32_t templateStringMax = 2047;
inline constexpr std::uint32_t templateStackDepth = 200;

// Renders text (up to its first zero byte) with host. On success the
// rendered text is what the host last received through setResult. The
// scanner's memory comes from the compiler's parser heap, which is created
// when it does not exist; callers serialise renders like compilations.
[[nodiscard]] TemplateResult renderTemplate(const char* text, TaskTemplateI& host);

// "syntax error", "template too long", ... for a status.
const char* templateStatusText(TemplateStatus status);

}  // namespace kiv
