/*
 * Turns a template text into a rendered result by scanning and parsing it once, with the host
 * doing the work while the parse runs. renderTemplate copies the text into a parser-heap buffer
 * and starts tpl_parse, which asks tpl_lex for one token at a time. The scanner and the parser
 * share a TemplateParse: tokens that carry text store it in its values list and pass only the
 * index. The rendered text does not come back in the returned struct, which holds just the status
 * and the place of a failure.
 */
#include "common/rulesxml/template/template_language.h"

#include <cstring>
#include <new>

#include "common/foundation/trace_log.h"
#include "common/rulesxml/template/template_grammar.h"
#include "common/rulesxml/template/template_parse.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"

namespace kiv {

// The base host is inert: its operations drop their input or give an empty value, which the
// language reads as false. Only literal yields text, so a host has to override each operation
// whose effect it needs.
void TaskTemplateI::setResult(const smart_string&) {}
smart_string TaskTemplateI::concat(const smart_string&, const smart_string&) { return {}; }
smart_string TaskTemplateI::assignVariable(const smart_string&, const smart_string&) { return {}; }
smart_string TaskTemplateI::choose(const smart_string&, const smart_string&, const smart_string&) { return {}; }
smart_string TaskTemplateI::orElse(const smart_string&, const smart_string&) { return {}; }
smart_string TaskTemplateI::copy(const smart_string&) { return {}; }
smart_string TaskTemplateI::elementValue(const smart_string&, const smart_string&, const smart_string&) { return {}; }
smart_string TaskTemplateI::variable(const smart_string&) { return {}; }
smart_string TaskTemplateI::emptyValue() { return {}; }
smart_string TaskTemplateI::literal(const char* text) { return smart_string::borrow(text); }
void TaskTemplateI::suppress(bool) {}

// The limit is spelled out in the tooLong text, so a change of templateMaxLength has to be made
// here too.
const char* templateStatusText(TemplateStatus status) {
    switch (status) {
    case TemplateStatus::ok: return "ok";
    case TemplateStatus::syntaxError: return "syntax error";
    case TemplateStatus::tooLong: return "template longer than 16383 characters";
    case TemplateStatus::tooDeep: return "template nested too deeply";
    case TemplateStatus::noScanner: return "no parser memory for the template scanner";
    }
    return "unknown";
}

namespace {

// The scanner's input buffer: the text and two terminating zeros.
constexpr std::uint32_t inputBufferSize = templateMaxLength + 1 + 2;

char peek(const TemplateScanner& s, std::uint32_t ahead = 0) { return s.input[s.pos + ahead]; }

// Callers check for the terminating zero first, so the position never moves past it and a scanner
// at the end stays there.
void advance(TemplateScanner& s) {
    if (s.input[s.pos] == '\n') {
        ++s.line;
        s.column = 1;
    } else {
        ++s.column;
    }
    ++s.pos;
}

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// Reads a string after its opening quote; false when the text ends first.
bool scanString(TemplateScanner& s) {
    // Characters beyond templateStringMax are dropped while the scan goes on to the closing quote,
    // so an overlong string is cut short and the next token still starts in the right place.
    std::uint32_t n = 0;
    auto put = [&](char c) {
        if (n < templateStringMax) s.string[n++] = c;
    };
    for (;;) {
        const char c = peek(s);
        if (c == '\0') return false;
        advance(s);
        if (c == '\'' || c == '"') break;
        // A bare line end inside a string adds nothing, so a long literal can be spread over
        // several lines.
        if (c == '\n') continue;
        if (c != '\\') {
            put(c);
            continue;
        }
        const char e = peek(s);
        if (e == '\0') return false;
        // The line end is not consumed here: the backslash is kept as text, and the next turn of
        // the loop drops the line end.
        if (e == '\n') {
            put('\\');
            continue;
        }
        // Up to three octal digits form one byte: \101 gives 1*64 + 0*8 + 1 = 65, the letter A. A
        // value above 255, such as \400, adds nothing.
        if (isOctal(e)) {
            unsigned value = 0;
            for (int i = 0; i < 3 && isOctal(peek(s)); ++i) {
                value = value * 8 + static_cast<unsigned>(peek(s) - '0');
                advance(s);
            }
            if (value <= 255) put(static_cast<char>(value));
            continue;
        }
        advance(s);
        switch (e) {
        case 'n': put('\n'); break;
        case 't': put('\t'); break;
        case 'r': put('\r'); break;
        case 'b': put('\b'); break;
        case 'f': put('\f'); break;
        default: put(e); break;
        }
    }
    s.string[n] = '\0';
    return true;
}

}  // namespace

}  // namespace kiv

// Returns the next token. "2.a['e1']" comes out as a number, a dot, a letter, an opening bracket,
// a string and a closing bracket, and the number, letter and string each add one entry to the
// values list.
int tpl_lex(TPL_STYPE* value, kiv::TemplateParse& p) {
    using namespace kiv;
    TemplateScanner& s = *p.scanner;
    for (;;) {
        const char c = peek(s);
        // Recorded anew for each skipped byte or comment, so the position is that of the token
        // itself and not of the blanks before it.
        s.tokenLine = s.line;
        s.tokenColumn = s.column;
        if (c == '\0') return TOK_YYEOF;
        if (c == '/' && peek(s, 1) == '*') {
            advance(s);
            advance(s);
            while (peek(s) != '\0' && !(peek(s) == '*' && peek(s, 1) == '/')) advance(s);
            if (peek(s) == '\0') return TOK_YYEOF;
            advance(s);
            advance(s);
            continue;
        }
        if (c == '\'' || c == '"') {
            advance(s);
            // An unterminated string reaches the parser as the end of input, while the token
            // position still points at its opening quote.
            if (!scanString(s)) return TOK_YYEOF;
            *value = p.put(p.host.literal(s.string));
            return TOK_STRING;
        }
        if (c >= '0' && c <= '9') {
            std::uint32_t n = 0;
            while (peek(s) >= '0' && peek(s) <= '9') {
                if (n < templateStringMax) s.string[n++] = peek(s);
                advance(s);
            }
            s.string[n] = '\0';
            *value = p.put(p.host.literal(s.string));
            return TOK_NUMBER;
        }
        // A letter is a token of its own, so "ab" gives two letter tokens and never one name.
        if (c >= 'a' && c <= 'z') {
            advance(s);
            s.string[0] = c;
            s.string[1] = '\0';
            *value = p.put(p.host.literal(s.string));
            return TOK_LETTER;
        }
        advance(s);
        // The zero byte was handled above; strchr would otherwise find it as the terminator of the
        // set. Punctuation has no entry in the values list, hence the index -1.
        if (std::strchr("().:=?[]", c) != nullptr) {
            *value = -1;
            return static_cast<unsigned char>(c);
        }
        // Blanks, line ends, upper-case letters and any other byte.
    }
}

namespace kiv {

TemplateResult renderTemplate(const char* text, TaskTemplateI& host) {
    TemplateResult result;
    // A null text renders like an empty one.
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length > templateMaxLength) {
        result.status = TemplateStatus::tooLong;
        return result;
    }
    // Renders take the parser heap like compilations; make sure it exists.
    void* stateBlock = C_ParserAllocEvl::s_CreatedOwnMalloc() ? C_ParserAllocEvl::s_Malloc(sizeof(TemplateScanner)) : nullptr;
    if (stateBlock == nullptr) {
        if (traceLogEnabled()) traceLogPuts("template: no parser memory for the scanner state\n");
        result.status = TemplateStatus::noScanner;
        return result;
    }
    char* buffer = static_cast<char*>(C_ParserAllocEvl::s_Malloc(inputBufferSize));
    if (buffer == nullptr) {
        if (traceLogEnabled()) traceLogPuts("out of dynamic memory in xy_scan_bytes()\n");
        C_ParserAllocEvl::s_Free(stateBlock);
        result.status = TemplateStatus::noScanner;
        return result;
    }
    if (length > 0) std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    buffer[length + 1] = '\0';
    TemplateScanner* scanner = new (stateBlock) TemplateScanner;
    scanner->input = buffer;
    {
        TemplateParse parse{host, scanner, {}, false};
        // A put that outgrows the reserve moves the values, so a reference obtained from at()
        // holds only until the next put.
        parse.values.reserve(64);
        const int r = tpl_parse(parse);
        // The position reported is the start of the last token read. Host operations performed
        // before the stop are not undone here.
        if (r != 0) {
            result.status = parse.tooDeep ? TemplateStatus::tooDeep : TemplateStatus::syntaxError;
            result.line = scanner->tokenLine;
            result.column = scanner->tokenColumn;
        }
    }
    // The parse state ended with the block above, so its values, which may borrow from the
    // scanner's string buffer, are gone before that memory is released.
    scanner->~TemplateScanner();
    C_ParserAllocEvl::s_Free(buffer);
    C_ParserAllocEvl::s_Free(stateBlock);
    return result;
}

}  // namespace kiv
