#pragma once
// One scan of a task-script text: the tokens, their values and locations.
// The scan works on its own terminated copy of the text, so it reads no byte
// beyond the given length and a NUL byte ends the text. Its buffers come from
// the parser heap, which must exist (C_ParserAllocEvl::s_CreatedOwnMalloc).

#include <cstddef>

#include "common/evl/script_span.h"
#include "common/share/rule_engine/compiler/parser_action_ifc.h"
#include "common/share/rule_engine/compiler/script_grammar.h"

struct ScriptScanState;

class ScriptScanner {
public:
    ScriptScanner() = default;
    ScriptScanner(const ScriptScanner&) = delete;
    ScriptScanner& operator=(const ScriptScanner&) = delete;
    ~ScriptScanner() { close(); }

    // False for a null text or when the copy or the scanner's memory cannot
    // be had. Lower-case words, task names and quoted texts are handed to
    // actions while scanning.
    [[nodiscard]] bool open(C_ParserActionREIfc& actions, const char* text, std::size_t length);
    // The next token code (TOK_*, or a byte for a single character), 0 at
    // the end of the text and after the scanner ran out of memory.
    int next(EVL_STYPE& value, ScriptSpan& location) { return evl_lex(&value, &location, state_); }
    // True once the scanner ran out of memory: the text was not read to
    // its end.
    bool failed() const;
    // Gives back the copy and every scanner buffer.
    void close();

    // What the generated parser passes back to evl_lex.
    void* handle() const { return state_; }

private:
    ScriptScanState* state_ = nullptr;
};
