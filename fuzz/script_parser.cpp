// Scans and parses arbitrary task-script text: the parse ends with one of
// its three results and gives every scanner buffer back to the parser heap.
// Lower-case words of up to 31 characters are symbols, as the compiler makes
// them, so that attribute references parse too.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_check.h"
#include "common/share/evtmgr/kiv_types.h"
#include "common/share/rule_engine/compiler/parser_action_ifc.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/script_parser.h"

namespace {

class FuzzActions : public C_ParserActionREIfc {
public:
    const char* LookupIdentifier(const char* word) override { return std::strlen(word) < 32 ? "symbol" : nullptr; }
    C_KivTypes* GetTypes() override { return &types_; }

private:
    C_KivTypes types_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool created = C_ParserAllocEvl::s_CreatedOwnMalloc();
    check(created);
    FuzzActions actions;
    const int result = parseScript(actions, reinterpret_cast<const char*>(data), size);
    check(result >= 0 && result <= 2);
    const C_ParserAllocEvl::Statistics s = C_ParserAllocEvl::s_Statistics();
    check(s.bigUsed == 0 && s.smallUsed == 0);
    return 0;
}
