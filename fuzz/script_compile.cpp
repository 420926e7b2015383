// Compiles arbitrary task-script text in both passes over a fake world
// state: the build pass runs when the counting pass found no error. Every
// compile gives back every tracked block and every parser-heap block.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_check.h"
#include "../tests/common/share/rule_engine/compiler/compile_host.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/rule_engine/compiler/parser_action_re.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool created = C_ParserAllocEvl::s_CreatedOwnMalloc();
    check(created);
    const auto before = trackedAllocHook::counts();
    {
        CompileHost host;
        host.colours = {3, 7};
        C_ParserActionRE* compiler = C_ParserActionRE::CreateInstance(1024, &host);
        check(compiler != nullptr);
        const int ok = compiler->Compile(reinterpret_cast<const char*>(data), size);
        check(ok == 0 || ok == 1);
        if (ok == 1) check(compiler->GetErrorMsg()[0] == '\0');
        compiler->Release();
        C_ParserActionRE::DestroyInstance(compiler);
    }
    const auto after = trackedAllocHook::counts();
    check(after.allocations - before.allocations == after.frees - before.frees);
    const C_ParserAllocEvl::Statistics s = C_ParserAllocEvl::s_Statistics();
    check(s.bigUsed == 0 && s.smallUsed == 0);
    return 0;
}
