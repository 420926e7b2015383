#pragma once

#include <cstdint>

// Where a statement or task block stands in a script text, as the compiler's
// locations give it. Offsets count bytes from the start of the text.
struct ScriptSpan {
    std::int32_t startOffset = 0;
    std::int32_t startLine = 0;
    std::int32_t startColumn = 0;
    std::int32_t endOffset = 0;
    std::int32_t endLine = 0;
    std::int32_t endColumn = 0;

    friend bool operator==(const ScriptSpan&, const ScriptSpan&) = default;
};
static_assert(sizeof(ScriptSpan) == 24);
