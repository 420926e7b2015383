#pragma once
// The state of one render, shared by the scanner and the generated parser.

#include <cstdint>
#include <vector>

#include "common/foundation/smart_string.h"
#include "common/rulesxml/template/template_language.h"

namespace kiv {

// Taken from the parser heap for the length of one render.
struct TemplateScanner {
    const char* input = nullptr;
    std::uint32_t pos = 0;
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    // Where the token last returned began.
    std::uint32_t tokenLine = 1;
    std::uint32_t tokenColumn = 1;
    char string[templateStringMax + 1] = {};
};

struct TemplateParse {
    TaskTemplateI& host;
    TemplateScanner* scanner;
    // Values passed between the rules, by index.
    std::vector<smart_string> values;
    bool tooDeep = false;

    int put(const smart_string& value) {
        values.push_back(value);
        return static_cast<int>(values.size() - 1);
    }
    const smart_string& at(int index) const { return values[static_cast<std::size_t>(index)]; }
};

}  // namespace kiv
