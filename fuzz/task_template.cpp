// Arbitrary template texts rendered by a task template, and arbitrary
// values lines read into one: the first byte picks the task class, the rest
// is the text. Every render ends balanced, gives back its parser-heap
// blocks and leaks nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "common/foundation/tracked_memory.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/rulesxml/task/task.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool created = C_ParserAllocEvl::s_CreatedOwnMalloc();
    check(created);
    if (size == 0) return 0;
    const kiv::TaskTemplateInfo& info = kiv::taskTemplateAt(data[0] % kiv::taskTemplateCount());
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto before = trackedAllocHook::counts();
    {
        std::uint32_t used[6] = {};
        kiv::Task* task = kiv::createTaskWithText(used, static_cast<std::uint8_t>(data[0] >> 5), info.type, "Fuzz", text.c_str());
        check(task != nullptr);
        const smart_string first = task->renderTask();
        const kiv::TemplateResult r = task->lastRender();
        check(first.length() >= 4 && std::string(first.c_str(), 3) == "//[");
        if (r.ok()) check(task->suppression() == 0);
        // A second render starts from the variables the first left (a text
        // may read a variable before it sets it), and ends balanced too.
        const smart_string second = task->renderTask();
        check(std::string(second.c_str(), 3) == "//[");
        if (task->lastRender().ok()) check(task->suppression() == 0);
        kiv::destroyTask(task);

        // The text as a values line of the committed template.
        std::uint32_t used2[6] = {};
        kiv::Task* restored = kiv::createTask(used2, 1, info.type, "Fuzz", nullptr, text.c_str());
        check(restored != nullptr);
        const smart_string body = restored->renderTask();
        check(restored->lastRender().ok());
        // What it wrote reads back to the same script text once written again
        // (a text set beside settings is not kept by the line, so the first
        // pass may lose it; an empty setting is written as "N.x=;").
        std::uint32_t used3[6] = {};
        kiv::Task* again = kiv::createTask(used3, 1, info.type, "Fuzz", nullptr, body.c_str());
        check(again != nullptr);
        const smart_string back = again->renderTask();
        std::uint32_t used4[6] = {};
        kiv::Task* third = kiv::createTask(used4, 1, info.type, "Fuzz", nullptr, back.c_str());
        check(third != nullptr);
        const smart_string last = third->renderTask();
        const std::string a(back.c_str()), b(last.c_str());
        if (a.substr(a.find('\n')) != b.substr(b.find('\n'))) std::fprintf(stderr, "%s\n----\n%s\n", a.c_str(), b.c_str());
        check(a.substr(a.find('\n')) == b.substr(b.find('\n')));
        kiv::destroyTask(third);
        kiv::destroyTask(again);
        kiv::destroyTask(restored);
    }
    const auto after = trackedAllocHook::counts();
    check(after.allocations - before.allocations == after.frees - before.frees);
    const C_ParserAllocEvl::Statistics s = C_ParserAllocEvl::s_Statistics();
    check(s.bigUsed == 0 && s.smallUsed == 0);
    return 0;
}
