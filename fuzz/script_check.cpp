// Arbitrary task-script text through the syntax checker into a model and
// through both compiler passes; every tracked and parser-heap block comes
// back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "../tests/common/share/rule_engine/compiler/compile_host.h"
#include "common/evl/script_content.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/rule_engine/compiler/parser_action_re.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"

namespace {

// Drops the diagnostics of the model's parse after checking that each one carries a text; a null
// text aborts the run.
class Quiet final : public SyntaxCheckerCallback {
public:
    void onSyntaxError(std::int32_t, std::int32_t, const char* m) override { check(m != nullptr); }
    void onErrorDetail(std::int32_t, std::int32_t, const char* d) override { check(d != nullptr); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool created = C_ParserAllocEvl::s_CreatedOwnMalloc();
    check(created);
    installSyntaxChecker();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Taken after the two set-up calls above, so what they allocate on the first run stays out of
    // the comparison.
    const auto before = trackedAllocHook::counts();
    {
        Quiet quiet;
        ScriptContent* model = createTracked<ScriptContent>("fuzz", __LINE__, 176, 144, &quiet);
        check(model != nullptr);
        // An odd input size passes true as the second argument. The parse gets only a pointer, so
        // its text ends at the first NUL, while the compiler below gets the full size.
        const int result = model->parse(text.c_str(), size % 2 == 1);
        check(result >= -2 && result <= 1);
        check(model->geometryCount <= ScriptContent::maxGeometries && model->taskCount <= ScriptContent::maxTasks);
        destroyTracked("fuzz", __LINE__, model);
        CompileHost host;
        C_ParserActionRE* compiler = C_ParserActionRE::CreateInstance(1024, &host);
        check(compiler != nullptr);
        (void)compiler->Compile(text.data(), text.size());
        compiler->Release();
        C_ParserActionRE::DestroyInstance(compiler);
    }
    // Read after the closing brace, so the destructor of the host has run and its blocks count as
    // freed.
    const auto after = trackedAllocHook::counts();
    check(after.allocations - before.allocations == after.frees - before.frees);
    const C_ParserAllocEvl::Statistics s = C_ParserAllocEvl::s_Statistics();
    // These are absolute figures, not differences, so a block left over from an earlier run fails
    // here too.
    check(s.bigUsed == 0 && s.smallUsed == 0);
    return 0;
}
