#pragma once
// Compiling scripts in tests: both passes over a text with a compile host,
// the counting pass alone, and the one tag of a captured configuration.

#include <cstdint>
#include <string>
#include <vector>

#include "common/share/rule_engine/compiler/parser_action_re.h"
#include "common/share/rule_engine/compiler/compile_host.h"

namespace compile_test {

// Owns a compiler over a host; the compiler is destroyed with it.
class Compiler {
public:
    explicit Compiler(CompileHost* host, std::uint32_t errorBytes = 4096)
        : compiler(C_ParserActionRE::CreateInstance(errorBytes, host)) {}
    ~Compiler() { C_ParserActionRE::DestroyInstance(compiler); }
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // The counting pass alone: 1 when it reported no error.
    int count(const std::string& text) {
        compiler->setPassState(C_ParserActionRE::kPassCount);
        C_ParserActionRE::ResetPassedEventCounter();
        const int result = compiler->Parse(text.data(), text.size());
        return result == 0 && compiler->passState() == C_ParserActionRE::kPassCount ? 1 : 0;
    }
    int compile(const std::string& text) { return compiler->Compile(text.data(), text.size()); }
    std::string errors() const { return compiler->GetErrorMsg(); }

    C_ParserActionRE* compiler;
};

// The payload of the single tag of a configuration of version 123 as
// lower-case hex, with "id:" in front; "bad" when the configuration is not
// exactly one tag and the end tag.
std::string oneTag(const std::vector<std::uint8_t>& c);
std::string hex(const std::uint8_t* p, std::size_t n);

// One line per node of an operator tree, indented by depth: class, id and
// what it holds.
std::string describe(const C_Node* node, int depth = 0);

}  // namespace compile_test
