#include "common/share/rule_engine/compiler/script_parser.h"

#include "common/share/rule_engine/compiler/parser_alloc_evl.h"

#include "common/share/rule_engine/compiler/script_grammar.h"
#include "common/share/rule_engine/compiler/script_scanner.h"

int parseScript(C_ParserActionREIfc& actions, const char* text, std::size_t length) {
    if (text == nullptr) return 1;
    // A release of the parse lock may have freed the heap since the actions
    // were made.
    if (!C_ParserAllocEvl::s_CreatedOwnMalloc()) return 2;
    ScriptScanner scanner;
    if (!scanner.open(actions, text, length)) return 2;
    const int result = evl_parse(scanner.handle(), &actions);
    // A text the scanner could not read to its end is never accepted.
    return scanner.failed() ? 2 : result;
}
