// Rendering each of the twenty task templates, without settings and with
// the settings of a busy task (every object filter, a colour and a class),
// with literals in a 33,000-byte bump buffer as the Rules XML object gives
// them; the bytes of the buffer a render used are reported.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "common/foundation/tracked_memory.h"
#include "common/rulesxml/task/task.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"

namespace {

void settle(kiv::Task& t) {
    const struct {
        unsigned group;
        char letter;
        const char* key;
        const char* value;
    } settings[] = {
        {1, 'a', "s1", "1"}, {1, 'a', "s2", "2"}, {2, 'a', "b1", "1"}, {2, 'a', "c1", "1"}, {2, 'a', "d1", "1"},
        {2, 'a', "e1", "1"}, {2, 'a', "f1", "1"}, {3, 'a', "c", "4f284a28"}, {3, 'a', "pr", "2"}, {7, 'a', "c", "1|3"},
        {8, 'o', "b1", "1"}, {9, 'a', "c", "4f28"}, {9, 'a', "pr", "2"}, {11, 'a', "d", "1.5"}, {11, 'a', "a", "5"},
    };
    for (const auto& s : settings) {
        if (kiv::TaskElement* e = t.findElement(s.group, s.letter)) (void)e->parseValue(s.key, s.value, -1);
    }
}

void renderTemplate(benchmark::State& state) {
    const kiv::TaskTemplateInfo& info = kiv::taskTemplateAt(static_cast<int>(state.range(0)));
    const bool busy = state.range(1) != 0;
    (void)C_ParserAllocEvl::s_CreatedOwnMalloc();
    std::vector<std::uint8_t> block(33000);
    std::uint32_t peak = 0;
    for (auto _ : state) {
        HeapBuffer buffer(block.data(), static_cast<std::uint32_t>(block.size()), 0);
        std::uint32_t used[6] = {};
        kiv::Task* task = kiv::createTask(used, 1, info.type, info.name, &buffer, nullptr);
        if (busy) settle(*task);
        smart_string text = task->renderTask();
        benchmark::DoNotOptimize(text.c_str());
        kiv::destroyTask(task);
        if (buffer.used() > peak) peak = buffer.used();
    }
    state.SetLabel(info.name);
    state.counters["bufferBytes"] = peak;
}
BENCHMARK(renderTemplate)->ArgsProduct({benchmark::CreateDenseRange(0, 19, 1), {0, 1}});

}  // namespace
