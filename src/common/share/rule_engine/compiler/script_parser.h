#pragma once
// Parses a task script: scanner and grammar in one pass, calling actions on
// every reduction.

#include <cstddef>

#include "common/share/rule_engine/compiler/parser_action_ifc.h"

// The first length bytes of text (a NUL byte before ends it early). 0 when
// the text was read to its end, syntax errors reported and skipped
// included; 1 when there is no text, an error cannot be recovered from or
// the parse would nest deeper than its stacks of 200 entries; 2 when memory
// ran out: the scanner cannot be set up, or runs out of its heap (a token
// larger than its heap's blocks), or the parser's storage ran out. Calls are
// serialised by the caller: the heap and the location mirror are
// process-wide.
int parseScript(C_ParserActionREIfc& actions, const char* text, std::size_t length);
